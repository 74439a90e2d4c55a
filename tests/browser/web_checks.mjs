// The workbench page up to the web's own checks, in a real browser: at 360
// and 390 pixels wide (phones), 768 (a tablet), 800 (half a laptop screen
// at 125 %), 1366 (a laptop) and 1920 (a wide screen) nothing needs
// sideways scrolling, and axe-core, the accessibility checker, finds no
// violation. At 390, 768 and 1366 a vehicle folder is dropped on the page
// and the verdict of its check is in view.
//
// At every width both charts are drawn for their column: none wider than
// it, every text of them in view (the title, the legend, the notes) and
// none on another, the smallest at 11 CSS pixels or more; the scenario
// chart shows its run's last frame; and once a handle has moved and a
// second of simulator time has passed, the live chart shows the movement
// and, at its right edge, its newest time. A chart is drawn again when its
// column changes width, and only then. The replay's note on a movement the
// run ended too soon to show reads whole. Screenshots of every width and
// of each chart are kept.
//
//   node web_checks.mjs chromium|firefox PAGE.html SCREENSHOTS DLL

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { dropFiles, openPage, setText, untilDone } from './workbench_page.mjs';

const [browserName, pagePath, screenshots, dll] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
fs.mkdirSync(screenshots, { recursive: true });

// folder: whether a vehicle folder is dropped on the page at that width.
const Widths = [{ width: 800, height: 900 }, { width: 360, height: 740 },
    { width: 390, height: 844, folder: true }, { width: 768, height: 1024, folder: true },
    { width: 1366, height: 768, folder: true }, { width: 1920, height: 1080 }];

// A vehicle folder of this test's own: the plug-in renamed, its settings file with a mistake.
const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-web-checks-'));
const vehicleFiles = [path.join(work, 'Class12.dll'), path.join(work, 'Class12.ini')];
fs.copyFileSync(dll, vehicleFiles[0]);
fs.writeFileSync(vehicleFiles[1], '[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n');

// Keeps the charts' SVG as the page makes it, to be read here, and counts
// the scenario chart's drawings for a new width, which the page asks of
// the worker that played it.
const watchCharts = (page) => page.evaluate(() => {
    window.madeBlobs = new Map();
    const made = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
        const url = made(blob);
        window.madeBlobs.set(url, blob);
        return url;
    };
    window.redraws = 0;
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message) {
        if (!('files' in message))
            window.redraws += 1;
        return post.call(this, message);
    };
});

// The width of a chart's figure, in whole CSS pixels, whether it shows or not.
const columnWidth = (page, id) => page.$eval('#' + id, (image) => {
    const column = image.parentElement.parentElement;
    const style = getComputedStyle(column);
    const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth'];
    return Math.floor(column.getBoundingClientRect().width - sides.reduce((sum, side) => sum + parseFloat(style[side]), 0));
});

// Until both charts show, each drawn for the width its column has now: the
// page says the width of the chart it shows once its picture has loaded.
async function chartsDrawn(page) {
    const widths = [await columnWidth(page, 'chart'), await columnWidth(page, 'live-chart')];
    await untilDone(page, (widths) => ['chart', 'live-chart'].every((id, i) => {
        const image = document.getElementById(id);
        return !image.hidden && image.dataset.drawn === String(widths[i]) && window.madeBlobs.has(image.src);
    }), widths);
}

// A chart as it shows: the boxes of its image and its figure, the page's
// width, and every text of its SVG, drawn inline where the image is, with
// its box and font size in CSS pixels; the right ends of the lanes; and the
// power handle's line, with the x of its last step and of its end.
const chartOnScreen = (page, id) => page.$eval('#' + id, async (image) => {
    const svg = new DOMParser().parseFromString(await window.madeBlobs.get(image.src).text(), 'image/svg+xml');
    const box = image.getBoundingClientRect();
    const scale = box.width / image.naturalWidth;
    const drawn = document.importNode(svg.documentElement, true);
    drawn.setAttribute('width', box.width);
    drawn.setAttribute('height', box.height);
    const host = document.createElement('div');
    host.style.cssText = `position: absolute; visibility: hidden; left: ${box.left + window.scrollX}px; ` +
        `top: ${box.top + window.scrollY}px`;
    host.append(drawn);
    document.body.append(host);
    const texts = [...drawn.querySelectorAll('text')].map((text) => {
        const { left, right, top, bottom } = text.getBoundingClientRect();
        return { text: text.textContent, left, right, top, bottom, size: parseFloat(getComputedStyle(text).fontSize) * scale };
    });
    const lanes = [...drawn.querySelectorAll('rect.lane')].map((lane) => lane.getBoundingClientRect().right);
    host.remove();
    const handle = svg.querySelector('path.handle').getAttribute('d');
    const steps = [...handle.matchAll(/H([\d.]+)V/g)];
    const figure = image.parentElement.getBoundingClientRect();
    return {
        image: { left: box.left, right: box.right, width: box.width }, natural: image.naturalWidth,
        figure: { left: figure.left, right: figure.right, width: figure.width },
        page: document.documentElement.clientWidth, texts, lanes,
        moved: steps.length > 0 ? box.left + scale * Number(steps.at(-1)[1]) : null,
        newest: box.left + scale * Number(handle.match(/H([\d.]+)$/)[1]),
    };
});

// What is wrong with a chart as it shows: wider than its column, drawn for
// another width, a text out of view or on another, text too small, a lane
// reaching out of view.
function chartFaults(chart) {
    const faults = [];
    const left = Math.max(chart.figure.left, 0) - 0.5;
    const right = Math.min(chart.figure.right, chart.page) + 0.5;
    if (chart.image.width > chart.figure.width + 0.5 || Math.abs(chart.image.width - chart.natural) > 0.5)
        faults.push(`it shows ${chart.image.width} px wide, drawn ${chart.natural} wide, in a column ` +
                    `${chart.figure.width} wide`);
    for (const text of chart.texts) {
        if (text.left < left || text.right > right)
            faults.push(`'${text.text}' is out of view: from ${text.left} to ${text.right} px, the view from ` +
                        `${left} to ${right}`);
    }
    // Two texts meet where their boxes, which hold a line's whole height,
    // overlap by more than a pixel each way.
    for (const [i, a] of chart.texts.entries()) {
        for (const b of chart.texts.slice(i + 1)) {
            if (Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 &&
                Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1)
                faults.push(`'${a.text}' and '${b.text}' meet, at ${Math.round(a.left)}, ${Math.round(a.top)} and ` +
                            `${Math.round(b.left)}, ${Math.round(b.top)} px`);
        }
    }
    const smallest = Math.min(...chart.texts.map((text) => text.size));
    if (!(smallest >= 11))
        faults.push(`its smallest text is ${smallest.toFixed(2)} CSS px`);
    if (chart.lanes.some((end) => end > right))
        faults.push(`its lanes reach ${Math.max(...chart.lanes)} px, the view ${right}`);
    return faults;
}

function checkCharts(width, scenario, live) {
    for (const [id, chart] of [['chart', scenario], ['live-chart', live]]) {
        for (const fault of chartFaults(chart))
            fail(`at ${width} px #${id}: ${fault}`);
    }
    // The scenario plays frames 0 to 1000: its last frame is at the lanes'
    // right end, whose time label reads 1000.
    if (!scenario.texts.some((text) => text.text === '1000'))
        fail(`at ${width} px the scenario chart has no label 1000 in view`);
    if (live.moved === null || live.moved > live.newest || Math.abs(live.newest - Math.max(...live.lanes)) > 0.5)
        fail(`at ${width} px the live chart does not show the movement before its newest time at its right ` +
             `edge: the movement at ${live.moved} px, the newest time at ${live.newest}, the lanes' end at ` +
             `${Math.max(...live.lanes)}`);
}

// The page's scenario with a last movement too late to show: the run ends
// with a note, which must read whole at any width.
const Scenario = 'frames 0 1000 step 25\nat 300 power 2\nat 350 power 4\nat 600 brake 3\nat 950 power 1\n';

// Where the note on the run's end stands in the replay's output, and where
// the output's box ends.
const runNote = (page) => page.$eval('#run-output', (output) => {
    const notes = [...output.querySelectorAll('.wraps')].filter((line) => line.textContent.includes(': note: '));
    return {
        count: notes.length, right: output.getBoundingClientRect().right,
        ends: notes.flatMap((note) => [...note.getClientRects()].map((line) => line.right)),
    };
});

// Replays the scenario in the editor, until the page shows how the replay
// ended, which must be its table.
async function replayed(page) {
    await page.click('#replay');
    await untilDone(page, () => document.getElementById('run-output').getAttribute('aria-busy') === 'false');
    const shown = await page.$eval('#run-output', (output) => output.textContent);
    if (!shown.includes('panel['))
        fail('the replay shows no table:\n' + shown);
}

// Moves the power handle with its key, then plays a second of simulator
// time frame by frame, the clock paused: ten frames of 100 time units, at
// 1000 time units a second.
async function moveAndPlayASecond(page) {
    await page.click('#pause');
    await page.$eval('#interval', (element) => { element.value = '100'; });
    await page.focus('#replay');
    await page.keyboard.press('a');
    for (let i = 0; i < 10; ++i)
        await page.keyboard.press('o');
    await untilDone(page, () => {
        const chart = document.getElementById('live-chart');
        return chart.dataset.time === document.getElementById('clock').textContent && 'drawn' in chart.dataset &&
               window.madeBlobs.has(chart.src);
    });
}

await inBrowser(browserName, async (browser) => {
    for (const viewport of Widths) {
        const page = await openPage(browser, browserName, pageUrl);
        await page.setViewport({ width: viewport.width, height: viewport.height });
        if (viewport.folder) {
            const before = await page.$eval('#check-output', (element) => element.dataset.checks);
            await dropFiles(page, vehicleFiles);
            await untilDone(page, (old) => {
                const output = document.getElementById('check-output');
                return output.dataset.checks !== old && output.textContent.includes('Class12.ini') &&
                       document.getElementById('folder-opened').textContent.startsWith('Open:');
            }, before);
            const box = await page.$eval('#check-verdict', (element) => {
                const { top, bottom } = element.getBoundingClientRect();
                return { top, bottom, height: window.innerHeight, text: element.textContent };
            });
            if (box.text === '' || box.top < 0 || box.bottom > box.height)
                fail(`at ${viewport.width} px the verdict is out of view after a folder opens: ` +
                     `from ${box.top} to ${box.bottom} of ${box.height} px: ${box.text}`);
            await page.screenshot({ path: path.join(screenshots, `workbench-${viewport.width}px-folder.png`) });
        }
        // Something in every area: a check, the cab's chart, a replay.
        await watchCharts(page);
        await setText(page, 'scenario', Scenario);
        await replayed(page);
        await moveAndPlayASecond(page);
        await chartsDrawn(page);
        checkCharts(viewport.width, await chartOnScreen(page, 'chart'), await chartOnScreen(page, 'live-chart'));
        const note = await runNote(page);
        if (note.count !== 1 || note.ends.some((end) => end > note.right + 0.5))
            fail(`at ${viewport.width} px the note on the run's end does not read whole: ${note.count} notes, ` +
                 `their lines ending at ${note.ends.join(', ')} px, the output at ${note.right}`);
        for (const [id, name] of [['live-chart-figure', 'live-chart'], ['chart-figure', 'scenario-chart']])
            await (await page.$('#' + id)).screenshot({ path: path.join(screenshots, `${name}-${viewport.width}px.png`) });

        const overflow = await page.evaluate(() => {
            const width = document.documentElement.clientWidth;
            const wider = [...document.querySelectorAll('body *')]
                .filter((element) => element.getBoundingClientRect().right > width + 1 && !element.closest('pre') &&
                                     element.getClientRects().length > 0)
                .map((element) => element.id || element.tagName.toLowerCase());
            return { scroll: document.documentElement.scrollWidth, width, wider: wider.slice(0, 10) };
        });
        if (overflow.scroll > overflow.width || overflow.wider.length > 0)
            fail(`at ${viewport.width} px the page scrolls sideways: ${overflow.scroll} px wide; ` +
                 `reaching past the edge: ${overflow.wider.join(', ')}`);
        await page.screenshot({ path: path.join(screenshots, `workbench-${viewport.width}px.png`), fullPage: true });

        await page.evaluate(axeSource);
        const violations = await page.evaluate(async () => {
            const results = await window.axe.run(document);
            return results.violations.map((v) => `${v.id} (${v.impact}): ${v.help}: ` +
                v.nodes.slice(0, 3).map((node) => node.target.join(' ')).join('; '));
        });
        for (const violation of violations)
            fail(`at ${viewport.width} px axe-core finds ${violation}`);
        await page.close();
    }

    // A phone turned on its side and back: the scenario chart is drawn again
    // for each new width of its column, and not when only the height changes.
    const page = await openPage(browser, browserName, pageUrl);
    await page.setViewport({ width: 390, height: 844 });
    await watchCharts(page);
    await replayed(page);
    await moveAndPlayASecond(page);
    await chartsDrawn(page);
    for (const [width, height] of [[844, 390], [844, 600], [390, 844]]) {
        const redraws = await page.evaluate(() => window.redraws);
        const drawnFor = await page.$eval('#chart', (image) => image.dataset.width);
        await page.setViewport({ width, height });
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const widthChanged = String(await columnWidth(page, 'chart')) !== drawnFor;
        const asked = await page.evaluate(() => window.redraws) - redraws;
        if (asked !== (widthChanged ? 1 : 0))
            fail(`turned to ${width} by ${height} px, the column ${widthChanged ? 'wider or narrower' : 'as wide'}: ` +
                 `the scenario chart was asked for ${asked} new drawings`);
        await chartsDrawn(page);
        for (const fault of chartFaults(await chartOnScreen(page, 'chart')))
            fail(`turned to ${width} by ${height} px, #chart: ${fault}`);
    }
    await page.close();
});
fs.rmSync(work, { recursive: true, force: true });
finish('the page passes the web\'s checks');
