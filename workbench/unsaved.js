// No edit is lost: while the settings editor differs from what was last
// opened or saved, opening another folder or file, or following a link
// into the page, asks first (Save into the folder, Download, Discard or
// Stay), and closing or reloading the tab is guarded by the browser's own
// question. Discarded edits come back with "Bring back my edits" until the
// next edit.
import { based, byId, fields, opened } from './page_common.js';
import { keepLink } from './link.js';
import { editors, check } from './editors.js';
import { writingNow } from './plan_runner.js';
import { canWriteFolder, saveIntoFolder, saveInto } from './save.js';
import { showStale } from './cab.js';

const unsaved = byId('unsaved');
const bringBack = byId('bring-back');
// The editor's text as last opened or saved.
let kept = fields.ini.value;
// The editor as it was when its edits were discarded, until the next edit.
let discarded = null;

// The editor's text is now what was opened or saved.
export function markKept() {
    kept = fields.ini.value;
}

export function unsavedEdits() {
    return fields.ini.value !== kept;
}

// Whether the page may go on: nothing is unsaved, or the author chose to
// save, download or discard the edits.
export function askFirst() {
    if (!unsavedEdits())
        return Promise.resolve(true);
    byId('unsaved-save').hidden = !canWriteFolder();
    byId('unsaved-save').textContent = saveInto.textContent;
    unsaved.returnValue = '';
    unsaved.showModal();
    return new Promise((resolve) => {
        unsaved.addEventListener('close', () => resolve(chosen(unsaved.returnValue)), { once: true });
    });
}

async function chosen(choice) {
    if (choice === 'save') {
        await saveIntoFolder();
        return !unsavedEdits();
    }
    if (choice === 'download') {
        byId('save-settings').click();
        return true;
    }
    if (choice === 'discard') {
        discarded = { text: fields.ini.value, bytes: opened.ini, base: based.ini, name: editors.names.ini,
            known: editors.known.ini,
            line: byId('ini-opened-as').textContent, save: byId('save-settings').textContent };
        bringBack.hidden = false;
        return true;
    }
    return false;  // Stay, or the question closed with Escape
}

for (const [id, choice] of [['unsaved-save', 'save'], ['unsaved-download', 'download'],
    ['unsaved-discard', 'discard'], ['unsaved-stay', 'stay']])
    byId(id).addEventListener('click', () => unsaved.close(choice));

// The next edit: discarded edits are gone for good.
export function forgetDiscarded() {
    discarded = null;
    bringBack.hidden = true;
}

bringBack.addEventListener('click', () => {
    const { text, bytes, base, name, known, line, save } = discarded;
    forgetDiscarded();
    fields.ini.value = text;
    opened.ini = bytes;
    based.ini = base;
    editors.names.ini = name;
    editors.known.ini = known;
    editors.edited.ini = true;
    byId('ini-opened-as').textContent = line;
    byId('save-settings').textContent = save;
    showStale();
    keepLink();
    check();
});

window.addEventListener('beforeunload', (event) => {
    if (unsavedEdits() || writingNow()) {
        event.preventDefault();
        event.returnValue = '';  // the browsers that ask only where a value is set
    }
});
