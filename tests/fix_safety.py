#!/usr/bin/python3
"""veltrand-drive --check ... --fix where the world around the fix goes wrong:
read errors, another program's save in the middle, a file held open, links,
modes, a sticky folder, names alike but for their letter case, the
simulator's ATS.ini, renames that are not sure. Each case lays out a folder,
runs the fix (under strace's fault injection, or as another user, where the
case says), and holds the exit status, the words, and every file's bytes,
mode and link state afterwards against the table: the author's bytes are
always in the file or its backup, and whatever was left undone is said and
fails the status.

    fix_safety.py --list
    fix_safety.py DRIVER DLL WORK_DIR CASE [EMULATOR...]

DLL: a Veltrand DLL for the folder cases (the check tells a plug-in by what
its DLL says of itself). EMULATOR: a command that runs DRIVER (Wine); cases
that need the native system (links, modes, strace, users) are skipped there
(77).
"""

import fcntl
import os
import shutil
import subprocess
import sys
import threading
import time

from folder_state import differences, failures, run, run_failing, said, short, state, verdict, write

SKIP = 77

MISSPELT = b"[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n"
MENDED = b"[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n"
CLEAN = MENDED
# A file long enough that a reader takes it in more than one read.
LONG = MISSPELT + b"; a comment that an author wrote, line after line\r\n" * 200
LONG_MENDED = LONG.replace(b"BreakPanel", b"BrakePanel")
SAVED_BY_ANOTHER = b"[DATA]\r\nPowerPanel=20\r\nBrakePanel=21\r\n"


class Case:
    """A row of the table: lay_out(work) makes the files; args are what the
    program is given (from work); expect the exit status, words that must
    appear, and the files afterwards as after(work, before) says."""

    def __init__(self, name, lay_out, args, status, words, after, native_only=False, run=None, in_turn=None,
                 unsaid=(), cwd=""):
        self.name = name
        self.unsaid = unsaid  # words that must not appear
        self.cwd = cwd  # the folder the program runs in, from work
        self.lay_out = lay_out
        self.args = args
        self.status = status
        self.words = words
        self.after = after
        self.native_only = native_only
        self.run = run
        # Runs the program once for each read that fails in turn, and holds
        # every outcome itself: in_turn(command, work, before) -> status.
        self.in_turn = in_turn


def vehicle(dll, files, modes=None):
    def lay_out(work):
        for name, data in files.items():
            if name.endswith(".dll"):
                os.makedirs(os.path.join(work, "vehicle"), exist_ok=True)
                shutil.copyfile(dll, os.path.join(work, "vehicle", name))
            else:
                write(os.path.join(work, "vehicle", name), data, (modes or {}).get(name))
    return lay_out


def unchanged(work, before):
    return before


def with_files(**changes):
    """The files as before, with these names changed (None: gone)."""
    def after(work, before):
        result = dict(before)
        for name, value in changes.items():
            name = "vehicle/" + name.replace("__", ".").replace("_slash_", "/")
            if value is None:
                result.pop(name, None)
            else:
                result[name] = value
        return result
    return after


def strace(*options):
    """Runs the program under strace with these options."""
    def run(command, cwd):
        if shutil.which("strace") is None:
            sys.exit(SKIP)
        return subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", *options, "--", *command],
                              cwd=cwd, capture_output=True)
    return run


def another_program_saves_during(syscall, data):
    """Delays the fix's first call of syscall by 1.5 s; meanwhile another
    program saves the settings file, as an editor saves: a new file moved
    over it."""
    def run(command, cwd):
        if shutil.which("strace") is None:
            sys.exit(SKIP)
        target = os.path.join(cwd, "vehicle", "Veltrand.ini")

        def save():
            time.sleep(0.5)
            write(target + ".editor", data)
            os.replace(target + ".editor", target)
        saver = threading.Thread(target=save)
        saver.start()
        done = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null",
                               "-e", "inject=%s:delay_enter=1500000:when=1" % syscall, "--", *command],
                              cwd=cwd, capture_output=True)
        saver.join()
        return done
    return run


def held_open(command, cwd):
    """Another program holds the settings file open for writing."""
    path = os.path.join(cwd, "vehicle", "Veltrand.ini")
    with open(path, "ab"):
        return run(command, cwd)


def folder_held_by_another_run(command, cwd):
    """Another run of the program holds the vehicle folder, as each run holds
    the folder it writes in."""
    folder = os.open(os.path.join(cwd, "vehicle"), os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(folder, fcntl.LOCK_EX)
        return run(command, cwd)
    finally:
        os.close(folder)


def as_another_user(command, cwd):
    """Runs as nobody, in a sticky folder that root owns, on root's file."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        sys.exit(SKIP)
    folder = os.path.join(cwd, "vehicle")
    os.chmod(folder, 0o1777)
    os.chmod(os.path.join(folder, "Veltrand.ini"), 0o666)
    os.chmod(cwd, 0o755)
    return subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", *command],
                          cwd=cwd, capture_output=True)


def cases(dll):
    # A settings file a few bytes short of the largest the check reads, with
    # no section line: the line the fix would add takes it past that size.
    one_mib_without_header = b"PowerPanel=10\r\nBrakePanel=11\r\n"
    one_mib_without_header += b";" * (1024 * 1024 - 4 - len(one_mib_without_header)) + b"\r\n"
    return [
        Case("read-error-on-every-read-in-turn", vehicle(dll, {"Veltrand.ini": LONG}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], None, [], None, native_only=True,
             in_turn=every_read_fails_in_turn),
        # A DLL that cannot be read is said to be so, never judged by the
        # bytes that did not come: not "no DLL", not "damaged", not "no plug-in".
        Case("dll-read-error-on-every-read-in-turn", vehicle(dll, {"Class12.dll": b"", "Class12.ini": CLEAN}),
             ["--check", "vehicle", "--fix"], None, [], None, native_only=True,
             in_turn=every_dll_read_fails_in_turn),
        Case("disk-full", vehicle(dll, {"Veltrand.ini": MISSPELT}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 2, ["the disk is full", "nothing was changed"], unchanged,
             native_only=True, run=strace("-e", "inject=write:error=ENOSPC:when=1")),
        Case("saved-by-another-program-while-fixing", vehicle(dll, {"Veltrand.ini": MISSPELT}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 2,
             ["another program saved it meanwhile; nothing was changed"],
             with_files(Veltrand__ini=(SAVED_BY_ANOTHER, 0o644, 1)), native_only=True,
             run=another_program_saves_during("fchmod", SAVED_BY_ANOTHER)),
        # The same save just before the new file takes the name: the swap of
        # the two names shows it, and swaps back.
        Case("saved-by-another-program-while-replacing", vehicle(dll, {"Veltrand.ini": MISSPELT}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 2,
             ["another program saved it meanwhile; nothing was changed"],
             with_files(Veltrand__ini=(SAVED_BY_ANOTHER, 0o644, 1)), native_only=True,
             run=another_program_saves_during("renameat2", SAVED_BY_ANOTHER)),
        Case("held-open-by-another-program", vehicle(dll, {"Veltrand.ini": MISSPELT}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 2, ["another program has the file open"], unchanged,
             native_only=True, run=held_open),
        Case("dangling-link-at-the-new-files-name",
             lambda work: (vehicle(dll, {"Veltrand.ini": MISSPELT})(work),
                           os.symlink("nowhere", os.path.join(work, "vehicle", "Veltrand.ini.new"))),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 0, ["fixed: write BrakePanel"],
             with_files(Veltrand__ini=(MENDED, 0o644, 1), Veltrand__ini__bak=(MISSPELT, 0o644, 1)),
             native_only=True),
        Case("mode-600-kept", vehicle(dll, {"Veltrand.ini": MISSPELT}, {"Veltrand.ini": 0o600}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 0, [],
             with_files(Veltrand__ini=(MENDED, 0o600, 1), Veltrand__ini__bak=(MISSPELT, 0o600, 1)), native_only=True),
        Case("mode-444-kept", vehicle(dll, {"Veltrand.ini": MISSPELT}, {"Veltrand.ini": 0o444}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 0, [],
             with_files(Veltrand__ini=(MENDED, 0o444, 1), Veltrand__ini__bak=(MISSPELT, 0o444, 1)), native_only=True),
        Case("link-to-a-file-inside-the-folder",
             lambda work: (vehicle(dll, {"Veltrand.dll": b"", "settings/real.ini": MISSPELT})(work),
                           os.symlink("settings/real.ini", os.path.join(work, "vehicle", "Veltrand.ini"))),
             ["--check", "vehicle", "--fix"], 0, ["vehicle/settings/real.ini:3: fixed: write BrakePanel"],
             with_files(settings_slash_real__ini=(MENDED, 0o644, 1),
                        settings_slash_real__ini__bak=(MISSPELT, 0o644, 1)), native_only=True),
        Case("link-to-a-file-outside-the-folder",
             lambda work: (vehicle(dll, {"Veltrand.dll": b""})(work),
                           write(os.path.join(work, "vehicle", "..", "shared.ini"), MISSPELT),
                           os.symlink("../shared.ini", os.path.join(work, "vehicle", "Veltrand.ini"))),
             ["--check", "vehicle", "--fix"], 1, ["not fixed: it is a link to", "shared.ini, outside the vehicle"],
             unchanged, native_only=True),
        Case("file-with-another-name",
             lambda work: (vehicle(dll, {"Veltrand.ini": MISSPELT})(work),
                           os.link(os.path.join(work, "vehicle", "Veltrand.ini"),
                                   os.path.join(work, "vehicle", "Other.txt"))),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 1, ["not fixed: the file has 1 other name"], unchanged,
             native_only=True),
        Case("sticky-folder-as-another-user", vehicle(dll, {"Veltrand.ini": MISSPELT}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 2,
             ["only the file's owner", "nothing was changed"],
             lambda work, before: {**before, "vehicle/Veltrand.ini": (MISSPELT, 0o666, 1)}, native_only=True,
             run=as_another_user),
        Case("simulators-ats-ini-in-the-current-folder",
             lambda work: (vehicle(dll, {"Veltrand.dll": b"", "Veltrand.ini": CLEAN})(work),
                           write(os.path.join(work, "ATS.ini"), b"PowerPanel=10\r\nBreakPanel=11\r\n")),
             ["--check", "vehicle/Veltrand.dll", "--fix"], 1, ["ATS.ini is the simulator's"], unchanged),
        # Run in the vehicle's folder, where ATS.ini is the working
        # directory's: with nothing to fix there, nothing is said of it.
        Case("clean-ats-ini-beside-the-plug-in-run-there",
             vehicle(dll, {"Veltrand.dll": b"", "Veltrand.ini": CLEAN, "ATS.ini": b"[DATA]\r\nNotchLag=100\r\n"}),
             ["--check", "Veltrand.dll", "--fix"], 0, ["No problems found"], unchanged, unsaid=["not fixed"],
             cwd="vehicle"),
        # A finding the author allowed offers no fix, and --fix makes none.
        Case("allowed-rename-is-not-made",
             vehicle(dll, {"Veltrand.ini.txt": b"; veltrand: allow misnamed-file\r\n[DATA]\r\nPowerPanel=10\r\n"}),
             ["--check", "vehicle/Veltrand.ini.txt", "--fix"], 0, ["allowed:", "No problems found"], unchanged,
             unsaid=["renamed"]),
        Case("another-run-of-the-program-holds-the-folder", vehicle(dll, {"Veltrand.ini": MISSPELT}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 2,
             ["another run of veltrand-drive is changing it now", "nothing was changed"], unchanged, native_only=True,
             run=folder_held_by_another_run),
        Case("two-copies-of-the-plug-in-and-one-stray-file",
             vehicle(dll, {"Class12.dll": b"", "Class13.dll": b"", "Veltrand.ini": CLEAN}),
             ["--check", "vehicle", "--fix"], 1, [], unchanged),
        Case("lone-look-alike-given-by-name", vehicle(dll, {"Veltrand.ini.txt": MISSPELT}),
             ["--check", "vehicle/Veltrand.ini.txt", "--fix"], 0,
             ["fixed: renamed Veltrand.ini", "fixed: write BrakePanel"],
             with_files(Veltrand__ini__txt=None, Veltrand__ini=(MENDED, 0o644, 1),
                        Veltrand__ini__bak=(MISSPELT, 0o644, 1))),
        # Copies as Firefox and Explorer name them, where the settings file is missing.
        Case("firefox-copy-alone", vehicle(dll, {"Veltrand.dll": b"", "Veltrand(1).ini": CLEAN}),
             ["--check", "vehicle", "--fix"], 0, ["fixed: renamed Veltrand.ini"],
             with_files(**{"Veltrand(1)__ini": None}, Veltrand__ini=(CLEAN, 0o644, 1))),
        Case("explorer-copy-alone", vehicle(dll, {"Veltrand.dll": b"", "Veltrand - Copy.ini": CLEAN}),
             ["--check", "vehicle", "--fix"], 0, ["fixed: renamed Veltrand.ini"],
             with_files(**{"Veltrand - Copy__ini": None}, Veltrand__ini=(CLEAN, 0o644, 1))),
        Case("settings-file-in-capitals", vehicle(dll, {"Veltrand.dll": b"", "VELTRAND.INI": MISSPELT}),
             ["--check", "vehicle", "--fix"], 0, ["VELTRAND.INI:3: fixed: write BrakePanel"],
             with_files(VELTRAND__INI=(MENDED, 0o644, 1), VELTRAND__INI__bak=(MISSPELT, 0o644, 1))),
        Case("settings-file-in-small-letters", vehicle(dll, {"Veltrand.dll": b"", "veltrand.ini": MISSPELT}),
             ["--check", "vehicle", "--fix"], 0, ["veltrand.ini:3: fixed: write BrakePanel"],
             with_files(veltrand__ini=(MENDED, 0o644, 1), veltrand__ini__bak=(MISSPELT, 0o644, 1))),
        Case("stray-file-beside-the-settings-file-in-capitals",
             vehicle(dll, {"Class12.dll": b"", "CLASS12.INI": CLEAN, "Veltrand.ini": MISSPELT}),
             ["--check", "vehicle", "--fix"], 0, ["holds the same values"], unchanged),
        Case("one-mebibyte-without-a-section", vehicle(dll, {"Veltrand.ini": one_mib_without_header}),
             ["--check", "vehicle/Veltrand.ini", "--fix"], 1, ["not fixed: its fixes would make it larger"],
             unchanged),
    ]


def run_case(driver, dll, work, case, emulator):
    if case.native_only and emulator:
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "vehicle"))
    case.lay_out(work)
    before = state(work)
    command = [*emulator, driver, *case.args]
    if case.in_turn:
        return case.in_turn(command, work, before)
    done = (case.run or run)(command, os.path.join(work, case.cwd))
    words_said = said(done)
    found = failures(done.returncode, words_said, case.status, case.words, case.unsaid)
    found += differences(state(work), case.after(work, before))
    return verdict(found, words_said)


def every_read_fails_in_turn(command, work, before):
    """EIO on the first, second, ... read of the settings file: every run
    either makes the fix whole, its backup holding the old bytes, or fails
    and leaves every file as it was; never a cut file or a false success."""
    if shutil.which("strace") is None:
        return SKIP
    target = "vehicle/Veltrand.ini"
    for when in range(1, 16):
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(work, "vehicle"))
        write(os.path.join(work, target), LONG)
        done = run_failing(command, work, target, "read,pread64", when)
        words_said = said(done)
        now = state(work)
        fixed = {target: (LONG_MENDED, 0o644, 1), target + ".bak": (LONG, 0o644, 1)}
        if now == before and done.returncode != 0 and ": fixed:" not in words_said:
            continue
        # A later read that fails (the check after the fix) is said, and fails the status.
        if now == fixed and "fixed: write BrakePanel" in words_said and \
                (done.returncode == 2) == ("veltrand-drive:" in words_said):
            continue
        print("EIO on read %d: exit %d, files %r\n%s" % (when, done.returncode,
                                                         {n: short(v) for n, v in now.items()}, words_said))
        return 1
    return 0


def every_dll_read_fails_in_turn(command, work, before):
    """EIO on the first, second, ... read of the plug-in's DLL: every run
    either says what a run without the error says, or says that the DLL
    cannot be read and why, fails the status, and judges it no further;
    no file changes."""
    if shutil.which("strace") is None:
        return SKIP
    target = "vehicle/Class12.dll"
    clean = run(command, work)
    failed = 0
    for when in range(1, 10):
        done = run_failing(command, work, target, "read,pread64", when)
        words_said = said(done)
        if state(work) != before:
            print("EIO on read %d: the files changed\n%s" % (when, words_said))
            return 1
        if (done.returncode, done.stdout) == (clean.returncode, clean.stdout):
            continue
        judged = [code for code in ("[not-a-dll]", "[damaged-dll]", "[no-plugin]") if code in words_said]
        # Said by the check ("this DLL cannot be read (...)") or by the fix.
        if done.returncode == 2 and "cannot be read (the disk could not read it)" in words_said and not judged:
            failed += 1
            continue
        print("EIO on read %d: exit %d\n%s" % (when, done.returncode, words_said))
        return 1
    if failed == 0:
        print("no read of %s failed: the case tests nothing" % target)
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(case.name for case in cases("")))
        return 0
    driver, dll, work, name = sys.argv[1:5]
    emulator = sys.argv[5:]
    case = next(case for case in cases(dll) if case.name == name)
    return run_case(os.path.abspath(driver), os.path.abspath(dll), os.path.abspath(work), case, emulator)


if __name__ == "__main__":
    sys.exit(main())
