// The page starts: the setup from the link, the check, the cab, and a
// replay where the link holds a scenario.
import { PageInterface } from 'page-interface';
import { withModule } from './instance.js';
import { byId, fields, atsOn, unit } from './page_common.js';
import { readLink, takeLink, keepLink } from './link.js';
import { edited, check } from './editors.js';
import { replay } from './replay.js';
import { loadCab, tick } from './cab.js';
// The library's buttons and drops, which nothing else calls.
import './library.js';

const link = readLink();
takeLink(link);
for (const element of [fields.ini, fields.ats, fields.scenario, atsOn, unit])
    element.addEventListener('input', edited);
for (const id of ['interval', 'rate', 'power-notches', 'brake-notches', 'chart-span', 'reload-on-edit'])
    byId(id).addEventListener('change', keepLink);
byId('replay').addEventListener('click', () => { keepLink(); replay(); });
check().then(loadCab).then(() => { if ('scenario' in link) replay(); }).then(() => {
    requestAnimationFrame(tick);
    document.body.dataset.ready = 'yes';
});

// The one name the page gives its window, which no script of its own reads:
// the engine's instances as the page makes them, for the benchmark
// (bench/workbench_bench.mjs), which times a check and a replay there.
window.benchEngine = { withModule, PageInterface };
