// No edit is lost, in Chromium and Firefox. The page is served from this
// machine: in Chromium its origin's private file system holds the vehicle
// folders the folder picker answers with (as in save_test.mjs); Firefox,
// which has no folder picker, gets them dropped. While the settings editor
// holds edits not opened or saved, opening another folder and following a
// bookmark ask first: Stay keeps the edits, Discard goes on and "Bring back
// my edits" restores them; axe-core finds nothing wrong with the question
// shown. A reload meets the browser's own question, and the page's
// beforeunload guard is set exactly while there are unsaved edits. A page
// with nothing opened or typed says what to do first and gives no verdict.
//
//   node unsaved_test.mjs chromium|firefox PAGE.html DLL

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { catchDownloads, dropFiles, openPage, setText, servedOnLoopback, fillFolder } from './workbench_page.mjs';

const [browserName, pagePath, dllPath] = process.argv.slice(2);
const dll = fs.readFileSync(dllPath);
const crlf = (text) => Buffer.from(text.replace(/\n/g, '\r\n'));
const mine = '[DATA]\nPowerPanel=44\n';
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-unsaved-'));

// A vehicle folder made ready to open (place: a name of its own), and
// opened: by the folder picker in Chromium, dropped in Firefox.
async function readyFolder(page, place, name, files) {
    if (browserName === 'chromium')
        return fillFolder(page, place, name, files);
    const folder = path.join(work, place, name);
    fs.mkdirSync(folder, { recursive: true });
    for (const [file, bytes] of Object.entries(files))
        fs.writeFileSync(path.join(folder, file), bytes);
    page.readyFiles = Object.keys(files).map((file) => path.join(folder, file));
}
const openReady = (page) => (browserName === 'chromium' ? page.click('#open-folder-button') :
    dropFiles(page, page.readyFiles));

const value = (page, id) => page.$eval('#' + id, (element) => element.value);
const text = (page, id) => page.$eval('#' + id, (element) => element.textContent);
const asking = (page) => page.waitForFunction(() => document.getElementById('unsaved').open);
// Whether the page's beforeunload guard stops a leave now.
const guarded = (page) => page.evaluate(() => !window.dispatchEvent(new Event('beforeunload', { cancelable: true })));

// The ways of leaving the edits: each starts it (go) and knows the page
// went on (gone).
const ways = [
    { way: 'opening another folder',
      ready: (page) => readyFolder(page, 'other', 'Class 13',
          { 'Class13.dll': dll, 'Class13.ini': crlf('[DATA]\nPowerPanel=13\n') }),
      go: openReady,
      gone: (page) => page.waitForFunction(() => document.getElementById('settings').value.includes('PowerPanel=13')) },
    { way: 'following a bookmark',
      ready: async () => {},
      go: (page) => page.evaluate(() => { location.hash = '#ini=' + encodeURIComponent('[DATA]\nPowerPanel=7\n'); }),
      gone: (page) => page.waitForFunction(() => document.getElementById('settings').value.includes('PowerPanel=7')) },
];

async function askCase(browser, pageUrl, { way, ready, go, gone }) {
    const page = await openPage(browser, browserName, pageUrl);
    await readyFolder(page, way, 'Class 12', { 'Class12.dll': dll, 'Class12.ini': crlf('[DATA]\nPowerPanel=12\n') });
    await openReady(page);
    await page.waitForFunction(() => document.getElementById('settings').value.includes('PowerPanel=12'));
    if (await guarded(page))
        fail(`${way}: the folder just opened is guarded as unsaved`);
    await setText(page, 'settings', mine);
    if (!await guarded(page))
        fail(`${way}: unsaved edits are not guarded`);
    await ready(page);
    await go(page);
    await asking(page);
    await page.evaluate(axeSource);
    for (const violation of await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((found) => `${found.id}: ${found.nodes.map((node) => node.target.join(' ')).join(', ')}`)))
        fail(`${way}: with the question shown, axe-core finds ${violation}`);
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

async function cases(browser, pageUrl) {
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

try {
    await inBrowser(browserName, async (browser) => {
        // Firefox needs no private file system: the page opens from its file.
        if (browserName === 'firefox')
            await cases(browser, pathToFileURL(path.resolve(pagePath)).href);
        else
            await servedOnLoopback(pagePath, (url) => cases(browser, url));
    });
} finally {
    fs.rmSync(work, { recursive: true, force: true });
}
finish('no edit in the settings editor is lost without the author choosing so');
