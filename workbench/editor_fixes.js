// The fixes of the last check, made in the settings editor: the engine
// makes each in the file's bytes, and the editor takes the result as an
// edit of the author's, which Ctrl+Z takes back; and a finding's place
// selected in the editor.
import { byId, fields, opened, withBytes } from './page_common.js';
import { theChecker, editorBytes, textOf } from './editors.js';

// Whether the editor's text is changing by a fix: the fixed bytes stay the
// file until the author's next edit.
export let fixing = false;

// A fix of the last check made in the editor: of the finding of that index
// in the report, its fix of index which among its fixes, as the report
// lists them; or, for the finding PageInterface.fixAll, every sure fix. It
// is an edit like any other, which the editor can undo, and the check
// follows.
export async function fix(finding, which = 0) {
    const engine = await theChecker();
    const bytes = editorBytes('ini');
    const fixed = withBytes(engine, bytes, (pointer) => {
        const at = engine._veltrand_fix(finding, which, pointer, bytes.length);
        return engine.HEAPU8.slice(at, at + engine._veltrand_fixed_size());
    });
    // Where Fix all leaves the file as it is, the engine says why.
    const left = engine.UTF8ToString(engine._veltrand_fix_left());
    if (left !== '')
        byId('save-said').textContent = left;
    opened.ini = fixed;  // the fixed file, byte for byte, until the next edit
    fixing = true;
    try {
        replaceAsTyped(fields.ini, textOf(engine, fixed));
    } finally {
        fixing = false;
    }
}

// Puts a new text in an editor as an edit of the author's: only what
// changes is replaced, as if typed, so that the editor's undo (Ctrl+Z)
// takes it back, and a long file stays quick.
export function replaceAsTyped(editor, text) {
    const old = editor.value;
    let first = 0;
    while (first < old.length && first < text.length && old[first] === text[first])
        ++first;
    let last = 0;
    while (last < old.length - first && last < text.length - first &&
           old[old.length - 1 - last] === text[text.length - 1 - last])
        ++last;
    editor.focus({ preventScroll: true });
    editor.setSelectionRange(first, old.length - last);
    if (!document.execCommand('insertText', false, text.slice(first, text.length - last))) {
        editor.value = text;
        editor.dispatchEvent(new Event('input'));
    }
}

// Selects what a finding is about in the editor (place: where it stands,
// as the engine gives it).
export function select(place) {
    const editor = fields.ini;
    editor.focus();
    editor.setSelectionRange(place.from, Math.max(place.from, place.to));
}
