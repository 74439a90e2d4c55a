#!/usr/bin/env python3
"""Holds a check's JSON report against the text report of the same check.

The text, as veltrand-drive prints it, is made again from the JSON, line for
line: each section's notes as "# NOTE", its values (with runs of blanks made
one, as the text lays them out in columns), its findings as
"PATH:LINE: warning: TEXT [code]" (note: for a note, allowed: for what the
author allowed) in the text's order, and its verdict; then the folder's
verdict. The JSON must be valid UTF-8, of the documented shape, and give the
exit status the program answered.

    check_json_report.py REPORT.text REPORT.json EXIT_STATUS
"""

import json
import sys

SEVERITIES = {"problem", "note"}


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def same_blanks(line):
    return " ".join(line.split())


def finding_line(finding):
    place = finding["path"] + (":%d" % finding["line"] if finding["line"] is not None else "")
    word = "allowed" if finding["allowed"] else "warning" if finding["severity"] == "problem" else "note"
    return "%s: %s: %s [%s]" % (place, word, finding["message"], finding["code"])


def check_columns(columns, where):
    if set(columns) != {"start", "end"} or not 0 <= columns["start"] <= columns["end"]:
        fail("%s: columns %r are not a range from 0" % (where, columns))


def check_finding(finding):
    """The shape of a finding and its fixes."""
    where = finding_line(finding)
    if finding["severity"] not in SEVERITIES or not isinstance(finding["allowed"], bool):
        fail("%s: severity %r, allowed %r" % (where, finding["severity"], finding["allowed"]))
    if finding["line"] is not None and finding["line"] < 1:
        fail("%s: line %r" % (where, finding["line"]))
    if "columns" in finding:
        if finding["line"] is None:
            fail("%s: columns on no line" % where)
        check_columns(finding["columns"], where)
    for index, fix in enumerate(finding["fixes"]):
        if not isinstance(fix["sure"], bool) or (fix["sure"] and index != 0) or not fix["title"]:
            fail("%s: fix %d %r: only the first fix may be the sure one, and each has a title" % (where, index, fix))
        if [kind in fix for kind in ("edits", "renameTo", "plugin")].count(True) != 1:
            fail("%s: fix %r has not one of edits, renameTo and plugin" % (where, fix))
        for edit in fix.get("edits", []):
            if edit["line"] < 1 or not isinstance(edit["text"], str):
                fail("%s: edit %r" % (where, edit))
            check_columns(edit["columns"], where)


def text_of(report):
    """The text report, line by line, as the JSON report says it, and which
    of those lines are values (with runs of blanks made one)."""
    lines = []
    values = set()
    for section in report["sections"]:
        lines += ["# " + note for note in section["notes"]]
        for value in section["values"]:
            lines.append(same_blanks(" ".join([value["setting"], value["source"], value["meaning"]])))
            values.add(lines[-1])
        for finding in section["findings"]:
            check_finding(finding)
            lines.append(finding_line(finding))
        lines.append(section["verdict"])
    if report["verdict"] is not None:
        lines.append(report["verdict"])
    return lines, values


def main():
    text_path, json_path, status = sys.argv[1], sys.argv[2], int(sys.argv[3])
    with open(text_path, encoding="utf-8") as file:
        text = file.read().splitlines()
    with open(json_path, "rb") as file:
        raw = file.read()
    try:
        report = json.loads(raw.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        fail("%s is not JSON in UTF-8: %s" % (json_path, error))
    if report["formatVersion"] != 1 or report["tool"]["name"] != "veltrand-drive" or not report["tool"]["version"]:
        fail("formatVersion %r, tool %r" % (report["formatVersion"], report["tool"]))
    if report["exitStatus"] != status:
        fail("exitStatus %r, but the program answered %d" % (report["exitStatus"], status))
    expected, values = text_of(report)
    # Value lines are laid out in columns: compared with runs of blanks made one.
    actual = [same_blanks(line) if same_blanks(line) in values else line for line in text]
    if actual != expected:
        for number, (said, made) in enumerate(zip(actual, expected), 1):
            if said != made:
                fail("line %d of the text:\n  %s\nbut the JSON says:\n  %s" % (number, said, made))
        fail("the text has %d lines, the JSON says %d" % (len(actual), len(expected)))
    findings = sum(len(section["findings"]) for section in report["sections"])
    print("the JSON report says what the text says: %d sections, %d findings" % (len(report["sections"]), findings))


if __name__ == "__main__":
    main()
