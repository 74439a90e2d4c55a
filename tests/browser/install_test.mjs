// Installing and updating Veltrand from the workbench page, with the DLLs
// the page carries, in a real browser.
//
// Chromium: the page is served from this machine and a folder of its
// origin's private file system answers the folder picker (as in
// save_test.mjs). A folder without the plug-in offers "Install Veltrand
// here": for each row of the table (the width chosen, the DLL's name, the
// editor's text or none) the folder then holds the page's own DLL of that
// width under that name, byte for byte, and its settings file with the
// editor's text (every output off where the editor is empty), the check is
// of the folder as it is now, and the page says what is left to the author.
// An older copy offers "Update to VERSION" with the changelog's entries;
// the update puts the page's DLL of the copy's width in its place under its
// own name, keeps the old one as its backup and leaves the settings file
// alone. The 64-bit copy's finding leads to the offer that puts the 32-bit
// DLL in its place, keeping the 64-bit one as its backup; its Allow writes
// the comment at the top of the settings file, which Save writes. A newer
// copy is said to be kept, with nothing offered. axe-core finds nothing
// with any offer shown.
//
// Firefox, which gives pages no folder to write: the install and the update
// are downloads of the same bytes, with the engine's words of where they go.
//
//   node install_test.mjs chromium|firefox PAGE.html DLL32 DLL64 OLDER_DLL32 VERSION SCREENSHOTS

import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { afterCheck, catchDownloads, caughtDownloads, dropFiles, expectFiles, filesIn, openPage, setText, servedOnLoopback,
    fillFolder, sayingVersion9 } from './workbench_page.mjs';

const [browserName, pagePath, dll32Path, dll64Path, olderPath, version, screenshots] = process.argv.slice(2);
fs.mkdirSync(screenshots, { recursive: true });
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const [dll32, dll64, older] = [dll32Path, dll64Path, olderPath].map((file) => fs.readFileSync(file));
const crlf = (text) => Buffer.from(text.replace(/\n/g, '\r\n'));
const panel = { 'panel.cfg': crlf('[This]\nImages=panel.png\n') };
const everyOutputOff = crlf('[DATA]\nPowerPanel=-1\nBrakePanel=-1\nReverserPanel=-1\nHoldingSpeedNotchCount=0\n' +
    'NotchLag=100\n');

const text = (page, id) => page.$eval('#' + id, (element) => element.textContent);

// Pictures of the offer's box at a phone's width and a laptop's; at every
// width from 360 to 1920 pixels, no sideways scrolling.
async function shots(page, name) {
    for (const width of [360, 390, 1366, 1920]) {
        await page.setViewport({ width, height: 900 });
        const wide = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
        if (wide > 0)
            fail(`${name}: at ${width} pixels the page scrolls sideways by ${wide}`);
        if (width === 390 || width === 1366) {
            // The offer and what was said of it, below it.
            const clip = await page.evaluate(() => {
                const [box, said] = ['install', 'install-done'].map((id) => document.getElementById(id)
                    .getBoundingClientRect());
                const from = box.height > 0 ? box : said;
                return { x: from.left + window.scrollX, y: from.top + window.scrollY, width: from.width,
                    height: Math.max(said.bottom - from.top, 1) };
            });
            await page.screenshot({ path: path.join(screenshots, `${name}-${width}.png`), clip });
        }
    }
    await page.setViewport({ width: 1280, height: 720 });
}

async function axeFinds(page, what) {
    await page.evaluate(axeSource);
    for (const violation of await page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.help}: ${v.nodes.map((node) => node.target.join(' ')).join('; ')}`)))
        fail(`with ${what} shown, axe-core finds ${violation}`);
}

// Opens the folder place/Class 12 and waits for the offer.
async function openWithOffer(page, place, files, button) {
    await fillFolder(page, place, 'Class 12', files);
    await page.click('#open-folder-button');
    await page.waitForFunction(() => !document.getElementById('install').hidden);
    const offered = await page.$eval('#install-button', (element) => element.textContent);
    if (offered !== button)
        fail(`${place}: the offer's button says "${offered}", not "${button}"`);
}

async function press(page) {
    await page.$eval('#install-done', (element) => { element.textContent = ''; });
    await page.click('#install-button');
    await page.waitForFunction(() => !['', 'Working…'].includes(document.getElementById('install-done').textContent));
    return text(page, 'install-done');
}

const installs = [
    { place: 'install-32', typed: '[DATA]\nPowerPanel=20\n', bits: 32, name: null,
      expected: { 'Veltrand.dll': dll32, 'Veltrand.ini': crlf('[DATA]\nPowerPanel=20\n') } },
    { place: 'install-64', typed: '', bits: 64, name: 'Class12.dll',
      expected: { 'Class12.dll': dll64, 'Class12.ini': everyOutputOff } },
];

async function chromiumCases(browser, pageUrl) {
    for (const row of installs) {
        const page = await openPage(browser, browserName, pageUrl);
        await openWithOffer(page, row.place, panel, 'Install Veltrand here');
        const widths = await page.$$eval('input[name=install-bits]', (inputs) => inputs.map((i) => i.value + i.checked));
        if (widths.join() !== '32true,64false')
            fail(`${row.place}: the widths offered are ${widths.join()}, not 32 (chosen) and 64`);
        if (row.place === 'install-32') {
            await shots(page, 'install');
            await axeFinds(page, 'the install');
        }
        await setText(page, 'settings', row.typed);
        if (row.bits === 64) {
            // The report's finding leads to the offer, with its width chosen.
            const choices = await page.$$('#check-problems button');
            const labels = await Promise.all(choices.map((button) => button.evaluate((element) => element.textContent)));
            const at = labels.findIndex((label) => label.includes('64-bit'));
            if (at < 0)
                fail(`${row.place}: the report's finding offers no 64-bit install: ${labels.join(', ')}`);
            else
                await choices[at].click();
            const chosen = await page.evaluate(() => [document.activeElement.id,
                document.querySelector('input[name=install-bits]:checked').value]);
            if (chosen.join() !== 'install-button,64')
                fail(`${row.place}: the finding's 64-bit choice leaves ${chosen.join()}`);
        } else {
            await page.click(`input[name=install-bits][value="${row.bits}"]`);
        }
        if (row.name)
            await page.$eval('#install-name', (element, name) => { element.value = name; }, row.name);
        const said = await press(page);
        const dll = row.name || 'Veltrand.dll';
        expectFiles(await filesIn(page), { ...panel, ...row.expected }, row.place);
        if (!said.includes(`installed: Veltrand ${version}, for a ${row.bits}-bit simulator`) ||
            !said.includes(`left to you: name ${dll} as the vehicle's plug-in in the vehicle's own files`))
            fail(`${row.place}: the page says "${said}"`);
        const check = await text(page, 'check-output');
        if (check.includes('not installed here') || !check.includes(dll))
            fail(`${row.place}: the check is not of the folder as it is now:\n${check}`);
        // A 64-bit copy, where the page does not know the simulator's
        // width, is offered the 32-bit DLL in its place, never an install.
        const offer = await page.$eval('#install', (element) => (element.hidden ? '' :
            document.getElementById('install-button').textContent));
        if (offer !== (row.bits === 64 ? 'Put the 32-bit DLL in its place' : ''))
            fail(`${row.place}: after the install the page offers "${offer}"`);
        if (row.place === 'install-32')
            await shots(page, 'installed');
        await page.close();
    }

    // An older copy: the update, with what changed, under its own name.
    const page = await openPage(browser, browserName, pageUrl);
    const settings = crlf('[DATA]\nPowerPanel=30\n');
    await openWithOffer(page, 'update', { 'Class12.dll': older, 'Class12.ini': settings, ...panel },
        `Update to ${version}`);
    const changes = await text(page, 'install-changes');
    if (!changes.includes(version) || !changes.includes('Added'))
        fail(`the update does not show the changelog's entries: ${changes}`);
    await shots(page, 'update');
    await axeFinds(page, 'the update');
    // Edits not saved yet stay in the editor: the update writes no settings file.
    const typed = '[DATA]\nPowerPanel=31\n';
    await setText(page, 'settings', typed);
    const said = await press(page);
    expectFiles(await filesIn(page), { ...panel, 'Class12.dll': dll32, 'Class12.dll.bak': older,
        'Class12.ini': settings }, 'the update');
    if (!said.includes(`updated: Veltrand 0.9.0 is now ${version}, 32-bit; its settings file is left as it is`))
        fail(`the update says "${said}"`);
    if (!await page.$eval('#install', (element) => element.hidden))
        fail('after the update the page still offers one');
    if (await page.$eval('#settings', (element) => element.value) !== typed)
        fail('the update lost the edits in the editor');
    await page.close();

    // The 64-bit copy: its finding's choice leads to the offer, which puts
    // the 32-bit DLL in its place under its own name and keeps the 64-bit
    // one as its backup, the settings file as it is.
    const wide = await openPage(browser, browserName, pageUrl);
    await openWithOffer(wide, 'replace', { 'Class12.dll': dll64, 'Class12.ini': settings, ...panel },
        'Put the 32-bit DLL in its place');
    const choice = await wide.$$eval('#check-problems button', (buttons) => {
        const found = buttons.find((button) => button.textContent.startsWith('put the 32-bit Veltrand DLL here'));
        found?.click();
        return [found?.textContent, buttons.some((button) => button.textContent === 'allow it')];
    });
    if (choice[0] !== 'put the 32-bit Veltrand DLL here under the same name, keeping the 64-bit one as ' +
        'Class12.dll.bak' || !choice[1])
        fail(`the 64-bit copy's finding offers "${choice[0]}", and allow it: ${choice[1]}`);
    if (await wide.evaluate(() => document.activeElement.id) !== 'install-button')
        fail('the 64-bit copy\'s choice does not lead to the offer');
    await shots(wide, 'replace');
    await axeFinds(wide, 'the replace');
    const replaced = await press(wide);
    expectFiles(await filesIn(wide), { ...panel, 'Class12.dll': dll32, 'Class12.dll.bak': dll64,
        'Class12.ini': settings }, 'the replace');
    if (!replaced.includes(`replaced: the 64-bit DLL (Veltrand ${version}) is now the 32-bit Veltrand ${version}`))
        fail(`the replace says "${replaced}"`);
    const after = await text(wide, 'check-output');
    if (after.includes('[other-width]') || !await wide.$eval('#install', (element) => element.hidden))
        fail(`after the replace the check still warns, or the page still offers it:\n${after}`);
    await wide.close();

    // Or the author's simulator is 64-bit: Allow writes the comment at the
    // top of the settings file in the editor, and Save puts it on disk.
    const allowing = await openPage(browser, browserName, pageUrl);
    await openWithOffer(allowing, 'allow-64-bit', { 'Class12.dll': dll64, 'Class12.ini': settings },
        'Put the 32-bit DLL in its place');
    await afterCheck(allowing, () => allowing.$$eval('#check-problems button',
        (buttons) => buttons.find((button) => button.textContent === 'allow it').click()));
    const allowedText = '; veltrand: allow other-width\n[DATA]\nPowerPanel=30\n';
    if (await allowing.$eval('#settings', (element) => element.value) !== allowedText)
        fail('Allow does not write the comment at the top of the settings file');
    const allowedCheck = await text(allowing, 'check-output');
    if (!allowedCheck.includes('allowed: this is the 64-bit DLL') || allowedCheck.includes('warning:'))
        fail(`the allowed 64-bit copy is still a problem:\n${allowedCheck}`);
    await allowing.$eval('#save-said', (element) => { element.textContent = ''; });
    await allowing.click('#save-into');
    await allowing.waitForFunction(() => {
        const said = document.getElementById('save-said').textContent;
        return said !== '' && !said.startsWith('Saving');
    });
    expectFiles(await filesIn(allowing), { 'Class12.dll': dll64, 'Class12.ini': crlf(allowedText),
        'Class12.ini.bak': settings }, 'the allow, saved');
    await allowing.close();

    // Install pressed twice at once: one install, the second press taken
    // while the first is at work changing nothing.
    const twice = await openPage(browser, browserName, pageUrl);
    await openWithOffer(twice, 'install-twice', panel, 'Install Veltrand here');
    await twice.evaluate(() => {
        const button = document.getElementById('install-button');
        button.click();
        button.click();
    });
    await twice.waitForFunction(() => document.getElementById('install-done').textContent.includes('installed:'));
    expectFiles(await filesIn(twice), { ...panel, 'Veltrand.dll': dll32, 'Veltrand.ini': everyOutputOff },
        'install pressed twice');
    await twice.close();

    // A newer copy: said, and never replaced.
    const kept = await openPage(browser, browserName, pageUrl);
    await fillFolder(kept, 'newer', 'Class 12', { 'Class12.dll': sayingVersion9(dll32), 'Class12.ini': settings });
    await kept.click('#open-folder-button');
    await kept.waitForFunction(() => !document.getElementById('install').hidden);
    const keptSaid = await text(kept, 'install-said');
    if (!keptSaid.includes(`Class12.dll holds Veltrand 9.0.0, newer than this page's ${version}: the page never ` +
        'replaces it with an older one.') || !await kept.$eval('#install-button', (element) => element.hidden))
        fail(`a newer copy is offered "${keptSaid}"`);
    await kept.close();
}

// Firefox: each is a download, caught with its name and bytes.
async function firefoxCases(browser) {
    const work = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-install-'));
    try {
        const cases = [
            { files: { 'panel.cfg': panel['panel.cfg'] }, button: 'Install Veltrand here (as downloads)',
              downloads: { 'Veltrand.dll': dll32, 'Veltrand.ini': everyOutputOff },
              words: 'Your browser saves Veltrand.dll and Veltrand.ini in your Downloads folder. Move both into the ' +
                  'vehicle folder.', shot: 'install-download' },
            { files: { 'Class12.dll': older, 'Class12.ini': crlf('[DATA]\n') }, button: `Update to ${version} (as downloads)`,
              downloads: { 'Class12.dll': dll32 },
              words: 'Your browser saves the new Class12.dll in your Downloads folder. Close the simulator; in the ' +
                  'vehicle folder, rename the Class12.dll there to Class12.dll.bak, so that you keep it, and move ' +
                  'the new one in.', shot: 'update-download' },
        ];
        for (const [index, row] of cases.entries()) {
            const folder = path.join(work, String(index));
            fs.mkdirSync(folder);
            for (const [name, bytes] of Object.entries(row.files))
                fs.writeFileSync(path.join(folder, name), bytes);
            const page = await openPage(browser, browserName, pathToFileURL(path.resolve(pagePath)).href);
            await dropFiles(page, Object.keys(row.files).map((name) => path.join(folder, name)));
            await page.waitForFunction(() => !document.getElementById('install').hidden);
            const button = await page.$eval('#install-button', (element) => element.textContent);
            if (button !== row.button)
                fail(`Firefox: the button says "${button}", not "${row.button}"`);
            await catchDownloads(page);
            const said = await press(page);
            const got = Object.fromEntries((await caughtDownloads(page)).map(({ name, bytes }) => [name, bytes]));
            expectFiles(got, row.downloads, `Firefox, ${row.shot}`);
            if (!said.startsWith(row.words))
                fail(`Firefox: the download says "${said}"`);
            await shots(page, row.shot);
            await page.close();
        }
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
}

await inBrowser(browserName, async (browser) => {
    if (browserName === 'firefox') {
        await firefoxCases(browser);
        return;
    }
    await servedOnLoopback(pagePath, (url) => chromiumCases(browser, url));
});
finish('the page installs and updates Veltrand with its own DLLs, and says what is left to do');
