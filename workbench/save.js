// Saving into the vehicle folder, where the browser lets the page write it
// (a folder opened by its handle). The engine plans the save as the
// program plans its fixes (check/writes/write_plan.h): the editor's file under the
// plug-in's settings file name, the old one kept beside it, and the renames
// Fix queued; plan_runner.js carries the plan out. A file that changed on
// disk since the page read it is not replaced: the author chooses. Where
// the browser cannot write folders, Save downloads the file and the page
// says where it goes.
import { PageInterface } from 'page-interface';
import { byId, fields, withEach } from './page_common.js';
import { element } from './findings.js';
import { editors, theChecker, textOf, settingsBytes, showFile, check } from './editors.js';
import { fix } from './editor_fixes.js';
import { bytesOfHandle, problemOf } from './folder_listing.js';
import { vehicleFolder, openVehicleAgain, inFolder } from './folder.js';
import { planAndRun } from './plan_runner.js';
import { markKept } from './unsaved.js';

export const saving = {
    held: null,    // the name of the file the editor took in for a rename Fix queued; null: the settings file's
    base: null,    // the editor's file as the page read it from the folder; null: it was not there
    renames: [],   // { from, to, bytes }: the renames Fix queued for Save, each file's bytes as then
    onDisk: null,  // where the file changed behind the page's back: its bytes now
};
export const saveInto = byId('save-into');
const saveSaid = byId('save-said');
const conflict = byId('save-conflict');

// Whether Save can write into the open vehicle folder.
export function canWriteFolder() {
    const folder = vehicleFolder();
    return folder !== null && folder.handle !== null;
}

// The folder's settings file as the page read it when it opened the folder.
export function folderRead(bytes) {
    Object.assign(saving, { held: null, base: bytes, renames: [] });
    conflict.hidden = true;
    const folder = vehicleFolder();
    saveInto.hidden = !canWriteFolder();
    saveInto.textContent = 'Save into ' + (folder ? folder.name : '');
}

async function settingsName() {
    const engine = await theChecker();
    return engine.UTF8ToString(engine._veltrand_folder_settings_name()) || editors.names.ini;
}

// Gives the engine what a save plans from: the folder's names as listed,
// the plug-in's settings file's name and the renames Fix queued; calls plan
// with the editor's file, its bytes as read (base) and as edited, and
// answers what plan answers.
async function planned(engine, names, base, plan) {
    const settings = await settingsName();
    withEach(engine, [names.join('\n'), settings], (listed, name) => engine._veltrand_save_begin(listed, name));
    for (const { from, to, bytes } of saving.renames)
        withEach(engine, [from, to, bytes], (...given) => engine._veltrand_save_rename(...given, bytes.length));
    const edited = savedBytes();
    const read = base === null ? PageInterface.noFile : base.length;
    return JSON.parse(withEach(engine, [saving.held || settings, base || new Uint8Array(0), edited],
        (held, bytes, editor) => engine.UTF8ToString(plan(held, bytes, read, editor, edited.length))));
}

// The engine's plan of the save, once the browser lets the page write.
// base: the editor's file as the page read it, or null.
async function planSave(engine, directory, base) {
    if (directory.requestPermission && await directory.requestPermission({ mode: 'readwrite' }) !== 'granted')
        throw new DOMException('refused', 'NotAllowedError');
    const names = [];
    for await (const name of directory.keys())
        names.push(name);
    return planned(engine, names, base, engine._veltrand_save_plan);
}

// What Save into the folder would do now, as the engine plans it against
// the folder as the page listed it: listed as "to do on Save" until Save
// makes it, while the report speaks of the folder as it is.
export async function showToDo() {
    const list = byId('to-do-list');
    const folder = vehicleFolder();
    const engine = await theChecker();
    const toDo = canWriteFolder() ? await planned(engine, folder.names, saving.base,
        (...given) => engine._veltrand_save_to_do(...given)) : [];
    list.replaceChildren(...toDo.map((line) => element('li', line)));
    byId('to-do').hidden = toDo.length === 0;
}

// Whether Save renames that file of the folder, as Fix queued.
export const isQueued = (name) => saving.renames.some(({ from }) => from === name);

// Save into the folder. base: the settings file's bytes the save may
// replace; by default those the page read when it opened the folder.
export async function saveIntoFolder(base = saving.base) {
    const folder = vehicleFolder();
    const directory = folder.handle;
    conflict.hidden = true;
    saveSaid.textContent = 'Saving into ' + folder.name + '…';
    const stillDownloads = ' ' + byId('save-settings').textContent + ' still downloads the file.';
    const engine = await theChecker();
    const done = await planAndRun(engine, directory, () => planSave(engine, directory, base)).catch((failure) => {
        saveSaid.textContent = 'The save failed: ' + problemOf(failure) + '. Nothing was changed.' + stillDownloads;
        return null;
    });
    if (done === null)
        return;
    const { plan, said, made, failed } = done;
    if (failed?.choose) {
        await showConflict(failed.file.shown, failed.disk, said.join(' '), plan.left);
        return;
    }
    if (made > 0)
        await openVehicleAgain();
    // Whether the check above is of the folder or of the editor, its verdict
    // says, as long as it stands.
    saveSaid.textContent = [plan.left, ...said, failed?.said].filter(Boolean).join(' ') +
        (failed || made === 0 ? stillDownloads : '');
}

// The file changed on disk behind the page's back: both texts, and the
// author's choice; before, the words of the files the save made, and left,
// of those it left alone.
async function showConflict(name, bytes, before, left) {
    const engine = await theChecker();
    saveSaid.textContent = '';
    byId('conflict-said').textContent = name + (bytes === null ? ' was removed from the folder' :
        ' changed in the folder') + ' since the page read it, so it was not replaced.' +
        (before ? ' Done before that: ' + before : ' Nothing was changed.') + (left && ' ' + left) +
        ' Keep which one?';
    byId('conflict-disk').textContent = bytes === null ? '(no file)' : textOf(engine, bytes);
    byId('conflict-editor').textContent = fields.ini.value;
    conflict.hidden = false;
    saving.onDisk = bytes;
    byId('conflict-mine').focus();
}

// A sure rename, queued for Save with the file's bytes as they are now.
// Where it gives the plug-in its settings file and there is none yet, the
// editor takes that file, for Save to write under its new name; the check
// stays of the folder as it is until then.
export async function queueRename(problem) {
    const folder = vehicleFolder();
    if (!isQueued(problem.file)) {
        const bytes = await bytesOfHandle(await folder.handle.getFileHandle(problem.file));
        saving.renames.push({ from: problem.file, to: problem.rename, bytes });
        if (problem.rename === await settingsName() && saving.base === null && fields.ini.value === '') {
            Object.assign(saving, { held: problem.file, base: bytes });
            await showFile('ini', bytes, problem.rename, inFolder(folder, problem.file));
            byId('ini-opened-as').textContent = 'Open: ' + inFolder(folder, problem.file) + ', which Save renames ' +
                problem.rename + '.';
        }
    }
    await check();
}

// Fix all: the renames first, as one may bring the settings file into the
// editor, then the editor's fixes.
export async function fixAll(renames) {
    if (canWriteFolder()) {
        for (const problem of renames)
            await queueRename(problem);
    }
    await fix(PageInterface.fixAll);
}

// The settings file as it would be saved: as opened, or as typed with the
// line ends Windows' own editors write.
export function savedBytes() {
    return settingsBytes('ini');
}

byId('save-settings').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([savedBytes()], { type: 'application/octet-stream' }));
    link.download = editors.names.ini;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    markKept();
    sayWhereDownloadsGo();
});

// Where Save downloads: where the file goes, and what it replaces.
async function sayWhereDownloadsGo() {
    const folder = vehicleFolder();
    const engine = await theChecker();
    const names = folder !== null && folder.names ? folder.names.join('\n') : '';
    const replaces = folder === null || saving.base !== null ? 1 : 0;
    saveSaid.textContent = withEach(engine, [editors.names.ini, folder !== null ? folder.name : '', names],
        (name, into, listed) => engine.UTF8ToString(engine._veltrand_download_words(name, into, replaces, listed)));
}

saveInto.addEventListener('click', () => saveIntoFolder());
byId('conflict-mine').addEventListener('click', () => saveIntoFolder(saving.onDisk));
byId('conflict-theirs').addEventListener('click', async () => {
    conflict.hidden = true;
    await openVehicleAgain();
    saveSaid.textContent = 'The editor holds the file from the folder.';
});
