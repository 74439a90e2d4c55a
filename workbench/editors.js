// The editors of the settings files and the check: files opened or
// dropped (Save is save.js); and the check as the author types, drawn in the report
// (report.js) and marked in the editor (editor_marks.js), its fixes made
// there (editor_fixes.js).
import { PageInterface } from 'page-interface';
import { withModule, withTexts, layOut, encoder } from './instance.js';
import {
    forgetWhatWasDone, based, byId, fields, opened, atsOn, unit, unitCode, withBytes, withText,
} from './page_common.js';
import { keepLink } from './link.js';
import { drawReport, showVerdict } from './report.js';
import { drawMarks } from './editor_marks.js';
import { fixing } from './editor_fixes.js';
import { isFolderOpen, checkFolders, takeFolderFiles } from './folder.js';
import { showToDo } from './save.js';
import { giveReleaseDlls, takeOffer, forgetOffer } from './install.js';
import { askFirst, markKept, forgetDiscarded, unsavedEdits } from './unsaved.js';
import { replay } from './replay.js';
import { threadStart, showStale } from './cab.js';

// What the editors hold: for each, the name of the file it stands for (the
// name Save gives it), the name the author knows it by where it came from a
// file or a folder (empty where it was typed: the engine names the
// editor), and whether the author has edited it since it was opened.
export const editors = {
    defaultName: PageInterface.paths.settingsName,
    names: { ini: PageInterface.paths.settingsName, ats: PageInterface.paths.atsName, scenario: '' },
    known: { ini: '', ats: '', scenario: '' },
    edited: { ini: false, ats: false },
};

// The check loads no module, so one instance serves every check: the
// files are laid out anew in its file system each time, or, with a folder
// open, the folder's listing is kept there.
let checker = null;
let checkerReady = null;  // one engine, whoever asks first, handed out once it holds the release's DLLs

// A settings editor's file: as opened (or as a fix left it); as edited, the
// file it was opened from with the editor's text laid over it, as the
// engine keeps each line the edits left and its line break; or, typed
// anew, with the line breaks Windows' own editors write.
export function settingsBytes(field) {
    if (opened[field] !== null)
        return opened[field];
    const text = fields[field].value;
    const engine = checker?.instance;
    if (based[field] === null || !engine)
        return encoder.encode(text.replace(/\r?\n/g, '\r\n'));
    return withBytes(engine, based[field], (original) => withText(engine, text, (edited) => {
        const at = engine._veltrand_edited(original, based[field].length, edited);
        return engine.HEAPU8.slice(at, at + engine._veltrand_edited_size());
    }));
}

// The settings files as the module finds them: the editor's beside it, and
// ATS.ini in the simulator's folder where it is ticked.
export function settingsFiles() {
    return {
        [PageInterface.paths.settings]: opened.ini === null && fields.ini.value === '' ? null : settingsBytes('ini'),
        [PageInterface.paths.ats]: atsOn.checked ? settingsBytes('ats') : null,
    };
}

export async function theChecker() {
    checkerReady ??= (async () => {
        const made = await withModule({});
        await giveReleaseDlls(made.instance);
        checker = made;
    })();
    await checkerReady;
    return checker.instance;
}

// A file's bytes as the editor shows them: the engine decodes them.
export function textOf(engine, bytes) {
    return withBytes(engine, bytes, (pointer) => engine.UTF8ToString(engine._veltrand_text_of(pointer, bytes.length)));
}

// The editor's file as the engine reads it.
export function editorBytes(field) {
    return settingsBytes(field);
}

// The check of the editors' settings, or of the open folder with the
// editors' text standing in for the files they hold. One at a time, and
// after an edit made while one runs, one more: a check of a folder reads its
// files in rounds.
async function checkNow() {
    try {
        const engine = await theChecker();
        checker.said.length = 0;
        if (isFolderOpen()) {
            await checkFolders(engine, checker.said, unitCode());
            await takeFolderFiles(engine);
            await takeOffer();
        } else {
            layOut(engine.FS, settingsFiles());
            withTexts(engine, [editors.known.ini, editors.known.ats],
                (ini, ats) => engine._veltrand_check(unitCode(), ini, ats));
        }
        const bytes = editorBytes('ini');
        // Where the editor differs from its file in the open folder, the
        // engine's verdict says the check is of the editor.
        const ofTheEditor = isFolderOpen() && unsavedEdits() ? 1 : 0;
        const checked = JSON.parse(withBytes(engine, bytes,
            (pointer) => engine.UTF8ToString(engine._veltrand_check_report(pointer, bytes.length, ofTheEditor))));
        drawReport(checked, checker.said.join('\n') + '\n', nothingYet());
        drawMarks(checked);
        await showToDo();
    } catch (failure) {
        byId('check-verdict').textContent = 'The check failed: ' + String(failure);
        forgetOffer();  // an offer made for a folder the page no longer checks would act on this one
    }
}
// Nothing opened and nothing typed: the editor holds the page's own
// example, and the check has nothing of the author's to judge.
function nothingYet() {
    return !isFolderOpen() && opened.ini === null && editors.known.ini === '' && !atsOn.checked &&
        fields.ini.value === fields.ini.defaultValue;
}

let checking = null;
let checkAgain = false;
export async function check() {
    if (checking !== null) {
        checkAgain = true;
        return checking;
    }
    checking = (async () => {
        do {
            checkAgain = false;
            await checkNow();
        } while (checkAgain);
    })();
    try {
        await checking;
    } finally {
        checking = null;
    }
}

// The editor shows the text; the bytes stay what the module reads. known:
// the name the author knows the file by, where it is not its own (a file
// in an open folder).
export async function showFile(field, bytes, name, known = name) {
    opened[field] = bytes;
    if (field in based)
        based[field] = bytes;
    editors.names[field] = name;
    editors.known[field] = known;
    fields[field].value = textOf(await theChecker(), bytes);
    if (field === 'ini')
        markKept();
    byId(field + '-opened-as').textContent = 'Open: ' + known + '.';
    if (field === 'ini') {
        byId('save-settings').textContent = 'Save as ' + name;
        byId('settings-label').textContent = name + ', beside the plug-in';
    }
    keepLink();
}

// An opened settings file is checked, an opened scenario plays at once.
async function openedFile(field, bytes, name) {
    if (field === 'ini')
        forgetWhatWasDone();
    await showFile(field, bytes, name);
    if (field === 'ini') {
        editors.edited.ini = true;
        showStale();
        await check();
        showVerdict();
    } else {
        replay();
    }
}

for (const [field, input] of [['ini', 'open-settings'], ['scenario', 'open-scenario']]) {
    // Another settings file over unsaved edits asks first (unsaved.js).
    byId(input + '-button').addEventListener('click', async () => {
        if (field !== 'ini' || await askFirst())
            byId(input).click();
    });
    const openFile = async (file) => {
        if (file)
            await openedFile(field, new Uint8Array(await file.arrayBuffer()), file.name);
    };
    const editor = fields[field];
    byId(input).addEventListener('change', async (event) => {
        await openFile(event.target.files[0]);
        event.target.value = '';  // the editor names the file; the same file can be opened again
    });
    editor.addEventListener('dragover', (event) => { event.preventDefault(); editor.classList.add('dropping'); });
    editor.addEventListener('dragleave', () => editor.classList.remove('dropping'));
    editor.addEventListener('drop', (event) => {
        event.preventDefault();
        event.stopPropagation();  // a file for this editor, not a folder for the page
        editor.classList.remove('dropping');
        openFile(event.dataTransfer.files[0]);
    });
}

// The editor's text is the file from now on: the file it was opened from,
// edited, or the author's own.
export function forgetBytes(field) {
    opened[field] = null;
    const line = byId(field + '-opened-as');
    if (line !== null)
        line.textContent = editors.known[field] !== '' ? 'Open: ' + editors.known[field] + ', edited here.' :
            'No file opened: the editor holds what you type.';
}

export function edited(event) {
    // The plug-in reads its settings again after an edit of the settings, not of the scenario.
    if (byId('reload-on-edit').checked && event && event.target !== unit && event.target !== fields.scenario)
        setTimeout(threadStart, 0);
    for (const field of Object.keys(opened)) {
        if (event && event.target === fields[field] && !fixing)
            forgetBytes(field);
    }
    if (event && event.target === fields.ini) {
        editors.edited.ini = true;
        forgetDiscarded();
    }
    if (event && (event.target === fields.ats || event.target === atsOn))
        editors.edited.ats = true;
    showStale();
    keepLink();
    check();
}
