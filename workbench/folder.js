// The vehicle folder, and the simulator's: opened with a folder button or
// dropped on the page, listed (names and sizes), and read only where the
// check asks, range by range (folder_listing.js), so that thousands of
// sounds and pictures are never opened. The check itself is the program's,
// in the engine; the files it reads go to the editors. Where the browser
// lets the page keep a folder's handle (the folder picker, a dropped
// folder), save.js can write into it. Opening another folder over unsaved
// edits asks first (unsaved.js).
import { PageInterface } from 'page-interface';
import { forgetWhatWasDone, based, byId, fields, opened, atsOn, withBytes, withEach } from './page_common.js';
import { keepLink } from './link.js';
import { showVerdict } from './report.js';
import { check, showFile, editors, editorBytes, theChecker } from './editors.js';
import { giveListing, giveWanted, listHandle, listPicked, droppedListing, openFolders } from './folder_listing.js';
import { folderRead, saving } from './save.js';
import { showOffer } from './install.js';
import { askFirst, markKept, unsavedEdits } from './unsaved.js';
import { showStale, loadCab } from './cab.js';

// Whether each editor has taken its folder's file since the folder opened.
const taken = { ini: false, ats: false };
const editorOf = (which) => (which === PageInterface.folders.vehicle ? 'ini' : 'ats');

// The editors' text stands in for the files they hold, once edited; the
// settings editor's, where it took a file Save renames, in that file's place.
function giveEdits(engine) {
    withEach(engine, [saving.held || ''], (name) => engine._veltrand_folder_edited_from(name));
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
export async function checkFolders(engine, said, unit) {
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

export function isFolderOpen() {
    return openFolders[PageInterface.folders.vehicle] !== null;
}

// A listed file's bytes, whole.
async function bytesOf(folder, entry) {
    return new Uint8Array(await (await folder.files[entry]()).arrayBuffer());
}

// A file of an open folder as the check names it: in its folder.
export const inFolder = (folder, name) => (folder.name !== '' ? folder.name + '/' + name : name);

// After the first check of a folder: the editors take the files the check
// read, under their own names.
export async function takeFolderFiles(engine) {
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
            markKept();
            opened.ini = null;
            based.ini = null;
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
// reads it, the editors take its files, and the cab runs them. again: the
// same folder read again after the page wrote in it; keepEditor: its
// editor keeps the author's text. What a save, an install or an update
// said of another folder goes.
export async function openFolder(which, listing, keepEditor = false, again = false) {
    if (!again)
        forgetWhatWasDone();
    const engine = await theChecker();
    giveListing(engine, which, listing);
    const field = editorOf(which);
    if (!keepEditor) {
        taken[field] = false;
        editors.edited[field] = false;
    }
    const files = listing.entries.filter(({ file }) => file !== null).length;
    const counted = (count, what) => count + ' ' + what + (count === 1 ? '' : 's');
    // Each folder has its line: opening one leaves the other's.
    const vehicle = which === PageInterface.folders.vehicle;
    byId(vehicle ? 'folder-opened' : 'simulator-opened').textContent = 'Open: ' + (vehicle ? 'the vehicle folder ' :
        'the simulator\'s folder ') + (listing.name || '(loose files)') + ', ' + counted(files, 'file') + ', ' +
        counted(listing.entries.length - files, 'folder') + '. Only what the check needs is read.';
    await check();
    showOffer();
    showVerdict();
    await loadCab();
    showStale();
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
        if (which === PageInterface.folders.vehicle && !await askFirst())
            return;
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
    if (listing.entries.length > 0 && await askFirst())
        await openFolder(PageInterface.folders.vehicle, listing);
});

export function vehicleFolder() {
    return openFolders[PageInterface.folders.vehicle];
}

// Lists the vehicle folder again from its handle and checks what is on disk
// now, after the page wrote in it; the editor takes its file from the folder, unless it holds edits not
// saved and keepEdits says to keep them (an install or update, which
// writes no settings file the author was editing).
// The library's row of the folder, where it has one, is checked again.
export async function openVehicleAgain(keepEdits = false) {
    const folder = vehicleFolder();
    await openFolder(PageInterface.folders.vehicle, await listHandle(folder.handle), keepEdits && unsavedEdits(), true);
    document.dispatchEvent(new CustomEvent('vehicle-written', { detail: folder.handle }));
}
