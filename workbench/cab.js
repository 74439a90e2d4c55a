// The cab: handles moved by keys and controls, the panel following, and a
// chart of the last seconds.
import { PageInterface } from 'page-interface';
import { withModule, layOut } from './instance.js';
import { byId, chartImage, chartWidth, showChart, fields, unitCode, sameBytes } from './page_common.js';
import { keepLink } from './link.js';
import { settingsFiles, forgetBytes, editors } from './editors.js';
import { replaceAsTyped } from './editor_fixes.js';
import { replay } from './replay.js';

// The cab: the plug-in loaded once in an instance of its own and driven
// frame by frame as the page's clock runs.
const cab = { instance: null, loadedWith: {}, time: 0, due: 0, paused: false, last: null, chartDue: false, chartDrawn: 0 };

// The settings files as they stand, to tell whether the cab runs others.
function settingsSnapshot() {
    return settingsFiles();
}

// Says when the cab runs other settings than the editors', with the button
// that has the plug-in read them.
export function showStale() {
    const now = settingsSnapshot();
    const same = Object.keys(now).every((path) => sameBytes(now[path], cab.loadedWith[path] ?? null));
    byId('cab-stale').hidden = cab.instance === null || same;
}

export async function loadCab() {
    const loadedWith = settingsSnapshot();
    const { instance } = await withModule(settingsFiles());
    if (instance._veltrand_live_load() !== PageInterface.exit.done)
        return;
    cab.loadedWith = loadedWith;
    cab.instance = instance;
    cab.time = 0;
    frame();
    for (const id of ['power-handle', 'brake-handle', 'reverser-handle'])
        byId(id).dispatchEvent(new Event('change'));
}

function draw(at) {
    const shown = PageInterface.shown;
    const values = cab.instance.HEAP32.subarray(at / 4, at / 4 + shown.count);
    const lag = Math.max(1, values[shown.notchLag] + 1);
    for (const [name, { element: elementAt, value }] of Object.entries(PageInterface.outputs)) {
        const element = values[elementAt];
        byId(name + '-shown').textContent = element < 0 ? 'off' : String(values[value]);
        byId(name + '-element').textContent = element < 0 ? 'output off' : 'element ' + element;
    }
    for (const [index, name] of [[shown.powerWait, 'power'], [shown.brakeWait, 'brake']]) {
        const left = values[index];
        byId(name + '-wait').style.width = left > 0 ? Math.min(100, 100 * left / lag) + '%' : '0';
        byId(name + '-wait').title = left > 0 ? left + ' time units left' : 'following';
    }
    byId('clock').textContent = String(cab.time);
}

function frame() {
    if (cab.instance === null)
        return;
    cab.time = (cab.time + Number(byId('interval').value)) | 0;
    draw(cab.instance._veltrand_live_frame(cab.time));
    cab.chartDue = true;
}

// The chart of the session's last stretch, drawn by the driver's own
// code, a few times a second while anything changes, and when its column
// changes width.
const liveChart = chartImage('live-chart-figure', 'live-chart', () => { cab.chartDue = true; });
const chartEvery = 250;  // milliseconds between two drawings
const longestSpan = 2147483647;
function drawLiveChart(now) {
    if (!cab.chartDue || cab.instance === null || now - cab.chartDrawn < chartEvery)
        return;
    cab.chartDue = false;
    cab.chartDrawn = now;
    const span = Math.min(longestSpan, Number(byId('chart-span').value) * Number(byId('rate').value));
    const width = chartWidth(liveChart);
    showChart(liveChart, cab.instance.UTF8ToString(cab.instance._veltrand_live_chart(span, unitCode(), width)), width);
    liveChart.dataset.time = String(cab.time);
    liveChart.hidden = false;
}

export function tick(now) {
    if (cab.last !== null && !cab.paused && cab.instance !== null) {
        cab.due += (now - cab.last) * Number(byId('rate').value) / 1000;
        const interval = Math.max(1, Number(byId('interval').value));
        for (let frames = 0; cab.due >= interval && frames < 1000; ++frames) {
            cab.due -= interval;
            frame();
        }
    }
    cab.last = now;
    drawLiveChart(now);
    requestAnimationFrame(tick);
}

function handle(id, call, limitId) {
    byId(id).addEventListener('change', () => {
        const input = byId(id);
        if (limitId)
            input.max = byId(limitId).value;
        if (cab.instance !== null) {
            call(cab.instance, Number(input.value) | 0);
            cab.chartDue = true;
        }
    });
}
handle('power-handle', (engine, notch) => engine._veltrand_live_power(notch), 'power-notches');
handle('brake-handle', (engine, notch) => engine._veltrand_live_brake(notch), 'brake-notches');
handle('reverser-handle', (engine, position) => engine._veltrand_live_reverser(position), null);

function move(id, by) {
    const input = byId(id);
    const next = Math.min(Number(input.max), Math.max(Number(input.min), Number(input.value) + by));
    if (next !== Number(input.value)) {
        input.value = String(next);
        input.dispatchEvent(new Event('change'));
    }
}

function putReverser(position) {
    const input = byId('reverser-handle');
    input.value = position;
    input.dispatchEvent(new Event('change'));
}

const keys = {
    a: () => move('power-handle', 1), z: () => move('power-handle', -1),
    s: () => move('brake-handle', 1), x: () => move('brake-handle', -1),
    f: () => putReverser('1'), n: () => putReverser('0'), b: () => putReverser('-1'),
    p: () => byId('pause').click(),
    o: () => byId('step').click(),
};
document.addEventListener('keydown', (event) => {
    const typing = ['TEXTAREA', 'INPUT', 'SELECT'].includes(document.activeElement.tagName);
    const key = event.key.toLowerCase();
    if (!typing && !event.ctrlKey && !event.altKey && !event.metaKey && key in keys) {
        event.preventDefault();
        keys[key]();
    }
});
byId('pause').addEventListener('click', () => {
    cab.paused = !cab.paused;
    byId('pause').textContent = cab.paused ? 'Run' : 'Pause';
});
byId('step').addEventListener('click', frame);
byId('clock-back').addEventListener('click', () => { cab.time = -Number(byId('interval').value); frame(); });
byId('restart').addEventListener('click', () => loadCab().then(showStale));
byId('record').addEventListener('click', () => {
    if (cab.instance === null)
        return;
    // An edit of the scenario editor, which its undo takes back; the keys
    // stay with the cab.
    const focused = document.activeElement;
    replaceAsTyped(fields.scenario, cab.instance.UTF8ToString(cab.instance._veltrand_live_session()));
    editors.known.scenario = '';
    forgetBytes('scenario');
    byId('scenario-opened-as').textContent = 'The cab\'s session is in the scenario editor now: Ctrl+Z there ' +
        'brings back the scenario it replaced.';
    if (focused && focused !== document.body)
        focused.focus({ preventScroll: true });
    else
        fields.scenario.blur();
    keepLink();
});
byId('chart-session').addEventListener('click', () => {
    byId('record').click();
    replay();
});

// The plug-in reads its settings file again, as the simulator has it do
// while it runs (at a thread's start): the file is written as it stands in
// the editor first.
export function threadStart() {
    if (cab.instance === null)
        return;
    cab.loadedWith = settingsSnapshot();
    layOut(cab.instance.FS, settingsFiles());
    cab.instance._veltrand_live_thread_start();
    showStale();
}
byId('cab-use').addEventListener('click', threadStart);
