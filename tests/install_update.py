#!/usr/bin/python3
"""veltrand-drive installing and updating the plug-in from a release package,
and checking a library of vehicle folders: a table of cases. Each lays out a
package (the release's DLLs and SHA256SUMS.txt, named to the program by
VELTRAND_RELEASE) and a folder, runs the program, and holds the exit status,
the words, and every file's bytes, mode and link state afterwards against
the table: the DLL written is the release's byte for byte, the old one kept
as its backup, and where anything fails every file is as it was. Where the
case installs and a start-up probe of that width is given, the probe then
loads the installed copy on the real loader.

    install_update.py --list
    install_update.py DRIVER DLLS WORK_DIR CASE [EMULATOR...]

DLLS: "KIND=PATH;..." with veltrand (the 32-bit release DLL), veltrand-64,
veltrand-older (an older 32-bit one), and where there are: veltrand-older-64,
holder (tests/hold_open_windows.cpp, for a DLL held open under Wine), probe-32
and probe-64 (tests/startup_host.cpp, built for that width). A case whose
DLLs or system are not at hand is skipped (77).
"""

import hashlib
import os
import shutil
import subprocess
import sys

from folder_state import differences, failures, read, run, run_failing, said, state, verdict, write

SKIP = 77

CLEAN = b"[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n"
EVERY_OUTPUT_OFF = (b"[DATA]\r\nPowerPanel=-1\r\nBrakePanel=-1\r\nReverserPanel=-1\r\n"
                    b"HoldingSpeedNotchCount=0\r\nNotchLag=100\r\n")
NOT_A_DLL = b"these are the author's notes, named like a DLL\r\n"
# The mode of a file the program writes anew, as of one the test writes.
NEW_FILE_MODE = 0o644
# A vehicle folder of a library with many other files, which the walk lists
# but never reads.
MANY_FILES = 3000
DEPTH = 20


def package(dlls, kind="good"):
    """The release's files by name in the package: good, damaged (a byte of
    the 32-bit DLL changed after its sum was taken), incomplete (no sums),
    older (the older DLL as the release), or x64-is-32-bit (the 32-bit DLL
    in the 64-bit one's place, with its sum)."""
    release32 = dlls["veltrand-older"] if kind == "older" else dlls["veltrand"]
    release64 = release32 if kind == "x64-is-32-bit" else dlls["veltrand-64"]
    files = {"Veltrand.dll": release32, "x64/Veltrand.dll": release64}
    sums = "".join("%s *%s\n" % (hashlib.sha256(data).hexdigest(), name) for name, data in sorted(files.items()))
    if kind != "incomplete":
        files["SHA256SUMS.txt"] = sums.encode("ascii")
    if kind == "damaged":
        data = bytearray(files["Veltrand.dll"])
        data[len(data) // 2] ^= 0xFF
        files["Veltrand.dll"] = bytes(data)
    return files


class Case:
    """A row of the table: the vehicle folder's files (the DLLs by kind), the
    package's kind, the program's arguments, the exit status, words that
    must appear, the vehicle folder's files afterwards by name (None: as
    before), how it runs (held: that file, from the working folder, held
    open as the running simulator holds its DLL), and the width of the
    installed DLL to load on the real loader; fails: a call that fails."""

    def __init__(self, name, files, args, status, words, after=None, kind="good", held=None, probe=None,
                 native_only=False, needs=(), fails=None):
        self.name = name
        self.files = files
        self.args = args
        self.status = status
        self.words = words
        self.after = after
        self.kind = kind
        self.held = held
        self.probe = probe
        self.native_only = native_only
        self.needs = needs
        # (path, syscall, when): that call on that path fails with EIO, under
        # strace; when "in turn", each call in turn, one run each, and every
        # run ends as the row says, or with the files as before (or as the
        # row says, where only the check after failed), exit 2 and why.
        self.fails = fails


SIX_LINES = [
    "library/Bare: Veltrand is not installed here",
    "library/Beside: Veltrand.dll, 32-bit, Veltrand 1.0.0: no problems",
    "library/Class 12: Class12.dll, 32-bit, Veltrand 0.9.0: no problems; an update to 1.0.0 awaits",
    "library/Mistakes: Veltrand.dll, 32-bit, Veltrand 1.0.0: 2 problems, the first (library/Mistakes/Veltrand.ini:3: "
    "unknown key 'BreakPanel'",
    "library/Stray: Veltrand.dll, 32-bit, Veltrand 1.0.0: 1 problem, and the plug-in will show nothing "
    "(library/Stray/Veltrand.ini.txt: this looks like the settings file",
    "library/Wide: Veltrand.dll, 64-bit, Veltrand 1.0.0: 1 problem (library/Wide/Veltrand.dll: this is the 64-bit DLL",
    "5 copies of Veltrand checked, 3 with problems (4 problems in all and 1 that will show nothing), 1 older than "
    "1.0.0; 1 vehicle folder without it.",
]
SIX_FIXED = [
    "library/Class 12/Class12.dll: updated: Veltrand 0.9.0 is now 1.0.0",
    "library/Mistakes/Veltrand.ini:3: fixed: write BrakePanel",
    "library/Mistakes/Veltrand.ini:4: fixed: write 1000",
    "library/Stray/Veltrand.ini.txt: fixed: renamed Veltrand.ini",
    "1 problem found: put the 32-bit Veltrand DLL in the place of library/Wide/Veltrand.dll, or, if your simulator is "
    "64-bit, allow it, and check again.",
    "library/Mistakes: Veltrand.dll, 32-bit, Veltrand 1.0.0: no problems",
    "5 copies of Veltrand checked, 1 with problems (1 problem in all); 1 vehicle folder without it.",
    "Every sure fix was made in each vehicle folder that holds Veltrand.",
]


def cases():
    older_kept = {"Class12.ini": CLEAN, "Class12.dll": "veltrand-older"}
    return [
        Case("install-into-an-empty-folder", {}, ["--install", "vehicle"], 1,
             ["Veltrand.dll: installed: Veltrand 1.0.0, for a 32-bit simulator",
              "Veltrand.ini: written, with every output off", "left to you: name Veltrand.dll as the vehicle's plug-in",
              "every output is off"],
             {"Veltrand.dll": "veltrand", "Veltrand.ini": EVERY_OUTPUT_OFF}, probe=32),
        Case("install-for-a-64-bit-simulator", {}, ["--install", "--64", "vehicle"], 1,
             ["installed: Veltrand 1.0.0, for a 64-bit simulator"],
             {"Veltrand.dll": "veltrand-64", "Veltrand.ini": EVERY_OUTPUT_OFF}, probe=64),
        Case("install-beside-a-settings-file-kept", {"Veltrand.ini": CLEAN}, ["--install", "vehicle"], 0,
             ["Veltrand.ini: kept as it is", "No problems found"], {"Veltrand.dll": "veltrand", "Veltrand.ini": CLEAN}),
        Case("install-where-the-name-is-taken", {"Veltrand.dll": NOT_A_DLL}, ["--install", "vehicle"], 2,
             ["cannot install vehicle", "Veltrand.dll: a file of that name is there already", "nothing was changed"]),
        Case("update-of-a-renamed-older-dll", older_kept, ["--check", "vehicle", "--fix"], 0,
             ["Class12.dll: updated: Veltrand 0.9.0 is now 1.0.0, 32-bit; its settings file is left as it is",
              "What changed from 0.9.0 to 1.0.0:", "the file as it was is kept as Class12.dll.bak",
              "the plug-in is Class12.dll, Veltrand 1.0.0, 32-bit"],
             {"Class12.dll": "veltrand", "Class12.dll.bak": "veltrand-older", "Class12.ini": CLEAN}),
        Case("update-of-an-older-64-bit-dll", {"Class12.ini": CLEAN, "Class12.dll": "veltrand-older-64"},
             ["--check", "vehicle", "--fix"], 1, ["Class12.dll: updated: Veltrand 0.9.0 is now 1.0.0, 64-bit"],
             {"Class12.dll": "veltrand-64", "Class12.dll.bak": "veltrand-older-64", "Class12.ini": CLEAN},
             needs=["veltrand-older-64"]),
        Case("update-by-install", older_kept, ["--install", "--64", "vehicle"], 0,
             ["Class12.dll: an update keeps the DLL 32-bit, as the simulator that loads it is, not 64-bit as asked",
              "Class12.dll: updated: Veltrand 0.9.0 is now 1.0.0, 32-bit"],
             {"Class12.dll": "veltrand", "Class12.dll.bak": "veltrand-older", "Class12.ini": CLEAN}),
        # The 64-bit copy's way out: --install (for the usual simulator)
        # puts the 32-bit DLL in its place; --install --64 keeps it; given
        # the simulator's folder, its programs' width makes the fix sure, or
        # the DLL right.
        Case("install-beside-the-64-bit-copy", {"Veltrand.ini": CLEAN, "Veltrand.dll": "veltrand-64"},
             ["--install", "vehicle"], 0,
             ["Veltrand.dll: the copy here is not the 32-bit DLL asked for: it is put in its place",
              "Veltrand.dll: replaced: the 64-bit DLL (Veltrand 1.0.0) is now the 32-bit Veltrand 1.0.0",
              "the file as it was is kept as Veltrand.dll.bak", "No problems found"],
             {"Veltrand.dll": "veltrand", "Veltrand.dll.bak": "veltrand-64", "Veltrand.ini": CLEAN}),
        Case("install-64-beside-the-64-bit-copy", {"Veltrand.ini": CLEAN, "Veltrand.dll": "veltrand-64"},
             ["--install", "--64", "vehicle"], 1, ["Veltrand 1.0.0 is here already"]),
        Case("fix-of-the-64-bit-copy-in-a-32-bit-simulator",
             {"Veltrand.ini": CLEAN, "Veltrand.dll": "veltrand-64", "../simulator/Simulator.exe": "veltrand"},
             ["--check", "vehicle", "--simulator", "simulator", "--fix"], 0,
             ["Veltrand.dll: replaced: the 64-bit DLL (Veltrand 1.0.0) is now the 32-bit Veltrand 1.0.0",
              "No problems found"],
             {"Veltrand.dll": "veltrand", "Veltrand.dll.bak": "veltrand-64", "Veltrand.ini": CLEAN}),
        Case("fix-of-the-32-bit-copy-in-a-64-bit-simulator",
             {"Class12.ini": CLEAN, "Class12.dll": "veltrand", "../simulator/Simulator.exe": "veltrand-64"},
             ["--check", "vehicle", "--simulator", "simulator", "--fix"], 0,
             ["Class12.dll: replaced: the 32-bit DLL (Veltrand 1.0.0) is now the 64-bit Veltrand 1.0.0",
              "No problems found"],
             {"Class12.dll": "veltrand-64", "Class12.dll.bak": "veltrand", "Class12.ini": CLEAN}),
        Case("check-of-the-64-bit-copy-in-a-64-bit-simulator",
             {"Veltrand.ini": CLEAN, "Veltrand.dll": "veltrand-64", "../simulator/Simulator.exe": "veltrand-64"},
             ["--check", "vehicle", "--simulator", "simulator"], 0,
             ["the plug-in is Veltrand.dll, Veltrand 1.0.0, 64-bit", "No problems found"]),
        Case("newer-dll-kept", {"Veltrand.ini": CLEAN, "Veltrand.dll": "veltrand"}, ["--install", "vehicle"], 0,
             ["Veltrand 1.0.0 is here already, newer than 0.9.0: it is kept"], kind="older"),
        Case("dll-held-open-by-the-simulator", older_kept, ["--check", "vehicle", "--fix"], 2,
             ["cannot update vehicle", "Class12.dll: it cannot be replaced (if the simulator is running, close the "
              "simulator and run the fix again)", "nothing was changed"], held="vehicle/Class12.dll"),
        Case("damaged-package-installs-nothing", {}, ["--install", "vehicle"], 2,
             ["the package is damaged: Veltrand.dll does not match its sum in SHA256SUMS.txt", "nothing was changed"],
             kind="damaged"),
        Case("damaged-package-updates-nothing", older_kept, ["--check", "vehicle", "--fix"], 2,
             ["cannot update vehicle", "the package is damaged"], kind="damaged"),
        Case("incomplete-package-installs-nothing", {}, ["--install", "vehicle"], 2,
             ["the package is incomplete: there is no SHA256SUMS.txt"], kind="incomplete"),
        # A DLL that cannot be read may be the plug-in: neither a second one
        # installed beside it, nor an update of it skipped without a word.
        Case("no-install-beside-a-dll-that-cannot-be-read", {"Class12.ini": CLEAN, "Class12.dll": "veltrand"},
             ["--install", "vehicle"], 0, ["Veltrand 1.0.0 is here already"], native_only=True,
             fails=("vehicle/Class12.dll", "read,pread64", "in turn")),
        Case("update-where-a-read-of-the-dll-fails", older_kept, ["--check", "vehicle", "--fix"], 0,
             ["Class12.dll: updated: Veltrand 0.9.0 is now 1.0.0"],
             {"Class12.dll": "veltrand", "Class12.dll.bak": "veltrand-older", "Class12.ini": CLEAN},
             native_only=True, fails=("vehicle/Class12.dll", "read,pread64", "in turn")),
        Case("package-whose-64-bit-dll-is-32-bit", {}, ["--install", "--64", "vehicle"], 2,
             ["the package is wrong: x64/Veltrand.dll should be the plug-in for a 64-bit simulator, but it is the "
              "32-bit one", "nothing was changed"], kind="x64-is-32-bit"),
        Case("library", "library", ["--check", "library"], 1,
             ["library/Class 12: Class12.dll, 32-bit, Veltrand 0.9.0: no problems; an update to 1.0.0 awaits",
              "library/Shared/Two: Class12.dll, 32-bit, Veltrand 1.0.0: no problems",
              "library/Shared/Two: Veltrand.dll, 32-bit, Veltrand 1.0.0: the plug-in will show nothing",
              "library/Deep/" + "/".join("d%d" % level for level in range(1, DEPTH + 1)) +
              ": Veltrand.dll, 32-bit, Veltrand 1.0.0: no problems",
              "library/Many: Veltrand.dll, 32-bit, Veltrand 1.0.0: no problems",
              "5 copies of Veltrand checked, 1 with problems (1 that will show nothing), 1 older than 1.0.0"]),
        # For programs, the library as a library: its lines, each vehicle's
        # report, and its summary as the verdict.
        Case("library-as-json", "library", ["--check", "library", "--format", "json"], 1,
             ['"library": [', 'Class 12: Class12.dll, 32-bit, Veltrand 0.9.0: no problems; an update to '
              '1.0.0 awaits"', '"verdict": "5 copies of Veltrand checked, 1 with problems', '"exitStatus": 1']),
        # Every vehicle's sure fixes and updates, each by its own plans, and
        # the library as it then stands.
        Case("library-fixed", "library", ["--check", "library", "--fix"], 1,
             ["library/Class 12/Class12.dll: updated",
              "library/Class 12: Class12.dll, 32-bit, Veltrand 1.0.0: no problems",
              "5 copies of Veltrand checked, 1 with problems (1 that will show nothing).",
              "Every sure fix was made in each vehicle folder that holds Veltrand."]),
        # The author's library of six vehicles: every one listed, the bare
        # one too; then every sure fix and update made, each vehicle said as
        # it then stands, the 64-bit copy's choice left to the author.
        Case("six-vehicles", "six-vehicles", ["--check", "library"], 1, SIX_LINES, needs=("another",)),
        Case("six-vehicles-fixed", "six-vehicles", ["--check", "library", "--fix"], 1, SIX_FIXED,
             needs=("another",)),
        # A library's own folder is no vehicle's: nothing is installed there.
        Case("install-refuses-a-library", "library", ["--install", "library"], 2,
             ["cannot install library: it holds vehicle folders with Veltrand (library/Class 12, ",
              " more), so it is no vehicle's own folder", "nothing was changed"]),
        Case("library-with-a-dll-held-open", "library", ["--check", "library"], 1,
             ["library/Class 12: Class12.dll, 32-bit, Veltrand 0.9.0: no problems; an update to 1.0.0 awaits",
              "5 copies of Veltrand checked"], held="library/Class 12/Class12.dll"),
        # A folder whose listing fails halfway, a copy cut short, a link to a
        # vehicle checked already and a name with a line break: each on a
        # line of its own, the walk going on past them.
        Case("library-past-faults", "library-faults", ["--check", "library"], 1,
             ["library/Broken: not checked: the disk could not read it",
              "library/Class 12: Class12.dll, 32-bit, Veltrand 1.0.0: no problems",
              "library/Cut: Cut.dll: 1 problem: it is damaged, perhaps cut short in copying",
              # "Line\nbreak" escaped on one line, its backslash read as the table reads them all.
              "library/Line/nbreak: Veltrand.dll, 32-bit, Veltrand 1.0.0: no problems",
              "library/Other/Twelve: a link to library/Class 12, checked there",
              "2 copies of Veltrand checked, none with problems; 1 DLL damaged or unreadable, which may be a copy; "
              "1 folder not checked."],
             native_only=True, fails=("library/Broken", "getdents64", 2)),
        Case("library-with-a-loop-and-a-folder-it-may-not-read", "library-loop", ["--check", "library"], 1,
             ["library/Class 12: Class12.dll, 32-bit, Veltrand 1.0.0: no problems",
              "library/Locked: not checked: it or its folder cannot be read",
              "library/Loop/back: a link to library, checked there",
              "1 copy of Veltrand checked, none with problems; 1 folder not checked."], native_only=True),
    ]


# The six vehicles of an author's library: an older copy under the
# vehicle's name, a settings file with typical mistakes, a vehicle without
# the plug-in, a settings file saved as text, the 64-bit copy, and Veltrand
# beside another plug-in.
SIX_VEHICLES = {
    "Class 12/Class12.dll": "veltrand-older", "Class 12/Class12.ini": CLEAN,
    "Mistakes/Veltrand.dll": "veltrand",
    "Mistakes/Veltrand.ini": b"[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\nNotchLag=1,000\r\n",
    "Bare/train.cfg": b"a vehicle without the plug-in\r\n",
    "Stray/Veltrand.dll": "veltrand", "Stray/Veltrand.ini.txt": CLEAN,
    "Wide/Veltrand.dll": "veltrand-64", "Wide/Veltrand.ini": CLEAN,
    "Beside/Veltrand.dll": "veltrand", "Beside/Veltrand.ini": CLEAN, "Beside/Doors.dll": "another",
}


def lay_out_library(work, dlls, layout):
    library = os.path.join(work, "library")
    if layout == "six-vehicles":
        for path, data in SIX_VEHICLES.items():
            made = dlls[data] if isinstance(data, str) else data
            write(os.path.join(library, path), read(made) if isinstance(made, str) else made)
        return
    loop = layout == "library-loop"
    write(os.path.join(library, "Class 12", "Class12.ini"), CLEAN)
    write(os.path.join(library, "Class 12", "Class12.dll"),
          dlls["veltrand-older" if layout == "library" else "veltrand"])
    if layout == "library-faults":
        write(os.path.join(library, "Broken", "Vehicle", "Veltrand.dll"), dlls["veltrand"])
        write(os.path.join(library, "Cut", "Cut.dll"), dlls["veltrand"][:len(dlls["veltrand"]) // 2])
        write(os.path.join(library, "Line\nbreak", "Veltrand.dll"), dlls["veltrand"])
        write(os.path.join(library, "Line\nbreak", "Veltrand.ini"), CLEAN)
        os.makedirs(os.path.join(library, "Other"))
        os.symlink(os.path.join("..", "Class 12"), os.path.join(library, "Other", "Twelve"))
        return
    if loop:
        os.makedirs(os.path.join(library, "Loop"))
        os.symlink("..", os.path.join(library, "Loop", "back"))
        write(os.path.join(library, "Locked", "Vehicle", "Veltrand.dll"), dlls["veltrand"])
        return
    # Two vehicles sharing one folder, one without its settings file.
    write(os.path.join(library, "Shared", "Two", "Class12.dll"), dlls["veltrand"])
    write(os.path.join(library, "Shared", "Two", "Class12.ini"), CLEAN)
    write(os.path.join(library, "Shared", "Two", "Veltrand.dll"), dlls["veltrand"])
    deep = os.path.join(library, "Deep", *("d%d" % level for level in range(1, DEPTH + 1)))
    write(os.path.join(deep, "Veltrand.dll"), dlls["veltrand"])
    write(os.path.join(deep, "Veltrand.ini"), CLEAN)
    many = os.path.join(library, "Many")
    write(os.path.join(many, "Veltrand.dll"), dlls["veltrand"])
    write(os.path.join(many, "Veltrand.ini"), CLEAN)
    for number in range(MANY_FILES):
        write(os.path.join(many, "sound", "horn%04d.wav" % number), b"RIFF")


def as_nobody(command, work):
    """Runs as nobody, with the folder Locked readable by root alone."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        sys.exit(SKIP)
    for root, folders, files in os.walk(work):
        os.chmod(root, 0o755)
    os.chmod(os.path.join(work, "library", "Locked"), 0o700)
    return subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", *command],
                          cwd=work, capture_output=True)


def needed(case):
    """The DLLs a case cannot do without: the package's two, those its files
    and its outcome name, and the older one a library (a named layout) holds."""
    named = [value for files in (case.files, case.after) if isinstance(files, dict) for value in files.values()
             if isinstance(value, str)]
    older = case.kind == "older" or isinstance(case.files, str)
    return {"veltrand", "veltrand-64", *case.needs, *named, *(["veltrand-older"] if older else [])}


def made_by(case, dlls, before):
    """The vehicle folder's state as the row says the program leaves it:
    as before, or the row's files, each with the mode of a new file and one
    name."""
    if case.after is None:
        return before
    return {name: (dlls[data] if isinstance(data, str) else data, NEW_FILE_MODE, 1)
            for name, data in case.after.items()}


def run_case(driver, dlls, work, case, emulator):
    if (case.native_only and emulator) or any(kind not in dlls for kind in needed(case)):
        return SKIP
    if case.held and emulator and "holder" not in dlls:
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "vehicle"))
    for name, data in package(dlls, case.kind).items():
        write(os.path.join(work, "release", name), data)
    if isinstance(case.files, str):
        lay_out_library(work, dlls, case.files)
    else:
        for name, data in case.files.items():
            write(os.path.join(work, "vehicle", name), dlls[data] if isinstance(data, str) else data)
    before = state(os.path.join(work, "vehicle"))
    command = [*emulator, driver, *case.args]
    environment = dict(os.environ, VELTRAND_RELEASE="release", WINEDEBUG="-all")
    if case.held and emulator:
        done = run([*emulator, dlls["holder"], case.held, driver, *case.args], work, environment)
    elif case.held:
        with open(os.path.join(work, case.held), "rb"):
            done = run(command, work, environment)
    elif case.fails:
        if shutil.which("strace") is None:
            return SKIP
        path, calls, when = case.fails
        if when == "in turn":
            return fail_in_turn(case, command, work, before, environment, dlls)
        done = run_failing(command, work, path, calls, when, environment)
    elif case.native_only:
        done = as_nobody(command, work)
    else:
        done = run(command, work, environment)
    words_said = said(done).replace("\\", "/")
    found = failures(done.returncode, words_said, case.status, case.words)
    found += differences(state(os.path.join(work, "vehicle")), made_by(case, dlls, before), "vehicle/")
    if not found and case.probe and "probe-%d" % case.probe in dlls:
        probe = run([*emulator, dlls["probe-%d" % case.probe], "vehicle/Veltrand.dll", "probe"], work, environment)
        if probe.returncode != 0:
            found.append("the installed DLL fails its start-up probe:\n" + said(probe))
    return verdict(found, words_said)


def fail_in_turn(case, command, work, before, environment, dlls):
    """The row's calls fail in turn, the first, the second, ..., one run
    each, from the row's files as laid out: every run ends as the row says,
    or with nothing changed, exit 2 and why; where only the check after the
    change failed to read, with the change made, exit 2 and why."""
    path, calls, when = case.fails
    made = made_by(case, dlls, before)
    vehicle = os.path.join(work, "vehicle")
    failed = 0
    for when in range(1, 12):
        for name in os.listdir(vehicle):
            os.remove(os.path.join(vehicle, name))
        for name, (data, mode, links) in before.items():
            write(os.path.join(vehicle, name), data, mode)
        done = run_failing(command, work, path, calls, when, environment)
        words_said = said(done)
        now = state(vehicle)
        if now == made and not failures(done.returncode, words_said, case.status, case.words):
            continue
        if now in (before, made) and done.returncode == 2 and \
                ("cannot be read" in words_said or "could not read" in words_said):
            failed += 1
            continue
        print("EIO on call %d: exit %d, files %s\n%s" % (
            when, done.returncode, "as before" if now == before else "as the row says" if now == made else
            sorted(now), words_said))
        return 1
    if failed == 0:
        print("no call failed that mattered: the row tests nothing")
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(case.name for case in cases()))
        return 0
    driver, dlls, work, name = sys.argv[1:5]
    # The emulator's words may come as one argument, joined by ";" (CMake's list).
    emulator = [word for argument in sys.argv[5:] for word in argument.split(";") if word]
    # A DLL not built (yet) is not at hand: the cases that need it are skipped.
    named = {kind: path for kind, path in (item.split("=", 1) for item in dlls.split(";") if item)
             if os.path.exists(path)}
    contents = {kind: read(path) for kind, path in named.items() if kind.startswith("veltrand")}
    contents.update({kind: os.path.abspath(path) for kind, path in named.items() if not kind.startswith("veltrand")})
    case = next(case for case in cases() if case.name == name)
    return run_case(os.path.abspath(driver), contents, os.path.abspath(work), case, emulator)


if __name__ == "__main__":
    sys.exit(main())
