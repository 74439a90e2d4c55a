// A library of vehicles in the workbench page, in a real browser: a folder
// that holds vehicle folders at any depth, with older, current and no
// copies of Veltrand, and files that are no vehicle's business.
//
// Chromium: the page is served from this machine and a folder of its
// origin's private file system answers the folder picker (as in
// save_test.mjs). The table lists each copy, in path order, with its DLL,
// width, version, state (in words and colour), verdict and what awaits it,
// and the vehicle folder without the plug-in beside them; a row opens its
// vehicle in the editor, and once the plug-in is installed there, the row
// is that of a copy at once. "Update all older
// copies" updates each older copy by its own plan while one of them cannot
// be written: that vehicle's files stay as they were and its row says why,
// the others are updated, each keeping its old DLL, and the current copy and
// a newer one are left alone. Stop, pressed while the walk goes on, ends it. axe-core finds
// nothing with the table shown, and the page needs no sideways scrolling at
// any width.
//
// Firefox, which gives pages no folder to write: the library chosen with
// the folder button is only read; the same rows, and no "Update all".
//
//   node library_test.mjs chromium|firefox PAGE.html DLL32 DLL64 OLDER_DLL32 VERSION SCREENSHOTS

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { openPage, servedOnLoopback, fillFolder, sayingVersion9, untilDone } from './workbench_page.mjs';

const [browserName, pagePath, dll32Path, dll64Path, olderPath, version, screenshots] = process.argv.slice(2);
fs.mkdirSync(screenshots, { recursive: true });
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const [dll32, dll64, older] = [dll32Path, dll64Path, olderPath].map((file) => fs.readFileSync(file));
const crlf = (text) => Buffer.from(text.replace(/\n/g, '\r\n'));
const settings = crlf('[DATA]\nPowerPanel=10\nBrakePanel=11\n');
const newer = sayingVersion9(dll32);

// The library: each vehicle's files by their path below it.
const library = {
    'Maker A/Class 1/Class1.dll': older,
    'Maker A/Class 1/Class1.ini': settings,
    'Maker A/Class 1/Sounds/horn.wav': Buffer.from('RIFF a sound'),
    'Maker A/Class 2/Veltrand.dll': dll32,
    'Maker A/Class 2/Veltrand.ini': settings,
    'Maker B/Deep/Down/Class 3/Class3.dll': older,
    'Maker B/Deep/Down/Class 3/Class3.ini': settings,
    'Maker B/Class 4/Panel/panel.png': Buffer.from('a picture'),
    'Maker B/Class 4/panel.cfg': crlf('[This]\nImages=Panel/panel.png\n'),
    'Maker C/Class 5/Class5.dll': newer,
    'Maker C/Mistakes/Veltrand.dll': dll32,
    'Maker C/Mistakes/Veltrand.ini': crlf('[DATA]\nPowerPanel=10\nBreakPanel=11\nNotchLag=1,000\n'),
    'Maker C/Stray/Veltrand.dll': dll32,
    'Maker C/Stray/Veltrand.ini.txt': settings,
    'Maker C/Wide/Veltrand.dll': dll64,
    'Maker C/Wide/Veltrand.ini': settings,
};
// The rows: path, DLL, width, version, what awaits it.
const rows = [
    ['Library/Maker A/Class 1', 'Class1.dll', '32-bit', '0.9.0', `an update to ${version} awaits`],
    ['Library/Maker A/Class 2', 'Veltrand.dll', '32-bit', version, ''],
    ['Library/Maker B/Class 4', '', '', '', ''],
    ['Library/Maker B/Deep/Down/Class 3', 'Class3.dll', '32-bit', '0.9.0', `an update to ${version} awaits`],
    ['Library/Maker C/Class 5', 'Class5.dll', '32-bit', '9.0.0', `newer than this page's ${version}: kept as it is`],
    ['Library/Maker C/Mistakes', 'Veltrand.dll', '32-bit', version, ''],
    ['Library/Maker C/Stray', 'Veltrand.dll', '32-bit', version, ''],
    ['Library/Maker C/Wide', 'Veltrand.dll', '64-bit', version, ''],
];

const said = (page) => page.$eval('#library-said', (element) => element.textContent);

// Opens the library with its button and waits until the walk is done.
async function openLibrary(page, open, copies = 7) {
    await open();
    await untilDone(page, () => document.getElementById('library-said').textContent.startsWith('Looked in all'));
    const text = await said(page);
    if (!text.includes(copies + ' copies of Veltrand'))
        fail(`the walk says "${text}"`);
}

// The table's rows as text, cell by cell, but the verdict's and the
// actions'. Each row's state is said in words, and shown by its colour.
async function tableRows(page) {
    const cells = await page.$$eval('#library-rows tr', (lines) => lines.map((line) =>
        [...Array.from(line.cells, (cell) => cell.textContent), line.className,
            getComputedStyle(line.cells[0]).borderLeftColor]));
    const states = { 'to update: ': 'state-older', 'clean: ': 'state-clean', 'to fix: ': 'state-problems',
        'to install: Veltrand is not installed here': 'state-bare' };
    for (const [at, row] of cells.entries()) {
        const state = Object.keys(states).find((words) => row[4].startsWith(words));
        if (!state || (state !== 'to install: Veltrand is not installed here' && !/problem|No problems|show nothing/.test(row[4])))
            fail(`row ${at}: the check's verdict is "${row[4]}"`);
        else if (row[7] !== states[state] || row[8] === 'rgba(0, 0, 0, 0)')
            fail(`row ${at}, "${row[4]}", is drawn as ${row[7]} in ${row[8]}`);
    }
    return cells.map((row) => [...row.slice(0, 4), row[5]]);
}

function expectRows(got, expected, what) {
    if (JSON.stringify(got) !== JSON.stringify(expected))
        fail(`${what}: the table holds ${JSON.stringify(got)}, not ${JSON.stringify(expected)}`);
}

// Pictures of the library's section at a phone's width and a laptop's; at
// every width from 360 to 1920 pixels, no sideways scrolling.
async function shots(page, name) {
    for (const width of [360, 390, 1366, 1920]) {
        await page.setViewport({ width, height: 900 });
        const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        if (wide > 0)
            fail(`${name}: at ${width} pixels the page scrolls sideways by ${wide}`);
        if (width === 390 || width === 1366)
            await (await page.$('#library-area')).screenshot({ path: path.join(screenshots, `${name}-${width}.png`) });
    }
    await page.setViewport({ width: 1280, height: 720 });
}

// Presses the first button of the table's row at that place (from 1), as
// a key press does: the vehicle opened before may still be laying out the
// page above, and a click at the button's place would land elsewhere.
const pressRowButton = (page, place) =>
    page.$eval(`#library-rows tr:nth-child(${place}) button`, (button) => button.click());

// A file of the library as it is now.
const fileNow = (page, file) => page.evaluate(async (file) => {
    const parts = file.split('/');
    let at = window.testFolder;
    for (const part of parts.slice(0, -1))
        at = await at.getDirectoryHandle(part);
    const found = await at.getFileHandle(parts.at(-1)).catch(() => null);
    return found && btoa(Array.from(new Uint8Array(await (await found.getFile()).arrayBuffer()),
        (byte) => String.fromCharCode(byte)).join(''));
}, file).then((base64) => (base64 === null ? null : Buffer.from(base64, 'base64')));

async function chromiumCase(browser, pageUrl) {
    const page = await openPage(browser, browserName, pageUrl);
    await fillFolder(page, 'library', 'Library', library);
    await openLibrary(page, () => page.click('#open-library-button'));
    expectRows(await tableRows(page), rows, 'the library');
    await shots(page, 'library');
    await page.evaluate(axeSource);
    for (const violation of await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.help}: ${v.nodes.map((node) => node.target.join(' ')).join('; ')}`)))
        fail('with the library shown, axe-core finds ' + violation);

    // Class 3 cannot be written: its DLL refuses to be moved aside, as a
    // running simulator holds it.
    await page.evaluate(() => {
        const original = FileSystemFileHandle.prototype.move;
        FileSystemFileHandle.prototype.move = function (...args) {
            return this.name === 'Class3.dll' ? Promise.reject(new DOMException('refused', 'NoModificationAllowedError')) :
                original.apply(this, args);
        };
    });
    await page.click('#update-all');
    await untilDone(page, () => document.getElementById('library-said').textContent.startsWith('Updated'));
    const after = await tableRows(page);
    expectRows(after.map((row) => row.slice(0, 4)), [rows[0].slice(0, 4).with(3, version),
        ...rows.slice(1).map((row) => row.slice(0, 4))], 'after Update all');
    if (!after[0][4].includes(`updated: Veltrand 0.9.0 is now ${version}`))
        fail(`the updated row says "${after[0][4]}"`);
    if (!after[3][4].includes('cannot be replaced') || !after[3][4].includes('nothing was changed'))
        fail(`the row that could not be updated says "${after[3][4]}"`);
    const expected = {
        'Maker A/Class 1/Class1.dll': dll32, 'Maker A/Class 1/Class1.dll.bak': older,
        'Maker A/Class 1/Class1.ini': settings, 'Maker A/Class 2/Veltrand.dll': dll32,
        'Maker B/Deep/Down/Class 3/Class3.dll': older, 'Maker B/Deep/Down/Class 3/Class3.dll.new': null,
        'Maker B/Deep/Down/Class 3/Class3.dll.bak': null, 'Maker C/Class 5/Class5.dll': newer,
        'Maker C/Class 5/Class5.dll.bak': null,
    };
    for (const [file, bytes] of Object.entries(expected)) {
        const now = await fileNow(page, file);
        if (bytes === null ? now !== null : now === null || !now.equals(bytes))
            fail(`after Update all, ${file} is not as it should be`);
    }
    await shots(page, 'library-updated');

    // A row opens its vehicle.
    await pressRowButton(page, 2);
    await page.waitForFunction(() => document.getElementById('folder-opened').textContent.includes('Class 2'));

    // The folder without the plug-in: its row opens it, where the install
    // is offered; once installed, its row is that of a copy at once.
    await pressRowButton(page, 3);
    await page.waitForFunction(() => document.getElementById('folder-opened').textContent.includes('Class 4') &&
        !document.getElementById('install').hidden);
    await page.click('#install-button');
    await page.waitForFunction(() => document.getElementById('library-said').textContent.includes('again'));
    const installed = (await tableRows(page))[2];
    expectRows(installed.slice(0, 4), ['Library/Maker B/Class 4', 'Veltrand.dll', '32-bit', version],
        'the row of the folder just installed in');

    // The 64-bit copy: its row's Fix opens it, its finding's choice puts the
    // 32-bit DLL in its place, and its row is clean at once.
    await pressRowButton(page, 8);
    await page.waitForFunction(() => document.getElementById('folder-opened').textContent.includes('Wide') &&
        !document.getElementById('install').hidden);
    await page.$$eval('#check-problems button', (buttons) => buttons
        .find((button) => button.textContent.startsWith('put the 32-bit Veltrand DLL here'))?.click());
    await page.click('#install-button');
    await page.waitForFunction(() => document.getElementById('library-said').textContent.includes('Wide again'));
    const wide = (await tableRows(page))[7];
    expectRows(wide.slice(0, 4), ['Library/Maker C/Wide', 'Veltrand.dll', '32-bit', version],
        'the row of the 64-bit copy once the 32-bit DLL is in its place');
    await shots(page, 'library-after-the-way-out');
    await page.close();
    await stopCase(browser, pageUrl);
    await unreadableCase(browser, pageUrl);
}

// A folder that cannot be listed, one deeper than a walk goes (as a link
// that loops makes them), and one whose DLL the browser will not read for
// its check: a row of its own each, that says why, and the walk goes on.
async function unreadableCase(browser, pageUrl) {
    const page = await openPage(browser, browserName, pageUrl);
    const tooDeep = 'Loop' + '/a'.repeat(64);
    await fillFolder(page, 'unreadable', 'Library', { ...library, [tooDeep + '/a/Class6.dll']: dll32 });
    await page.evaluate(() => {
        const values = FileSystemDirectoryHandle.prototype.values;
        FileSystemDirectoryHandle.prototype.values = function () {
            if (this.name === 'Class 4')
                throw new DOMException('refused', 'NotAllowedError');
            return values.call(this);
        };
        const getFile = FileSystemFileHandle.prototype.getFile;
        FileSystemFileHandle.prototype.getFile = function () {
            if (this.name === 'Class5.dll')
                return Promise.reject(new DOMException('refused', 'NotAllowedError'));
            return getFile.call(this);
        };
    });
    await openLibrary(page, () => page.click('#open-library-button'), 6);
    if (!(await said(page)).endsWith('; 3 folders not checked.'))
        fail(`with a folder that cannot be listed, the walk says "${await said(page)}"`);
    const listed = await page.$$eval('#library-rows tr', (lines) => lines.map((line) => line.cells[0].textContent +
        ': ' + line.cells[4].textContent));
    const expected = ['Library/' + tooDeep, ...rows.map((row) => row[0])];
    if (JSON.stringify(listed.map((line) => line.split(': ')[0])) !== JSON.stringify(expected) ||
        !listed[0].includes(': not checked: it lies more than 64 folders deep') ||
        listed[3] !== 'Library/Maker B/Class 4: not checked: the browser was not allowed to read it' ||
        listed[5] !== 'Library/Maker C/Class 5: not checked: the browser was not allowed to read it')
        fail(`with a folder that cannot be listed, the table holds ${listed.join('; ')}`);
    await shots(page, 'library-unreadable');
    await page.close();
}

// Stop, pressed once the first row shows on a disk that lists slowly: the
// walk goes no deeper, says so, and the deepest vehicle is not listed.
async function stopCase(browser, pageUrl) {
    const page = await openPage(browser, browserName, pageUrl);
    await fillFolder(page, 'stop', 'Library', library);
    await page.evaluate(() => {
        const values = FileSystemDirectoryHandle.prototype.values;
        FileSystemDirectoryHandle.prototype.values = async function* () {
            await new Promise((resolve) => setTimeout(resolve, 300));
            yield* values.call(this);
        };
    });
    await page.click('#open-library-button');
    await page.waitForSelector('#library-rows tr');
    await page.click('#stop-library');
    await page.waitForFunction(() => document.getElementById('library-said').textContent.startsWith('Stopped'));
    const listed = (await tableRows(page)).map((row) => row[0]);
    if (listed.includes(rows[3][0]) || listed.length === 0)
        fail(`after Stop the table lists ${listed.join(', ')}`);
    await page.close();
}

// Chooses a folder with the library's folder button as Firefox gives it:
// every file, with its path below the folder's parent. The test protocol
// takes no folders, so the files are taken in loose and given their paths,
// and the button's input answers with them.
async function chooseFolder(page, work, files) {
    await page.evaluate(() => {
        const input = document.createElement('input');
        Object.assign(input, { type: 'file', multiple: true, id: 'test-files', hidden: true });
        document.body.append(input);
    });
    await (await page.$('#test-files')).uploadFile(...files.map((file) => path.join(work, file)));
    await page.evaluate((paths) => {
        const taken = document.getElementById('test-files');
        const chosen = Array.from(taken.files, (file, at) =>
            Object.defineProperty(file, 'webkitRelativePath', { value: paths[at] }));
        taken.remove();
        const input = document.getElementById('open-library');
        Object.defineProperty(input, 'files', { get: () => chosen, configurable: true });
        input.dispatchEvent(new Event('change'));
    }, files);
}

// Firefox: the library chosen with the folder button, only read.
async function firefoxCase(browser) {
    const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-library-'));
    try {
        for (const [file, bytes] of Object.entries(library)) {
            fs.mkdirSync(path.dirname(path.join(work, 'Library', file)), { recursive: true });
            fs.writeFileSync(path.join(work, 'Library', file), bytes);
        }
        const page = await openPage(browser, browserName, pathToFileURL(path.resolve(pagePath)).href);
        await openLibrary(page, () => chooseFolder(page, work, Object.keys(library).map((file) => 'Library/' + file)));
        expectRows(await tableRows(page), rows, 'Firefox, the library');
        if (!await page.$eval('#update-all', (element) => element.hidden))
            fail('Firefox offers to update a library it cannot write');
        await shots(page, 'library-read-only');
        await page.close();
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
}

await inBrowser(browserName, async (browser) => {
    if (browserName === 'firefox') {
        await firefoxCase(browser);
        return;
    }
    await servedOnLoopback(pagePath, (url) => chromiumCase(browser, url));
});
finish('the library lists every copy of Veltrand with its check, and Update all updates each older one alone');
