#!/usr/bin/python3
"""veltrand-drive's own window, as it opens for a vehicle folder dropped on
the Windows program: a table of cases. Each lays out a package (named to
the program by VELTRAND_RELEASE) and a vehicle folder, starts the program
under Wine with the folder as its one argument, in a terminal of the case's
width, answers each question as the author would, and holds the window's
lines and the folder's files afterwards against the row: every line fits
the window, no word is broken across two lines, the row's words are there
and the words no author in that window can act on are not.

    dropped_window.py --list
    dropped_window.py DRIVER DLLS WORK_DIR CASE EMULATOR...

DLLS: "KIND=PATH;..." with veltrand (the 32-bit release DLL), veltrand-64
and veltrand-older (an older 32-bit one); a case whose DLLs are not at hand is skipped (77).
"""

import fcntl
import os
import pty
import re
import select
import shutil
import struct
import sys
import termios
import time

from folder_state import read, state, write
from install_update import package

SKIP = 77

CLEAN = b"[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n"
GROUPED = b"[DATA]\r\nPowerPanel=10\r\nNotchLag=1,000\r\n"
# The end of each question the window asks; after the last, the window
# waits for Enter to close.
QUESTIONS = ("(Enter alone changes nothing): ", "(Enter alone leaves it as it is): ",
             "Press Enter to close this window.")
# Words the window must never show: a command the author who dropped a
# folder cannot type, and Markdown's marks.
NEVER = ("--install", "--fix", "--choose", "###", "`")
# How long a run may take under Wine, and a wait for its next output.
MOST_SECONDS = 120
QUIET_SECONDS = 20


class Case:
    """A row: the vehicle folder's files (a DLL by its kind), the window's
    width, the answers typed in turn, words the window must show (each
    matched with the lines joined, so that a phrase broken between words
    still matches), the folder's files afterwards (None: as before; a
    file's None: there, whatever it holds), and words it must not show.
    A line that does not fit would have been broken by the window wherever
    it filled, so a line that fits, where the phrases that run over two
    lines are whole, shows that no word was broken."""

    def __init__(self, name, files, width, answers, words, after=None, never=NEVER):
        self.name = name
        self.never = never
        self.files = files
        self.width = width
        self.answers = answers
        self.words = words
        self.after = after


def cases():
    return [
        Case("no-plugin-installed-for-32-bit", {}, 80, ["1"],
             ["Veltrand is not in this folder. To put it here, choose the install that veltrand-drive offers",
              "1) install Veltrand here, for a 32-bit simulator (the usual one)",
              "2) install Veltrand here, for a 64-bit simulator",
              "installed: Veltrand 1.0.0, for a 32-bit simulator"],
             {"Veltrand.dll": "veltrand", "Veltrand.ini": None}),
        Case("no-plugin-installed-for-64-bit", {}, 80, ["2"], ["installed: Veltrand 1.0.0, for a 64-bit simulator"],
             {"Veltrand.dll": "veltrand-64", "Veltrand.ini": None}),
        Case("no-plugin-left-as-it-is", {}, 80, [""],
             ["One of these gives you a choice of what to do; Enter alone leaves it as it is."]),
        # A narrower window: the width is the window's, not a fixed one.
        Case("no-plugin-in-a-narrow-window", {}, 50, [""], ["Veltrand is not installed here"]),
        Case("stray-copy-kept-aside",
             {"Veltrand.dll": "veltrand", "Veltrand.ini": CLEAN, "Copy of Veltrand.ini": CLEAN}, 80, ["1"],
             ["this file is not read", "1) keep it aside as Veltrand.ini.bak"],
             {"Veltrand.dll": "veltrand", "Veltrand.ini": CLEAN, "Veltrand.ini.bak": CLEAN}),
        Case("older-plugin-updated", {"Veltrand.dll": "veltrand-older", "Veltrand.ini": CLEAN}, 80, ["y"],
             ["No problems found; 1 note to read", "The check is sure how to fix 1 note of these",
              "What changed from 0.9.0 to 1.0.0:", "Added:", "- The plug-in, Veltrand.dll, for a 32-bit simulator",
              "updated: Veltrand 0.9.0 is now 1.0.0, 32-bit"],
             {"Veltrand.dll": "veltrand", "Veltrand.dll.bak": "veltrand-older", "Veltrand.ini": CLEAN},
             # The changelog names the program's options among the changes.
             never=("###", "`")),
        # A library dropped on the window: every vehicle listed, then, on
        # the author's word, each one gone through: the older copy updated,
        # the install into the bare one chosen.
        Case("library-gone-through", {"Class 12/Class12.dll": "veltrand-older", "Class 12/Class12.ini": CLEAN,
                                      "Bare/train.cfg": b"a vehicle without the plug-in\r\n"}, 80, ["y", "1"],
             ["Class12.dll, 32-bit, Veltrand 0.9.0: no problems; an update to 1.0.0 awaits",
              "Bare: Veltrand is not installed here", "Go through them now?",
              "updated: Veltrand 0.9.0 is now 1.0.0, 32-bit", "installed: Veltrand 1.0.0, for a 32-bit simulator"],
             {"Class 12/Class12.dll": "veltrand", "Class 12/Class12.dll.bak": "veltrand-older",
              "Class 12/Class12.ini": CLEAN, "Bare/train.cfg": None, "Bare/Veltrand.dll": "veltrand",
              "Bare/Veltrand.ini": None},
             # The changelog names the program's options among the changes.
             never=("###", "`")),
        Case("problem-fixed", {"Veltrand.dll": "veltrand", "Veltrand.ini": GROUPED}, 80, ["y"],
             ["The check is sure how to fix 1 problem of these", "Veltrand.ini:3: fixed: write 1000",
              "ATS.ini: not checked; the plug-in reads it first from the folder the simulator starts in, where there "
              "may be one: the workbench page checks it, given the simulator's folder too"],
             {"Veltrand.dll": "veltrand", "Veltrand.ini": b"[DATA]\r\nPowerPanel=10\r\nNotchLag=1000\r\n",
              "Veltrand.ini.bak": GROUPED}),
    ]


def screen(raw):
    """The window's text: the console's cursor moves to the right as blanks,
    its other control sequences and carriage returns gone."""
    text = raw.decode("utf-8", errors="replace")
    text = re.sub(r"\x1b\[(\d*)C", lambda moved: " " * int(moved.group(1) or 1), text)
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", text).replace("\r", "")


def run_in_window(command, work, environment, width, answers):
    """Runs command in a terminal width columns wide, typing each answer
    (then Enter) once a question is shown; Enter alone after the last.
    Answers the window's text."""
    pid, terminal = pty.fork()
    if pid == 0:
        # The Enter key as a console gets it: a carriage return, not turned
        # into a line feed by the terminal.
        modes = termios.tcgetattr(0)
        modes[0] &= ~termios.ICRNL
        termios.tcsetattr(0, termios.TCSANOW, modes)
        os.chdir(work)
        os.execve(command[0], command, environment)
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 50, width, 0, 0))
    raw = b""
    asked = 0
    deadline = time.time() + MOST_SECONDS
    while time.time() < deadline:
        ready, _, _ = select.select([terminal], [], [], QUIET_SECONDS)
        if not ready:
            break
        try:
            data = os.read(terminal, 65536)
        except OSError:
            break
        if not data:
            break
        raw += data
        # A question may run over two lines of a narrow window.
        shown = " ".join(screen(raw).split())
        questions = sum(shown.count(" ".join(question.split())) for question in QUESTIONS)
        while asked < questions:
            answer = answers[asked] if asked < len(answers) else ""
            os.write(terminal, (answer + "\r").encode())
            asked += 1
    os.close(terminal)
    os.waitpid(pid, 0)
    return screen(raw)


def contents(folder):
    """Every file under folder, by its path from there: its bytes."""
    return {name: value[0] for name, value in state(folder).items()}


def run_case(driver, dlls, work, case, emulator):
    needed = {"veltrand", "veltrand-64", *(kind for kind in case.files.values() if isinstance(kind, str))}
    if any(kind not in dlls for kind in needed):
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    vehicle = os.path.join(work, "vehicle")
    os.makedirs(vehicle)
    for name, data in package(dlls).items():
        write(os.path.join(work, "release", name), data)
    for name, data in case.files.items():
        write(os.path.join(vehicle, name), dlls[data] if isinstance(data, str) else data)
    before = contents(vehicle)
    environment = dict(os.environ, VELTRAND_RELEASE="release", WINEDEBUG="-all")
    emulator = [shutil.which(emulator[0]) or emulator[0], *emulator[1:]]
    shown = run_in_window([*emulator, driver, "vehicle"], work, environment, case.width, case.answers)
    failures = []
    lines = shown.split("\n")
    for line in lines:
        if len(line) >= case.width:
            failures.append("a line of %d characters, in a window of %d: %r" % (len(line), case.width, line))
    joined = " ".join(line.strip() for line in lines)
    for words in case.words:
        if " ".join(words.split()) not in joined:
            failures.append("the words %r are missing" % words)
    for words in case.never:
        if words in shown:
            failures.append("the window shows %r" % words)
    if not shown.rstrip().endswith("Press Enter to close this window."):
        failures.append("the window does not end by waiting to be closed")
    now = contents(vehicle)
    expected = before if case.after is None else {
        name: dlls[data] if isinstance(data, str) else data for name, data in case.after.items()}
    for name in sorted(set(now) | set(expected)):
        if name not in expected:
            failures.append("vehicle/%s: not expected" % name)
        elif name not in now:
            failures.append("vehicle/%s: not there" % name)
        elif expected[name] is not None and now[name] != expected[name]:
            failures.append("vehicle/%s: not as expected" % name)
    if failures:
        print("\n".join(failures))
        print("--- the window:\n" + shown)
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(case.name for case in cases()))
        return 0
    driver, dlls, work, name = sys.argv[1:5]
    emulator = [word for argument in sys.argv[5:] for word in argument.split(";") if word]
    named = {kind: path for kind, path in (item.split("=", 1) for item in dlls.split(";") if item)
             if os.path.exists(path)}
    case = next(case for case in cases() if case.name == name)
    return run_case(os.path.abspath(driver), {kind: read(path) for kind, path in named.items()},
                    os.path.abspath(work), case, emulator)


if __name__ == "__main__":
    sys.exit(main())
