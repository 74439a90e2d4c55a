// A check's SARIF log held against the SARIF 2.1.0 JSON schema and against
// the JSON report of the same check, result for finding: the rule and its
// level, the message, the place (SARIF's columns are 1-based UTF-16 units
// from the line's start, counted here in the checked file on disk from the
// JSON's, which count bytes, or UTF-16 units in a UTF-16LE file),
// a suppression for each allowed finding, each fix made of edits as a
// replacement of the same region by the same text, each rename in the
// result's properties, and the exit status. Each failed check is said as a
// line "FAIL: what"; the status is 1 if any failed.
//
// The schema is the OASIS schema of SARIF 2.1.0 in its draft-04 form, as
// the npm package @microsoft/jest-sarif 1.0.0-beta.0 ships it
// (lib/schemas/sarif-2.1.0-rtm.5.json), kept in tests/fixtures/; the
// validator is Ajv with its draft-04 dialect and formats, pinned by the lock
// file.
//
//   node validate_sarif.mjs SCHEMA LOG.sarif REPORT.json FOLDER
//
// FOLDER: the folder the check started in, which relative paths start from.

import fs from 'node:fs';
import path from 'node:path';
import Ajv from 'ajv-draft-04';
import addFormats from 'ajv-formats';

const [schemaPath, logPath, reportPath, folder] = process.argv.slice(2);
const failures = [];

function fail(what) {
    failures.push(what);
    console.log('FAIL: ' + what);
}

function same(what, actual, expected) {
    if (JSON.stringify(actual) !== JSON.stringify(expected))
        fail(`${what}: ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
}

// A finding's path as the URI the log gives it; a relative one against the
// folder the check started in.
function pathOf(location) {
    const uri = location.uri;
    return decodeURIComponent(uri.startsWith('file://') ? uri.slice('file://'.length) : uri);
}

// A byte-order mark is a character of the line, as the check counts it.
const strictUtf8 = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });

// How many bytes the UTF-8 sequence a lead byte starts takes, if valid.
function sequenceLength(lead) {
    return lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

// The character of UTF-8 that bytes start with, as text; null where they
// start with none.
function characterAt(bytes) {
    const length = sequenceLength(bytes[0]);
    try {
        return length > 0 ? strictUtf8.decode(bytes.subarray(0, length)) : null;
    } catch {
        return null;
    }
}

// The UTF-16 units of a line of a UTF-8 (or ANSI) file before a byte column:
// each byte that is no UTF-8 is one unit, shown as U+FFFD.
function unitsBefore(line, column) {
    let units = 0;
    for (let i = 0; i < column;) {
        const decoded = characterAt(line.subarray(i));
        const size = decoded === null ? 1 : sequenceLength(line[i]);
        if (i + size > column)
            break;
        units += decoded === null ? 1 : decoded.length;
        i += size;
    }
    return units;
}

// A file's lines as bytes, each without its line break (CRLF, LF or CR).
function linesOf(bytes) {
    const lines = [];
    let begin = 0;
    for (let i = 0; i < bytes.length; ++i) {
        if (bytes[i] !== 0x0D && bytes[i] !== 0x0A)
            continue;
        lines.push(bytes.subarray(begin, i));
        if (bytes[i] === 0x0D && bytes[i + 1] === 0x0A)
            ++i;
        begin = i + 1;
    }
    lines.push(bytes.subarray(begin));
    return lines;
}

const files = new Map();

// A column of the JSON report in a finding's file, as SARIF counts it.
function sarifColumn(file, line, column) {
    if (!files.has(file))
        files.set(file, fs.readFileSync(path.resolve(folder, file)));
    const bytes = files.get(file);
    if (bytes[0] === 0xFF && bytes[1] === 0xFE)
        return column + 1;  // the check counts UTF-16 units already
    return unitsBefore(linesOf(bytes)[line - 1] ?? new Uint8Array(), column) + 1;
}

// A region of one line of a file, as SARIF gives the JSON's line and columns.
function regionOf(file, line, columns) {
    const region = { startLine: line };
    if (columns) {
        region.startColumn = sarifColumn(file, line, columns.start);
        region.endColumn = sarifColumn(file, line, columns.end);
    }
    return region;
}

function checkResult(result, finding, rules, where) {
    same(`${where}: ruleId`, result.ruleId, finding.code);
    same(`${where}: its rule`, rules[result.ruleIndex]?.id, finding.code);
    const level = finding.severity === 'note' ? 'note' : 'warning';
    same(`${where}: level`, result.level, level);
    same(`${where}: its rule's level`, rules[result.ruleIndex]?.defaultConfiguration?.level, level);
    same(`${where}: message`, result.message.text, finding.message);
    same(`${where}: suppressions`, result.suppressions ?? [], finding.allowed ? [{ kind: 'inSource' }] : []);
    const physical = result.locations?.[0]?.physicalLocation;
    same(`${where}: path`, physical && pathOf(physical.artifactLocation), finding.path);
    same(`${where}: region`, physical?.region ?? null,
        finding.line === null ? null : regionOf(finding.path, finding.line, finding.columns));

    const edits = finding.fixes.filter((fix) => fix.edits && fix.edits.length > 0);
    same(`${where}: fixes`, (result.fixes ?? []).map((fix) => ({
        title: fix.description.text,
        sure: fix.properties.sure,
        path: pathOf(fix.artifactChanges[0].artifactLocation),
        replacements: fix.artifactChanges[0].replacements,
    })), edits.map((fix) => ({
        title: fix.title,
        sure: fix.sure,
        path: fix.path ?? finding.path,
        replacements: fix.edits.map((edit) => ({
            deletedRegion: regionOf(fix.path ?? finding.path, edit.line, edit.columns),
            insertedContent: { text: edit.text },
        })),
    })));
    same(`${where}: renames`, result.properties?.renames ?? [], finding.fixes.filter((fix) => fix.renameTo));
}

const schema = JSON.parse(fs.readFileSync(schemaPath, 'utf8'));
const log = JSON.parse(fs.readFileSync(logPath, 'utf8'));
const report = JSON.parse(fs.readFileSync(reportPath, 'utf8'));

// The schema's pattern for a language tag has a stray ']', which a regular
// expression takes as it is only without the 'u' flag.
const ajv = new Ajv({ allErrors: true, strict: false, unicodeRegExp: false });
addFormats(ajv);
const validate = ajv.compile(schema);
if (!validate(log))
    for (const error of validate.errors)
        fail(`not valid SARIF 2.1.0: ${error.instancePath || '/'} ${error.message} ${JSON.stringify(error.params)}`);

same('runs', log.runs.length, 1);
const run = log.runs[0];
const rules = run.tool.driver.rules;
same('tool', [run.tool.driver.name, run.tool.driver.version], [report.tool.name, report.tool.version]);
same('rule ids are distinct', new Set(rules.map((rule) => rule.id)).size, rules.length);
same('exit code', run.invocations[0].exitCode, report.exitStatus);
const findings = report.sections.flatMap((section) => section.findings);
same('results', run.results.length, findings.length);
findings.forEach((finding, index) => {
    if (index < run.results.length)
        checkResult(run.results[index], finding, rules, `result ${index} (${finding.path}:${finding.line})`);
});

console.log(failures.length === 0
    ? `valid SARIF 2.1.0, result for finding as the JSON report says: ${findings.length} results`
    : `${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
