// The workbench page up to the web's own checks, in a real browser: at 800
// pixels wide (half a laptop screen at 125 %), 360 and 390 (phones), 768 (a
// tablet) and 1366 (a laptop) nothing needs sideways scrolling, and
// axe-core, the accessibility checker, finds no violation. At 390, 768 and
// 1366 a vehicle folder is dropped on the page: the verdict of its check is
// in view, and the smallest text of the charts reads at 11 CSS pixels or
// more (the SVG's font size times the image's scale). Screenshots of every
// width are kept.
//
//   node web_checks.mjs chromium|firefox PAGE.html SCREENSHOTS DLL

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { dropFiles, openPage } from './workbench_page.mjs';

const [browserName, pagePath, screenshots, dll] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
fs.mkdirSync(screenshots, { recursive: true });

// folder: whether a vehicle folder is dropped on the page at that width.
const Widths = [{ width: 800, height: 900 }, { width: 360, height: 740 },
    { width: 390, height: 844, folder: true }, { width: 768, height: 1024, folder: true },
    { width: 1366, height: 768, folder: true }];

// A vehicle folder of this test's own: the plug-in renamed, its settings file with a mistake.
const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-web-checks-'));
const vehicleFiles = [path.join(work, 'Class12.dll'), path.join(work, 'Class12.ini')];
fs.copyFileSync(dll, vehicleFiles[0]);
fs.writeFileSync(vehicleFiles[1], '[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n');

// The smallest text of a chart image as it shows on screen, in CSS pixels.
const smallestText = (page, id) => page.$eval('#' + id, async (image) => {
    const svg = new DOMParser().parseFromString(await window.madeBlobs.get(image.src).text(), 'image/svg+xml');
    const host = document.createElement('div');
    host.style.position = 'absolute';
    host.style.visibility = 'hidden';
    host.append(document.importNode(svg.documentElement, true));
    document.body.append(host);
    const sizes = [...host.querySelectorAll('text')].map((text) => parseFloat(getComputedStyle(text).fontSize));
    host.remove();
    return Math.min(...sizes) * image.getBoundingClientRect().width / image.naturalWidth;
});

await inBrowser(browserName, async (browser) => {
    for (const viewport of Widths) {
        const page = await openPage(browser, browserName, pageUrl);
        await page.setViewport({ width: viewport.width, height: viewport.height });
        if (viewport.folder) {
            const before = await page.$eval('#check-output', (element) => element.dataset.checks);
            await dropFiles(page, vehicleFiles);
            await page.waitForFunction((old) => {
                const output = document.getElementById('check-output');
                return output.dataset.checks !== old && output.textContent.includes('Class12.ini') &&
                       document.getElementById('folder-opened').textContent.startsWith('Open:');
            }, {}, before);
            const box = await page.$eval('#check-verdict', (element) => {
                const { top, bottom } = element.getBoundingClientRect();
                return { top, bottom, height: window.innerHeight, text: element.textContent };
            });
            if (box.text === '' || box.top < 0 || box.bottom > box.height)
                fail(`at ${viewport.width} px the verdict is out of view after a folder opens: ` +
                     `from ${box.top} to ${box.bottom} of ${box.height} px: ${box.text}`);
            await page.screenshot({ path: path.join(screenshots, `workbench-${viewport.width}px-folder.png`) });
        }
        // Something in every area: a check, the cab's chart, a replay. The
        // charts' SVG is kept as the page makes it, to be read here.
        await page.evaluate(() => {
            window.madeBlobs = new Map();
            const made = URL.createObjectURL;
            URL.createObjectURL = (blob) => {
                const url = made(blob);
                window.madeBlobs.set(url, blob);
                return url;
            };
        });
        await page.click('#replay');
        await page.waitForFunction(() => document.getElementById('run-output').textContent.includes('panel['));
        await page.waitForFunction(() => ['chart', 'live-chart'].every((id) => {
            const image = document.getElementById(id);
            return !image.hidden && image.complete && image.naturalWidth > 0 && image.style.width !== '' &&
                   window.madeBlobs.has(image.src);
        }));
        if (viewport.folder) {
            for (const id of ['chart', 'live-chart']) {
                const size = await smallestText(page, id);
                if (!(size >= 11))
                    fail(`at ${viewport.width} px the smallest text of #${id} is ${size.toFixed(2)} CSS px`);
            }
        }
        const overflow = await page.evaluate(() => {
            const width = document.documentElement.clientWidth;
            const wider = [...document.querySelectorAll('body *')]
                .filter((element) => element.getBoundingClientRect().right > width + 1 &&
                                     !element.closest('pre') && !element.closest('figure.chart') &&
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
});
fs.rmSync(work, { recursive: true, force: true });
finish('the page passes the web\'s checks');
