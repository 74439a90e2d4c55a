// No edit is lost, in Chromium: the page is served from this machine, so
// that its origin's private file system holds the vehicle folders the
// folder picker answers with (as in save_test.mjs). While the settings
// editor holds edits not opened or saved, opening another folder and
// following a bookmark ask first: Stay keeps the edits, Discard goes on and
// "Bring back my edits" restores them; a reload meets the browser's own
// question, and the page's beforeunload guard is set exactly while there
// are unsaved edits. A page with nothing opened or typed says what to do
// first and gives no verdict.
//
//   node unsaved_test.mjs chromium PAGE.html DLL

import fs from 'node:fs';

import { fail, finish, inBrowser } from './harness.mjs';
import { catchDownloads, openPage, setText, servedOnLoopback, fillFolder } from './workbench_page.mjs';

const [browserName, pagePath, dllPath] = process.argv.slice(2);
const dll = fs.readFileSync(dllPath);
const crlf = (text) => Buffer.from(text.replace(/\n/g, '\r\n'));
const mine = '[DATA]\nPowerPanel=44\n';

const value = (page, id) => page.$eval('#' + id, (element) => element.value);
const text = (page, id) => page.$eval('#' + id, (element) => element.textContent);
const asking = (page) => page.waitForFunction(() => document.getElementById('unsaved').open);
// Whether the page's beforeunload guard stops a leave now.
const guarded = (page) => page.evaluate(() => !window.dispatchEvent(new Event('beforeunload', { cancelable: true })));

// The ways of leaving the edits: each starts it (go) and knows the page
// went on (gone).
const ways = [
    { way: 'opening another folder',
      ready: (page) => fillFolder(page, 'other', 'Class 13',
          { 'Class13.dll': dll, 'Class13.ini': crlf('[DATA]\nPowerPanel=13\n') }),
      go: (page) => page.click('#open-folder-button'),
      gone: (page) => page.waitForFunction(() => document.getElementById('settings').value.includes('PowerPanel=13')) },
    { way: 'following a bookmark',
      ready: async () => {},
      go: (page) => page.evaluate(() => { location.hash = '#ini=' + encodeURIComponent('[DATA]\nPowerPanel=7\n'); }),
      gone: (page) => page.waitForFunction(() => document.getElementById('settings').value.includes('PowerPanel=7')) },
];

async function askCase(browser, pageUrl, { way, ready, go, gone }) {
    const page = await openPage(browser, browserName, pageUrl);
    await fillFolder(page, way, 'Class 12', { 'Class12.dll': dll, 'Class12.ini': crlf('[DATA]\nPowerPanel=12\n') });
    await page.click('#open-folder-button');
    await page.waitForFunction(() => document.getElementById('settings').value.includes('PowerPanel=12'));
    if (await guarded(page))
        fail(`${way}: the folder just opened is guarded as unsaved`);
    await setText(page, 'settings', mine);
    if (!await guarded(page))
        fail(`${way}: unsaved edits are not guarded`);
    await ready(page);
    await go(page);
    await asking(page);
    await page.click('#unsaved-stay');
    if (await page.$eval('#unsaved', (element) => element.open) || await value(page, 'settings') !== mine)
        fail(`${way}: Stay does not keep the edits: ${await value(page, 'settings')}`);
    await go(page);
    await asking(page);
    await page.click('#unsaved-discard');
    await gone(page);
    await page.waitForFunction(() => !document.getElementById('bring-back').hidden);
    await page.click('#bring-back');
    if (await value(page, 'settings') !== mine || !await guarded(page))
        fail(`${way}: "Bring back my edits" gives ${await value(page, 'settings')}`);
    await page.close();
}

async function chromiumCases(browser, pageUrl) {
    for (const row of ways)
        await askCase(browser, pageUrl, row);

    // Nothing opened or typed: what to do first, and no verdict; typing gives one.
    const page = await openPage(browser, browserName, pageUrl);
    const first = await page.$eval('#check-first', (element) => (element.hidden ? '' : element.textContent));
    const said = await text(page, 'check-verdict') + await text(page, 'check-details') + await text(page, 'check-output');
    if (first !== 'Open your vehicle folder, or type your settings.' || /No problems|found beside/.test(said))
        fail(`the empty page says "${first}" and "${said}"`);
    if (await guarded(page))
        fail('the empty page is guarded as unsaved');

    // A reload over unsaved edits meets the browser's question; staying keeps them.
    await page.click('#settings');
    await page.keyboard.type('NotchLag=5\n');
    await page.waitForFunction(() => document.getElementById('check-verdict').textContent !== '');
    if (!await page.$eval('#check-first', (element) => element.hidden))
        fail('typed settings still say what to do first');
    const typed = await value(page, 'settings');
    const question = new Promise((resolve) => page.once('dialog', resolve));
    await page.evaluate(() => { setTimeout(() => location.reload(), 0); });
    const dialog = await question;
    if (dialog.type() !== 'beforeunload')
        fail('a reload over unsaved edits asks with a ' + dialog.type());
    await dialog.dismiss();
    if (await value(page, 'settings') !== typed)
        fail('staying after a reload loses the edits');

    // Downloaded, the edits are saved: no guard.
    await catchDownloads(page);
    await page.click('#save-settings');
    if (await guarded(page))
        fail('downloaded edits are still guarded');
    await page.close();
}

await inBrowser(browserName, async (browser) => {
    await servedOnLoopback(pagePath, (url) => chromiumCases(browser, url));
});
finish('no edit in the settings editor is lost without the author choosing so');
