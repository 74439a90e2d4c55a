// The setup travels in the link, so that a bookmark brings it back.
/* global fields, atsOn */
'use strict';

function keepLink() {
    const parts = [['ini', fields.ini.value], ['scenario', fields.scenario.value]];
    if (atsOn.checked)
        parts.push(['ats', fields.ats.value]);
    history.replaceState(null, '', '#' + parts.map(([k, v]) => k + '=' + encodeURIComponent(v)).join('&'));
}

function readLink() {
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
