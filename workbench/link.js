// The setup travels in the link, so that a bookmark brings it back.
/* global fields, atsOn */
'use strict';

// The link follows the editors a moment after the author stops typing: a
// long file takes a while to write into it, and no check waits for that.
const linkDelay = 300;  // milliseconds
let linkDue = 0;
function keepLink() {
    clearTimeout(linkDue);
    linkDue = setTimeout(writeLink, linkDelay);
}

function writeLink() {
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
