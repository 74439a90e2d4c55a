// The workbench page: it draws and forwards input; the module's own code,
// compiled to WebAssembly, decides everything. Every text that comes from a
// file, a link or the C++ is shown as text, never as markup. The page's
// script is these modules, joined by esbuild from page.js
// (workbench/CMakeLists.txt); this one holds what they all use. It imports
// nothing but instance.js and the page's interface, and page.js imports it
// right after those two, so that it runs before every other module, whose
// own top-level code reads its fields.
import { PageInterface } from 'page-interface';
import { encoder } from './instance.js';

export const byId = (id) => document.getElementById(id);
export const fields = { ini: byId('settings'), ats: byId('ats'), scenario: byId('scenario') };
export const atsOn = byId('ats-on');
// The settings files and the scenario as opened, byte for byte, until the
// author edits them: a byte-order mark or a UTF-16 file reads as it does
// on disk.
export const opened = { ini: null, ats: null, scenario: null };
// The file each settings editor was last opened from, which its edits are
// laid over; null where the editor's text is the author's own.
export const based = { ini: null, ats: null };
export const unit = byId('unit');

// Bytes in the engine's memory for the time of a call.
export function withBytes(engine, bytes, use) {
    const pointer = engine._malloc(Math.max(1, bytes.length));
    try {
        engine.HEAPU8.set(bytes, pointer);
        return use(pointer);
    } finally {
        engine._free(pointer);
    }
}

// A text for the engine, as it takes texts: UTF-8 ending in a zero byte.
export function withText(engine, text, use) {
    return withBytes(engine, encoder.encode(text + '\0'), use);
}

// Calls the engine with texts and bytes, each given where the engine reads it.
export function withEach(engine, values, use, pointers = []) {
    if (pointers.length === values.length)
        return use(...pointers);
    const pass = typeof values[pointers.length] === 'string' ? withText : withBytes;
    return pass(engine, values[pointers.length], (pointer) => withEach(engine, values, use, [...pointers, pointer]));
}

// What a save, an install or an update said goes once another folder or
// file opens: it spoke of that one.
export function forgetWhatWasDone() {
    for (const id of ['save-said', 'install-done'])
        byId(id).textContent = '';
}

// The simulator's time unit as the engine takes it.
export function unitCode() {
    return PageInterface.units[unit.value];
}

// The image of a chart in its figure, made here, as it has no picture
// before the first chart: its text for those who do not see it is the
// figure's caption. The engine draws each chart for the width of its
// column, a pixel of the picture to a CSS pixel, so that it fits and its
// text reads at the size the engine chose; redraw(width) is called
// whenever that width changes while the chart shows.
export function chartImage(figureId, id, redraw) {
    const figure = byId(figureId);
    const image = document.createElement('img');
    image.id = id;
    image.alt = figure.querySelector('figcaption').textContent.replace(/\s+/g, ' ');
    image.hidden = true;
    figure.prepend(image);
    new ResizeObserver(() => fitChart(image, redraw)).observe(figure.parentElement);
    return image;
}

// Asks for a chart drawn for its column's width where the one it shows, or
// was last asked for, is drawn for another.
export function fitChart(image, redraw) {
    const width = chartWidth(image);
    if (!image.hidden && String(width) !== image.dataset.width) {
        image.dataset.width = String(width);
        redraw(width);
    }
}

// The width a chart is drawn for: its column's, in whole CSS pixels, known
// even while its figure is hidden.
export function chartWidth(image) {
    const column = image.parentElement.parentElement;
    const style = getComputedStyle(column);
    const sides = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth'];
    return Math.floor(column.getBoundingClientRect().width - sides.reduce((sum, side) => sum + parseFloat(style[side]), 0));
}

// Shows a chart's SVG, drawn for a width, in its image. Once the picture
// has loaded, and only then, the image's data-drawn says the width it was
// drawn for, for those who wait for a chart.
export function showChart(image, svg, width) {
    const drawn = image.src;
    delete image.dataset.drawn;
    image.onload = () => { image.dataset.drawn = String(width); };
    image.src = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    image.dataset.width = String(width);
    if (drawn)
        URL.revokeObjectURL(drawn);
}

// Whether two byte arrays hold the same bytes; null is the same only as null.
export function sameBytes(a, b) {
    return a === null || b === null ? a === b : a.length === b.length && a.every((byte, i) => byte === b[i]);
}
