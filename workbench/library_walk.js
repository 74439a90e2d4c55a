// A library of vehicles as the page walks it: its folders, whatever gave
// them (a folder's handle from the folder picker or a drop, a dropped
// folder's entry where the browser gives no handles, or the files of a
// folder button), each listed only when the walk comes to it, so that rows
// show before the last of a large library is listed; and each folder
// checked by the engine, reading only the bytes its check asks for.
import { PageInterface } from 'page-interface';
import { withEach, withBytes } from './page_common.js';

// A folder of the walk: its name, its handle where the browser gave one
// (else null), and list(), which answers its files (each { name, file },
// file() answering its File) and its subfolders, folders of the walk too.
export function handleFolder(handle) {
    return { name: handle.name, handle, list: async () => {
        const files = [];
        const folders = [];
        for await (const entry of handle.values()) {
            if (entry.kind === 'file')
                files.push({ name: entry.name, file: () => entry.getFile() });
            else
                folders.push(handleFolder(entry));
        }
        return { files, folders };
    } };
}

export function entryFolder(directory) {
    return { name: directory.name, handle: null, list: async () => {
        const reader = directory.createReader();
        const found = [];
        for (let batch; (batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject))).length;)
            found.push(...batch);
        return {
            files: found.filter((entry) => entry.isFile).map((entry) => ({ name: entry.name,
                file: () => new Promise((resolve, reject) => entry.file(resolve, reject)) })),
            folders: found.filter((entry) => entry.isDirectory).map(entryFolder),
        };
    } };
}

// The files of a folder button, each with its path below the folder chosen.
export function fileListFolder(fileList) {
    const node = (name) => ({ name, files: [], children: new Map() });
    let root = null;
    for (const file of fileList) {
        const parts = file.webkitRelativePath.split('/');
        root = root || node(parts[0]);
        let at = root;
        for (const part of parts.slice(1, -1)) {
            if (!at.children.has(part))
                at.children.set(part, node(part));
            at = at.children.get(part);
        }
        at.files.push({ name: file.name, file: () => Promise.resolve(file) });
    }
    const folderOf = ({ name, files, children }) => ({ name, handle: null,
        list: async () => ({ files, folders: Array.from(children.values(), folderOf) }) });
    return root && folderOf(root);
}

// Carries out the engine's walk of a library (library_walk.h): lists the
// folders it asks for, several at once, the shallowest first, since vehicle
// folders lie a level or two below the library and their textures and
// sounds, most of its files, below them; gives each listing to the engine,
// and checks each vehicle folder it names, giving only the bytes the check
// asks for. folders (a Map) takes each folder by the walk's number, for the
// rows that open, update or install it; changed() runs after each folder,
// and read(count) for the bytes read. A folder that cannot be listed, or
// whose files went or were refused, harms nothing else. Starts no listing
// once stopped() is true.
export async function walkLibrary(engine, root, folders, { changed, read, stopped }) {
    const MostAtOnce = 16;  // listings in flight: the browser lists faster with many
    withEach(engine, [root.name], (name) => engine._veltrand_library_start(name));
    folders.clear();
    folders.set(0, root);
    const waiting = [];
    const take = (listing) => {
        for (const { id, parent, index, path } of
            JSON.parse(engine.UTF8ToString(engine._veltrand_library_waiting()))) {
            if (parent >= 0)
                folders.set(id, listing.folders[index]);
            waiting.push({ id, path });
        }
    };
    const visit = async ({ id, path }) => {
        try {
            const listing = await folders.get(id).list();
            const due = listedInEngine(engine, id, path, listing, false);
            take(listing);
            if (due)
                read(await checkLibraryFolder(engine, id, listing.files));
        } catch (failure) {
            withEach(engine, [unreadableBecause(failure)], (problem) => engine._veltrand_library_not_listed(id, problem));
        }
    };
    take(null);
    const running = new Set();
    while (waiting.length > 0 || running.size > 0) {
        while (waiting.length > 0 && running.size < MostAtOnce && !stopped()) {
            const job = visit(waiting.shift()).finally(() => {
                running.delete(job);
                changed();
            });
            running.add(job);
        }
        if (running.size === 0)
            return;
        await Promise.race(running);
    }
}

// Checks a folder of the walk again, after the page wrote in it (a save, an
// install or an update): lists it anew and checks it where the walk says so.
export async function checkLibraryFolderAgain(engine, id, folder, path) {
    try {
        const listing = await folder.list();
        if (listedInEngine(engine, id, path, listing, true))
            await checkLibraryFolder(engine, id, listing.files);
    } catch (failure) {
        withEach(engine, [unreadableBecause(failure)], (problem) => engine._veltrand_library_not_listed(id, problem));
    }
}

// The library as the engine's walk has it now: { rows, summary, status, done }.
export function libraryNow(engine) {
    return JSON.parse(engine.UTF8ToString(engine._veltrand_library_rows()));
}

// Gives the engine a folder's listing; answers whether it is a vehicle
// folder the walk checks.
function listedInEngine(engine, id, path, { files, folders }, again) {
    const names = (list) => list.map(({ name }) => name).join('\n');
    const listed = again ? engine._veltrand_library_relisted : engine._veltrand_library_listed;
    return withEach(engine, [path, names(files), names(folders)], (shown, fileNames, subfolders) =>
        listed(id, shown, fileNames, subfolders)) === 1;
}

// Why the browser could not list a folder, in the author's words.
function unreadableBecause(failure) {
    const problems = {
        NotAllowedError: 'the browser was not allowed to read it',
        SecurityError: 'the browser was not allowed to read it',
        NotFoundError: 'it is no longer there',
    };
    return problems[failure.name] || failure.message || String(failure);
}

// Gives the engine what a folder's check wanted: sizes, and byte ranges of
// files. Answers the bytes read.
async function giveLibraryWanted(engine, id, files) {
    const fields = PageInterface.wanted;
    const at = engine._veltrand_library_wanted(id) / 8;
    const table = engine.HEAPF64.slice(at, at + engine._veltrand_library_wanted_count(id) * fields.count);
    let read = 0;
    for (let row = 0; row < table.length; row += fields.count) {
        const entry = table[row + fields.entry];
        const offset = table[row + fields.offset];
        const file = await files[entry].file();
        if (offset === PageInterface.wantsSize) {
            engine._veltrand_library_size(id, entry, file.size);
            continue;
        }
        const length = table[row + fields.length];
        const bytes = new Uint8Array(await file.slice(offset, offset + length).arrayBuffer());
        read += bytes.length;
        withBytes(engine, bytes, (pointer) =>
            engine._veltrand_library_give(id, entry, offset, length, pointer, bytes.length));
    }
    return read;
}

// The engine's check of a vehicle folder of the walk, numbered id, in
// rounds: each gives the bytes the last one asked for. Answers the bytes
// read.
async function checkLibraryFolder(engine, id, files) {
    const MostRounds = 20;  // a DLL takes five; this bounds a folder gone wrong
    let read = 0;
    for (let round = 0; round < MostRounds; ++round) {
        if (engine._veltrand_library_check(id) !== PageInterface.folderIncomplete)
            return read;
        read += await giveLibraryWanted(engine, id, files);
    }
    throw new Error('its files could not be read');
}
