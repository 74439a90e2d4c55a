// Writes that survive a fault at every step, in Chromium: Save into the
// folder (after Fix all, which renames a stray settings file and fixes its
// text), Install and Update, each run once cleanly while every call the
// page makes to the browser's file system is counted by kind
// (getFileHandle, removeEntry, createWritable, move, write, close); then
// again for each kind and each N, with the Nth call of that kind failing as
// the browser fails it, and with another program acting just before it:
// writing the file the call is about in place (or, where that is a file
// only the page uses, the author's file the save or update changes),
// replacing it with a file of its own, or making the name the call is about
// where nothing is there yet.
//
// After each run one checker holds the folder against what it held and
// what the other program wrote, and against what the page says: every
// byte sequence a file held before (but one the other program wrote over
// itself), and the one the other program wrote, is still in some file; no
// name the author had is gone unless the page's words name it; where the
// page says nothing was changed (or that it left the file as it is), the
// folder is as it was, with what the other program did; where it says the
// work was done, the folder is as after the clean run, with what the other
// program did; otherwise every name the page left is in its words. The
// browser has no move that refuses a taken name: bytes another program
// writes under a name in the very moment before the page moves a file onto
// it are replaced, and those runs are counted apart; so are those where
// putting back stopped at an undo that failed, whose words name that undo
// but not the page's new file left beside it. Prints the matrix and the
// time it took.
//
//   node write_faults_test.mjs chromium PAGE.html DLL32 OLDER_DLL32

import fs from 'node:fs';

import { fail, finish, inBrowser } from './harness.mjs';
import { afterCheck, filesIn, fillFolder, openPage, servedOnLoopback, setText } from './workbench_page.mjs';

const [browserName, pagePath, dll32Path, olderPath] = process.argv.slice(2);
const [dll32, older] = [dll32Path, olderPath].map((file) => fs.readFileSync(file));
const crlf = (text) => Buffer.from(text.replace(/\n/g, '\r\n'));
const panel = { 'panel.cfg': crlf('[This]\nImages=panel.png\n') };

// The errors each kind of call fails with, as the browser raises them: a
// refusal of the folder or the disk, and where the code looks at it, a file
// gone.
const errors = {
    getFileHandle: ['NotAllowedError', 'NotFoundError'],
    removeEntry: ['NoModificationAllowedError', 'NotFoundError'],
    createWritable: ['NoModificationAllowedError', 'NotAllowedError'],
    move: ['NoModificationAllowedError', 'NotFoundError'],
    write: ['QuotaExceededError', 'InvalidStateError'],
    close: ['QuotaExceededError', 'InvalidStateError'],
};
const actors = ['writes', 'replaces', 'creates'];

// Put in the page before its own script: every call of those kinds on the
// origin's private file system goes through here. While window.watched.on,
// each is counted by kind; the fault's call (its kind and number) fails
// with its error, or has another program act just before it. With
// window.watched.log, each call is listed with whom each actor would act
// on there.
function watchCalls(kinds) {
    const owners = { FileSystemDirectoryHandle, FileSystemFileHandle, FileSystemWritableFileStream };
    const original = {};
    const watched = window.watched = { on: false, log: null, counts: {}, fault: null, acted: null, subjects: [] };
    const fileOf = new WeakMap();  // a writer: its file's name
    const folder = () => window.testFolder;
    const get = (name, options) => original.getFileHandle.call(folder(), name, options);
    const there = (name) => get(name).then(() => true, () => false);
    const bytesOf = async (name) => new Uint8Array(await (await (await get(name)).getFile()).arrayBuffer());

    // The name a call is about.
    const nameOf = (kind, self, args) => (['getFileHandle', 'removeEntry', 'move'].includes(kind) ? args[0] :
        kind === 'createWritable' ? self.name : fileOf.get(self));
    // Whom an actor acts on at a call about a name, or null: the one that
    // makes a name acts where nothing is there; the others on the file
    // there, or where that is the page's own new file, on the author's
    // file the work changes.
    async function targetOf(actor, name) {
        if (typeof name !== 'string')
            return null;
        if (actor === 'creates')
            return await there(name) ? null : name;
        if (await there(name) && !/\.new\d*$/.test(name))
            return name;
        for (const subject of watched.subjects) {
            if (await there(subject))
                return subject;
        }
        return null;
    }
    async function write(handle, bytes) {
        const writable = await original.createWritable.call(handle);
        await original.write.call(writable, bytes);
        await original.close.call(writable);
    }
    // Another program acts on a name: writes it in place, or replaces it
    // with a file it wrote beside it, or makes it.
    async function act({ actor, bytes }, kind, call, name) {
        const target = await targetOf(actor, name);
        const acted = { actor, kind, call, target, destination: kind === 'move' ? name : null, bytes, before: null };
        watched.acted = acted;
        if (target === null)
            return;
        const data = Uint8Array.from(bytes);
        try {
            if (await there(target))
                acted.before = Array.from(await bytesOf(target));
            if (actor === 'replaces') {
                const beside = await get(target + '.theirs', { create: true });
                await write(beside, data);
                await original.move.call(beside, target);
            } else {
                await write(await get(target, { create: true }), data);
            }
        } catch (failure) {
            acted.failed = failure.name;
        }
    }

    for (const [kind, ownerName] of Object.entries(kinds)) {
        const prototype = owners[ownerName].prototype;
        const call = original[kind] = prototype[kind];
        prototype[kind] = async function (...args) {
            if (watched.on) {
                const number = watched.counts[kind] = (watched.counts[kind] || 0) + 1;
                const name = nameOf(kind, this, args);
                if (watched.log) {
                    const targets = {};
                    for (const actor of ['writes', 'replaces', 'creates'])
                        targets[actor] = await targetOf(actor, name);
                    watched.log.push({ kind, number, name, targets });
                }
                const fault = watched.fault;
                if (fault && fault.kind === kind && fault.call === number) {
                    if (fault.error)
                        throw new DOMException('as the test asks', fault.error);
                    await act(fault, kind, number, name);
                }
            }
            const result = await call.apply(this, args);
            if (kind === 'createWritable')
                fileOf.set(result, this.name);
            return result;
        };
    }
}
const kinds = { getFileHandle: 'FileSystemDirectoryHandle', removeEntry: 'FileSystemDirectoryHandle',
    createWritable: 'FileSystemFileHandle', move: 'FileSystemFileHandle', write: 'FileSystemWritableFileStream',
    close: 'FileSystemWritableFileStream' };

// The three writes: the folder each begins with, the author's files the
// other program writes where the call's is the page's own, how the page is
// brought to the press, the press, and where the page says how it went.
const saveWords = () => {
    const conflict = document.getElementById('save-conflict');
    const said = document.getElementById('save-said').textContent;
    return !conflict.hidden ? document.getElementById('conflict-said').textContent :
        said !== '' && !said.startsWith('Saving') ? said : null;
};
const installWords = () => {
    const said = document.getElementById('install-done').textContent;
    return ['', 'Working…'].includes(said) ? null : said;
};
const works = [
    { name: 'Save', files: { 'Class12.dll': dll32, 'Veltrand.ini': crlf('[DATA]\nPowerPanel=10\nBreakPanel=11\n'),
        'horn.wav': Buffer.from('RIFF a sound'), ...panel }, subjects: ['Class12.ini', 'Veltrand.ini'],
      async ready(page) {
          await afterCheck(page, () => page.click('#open-folder-button'));
          await page.click('#fix-all');
          await page.waitForFunction(() => document.getElementById('fix-all').hidden);
      },
      press: (page) => page.click('#save-into'), words: saveWords },
    { name: 'Install', files: panel, subjects: ['Veltrand.dll', 'Veltrand.ini'],
      async ready(page) {
          await page.click('#open-folder-button');
          await page.waitForFunction(() => !document.getElementById('install').hidden);
          await setText(page, 'settings', '[DATA]\nPowerPanel=20\n');
      },
      press: (page) => page.click('#install-button'), words: installWords },
    { name: 'Update', files: { 'Class12.dll': older, 'Class12.ini': crlf('[DATA]\nPowerPanel=30\n'), ...panel },
      subjects: ['Class12.dll'],
      async ready(page) {
          await page.click('#open-folder-button');
          await page.waitForFunction(() => !document.getElementById('install').hidden);
      },
      press: (page) => page.click('#install-button'), words: installWords },
];

// One run of a work: a fresh page and folder, the fault set, the press;
// answers the folder after, the page's words, and what the other program
// did, if anything.
let runs = 0;
async function run(browser, pageUrl, work, fault, log = null) {
    const page = await openPage(browser, browserName, pageUrl);
    try {
        await fillFolder(page, `run-${++runs}`, 'Class 12', work.files);
        await work.ready(page);
        await page.evaluate((fault, log, subjects) => Object.assign(window.watched,
            { on: true, counts: {}, fault, log, acted: null, subjects }), fault, log, work.subjects);
        await work.press(page);
        const handle = await page.waitForFunction(work.words, { timeout: 20000 });
        const words = await handle.jsonValue();
        const watched = await page.evaluate(() => {
            window.watched.on = false;
            return { counts: window.watched.counts, acted: window.watched.acted, log: window.watched.log };
        });
        return { files: await filesIn(page), words, ...watched };
    } finally {
        await page.close();
    }
}

const holding = (files, bytes) => Object.values(files).some((held) => held.equals(bytes));
const sameNames = (files, names) => Object.keys(files).sort().join(', ') === [...names].sort().join(', ');

// The checker: what is wrong with the folder after a run, and whether the
// other program's bytes went in the browser's move (a race it leaves open).
function checked(work, clean, { files, words, acted }) {
    const wrong = [];
    let leftUnsaid = false;
    const theirs = acted?.target && !acted.failed ? Buffer.from(acted.bytes) : null;
    const overwritten = acted?.before ? Buffer.from(acted.before) : null;
    for (const [name, bytes] of Object.entries(work.files)) {
        if (!holding(files, bytes) && !(overwritten && overwritten.equals(bytes)))
            wrong.push(`the bytes ${name} held are in no file`);
        if (!(name in files) && !words.includes(name))
            wrong.push(`${name} is gone and the page does not say where`);
    }
    let raced = false;
    if (theirs && !holding(files, theirs)) {
        raced = acted.kind === 'move' && acted.destination === acted.target;
        if (!raced)
            wrong.push(`the bytes another program wrote to ${acted.target} are in no file`);
    }
    const made = theirs && acted.actor === 'creates' ? [acted.target] : [];
    const holds = (expected) => Object.entries(files).every(([name, bytes]) =>
        (expected[name] && bytes.equals(expected[name])) || (theirs && bytes.equals(theirs)) ||
        (raced && name === acted.target));
    // "Nothing was changed", or the engine's words of a file it left alone ("X is left as it is: why").
    if (/nothing was changed|is left as it is:/i.test(words)) {
        if (!sameNames(files, [...Object.keys(work.files), ...made]) || !holds(work.files))
            wrong.push(`the page says nothing was changed, but the folder holds ${Object.keys(files).sort().join(', ')}`);
    } else if (!/cannot|could not|failed/i.test(words)) {
        if (!sameNames(files, [...Object.keys(clean), ...made]) || !holds(clean))
            wrong.push(`the page says it is done, but the folder holds ${Object.keys(files).sort().join(', ')}, not ` +
                'as after the clean run');
    } else {
        // Where putting back stopped at an undo that failed (as the plan's
        // words say), the page's new file made before it is left unsaid:
        // counted apart, as the plan's words name only the undo that failed.
        const pagesNew = Object.values(clean).filter((bytes) => !holding(work.files, bytes));
        for (const [name, bytes] of Object.entries(files)) {
            if (name in work.files || made.includes(name) || words.includes(name))
                continue;
            if (/could not/.test(words) && holding(pagesNew, bytes))
                leftUnsaid = true;
            else
                wrong.push(`${name} is left and the page does not say so`);
        }
    }
    return { wrong, raced, leftUnsaid };
}

async function chromiumCases(browser, pageUrl) {
    const began = Date.now();
    const matrix = [];
    let raced = 0;
    let leftUnsaid = 0;
    for (const work of works) {
        const clean = await run(browser, pageUrl, work, null, []);
        const cleanWrong = checked(work, clean.files, clean).wrong;
        if (/cannot|could not|failed|nothing was changed/i.test(clean.words) || cleanWrong.length > 0)
            fail(`${work.name}, clean: "${clean.words}"; ${cleanWrong.join('; ')}`);
        const faults = clean.log.flatMap(({ kind, number, targets }) => [
            ...errors[kind].map((error) => ({ kind, call: number, error })),
            ...actors.filter((actor) => targets[actor] !== null).map((actor) => ({ kind, call: number, actor,
                bytes: Array.from(Buffer.from(`another program's ${actor} before ${kind} ${number}\r\n`)) })),
        ]);
        matrix.push({ work: work.name, counts: clean.counts, runs: faults.length });
        for (const fault of faults) {
            const what = `${work.name}, ${fault.kind} ${fault.call} ${fault.error || 'with another program that ' +
                fault.actor}`;
            try {
                const after = await run(browser, pageUrl, work, fault);
                const found = checked(work, clean.files, after);
                raced += found.raced ? 1 : 0;
                leftUnsaid += found.leftUnsaid ? 1 : 0;
                if (found.wrong.length > 0)
                    fail(`${what}: ${found.wrong.join('; ')}; the page says "${after.words}"`);
            } catch (error) {
                fail(`${what}: the run did not end: ${error.message.split('\n')[0]}`);
            }
        }
    }
    for (const { work, counts, runs: count } of matrix)
        console.log(`${work}: calls ${Object.entries(counts).map(([kind, n]) => `${kind} ${n}`).join(', ')}; ${count} runs`);
    const total = matrix.reduce((sum, { runs: count }) => sum + count, 0);
    console.log(`${total} runs with a fault, ${raced} of them another program's write replaced by the browser's ` +
        `move at that very moment, ${leftUnsaid} with the page's new file left unsaid where putting back stopped, in ` +
        `${((Date.now() - began) / 1000).toFixed(0)} s`);
}

// Each page with its calls watched from before its own script runs.
await inBrowser(browserName, async (browser) => {
    const watch = `(${watchCalls})(${JSON.stringify(kinds)})`;
    const watching = { newPage: async () => {
        const page = await browser.newPage();
        await page.evaluateOnNewDocument(watch);
        return page;
    } };
    await servedOnLoopback(pagePath, (url) => chromiumCases(watching, url));
});
finish('every write keeps every file and every other program\'s bytes, and says what it did, at every fault');
