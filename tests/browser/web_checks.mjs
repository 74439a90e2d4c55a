// The workbench page up to the web's own checks, in a real browser: at 800
// pixels wide (half a laptop screen at 125 %) and at 360 (a phone) nothing
// needs sideways scrolling, and axe-core, the accessibility checker, finds
// no violation. Screenshots of both widths are kept.
//
//   node web_checks.mjs chromium|firefox PAGE.html SCREENSHOTS

import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { openPage } from './workbench_page.mjs';

const [browserName, pagePath, screenshots] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
fs.mkdirSync(screenshots, { recursive: true });

const Widths = [{ width: 800, height: 900 }, { width: 360, height: 740 }];

await inBrowser(browserName, async (browser) => {
    for (const viewport of Widths) {
        const page = await openPage(browser, browserName, pageUrl);
        await page.setViewport(viewport);
        // Something in every area: a check, the cab's chart, a replay.
        await page.click('#replay');
        await page.waitForFunction(() => document.getElementById('run-output').textContent.includes('panel['));
        const overflow = await page.evaluate(() => {
            const width = document.documentElement.clientWidth;
            const wider = [...document.querySelectorAll('body *')]
                .filter((element) => element.getBoundingClientRect().right > width + 1 &&
                                     !element.closest('pre') && element.getClientRects().length > 0)
                .map((element) => element.id || element.tagName.toLowerCase());
            return { scroll: document.documentElement.scrollWidth, width, wider: wider.slice(0, 10) };
        });
        if (overflow.scroll > overflow.width)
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
finish('the page passes the web\'s checks');
