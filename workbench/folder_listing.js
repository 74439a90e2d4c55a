// A folder as the page lists it and reads it: its listing from a folder
// button, a drop or a handle (names, and for each file a way to get it),
// and the sizes and byte ranges the check asks for, read round by round;
// and the browser's refusals in the author's words.
import { PageInterface } from 'page-interface';
import { withBytes, withText } from './page_common.js';

// By PageInterface.folders code: { name, names, files, handle } for an open
// folder, each file a function that answers its File (null for a
// subfolder), in the order the engine was given them; handle: the folder's
// handle, where the browser gave one, else null. A File is asked for only when the check
// needs its size or bytes: the browser asks the system for each.
export const openFolders = [null, null];

// A file's bytes, by its handle.
export const bytesOfHandle = async (handle) => new Uint8Array(await (await handle.getFile()).arrayBuffer());

// A file's bytes in the folder now; null where there is no such name.
export async function bytesIn(directory, name) {
    try {
        return await bytesOfHandle(await directory.getFileHandle(name));
    } catch (failure) {
        if (failure.name === 'NotFoundError')
            return null;
        throw failure;
    }
}

// A step's failure where the system raised none, in the author's words.
export class Refused extends Error {}
export const nameTaken = () => new Refused('a file of that name is there already');

// What went wrong, in the author's words, as the program words the system's errors.
export function problemOf(failure) {
    if (failure instanceof Refused)
        return failure.message;
    const notAllowed = 'the browser was not allowed to write into the folder';
    const problems = {
        NotAllowedError: notAllowed,
        SecurityError: notAllowed,
        NoModificationAllowedError: 'the folder cannot be written (a simulator under Program Files is kept from ' +
            'changes; copy the vehicle folder somewhere of your own, or use Save as)',
        QuotaExceededError: 'the disk is full',
        NotFoundError: 'the file or its folder is no longer there',
        TypeMismatchError: 'a folder of that name is there',
    };
    return problems[failure.name] || failure.message || String(failure);
}

// A listing from a folder button: each file with its path below the folder;
// the folder's own files, and its subfolders by name.
export function listPicked(fileList) {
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
export async function listHandle(directory) {
    const entries = [];
    for await (const [name, handle] of directory.entries())
        entries.push({ name, file: handle.kind === 'file' ? () => handle.getFile() : null });
    return { name: directory.name, entries, handle: directory };
}

// Gives the engine a folder's listing.
export function giveListing(engine, which, listing) {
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
export async function giveWanted(engine) {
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
// A drop anywhere on the page but the editors: a folder, or several files.
// The browser gives the items' handles only while the drop is handled, so
// they are asked for before anything is awaited.
export async function droppedListing(dataTransfer) {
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
