// Scenarios replayed, with the driver's table and chart.
import { PageInterface } from 'page-interface';
import { playScenario, compiledEngine } from './instance.js';
import { byId, chartImage, chartWidth, fitChart, showChart, fields, opened, unitCode } from './page_common.js';
import { settingsFiles, editors } from './editors.js';

// A replay runs in a worker of its own, away from the page, which shows
// how far it has come and can stop it; where the browser gives no
// worker, it runs in the page. The instance that played it stays, to draw
// its chart again when the chart's column changes width.
const output = byId('run-output');
const progress = byId('replay-progress');
const stopButton = byId('stop-replay');
let player = null;
let drawAgain = null;  // draws the last replay's chart for a width

// A line the driver printed: a row of its table keeps its columns, and
// scrolls with the table where the page is narrow; any other line (the
// settings, a note on the run, an error) wraps to the page's width.
function saidLine(line) {
    if (line.startsWith(' '))
        return line + '\n';
    const wrapping = document.createElement('span');
    wrapping.className = 'wraps';
    wrapping.textContent = line + '\n';
    return wrapping;
}

// The output is busy (aria-busy) from a replay's start until it shows how
// the replay ended.
function busy(on) {
    output.setAttribute('aria-busy', String(on));
}

function showRun({ said, status, svg, width, failed }) {
    busy(false);
    if (failed !== undefined) {
        output.textContent = 'The run failed: ' + failed;
        return;
    }
    output.replaceChildren(...said.map(saidLine));
    const done = status === PageInterface.exit.done;
    if (done)
        showChart(chart, svg, width);
    chart.hidden = !done;
    byId('chart-figure').hidden = !done;
    byId('save-chart').hidden = !done;
    // The column may have changed width while the scenario played.
    fitChart(chart, redraw);
}

const redraw = (width) => drawAgain?.(width);
const chart = chartImage('chart-figure', 'chart', redraw);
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
}

// Ends the worker of the last replay, and with it the drawing of its chart.
function letGo() {
    playing(false);
    drawAgain = null;
    if (player !== null) {
        player.terminate();
        player = null;
    }
}

async function playHere(job) {
    const run = await playScenario(job);
    drawAgain = run.draw ? (width) => showChart(chart, run.draw(width), width) : null;
    showRun(run);
}

export function replay() {
    letGo();
    busy(true);
    output.textContent = 'Playing the scenario...';
    const files = settingsFiles();
    files[PageInterface.paths.scenario] = opened.scenario !== null ? opened.scenario : fields.scenario.value;
    const job = { files, names: { ...editors.known }, format: PageInterface.formats.changedFrames, unit: unitCode(),
        width: chartWidth(chart) };
    let worker;
    try {
        const script = byId('engine-script').textContent + '\n' + byId('worker-script').textContent;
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
        } else if ('redrawn' in data) {
            showChart(chart, data.redrawn, data.width);
        } else {
            playing(false);
            drawAgain = (width) => worker.postMessage({ width });
            showRun(data);
        }
    };
    worker.onerror = (event) => {
        event.preventDefault();
        letGo();
        playHere(job);
    };
    compiledEngine().then((engine) => worker.postMessage({ ...job, engine }));
}

stopButton.addEventListener('click', () => {
    const share = progress.value;
    letGo();
    busy(false);
    output.textContent = 'Stopped at ' + (100 * share).toFixed(1) + ' % of the scenario.\n' +
        'A stopped run shows no table and no chart: play a shorter stretch, or run veltrand-drive on it.\n';
});
