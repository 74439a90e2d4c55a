// The marks of the settings editor: line numbers beside it, the lines the
// check warns of marked, and behind its text the columns each warning is
// about, scrolled with it.
import { byId, fields } from './page_common.js';
import { eachFinding } from './findings.js';

// Line numbers beside the settings, the lines the check warns of marked; and
// behind the text, the columns each finding is about.
const gutter = byId('settings-lines');
const marks = byId('settings-marks');
let marked = new Set();  // the lines the gutter marks now

// What the check warns of in the editor's text: each finding there that is
// not allowed, its line and the part of the text it is about.
function warnings(checked) {
    const found = [];
    eachFinding(checked, (finding, index, place) => {
        if (!finding.allowed && place.inEditor && 'from' in place)
            found.push({ line: finding.line, from: place.from, to: place.to });
    });
    return found;
}

export function drawMarks(checked) {
    const text = fields.ini.value;
    const shown = warnings(checked);
    const warned = new Set(shown.map(({ line }) => line));
    let count = 1;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1))
        ++count;
    while (gutter.childElementCount > count)
        gutter.lastChild.remove();
    while (gutter.childElementCount < count) {
        const number = document.createElement('span');
        number.textContent = String(gutter.childElementCount + 1);
        gutter.appendChild(number);
    }
    for (const line of [...marked, ...warned]) {
        const number = gutter.children[line - 1];
        if (number === undefined)
            continue;
        number.className = warned.has(line) ? 'warned' : '';
        number.title = warned.has(line) ? 'the check warns of this line' : '';
    }
    marked = warned;
    // The text behind the editor runs only as far as the last mark: nothing
    // below it needs to line up, and a long file costs nothing to mark.
    marks.replaceChildren();
    let done = 0;
    for (const { from, to } of shown.sort((a, b) => a.from - b.from)) {
        if (from < done)
            continue;
        marks.append(text.slice(done, from));
        const mark = document.createElement('mark');
        mark.textContent = to > from ? text.slice(from, to) : ' ';
        marks.append(mark);
        done = Math.max(from, to);
    }
    const lineEnd = text.indexOf('\n', done);
    marks.append(text.slice(done, lineEnd < 0 ? text.length : lineEnd));
    requestAnimationFrame(followScroll);
}
function followScroll() {
    gutter.style.height = fields.ini.offsetHeight + 'px';
    gutter.scrollTop = fields.ini.scrollTop;
    marks.scrollTop = fields.ini.scrollTop;
    marks.scrollLeft = fields.ini.scrollLeft;
}
fields.ini.addEventListener('scroll', followScroll);
new ResizeObserver(followScroll).observe(fields.ini);  // the author may drag the editor larger
