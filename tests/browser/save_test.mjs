// Saving into the vehicle folder from the workbench page, in a real browser.
//
// Chromium: the page is served from this machine (a page from disk has no
// origin, and so no private file system); each case fills a folder of the
// origin's private file system with a vehicle folder and lets it answer the
// folder picker. Fix all and Save into the folder leave the files the
// program's fix leaves (the fixed file with its line ends, the old bytes
// kept beside it, every other file as it was) and the check of the folder
// finds no problem; a rename makes the plug-in's settings file of a stray
// one; a file changed behind the page's back, before the save or while it
// writes, is not replaced until the author says so; a refused permission,
// or a write that fails at any step of the engine's plan, leaves every file
// as it was (or, where putting it back fails too, says what is left), says
// so in the plan's words and keeps the download; a settings file another
// program makes before or during the save is kept as it made it; a rename
// to a name that is taken is not made. axe-core finds nothing with the
// choice on screen.
//
// Firefox, which gives pages no folder to write: Save downloads the file
// under its name and says where it goes.
//
//   node save_test.mjs chromium|firefox PAGE.html DLL SCREENSHOTS

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { afterCheck, catchDownloads, caughtDownload, dropFiles, expectFiles, filesIn, openPage, setText, servedOnLoopback, fillFolder }
    from './workbench_page.mjs';

const [browserName, pagePath, dllPath, screenshots] = process.argv.slice(2);
fs.mkdirSync(screenshots, { recursive: true });
const shot = (page, id, name) => page.$(id).then((element) => element.screenshot({ path: path.join(screenshots, name) }));

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const dll = fs.readFileSync(dllPath);
const crlf = (text) => Buffer.from(text.replace(/\n/g, '\r\n'));
const class12 = crlf('[DATA]\nPowerPanel=10\nBreakPanel=11\nNotchLag=1,000\n');
const class12Fixed = crlf('[DATA]\nPowerPanel=10\nBrakePanel=11\nNotchLag=1000\n');
const theirs = crlf('[DATA]\nPowerPanel=30\n');
const others = { 'horn.wav': Buffer.from('RIFF a sound'), 'panel.cfg': crlf('[This]\nImages=panel.png\n') };

const said = (page) => page.$eval('#save-said', (element) => element.textContent);
const checkText = (page) => page.$eval('#check-output', (element) => element.textContent);
const verdictText = (page) => page.$eval('#check-verdict', (element) => element.textContent);
// How the verdict begins while the editor differs from its file in the folder.
const ofTheEditor = /^Of the editor, whose text differs from [^:]*Class12\.ini in the folder until Save writes it there: /;

// Presses Save into the folder and waits for what the page says of it.
async function save(page) {
    await page.$eval('#save-said', (element) => { element.textContent = ''; });
    await page.click('#save-into');
    await page.waitForFunction(() => {
        const text = document.getElementById('save-said').textContent;
        return !document.getElementById('save-conflict').hidden || (text !== '' && !text.startsWith('Saving'));
    });
}

// A case: a page with the folder place/Class 12 open by the folder button.
async function openCase(browser, pageUrl, place, files) {
    const page = await openPage(browser, browserName, pageUrl);
    await fillFolder(page, place, 'Class 12', files);
    await afterCheck(page, () => page.click('#open-folder-button'));
    const button = await page.$eval('#save-into', (element) => (element.hidden ? '' : element.textContent));
    if (button !== 'Save into Class 12')
        fail(`${place}: the folder opened by the picker gives no "Save into Class 12" but "${button}"`);
    return page;
}

// Makes the browser's file system fail as a disk or a folder does: the
// call-th call of a method (write or close of a writer, move of a file), or
// every call on a name (createWritable or move of a file, removeEntry of a
// name), throws a DOMException named error.
async function failing(page, { method, call = 0, name = null, error }) {
    await page.evaluate((method, call, name, error) => {
        const owner = { write: FileSystemWritableFileStream, close: FileSystemWritableFileStream,
            createWritable: FileSystemFileHandle, move: FileSystemFileHandle,
            removeEntry: FileSystemDirectoryHandle }[method].prototype;
        const original = owner[method];
        let calls = 0;
        owner[method] = function (...args) {
            const hit = name === null ? ++calls === call : this.name === name || args[0] === name;
            return hit ? Promise.reject(new DOMException('refused', error)) : original.apply(this, args);
        };
    }, method, call, name, error);
}

// Another program writes the plug-in's settings file: at once, or as the
// save's new file is about to take its name.
async function madeByAnother(page, { asTheNewFileTakesIt }) {
    await page.evaluate(async (text, later) => {
        const folder = window.testFolder;
        const get = folder.getFileHandle.bind(folder);
        const make = async () => {
            const writable = await (await get('Class12.ini', { create: true })).createWritable();
            await writable.write(text);
            await writable.close();
        };
        if (!later)
            return make();
        let made = false;
        folder.getFileHandle = async (name, options) => {
            if (!made && name === 'Class12.ini' && await get('Class12.ini.new').then(() => true, () => false)) {
                made = true;
                await make();
            }
            return get(name, options);
        };
    }, theirs.toString(), asTheNewFileTakesIt);
}

// A Save that fails part of the way (in order: the new bytes written beside
// the file, the file moved aside as its backup, the new one moved into its
// place): every file as it was, no name the save made left but where
// putting back failed too, and the plan's words say what failed and that
// nothing was changed.
const mine = '[DATA]\nPowerPanel=50\n';
const cannotWrite = 'the folder cannot be written (a simulator under Program Files is kept from changes; copy the ' +
    'vehicle folder somewhere of your own, or use Save as)';
const halfWay = [
    { place: 'new-file-full', fault: { method: 'write', call: 1, error: 'QuotaExceededError' },
      said: 'its new bytes cannot be written beside it: the disk is full; nothing was changed' },
    { place: 'backup-refused', fault: { method: 'move', call: 1, error: 'NoModificationAllowedError' },
      said: `it cannot be replaced: ${cannotWrite}; nothing was changed` },
    { place: 'not-allowed', fault: { method: 'move', name: 'Class12.ini', error: 'NotAllowedError' },
      said: 'it cannot be replaced: the browser was not allowed to write into the folder; nothing was changed' },
    { place: 'last-move-refused', fault: { method: 'move', call: 2, error: 'NoModificationAllowedError' },
      said: `it cannot be replaced: ${cannotWrite}; nothing was changed` },
    { place: 'undo-refused', fault: { method: 'move', call: 2, error: 'NoModificationAllowedError' },
      also: { method: 'removeEntry', name: 'Class12.ini.new', error: 'NoModificationAllowedError' },
      said: `it cannot be replaced: ${cannotWrite}; and the new file Class12.ini.new could not be removed (the ` +
          'folder cannot be written', left: { 'Class12.ini.new': crlf(mine) } },
];
const madeMeanwhile = [
    { place: 'made-before-save', made: { asTheNewFileTakesIt: false },
      conflict: 'Class12.ini changed in the folder since the page read it, so it was not replaced' },
    { place: 'made-while-saving', made: { asTheNewFileTakesIt: true },
      said: 'Cannot save Class12.ini: it cannot be made: a file of that name is there already; nothing was changed' },
];

// A case of those tables: the editor's text, the fault, Save; the files
// after, what the page says, the editor's text and the download kept.
async function failedSave(browser, pageUrl, row, files, expected) {
    const page = await openCase(browser, pageUrl, row.place, files);
    await afterCheck(page, () => setText(page, 'settings', mine));
    for (const fault of [row.fault, row.also].filter(Boolean))
        await failing(page, fault);
    if (row.made)
        await madeByAnother(page, row.made);
    await save(page);
    expectFiles(await filesIn(page), expected, row.place);
    const conflict = await page.$eval('#save-conflict', (element) => (element.hidden ? '' : element.innerText));
    if (row.conflict ? !conflict.includes(row.conflict) : conflict !== '')
        fail(`${row.place}: the choice says "${conflict}"`);
    const text = await said(page);
    if (row.said && (!text.includes(row.said) || !text.includes('Save as Class12.ini still downloads the file')))
        fail(`${row.place}: the page says "${text}"`);
    if ((await page.$eval('#settings', (element) => element.value)) !== mine)
        fail(`${row.place}: the editor no longer holds the author's text`);
    await page.close();
}

// Only the bytes the author asked for: an allow, taken back with Ctrl+Z and
// made again, then saved, keeps every line's CRLF; an empty editor in a
// folder without a settings file writes nothing, and says why.
async function onlyWhatWasAsked(browser, pageUrl) {
    const noted = crlf('[DATA]\nPowerPanel=10\nNotchLag=20000\n');
    const allowed = crlf('[DATA]\nPowerPanel=10\n; veltrand: allow long-notch-lag\nNotchLag=20000\n');
    let page = await openCase(browser, pageUrl, 'allow-undo-allow', { 'Class12.dll': dll, 'Class12.ini': noted });
    const allow = () => afterCheck(page, () => page.$$eval('#check-problems button',
        (buttons) => buttons.find((button) => button.textContent === 'allow it').click()));
    await allow();
    await afterCheck(page, async () => {
        await page.focus('#settings');
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyZ');
        await page.keyboard.up('Control');
    });
    if ((await page.$eval('#settings', (element) => element.value)) !== noted.toString().replace(/\r/g, ''))
        fail('Ctrl+Z does not take the allow back');
    await allow();
    await save(page);
    expectFiles(await filesIn(page), { 'Class12.dll': dll, 'Class12.ini': allowed, 'Class12.ini.bak': noted },
        'allow, undo, allow, then Save');
    await page.close();

    // Fix all asks what --fix asks: a fix that would make the file larger
    // than a settings file may be leaves it as it is, and says why.
    let large = 'PowerPanel=10\r\nBrakePanel=11\r\n';
    large += ';'.repeat(1024 * 1024 - 4 - large.length) + '\r\n';
    page = await openCase(browser, pageUrl, 'fix-all-too-large', { 'Class12.dll': dll, 'Class12.ini': Buffer.from(large) });
    await page.click('#fix-all');
    await page.waitForFunction(() => document.getElementById('save-said').textContent.startsWith('Fix all left'));
    if (!(await said(page)).includes('its fixes would make it larger than a settings file may be'))
        fail('Fix all past the size limit does not say why it left the file: ' + await said(page));
    if ((await page.$eval('#settings', (element) => element.value.length)) !== large.replace(/\r/g, '').length)
        fail('Fix all past the size limit changed the editor');
    await page.close();

    page = await openCase(browser, pageUrl, 'empty-save', { 'Class12.dll': dll });
    await save(page);
    expectFiles(await filesIn(page), { 'Class12.dll': dll }, 'Save with an empty editor');
    if (!(await said(page)).includes('The editor is empty, so Class12.ini was not written'))
        fail('Save with an empty editor does not say why it wrote nothing: ' + await said(page));
    await page.close();
}

async function chromiumCases(browser, pageUrl) {
    await onlyWhatWasAsked(browser, pageUrl);
    // Fix all, then Save: the program's fixed file, the old kept as the
    // backup, the rest untouched; the check of the disk finds no problem. A
    // second save keeps the first backup and takes the next free name.
    const folder = { 'Class12.dll': dll, 'Class12.ini': class12, ...others };
    let page = await openCase(browser, pageUrl, 'fix-all', folder);
    await shot(page, '#settings-area', 'save-report.png');
    await page.click('#fix-all');
    await page.waitForFunction(() => document.getElementById('fix-all').hidden);
    // Before Save the check is of the editor, not of the folder, and says so.
    const verdict = await verdictText(page);
    if (!ofTheEditor.test(verdict) || !verdict.replace(ofTheEditor, '').startsWith('No problems found'))
        fail('after Fix all, before Save, the verdict does not say it is of the editor: ' + await verdictText(page));
    await save(page);
    expectFiles(await filesIn(page), { ...folder, 'Class12.ini': class12Fixed, 'Class12.ini.bak': class12 },
                'Fix all and Save');
    if (ofTheEditor.test(await verdictText(page)))
        fail('after Save the verdict still says it is of the editor: ' + await verdictText(page));
    if (!(await checkText(page)).includes('No problems found') || !(await said(page)).includes('Class12.ini.bak'))
        fail('after Save the check of the folder is not clean, or the page does not name the backup:\n' +
             await said(page) + '\n' + await checkText(page));
    if ((await page.$eval('#settings', (element) => element.value)) !== class12Fixed.toString().replace(/\r/g, ''))
        fail('after Save the editor does not hold the file from the folder');
    await shot(page, '#settings-area', 'save-done.png');
    await afterCheck(page, () => setText(page, 'settings', '[DATA]\nPowerPanel=20\n'));
    await save(page);
    expectFiles(await filesIn(page), { ...folder, 'Class12.ini': crlf('[DATA]\nPowerPanel=20\n'),
        'Class12.ini.bak': class12, 'Class12.ini.2.bak': class12Fixed }, 'a second Save');
    await page.close();

    // A stray Veltrand.ini beside the renamed plug-in. Its rename waits for
    // Save: listed as to do, while the report still speaks of the folder as
    // it is. Save renames it; the check of the disk then finds the file's
    // own problems, which Fix all and Save mend, keeping it as the backup.
    const stray = { 'Class12.dll': dll, 'Veltrand.ini': class12, ...others };
    page = await openCase(browser, pageUrl, 'stray', stray);
    await afterCheck(page, () => page.click('#check-problems button.fix'));
    const toDo = () => page.$eval('#to-do', (element) => (element.hidden ? '' : element.innerText));
    if (!(await toDo()).includes('Rename Veltrand.ini to Class12.ini.'))
        fail('a queued rename is not listed as to do on Save: ' + await toDo());
    const pending = await page.$eval('#check-problems', (element) => element.innerText);
    if (!pending.includes('To do on Save: rename it Class12.ini.') ||
        !(await checkText(page)).includes('Class12.ini: not found'))
        fail('before Save the report does not speak of the folder as it is:\n' + await checkText(page));
    await save(page);
    expectFiles(await filesIn(page), { ...others, 'Class12.dll': dll, 'Class12.ini': class12 },
                'the stray settings file renamed');
    if (await toDo() !== '' || !(await checkText(page)).includes('Class 12/Class12.ini:3: warning'))
        fail('after Save the report is not of the disk:\n' + await toDo() + '\n' + await checkText(page));
    await page.click('#fix-all');
    await page.waitForFunction(() => document.getElementById('fix-all').hidden);
    if (!(await toDo()).includes('Write Class12.ini from the editor, keeping the old one as Class12.ini.bak.'))
        fail('the fixed text is not listed as to do on Save: ' + await toDo());
    await save(page);
    expectFiles(await filesIn(page), { ...others, 'Class12.dll': dll, 'Class12.ini': class12Fixed,
        'Class12.ini.bak': class12 }, 'the renamed settings file fixed and saved');
    if (!(await checkText(page)).includes('No problems found') || await toDo() !== '')
        fail('after Save the check is not clean, or something is still to do:\n' + await checkText(page));
    await page.close();

    // Changed behind the page's back: nothing written, both texts shown, and
    // "Replace it with mine" writes the editor's, keeping theirs.
    page = await openCase(browser, pageUrl, 'changed', folder);
    await afterCheck(page, () => setText(page, 'settings', '[DATA]\nPowerPanel=40\n'));
    await page.evaluate(async (text) => {
        const writable = await (await window.testFolder.getFileHandle('Class12.ini')).createWritable();
        await writable.write(text);
        await writable.close();
    }, theirs.toString());
    await save(page);
    expectFiles(await filesIn(page), { ...folder, 'Class12.ini': theirs }, 'a file changed behind the page\'s back');
    const conflict = await page.$eval('#save-conflict', (element) => (element.hidden ? '' : element.innerText));
    if (!conflict.includes('Class12.ini changed in the folder since the page read it, so it was not replaced') ||
        !conflict.includes('PowerPanel=30') || !conflict.includes('PowerPanel=40'))
        fail('a file changed behind the page\'s back is not said with both texts: ' + conflict);
    await shot(page, '#settings-area', 'save-conflict.png');
    await page.evaluate(axeSource);
    for (const violation of await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.help}: ${v.nodes.map((node) => node.target.join(' ')).join('; ')}`)))
        fail('with the choice shown, axe-core finds ' + violation);
    await page.click('#conflict-mine');
    await page.waitForFunction(() => document.getElementById('save-said').textContent.startsWith('Wrote'));
    expectFiles(await filesIn(page), { ...folder, 'Class12.ini': crlf('[DATA]\nPowerPanel=40\n'),
        'Class12.ini.bak': theirs }, '"Replace it with mine"');

    // Changed while the page writes, after it read the file a first time:
    // the file read again just before it is replaced stops the save.
    await afterCheck(page, () => setText(page, 'settings', '[DATA]\nPowerPanel=70\n'));
    await page.evaluate((text) => {
        const write = FileSystemWritableFileStream.prototype.write;
        FileSystemWritableFileStream.prototype.write = async function (data) {
            await write.call(this, data);
            FileSystemWritableFileStream.prototype.write = write;
            const other = await (await window.testFolder.getFileHandle('Class12.ini')).createWritable();
            await other.write(text);
            await other.close();
        };
    }, theirs.toString());
    await save(page);
    expectFiles(await filesIn(page), { ...folder, 'Class12.ini': theirs, 'Class12.ini.bak': theirs },
                'a file changed while the page writes');
    if (await page.$eval('#save-conflict', (element) => element.hidden))
        fail('a file changed while the page writes is not said');
    await page.close();

    // Permission refused: a message, every file as it was, the download kept.
    page = await openCase(browser, pageUrl, 'refused', folder);
    await afterCheck(page, () => setText(page, 'settings', '[DATA]\nPowerPanel=50\n'));
    await page.evaluate(() => { window.testFolder.requestPermission = async () => 'denied'; });
    await save(page);
    expectFiles(await filesIn(page), folder, 'a refused permission');
    const refused = await said(page);
    if (!refused.includes('not allowed to write') || !refused.includes('Nothing was changed') ||
        !refused.includes('Save as Class12.ini still downloads'))
        fail('a refused permission is not said plainly: ' + refused);
    await shot(page, '#settings-area', 'save-refused.png');
    await page.close();

    for (const row of halfWay)
        await failedSave(browser, pageUrl, row, folder, { ...folder, ...row.left });
    // The plug-in's settings file, not there when the folder was opened,
    // made by another program before Save or during it: theirs is kept.
    const withoutIt = { 'Class12.dll': dll, ...others };
    for (const row of madeMeanwhile)
        await failedSave(browser, pageUrl, row, withoutIt, { ...withoutIt, 'Class12.ini': theirs });

    // A rename to a name taken since the page read the folder: not made,
    // and neither file changed.
    const lookAlike = { 'Class12.dll': dll, 'Class12.ini.txt': class12 };
    page = await openCase(browser, pageUrl, 'taken', lookAlike);
    const rename = await page.$$eval('#check-problems button.fix', (buttons) => buttons.map((b) => b.textContent));
    if (!rename.includes('Fix: rename it Class12.ini'))
        fail('a look-alike has no rename to fix it: ' + rename.join(', '));
    await page.click('#check-problems button.fix');
    await page.waitForFunction(() => document.getElementById('settings').value.includes('NotchLag=1,000'));
    const other = crlf('[DATA]\nPowerPanel=60\n');
    await page.evaluate(async (text) => {
        const writable = await (await window.testFolder.getFileHandle('Class12.ini', { create: true })).createWritable();
        await writable.write(text);
        await writable.close();
    }, other.toString());
    await save(page);
    expectFiles(await filesIn(page), { ...lookAlike, 'Class12.ini': other }, 'a rename to a taken name');
    if (!(await said(page)).includes('Class12.ini.txt is left as it is: it cannot be renamed Class12.ini: a file ' +
        'of that name is there already. Save as Class12.ini still downloads the file.'))
        fail('a rename to a taken name is not said: ' + await said(page));
    await page.close();
}

// Firefox: Save downloads Class12.ini and says where it goes.
async function firefoxCase(browser) {
    const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-save-'));
    try {
        fs.writeFileSync(path.join(work, 'Class12.dll'), dll);
        fs.writeFileSync(path.join(work, 'Class12.ini'), class12);
        const page = await openPage(browser, browserName, pathToFileURL(path.resolve(pagePath)).href);
        await afterCheck(page, () => dropFiles(page, ['Class12.dll', 'Class12.ini'].map((f) => path.join(work, f))));
        if (!(await page.$eval('#save-into', (element) => element.hidden)))
            fail('Firefox offers to save into a folder it cannot write');
        await catchDownloads(page);
        await page.click('#save-settings');
        const saved = await caughtDownload(page);
        if (saved.name !== 'Class12.ini' || !saved.bytes.equals(class12))
            fail(`the download is ${saved.name}: ${saved.bytes.toString()}`);
        const text = await said(page);
        if (text !== 'Your browser saves Class12.ini in your Downloads folder. Move it into the vehicle folder. ' +
            'First rename the Class12.ini already there to Class12.ini.bak, so that you keep it (the plug-in never ' +
            'reads that name). If the browser named the download Class12 (1).ini or Class12(1).ini, rename it ' +
            'Class12.ini.')
            fail('the download does not say where the file goes: ' + text);
        await shot(page, '#settings-area', 'save-download.png');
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
    await servedOnLoopback(pagePath, (url) => chromiumCases(browser, url));
});
finish('Save writes into the vehicle folder as the program fixes it, and nothing is ever lost');
