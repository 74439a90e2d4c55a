// The names the page shows, and the link: a settings file opened alone is
// named by its own name in the check, in the replay's header and by Save; a
// typed one is "the editor", a typed scenario "the scenario editor"; no
// message shows the page's in-memory folders. A bookmark brings back every
// choice and name. The file buttons say what is open, each folder's line
// stays, and the cab's session replaces the scenario as an edit that
// Ctrl+Z takes back.
//
//   node names_test.mjs chromium|firefox WORKBENCH.html

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { catchDownloads, caughtDownload, checkOutput, dropFiles, openPage, setText } from './workbench_page.mjs';

const [browserName, pagePath] = process.argv.slice(2);
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-names-'));
const class12 = path.join(work, 'Class12.ini');
fs.writeFileSync(class12, '[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n');
const braking = path.join(work, 'Braking test.scn');
fs.writeFileSync(braking, 'frames 0 400 step 50\nat 100 brake 2\n');
const simulator = path.join(work, 'simulator');
fs.mkdirSync(simulator);
fs.writeFileSync(path.join(simulator, 'ATS.ini'), '[DATA]\r\nNotchLag=50\r\n');

const text = (page, id) => page.$eval('#' + id, (element) => element.textContent);

// What a replay prints, started by start.
async function runOutput(page, start) {
    await page.$eval('#run-output', (element) => { element.textContent = ''; });
    await start();
    await page.waitForFunction(() => {
        const shown = document.getElementById('run-output').textContent;
        return shown !== '' && !shown.startsWith('Playing');
    });
    return text(page, 'run-output');
}

function noMadeUpPaths(what, shown) {
    if (/\/vehicle|\/simulator/.test(shown))
        fail(`${what} names the page's in-memory folders:\n${shown}`);
}

// Every control the link keeps, and the names, as the page holds them.
const choices = (page) => page.evaluate(() => {
    const byId = (id) => document.getElementById(id);
    const values = {};
    for (const id of ['unit', 'interval', 'rate', 'power-notches', 'brake-notches', 'chart-span'])
        values[id] = byId(id).value;
    for (const id of ['ats-on', 'reload-on-edit'])
        values[id] = byId(id).checked;
    for (const id of ['settings', 'ats', 'scenario'])
        values[id] = byId(id).value;
    values.save = byId('save-settings').textContent;
    values.label = byId('settings-label').textContent;
    values.places = [...document.querySelectorAll('#check-problems .place')].map((place) => place.textContent);
    return values;
});

await inBrowser(browserName, async (browser) => {
    // Typed settings and a typed scenario: the editors are named.
    const page = await openPage(browser, browserName, pageUrl);
    const typed = await runOutput(page, () => page.click('#replay'));
    if (!typed.includes('# settings: the editor read'))
        fail('the replay of typed settings does not name the editor:\n' + typed);
    noMadeUpPaths('the replay of typed settings', typed);
    noMadeUpPaths('the check of typed settings', await text(page, 'check-output'));
    await setText(page, 'scenario', 'frames 0 10\n');
    const bad = await runOutput(page, () => page.click('#replay'));
    if (!bad.startsWith('the scenario editor:1: '))
        fail('a mistake in a typed scenario is not placed in the scenario editor:\n' + bad);

    // Class12.ini opened alone: its own name in the check, the replay and Save.
    if (!(await text(page, 'ini-opened-as')).startsWith('No file opened'))
        fail('before a file is opened its line says ' + await text(page, 'ini-opened-as'));
    const before = await text(page, 'check-output');
    await (await page.$('#open-settings')).uploadFile(class12);
    const checked = await checkOutput(page, before);
    const places = await page.$$eval('#check-problems .place', (found) => found.map((place) => place.textContent));
    if (JSON.stringify(places) !== '["Class12.ini, line 3"]' || !checked.includes('Class12.ini:3: warning'))
        fail(`the lone check of Class12.ini places its problem at ${JSON.stringify(places)}:\n${checked}`);
    noMadeUpPaths('the lone check of Class12.ini', checked);
    if (await text(page, 'ini-opened-as') !== 'Open: Class12.ini.')
        fail('the settings file\'s line says ' + await text(page, 'ini-opened-as'));
    await setText(page, 'scenario', 'frames 0 100 step 50\nat 50 power 1\n');
    const replayed = await runOutput(page, () => page.click('#replay'));
    if (!replayed.includes('# settings: Class12.ini read'))
        fail('the replay does not name Class12.ini:\n' + replayed);
    noMadeUpPaths('the replay of Class12.ini', replayed);
    await catchDownloads(page);
    if (await text(page, 'save-settings') !== 'Save as Class12.ini')
        fail('Save says ' + await text(page, 'save-settings'));
    await page.click('#save-settings');
    const download = await caughtDownload(page);
    const saved = { name: download.name, text: download.bytes.toString('utf8') };
    if (saved.name !== 'Class12.ini' || saved.text !== fs.readFileSync(class12, 'utf8'))
        fail(`Save downloads ${saved.name}: ${saved.text}`);

    // A scenario opened by its file: its name on its line.
    await runOutput(page, async () => (await page.$('#open-scenario')).uploadFile(braking));
    if (await text(page, 'scenario-opened-as') !== 'Open: Braking test.scn.')
        fail('the scenario\'s line says ' + await text(page, 'scenario-opened-as'));

    // Every choice, then the bookmark opened in a new page.
    await page.select('#unit', 'ms');
    await page.$eval('#unit', (element) => element.dispatchEvent(new Event('input')));
    await page.click('#ats-on');
    await setText(page, 'ats', '[DATA]\nNotchLag=70\n');
    for (const [id, value] of [['interval', '20'], ['rate', '500'], ['power-notches', '4'], ['brake-notches', '7']]) {
        await page.$eval('#' + id, (element, given) => {
            element.value = given;
            element.dispatchEvent(new Event('change'));
        }, value);
    }
    await page.select('#chart-span', '30');
    await page.click('#reload-on-edit');
    await page.waitForFunction(() => location.hash.includes('reload=1') && location.hash.includes('span=30') &&
                                     location.hash.includes('ats='));
    await checkOutput(page, before);
    const set = await choices(page);
    if (set.label !== 'Class12.ini, beside the plug-in')
        fail('the editor of Class12.ini is labelled ' + set.label);
    const bookmark = await page.evaluate(() => location.href);
    const again = await openPage(browser, browserName, bookmark.slice(0, bookmark.indexOf('#')),
                                 bookmark.slice(bookmark.indexOf('#')));
    const back = await choices(again);
    for (const key of Object.keys(set)) {
        if (JSON.stringify(set[key]) !== JSON.stringify(back[key]))
            fail(`the bookmark brings back ${key} as ${JSON.stringify(back[key])}, not ${JSON.stringify(set[key])}`);
    }
    // The bookmark plays its scenario as the page opens.
    await again.waitForFunction(() => document.getElementById('run-output').textContent.includes('# settings:'),
                                { timeout: 20000 });
    const header = await text(again, 'run-output');
    if (!header.includes('# settings: Class12.ini read') || !header.includes('# settings: the ATS.ini editor read'))
        fail('the bookmark\'s replay names its files otherwise:\n' + header);
    await again.close();

    // An old link, of the texts alone, still opens.
    const old = await openPage(browser, browserName, pageUrl, '#ini=' + encodeURIComponent('[DATA]\nPowerPanel=7\n'));
    if (!(await old.$eval('#settings', (element) => element.value)).includes('PowerPanel=7'))
        fail('an old link does not open');
    await old.close();

    // The cab's session replaces the scenario as an edit: Ctrl+Z brings the one before back.
    const scenarioBefore = await page.$eval('#scenario', (element) => element.value);
    await page.click('#record');
    const recorded = await page.$eval('#scenario', (element) => element.value);
    if (recorded === scenarioBefore || !recorded.includes('frames'))
        fail('the session did not replace the scenario:\n' + recorded);
    await page.focus('#scenario');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    const undone = await page.$eval('#scenario', (element) => element.value);
    if (undone !== scenarioBefore)
        fail(`Ctrl+Z after "Copy this session into the scenario editor" leaves:\n${undone}\nnot:\n${scenarioBefore}`);
    await page.close();

    // Both folders' lines stay, each naming its folder.
    const folders = await openPage(browser, browserName, pageUrl);
    if (browserName === 'chromium') {
        await (await folders.$('#open-folder')).uploadFile(work);
        await folders.waitForFunction(() => document.getElementById('folder-opened').textContent.startsWith('Open:'));
        await (await folders.$('#open-simulator')).uploadFile(simulator);
        await folders.waitForFunction(() => document.getElementById('simulator-opened').textContent.startsWith('Open:'));
    } else {
        await dropFiles(folders, [class12]);
        await folders.waitForFunction(() => document.getElementById('folder-opened').textContent.startsWith('Open:'));
        await (await folders.$('#open-simulator')).uploadFile(path.join(simulator, 'ATS.ini'));
        await folders.waitForFunction(() => document.getElementById('simulator-opened').textContent.startsWith('Open:'));
    }
    const vehicleLine = await text(folders, 'folder-opened');
    const simulatorLine = await text(folders, 'simulator-opened');
    if (!vehicleLine.startsWith('Open: the vehicle folder') || !simulatorLine.startsWith('Open: the simulator\'s folder'))
        fail(`the folders' lines read:\n${vehicleLine}\n${simulatorLine}`);
    await folders.close();
});
fs.rmSync(work, { recursive: true, force: true });
finish('the page names every file as the author knows it, and a bookmark keeps every choice');
