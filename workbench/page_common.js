// The workbench page: it draws and forwards input; the module's own code,
// compiled to WebAssembly, decides everything. Every text that comes from a
// file, a link or the C++ is shown as text, never as markup. The page's
// script is these files joined in one function, in the order
// workbench/CMakeLists.txt gives: this one first, with what they all use.
// withModule, layOut, playScenario and encoder come from instance.js, which
// the replay worker runs too; PageInterface from the build.
/* global PageInterface, encoder */
'use strict';

const byId = (id) => document.getElementById(id);
const fields = { ini: byId('settings'), ats: byId('ats'), scenario: byId('scenario') };
const atsOn = byId('ats-on');
// The settings files and the scenario as opened, byte for byte, until the
// author edits them: a byte-order mark or a UTF-16 file reads as it does
// on disk.
const opened = { ini: null, ats: null, scenario: null };
const unit = byId('unit');

// A settings editor's file: as opened, or as typed.
function settingsBytes(field) {
    return opened[field] !== null ? opened[field] : encoder.encode(fields[field].value);
}

// The settings files as the module finds them: the editor's beside it, and
// ATS.ini in the simulator's folder where it is ticked.
function settingsFiles() {
    return {
        [PageInterface.paths.settings]: opened.ini === null && fields.ini.value === '' ? null : settingsBytes('ini'),
        [PageInterface.paths.ats]: atsOn.checked ? settingsBytes('ats') : null,
    };
}

// The simulator's time unit as the engine takes it.
function unitCode() {
    return PageInterface.units[unit.value];
}

// The image of a chart in its figure, made here, as it has no picture
// before the first chart: its text for those who do not see it is the
// figure's caption.
function chartImage(figureId, id) {
    const figure = byId(figureId);
    const image = document.createElement('img');
    image.id = id;
    image.alt = figure.querySelector('figcaption').textContent.replace(/\s+/g, ' ');
    image.hidden = true;
    // The chart at a tenth above its own size, so that its smallest text
    // (10 pixels) reads at 11 on any screen: where the page is narrower, the
    // figure scrolls sideways inside itself, never the page.
    // Set only when it changes: the live chart loads a few times a second.
    image.addEventListener('load', () => {
        const width = Math.round(image.naturalWidth * 1.1) + 'px';
        if (image.style.width !== width)
            image.style.width = width;
    });
    figure.prepend(image);
    return image;
}
