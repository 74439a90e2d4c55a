// The workbench page: it draws and forwards input; the module's own code,
// compiled to WebAssembly, decides everything. Every text that comes from a
// file, a link or the C++ is shown as text, never as markup. The page's
// script is these files joined in one function, in the order
// workbench/CMakeLists.txt gives: this one first, with what they all use.
// withModule, layOut, playScenario and encoder come from instance.js, which
// the replay worker runs too; PageInterface from the build.
/* global PageInterface */
'use strict';

const byId = (id) => document.getElementById(id);
const fields = { ini: byId('settings'), ats: byId('ats'), scenario: byId('scenario') };
const atsOn = byId('ats-on');
// The settings file and the scenario as opened, byte for byte, until the
// author edits them: a byte-order mark or a UTF-16 file reads as it does
// on disk.
const opened = { ini: null, scenario: null };
const unit = byId('unit');

function settingsFiles() {
    return {
        '/vehicle/Veltrand.ini': opened.ini !== null ? opened.ini : fields.ini.value === '' ? null : fields.ini.value,
        '/simulator/ATS.ini': atsOn.checked ? fields.ats.value : null,
    };
}

// The simulator's time unit as the engine takes it.
function unitCode() {
    return PageInterface.units[unit.value];
}
