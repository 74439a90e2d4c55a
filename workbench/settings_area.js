// The settings and the check: the editor with its line numbers, files
// opened or dropped and saved, and the check as the author types.
/* global byId, fields, opened, atsOn, unit, settingsFiles, settingsBytes, unitCode, withModule, layOut, encoder, keepLink, replay,
   threadStart, showStale, isFolderOpen, checkFolders, takeFolderFiles, folderFiles, openFolder, listPicked,
   droppedListing, PageInterface */
'use strict';

// Line numbers beside the settings, the lines the check warns of marked.
const gutter = byId('settings-lines');
function drawLines(warned) {
    const count = fields.ini.value.split('\n').length;
    gutter.replaceChildren();
    for (let line = 1; line <= count; ++line) {
        const number = document.createElement('span');
        number.textContent = String(line);
        if (warned.has(line)) {
            number.className = 'warned';
            number.title = 'the check warns of this line';
        }
        gutter.appendChild(number);
    }
    gutter.style.height = fields.ini.clientHeight + 'px';
    gutter.scrollTop = fields.ini.scrollTop;
}
fields.ini.addEventListener('scroll', () => { gutter.scrollTop = fields.ini.scrollTop; });

// The check loads no module, so one instance serves every check: the
// files are laid out anew in its file system each time, or, with a folder
// open, the folder's listing is kept there.
let checker = null;

async function theChecker() {
    if (checker === null)
        checker = await withModule({});
    return checker.instance;
}

// The check of the editors' settings, or of the open folder with the
// editors' text standing in for the files they hold. One at a time: a
// check of a folder reads its files in rounds.
async function checkNow() {
    try {
        const engine = await theChecker();
        checker.said.length = 0;
        if (isFolderOpen()) {
            await checkFolders(engine, checker.said, unitCode(), settingsBytes);
            await takeFolderFiles(engine);
        } else {
            layOut(engine.FS, settingsFiles());
            engine._veltrand_check(unitCode());
        }
        const output = byId('check-output');
        output.textContent = checker.said.join('\n') + '\n';
        output.dataset.checks = String(Number(output.dataset.checks || 0) + 1);  // for those who wait for a check
        const warned = engine.UTF8ToString(engine._veltrand_check_lines());
        drawLines(new Set(warned === '' ? [] : warned.split(',').map(Number)));
    } catch (failure) {
        byId('check-output').textContent = 'The check failed: ' + String(failure);
    }
}
let checking = Promise.resolve();
function check() {
    checking = checking.then(checkNow);
    return checking;
}

// The editor shows the text; the bytes stay what the module reads.
function showOpened(field, bytes, name) {
    opened[field] = bytes;
    const utf16 = bytes[0] === 0xFF && bytes[1] === 0xFE;
    fields[field].value = new TextDecoder(utf16 ? 'utf-16le' : 'utf-8').decode(bytes);
    byId(field + '-opened-as').textContent = 'Opened ' + name + ', read as the file stands (' + bytes.length +
        ' bytes); an edit makes it plain text.';
    keepLink();
}

// An opened settings file is checked, an opened scenario plays at once.
function showBytes(field, bytes, name) {
    showOpened(field, bytes, name);
    if (field === 'ini') {
        folderFiles.edited.ini = true;
        showStale();
        check();
    } else {
        replay();
    }
}

for (const [field, input] of [['ini', 'open-settings'], ['scenario', 'open-scenario']]) {
    const openFile = async (file) => {
        if (file)
            showBytes(field, new Uint8Array(await file.arrayBuffer()), file.name);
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
byId('save-settings').addEventListener('click', () => {
    const bytes = opened.ini !== null ? opened.ini : encoder.encode(fields.ini.value.replace(/\r?\n/g, '\r\n'));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = folderFiles.settingsName || PageInterface.paths.settingsName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
});

// The editor's text is the file from now on.
function forgetBytes(field) {
    opened[field] = null;
    byId(field + '-opened-as').textContent = '';
}

// A vehicle folder, and the simulator's, by button or dropped on the page.
for (const [id, which] of [['open-folder', PageInterface.folders.vehicle],
    ['open-simulator', PageInterface.folders.simulator]]) {
    const input = byId(id);
    input.webkitdirectory = true;  // set here: the attribute is no standard HTML
    input.addEventListener('change', async () => {
        if (input.files.length > 0)
            await openFolder(which, listPicked(input.files), await theChecker());
        input.value = '';
    });
}
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', async (event) => {
    event.preventDefault();
    const listing = await droppedListing(event.dataTransfer);
    if (listing.entries.length > 0)
        await openFolder(PageInterface.folders.vehicle, listing, await theChecker());
});

let pending = 0;
function edited(event) {
    if (byId('reload-on-edit').checked && event && event.target !== unit)
        setTimeout(threadStart, 0);
    for (const field of Object.keys(opened)) {
        if (event && event.target === fields[field])
            forgetBytes(field);
    }
    if (event && event.target === fields.ini)
        folderFiles.edited.ini = true;
    if (event && (event.target === fields.ats || event.target === atsOn))
        folderFiles.edited.ats = true;
    showStale();
    keepLink();
    clearTimeout(pending);
    pending = setTimeout(check, 150);
}
