// The vehicle folder in the workbench page, in a real browser: every case of
// the folder check's table, laid out by the build's own script and opened
// as an author opens it, must show the program's check line for line (the
// program's name aside), and each finding the program prints as an item of
// the page's lists, whole; the editor then holds the plug-in's settings file
// under its name, and the cab says when it runs other settings than the
// editors' until they are loaded. Bad folders get a message and leave the
// page working.
//
//   node folder_test.mjs chromium|firefox PAGE.html TESTS_FOLDER FOLDER_CASES.txt "DLLS" SCREENSHOTS
//
// Chromium opens each folder with the folder button, the simulator's too;
// Firefox's test protocol takes no folders, so there the files are dropped
// on the page loose, and the cases that need a folder (a subfolder, the
// simulator's folder) are left to Chromium.

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { afterCheck, dropFiles, openPage, setText, untilDone } from './workbench_page.mjs';

const [browserName, pagePath, testsFolder, folderCaseList, dlls, screenshots] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const folders = browserName !== 'firefox';
const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-folders-'));
fs.mkdirSync(screenshots, { recursive: true });

function layOut(casePath, dest) {
    const made = spawnSync('cmake', ['-DCASE=' + casePath, '-DDEST=' + dest, '-DDLLS=' + dlls, '-P',
                                     path.join(testsFolder, 'lay_out_folder.cmake')], { encoding: 'utf8' });
    if (made.status !== 0)
        throw new Error('cannot lay out ' + casePath + ': ' + made.stderr);
}

// What the check shows once the page has checked the folder it was given
// (the page counts its checks).
// Where the editor holds edits not saved, the page asks first: the test
// means to open the folder, as an author who discards them.
async function shownAfter(page, open) {
    const checks = () => page.$eval('#check-output', (element) => Number(element.dataset.checks || 0));
    const before = await checks();
    const checked = (old) => Number(document.getElementById('check-output').dataset.checks || 0) > old;
    await open();
    await untilDone(page, (old) => document.getElementById('unsaved').open ||
        Number(document.getElementById('check-output').dataset.checks || 0) > old, before);
    if (await page.$eval('#unsaved', (dialog) => dialog.open)) {
        await page.click('#unsaved-discard');
        await untilDone(page, checked, before);
    }
    return page.$eval('#check-output', (element) => element.textContent);
}

// Opens a laid-out case: its vehicle folder, and the simulator's where there is one.
async function openCase(page, dest) {
    const simulator = path.join(dest, 'simulator');
    if (folders) {
        if (fs.existsSync(simulator))
            await shownAfter(page, async () => (await page.$('#open-simulator')).uploadFile(simulator));
        return shownAfter(page, async () => (await page.$('#open-folder')).uploadFile(path.join(dest, 'vehicle')));
    }
    const vehicle = path.join(dest, 'vehicle');
    const files = fs.readdirSync(vehicle).map((name) => path.join(vehicle, name));
    return shownAfter(page, () => dropFiles(page, files));
}

// How the program at a command prompt, and the page, tell an author to put
// the plug-in into a folder without it.
const installByCommand = 'To put it here: veltrand-drive --install FOLDER, or --install --64 FOLDER for a 64-bit simulator.';
const installByButton = 'To put it here, press "Install Veltrand here".';

// The program's check as the page says it: its own name and its button, no
// exit status; and for loose files, no folder before the names, nor the room
// it took in the columns.
function asThePageSaysIt(expected) {
    const text = expected.replace(/\r/g, '').replace(/^\[exit \d+\]\n/m, '').split('this veltrand-drive')
        .join('this workbench').split(installByCommand).join(installByButton);
    return folders ? text : pathsAside(text.split('vehicle/').join('').replace(/^(# )?vehicle:/gm, '$1.:'));
}
const pathsAside = (text) => (folders ? text : text.replace(/ +/g, ' '));

// The findings as the program prints them, PATH:LINE: KIND: TEXT [CODE]:
// those that count, and those the author allowed.
function printedFindings(text) {
    const lines = text.split('\n').filter((line) => / \[[a-z0-9-]+\]$/.test(line) && !line.startsWith('#'));
    return [lines.filter((line) => !line.includes(': allowed: ')), lines.filter((line) => line.includes(': allowed: '))];
}

// The findings as the page lists them, each written as the program prints
// it: its place (which the page says as "FILE, line N"), its kind in words,
// its words and its code.
const listedFindings = (page) => Promise.all(['#check-problems li', '#check-allowed-list li'].map((items, allowed) =>
    page.$$eval(items, (found, inAllowed) => found.map((item) => {
        const part = (name) => item.querySelector('.' + name).textContent;
        const kind = inAllowed ? 'allowed' : { problem: 'warning', note: 'note' }[item.dataset.severity];
        return `${part('place').replace(/, line (\d+)$/, ':$1')}: ${kind}: ${part('message')} ${part('code')}`;
    }), allowed === 1)));

await inBrowser(browserName, async (browser) => {
    // Every case of the table, one after the other in one page, as an author
    // opens one vehicle folder after another; a case with the simulator's
    // folder, which stays open, gets a page of its own.
    let casePage = null;
    const pageFor = async (simulator) => {
        if (casePage !== null && !simulator)
            return casePage;
        if (casePage !== null)
            await casePage.close();
        casePage = await openPage(browser, browserName, pageUrl);
        const page = casePage;
        if (simulator)
            casePage = null;
        return page;
    };
    for (const line of fs.readFileSync(folderCaseList, 'utf8').trim().split('\n')) {
        const [name, casePath] = line.split(' ');
        const dest = path.join(work, name);
        layOut(casePath, dest);
        const vehicle = path.join(dest, 'vehicle');
        const needsFolders = fs.existsSync(path.join(dest, 'simulator')) ||
            fs.readdirSync(vehicle).some((entry) => fs.statSync(path.join(vehicle, entry)).isDirectory());
        if (!folders && needsFolders)
            continue;
        const simulator = fs.existsSync(path.join(dest, 'simulator'));
        const page = await pageFor(simulator);
        const shown = await openCase(page, dest);
        const expected = asThePageSaysIt(fs.readFileSync(path.join(testsFolder, 'folders', name + '.expected'), 'utf8'));
        if (pathsAside(shown) !== expected)
            fail(`the folder ${name}:\n${shown}\nexpected, as the program says it:\n${expected}`);
        const listed = (await listedFindings(page)).map((items) => items.map(pathsAside));
        if (JSON.stringify(listed) !== JSON.stringify(printedFindings(expected)))
            fail(`the folder ${name}: the page lists\n${listed.flat().join('\n')}\nthe program prints\n` +
                 printedFindings(expected).flat().join('\n'));
        // The verdict the page shows first is the program's last line, and
        // it agrees with the program's exit status.
        const lastLine = expected.trimEnd().split('\n').pop();
        const [verdict, good] = await page.$eval('#check-verdict p',
            (first) => [first.textContent, first.classList.contains('good')]);
        const status = Number(/\[exit (\d+)\]/.exec(fs.readFileSync(path.join(testsFolder, 'folders', name + '.expected'),
                                                                   'utf8'))[1]);
        if (pathsAside(verdict) !== lastLine || good !== (status === 0))
            fail(`the folder ${name}: the page's verdict is "${verdict}" (${good ? 'good' : 'bad'}), ` +
                 `the program's "${lastLine}" (exit ${status})`);
        if (simulator)
            await page.close();
    }
    if (casePage !== null)
        await casePage.close();

    // A renamed plug-in: the editor holds its settings file under its name,
    // and Save saves under it. An edit: the cab says it runs other settings
    // until they are loaded, then follows.
    const renamed = path.join(work, 'renamed-dll');
    const page = await openPage(browser, browserName, pageUrl);
    await openCase(page, renamed);
    const label = await page.$eval('#settings-label', (element) => element.textContent);
    const save = await page.$eval('#save-settings', (element) => element.textContent);
    const editor = await page.$eval('#settings', (element) => element.value);
    if (label !== 'Class12.ini, beside the plug-in' || save !== 'Save as Class12.ini' ||
        editor !== fs.readFileSync(path.join(renamed, 'vehicle', 'Class12.ini'), 'utf8').replace(/\r\n/g, '\n'))
        fail(`the editor does not hold Class12.ini: ${label} / ${save} /\n${editor}`);
    const stale = () => page.$eval('#cab-stale', (element) => !element.hidden);
    if (await stale())
        fail('the cab does not run the settings of the folder just opened');
    await setText(page, 'settings', '[DATA]\nPowerPanel=20\n');
    if (!(await stale()))
        fail('after an edit the cab does not say that it runs older settings');
    await (await page.$('#settings-area')).screenshot({ path: path.join(screenshots, 'workbench-folder.png') });
    await (await page.$('#cab')).screenshot({ path: path.join(screenshots, 'workbench-cab-stale.png') });
    await page.click('#cab-use');
    try {
        await page.waitForFunction(() => document.getElementById('power-element').textContent === 'element 20',
                                   { timeout: 10000 });
    } catch {
        fail('the cab does not follow the loaded settings: ' + await page.$eval('#power-element', (e) => e.textContent));
    }
    if (await stale())
        fail('the cab still says it runs older settings once they are loaded');
    const checked = await page.$eval('#check-output', (element) => element.textContent);
    if (!/PowerPanel=20 +(vehicle\/)?Class12\.ini:2/.test(checked))
        fail('the check of the edit is not of Class12.ini:\n' + checked);

    // The simulator's folder opened after the vehicle's: its ATS.ini comes
    // into its editor, and into the check.
    if (folders) {
        const withAts = path.join(work, 'ats-in-the-simulator-folder');
        await shownAfter(page, async () => (await page.$('#open-folder')).uploadFile(path.join(withAts, 'vehicle')));
        const both = await shownAfter(page, async () =>
            (await page.$('#open-simulator')).uploadFile(path.join(withAts, 'simulator')));
        const ats = await page.$eval('#ats', (element) => element.value);
        const atsOn = await page.$eval('#ats-on', (element) => element.checked);
        if (!ats.includes('NotchLag=300') || !atsOn || !both.includes('simulator/ATS.ini: found in the simulator'))
            fail(`the simulator's folder opened last does not bring its ATS.ini: ${atsOn} ${ats}\n${both}`);
    }

    // A second folder replaces the first.
    const second = await openCase(page, path.join(work, 'no-plugin'));
    if (!second.includes('no DLL here') || second.includes('Class12'))
        fail('a second folder does not replace the first:\n' + second);
    await page.close();

    // Bad folders: each gets a message, and the page goes on working.
    const bad = path.join(work, 'bad', 'vehicle');
    fs.mkdirSync(bad, { recursive: true });
    fs.writeFileSync(path.join(bad, '<img src=x onerror="window.pwned=1">.dll'), 'no DLL');
    fs.copyFileSync(path.join(renamed, 'vehicle', 'Class12.dll'), path.join(bad, 'Veltrand.dll'));
    const huge = path.join(bad, 'Veltrand.ini');
    fs.writeFileSync(huge, '');
    fs.truncateSync(huge, 2 ** 31);  // sparse: 2 GB that take no room
    const badPage = await openPage(browser, browserName, pageUrl);
    const badShown = await openCase(badPage, path.dirname(bad));
    const pwned = await badPage.evaluate(() => window.pwned);
    const elements = await badPage.$$eval('#check-output *', (found) => found.length);
    if (!badShown.includes('onerror="window.pwned=1">.dll: warning: this file is named like a DLL') ||
        !badShown.includes('this file is 2.1 GB, far too large') || pwned !== undefined || elements !== 0)
        fail('a bad folder is not said as text:\n' + badShown);
    // The page goes on working: an edit is checked in place of the huge file.
    await afterCheck(badPage, () => setText(badPage, 'settings', '[DATA]\nPowerPanel=10\n'));
    const edited = await badPage.$eval('#check-output', (element) => element.textContent);
    if (!/PowerPanel=10 +(vehicle\/)?Veltrand\.ini:2/.test(edited))
        fail('after a bad folder the page does not check an edit:\n' + edited);

    // A folder of 20,000 files, in Chromium: listed, not read.
    if (folders) {
        const many = path.join(work, 'many', 'vehicle');
        fs.mkdirSync(many, { recursive: true });
        for (let i = 0; i < 20000; ++i)
            fs.writeFileSync(path.join(many, `sound${i}.wav`), '');
        fs.copyFileSync(path.join(renamed, 'vehicle', 'Class12.dll'), path.join(many, 'Veltrand.dll'));
        const manyShown = await openCase(badPage, path.dirname(many));
        if (!manyShown.startsWith('# vehicle: the plug-in is Veltrand.dll'))
            fail('a folder of 20,000 files is not checked:\n' + manyShown);
        const opened = await badPage.$eval('#folder-opened', (element) => element.textContent);
        if (!opened.includes('20001 files'))
            fail('a folder of 20,000 files is not listed whole: ' + opened);
    }
    await badPage.close();
});
fs.rmSync(work, { recursive: true, force: true });
finish('the folder checks in the page are the program\'s');
