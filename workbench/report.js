// The check as a report: the verdict first, then each problem with its
// place, its words and its fix, the values as a table, and which plug-in
// and files were read; the program's text for those who want to copy it.
// Every word comes from the engine; this only draws.
/* global byId, fix, fixAll, select, queueRename, canWriteFolder, PageInterface */
'use strict';

function element(tag, text, className) {
    const made = document.createElement(tag);
    if (text !== undefined)
        made.textContent = text;
    if (className)
        made.className = className;
    return made;
}

// A problem's fix the page can make: an edit of the editor's file, or a
// rename, which Save into the folder makes where the page can write it.
const fixable = (problem) => problem.fix !== '' && ('from' in problem || (problem.rename !== '' && canWriteFolder()));
// The renames of the last report, for Fix all.
let renames = [];

// One problem: its place (a link to it where it is in the editor), its
// words, and its fix where the check is sure of one.
function problemItem(problem) {
    const item = element('li');
    if ('from' in problem) {
        const place = element('a', problem.place, 'place');
        place.href = '#settings';
        place.addEventListener('click', (event) => {
            event.preventDefault();
            select(problem);
        });
        item.append(place);
    } else {
        item.append(element('span', problem.place, 'place'));
    }
    item.append(' ', element('span', problem.text));
    if (fixable(problem)) {
        const button = element('button', 'Fix: ' + problem.fix, 'fix');
        button.type = 'button';
        button.addEventListener('click', () => ('from' in problem ? fix(problem.index) : queueRename(problem)));
        item.append(' ', button);
    }
    return item;
}

function valuesTable(values) {
    const table = element('table', undefined, 'values');
    table.append(element('caption', 'The values the plug-in will run with'));
    const head = element('tr');
    for (const title of ['Setting', 'From', 'What it means']) {
        const cell = element('th', title);
        cell.scope = 'col';
        head.append(cell);
    }
    table.append(element('thead'));
    table.tHead.append(head);
    const body = element('tbody');
    for (const [setting, source, meaning] of values) {
        const row = element('tr');
        const from = element('td', undefined, 'source');
        // A long path may break after a folder's name, never inside one.
        source.split('/').forEach((part, i) => {
            if (i > 0)
                from.append('/', document.createElement('wbr'));
            from.append(part);
        });
        row.append(element('td', setting, 'setting'), from, element('td', meaning));
        body.append(row);
    }
    table.append(body);
    return table;
}

// Draws the check. text: the program's output, byte for byte.
function drawReport(report, text) {
    const output = byId('check-output');
    output.textContent = text;
    output.dataset.checks = String(Number(output.dataset.checks || 0) + 1);  // for those who wait for a check
    output.dataset.status = String(report.status);
    const verdicts = byId('check-verdict');
    const problems = byId('check-problems');
    const details = byId('check-details');
    verdicts.replaceChildren();
    problems.replaceChildren();
    details.replaceChildren();
    let fixes = 0;
    renames = [];
    const verdictClass = report.status === PageInterface.exit.done ? 'verdict good' : 'verdict bad';
    // One verdict for the whole folder, where it holds several copies of the
    // plug-in; each copy's own under it.
    if (report.verdict !== '')
        verdicts.append(element('p', report.verdict, verdictClass));
    for (const section of report.sections) {
        verdicts.append(element('p', section.verdict, report.verdict !== '' ? 'note' : verdictClass));
        for (const problem of section.problems) {
            problems.append(problemItem(problem));
            if (fixable(problem))
                ++fixes;
            if (fixable(problem) && !('from' in problem))
                renames.push(problem);
        }
        if (section.notes.length > 0) {
            const notes = element('ul', undefined, 'notes');
            for (const note of section.notes)
                notes.append(element('li', note));
            details.append(notes);
        }
        if (section.values.length > 0)
            details.append(valuesTable(section.values));
    }
    problems.hidden = problems.childElementCount === 0;
    byId('fix-all').hidden = fixes === 0;
}

byId('fix-all').addEventListener('click', () => fixAll(renames));
byId('copy-check').addEventListener('click', async () => {
    const said = byId('copy-said');
    try {
        await navigator.clipboard.writeText(byId('check-output').textContent);
        said.textContent = 'Copied: paste it where you ask for help.';
    } catch {
        said.textContent = 'This browser did not let the page copy: select the text below and copy it.';
        byId('check-text').open = true;
    }
});

// Brings what the check says into view, where the author just opened a file
// or a folder and may not see it.
function showVerdict() {
    byId('check-verdict').scrollIntoView({ block: 'nearest' });
}
