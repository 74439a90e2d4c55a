// The vehicle folder, and the simulator's: opened with a folder button or
// dropped on the page, listed (names and sizes), and read only where the
// check asks, range by range, so that thousands of sounds and pictures are
// never opened. The check itself is the program's, in the engine.
/* global byId, fields, opened, atsOn, encoder, PageInterface, check, showOpened, keepLink, showStale */
'use strict';

// By PageInterface.folders code: { name, names, files } for an open folder,
// each file a function that answers its File (null for a subfolder), in the
// order the engine was given them. A File is asked for only when the check
// needs its size or bytes: the browser asks the system for each.
const openFolders = [null, null];
// What the editors hold from the folders: the settings file's name, and for
// each editor, whether it has taken its folder's file yet, and whether the
// author has edited it since. The editor of each folder's file:
const folderFiles = { settingsName: '', loaded: { ini: false, ats: false }, edited: { ini: false, ats: false } };
const editorOf = (which) => (which === PageInterface.folders.vehicle ? 'ini' : 'ats');

// Bytes in the engine's memory for the time of a call.
function withBytes(engine, bytes, use) {
    const pointer = engine._malloc(Math.max(1, bytes.length));
    try {
        engine.HEAPU8.set(bytes, pointer);
        return use(pointer);
    } finally {
        engine._free(pointer);
    }
}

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
    return { name, entries };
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
    return { name: directory.name, entries };
}

// Gives the engine a folder's listing.
function giveListing(engine, which, listing) {
    withText(engine, listing.name, (name) => engine._veltrand_folder_open(which, name));
    const SizeLeftOut = -1;
    for (const { name, file } of listing.entries)
        withText(engine, name, (text) => engine._veltrand_folder_entry(which, text, file ? SizeLeftOut : 0,
            file ? PageInterface.entries.file : PageInterface.entries.folder));
    openFolders[which] = { name: listing.name, names: listing.entries.map(({ name }) => name),
        files: listing.entries.map(({ file }) => file) };
}

// The lines of what the engine wants, each as numbers.
function wantedOf(text) {
    return text.split('\n').filter((line) => line !== '').map((line) => line.split(' ').map(Number));
}

// Reads what the last check wanted, sizes and bytes, and gives it to the engine.
async function giveWanted(engine) {
    const sizes = await Promise.all(wantedOf(engine.UTF8ToString(engine._veltrand_folder_wanted_sizes()))
        .map(async ([which, entry]) => ({ which, entry, size: (await openFolders[which].files[entry]()).size })));
    for (const { which, entry, size } of sizes)
        engine._veltrand_folder_size(which, entry, size);
    const read = await Promise.all(wantedOf(engine.UTF8ToString(engine._veltrand_folder_wanted()))
        .map(async ([which, entry, offset, length]) => {
            const file = await openFolders[which].files[entry]();
            const bytes = new Uint8Array(await file.slice(offset, offset + length).arrayBuffer());
            return { which, entry, offset, length, bytes };
        }));
    for (const { which, entry, offset, length, bytes } of read)
        withBytes(engine, bytes, (pointer) =>
            engine._veltrand_folder_give(which, entry, offset, length, pointer, bytes.length));
}

// The editors' text stands in for the files they hold, once edited.
function giveEdits(engine, settingsBytes) {
    for (const which of [PageInterface.folders.vehicle, PageInterface.folders.simulator]) {
        const field = editorOf(which);
        const bytes = settingsBytes(field);
        if (folderFiles.edited[field] && (field !== 'ats' || atsOn.checked))
            withBytes(engine, bytes, (pointer) => engine._veltrand_folder_edit(which, pointer, bytes.length));
        else
            engine._veltrand_folder_edit(which, 0, -1);
    }
}

// The program's check of the open folders, round by round until every byte
// it wants is at hand. Answers the exit status.
async function checkFolders(engine, said, unit, settingsBytes) {
    const MostRounds = 20;  // a DLL takes five; this bounds a page gone wrong
    giveEdits(engine, settingsBytes);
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

// After the first check of a folder: the editors take the files the check
// read, under their own names.
async function takeFolderFiles(engine) {
    const vehicle = openFolders[PageInterface.folders.vehicle];
    if (!folderFiles.loaded.ini) {
        folderFiles.loaded.ini = true;
        folderFiles.settingsName = engine.UTF8ToString(engine._veltrand_folder_settings_name());
        const entry = engine._veltrand_folder_settings_entry();
        if (entry >= 0) {
            showOpened('ini', await bytesOf(vehicle, entry), folderFiles.settingsName);
        } else if (folderFiles.settingsName !== '') {
            fields.ini.value = '';
            opened.ini = null;
            byId('ini-opened-as').textContent = folderFiles.settingsName + ' is not in the folder yet: type it ' +
                'here, and Save writes it.';
        }
        const name = folderFiles.settingsName || PageInterface.paths.settingsName;
        byId('settings-label').textContent = name + ', beside the plug-in';
        byId('save-settings').textContent = 'Save as ' + name;
    }
    const simulator = openFolders[PageInterface.folders.simulator];
    if (simulator && !folderFiles.loaded.ats) {
        folderFiles.loaded.ats = true;
        const ats = engine._veltrand_folder_ats_entry();
        if (ats >= 0) {
            showOpened('ats', await bytesOf(simulator, ats), simulator.names[ats]);
            atsOn.checked = true;
        }
    }
    keepLink();
    showStale();
}

// A listed file's bytes, whole.
async function bytesOf(folder, entry) {
    return new Uint8Array(await (await folder.files[entry]()).arrayBuffer());
}

// Opens a vehicle folder (or the simulator's) from a listing.
async function openFolder(which, listing, engine) {
    giveListing(engine, which, listing);
    folderFiles.loaded[editorOf(which)] = false;
    folderFiles.edited[editorOf(which)] = false;
    const files = listing.entries.filter(({ file }) => file !== null).length;
    const counted = (count, what) => count + ' ' + what + (count === 1 ? '' : 's');
    byId('folder-opened').textContent = 'Opened the ' + (which === PageInterface.folders.vehicle ? 'vehicle' :
        'simulator\'s') + ' folder ' + (listing.name || '(loose files)') + ': ' + counted(files, 'file') + ', ' +
        counted(listing.entries.length - files, 'folder') + '. Only what the check needs is read.';
    await check();
}

// A drop anywhere on the page but the editors: a folder, or several files.
async function droppedListing(dataTransfer) {
    const items = Array.from(dataTransfer.items || []);
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    if (entries.length === 1 && entries[0] && entries[0].isDirectory)
        return listDropped(entries[0]);
    return { name: '', entries: Array.from(dataTransfer.files).map((file) => ({ name: file.name,
        file: () => Promise.resolve(file) })) };
}
