// Takes the picture of the workbench that the README and the authors' guide
// show: the page in headless Chromium at 1280x720, with an author's settings
// checked and the cab in the middle of a settle wait.
//
//   node scripts/workbench-picture.mjs build/wasm/workbench.html docs/workbench.png
// (with tests/browser's packages installed: npm ci --prefix tests/browser)

import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchBrowser } from '../tests/browser/browsers.mjs';

const [pagePath, picture] = process.argv.slice(2);
const settings = '[DATA]\nPowerPanel=10\nBrakePanel=11\nReverserPanel=12\nHoldingSpeedNotchCount=1\nNotchLag=500\n';
const { browser, close } = await launchBrowser();
try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(pathToFileURL(path.resolve(pagePath)).href + '#ini=' + encodeURIComponent(settings));
    await page.waitForSelector('body[data-ready="yes"]');
    await page.select('#unit', 'ms');
    await page.$eval('#unit', (element) => element.dispatchEvent(new Event('input')));
    await page.click('#pause');
    await page.focus('#replay');
    // Forward, power to notch 2, a second, then notch 3 and a little of its wait.
    await page.keyboard.press('f');
    for (const [key, frames] of [['a', 40], ['a', 70], ['s', 10], ['a', 14]]) {
        await page.keyboard.press(key);
        for (let i = 0; i < frames; ++i)
            await page.keyboard.press('o');
    }
    await page.waitForFunction(() => {
        const chart = document.getElementById('live-chart');
        return chart.dataset.time === document.getElementById('clock').textContent && chart.complete;
    });
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: picture });
} finally {
    await close();
}
