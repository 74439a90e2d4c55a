// Saving into the vehicle folder, where the browser lets the page write it
// (a folder opened by its handle): the editor's file written under the
// plug-in's settings file name, its old bytes kept beside it under the name
// the engine gives, and the renames the check's sure fixes name, each only
// to a free name. Nothing is replaced that changed on disk since the page
// read it: the author chooses. Where the browser cannot write folders, Save
// downloads the file and the page says where it goes.
/* global byId, fields, editors, PageInterface, theChecker, withText, savedBytes, textOf, vehicleFolder,
   openVehicleAgain, showFile, showStale, check, fix, inFolder */
'use strict';

const saving = {
    base: null,    // the settings file's bytes as the page read them from the folder; null: it was not there
    renames: [],   // { from, to }: the renames that Fix queued for Save
    onDisk: null,  // where the file changed behind the page's back: its bytes now
};
const saveInto = byId('save-into');
const saveSaid = byId('save-said');
const conflict = byId('save-conflict');

// Whether Save can write into the open vehicle folder.
function canWriteFolder() {
    const folder = vehicleFolder();
    return folder !== null && folder.handle !== null;
}

// The folder's settings file as the page read it when it opened the folder.
function folderRead(bytes) {
    saving.base = bytes;
    saving.renames = [];
    conflict.hidden = true;
    const folder = vehicleFolder();
    saveInto.hidden = !canWriteFolder();
    saveInto.textContent = 'Save into ' + (folder ? folder.name : '');
}

function sameBytes(a, b) {
    return a === null || b === null ? a === b : a.length === b.length && a.every((byte, i) => byte === b[i]);
}

async function settingsName() {
    const engine = await theChecker();
    return engine.UTF8ToString(engine._veltrand_folder_settings_name()) || editors.names.ini;
}

// A file's bytes in the folder now; null where there is no such file.
async function bytesIn(directory, name) {
    try {
        const file = await (await directory.getFileHandle(name)).getFile();
        return new Uint8Array(await file.arrayBuffer());
    } catch (failure) {
        if (failure.name === 'NotFoundError' || failure.name === 'TypeMismatchError')
            return null;
        throw failure;
    }
}

// Whether a name is taken in the folder, as the system compares names (on
// Windows, whatever the case of its letters).
async function isTaken(directory, name) {
    try {
        await directory.getFileHandle(name);
        return true;
    } catch (failure) {
        if (failure.name === 'NotFoundError')
            return false;
        if (failure.name === 'TypeMismatchError')
            return true;  // a folder of that name
        throw failure;
    }
}

// Writes a file under a name that must be free, never over another.
async function writeNewFile(directory, name, bytes) {
    if (await isTaken(directory, name))
        throw new DOMException(name + ' is already there', 'InvalidModificationError');
    const writable = await (await directory.getFileHandle(name, { create: true })).createWritable();
    try {
        await writable.write(bytes);
        await writable.close();
    } catch (failure) {
        await writable.abort().catch(() => {});
        await directory.removeEntry(name).catch(() => {});
        throw failure;
    }
}

// Renames a file to a free name: by the browser's own move where it has
// one, else by writing the new name and then removing the old.
async function rename(directory, from, to) {
    const handle = await directory.getFileHandle(from);
    if (handle.move) {
        await handle.move(to);
    } else {
        await writeNewFile(directory, to, new Uint8Array(await (await handle.getFile()).arrayBuffer()));
        await directory.removeEntry(from);
    }
}

// The name the engine keeps the old bytes under, given the folder's names now.
async function backupName(directory, name) {
    const names = [];
    for await (const listed of directory.keys())
        names.push(listed);
    const engine = await theChecker();
    return withText(engine, name, (named) => withText(engine, names.join('\n'),
        (listed) => engine.UTF8ToString(engine._veltrand_backup_name(named, listed))));
}

// Thrown where the file changed on disk since the page read it.
class ChangedOnDisk extends Error {
    constructor(bytes) {
        super('changed on disk');
        this.bytes = bytes;
    }
}

// Writes the editor's file over the settings file whose bytes are expected
// to be base, its old bytes kept beside it. The browser writes beside the
// file and replaces it on close; just before, the file is read again.
// Answers what was done, in the author's words.
async function writeSettings(directory, name, base) {
    const now = await bytesIn(directory, name);
    if (!sameBytes(now, base))
        throw new ChangedOnDisk(now);
    const bytes = savedBytes();
    if (sameBytes(now, bytes))
        return name + ' was already as in the editor.';
    const backup = now === null ? null : await backupName(directory, name);
    if (backup !== null)
        await writeNewFile(directory, backup, now);
    let writable = null;
    try {
        writable = await (await directory.getFileHandle(name, { create: true })).createWritable();
        await writable.write(bytes);
        const again = await bytesIn(directory, name);
        if (!sameBytes(again, now === null ? new Uint8Array(0) : now))
            throw new ChangedOnDisk(again);
        await writable.close();
    } catch (failure) {
        if (writable !== null)
            await writable.abort().catch(() => {});
        if (backup !== null)
            await directory.removeEntry(backup).catch(() => {});
        else if (now === null)
            await directory.removeEntry(name).catch(() => {});
        throw failure;
    }
    return backup === null ? 'Wrote ' + name + '.' : 'Wrote ' + name + '; the file as it was is kept as ' + backup + '.';
}

// Why a save failed, in the author's words.
function whyNot(failure) {
    if (failure.name === 'NotAllowedError' || failure.name === 'SecurityError')
        return 'The browser was not allowed to write into the folder.';
    if (failure.name === 'NoModificationAllowedError' || failure.name === 'InvalidModificationError')
        return 'The folder cannot be written (a simulator under Program Files is kept from changes; copy the ' +
            'vehicle folder somewhere of your own, or use Save as).';
    return 'The save failed: ' + (failure.message || String(failure)) + '.';
}

// Save into the folder. base: the settings file's bytes the save may
// replace; by default those the page read when it opened the folder.
async function saveIntoFolder(base = saving.base) {
    const folder = vehicleFolder();
    const directory = folder.handle;
    const done = [];
    conflict.hidden = true;
    saveSaid.textContent = 'Saving into ' + folder.name + '…';
    try {
        if (directory.requestPermission && await directory.requestPermission({ mode: 'readwrite' }) !== 'granted')
            throw new DOMException('refused', 'NotAllowedError');
        const name = await settingsName();
        for (const { from, to } of saving.renames) {
            if (await isTaken(directory, to)) {
                done.push(from + ' was not renamed: there is a file named ' + to + ' already, and both are kept.');
            } else {
                await rename(directory, from, to);
                done.push('Renamed ' + from + ' to ' + to + '.');
            }
        }
        saving.renames = [];
        done.push(await writeSettings(directory, name, base));
        await openVehicleAgain();
        saveSaid.textContent = done.join(' ') + ' The check above is of the folder as it is now.';
    } catch (failure) {
        const before = done.length === 0 ? ' Nothing was changed.' : ' Done before that: ' + done.join(' ');
        if (failure instanceof ChangedOnDisk) {
            await showConflict(await settingsName(), failure.bytes, before);
            return;
        }
        saveSaid.textContent = whyNot(failure) + before + ' ' + byId('save-settings').textContent +
            ' still downloads the file.';
    }
}

// The file changed on disk behind the page's back: both texts, and the
// author's choice.
async function showConflict(name, bytes, before) {
    const engine = await theChecker();
    saveSaid.textContent = '';
    byId('conflict-said').textContent = (bytes === null ? name + ' was removed from the folder' :
        name + ' changed in the folder') + ' since the page read it, so it was not replaced.' + before +
        ' Keep which one?';
    byId('conflict-disk').textContent = bytes === null ? '(no file)' : textOf(engine, bytes);
    byId('conflict-editor').textContent = fields.ini.value;
    conflict.hidden = false;
    saving.onDisk = bytes;
    byId('conflict-mine').focus();
}

// A sure rename, queued for Save. Where it gives the plug-in its settings
// file and there is none yet, the editor takes that file.
async function queueRename(problem) {
    if (!saving.renames.some(({ from }) => from === problem.file))
        saving.renames.push({ from: problem.file, to: problem.rename });
    if (problem.rename === await settingsName() && saving.base === null && fields.ini.value === '') {
        const folder = vehicleFolder();
        const bytes = new Uint8Array(await (await (await folder.handle.getFileHandle(problem.file)).getFile())
            .arrayBuffer());
        saving.base = bytes;
        await showFile('ini', bytes, problem.rename, inFolder(folder, problem.rename));
        editors.edited.ini = true;
        showStale();
        check();
    }
    saveSaid.textContent = saving.renames.map(({ from, to }) =>
        saveInto.textContent + ' renames ' + from + ' to ' + to + '.').join(' ');
}

// Fix all: the renames first, as one may bring the settings file into the
// editor, then the editor's fixes.
async function fixAll(renames) {
    if (canWriteFolder()) {
        for (const problem of renames)
            await queueRename(problem);
    }
    await fix(PageInterface.fixAll);
}

// Where Save downloads: where the file goes, and what it replaces.
function sayWhereDownloadsGo() {
    const name = editors.names.ini;
    const folder = vehicleFolder();
    const into = folder !== null && folder.name !== '' ? 'the folder ' + folder.name : 'the vehicle folder';
    const copy = name.replace(/(\.[^.]*)?$/, (extension) => ' (1)' + extension);
    saveSaid.textContent = 'Your browser saves ' + name + ' in your Downloads folder. Move it into ' + into +
        (folder === null || saving.base !== null ? ', replacing the ' + name + ' there' : '') + '. If the browser ' +
        'named it ' + copy + ', rename it ' + name + '.';
}

saveInto.addEventListener('click', () => saveIntoFolder());
byId('conflict-mine').addEventListener('click', () => saveIntoFolder(saving.onDisk));
byId('conflict-theirs').addEventListener('click', async () => {
    conflict.hidden = true;
    await openVehicleAgain();
    saveSaid.textContent = 'The editor holds the file from the folder.';
});
