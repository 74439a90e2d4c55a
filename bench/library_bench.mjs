// The workbench page's figures for a library of vehicles, in headless
// Chromium (a benchmark that prints figures, not a timed test):
//   - the DLLs the page carries, raw and as packed into it, and the page's
//     size with them inside (target: under 1.25 MB);
//   - a library of 500 vehicle folders and 250,000 files, laid out like real
//     vehicles (textures, sounds and models in subfolders; a DLL and its
//     settings file in half of them, some older, some current), in the
//     origin's private file system, opened with the library's button: the
//     time to the first row on screen (target: 1 s), to every row, and to
//     the walk's end, when the table is whole (target: 10 s), and the bytes
//     the page read (target: at most 10 MB).
//
//   node bench/library_bench.mjs WORKBENCH.html DLL32 DLL64 OLDER_DLL32
// (with tests/browser's packages installed: npm ci --prefix tests/browser)

import fs from 'node:fs';
import zlib from 'node:zlib';

import { launchBrowser } from '../tests/browser/browsers.mjs';
import { openPage, servedOnLoopback } from '../tests/browser/workbench_page.mjs';

const [pagePath, dll32Path, dll64Path, olderPath] = process.argv.slice(2);
const [dll32, dll64, older] = [dll32Path, dll64Path, olderPath].map((file) => fs.readFileSync(file));
const Vehicles = Number(process.env.VELTRAND_BENCH_VEHICLES || 500);
const Makers = 25;
// A vehicle's files: subfolder and count, 500 in all with its own.
const Layout = [['Textures', 220], ['Sounds', 150], ['Models', 90], ['Panel', 30], ['', 10]];

const kb = (bytes) => (bytes / 1024).toFixed(0) + ' KB';
const packed = (bytes) => zlib.gzipSync(bytes, { level: 9 }).length;
console.log(`DLLs: 32-bit ${kb(dll32.length)} (${kb(packed(dll32))} packed), 64-bit ${kb(dll64.length)} ` +
    `(${kb(packed(dll64))} packed); the page with both inside: ${kb(fs.statSync(pagePath).size)}`);

// Lays the library out in the page's private file system; answers how many
// files it holds.
async function layOutLibrary(page) {
    const encode = (bytes) => bytes.toString('base64');
    return page.evaluate(async (vehicles, makers, layout, dlls) => {
        const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const [current, old] = [bytesOf(dlls.current), bytesOf(dlls.old)];
        const settings = new TextEncoder().encode('[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n');
        const root = await (await navigator.storage.getDirectory()).getDirectoryHandle('Library', { create: true });
        const write = async (folder, name, bytes) => {
            const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
            await writable.write(bytes);
            await writable.close();
        };
        let files = 0;
        for (let vehicle = 0; vehicle < vehicles; ++vehicle) {
            const maker = await root.getDirectoryHandle('Maker ' + (vehicle % makers), { create: true });
            const folder = await maker.getDirectoryHandle('Vehicle ' + vehicle, { create: true });
            const made = [];
            for (const [sub, count] of layout) {
                const into = sub === '' ? folder : await folder.getDirectoryHandle(sub, { create: true });
                for (let at = 0; at < count; ++at)
                    made.push(into.getFileHandle(sub + at + '.dat', { create: true }));
            }
            if (vehicle % 2 === 0) {
                made.push(write(folder, 'Vehicle' + vehicle + '.dll', vehicle % 4 === 0 ? old : current));
                made.push(write(folder, 'Vehicle' + vehicle + '.ini', settings));
            }
            await Promise.all(made);
            files += made.length;
        }
        window.showDirectoryPicker = async () => root;
        return files;
    }, Vehicles, Makers, Layout, { current: encode(dll32), old: encode(older) });
}

// The browser's own share: every folder of the library listed by its
// handle, sixteen at a time as the page lists them, and nothing else done. Answers the seconds.
async function bareWalk(page) {
    return page.evaluate(async () => {
        const start = performance.now();
        const waiting = [(await navigator.storage.getDirectory()).getDirectoryHandle('Library')];
        const lister = async () => {
            for (let folder; (folder = waiting.pop());) {
                for await (const entry of (await folder).values()) {
                    if (entry.kind === 'directory')
                        waiting.push(entry);
                }
            }
        };
        await Promise.all(Array.from({ length: 16 }, lister));
        return (performance.now() - start) / 1000;
    });
}

// Opens the library and answers the times to the first row and to the
// whole table, and the bytes read.
async function timeLibrary(page) {
    return page.evaluate(async () => {
        const rows = document.getElementById('library-rows');
        const said = document.getElementById('library-said');
        const start = performance.now();
        let lastRow = 0;  // when the last row came: the walk may go on in folders that hold none
        const firstRow = new Promise((resolve) => new MutationObserver((changes) => {
            if (!changes.some((change) => change.addedNodes.length > 0))
                return;  // the table of the run before, cleared
            lastRow = performance.now() - start;
            requestAnimationFrame(() => resolve(performance.now() - start));
        }).observe(rows, { childList: true }));
        document.getElementById('open-library-button').click();
        const whole = await new Promise((resolve) => new MutationObserver(() => {
            if (said.textContent.startsWith('Looked in all'))
                resolve(performance.now() - start);
        }).observe(said, { childList: true, characterData: true, subtree: true }));
        return { first: await firstRow, last: lastRow, whole, read: Number(said.dataset.bytesRead),
            said: said.textContent, rows: rows.children.length };
    });
}

const { browser, close } = await launchBrowser('chromium');
try {
    await servedOnLoopback(pagePath, async (url) => {
        const page = await openPage(browser, 'chromium', url);
        const laying = performance.now();
        const files = await layOutLibrary(page);
        console.log(`library: ${Vehicles} vehicles, ${files} files, laid out in ` +
            `${((performance.now() - laying) / 1000).toFixed(0)} s`);
        console.log(`the browser's listing alone: ${(await bareWalk(page)).toFixed(2)} s`);
        for (let run = 1; run <= 2; ++run) {
            const { first, last, whole, read, said, rows } = await timeLibrary(page);
            console.log(`run ${run}: first row on screen ${(first / 1000).toFixed(2)} s (target 1 s), every row ` +
                `${(last / 1000).toFixed(2)} s, the walk's end ${(whole / 1000).toFixed(2)} s (target 10 s), ` +
                `${rows} rows, read ${(read / 1e6).toFixed(2)} MB (target 10 MB): ${said}`);
        }
    });
} finally {
    await close();
}
