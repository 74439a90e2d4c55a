// The findings of a check as the page draws them, each a record of the
// engine's report (the JSON of veltrand-drive --check --format json):
// whether it is a problem or a note, in words; its place, a link to it
// where it stands in the editor; its words; its code, a link to its row in
// the guide; and a button for each of its fixes the page can make: the
// sure fix as "Fix: ...", each choice by its own title. What a fix is
// (edits or a rename, sure or a choice) the report says; the engine makes
// the edits.
import { PageInterface } from 'page-interface';
import { fix, select } from './editor_fixes.js';
import { queueRename, canWriteFolder, isQueued } from './save.js';
import { canOffer, showOffered } from './install.js';

export function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined)
        made.textContent = text;
    if (className)
        made.className = className;
    return made;
}

// Every finding of a check, in the report's order, with its index there
// (the engine's name for it) and where it stands for the page.
export function eachFinding({ report, places }, visit) {
    let index = 0;
    for (const section of report.sections) {
        for (const finding of section.findings) {
            visit(finding, index, places[index]);
            ++index;
        }
    }
}

// Whether the page can make a fix (the finding's at-th): edits of the file
// the editor holds (the finding's own, or, for an allow of the DLL's
// finding, the settings file), a rename, which Save into the folder makes
// where the page can write it, or an install, update or replace, which the
// offer under the verdict makes.
export function canMake(option, place, at) {
    if ('plugin' in option)
        return canOffer();
    return 'renameTo' in option ? canWriteFolder() : place.fixesInEditor[at];
}

// A rename as Save takes it: the file, by its name in the folder, and its new name.
export const renameOf = (option, place) => ({ file: place.file, rename: option.renameTo });

// A fix's button: edits land in the editor, a rename waits for Save, an
// install or update is the offer's, with this width chosen there.
// index: the finding's in the report; at: the fix's among its fixes.
function fixButton(option, place, index, at) {
    const button = element('button', option.sure ? 'Fix: ' + option.title : option.title,
        option.sure ? 'fix' : 'choice');
    button.type = 'button';
    button.addEventListener('click', () => {
        if ('plugin' in option)
            showOffered(option.plugin);
        else if ('renameTo' in option)
            queueRename(renameOf(option, place));
        else
            fix(index, at);
    });
    return button;
}

// The guide's row for a kind of finding, opened beside the page, which
// keeps the author's edits.
function guideLink(code) {
    const link = element('a', '[' + code + ']', 'code');
    link.href = PageInterface.guide.file + '#' + PageInterface.guide.anchorPrefix + code;
    link.target = '_blank';
    link.rel = 'noopener';
    return link;
}

// One finding, as an item of a list.
export function findingItem(finding, index, place) {
    const item = element('li');
    item.dataset.severity = finding.severity;
    item.append(element('span', finding.severity, 'severity'), ' ');
    if ('from' in place) {
        const link = element('a', place.shown, 'place');
        link.href = '#settings';
        link.addEventListener('click', (event) => {
            event.preventDefault();
            select(place);
        });
        item.append(link);
    } else {
        item.append(element('span', place.shown, 'place'));
    }
    item.append(' ', element('span', finding.message, 'message'), ' ', guideLink(finding.code));
    finding.fixes.forEach((option, at) => {
        if ('renameTo' in option && isQueued(place.file))
            item.append(' ', element('span', 'To do on Save: rename it ' + option.renameTo + '.', 'to-do'));
        else if (canMake(option, place, at))
            item.append(' ', fixButton(option, place, index, at));
    });
    return item;
}
