// The workbench page's figures, in headless Chromium, beside the native
// driver's for the same files, measured in the same run:
//   - the page's size (target: at most 1 MB);
//   - the time from opening it to its first check shown (target: 1 s);
//   - a check of a typical settings file, as the page checks (target: 5 ms);
//   - a day of frames, one every 16 time units (5.4 million), replayed with
//     its table and chart, against veltrand-drive on the same files
//     (target: within 3 times);
//   - the live cab with its chart: the page's animation frames over five
//     seconds while the handles move, at the cab's usual clock and at a
//     clock a hundred times as fast (target: 60 a second, none dropped);
//   - from a keystroke in the editor to its check on screen, the page's own
//     waits included, for a settings file of 1 KB and of 100 KB (target at
//     the 95th percentile: the next frame, 16 ms, and 50 ms);
//   - "Fix all" on a file with 50 findings, to the check of the fixed file
//     on screen (target: 16 ms);
//   - a vehicle folder of 5,000 files, laid out like a real one (a few
//     DLLs, settings files, thousands of 100 KB sounds and pictures), opened
//     with the folder button: the time to its first check (target: 1 s) and
//     how much of the folder the page read (target: at most 1 MB).
//
//   node bench/workbench_bench.mjs WORKBENCH.html NATIVE_DRIVER NATIVE_MODULE WINDOWS_DLL
// (with tests/browser's packages installed: npm ci --prefix tests/browser)

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchBrowser } from '../tests/browser/browsers.mjs';

const [pagePath, driver, module, windowsDll] = process.argv.slice(2).map((argument) => path.resolve(argument));
const settings = '[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\nReverserPanel=12\r\nHoldingSpeedNotchCount=1\r\nNotchLag=100\r\n';
const day = 'frames 0 86400000 step 16\nat 1000 power 2\nat 1500 power 4\nat 9000 brake 3\nat 20000 reverser 1\n' +
            'at 30000 initialize\nat 40000 power 0\n';
const checks = 20;

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'veltrand-workbench-bench-'));
const { browser, close } = await launchBrowser();
try {
    const page = await browser.newPage();
    const opened = performance.now();
    await page.goto(pathToFileURL(path.resolve(pagePath)).href);
    await page.waitForSelector('body[data-ready="yes"]');
    const interactive = performance.now() - opened;

    const inPage = await page.evaluate(async (ini, scenario, count) => {
        // The page's own, which it gives the benchmark (workbench/page.js).
        const { withModule, PageInterface } = window.benchEngine;
        const encoder = new TextEncoder();
        const fresh = async (files) => (await withModule(files)).instance;
        // As the page checks: one instance, the file written anew each time.
        const checker = await fresh({});
        const times = [];
        for (let i = 0; i < count; ++i) {
            const start = performance.now();
            checker.FS.writeFile(PageInterface.paths.settings, encoder.encode(ini));
            checker._veltrand_check(PageInterface.units['']);
            times.push(performance.now() - start);
        }
        times.sort((a, b) => a - b);
        const start = performance.now();
        const { paths, formats, units } = PageInterface;
        const instance = await fresh({ [paths.settings]: ini, [paths.scenario]: scenario });
        const status = instance._veltrand_replay(formats.changedFrames, units['']);
        return { check: times[Math.floor(count / 2)], replay: performance.now() - start, status };
    }, settings, day, checks);

    // The cab runs on the page's own clock while a handle moves twice a
    // second; every animation frame's interval is kept.
    const liveCab = async (rate) => page.evaluate(async (unitsPerSecond) => {
        document.getElementById('rate').value = String(unitsPerSecond);
        const intervals = [];
        let last = null;
        let moves = 0;
        await new Promise((done) => {
            const started = performance.now();
            const watch = (now) => {
                if (last !== null)
                    intervals.push(now - last);
                last = now;
                if (now - started > moves * 500) {
                    ++moves;
                    const power = document.getElementById('power-handle');
                    power.value = String(moves % 5);
                    power.dispatchEvent(new Event('change'));
                }
                if (now - started < 5000)
                    requestAnimationFrame(watch);
                else
                    done();
            };
            requestAnimationFrame(watch);
        });
        intervals.sort((a, b) => a - b);
        const usual = intervals[Math.floor(intervals.length / 2)];
        return { frames: intervals.length + 1, usual, worst: intervals[intervals.length - 1],
                 dropped: intervals.filter((interval) => interval > 1.5 * usual).length };
    }, rate);
    // A keystroke in the editor, as the author types: the time until the
    // check it brings is drawn, for the next frame to show.
    const typing = async (text, keystrokes) => page.evaluate(async (start, count) => {
        const editor = document.getElementById('settings');
        const output = document.getElementById('check-output');
        const checked = (before) => new Promise((done) => {
            if (Number(output.dataset.checks) > before)
                return done();
            const observer = new MutationObserver(() => {
                if (Number(output.dataset.checks) > before) {
                    observer.disconnect();
                    done();
                }
            });
            observer.observe(output, { attributes: true, attributeFilter: ['data-checks'] });
        });
        window.checked = checked;
        editor.value = start;
        editor.dispatchEvent(new Event('input'));
        await checked(Number(output.dataset.checks) - 1);
        const times = [];
        for (let i = 0; i < count; ++i) {
            const before = Number(output.dataset.checks);
            const begun = performance.now();
            editor.value = editor.value.replace(/NotchLag=\d+/, 'NotchLag=' + (100 + i));
            editor.dispatchEvent(new Event('input'));
            await checked(before);
            times.push(performance.now() - begun);
            await new Promise((painted) => requestAnimationFrame(() => painted()));
        }
        times.sort((a, b) => a - b);
        return times[Math.floor(0.95 * (times.length - 1))];
    }, text, keystrokes);
    const padding = (bytes) => Array.from({ length: Math.ceil(bytes / 40) }, (_, i) => `; a comment line ${i}`.padEnd(38))
        .join('\r\n');
    const small = settings + padding(1024 - settings.length);
    const large = settings + padding(100 * 1024 - settings.length);
    const keystroke = { small: await typing(small, 40), large: await typing(large, 40) };
    // Fix all on a file with 50 findings, a few of them with a sure fix.
    const fixAll = await page.evaluate(async () => {
        const editor = document.getElementById('settings');
        const output = document.getElementById('check-output');
        const lines = ['[DATA]', 'PowerPanel=10', 'BreakPanel=11', 'NotchLag=1,000', 'ReverserPannel=12'];
        for (let i = 0; lines.length < 54; ++i)
            lines.push(`Speed${i}=3`);
        const times = [];
        for (let round = 0; round < 10; ++round) {
            editor.value = lines.join('\r\n');
            const before = Number(output.dataset.checks);
            editor.dispatchEvent(new Event('input'));
            await window.checked(before);
            const fixedBefore = Number(output.dataset.checks);
            const begun = performance.now();
            document.getElementById('fix-all').click();
            await window.checked(fixedBefore);
            times.push(performance.now() - begun);
            await new Promise((painted) => requestAnimationFrame(() => painted()));
        }
        times.sort((a, b) => a - b);
        const findings = document.querySelectorAll('#check-problems li').length;
        return { time: times[Math.floor(times.length / 2)], findings };
    });

    const cabRates = [1000, 100000];
    const cab = [];
    for (const rate of cabRates)
        cab.push(await liveCab(rate));

    fs.mkdirSync(path.join(folder, 'vehicle'));
    fs.copyFileSync(module, path.join(folder, 'vehicle', path.basename(module)));
    fs.writeFileSync(path.join(folder, 'vehicle', 'Veltrand.ini'), settings);
    fs.writeFileSync(path.join(folder, 'day.scn'), day);
    const start = performance.now();
    const native = spawnSync(driver, ['--svg', 'chart.svg', path.join('vehicle', path.basename(module)), 'day.scn'],
                             { cwd: folder, stdio: 'ignore' });
    const nativeTime = performance.now() - start;

    // A vehicle folder of 5,000 files: the plug-in, two other DLLs, settings
    // files, and sounds and pictures of 100 KB each (sparse: they take no
    // room on the disk, but the page sees their size).
    const vehicle = path.join(folder, 'Class 12');
    fs.mkdirSync(vehicle);
    fs.copyFileSync(windowsDll, path.join(vehicle, 'Class12.dll'));
    fs.copyFileSync(windowsDll, path.join(vehicle, 'Doors.dll'));
    fs.writeFileSync(path.join(vehicle, 'Sound.dll'), Buffer.alloc(300 * 1024));
    fs.writeFileSync(path.join(vehicle, 'Class12.ini'), settings);
    for (const name of ['Doors.ini', 'panel.cfg', 'train.dat', 'sound.cfg'])
        fs.writeFileSync(path.join(vehicle, name), '[Section]\r\nKey=1\r\n');
    for (let i = 0; fs.readdirSync(vehicle).length < 5000; ++i) {
        const file = path.join(vehicle, i % 3 === 0 ? `panel${i}.png` : `sound${i}.wav`);
        fs.writeFileSync(file, '');
        fs.truncateSync(file, 100 * 1024);
    }
    const folderPage = await browser.newPage();
    await folderPage.evaluateOnNewDocument(() => {
        // Every byte the page reads of a file, counted.
        window.bytesRead = 0;
        const slice = Blob.prototype.slice;
        Blob.prototype.slice = function (start = 0, end = this.size) {
            window.bytesRead += Math.max(0, Math.min(end, this.size) - start);
            return slice.call(this, start, end);
        };
        // When the browser hands the page the folder it listed.
        document.addEventListener('change', () => { window.folderGiven = performance.now(); }, true);
        const whole = File.prototype.arrayBuffer;
        File.prototype.arrayBuffer = function () {
            window.bytesRead += this.size;
            return whole.call(this);
        };
    });
    await folderPage.goto(pathToFileURL(path.resolve(pagePath)).href);
    await folderPage.waitForSelector('body[data-ready="yes"]');
    const checksBefore = await folderPage.$eval('#check-output', (element) => Number(element.dataset.checks || 0));
    const picked = performance.now();
    await (await folderPage.$('#open-folder')).uploadFile(vehicle);
    await folderPage.waitForFunction((old) => Number(document.getElementById('check-output').dataset.checks) > old,
                                     { timeout: 60000 }, checksBefore);
    const folderTime = performance.now() - picked;
    const inPageTime = await folderPage.evaluate(() => performance.now() - window.folderGiven);
    const folderRead = await folderPage.evaluate(() => window.bytesRead);
    const folderCheck = await folderPage.$eval('#check-output', (element) => element.textContent.split('\n')[0]);

    const size = fs.statSync(pagePath).size;
    console.log(`workbench.html          ${(size / 1024).toFixed(0)} KB (target at most 1024 KB)`);
    console.log(`open to first check     ${interactive.toFixed(0)} ms (target at most 1000 ms)`);
    console.log(`check of a typical file ${inPage.check.toFixed(2)} ms, median of ${checks} (target at most 5 ms)`);
    console.log(`a day of frames         ${(inPage.replay / 1000).toFixed(2)} s in the page (exit ${inPage.status}), ` +
                `${(nativeTime / 1000).toFixed(2)} s native (exit ${native.status}): ` +
                `${(inPage.replay / nativeTime).toFixed(2)}x (target at most 3x)`);
    console.log(`keystroke to check shown ${keystroke.small.toFixed(1)} ms for 1 KB (target at most 16 ms), ` +
                `${keystroke.large.toFixed(1)} ms for 100 KB (target at most 50 ms), 95th percentile of 40`);
    console.log(`Fix all, 50 findings    ${fixAll.time.toFixed(1)} ms to the fixed file's check shown, median of 10 ` +
                `(target at most 16 ms); ${fixAll.findings} findings left, none with a fix`);
    cab.forEach((run, i) => console.log(
        `live cab, ${String(cabRates[i]).padStart(6)} units/s ${(run.frames / 5).toFixed(1)} frames a second, ` +
        `usually ${run.usual.toFixed(1)} ms apart, at worst ${run.worst.toFixed(1)} ms, ${run.dropped} dropped ` +
        '(target 60 a second, none dropped)'));
    console.log(`a folder of 5,000 files ${folderTime.toFixed(0)} ms to its first check (target at most 1000 ms), ` +
                `${inPageTime.toFixed(0)} ms of it from the browser's listing to the check shown, ` +
                `${(folderRead / 1024).toFixed(1)} KB read (target at most 1024 KB): ${folderCheck}`);
} finally {
    await close();
    fs.rmSync(folder, { recursive: true, force: true });
}
