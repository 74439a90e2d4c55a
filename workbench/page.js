// The workbench page: it draws and forwards input; the module's own code,
// compiled to WebAssembly, decides everything. Every text that comes from a
// file, a link or the C++ is shown as text, never as markup. withModule,
// layOut, playScenario and encoder come from instance.js, which the replay
// worker runs too.
'use strict';

(() => {
    const byId = (id) => document.getElementById(id);
    const fields = { ini: byId('settings'), ats: byId('ats'), scenario: byId('scenario') };
    const atsOn = byId('ats-on');
    // The settings file and the scenario as opened, byte for byte, until the
    // author edits them: a byte-order mark or a UTF-16 file reads as it does
    // on disk.
    const opened = { ini: null, scenario: null };
    const unit = byId('unit');

    function settingsFiles() {
        return {
            '/vehicle/Veltrand.ini': opened.ini !== null ? opened.ini : fields.ini.value === '' ? null : fields.ini.value,
            '/simulator/ATS.ini': atsOn.checked ? fields.ats.value : null,
        };
    }

    // Line numbers beside the settings, the lines the check warns of marked.
    const gutter = byId('settings-lines');
    function drawLines(warned) {
        const count = fields.ini.value.split('\n').length;
        gutter.replaceChildren();
        for (let line = 1; line <= count; ++line) {
            const number = document.createElement('span');
            number.textContent = String(line);
            if (warned.has(line)) {
                number.className = 'warned';
                number.title = 'the check warns of this line';
            }
            gutter.appendChild(number);
        }
        gutter.style.height = fields.ini.clientHeight + 'px';
        gutter.scrollTop = fields.ini.scrollTop;
    }
    fields.ini.addEventListener('scroll', () => { gutter.scrollTop = fields.ini.scrollTop; });

    // The check loads no module, so one instance serves every check: the
    // files are laid out anew in its file system each time.
    let checker = null;

    async function check() {
        try {
            if (checker === null)
                checker = await withModule({});
            checker.said.length = 0;
            layOut(checker.instance.FS, settingsFiles());
            checker.instance._veltrand_check(Number(unit.value));
            byId('check-output').textContent = checker.said.join('\n') + '\n';
            const warned = checker.instance.UTF8ToString(checker.instance._veltrand_check_lines());
            drawLines(new Set(warned === '' ? [] : warned.split(',').map(Number)));
        } catch (failure) {
            byId('check-output').textContent = 'The check failed: ' + String(failure);
        }
    }

    // A replay runs in a worker of its own, away from the page, which shows
    // how far it has come and can stop it; where the browser gives no
    // worker, it runs in the page.
    const output = byId('run-output');
    const progress = byId('replay-progress');
    const stop = byId('stop-replay');
    let player = null;

    function showRun({ said, status, svg, failed }) {
        if (failed !== undefined) {
            output.textContent = 'The run failed: ' + failed;
            return;
        }
        output.textContent = said.join('\n') + '\n';
        const chart = byId('chart');
        const save = byId('save-chart');
        if (chart.src)
            URL.revokeObjectURL(chart.src);
        if (status === 0) {
            chart.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
            save.href = chart.src;
        }
        chart.hidden = status !== 0;
        save.hidden = status !== 0;
    }

    function playing(on) {
        progress.hidden = !on;
        stop.hidden = !on;
        progress.value = 0;
        if (!on && player !== null) {
            player.terminate();
            player = null;
        }
    }

    async function playHere(job) {
        showRun(await playScenario(job));
    }

    function replay() {
        playing(false);
        output.textContent = 'Playing the scenario...';
        const files = settingsFiles();
        files['/simulator/scenario.scn'] = opened.scenario !== null ? opened.scenario : fields.scenario.value;
        const job = { files, format: 0, unit: Number(unit.value) };
        let worker;
        try {
            const script = byId('engine-script').textContent + '\n' + byId('instance-script').textContent;
            const url = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
            worker = new Worker(url);
            URL.revokeObjectURL(url);
        } catch (unavailable) {
            return playHere(job);
        }
        player = worker;
        playing(true);
        worker.onmessage = ({ data }) => {
            if ('progress' in data) {
                progress.value = data.progress;
                progress.textContent = Math.floor(100 * data.progress) + ' %';
                return;
            }
            playing(false);
            showRun(data);
        };
        worker.onerror = (event) => {
            event.preventDefault();
            playing(false);
            playHere(job);
        };
        worker.postMessage(job);
    }

    stop.addEventListener('click', () => {
        const share = progress.value;
        playing(false);
        output.textContent = 'Stopped at ' + (100 * share).toFixed(1) + ' % of the scenario.\n' +
            'A stopped run shows no table and no chart: play a shorter stretch, or run veltrand-drive on it.\n';
    });

    // The setup travels in the link, so that a bookmark brings it back.
    function keepLink() {
        const parts = [['ini', fields.ini.value], ['scenario', fields.scenario.value]];
        if (atsOn.checked)
            parts.push(['ats', fields.ats.value]);
        history.replaceState(null, '', '#' + parts.map(([k, v]) => k + '=' + encodeURIComponent(v)).join('&'));
    }

    function readLink() {
        const found = {};
        for (const part of location.hash.replace(/^#/, '').split('&')) {
            const equals = part.indexOf('=');
            if (equals > 0) {
                try {
                    found[part.slice(0, equals)] = decodeURIComponent(part.slice(equals + 1));
                } catch (ignored) {
                    // a broken escape: that part of the link is left out
                }
            }
        }
        return found;
    }

    // The editor shows the text; the bytes stay what the module reads. An
    // opened scenario plays at once.
    function showBytes(field, bytes, name) {
        opened[field] = bytes;
        const utf16 = bytes[0] === 0xFF && bytes[1] === 0xFE;
        fields[field].value = new TextDecoder(utf16 ? 'utf-16le' : 'utf-8').decode(bytes);
        byId(field + '-opened-as').textContent = 'Opened ' + name + ', read as the file stands (' + bytes.length +
            ' bytes); an edit makes it plain text.';
        keepLink();
        if (field === 'ini')
            check();
        else
            replay();
    }

    for (const [field, input] of [['ini', 'open-settings'], ['scenario', 'open-scenario']]) {
        const openFile = async (file) => {
            if (file)
                showBytes(field, new Uint8Array(await file.arrayBuffer()), file.name);
        };
        const editor = fields[field];
        byId(input).addEventListener('change', async (event) => {
            await openFile(event.target.files[0]);
            event.target.value = '';  // the editor names the file; the same file can be opened again
        });
        editor.addEventListener('dragover', (event) => { event.preventDefault(); editor.classList.add('dropping'); });
        editor.addEventListener('dragleave', () => editor.classList.remove('dropping'));
        editor.addEventListener('drop', (event) => {
            event.preventDefault();
            editor.classList.remove('dropping');
            openFile(event.dataTransfer.files[0]);
        });
    }
    byId('save-settings').addEventListener('click', () => {
        const bytes = opened.ini !== null ? opened.ini : encoder.encode(fields.ini.value.replace(/\r?\n/g, '\r\n'));
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
        link.download = 'Veltrand.ini';
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 0);
    });

    // The editor's text is the file from now on.
    function forgetBytes(field) {
        opened[field] = null;
        byId(field + '-opened-as').textContent = '';
    }

    let pending = 0;
    function edited(event) {
        if (byId('reload-on-edit').checked && event && event.target !== unit)
            setTimeout(threadStart, 0);
        for (const field of Object.keys(opened)) {
            if (event && event.target === fields[field])
                forgetBytes(field);
        }
        keepLink();
        clearTimeout(pending);
        pending = setTimeout(check, 150);
    }

    // The cab: the plug-in loaded once in an instance of its own and driven
    // frame by frame as the page's clock runs.
    const cab = { instance: null, time: 0, due: 0, paused: false, last: null, chartDue: false, chartDrawn: 0 };

    async function loadCab() {
        const { instance } = await withModule(settingsFiles());
        if (instance._veltrand_live_load() !== 0)
            return;
        cab.instance = instance;
        cab.time = 0;
        frame();
        for (const id of ['power-handle', 'brake-handle', 'reverser-handle'])
            byId(id).dispatchEvent(new Event('change'));
    }

    function draw(at) {
        const values = cab.instance.HEAP32.subarray(at / 4, at / 4 + 12);
        const lag = Math.max(1, values[11] + 1);
        for (const [index, name] of [[3, 'power'], [5, 'brake'], [7, 'reverser']]) {
            const element = values[index];
            byId(name + '-shown').textContent = element < 0 ? 'off' : String(values[index + 1]);
            byId(name + '-element').textContent = element < 0 ? 'output off' : 'element ' + element;
        }
        for (const [index, name] of [[9, 'power'], [10, 'brake']]) {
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
    // code, a few times a second while anything changes.
    const liveChart = byId('live-chart');
    const chartEvery = 250;  // milliseconds between two drawings
    const longestSpan = 2147483647;
    function drawLiveChart(now) {
        if (!cab.chartDue || cab.instance === null || now - cab.chartDrawn < chartEvery)
            return;
        cab.chartDue = false;
        cab.chartDrawn = now;
        const span = Math.min(longestSpan, Number(byId('chart-span').value) * Number(byId('rate').value));
        const svg = cab.instance.UTF8ToString(cab.instance._veltrand_live_chart(span, Number(unit.value)));
        const drawn = liveChart.src;
        liveChart.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
        liveChart.dataset.time = String(cab.time);
        if (drawn)
            URL.revokeObjectURL(drawn);
    }

    function tick(now) {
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
                cab.instance[call](Number(input.value) | 0);
                cab.chartDue = true;
            }
        });
    }
    handle('power-handle', '_veltrand_live_power', 'power-notches');
    handle('brake-handle', '_veltrand_live_brake', 'brake-notches');
    handle('reverser-handle', '_veltrand_live_reverser', null);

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
    byId('initialize').addEventListener('click', () => { if (cab.instance) cab.instance._veltrand_live_initialize(); });
    byId('clock-back').addEventListener('click', () => { cab.time = -Number(byId('interval').value); frame(); });
    byId('thread').addEventListener('click', threadStart);
    byId('load').addEventListener('click', loadCab);
    byId('record').addEventListener('click', () => {
        if (cab.instance === null)
            return;
        fields.scenario.value = cab.instance.UTF8ToString(cab.instance._veltrand_live_session());
        forgetBytes('scenario');
        keepLink();
    });
    byId('chart-session').addEventListener('click', () => {
        byId('record').click();
        replay();
    });

    // A thread start makes the plug-in read its settings file again: the
    // file is written as it stands in the editor first.
    function threadStart() {
        if (cab.instance === null)
            return;
        layOut(cab.instance.FS, settingsFiles());
        cab.instance._veltrand_live_thread_start();
    }

    const link = readLink();
    if ('ini' in link) fields.ini.value = link.ini;
    if ('ats' in link) { fields.ats.value = link.ats; atsOn.checked = true; }
    if ('scenario' in link) fields.scenario.value = link.scenario;
    for (const element of [fields.ini, fields.ats, fields.scenario, atsOn, unit])
        element.addEventListener('input', edited);
    byId('replay').addEventListener('click', () => { keepLink(); replay(); });
    check().then(loadCab).then(() => { if ('scenario' in link) replay(); }).then(() => {
        requestAnimationFrame(tick);
        document.body.dataset.ready = 'yes';
    });
})();
