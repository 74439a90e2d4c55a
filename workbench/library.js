// A library of vehicles: a folder opened or dropped on its section, walked
// folder by folder (library_walk.js) while its table fills, one row for
// each copy of Veltrand the engine's checks find, with progress and a stop.
// A row opens its vehicle in the editor and the cab. Where the browser lets
// the page write the library (a folder's handle), "Update all older copies"
// updates each older copy the engine names, one vehicle after another, each
// by its own plan: one that fails changes nothing there and stops nothing
// else. Elsewhere the library is only read.
/* global byId, element, PageInterface, theChecker, withEach, planAndRun, problemOf, openFolder, askFirst, bytesOfHandle,
   handleFolder, entryFolder, fileListFolder, walkLibrary, checkLibraryFolder, unreadableBecause */
'use strict';

const library = { rows: [], stopped: false, root: null, walking: false, checks: 0 };
const librarySaid = byId('library-said');
const rowsBody = byId('library-rows');
const updateAll = byId('update-all');
const stopLibrary = byId('stop-library');

// A row's cells; its path a button that opens the vehicle, but for a
// folder that could not be listed.
function rowElement(row, folder) {
    const open = folder.unreadable ? row.path : element('button', row.path);
    if (!folder.unreadable) {
        open.type = 'button';
        open.addEventListener('click', () => openVehicle(folder));
    }
    const cells = [open, row.dll, row.bits ? row.bits + '-bit' : '', row.version,
        row.verdict + (row.problems > 0 ? ' (' + row.problems + (row.problems === 1 ? ' problem)' : ' problems)') : ''),
        row.offerSaid];
    const line = element('tr');
    line.append(...cells.map((cell) => {
        const td = element('td');
        td.append(cell);
        return td;
    }));
    return line;
}

// Shows a folder's rows in path order, in place of those it had.
function showRows(folder, rows) {
    for (const old of library.rows.filter((kept) => kept.folder === folder))
        old.line.remove();
    library.rows = library.rows.filter((kept) => kept.folder !== folder);
    for (const row of rows) {
        const shown = { ...row, folder, line: rowElement(row, folder) };
        const at = library.rows.findIndex((kept) => kept.path.localeCompare(row.path) > 0);
        rowsBody.insertBefore(shown.line, at < 0 ? null : library.rows[at].line);
        library.rows.splice(at < 0 ? library.rows.length : at, 0, shown);
    }
    byId('library-table').hidden = library.rows.length === 0;
}

// Opens a row's vehicle in the editor and the cab.
async function openVehicle(folder) {
    if (!await askFirst())
        return;
    const { files, folders } = await folder.list();
    const entries = [...files, ...folders.map(({ name }) => ({ name, file: null }))];
    await openFolder(PageInterface.folders.vehicle, { name: folder.name, entries, handle: folder.handle });
}

const counted = (count, what) => count + ' ' + what + (count === 1 ? '' : 's');
const copies = (count) => count + (count === 1 ? ' copy' : ' copies');

// Walks a library and fills the table as it goes.
async function openLibrary(root) {
    if (root === null || library.walking || updateAll.disabled)  // one walk, and no walk while updating
        return;
    const engine = await theChecker();
    Object.assign(library, { rows: [], stopped: false, root, walking: true });
    rowsBody.replaceChildren();
    byId('library-table').hidden = true;
    updateAll.hidden = true;
    stopLibrary.hidden = false;
    const seen = { folders: 0, files: 0, read: 0, unread: 0 };
    const say = (state) => {
        librarySaid.textContent = state + ': ' + counted(seen.folders, 'folder') + ', ' + counted(seen.files, 'file') +
            ', ' + copies(library.rows.length - seen.unread) + ' of Veltrand' +
            (seen.unread > 0 ? ', ' + counted(seen.unread, 'folder') + ' that could not be read.' : '.');
        librarySaid.dataset.bytesRead = String(seen.read);
    };
    const saying = setInterval(() => say('Looking in ' + root.name), 250);
    try {
        await walkLibrary(root, async (folder, path, listing) => {
            seen.folders += 1;
            seen.files += listing.files.length;
            const { rows, read } = await checkLibraryFolder(engine, ++library.checks, path, listing);
            seen.read += read;
            if (rows.length > 0)
                showRows(folder, rows);
        }, (path, failure) => {
            seen.unread += 1;
            showRows({ unreadable: true }, JSON.parse(withEach(engine, [path, unreadableBecause(failure)],
                (shown, problem) => engine.UTF8ToString(engine._veltrand_library_unwalked(shown, problem)))));
        }, () => library.stopped);
        say(library.stopped ? 'Stopped in ' + root.name : 'Looked in all of ' + root.name);
    } catch (failure) {
        say('The walk ended early (' + problemOf(failure) + ')');
    } finally {
        clearInterval(saying);
        Object.assign(library, { walking: false });
        stopLibrary.hidden = true;
        updateAll.hidden = root.handle === null || !library.rows.some((row) => row.offer === 'update');
    }
}

stopLibrary.addEventListener('click', () => { library.stopped = true; });

// Updates one older copy by the engine's plan; answers what is said of it.
async function updateCopy(engine, row) {
    const directory = row.folder.handle;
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

updateAll.addEventListener('click', async () => {
    const engine = await theChecker();
    const root = library.root.handle;
    if (root.requestPermission && await root.requestPermission({ mode: 'readwrite' }) !== 'granted') {
        librarySaid.textContent = 'The browser was not allowed to write into ' + library.root.name +
            ': nothing was changed.';
        return;
    }
    updateAll.disabled = true;
    const older = library.rows.filter((row) => row.offer === 'update');
    const results = [];
    for (const [done, row] of older.entries()) {
        librarySaid.textContent = 'Updating ' + (done + 1) + ' of ' + older.length + ': ' + row.path + '…';
        const said = await updateCopy(engine, row).catch((failure) =>
            row.path + '/' + row.dll + ': nothing was changed: ' + problemOf(failure) + '.');
        const { rows } = await checkLibraryFolder(engine, ++library.checks, row.path,
            await row.folder.list());
        showRows(row.folder, rows);
        library.rows.filter((kept) => kept.folder === row.folder && kept.dll === row.dll)
            .forEach((kept) => kept.line.lastChild.replaceChildren(said));
        results.push(said);
    }
    updateAll.disabled = false;
    updateAll.hidden = !library.rows.some((row) => row.offer === 'update');
    librarySaid.textContent = 'Updated what could be updated: ' + copies(older.length) + ' tried. Each row says how it went.';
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
