// Opening the workbench page the way every browser test does: offline,
// with every request it makes checked and every script error a failure
// (harness.mjs). A page served from this machine (http://127.0.0.1:PORT/,
// for a page that needs an origin) may ask its own server, and nothing else.
//
//   const page = await openPage(browser, browserName, pageUrl, '#fragment');

import fs from 'node:fs';
import http from 'node:http';

import { fail } from './harness.mjs';

// Waits until sign(...args), run in the page, holds: the page's own sign that
// a piece of work is done (the count of its checks, an attribute it sets
// when a chart has loaded or a replay has ended), looked at again whenever
// the page changes, not at each frame it draws, which a page out of view
// may not. No clock of its own: a busy machine makes the wait longer, not a
// failure, and ctest's TIMEOUT for the test bounds the whole.
export function untilDone(page, sign, ...args) {
    return page.waitForFunction(sign, { timeout: 0, polling: 'mutation' }, ...args);
}

export async function openPage(browser, browserName, pageUrl, fragment = '') {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const served = pageUrl.startsWith('http://127.0.0.1:') ? new URL(pageUrl).origin + '/' : null;
    if (browserName !== 'firefox' && served === null)
        await page.setOfflineMode(true);  // Firefox: its network leads nowhere (browsers.mjs)
    await page.setRequestInterception(true);
    page.on('request', (request) => {
        const url = request.url();
        if (!url.startsWith('file:') && !url.startsWith('data:') && !url.startsWith('blob:') &&
            !(served !== null && url.startsWith(served)))
            fail('the page requested ' + url);
        request.continue();
    });
    page.on('pageerror', (error) => fail('a script error: ' + error.message));
    await page.goto(pageUrl + fragment, { timeout: 0 });
    await untilDone(page, () => document.body.dataset.ready === 'yes');
    return page;
}

// Types into an editor as an author does.
export async function setText(page, id, text) {
    await page.$eval('#' + id, (element, value) => {
        element.value = value;
        element.dispatchEvent(new Event('input'));
    }, text);
}

// What the check says once it says something new.
export async function checkOutput(page, before) {
    await untilDone(page, (old) => document.getElementById('check-output').textContent !== old, before);
    return page.$eval('#check-output', (element) => element.textContent);
}

// Drops files on the page, as an author drops a handful from Explorer.
export async function dropFiles(page, files) {
    await page.evaluate(() => {
        const input = document.createElement('input');
        input.type = 'file';
        input.multiple = true;
        input.id = 'test-dropped-files';
        input.hidden = true;
        document.body.appendChild(input);
    });
    await (await page.$('#test-dropped-files')).uploadFile(...files);
    await page.evaluate(() => {
        const input = document.getElementById('test-dropped-files');
        const dropped = new DataTransfer();
        for (const file of input.files)
            dropped.items.add(file);
        input.remove();
        document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dropped, bubbles: true, cancelable: true }));
    });
}

// Catches what the page downloads instead of letting the browser save it:
// the name and bytes behind each link it clicks (not the live chart's
// pictures, which the cab makes a few times a second).
export async function catchDownloads(page) {
    await page.evaluate(() => {
        const made = URL.createObjectURL;
        const blobs = new Map();
        URL.createObjectURL = (blob) => {
            const url = made(blob);
            blobs.set(url, blob);
            return url;
        };
        window.caughtDownloads = [];
        HTMLAnchorElement.prototype.click = function () {
            window.caughtDownloads.push({ name: this.download, blob: blobs.get(this.href) });
        };
    });
}

// Every download caught, in order: each its name and its bytes.
export async function caughtDownloads(page) {
    const caught = await page.evaluate(() => Promise.all(window.caughtDownloads.map(async ({ name, blob }) =>
        ({ name, bytes: Array.from(new Uint8Array(await blob.arrayBuffer())) }))));
    return caught.map(({ name, bytes }) => ({ name, bytes: Buffer.from(bytes) }));
}

// The last download caught: its name and its bytes.
export async function caughtDownload(page) {
    return (await caughtDownloads(page)).at(-1);
}

// Serves the page from a loopback HTTP server for the time of use(url), as
// the origin-private file system needs: a page from file:// has none.
export async function servedOnLoopback(pagePath, use) {
    const html = fs.readFileSync(pagePath);
    const server = http.createServer((request, response) => {
        const found = request.url === '/';
        response.writeHead(found ? 200 : 404, { 'Content-Type': 'text/html; charset=utf-8' });
        response.end(found ? html : '');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    try {
        await use(`http://127.0.0.1:${server.address().port}/`);
    } finally {
        server.close();
    }
}

// Fills a folder of the page's private file system, place/NAME, with the
// files (a name with '/' lies in subfolders), and lets it answer the folder
// picker; the page keeps it as window.testFolder, for a test to change
// behind the page's back.
export async function fillFolder(page, place, name, files) {
    const encoded = Object.entries(files).map(([file, bytes]) => [file, Buffer.from(bytes).toString('base64')]);
    await page.evaluate(async (place, name, encoded) => {
        const root = await navigator.storage.getDirectory();
        const folder = await (await root.getDirectoryHandle(place, { create: true }))
            .getDirectoryHandle(name, { create: true });
        for (const [path, base64] of encoded) {
            const parts = path.split('/');
            let at = folder;
            for (const part of parts.slice(0, -1))
                at = await at.getDirectoryHandle(part, { create: true });
            const writable = await (await at.getFileHandle(parts.at(-1), { create: true })).createWritable();
            await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
            await writable.close();
        }
        window.testFolder = folder;
        window.showDirectoryPicker = async () => folder;
    }, place, name, encoded);
}

// The files of the folder window.testFolder now (fillFolder), by name.
export async function filesIn(page) {
    const listed = await page.evaluate(async () => {
        const files = {};
        for await (const [name, handle] of window.testFolder.entries()) {
            const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
            files[name] = btoa(Array.from(bytes, (byte) => String.fromCharCode(byte)).join(''));
        }
        return files;
    });
    return Object.fromEntries(Object.entries(listed).map(([name, base64]) => [name, Buffer.from(base64, 'base64')]));
}

// Holds files, by name, against what they should be, byte for byte: the
// same names, each with its bytes.
export function expectFiles(files, expected, what) {
    const names = Object.keys(files).sort().join(', ');
    if (names !== Object.keys(expected).sort().join(', '))
        fail(`${what}: the folder holds ${names}, not ${Object.keys(expected).sort().join(', ')}`);
    for (const [name, bytes] of Object.entries(expected)) {
        if (files[name] && !files[name].equals(Buffer.from(bytes)))
            fail(`${what}: ${name} holds ${files[name].length} bytes, ` +
                 `${JSON.stringify(files[name].toString('latin1').slice(0, 200))}`);
    }
}

// A DLL saying of itself that it is version 9.0: its version resource's
// fixed part (after its signature and the structure's version) made to say so.
export function sayingVersion9(dll) {
    const made = Buffer.from(dll);
    made.writeUInt32LE(9 << 16, made.indexOf(Buffer.from([0xbd, 0x04, 0xef, 0xfe])) + 8);
    return made;
}

// Waits until the page has checked once more than it had (it counts its checks).
export async function afterCheck(page, act) {
    const checks = () => page.$eval('#check-output', (element) => Number(element.dataset.checks || 0));
    const before = await checks();
    await act();
    await untilDone(page, (old) => Number(document.getElementById('check-output').dataset.checks || 0) > old, before);
}
