// A library of vehicles: a folder opened or dropped on its section, walked
// folder by folder by the engine's walk (library_walk.js) while its table
// fills, one row for each line of the walk: each copy of Veltrand, each
// vehicle folder without it, each folder that could not be read; with its
// state in words and colour, its actions, progress and a stop. A row opens
// its vehicle in the editor and the cab, to fix it or install there; a row
// is checked again as soon as the page writes in its vehicle. Where the
// browser lets the page write the library (a folder's handle), a row's
// Update and "Update all older copies" update each older copy the engine
// names, one vehicle after another, each by its own plan: one that fails
// changes nothing there and stops nothing else. Elsewhere the library is
// only read.
import { PageInterface } from 'page-interface';
import { byId, withEach } from './page_common.js';
import { element } from './findings.js';
import { theChecker } from './editors.js';
import { problemOf, bytesOfHandle } from './folder_listing.js';
import { openFolder } from './folder.js';
import { planAndRun } from './plan_runner.js';
import {
    handleFolder, entryFolder, fileListFolder, walkLibrary, checkLibraryFolderAgain, libraryNow,
} from './library_walk.js';
import { askFirst } from './unsaved.js';

const library = { folders: new Map(), shown: new Map(), stopped: false, root: null, walking: false, busy: false,
    written: [] };
const librarySaid = byId('library-said');
const rowsBody = byId('library-rows');
const updateAll = byId('update-all');
const stopLibrary = byId('stop-library');

// What a row's state is called beside its colour, and the button of what
// the page offers for it.
const stateWords = { clean: 'clean', problems: 'to fix', older: 'to update', bare: 'to install',
    unreadable: 'not read', unwalked: 'not checked', link: 'checked elsewhere' };

// A row's key: its folder, and its DLL where the folder holds several.
const rowKey = (row) => row.folder + '/' + row.dll;

// The buttons of a row: open its vehicle (to fix it or install there, the
// editor and the check then showing how), and update it in place where an
// update awaits and the page may write the library.
function rowActions(row, folder) {
    const actions = [];
    const button = (text, label, act) => {
        const made = element('button', text);
        made.type = 'button';
        made.setAttribute('aria-label', label);
        made.addEventListener('click', act);
        actions.push(made);
    };
    if (['unreadable', 'unwalked', 'link'].includes(row.state) || !folder)
        return actions;
    const what = { problems: 'Fix…', bare: 'Install…' }[row.state] || 'Open';
    button(what, what.replace('…', '') + ' ' + row.path, () => openVehicle(folder));
    if (row.offer === 'update' && folder.handle)
        button('Update', 'Update ' + row.path, () => updateRows([row]));
    return actions;
}

// A row's cells: where, the DLL, its width and version, the state in words
// and colour with the check's verdict, what awaits it, and its actions.
function rowElement(row) {
    const folder = library.folders.get(row.folder);
    const state = element('span', stateWords[row.state] + ': ');
    state.className = 'row-state';
    const verdict = element('span', row.verdict);
    const cells = [row.path, row.dll, row.bits ? row.bits + '-bit' : '', row.version, [state, verdict], row.offerSaid,
        rowActions(row, folder)];
    const line = element('tr');
    line.className = 'state-' + row.state;
    line.append(...cells.map((cell) => {
        const td = element('td');
        td.append(...[cell].flat());
        return td;
    }));
    return line;
}

// Draws the engine's rows in its order, keeping the line of each row that
// did not change (and so a button the author is on).
function showRows(rows) {
    const shown = new Map();
    let before = rowsBody.firstChild;
    for (const row of rows) {
        const json = JSON.stringify(row);
        const old = library.shown.get(rowKey(row));
        const line = old && old.json === json ? old.line : rowElement(row);
        shown.set(rowKey(row), { json, line, row });
        if (line === before)
            before = before.nextSibling;
        else
            rowsBody.insertBefore(line, before);
    }
    while (before) {
        const next = before.nextSibling;
        before.remove();
        before = next;
    }
    library.shown = shown;
    byId('library-table').hidden = rows.length === 0;
}

// The rows and the summary as the engine's walk has them now.
function showLibrary(engine, state) {
    const now = libraryNow(engine);
    showRows(now.rows);
    librarySaid.textContent = (state ? state + ': ' : '') + now.summary;
    librarySaid.dataset.status = String(now.status);
    return now;
}

// Opens a row's vehicle in the editor and the cab, once the vehicle opened
// before it is open: rows pressed one after another open in that order.
let opening = Promise.resolve();
function openVehicle(folder) {
    opening = opening.then(async () => {
        if (!await askFirst())
            return;
        const { files, folders } = await folder.list();
        const entries = [...files, ...folders.map(({ name }) => ({ name, file: null }))];
        await openFolder(PageInterface.folders.vehicle, { name: folder.name, entries, handle: folder.handle });
    }).catch((failure) => {
        librarySaid.textContent = folder.name + ' could not be opened (' + problemOf(failure) + ').';
    });
    return opening;
}

const counted = (count, what) => count + ' ' + what + (count === 1 ? '' : 's');

// Walks a library and fills the table as it goes.
async function openLibrary(root) {
    if (root === null || library.walking || library.busy)  // one walk, and no walk while updating
        return;
    library.walking = true;  // before the first wait, so that a second drop meanwhile starts none
    const engine = await theChecker();
    Object.assign(library, { shown: new Map(), stopped: false, root, written: [] });
    rowsBody.replaceChildren();
    byId('library-table').hidden = true;
    updateAll.hidden = true;
    stopLibrary.hidden = false;
    librarySaid.dataset.done = 'false';
    let bytesRead = 0;
    // The table drawn at most every so often while the walk goes on: a
    // large library changes faster than anyone reads.
    const DrawEvery = 150;  // ms
    let drawing = null;
    const say = () => {
        drawing = drawing || setTimeout(() => {
            drawing = null;
            if (library.walking)
                showLibrary(engine, 'Looking in ' + root.name + ', ' + counted(library.folders.size, 'folder') +
                    ' so far');
        }, DrawEvery);
        librarySaid.dataset.bytesRead = String(bytesRead);
    };
    try {
        await walkLibrary(engine, root, library.folders, { changed: say, read: (count) => { bytesRead += count; },
            stopped: () => library.stopped });
        showLibrary(engine, (library.stopped ? 'Stopped in ' : 'Looked in all of ') + root.name);
    } catch (failure) {
        librarySaid.textContent = 'The walk ended early (' + problemOf(failure) + ').';
    } finally {
        library.walking = false;
        clearTimeout(drawing);
        stopLibrary.hidden = true;
    }
    // The vehicles the page wrote in while the walk went on, checked again now.
    for (const handle of library.written.splice(0))
        await vehicleWritten(engine, handle);
    librarySaid.dataset.done = 'true';
    showUpdateAll(engine);
}

function showUpdateAll(engine) {
    updateAll.hidden = library.root.handle === null || !libraryNow(engine).rows.some((row) => row.offer === 'update');
}

stopLibrary.addEventListener('click', () => { library.stopped = true; });

// Updates one older copy by the engine's plan; answers what is said of it.
async function updateCopy(engine, row) {
    const directory = library.folders.get(row.folder).handle;
    const { plan, said, failed } = await planAndRun(engine, directory, async () => {
        const names = [];
        for await (const name of directory.keys())
            names.push(name);
        const dll = await bytesOfHandle(await directory.getFileHandle(row.dll));
        return JSON.parse(withEach(engine, [row.path, names.join('\n'), row.dll, dll], (shown, listed, name, bytes) =>
            engine.UTF8ToString(engine._veltrand_update_plan(shown, listed, name, bytes, dll.length))));
    });
    return [...said, failed?.said, plan.left].filter(Boolean).join(' ');
}

// Checks a row's folder again after the page wrote in it. One check at a
// time: the engine holds one check of a folder.
let rechecks = Promise.resolve();
function checkRowAgain(engine, id) {
    rechecks = rechecks.then(() => {
        const folder = library.folders.get(id);
        const path = libraryNow(engine).rows.find((row) => row.folder === id)?.path ?? folder.name;
        return checkLibraryFolderAgain(engine, id, folder, path);
    });
    return rechecks;
}

// Updates older copies one vehicle after another, each by its own plan: one
// that fails changes nothing there and stops nothing else. Each row then
// says how it went.
async function updateRows(older) {
    if (library.busy || library.walking)
        return;
    library.busy = true;  // before the first wait, so that a second press meanwhile starts nothing
    const engine = await theChecker();
    const root = library.root.handle;
    if (root.requestPermission && await root.requestPermission({ mode: 'readwrite' }) !== 'granted') {
        librarySaid.textContent = 'The browser was not allowed to write into ' + library.root.name +
            ': nothing was changed.';
        library.busy = false;
        return;
    }
    updateAll.disabled = true;
    const results = new Map();
    for (const [done, row] of older.entries()) {
        librarySaid.textContent = 'Updating ' + (done + 1) + ' of ' + older.length + ': ' + row.path + '…';
        const said = await updateCopy(engine, row).catch((failure) =>
            row.path + '/' + row.dll + ': nothing was changed: ' + problemOf(failure) + '.');
        await checkRowAgain(engine, row.folder);
        results.set(rowKey(row), said);
    }
    showLibrary(engine, 'Updated what could be updated: ' + (older.length === 1 ? '1 copy' : older.length +
        ' copies') + ' tried. Each row says how it went');
    for (const [key, said] of results)
        library.shown.get(key)?.line.cells[5].replaceChildren(said);
    library.busy = false;
    updateAll.disabled = false;
    showUpdateAll(engine);
}

updateAll.addEventListener('click', async () => {
    const engine = await theChecker();
    await updateRows(libraryNow(engine).rows.filter((row) => row.offer === 'update'));
});

// A vehicle of the library the page wrote in from the editor (a save, an
// install or an update): its row is checked again at once, or once the walk
// has ended.
async function vehicleWritten(engine, handle) {
    const ids = new Set(libraryNow(engine).rows.map((row) => row.folder));
    for (const id of ids) {
        const folder = library.folders.get(id);
        if (id !== 0 && folder?.handle && await folder.handle.isSameEntry(handle)) {
            await checkRowAgain(engine, id);
            showLibrary(engine, 'Checked ' + folder.name + ' again after the change');
            showUpdateAll(engine);
            return;
        }
    }
}

document.addEventListener('vehicle-written', async ({ detail: handle }) => {
    if (!library.root || !handle)
        return;
    if (library.walking) {
        library.written.push(handle);
        return;
    }
    await vehicleWritten(await theChecker(), handle);
});

// The library by its button: the folder picker where the browser has one,
// so that the page may write it; else the folder's files, only read.
const libraryInput = byId('open-library');
libraryInput.webkitdirectory = true;
byId('open-library-button').addEventListener('click', async () => {
    if (!window.showDirectoryPicker) {
        libraryInput.click();
        return;
    }
    const directory = await window.showDirectoryPicker({ id: 'library' }).catch(() => null);
    if (directory !== null)
        await openLibrary(handleFolder(directory));
});
libraryInput.addEventListener('change', async () => {
    const root = fileListFolder(libraryInput.files);
    libraryInput.value = '';
    await openLibrary(root);
});
// Dropped on the library's section, a folder is a library, not a vehicle.
const librarySection = byId('library-area');
librarySection.addEventListener('drop', async (event) => {
    event.preventDefault();
    event.stopPropagation();
    const item = event.dataTransfer.items[0];
    const handle = item?.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null;
    const entry = item?.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    const directory = handle ? await handle.catch(() => null) : null;
    if (directory?.kind === 'directory')
        await openLibrary(handleFolder(directory));
    else if (entry?.isDirectory)
        await openLibrary(entryFolder(entry));
});
