// Scenarios replayed, with the driver's table and chart.
/* global byId, chartImage, fields, opened, settingsFiles, unitCode, playScenario, editors, PageInterface */
'use strict';

// A replay runs in a worker of its own, away from the page, which shows
// how far it has come and can stop it; where the browser gives no
// worker, it runs in the page.
const output = byId('run-output');
const progress = byId('replay-progress');
const stopButton = byId('stop-replay');
let player = null;

function showRun({ said, status, svg, failed }) {
    if (failed !== undefined) {
        output.textContent = 'The run failed: ' + failed;
        return;
    }
    output.textContent = said.join('\n') + '\n';
    if (chart.src)
        URL.revokeObjectURL(chart.src);
    if (status === PageInterface.exit.done)
        chart.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    chart.hidden = status !== PageInterface.exit.done;
    byId('chart-figure').hidden = status !== PageInterface.exit.done;
    byId('save-chart').hidden = status !== PageInterface.exit.done;
}

const chart = chartImage('chart-figure', 'chart');
byId('save-chart').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = chart.src;
    link.download = 'veltrand-chart.svg';
    link.click();
});

function playing(on) {
    progress.hidden = !on;
    stopButton.hidden = !on;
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
    files[PageInterface.paths.scenario] = opened.scenario !== null ? opened.scenario : fields.scenario.value;
    const job = { files, names: { ...editors.known }, format: PageInterface.formats.changedFrames, unit: unitCode() };
    let worker;
    try {
        const script = byId('engine-script').textContent + '\n' + byId('instance-script').textContent;
        const url = URL.createObjectURL(new Blob([script], { type: 'text/javascript' }));
        worker = new Worker(url);
        URL.revokeObjectURL(url);
    } catch {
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

stopButton.addEventListener('click', () => {
    const share = progress.value;
    playing(false);
    output.textContent = 'Stopped at ' + (100 * share).toFixed(1) + ' % of the scenario.\n' +
        'A stopped run shows no table and no chart: play a shorter stretch, or run veltrand-drive on it.\n';
});
