// The check as a report: the verdict first, then each problem and note
// (findings.js), what the author allowed apart, the values as a table, and
// which plug-in and files were read; the program's text for those who want
// to copy it. Every word comes from the engine; this only draws.
import { PageInterface } from 'page-interface';
import { byId } from './page_common.js';
import { element, eachFinding, findingItem, canMake, renameOf } from './findings.js';
import { fixAll, isQueued } from './save.js';

function valuesTable(values, sources) {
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
    for (const [at, { setting, meaning }] of values.entries()) {
        const row = element('tr');
        const from = element('td', undefined, 'source');
        // A long path may break after a folder's name, never inside one.
        sources[at].split('/').forEach((part, i) => {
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

// The sure renames of the last check, for Fix all.
let renames = [];

// Draws the check: checked, the engine's report and where each finding
// stands (veltrand_check_report); text, the program's output, byte for
// byte; before, where nothing is opened or typed yet: the page says what to
// do first, and no verdict.
export function drawReport(checked, text, before) {
    const { report } = checked;
    const output = byId('check-output');
    const first = byId('check-first');
    first.hidden = !before;
    output.textContent = before ? first.textContent : text;
    output.dataset.checks = String(Number(output.dataset.checks || 0) + 1);  // for those who wait for a check
    output.dataset.status = String(report.exitStatus);
    const verdicts = byId('check-verdict');
    const problems = byId('check-problems');
    const allowed = byId('check-allowed-list');
    const details = byId('check-details');
    for (const list of [verdicts, problems, allowed, details])
        list.replaceChildren();
    if (before) {
        renames = [];
        problems.hidden = true;
        byId('check-allowed').hidden = true;
        byId('fix-all').hidden = true;
        return;
    }
    const verdictClass = report.exitStatus === PageInterface.exit.done ? 'verdict good' : 'verdict bad';
    // One verdict for the whole folder, where it holds several copies of the
    // plug-in; each copy's own under it.
    if (report.verdict !== null)
        verdicts.append(element('p', report.verdict, verdictClass));
    for (const [at, section] of report.sections.entries()) {
        verdicts.append(element('p', section.verdict, report.verdict !== null ? 'note' : verdictClass));
        if (section.notes.length > 0) {
            const notes = element('ul', undefined, 'notes');
            for (const note of section.notes)
                notes.append(element('li', note));
            details.append(notes);
        }
        if (section.values.length > 0)
            details.append(valuesTable(section.values, checked.sources[at]));
    }
    // Fix all makes the sure fixes: the editor's, and the renames Save makes.
    let sureFixes = 0;
    renames = [];
    eachFinding(checked, (finding, index, place) => {
        (finding.allowed ? allowed : problems).append(findingItem(finding, index, place));
        const waiting = (option) => 'renameTo' in option && isQueued(place.file);  // Save makes it
        // An install or an update is the author's to start, under the verdict, not Fix all's.
        const mine = (option, at) => option.sure && canMake(option, place, at) && !waiting(option) &&
            !('plugin' in option);
        finding.fixes.forEach((option, at) => {
            if (!mine(option, at))
                return;
            ++sureFixes;
            if ('renameTo' in option)
                renames.push(renameOf(option, place));
        });
    });
    problems.hidden = problems.childElementCount === 0;
    byId('check-allowed').hidden = allowed.childElementCount === 0;
    byId('fix-all').hidden = sureFixes === 0;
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
export function showVerdict() {
    byId('check-verdict').scrollIntoView({ block: 'nearest' });
}
