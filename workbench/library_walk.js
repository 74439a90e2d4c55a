// A library of vehicles as the page walks it: its folders, whatever gave
// them (a folder's handle from the folder picker or a drop, a dropped
// folder's entry where the browser gives no handles, or the files of a
// folder button), each listed only when the walk comes to it, so that rows
// show before the last of a large library is listed; and each folder
// checked by the engine, reading only the bytes its check asks for.
/* global PageInterface, withEach, withBytes */
'use strict';

// A folder of the walk: its name, its handle where the browser gave one
// (else null), and list(), which answers its files (each { name, file },
// file() answering its File) and its subfolders, folders of the walk too.
function handleFolder(handle) {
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

function entryFolder(directory) {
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
function fileListFolder(fileList) {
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

// Walks every folder below root, several listed at once, the shallowest
// first: vehicle folders lie a level or two below the library, their
// textures and sounds, most of its files, below them, so that every
// vehicle's row shows long before the walk has listed the last of those;
// visit(folder, path, listing) for each, path as the author would write it
// from the library's own name; unreadable(path, failure) for a folder that
// cannot be listed or lies deeper than a walk goes (a link that loops),
// or whose check cannot read its files, each of which harms nothing else,
// and where the walk meets more folders than it takes. While a folder's
// check reads its files, no new listing starts, so that its row shows soon.
// Stops going further once stopped() is true.
async function walkLibrary(root, visit, unreadable, stopped) {
    const MostAtOnce = 16;  // listings in flight: the browser lists faster with many
    const waiting = [];  // by depth: the folders waiting for their listing
    let listing = 0;
    let checking = 0;
    const wake = () => {
        for (let depth = 0; depth < waiting.length && listing < MostAtOnce && checking === 0;) {
            if (waiting[depth].length === 0) {
                ++depth;
                continue;
            }
            ++listing;
            waiting[depth].shift()();
        }
    };
    const turn = (depth) => new Promise((resolve) => {
        while (waiting.length <= depth)
            waiting.push([]);
        waiting[depth].push(resolve);
        wake();
    });
    const { mostDepth, mostFolders } = PageInterface.library;
    let walked = 0;
    async function walk(folder, path, depth) {
        if (stopped())
            return;
        if (depth > mostDepth) {
            unreadable(path, new Error('it lies more than ' + mostDepth + ' folders deep'));
            return;
        }
        if (walked++ === mostFolders)
            unreadable(path, new Error('the walk ends here: the library holds more than ' + mostFolders + ' folders'));
        if (walked > mostFolders)
            return;
        await turn(depth);
        let found = null;
        try {
            if (!stopped())
                found = await folder.list();
        } catch (failure) {
            unreadable(path, failure);
        } finally {
            --listing;
            wake();
        }
        if (found === null)
            return;
        ++checking;
        try {
            await visit(folder, path, found);
        } catch (failure) {
            unreadable(path, failure);  // a folder whose files went or were refused: its row, and the walk goes on
        } finally {
            --checking;
            wake();
        }
        await Promise.all(found.folders.map((sub) => walk(sub, path + '/' + sub.name, depth + 1)));
    }
    await walk(root, root.name, 0);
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

// The engine's check of one folder of the library, numbered id: answers
// its rows (none where it holds no Veltrand) and the bytes it read.
async function checkLibraryFolder(engine, id, path, { files, folders }) {
    const MostRounds = 20;  // a DLL takes five; this bounds a folder gone wrong
    const names = (list) => list.map(({ name }) => name).join('\n');
    withEach(engine, [path, names(files), names(folders)], (shown, listed, subfolders) =>
        engine._veltrand_library_folder(id, shown, listed, subfolders));
    let read = 0;
    try {
        for (let round = 0; round < MostRounds; ++round) {
            const status = engine._veltrand_library_check(id);
            if (status === PageInterface.noRow)
                return { rows: [], read };
            if (status !== PageInterface.folderIncomplete)
                return { rows: JSON.parse(engine.UTF8ToString(engine._veltrand_library_rows(id))), read };
            read += await giveLibraryWanted(engine, id, files);
        }
        throw new Error(path + ' could not be read');
    } finally {
        engine._veltrand_library_done(id);
    }
}
