// The workbench page in Debian's Chromium or Firefox, headless, opened from disk with
// the network off: it requests nothing; the check shows the findings the
// driver prints for every settings case, typed, or opened as a file in any
// encoding; every scenario replays to the table the driver prints; typing
// updates the check; a huge scenario shows its progress and stops when asked;
// a failing input leaves the page working; a link full of
// markup and script shows as text and runs nothing. Screenshots go beside
// the page for a person to look at.
//
// Each finding shows the record the program's JSON gives: its kind in
// words, its code linked to the guide, a button for each fix; a fix or a
// choice lands in the editor as an edit Ctrl+Z takes back, and axe-core
// finds nothing wrong with what it leaves.
//
// With the native driver and module named, a session recorded in the page's
// cab, replayed by the native driver, gives the table the page shows.
//
//   node workbench_test.mjs chromium|firefox WORKBENCH.html TESTS_FOLDER SCENARIO_SETTINGS SCREENSHOT_FOLDER
//                           CHECK_DRIVER.js [DRIVER MODULE]

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { fail, finish, inBrowser } from './harness.mjs';
import { checkOutput, openPage as openWorkbench, setText, untilDone } from './workbench_page.mjs';

const [browserName, pagePath, testsFolder, scenarioSettingsList, screenshots, checkDriver, nativeDriver, nativeModule] =
    process.argv.slice(2);
// The settings file each scenario plays with, as the build lists it: a path, or 'none'.
const scenarioSettings = new Map(fs.readFileSync(scenarioSettingsList, 'utf8').trim().split('\n')
    .map((line) => line.split(' ')));
const pageUrl = pathToFileURL(path.resolve(pagePath)).href;
fs.mkdirSync(screenshots, { recursive: true });

// What only differs by how the file is named: the page names typed settings
// "the editor", where the driver names the file.
const settingsPath = /\bthe editor\b/g;

// A replay's header names the settings file as the author knows it (the
// editor, or the file last opened into it), where the driver names the
// plug-in's Veltrand.ini; names_test.mjs holds those names to what they must be.
function asTheDriverNames(text) {
    return text.replace(/^# settings: (?!ATS\.ini \()(.+?) (read|created by|not found)/gm, '# settings: Veltrand.ini $2');
}

function isPlainText(bytes) {
    return !bytes.includes(0) && !(bytes[0] === 0xEF && bytes[1] === 0xBB) && !(bytes[0] === 0xFF && bytes[1] === 0xFE);
}

const openPage = (browser, fragment = '') => openWorkbench(browser, browserName, pageUrl, fragment);

// What a replay prints: started by the Play button, or by start; the
// output is busy until the replay ends.
async function runOutput(page, start = () => page.click('#replay')) {
    await page.$eval('#run-output', (element) => { element.textContent = ''; });
    await start();
    await untilDone(page, () => {
        const output = document.getElementById('run-output');
        return output.textContent !== '' && output.getAttribute('aria-busy') === 'false';
    });
    return page.$eval('#run-output', (element) => element.textContent);
}

// The lines of a check that speak of the file: its values, its warnings and
// the verdict, with its name taken out.
function findings(text, name) {
    return text.split('\n').filter((line) => line !== '' && !line.startsWith('#') && !line.startsWith('[exit'))
        .map((line) => line.split(name).join('FILE').replace(settingsPath, 'FILE').replace(/ +/g, ' '));
}

// The program's check of settings as JSON (veltrand-drive --check --format
// json), made in a folder of its own.
function programJson(settings) {
    const folder = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || '/tmp'), 'veltrand-json-'));
    try {
        fs.writeFileSync(path.join(folder, 'Veltrand.ini'), settings);
        const run = spawnSync(process.execPath, [path.resolve(checkDriver), '--check', 'Veltrand.ini', '--format', 'json'],
                              { cwd: folder, encoding: 'utf8' });
        return JSON.parse(run.stdout);
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// Each finding as the page shows it: which list, its kind in words, its
// code and where it links, and its buttons, sure fixes and choices told
// apart; and as the program's JSON says the page must show it.
const shownFindings = (page) => page.$$eval('#check-problems li, #check-allowed-list li', (items) => items.map((item) => ({
    allowed: item.parentElement.id === 'check-allowed-list',
    severity: [item.dataset.severity, item.querySelector('.severity').textContent],
    code: [item.querySelector('a.code').textContent, item.querySelector('a.code').getAttribute('href')],
    buttons: [...item.querySelectorAll('button')].map((button) => button.className + ': ' + button.textContent),
})));
const asTheJsonSays = (json) => json.sections.flatMap((section) => section.findings).map((finding) => ({
    allowed: finding.allowed,
    severity: [finding.severity, finding.severity],
    code: ['[' + finding.code + ']', 'README.html#finding-' + finding.code],
    buttons: finding.fixes.map((fix) => (fix.sure ? 'fix: Fix: ' : 'choice: ') + fix.title),
}));

// Fixes pressed in the page: settings typed, the button of that title
// pressed (the first), the editor's text after it and Ctrl+Z, the verdict
// before and after, and how many findings are allowed after it.
const fixCases = [
    { name: 'a sure fix', settings: '[DATA]\nPowerPanel=10\nNotchLag=1,000\n', press: 'Fix: write 1000',
      fixed: '[DATA]\nPowerPanel=10\nNotchLag=1000\n', verdicts: ['1 problem found', 'No problems found.'], allowed: 0 },
    { name: 'a choice of two meanings', settings: '[DATA]\nPowerPanel=10\nNotchLag=1.500\n', press: 'write 1',
      fixed: '[DATA]\nPowerPanel=10\nNotchLag=1\n', verdicts: ['1 problem found', 'No problems found.'], allowed: 0 },
    { name: 'a note allowed', settings: '[DATA]\nPowerPanel=11\nBrakePanel=11\nReverserPanel=11\n', press: 'allow it',
      fixed: '[DATA]\nPowerPanel=11\n; veltrand: allow shared-element\nBrakePanel=11\nReverserPanel=11\n',
      verdicts: ['No problems found; 3 notes to read.', 'No problems found; 2 notes to read.'], allowed: 1 },
];

// What axe-core, the accessibility checker, finds wrong in the page as it is.
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function axeViolations(page) {
    await page.evaluate(axeSource);
    return page.evaluate(async () => (await window.axe.run(document)).violations
        .map((v) => `${v.id}: ${v.help}: ${v.nodes.map((node) => node.target.join(' ')).join('; ')}`));
}

const verdictNow = (page) => page.$eval('#check-verdict', (element) => element.textContent);
const editorNow = (page) => page.$eval('#settings', (element) => element.value);

// Waits until the check's verdict starts so; answers whether it did.
async function verdictBecomes(page, words) {
    try {
        await page.waitForFunction((start) => document.getElementById('check-verdict').textContent.startsWith(start),
                                   { timeout: 10000 }, words);
        return true;
    } catch {
        return false;
    }
}

async function fixCase(page, { name, settings, press, fixed, verdicts, allowed }) {
    await setText(page, 'settings', settings);
    if (!(await verdictBecomes(page, verdicts[0])))
        fail(`${name}: the verdict is "${await verdictNow(page)}", not "${verdicts[0]}..."`);
    const shown = await shownFindings(page);
    const json = asTheJsonSays(programJson(settings));
    if (JSON.stringify(shown) !== JSON.stringify(json))
        fail(`${name}: the page shows\n${JSON.stringify(shown)}\nthe program's JSON says\n${JSON.stringify(json)}`);
    const pressed = await page.$$eval('#check-problems button', (buttons, title) => {
        const button = buttons.find((each) => each.textContent === title);
        button?.click();
        return button !== undefined;
    }, press);
    if (!pressed)
        fail(`${name}: no button "${press}"`);
    await page.waitForFunction((text) => document.getElementById('settings').value === text, { timeout: 10000 }, fixed)
        .catch(async () => fail(`${name}: after "${press}" the editor holds\n${await editorNow(page)}`));
    if (!(await verdictBecomes(page, verdicts[1])))
        fail(`${name}: after "${press}" the verdict is "${await verdictNow(page)}", not "${verdicts[1]}..."`);
    const allowedNow = await page.$$eval('#check-allowed-list li', (items) => items.length);
    const allowedShown = await page.$eval('#check-allowed', (element) => !element.hidden);
    if (allowedNow !== allowed || allowedShown !== (allowed > 0))
        fail(`${name}: after "${press}" ${allowedNow} findings are allowed (shown: ${allowedShown}), not ${allowed}`);
    for (const violation of await axeViolations(page))
        fail(`${name}: after "${press}" axe-core finds ${violation}`);
    await page.focus('#settings');
    await page.keyboard.down('Control');
    await page.keyboard.press('z');
    await page.keyboard.up('Control');
    if (await editorNow(page) !== settings)
        fail(`${name}: Ctrl+Z after "${press}" leaves\n${await editorNow(page)}`);
    if (!(await verdictBecomes(page, verdicts[0])))
        fail(`${name}: after Ctrl+Z the verdict is "${await verdictNow(page)}", not "${verdicts[0]}..."`);
}

await inBrowser(browserName, async (browser) => {
    const page = await openPage(browser);

    // Every control has a name a screen reader can say, and Tab reaches it.
    const controls = await page.$$eval('input, select, textarea, button, a[href]', (found) => found
        .filter((control) => control.getClientRects().length > 0)
        .map((control) => ({
            id: control.id,
            name: (control.getAttribute('aria-label') || [...(control.labels || [])].map((l) => l.textContent).join(' ') ||
                   (['BUTTON', 'A'].includes(control.tagName) ? control.textContent : '')).trim(),
        })));
    const reached = new Set();
    await page.evaluate(() => document.activeElement.blur());
    for (let i = 0; i < 3 * controls.length; ++i) {
        await page.keyboard.press('Tab');
        reached.add(await page.evaluate(() => document.activeElement.id));
    }
    for (const control of controls) {
        if (control.name === '')
            fail(`the control #${control.id} has no label`);
        if (!reached.has(control.id))
            fail(`Tab never reaches #${control.id}`);
    }

    // Every settings case that can be typed: what the check finds.
    const checkFolder = path.join(testsFolder, 'check');
    for (const name of fs.readdirSync(checkFolder).filter((n) => n.endsWith('.ini')).sort()) {
        const bytes = fs.readFileSync(path.join(checkFolder, name));
        if (!isPlainText(bytes))
            continue;
        const expected = fs.readFileSync(path.join(checkFolder, name.replace(/\.ini$/, '.expected')), 'utf8');
        const before = await page.$eval('#check-output', (element) => element.textContent);
        await setText(page, 'settings', bytes.toString('utf8'));
        const shown = await checkOutput(page, before);
        if (JSON.stringify(findings(shown, name)) !== JSON.stringify(findings(expected, name)))
            fail(`check of ${name}:\n${shown}\nexpected:\n${expected}`);
    }

    // The cases in other encodings, opened as files: read byte for byte, as
    // the module reads them on disk.
    for (const name of fs.readdirSync(checkFolder).filter((n) => n.endsWith('.ini')).sort()) {
        const file = path.join(checkFolder, name);
        if (isPlainText(fs.readFileSync(file)))
            continue;
        const expected = fs.readFileSync(path.join(checkFolder, name.replace(/\.ini$/, '.expected')), 'utf8');
        const before = await page.$eval('#check-output', (element) => element.textContent);
        const input = await page.$('#open-settings');
        await input.uploadFile(file);
        const shown = await checkOutput(page, before);
        if (JSON.stringify(findings(shown, name)) !== JSON.stringify(findings(expected, name)))
            fail(`check of ${name}, opened as a file:\n${shown}\nexpected:\n${expected}`);
    }

    // Every scenario: the driver's table. Files in plain text are typed;
    // others are opened as files, read byte for byte, and an opened
    // scenario plays at once.
    const scenarioFolder = path.join(testsFolder, 'scenarios');
    for (const name of fs.readdirSync(scenarioFolder).filter((n) => n.endsWith('.scn')).sort()) {
        const scenarioFile = path.join(scenarioFolder, name);
        const text = fs.readFileSync(scenarioFile);
        if (text.toString().startsWith('# options:'))
            continue;
        const listed = scenarioSettings.get(name.replace(/\.scn$/, ''));
        const settingsFile = listed === 'none' ? null : listed;
        if (settingsFile && !isPlainText(fs.readFileSync(settingsFile))) {
            await (await page.$('#open-settings')).uploadFile(settingsFile);
            await page.waitForFunction((file) => document.getElementById('ini-opened-as').textContent.includes(file),
                                       {}, path.basename(settingsFile));
        } else
            await setText(page, 'settings', settingsFile ? fs.readFileSync(settingsFile, 'utf8') : '');
        let shown;
        if (isPlainText(text)) {
            await setText(page, 'scenario', text.toString());
            shown = await runOutput(page);
        } else {
            shown = await runOutput(page, async () => (await page.$('#open-scenario')).uploadFile(scenarioFile));
        }
        shown = asTheDriverNames(shown);
        // The table as the driver prints it, and apart from it the notes on
        // movements the scenario ends too soon to show, each after its place.
        const lines = shown.replace(/\r/g, '').split('\n');
        const isNote = (line) => line.includes(': note: ');
        const noteText = (line) => line.slice(line.indexOf(': note: '));
        const table = lines.filter((line) => !isNote(line)).join('\n');
        const notes = lines.filter(isNote).map(noteText).join('\n');
        const expected = fs.readFileSync(path.join(scenarioFolder, name.replace(/\.scn$/, '.out')), 'utf8');
        const notesFile = path.join(scenarioFolder, name.replace(/\.scn$/, '.notes'));
        const expectedNotes = fs.existsSync(notesFile) ?
            fs.readFileSync(notesFile, 'utf8').replace(/\r/g, '').trim().split('\n').map(noteText).join('\n') : '';
        if (table !== expected.replace(/\r/g, '') || notes !== expectedNotes)
            fail(`replay of ${name}:\n${shown}\nexpected:\n${expected}${expectedNotes}`);
    }

    // Keys move the handles, and the panel follows after the settle delay,
    // under the page's clock stepped frame by frame.
    await setText(page, 'settings', '[DATA]\nPowerPanel=10\nBrakePanel=11\nReverserPanel=12\nNotchLag=100\n');
    await page.click('#restart');
    await page.waitForFunction(() => document.getElementById('power-element').textContent === 'element 10');
    await page.click('#pause');
    await page.focus('#replay');
    await page.keyboard.press('a');
    await page.keyboard.press('f');
    const readouts = () => page.$eval('.readouts', (element) => [...element.querySelectorAll('.big')].map((e) => e.textContent).join(' '));
    await page.keyboard.press('o');
    const moved = await readouts();
    // With NotchLag 100 and a frame every 16, the seventh frame after the
    // movement (at +112) is the first later than the due time.
    for (let i = 0; i < 5; ++i)
        await page.keyboard.press('o');
    const settled = await readouts();
    await page.keyboard.press('o');
    const followed = await readouts();
    if (moved !== '0 0 2' || settled !== '0 0 2' || followed !== '1 0 2')
        fail(`the cab: after the keys ${moved}, five frames later ${settled}, one more ${followed}; ` +
             'expected 0 0 2, 0 0 2, 1 0 2');
    // The live chart follows the session, drawn by the driver's own code.
    await untilDone(page, () => {
        const chart = document.getElementById('live-chart');
        return chart.dataset.time === document.getElementById('clock').textContent && 'drawn' in chart.dataset;
    });
    await (await page.$('#cab')).screenshot({ path: path.join(screenshots, 'workbench-cab.png') });

    // The session as a scenario: the page replays it, and the native driver
    // replays it to the same table.
    // A comment added to the settings changes no value: "Use the settings in
    // the editor" has the plug-in read the file again, and the session says so.
    await page.click('#clock-back');
    await setText(page, 'settings', '; the same values\n' + await page.$eval('#settings', (element) => element.value));
    await page.click('#cab-use');
    await page.focus('#replay');
    await page.keyboard.press('s');
    for (let i = 0; i < 3; ++i)
        await page.keyboard.press('o');
    await page.$eval('#interval', (element) => { element.value = '20'; });
    for (let i = 0; i < 9; ++i)
        await page.keyboard.press('o');
    await page.click('#record');
    const session = await page.$eval('#scenario', (element) => element.value);
    const sessionSettings = await page.$eval('#settings', (element) => element.value);
    const pageTable = asTheDriverNames(await runOutput(page));
    if (process.env.VELTRAND_SHOW_SESSION) console.log(session + pageTable);
    const saveChart = await page.evaluate(() => !document.getElementById('save-chart').hidden &&
        document.getElementById('chart').src.startsWith('blob:'));
    if (!saveChart)
        fail('the chart of a replay cannot be saved');
    await untilDone(page, () => 'drawn' in document.getElementById('chart').dataset);
    await (await page.$('#scenario-area')).screenshot({ path: path.join(screenshots, 'workbench-scenario.png') });
    if (!pageTable.includes('clock set to') || !/^# at \d+ the plug-in read its settings file again/m.test(session))
        fail('the recorded session lacks its clock change or its reading of the settings again:\n' + session + '\n' +
             pageTable);
    if (nativeDriver && nativeModule) {
        const vehicle = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || '/tmp'), 'veltrand-session-'));
        fs.copyFileSync(nativeModule, path.join(vehicle, 'Veltrand.dll'));
        fs.writeFileSync(path.join(vehicle, 'Veltrand.ini'), sessionSettings);
        fs.writeFileSync(path.join(vehicle, 'session.scn'), session);
        const native = spawnSync(path.resolve(nativeDriver), ['Veltrand.dll', 'session.scn'], { cwd: vehicle, encoding: 'utf8' });
        fs.rmSync(vehicle, { recursive: true, force: true });
        if (native.status !== 0 || native.stdout !== pageTable)
            fail(`the native driver replays the session otherwise:\n${native.stdout}${native.stderr}\nthe page:\n${pageTable}`);
    }

    // Typing updates the check.
    let before = await page.$eval('#check-output', (element) => element.textContent);
    await page.$eval('#settings', (element) => { element.value = '[DATA]\nBreakPanel=11\n'; });
    await page.type('#settings', ' ');
    const typed = await checkOutput(page, before);
    if (!typed.includes("did you mean 'BrakePanel'?"))
        fail('typing did not update the check:\n' + typed);
    const marked = await page.$$eval('#settings-lines span.warned', (lines) => lines.map((line) => line.textContent));
    if (JSON.stringify(marked) !== '["2"]')
        fail('the editor marks lines ' + JSON.stringify(marked) + ', not line 2');
    await (await page.$('#settings-area')).screenshot({ path: path.join(screenshots, 'workbench-settings.png') });

    // The findings as the program's records, and their fixes made in the editor.
    for (const row of fixCases)
        await fixCase(page, row);
    await (await page.$('#settings-area')).screenshot({ path: path.join(screenshots, 'workbench-fixes.png') });

    // A scenario that fails says so, and the page goes on working.
    await setText(page, 'scenario', 'frames 0 10\n');
    if (!(await runOutput(page)).includes('the scenario editor:1: expected'))
        fail('a bad scenario is not reported');
    // A huge scenario shows how far it has come, leaves the page working
    // while it plays, and stops when asked.
    await setText(page, 'scenario', 'frames 0 2000000000 step 1\nat 5 power 1\n');
    await page.click('#replay');
    await untilDone(page, () => document.getElementById('replay-progress').value > 0);
    before = await page.$eval('#check-output', (element) => element.textContent);
    await setText(page, 'settings', '[DATA]\nPowerPanel=10\nNotchLag=-1\n');
    const duringReplay = await checkOutput(page, before);
    await page.click('#stop-replay');
    const stopped = await page.$eval('#run-output', (element) => element.textContent);
    const hidden = await page.$eval('#replay-progress', (element) => element.hidden);
    if (!duringReplay.includes('NotchLag') || !stopped.startsWith('Stopped at ') || !hidden)
        fail(`a huge scenario: the check while it played\n${duringReplay}\nthe page after a stop:\n${stopped}`);
    await page.screenshot({ path: path.join(screenshots, 'workbench-stopped.png') });

    await setText(page, 'settings', '[DATA]\nPowerPanel=10\n');
    await setText(page, 'scenario', 'frames 0 100 step 50\nat 50 power 1\n');
    if (!(await runOutput(page)).includes('panel[10]'))
        fail('the page does not work after a bad scenario');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.setViewport({ width: 1280, height: 720 });
    await page.screenshot({ path: path.join(screenshots, 'workbench-1280x720.png') });
    await page.setViewport({ width: 1920, height: 1080 });
    await page.screenshot({ path: path.join(screenshots, 'workbench-1920x1080.png') });
    await page.close();

    // Where the browser gives no worker, a scenario plays in the page.
    const noWorkers = await browser.newPage();
    await noWorkers.evaluateOnNewDocument(() => { delete window.Worker; });
    await noWorkers.goto(pageUrl + '#scenario=' + encodeURIComponent('frames 0 100 step 50\nat 50 power 1\n'));
    await untilDone(noWorkers, () => document.body.dataset.ready === 'yes');
    const inPlace = await noWorkers.$eval('#run-output', (element) => element.textContent);
    if (!inPlace.includes('panel[10]'))
        fail('without workers the page plays no scenario:\n' + inPlace);
    await noWorkers.close();

    // A link is input from anyone: markup and script in it stay text.
    const markup = '<img src=x onerror="window.pwned=1"><script>window.pwned=2</script>';
    const hostile = await openPage(browser, '#ini=' + encodeURIComponent('[DATA]\n' + markup + '\n') +
                                            '&scenario=' + encodeURIComponent(markup));
    await untilDone(hostile, () => {
        const output = document.getElementById('run-output');
        return output.textContent !== '' && output.getAttribute('aria-busy') === 'false';
    });
    const pwned = await hostile.evaluate(() => window.pwned);
    const shownAsText = await hostile.$eval('#check-output', (element) => element.textContent.includes("'<img src'"));
    // The replay's output holds the page's own wrappers of its lines, and nothing else.
    const elements = await hostile.$$eval('#check-output *, #run-output *:not(.wraps), #run-output .wraps *',
        (found) => found.length);
    if (pwned !== undefined || !shownAsText || elements !== 0)
        fail(`a link's markup ran or became markup (pwned ${pwned}, shown as text ${shownAsText}, elements ${elements})`);
    await hostile.screenshot({ path: path.join(screenshots, 'workbench-hostile-link.png') });
});
finish('the workbench behaves as expected');
