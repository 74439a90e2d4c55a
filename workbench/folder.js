// The vehicle folder, and the simulator's: opened with a folder button or
// dropped on the page, listed (names and sizes), and read only where the
// check asks, range by range, so that thousands of sounds and pictures are
// never opened. The check itself is the program's, in the engine; the files
// it reads go to the editors. Where the browser lets the page keep a
// folder's handle (the folder picker, a dropped folder), save.js can write
// into it.
/* global byId, fields, opened, atsOn, encoder, PageInterface, check, showFile, editors, editorBytes, withBytes,
   keepLink, showStale, loadCab, theChecker, folderRead, showVerdict */
'use strict';

// By PageInterface.folders code: { name, names, files, handle } for an open
// folder, each file a function that answers its File (null for a
// subfolder), in the order the engine was given them; handle: the folder's
// handle, where the browser gave one, else null. A File is asked for only when the check
// needs its size or bytes: the browser asks the system for each.
const openFolders = [null, null];
// Whether each editor has taken its folder's file since the folder opened.
const taken = { ini: false, ats: false };
const editorOf = (which) => (which === PageInterface.folders.vehicle ? 'ini' : 'ats');

// A text for the engine, as it takes texts: UTF-8 ending in a zero byte.
function withText(engine, text, use) {
    return withBytes(engine, encoder.encode(text + '\0'), use);
}

// A listing from a folder button: each file with its path below the folder;
// the folder's own files, and its subfolders by name.
function listPicked(fileList) {
    const files = Array.from(fileList);
    const name = files.length > 0 ? files[0].webkitRelativePath.split('/')[0] : '';
    const entries = [];
    const subfolders = new Set();
    for (const file of files) {
        const parts = file.webkitRelativePath.split('/');
        if (parts.length === 2)
            entries.push({ name: parts[1], file: () => Promise.resolve(file) });
        else if (parts.length > 2 && !subfolders.has(parts[1])) {
            subfolders.add(parts[1]);
            entries.push({ name: parts[1], file: null });
        }
    }
    return { name, entries, handle: null };
}

// All the entries of a dropped folder, as the browser gives them a batch at
// a time; files with their sizes.
async function listDropped(directory) {
    const reader = directory.createReader();
    const found = [];
    for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0)
            break;
        found.push(...batch);
    }
    const entries = found.map((entry) => ({
        name: entry.name,
        file: entry.isFile ? () => new Promise((resolve, reject) => entry.file(resolve, reject)) : null,
    }));
    return { name: directory.name, entries, handle: null };
}

// A folder's listing from its handle (the folder picker, or a folder
// dropped where the browser gives handles).
async function listHandle(directory) {
    const entries = [];
    for await (const [name, handle] of directory.entries())
        entries.push({ name, file: handle.kind === 'file' ? () => handle.getFile() : null });
    return { name: directory.name, entries, handle: directory };
}

// Gives the engine a folder's listing.
function giveListing(engine, which, listing) {
    withText(engine, listing.name, (name) => engine._veltrand_folder_open(which, name));
    for (const { name, file } of listing.entries)
        withText(engine, name, (text) => engine._veltrand_folder_entry(which, text,
            file ? PageInterface.sizeLeftOut : 0, file ? PageInterface.entries.file : PageInterface.entries.folder));
    openFolders[which] = { name: listing.name, names: listing.entries.map(({ name }) => name),
        files: listing.entries.map(({ file }) => file), handle: listing.handle || null };
}

// What the last check wanted, as rows of numbers.
function wantedRows(engine) {
    const fields = PageInterface.wanted;
    const at = engine._veltrand_folder_wanted() / 8;
    const rows = [];
    for (let row = 0; row < engine._veltrand_folder_wanted_count(); ++row) {
        const values = engine.HEAPF64.subarray(at + row * fields.count, at + (row + 1) * fields.count);
        rows.push({ which: values[fields.folder], entry: values[fields.entry], offset: values[fields.offset],
            length: values[fields.length] });
    }
    return rows;
}

// Reads what the last check wanted, sizes and bytes, and gives it to the engine.
async function giveWanted(engine) {
    const read = await Promise.all(wantedRows(engine).map(async (row) => {
        const file = await openFolders[row.which].files[row.entry]();
        if (row.offset === PageInterface.wantsSize)
            return { ...row, size: file.size };
        return { ...row, bytes: new Uint8Array(await file.slice(row.offset, row.offset + row.length).arrayBuffer()) };
    }));
    for (const { which, entry, offset, length, size, bytes } of read) {
        if (bytes === undefined)
            engine._veltrand_folder_size(which, entry, size);
        else
            withBytes(engine, bytes, (pointer) =>
                engine._veltrand_folder_give(which, entry, offset, length, pointer, bytes.length));
    }
}

// The editors' text stands in for the files they hold, once edited.
function giveEdits(engine) {
    for (const which of [PageInterface.folders.vehicle, PageInterface.folders.simulator]) {
        const field = editorOf(which);
        const bytes = editorBytes(field);
        if (editors.edited[field] && (field !== 'ats' || atsOn.checked))
            withBytes(engine, bytes, (pointer) => engine._veltrand_folder_edit(which, pointer, bytes.length));
        else
            engine._veltrand_folder_edit(which, 0, PageInterface.noEdit);
    }
}

// The program's check of the open folders, round by round until every byte
// it wants is at hand. Answers the exit status.
async function checkFolders(engine, said, unit) {
    const MostRounds = 20;  // a DLL takes five; this bounds a page gone wrong
    giveEdits(engine);
    for (let round = 0; round < MostRounds; ++round) {
        said.length = 0;
        const status = engine._veltrand_folder_check(unit);
        if (status !== PageInterface.folderIncomplete)
            return status;
        await giveWanted(engine);
    }
    throw new Error('the folder could not be read');
}

function isFolderOpen() {
    return openFolders[PageInterface.folders.vehicle] !== null;
}

// A listed file's bytes, whole.
async function bytesOf(folder, entry) {
    return new Uint8Array(await (await folder.files[entry]()).arrayBuffer());
}

// A file of an open folder as the check names it: in its folder.
const inFolder = (folder, name) => (folder.name !== '' ? folder.name + '/' + name : name);

// After the first check of a folder: the editors take the files the check
// read, under their own names.
async function takeFolderFiles(engine) {
    const vehicle = openFolders[PageInterface.folders.vehicle];
    if (!taken.ini) {
        taken.ini = true;
        const name = engine.UTF8ToString(engine._veltrand_folder_settings_name()) || PageInterface.paths.settingsName;
        const entry = engine._veltrand_folder_settings_entry();
        if (entry !== PageInterface.noEntry) {
            const bytes = await bytesOf(vehicle, entry);
            folderRead(bytes);
            await showFile('ini', bytes, name, inFolder(vehicle, name));
        } else {
            folderRead(null);
            fields.ini.value = '';
            opened.ini = null;
            editors.names.ini = name;
            editors.known.ini = '';
            byId('save-settings').textContent = 'Save as ' + name;
            byId('ini-opened-as').textContent = name + ' is not in the folder yet: type it here, and Save writes it.';
        }
        byId('settings-label').textContent = name + ', beside the plug-in';
    }
    const simulator = openFolders[PageInterface.folders.simulator];
    if (simulator && !taken.ats) {
        taken.ats = true;
        const ats = engine._veltrand_folder_ats_entry();
        if (ats !== PageInterface.noEntry) {
            await showFile('ats', await bytesOf(simulator, ats), simulator.names[ats],
                inFolder(simulator, simulator.names[ats]));
            atsOn.checked = true;
        }
    }
    keepLink();
    showStale();
}

// Opens a vehicle folder (or the simulator's) from a listing: the check
// reads it, the editors take its files, and the cab runs them.
async function openFolder(which, listing) {
    const engine = await theChecker();
    giveListing(engine, which, listing);
    const field = editorOf(which);
    taken[field] = false;
    editors.edited[field] = false;
    const files = listing.entries.filter(({ file }) => file !== null).length;
    const counted = (count, what) => count + ' ' + what + (count === 1 ? '' : 's');
    // Each folder has its line: opening one leaves the other's.
    const vehicle = which === PageInterface.folders.vehicle;
    byId(vehicle ? 'folder-opened' : 'simulator-opened').textContent = 'Open: ' + (vehicle ? 'the vehicle folder ' :
        'the simulator\'s folder ') + (listing.name || '(loose files)') + ', ' + counted(files, 'file') + ', ' +
        counted(listing.entries.length - files, 'folder') + '. Only what the check needs is read.';
    await check();
    showVerdict();
    await loadCab();
    showStale();
}

// A drop anywhere on the page but the editors: a folder, or several files.
// The browser gives the items' handles only while the drop is handled, so
// they are asked for before anything is awaited.
async function droppedListing(dataTransfer) {
    const items = Array.from(dataTransfer.items || []);
    const handles = items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle() : null));
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    if (handles.length === 1 && handles[0]) {
        const handle = await handles[0].catch(() => null);
        if (handle && handle.kind === 'directory')
            return listHandle(handle);
    }
    if (entries.length === 1 && entries[0] && entries[0].isDirectory)
        return listDropped(entries[0]);
    return { name: '', entries: Array.from(dataTransfer.files).map((file) => ({ name: file.name,
        file: () => Promise.resolve(file) })) };
}

// A vehicle folder, and the simulator's, by button or dropped on the page.
// Where the browser has a folder picker, the vehicle folder's button opens
// it, so that the page keeps the folder's handle; elsewhere the button
// chooses the folder's files.
for (const [id, which] of [['open-folder', PageInterface.folders.vehicle],
    ['open-simulator', PageInterface.folders.simulator]]) {
    const input = byId(id);
    input.webkitdirectory = true;  // set here: the attribute is no standard HTML
    byId(id + '-button').addEventListener('click', async () => {
        if (which !== PageInterface.folders.vehicle || !window.showDirectoryPicker) {
            input.click();
            return;
        }
        let directory;
        try {
            directory = await window.showDirectoryPicker({ id: 'vehicle' });
        } catch (failure) {
            if (failure.name !== 'AbortError')  // not the author's choosing no folder
                byId('folder-opened').textContent = 'The browser did not open its window for choosing a ' +
                    'folder: drop the folder on this page instead.';
            return;
        }
        await openFolder(which, await listHandle(directory));
    });
    input.addEventListener('change', async () => {
        if (input.files.length > 0)
            await openFolder(which, listPicked(input.files));
        input.value = '';
    });
}
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', async (event) => {
    event.preventDefault();
    const listing = await droppedListing(event.dataTransfer);
    if (listing.entries.length > 0)
        await openFolder(PageInterface.folders.vehicle, listing);
});

function vehicleFolder() {
    return openFolders[PageInterface.folders.vehicle];
}

// Lists the vehicle folder again from its handle and checks what is on disk
// now; the editor takes its file from the folder.
async function openVehicleAgain() {
    const folder = vehicleFolder();
    await openFolder(PageInterface.folders.vehicle, await listHandle(folder.handle));
}
