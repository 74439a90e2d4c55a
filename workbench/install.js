// Installing Veltrand in the vehicle folder, updating an older copy, or
// putting the DLL of the other width in a copy's place, as the check offers
// it (the engine's fixes, plugin_install.h): the page
// carries the release's DLLs (make-page.py), which the engine reads for
// their width and version. An install asks for the simulator's width and
// the DLL's name, and writes the DLL with its settings file holding the
// editor's settings; an update shows what changed and puts the release in
// the old DLL's place, keeping the old one, as a replace does. The engine plans each write
// and plan_runner.js carries it out; where the browser cannot write the
// folder, each is a download, with its words.
import { PageInterface } from 'page-interface';
import { unpack } from './instance.js';
import { byId, fields, withEach } from './page_common.js';
import { element } from './findings.js';
import { theChecker } from './editors.js';
import { problemOf, bytesOfHandle, Refused } from './folder_listing.js';
import { vehicleFolder, openVehicleAgain } from './folder.js';
import { planAndRun } from './plan_runner.js';
import { canWriteFolder, savedBytes } from './save.js';

// The release's DLLs by width, as the page unpacked them, once the engine has read them.
const releaseDlls = {};
const offerBox = byId('install');
const offerSaid = byId('install-said');
const offerDone = byId('install-done');
let offered = null;  // the engine's offer for the open folder

export async function giveReleaseDlls(engine) {
    for (const block of document.querySelectorAll('script.package-dll')) {
        const bytes = await unpack(block.textContent);
        const bits = withEach(engine, [bytes], (pointer) => engine._veltrand_package_dll(pointer, bytes.length));
        if (bits !== 0)
            releaseDlls[bits] = bytes;
    }
}

// The changelog's entries an update brings, each its heading and groups.
function changesList(changes) {
    return changes.map(({ heading, groups }) => {
        const entry = element('div', undefined, 'change');
        entry.append(element('h3', heading));
        for (const { title, items } of groups) {
            if (title)
                entry.append(element('h4', title));
            const list = element('ul');
            list.append(...items.map((item) => element('li', item)));
            entry.append(list);
        }
        return entry;
    });
}

// The widths to choose from, the usual one chosen.
function widthChoices(choices) {
    return choices.map(({ bits, label }) => {
        const input = element('input');
        Object.assign(input, { type: 'radio', name: 'install-bits', value: String(bits),
            checked: bits === PageInterface.widths.usual });
        const choice = element('label', undefined, 'inline');
        choice.append(input, ' ' + label);
        return choice;
    });
}

// What the engine offers for the folder the last check read, taken before
// the report is drawn, whose findings' fixes lead to it.
export async function takeOffer() {
    const engine = await theChecker();
    offered = vehicleFolder() === null ? null : JSON.parse(engine.UTF8ToString(engine._veltrand_install_offer()));
}

// No offer, where the check that would make one failed.
export function forgetOffer() {
    offered = null;
    offerBox.hidden = true;
}

// The offer under the verdict; what was said of the last install or update goes.
export function showOffer() {
    offerDone.textContent = '';
    offerBox.hidden = offered === null || offered.offer === 'none';
    if (offerBox.hidden)
        return;
    offerSaid.textContent = offered.said;
    byId('install-changes').hidden = !offered.changes?.length;
    byId('install-changes-list').replaceChildren(...changesList(offered.changes || []));
    byId('install-choices').hidden = offered.offer !== 'install';
    byId('install-widths').replaceChildren(...widthChoices(offered.choices || []));
    byId('install-name').value = offered.dll || '';
    const button = byId('install-button');
    button.hidden = offered.button === '';
    button.textContent = offered.button + (canWriteFolder() ? '' : ' (as downloads)');
}

// Whether the engine offers an install or an update for the open folder.
export const canOffer = () => offered !== null && offered.offer !== 'none';

// A plug-in fix the report's finding carries: the offer, with its width
// chosen, in view and its button at hand, for the author to press.
export function showOffered({ bits }) {
    const width = [...document.querySelectorAll('#install-widths input')].find((input) => input.value === String(bits));
    if (width)
        width.checked = true;
    offerBox.scrollIntoView({ block: 'nearest' });
    byId('install-button').focus();
}

// The folder's names now, one a line.
async function namesIn(directory) {
    const names = [];
    for await (const name of directory.keys())
        names.push(name);
    return names.join('\n');
}

// The editor's settings for an install: its file, or none where it is empty.
const editorSettings = () => (fields.ini.value === '' ? null : savedBytes());

// The engine's plan for the offer, in the folder now.
async function planOffer(engine, directory, folder) {
    const names = await namesIn(directory);
    if (offered.offer === 'install') {
        const bits = Number(document.querySelector('input[name=install-bits]:checked').value);
        const settings = editorSettings();
        return JSON.parse(withEach(engine, [folder.name, names, byId('install-name').value, settings || new Uint8Array(0)],
            (shown, listed, name, bytes) => engine.UTF8ToString(engine._veltrand_install_plan(shown, listed, bits, name,
                bytes, settings === null ? PageInterface.noFile : settings.length))));
    }
    const dll = await bytesOfHandle(await directory.getFileHandle(offered.dll));
    if (offered.offer === 'replace') {
        return JSON.parse(withEach(engine, [folder.name, names, offered.dll, dll], (shown, listed, name, bytes) =>
            engine.UTF8ToString(engine._veltrand_replace_plan(shown, listed, name, bytes, dll.length, offered.bits))));
    }
    return JSON.parse(withEach(engine, [folder.name, names, offered.dll, dll], (shown, listed, name, bytes) =>
        engine.UTF8ToString(engine._veltrand_update_plan(shown, listed, name, bytes, dll.length))));
}

// Carries out an install or an update in a folder the page may write, then
// checks the folder as it stands on disk. Answers what is said of it.
async function writeOffer(engine, folder) {
    const directory = folder.handle;
    if (directory.requestPermission && await directory.requestPermission({ mode: 'readwrite' }) !== 'granted')
        throw new DOMException('refused', 'NotAllowedError');
    const { plan, said, made, failed } = await planAndRun(engine, directory, () => planOffer(engine, directory, folder));
    if (made > 0)
        await openVehicleAgain(true);
    return [...said, failed?.said, plan.left].filter(Boolean).join(' ');
}

// Where the browser cannot write the folder: the files as downloads, and
// where they go.
async function downloadOffer(engine, folder) {
    const name = offered.offer === 'install' ? byId('install-name').value : offered.dll;
    const bits = offered.offer === 'install' ?
        Number(document.querySelector('input[name=install-bits]:checked').value) : offered.bits;
    const refused = withEach(engine, [name], (dll) => engine.UTF8ToString(engine._veltrand_install_refused(bits, dll)));
    if (refused !== '')
        throw new Refused(refused);
    download(name, releaseDlls[bits]);
    if (offered.offer === 'install') {
        const settings = editorSettings() || engine.UTF8ToString(engine._veltrand_every_output_off());
        download(withEach(engine, [name], (dll) => engine.UTF8ToString(engine._veltrand_settings_name_of(dll))),
            settings);
    }
    return withEach(engine, [name, folder.name, folder.names.join('\n')], (dll, into, listed) =>
        engine.UTF8ToString(engine._veltrand_plugin_download_words(offered.offer === 'install' ? 0 : 1, dll, into,
            listed)));
}

function download(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// One press at a time: the offer is of the folder as the author saw it.
byId('install-button').addEventListener('click', async (event) => {
    event.target.disabled = true;
    const engine = await theChecker();
    const folder = vehicleFolder();
    offerDone.textContent = 'Working…';
    try {
        offerDone.textContent = await (canWriteFolder() ? writeOffer(engine, folder) : downloadOffer(engine, folder));
    } catch (failure) {
        offerDone.textContent = 'Nothing was changed: ' + problemOf(failure) + '.';
    } finally {
        event.target.disabled = false;
    }
});
