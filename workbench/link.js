// The setup travels in the link, so that a bookmark brings it back: the
// editors' texts, the names of the files they hold, and every choice of the
// page. A link from before the names and choices were kept still opens.
// A link followed into the open page, over unsaved edits, asks first.
import { based, byId, fields, opened, atsOn } from './page_common.js';
import { editors, check } from './editors.js';
import { markKept, askFirst } from './unsaved.js';
import { showStale } from './cab.js';

// The link follows the editors a moment after the author stops typing: a
// long file takes a while to write into it, and no check waits for that.
const linkDelay = 300;  // milliseconds
let linkDue = 0;
export function keepLink() {
    clearTimeout(linkDue);
    linkDue = setTimeout(writeLink, linkDelay);
}

// The choices the link keeps, by their key in it: each control's value, a
// box as 1 or 0.
const linkedChoices = { unit: 'unit', interval: 'interval', rate: 'rate', powerNotches: 'power-notches',
    brakeNotches: 'brake-notches', span: 'chart-span', reload: 'reload-on-edit' };

function writeLink() {
    const parts = [['ini', fields.ini.value], ['scenario', fields.scenario.value]];
    if (atsOn.checked)
        parts.push(['ats', fields.ats.value]);
    if (editors.names.ini !== editors.defaultName)
        parts.push(['iniName', editors.names.ini]);
    for (const field of ['ini', 'ats', 'scenario']) {
        if (editors.known[field] !== '')
            parts.push([field + 'From', editors.known[field]]);
    }
    for (const [key, id] of Object.entries(linkedChoices)) {
        const control = byId(id);
        parts.push([key, control.type === 'checkbox' ? (control.checked ? '1' : '0') : control.value]);
    }
    history.replaceState(null, '', '#' + parts.map(([k, v]) => k + '=' + encodeURIComponent(v)).join('&'));
}

export function readLink() {
    const found = {};
    for (const part of location.hash.replace(/^#/, '').split('&')) {
        const equals = part.indexOf('=');
        if (equals > 0) {
            try {
                found[part.slice(0, equals)] = decodeURIComponent(part.slice(equals + 1));
            } catch {
                // a broken escape: that part of the link is left out
            }
        }
    }
    return found;
}

// Puts the link's names and choices back; a value a control does not take
// (a link edited by hand) leaves the control as it was.
function restoreChoices(link) {
    for (const [key, id] of Object.entries(linkedChoices)) {
        if (!(key in link))
            continue;
        const control = byId(id);
        if (control.type === 'checkbox') {
            control.checked = link[key] === '1';
        } else if (control.tagName === 'SELECT') {
            if ([...control.options].some((option) => option.value === link[key]))
                control.value = link[key];
        } else if (/^[0-9]+$/.test(link[key])) {
            control.value = link[key];
        }
    }
    if ('iniName' in link && link.iniName !== '') {
        editors.names.ini = link.iniName;
        byId('save-settings').textContent = 'Save as ' + link.iniName;
    }
    // The editor's label names the file Save makes, as the bookmark kept it.
    byId('settings-label').textContent = editors.names.ini + ', beside the plug-in';
    for (const field of ['ini', 'ats', 'scenario']) {
        if (field + 'From' in link)
            editors.known[field] = link[field + 'From'];
    }
    if (editors.known.ini !== '')
        byId('ini-opened-as').textContent = 'From the bookmark: ' + editors.known.ini + ', as you left it.';
}

// Takes a link's texts and choices into the page: the settings it holds are
// what was last opened.
export function takeLink(link) {
    if ('ini' in link) {
        fields.ini.value = link.ini;
        opened.ini = null;
        based.ini = null;
    }
    if ('ats' in link) {
        fields.ats.value = link.ats;
        atsOn.checked = true;
    }
    if ('scenario' in link)
        fields.scenario.value = link.scenario;
    restoreChoices(link);
    markKept();
}

// A bookmark followed while the page is open: its setup, or, where the
// author stays, the link of the page as it is.
window.addEventListener('hashchange', async () => {
    const link = readLink();
    if (!await askFirst()) {
        writeLink();
        return;
    }
    takeLink(link);
    editors.edited.ini = true;
    showStale();
    check();
});
