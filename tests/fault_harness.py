#!/usr/bin/python3
"""Every command of veltrand-drive that writes, with the world failing it at
each step: a table of commands (the vehicle folder's files, the arguments,
the answers on stdin), each run once cleanly under strace to list the calls
it makes on the folder's files, then again for each of those calls:

  fault:  the call fails, the 1st, 2nd, ... last of its kind in turn, with
          each error that kind of call really gives;
  kill:   the program is killed just after it, then run again as it was;
  other:  the program stops just after it while another program reads the
          file, saves it by rename, writes it in place, creates a name the
          plan uses, or replaces the DLL; then it goes on;

and with no hard links at all (every link fails with EPERM). One checker
holds every run against the folder before it and the clean run's outcome:
every byte sequence a file held before, and every one the other program
wrote, is still in a file of the folder, under its own name or one the words
give; a name the author had is gone only where the words say so; what the
words and the exit status say agrees with the disk (a change said is made;
"nothing was changed" leaves the folder as it was, but for the other
program's own changes; otherwise the folder is as it was, or as the clean
run left it); a run that fails where the clean run did not names the cause;
and no run ends by a signal. After a kill, the run again must end with the
change made, or with the folder as it was and a reason.

    fault_harness.py --list
    fault_harness.py DRIVER DLLS WORK_DIR COMMAND [--quick] [EMULATOR...]

DLLS: "KIND=PATH;..." (veltrand, veltrand-older, veltrand-64, another), as
tests/make_test_dlls.cpp makes them. Skipped (77) without strace. Prints the
calls counted by kind, the runs made and the time; with --quick, only the
first and last call of each kind and the first error of each. EMULATOR: a
command that runs DRIVER, the Windows program (Wine): a sample of the runs,
as WineHarness says; skipped (77) where it is not found.
"""

import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

from folder_state import read, said, short, state, write

SKIP = 77

MISSPELT = b"[DATA]\r\nPowerPanel=10\r\nBreakPanel=11\r\n"
CLEAN = b"[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n"
GROUPED = b"[DATA]\r\nPowerPanel=10\r\nNotchLag=1.500\r\nBrakePanel=10\r\n"
# What the other program writes: a settings file of its own.
THEIRS = b"[DATA]\r\nPowerPanel=20\r\nBrakePanel=21\r\n"

# The calls on a file, by kind, and the errors each kind really gives.
KINDS = {
    "open": (["open", "openat", "creat", "openat2"], ["EIO", "ENOSPC", "EACCES", "EPERM", "ENAMETOOLONG"]),
    "read": (["read", "pread64", "readv", "preadv", "preadv2"], ["EIO"]),
    "write": (["write", "pwrite64", "writev", "pwritev", "pwritev2", "copy_file_range", "sendfile"],
              ["EIO", "ENOSPC"]),
    "fsync": (["fsync", "fdatasync"], ["EIO", "ENOSPC"]),
    "link": (["link", "linkat"], ["EIO", "ENOSPC", "EACCES", "EPERM", "EXDEV", "ENAMETOOLONG"]),
    "rename": (["rename", "renameat", "renameat2"], ["EIO", "ENOSPC", "EACCES", "EPERM", "EXDEV", "ENAMETOOLONG"]),
    "unlink": (["unlink", "unlinkat", "rmdir"], ["EIO", "EACCES", "EPERM", "ENAMETOOLONG"]),
    "chmod": (["chmod", "fchmod", "fchmodat"], ["EIO", "EACCES", "EPERM"]),
}
KIND_OF = {call: kind for kind, (calls, errors) in KINDS.items() for call in calls}


def kind_of(step_call):
    """The kind of a step's call, named with the suffix of the process that
    makes it where that is not the program (see WineHarness)."""
    return KIND_OF[step_call.split("@")[0]]


# The words that give each error's cause: one of them must be said where a
# fault changed the outcome.
CAUSES = {
    "EIO": ["could not read"],
    "ENOSPC": ["the disk is full"],
    "EACCES": ["cannot be written", "read-only", "cannot be read", "not allowed"],
    "EPERM": ["cannot be written", "read-only", "cannot be read", "not allowed"],
    "EXDEV": ["another disk"],
    "ENAMETOOLONG": ["too long"],
}
# Words that tell the files' outcome.
CHANGED = [": fixed", ": installed", ": updated", ": replaced", ": written", "renamed"]
UNCHANGED = "nothing was changed"
# Words that judge a file by its bytes: said by a run only where the clean
# run says them too, since a failed read shows no bytes to judge.
JUDGEMENTS = ["named like a DLL, but it is none"]
# How long a run may take before it is taken to hang.
TIMEOUT = 60
# The longest wait on Wine's own server: its start, its end, a tracer's
# attach to it.
SERVER_SECONDS = 60


class Command:
    """A row of the table: the vehicle folder's files (bytes, or the kind of
    a made DLL), the arguments (run from the work folder, the package in
    release/), the answers on stdin, and the files another program acts on."""

    def __init__(self, name, files, args, stdin=b"", targets=()):
        self.name = name
        self.files = files
        self.args = args
        self.stdin = stdin
        self.targets = targets


def commands():
    fix = ["--check", "vehicle", "--fix"]
    choose = fix + ["--choose"]
    return [
        Command("fix", {"Class12.dll": "veltrand", "Class12.ini": MISSPELT}, fix,
                targets=["Class12.ini", "Class12.dll"]),
        Command("fix-of-a-copy", {"Veltrand.dll": "veltrand", "Veltrand(1).ini": MISSPELT}, fix,
                targets=["Veltrand(1).ini", "Veltrand.ini"]),
        Command("choose-first", {"Veltrand.dll": "veltrand", "Veltrand.ini": GROUPED}, choose, b"1\n1\n",
                targets=["Veltrand.ini"]),
        Command("choose-second", {"Veltrand.dll": "veltrand", "Veltrand.ini": GROUPED}, choose, b"2\n\n",
                targets=["Veltrand.ini"]),
        Command("choose-none", {"Veltrand.dll": "veltrand", "Veltrand.ini": GROUPED}, choose, b"\n\n",
                targets=["Veltrand.ini"]),
        Command("choose-install-32", {}, choose, b"1\n", targets=["Veltrand.dll", "Veltrand.ini"]),
        # A 64-bit install, then the 64-bit copy allowed: the author's
        # simulator is 64-bit.
        Command("choose-install-64", {}, choose, b"2\n2\n", targets=["Veltrand.dll", "Veltrand.ini"]),
        Command("install", {}, ["--install", "vehicle"], targets=["Veltrand.dll", "Veltrand.ini"]),
        Command("install-64", {}, ["--install", "--64", "vehicle"], targets=["Veltrand.dll", "Veltrand.ini"]),
        Command("install-beside-a-plug-in", {"Class12.dll": "veltrand", "Class12.ini": CLEAN},
                ["--install", "vehicle"], targets=["Class12.dll", "Class12.ini"]),
        Command("update", {"Class12.dll": "veltrand-older", "Class12.ini": CLEAN}, fix,
                targets=["Class12.dll", "Class12.ini"]),
        # The 64-bit copy's way out: the 32-bit DLL put in its place, or the
        # author's allow at the top of its settings file.
        Command("choose-32-bit-in-its-place", {"Class12.dll": "veltrand-64", "Class12.ini": CLEAN}, choose, b"1\n",
                targets=["Class12.dll", "Class12.ini"]),
        Command("choose-allow-64-bit", {"Class12.dll": "veltrand-64", "Class12.ini": CLEAN}, choose, b"2\n",
                targets=["Class12.ini", "Class12.dll"]),
        Command("install-beside-the-64-bit-copy", {"Veltrand.dll": "veltrand-64", "Veltrand.ini": CLEAN},
                ["--install", "vehicle"], targets=["Veltrand.dll", "Veltrand.ini"]),
        # A library: each vehicle folder fixed by plans of its own, an update
        # in one, a settings file mended in the other.
        Command("fix-a-library", {"A/Class12.dll": "veltrand-older", "A/Class12.ini": CLEAN,
                                  "B/Veltrand.dll": "veltrand", "B/Veltrand.ini": MISSPELT}, fix,
                targets=["A/Class12.dll", "B/Veltrand.ini"]),
    ]


class Run:
    """One run's outcome: the exit status (negative: the signal that ended
    strace itself), the words, the folder afterwards."""

    def __init__(self, status, words, now):
        self.status = status
        self.words = words
        self.now = now


class Harness:
    def __init__(self, driver, dlls, work, command):
        self.driver = driver
        self.dlls = dlls
        self.work = work
        self.command = command
        self.runs = 0
        self.failures = []
        self.theirs_dll = dlls["another"]
        self.file_system_rows = True

    # --- the folder

    def lay_out(self, name):
        """A fresh work folder for a run: the package and the vehicle."""
        root = os.path.join(self.work, name)
        shutil.rmtree(root, ignore_errors=True)
        release = {"Veltrand.dll": self.dlls["veltrand"], "x64/Veltrand.dll": self.dlls["veltrand-64"]}
        sums = "".join("%s *%s\n" % (hashlib.sha256(data).hexdigest(), path) for path, data in sorted(release.items()))
        release["SHA256SUMS.txt"] = sums.encode("ascii")
        for path, data in release.items():
            write(os.path.join(root, "release", path), data)
        os.makedirs(os.path.join(root, "vehicle"))
        for path, data in self.command.files.items():
            write(os.path.join(root, "vehicle", path), self.dlls[data] if isinstance(data, str) else data)
        return root

    def environment(self):
        return dict(os.environ, VELTRAND_RELEASE="release")

    def program(self):
        return [self.driver, *self.command.args]

    def run(self, root, strace_options=None, log=None, during=None):
        """Runs the command in root, under strace with these options where
        given; during(process, log) acts while it runs."""
        self.runs += 1
        if strace_options is None:
            command = self.program()
        else:
            command = ["strace", "-f", "-qq", "-o", log or "/dev/null", *strace_options, "--", *self.program()]
        # A session of its own: a run that hangs is ended whole, with what
        # strace left stopped.
        process = subprocess.Popen(command, cwd=root, env=self.environment(), stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        helper = None
        if during:
            helper = threading.Thread(target=during, args=(process, log))
            helper.start()
        try:
            out, err = process.communicate(self.command.stdin, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = self.output_left(process)
            err += b"\n[the run took over %d s]" % TIMEOUT
        if helper:
            helper.join()
        done = subprocess.CompletedProcess(command, process.returncode, out, b"\n".join(
            line for line in err.split(b"\n") if not line.startswith(b"strace: ")))
        return Run(done.returncode, said(done), state(os.path.join(root, "vehicle")))

    @staticmethod
    def output_left(process):
        """What a killed run wrote, read for a while: a process it started
        in a session of its own (as Wine's helpers are) may hold its output
        open, and must not hold the harness too."""
        try:
            return process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            for stream in (process.stdout, process.stderr):
                stream.close()
            process.wait()
            return b"", b""

    # --- the calls

    def calls(self, root):
        """The clean run's calls on the folder's files, in order, as (call,
        its count among calls of that name), and the options that trace
        them."""
        log = os.path.join(root, "all.log")
        self.run(root, ["-y", "-e", "trace=%file,%desc"], log)
        folder = os.path.join(root, "vehicle")
        paths = {"vehicle"}
        for part, written in self.logs(log):
            with open(written, errors="replace") as text:
                for line in text:
                    # A read's or write's quoted bytes are data, not a name.
                    call = re.match(r"\d+ +(\w+)\(", line)
                    if call and KIND_OF.get(call.group(1)) in ("read", "write"):
                        line = re.sub(r'"(?:[^"\\]|\\.)*"', "", line)
                    for found in re.findall(r'"((?:[^"\\]|\\.)*)"|<(/[^<>]*)>', line):
                        path = self.host_path(found[0] or found[1])
                        absolute = os.path.normpath(os.path.join(root, path))
                        if absolute == folder or absolute.startswith(folder + os.sep):
                            paths.add(os.path.relpath(absolute, root))
        options = []
        for path in sorted(paths):
            for name in self.names_of(root, path):
                options += ["-P", name]
        traced = ",".join(call for calls, errors in KINDS.values() for call in calls)
        options += ["-e", "trace=" + traced]
        root = self.lay_out("run")
        log = os.path.join(self.work, "folder.log")
        clean = self.run(root, options, log)
        steps = []
        counts = {}
        for part, written in self.logs(log):
            with open(written) as text:
                for line in text:
                    match = re.match(r"\d+ +(\w+)\(", line)
                    if match and match.group(1) in KIND_OF:
                        call = match.group(1) + part
                        counts[call] = counts.get(call, 0) + 1
                        steps.append((call, counts[call]))
        return steps, options, clean, sorted(paths)

    def logs(self, log):
        """The logs a traced run leaves, each with the suffix its calls get
        in the steps: one here, of the program alone."""
        return [("", log)]

    def host_path(self, path):
        return path

    def names_of(self, root, path):
        """The names a call may give a path by: as the program is given it,
        and in full."""
        return [path, os.path.join(root, path)]

    # --- the checker

    def check(self, label, before, clean, run, fault=None, theirs=None, expected_unchanged=None, replaced=()):
        """Holds a run against what must hold; theirs: {name: bytes} the other
        program wrote; replaced: the bytes it wrote over, which are theirs to
        lose; fault: the error injected."""
        problems = []
        words = run.words.replace("\\", "/")
        now = run.now
        if run.status < 0 or run.status > 128:
            problems.append("ended by signal %d" % (-run.status if run.status < 0 else run.status - 128))
        # Every byte sequence of before and of the other program is in a file
        # under its own name or one the words give.
        sequences = [(name, value[0]) for name, value in before.items() if value[0] != "link"]
        sequences += [(name, data) for name, data in (theirs or {}).items() if data is not None]
        for name, data in sequences:
            if now.get(name, (None,))[0] == data or data in replaced:
                continue
            holders = [held for held, value in now.items() if value[0] == data]
            if not holders:
                problems.append("the bytes %s held are in no file" % describe(name, data))
            elif not any(os.path.basename(held) in words for held in holders):
                problems.append("the bytes %s held are only in %s, which the words do not name" % (
                    describe(name, data), ", ".join(holders)))
        for name in before:
            if name not in now and os.path.basename(name) not in words:
                problems.append("%s is gone and the words do not say where" % name)
        for judgement in JUDGEMENTS:
            if judgement in words and judgement not in clean.words:
                problems.append("says %r, which the clean run does not" % judgement)
        said_change = any(change in words for change in CHANGED)
        if not theirs:
            problems += self.outcome(before, clean, run, words, fault, said_change)
        else:
            # Another program changed the folder: "nothing was changed" leaves
            # it as it was but for their changes. Where a file before it was
            # changed, as the words say, it speaks of its own file alone.
            if UNCHANGED in words and not said_change and bytes_of(now) != bytes_of(expected_unchanged):
                problems.append("says nothing was changed, but %s" % difference(expected_unchanged, now))
        # Each "cannot ... FILE: ...; nothing was changed" holds of its own
        # file: it holds what it held (or what the other program wrote), and
        # no new name of the plan's stands beside it.
        unchanged = expected_unchanged if theirs else before
        for line in words.splitlines():
            match = re.search(r"cannot \w+ (.+?): .*; nothing was changed", line)
            if not match:
                continue
            shown = match.group(1)
            if unchanged.get(shown, (None,))[0] != now.get(shown, (None,))[0]:
                problems.append("says %s is unchanged, but it is %r, not %r" % (
                    shown, short(now.get(shown)), short(unchanged.get(shown))))
            for name in now:
                if name.startswith(shown + ".") and name not in unchanged and not left_as_it_is(name, words):
                    problems.append("says nothing was changed of %s, but %s stands beside it" % (shown, name))
        if problems:
            self.failures.append((label, problems, run.status, words))

    def outcome(self, before, clean, run, words, fault, said_change):
        """Without another program: every name the run changed is named in
        the words; a run that ends otherwise than the clean run names the
        fault's cause; exit 0 after a change said means the clean run's
        change is made; a change said is on disk."""
        problems = []
        cause_said = any(cause in words for cause in CAUSES.get(fault, []))
        for name in sorted(set(before) | set(run.now)):
            if before.get(name) != run.now.get(name) and os.path.basename(name) not in words:
                problems.append("%s changed, and the words do not name it: %r, before %r" % (
                    name, short(run.now.get(name)), short(before.get(name))))
        # A file of no name the clean run leaves, which the words say is
        # left as it is (an empty new file of a stopped run), is the
        # author's to remove: the outcome is taken without it.
        now = {name: value for name, value in run.now.items()
               if name in clean.now or name in before or not left_as_it_is(name, words)}
        if now == clean.now:
            if run.status != clean.status and fault and not cause_said:
                problems.append("the outcome is the clean run's, exit %d (clean: %d), and no cause (%s) is said" % (
                    run.status, clean.status, fault))
            return problems
        if fault and not cause_said:
            problems.append("the outcome differs from the clean run's, and the words do not give the cause (%s)%s" % (
                fault, "" if now == before else ": " + difference(clean.now, now)))
        if run.status == 0 and (said_change or clean.now != before):
            problems.append("exit 0, but not as the clean run left it: " + difference(clean.now, now))
        if now == before and said_change and UNCHANGED not in words:
            problems.append("says it changed the folder, which is as it was")
        # Where a file before it was changed, as the words say, "nothing was
        # changed" speaks of its own file alone.
        if UNCHANGED in words and now != before and not said_change:
            problems.append("says nothing was changed, but %s" % difference(before, now))
        return problems

    # --- the runs

    def faults(self, steps, options, before, clean, quick):
        last = {}
        for call, index in steps:
            last[call] = index
        for call, count in last.items():
            indexes = range(1, count + 1)
            errors = KINDS[kind_of(call)][1]
            if quick:
                indexes = sorted({1, count})
                errors = errors[:1]
            for index in indexes:
                for error in errors:
                    root = self.lay_out("run")
                    run = self.run(root, options + ["-e", "inject=%s:error=%s:when=%d" % (call, error, index)])
                    self.check("fault %s #%d %s" % (call, index, error), before, clean, run, fault=error)
        if not self.file_system_rows:
            return
        # File systems with less: without hard links (every link fails), and
        # without them and without renameat2's flags (exFAT and some network
        # shares: a rename that must not replace, or swap two names, is
        # refused as unknown). The change is made all the same, the old
        # bytes kept as the backup.
        for label, injected in [("no hard links (every link EPERM)", ["inject=link,linkat:error=EPERM"]),
                                ("no hard links and no rename flags (renameat2 EINVAL)",
                                 ["inject=link,linkat:error=EPERM", "-e", "inject=renameat2:error=EINVAL"])]:
            root = self.lay_out("run")
            run = self.run(root, options + ["-e"] + injected)
            self.check(label, before, clean, run, fault="EPERM")
            if run.now != clean.now:
                self.failures.append((label, ["the change is not made as without the fault: " + difference(
                    clean.now, run.now)], run.status, run.words))

    def kill_steps(self, steps):
        return steps

    def without_rename_flags(self, options, before, new_names):
        """On a file system without hard links or rename flags, the plain
        renames the program falls back on (and the name that stands empty
        between two of them): the program killed just after each, and
        another program acting there."""
        fallback = options + ["-e", "inject=link,linkat:error=EPERM", "-e", "inject=renameat2:error=EINVAL"]
        root = self.lay_out("run")
        log = os.path.join(self.work, "fallback.log")
        clean = self.run(root, fallback, log)
        steps = []
        with open(log) as text:
            for line in text:
                match = re.match(r"\d+ +(rename|renameat)\(", line)
                if match:
                    steps.append((match.group(1), sum(1 for call, index in steps if call == match.group(1)) + 1))
        self.kills(steps, fallback, before, clean)
        self.others(steps, fallback, before, clean, new_names, False)

    def kill_after(self, root, options, call, index):
        """Runs the command, killed just after the call."""
        return self.run(root, options + ["-e", "inject=%s:signal=SIGKILL:when=%d" % (call, index)])

    def kills(self, steps, options, before, clean):
        for call, index in self.kill_steps(steps):
            root = self.lay_out("run")
            killed = self.kill_after(root, options, call, index)
            label = "kill after %s #%d" % (call, index)
            for name, value in before.items():
                if not any(held[0] == value[0] for held in killed.now.values()):
                    self.failures.append((label, ["the bytes %s held are in no file after the kill" % describe(
                        name, value[0])], killed.status, killed.words))
            again = self.run(root)
            # What the killed run could not say, the run again, or the clean
            # run where it ends the same, may.
            words = again.words + killed.words + (clean.words if again.now == clean.now else "")
            self.check(label + ", then run again", before, clean, Run(again.status, words, again.now))
            made = all(again.now.get(name) == value for name, value in clean.now.items())
            if not made and clean.now != before:
                self.failures.append((label + ", then run again", [
                    "the change is not made: " + difference(clean.now, again.now)], again.status, again.words))

    def others(self, steps, options, before, clean, new_names, quick):
        actions = []
        for target in self.command.targets:
            actions += [("reads " + target, target), ("saves " + target + " by rename", target),
                        ("writes " + target + " in place", target)]
        actions += [("creates " + name, name) for name in new_names]
        actions += [("replaces " + target + " with its own DLL", target) for target in self.command.targets
                    if target.endswith(".dll")]
        chosen, actions = self.other_sample(steps, actions, quick)
        for call, index in chosen:
            for action, target in actions:
                root = self.lay_out("run")
                log = os.path.join(root, "stop.log")
                theirs = {}
                replaced = []

                def during(process, log, action=action, target=target, root=root, theirs=theirs, replaced=replaced):
                    self.act_when_stopped(process, log, action, os.path.join(root, "vehicle"), target, theirs,
                                          replaced)
                run = self.run(root, options + ["-e", "inject=%s:signal=SIGSTOP:when=%d" % (call, index)], log,
                               during)
                expected = dict(before)
                for name, data in theirs.items():
                    if data is not None:
                        expected[name] = (data,)
                self.check("%s after %s #%d" % (action, call, index), before, clean, run, theirs=theirs,
                           expected_unchanged=expected, replaced=replaced)

    def other_sample(self, steps, actions, quick):
        """The calls after which the other program acts, and its actions."""
        return (steps if not quick else steps[:1] + steps[-1:]), actions

    def stopped_process(self, log):
        """The process strace stopped, once it has, from its log."""
        if not os.path.exists(log):
            return None
        with open(log, errors="replace") as text:
            found = re.search(r"^(\d+) +--- stopped by SIGSTOP", text.read(), re.M)
        return int(found.group(1)) if found else None

    def wait_for_stop(self, process, log):
        """The process that strace stopped for the run, once it is; nothing
        where the run ends first."""
        stopped = None
        while process.poll() is None and stopped is None:
            time.sleep(0.002)
            stopped = self.stopped_process(log)
        return stopped

    def act_when_stopped(self, process, log, action, folder, name, theirs, replaced):
        """Waits until the program stops, acts as the other program on the
        file name (its path in folder), and lets it go on; a file the other
        program opens is opened as a program would, while the program goes
        on."""
        stopped = self.wait_for_stop(process, log)
        if stopped is None:
            return
        path = os.path.join(folder, name)
        work = threading.Thread(target=self.act, args=(action, path, name, theirs, replaced))
        work.start()
        work.join(0.05)
        os.kill(stopped, signal.SIGCONT)
        work.join()

    def act(self, action, path, name, theirs, replaced):
        mine = self.theirs_dll if name.endswith(".dll") else THEIRS
        try:
            if not action.startswith(("reads ", "creates ")):
                replaced.append(read(path))
            if action.startswith("reads "):
                read(path)
            elif action.endswith(" by rename"):
                write(path + ".editor~", mine)
                os.replace(path + ".editor~", path)
                theirs[name] = mine
            elif action.endswith(" in place"):
                with open(path, "r+b") as file:
                    file.write(mine)
                    file.truncate()
                theirs[name] = mine
            elif action.startswith("creates "):
                with open(path, "xb") as file:
                    file.write(mine)
                theirs[name] = mine
            elif action.endswith(" with its own DLL"):
                if os.path.exists(path):
                    write(path + ".theirs~", mine)
                    os.replace(path + ".theirs~", path)
                    theirs[name] = mine
        except (FileNotFoundError, FileExistsError):
            pass

    def main(self, quick):
        start = time.monotonic()
        root = self.lay_out("run")
        before = state(os.path.join(root, "vehicle"))
        steps, options, clean, paths = self.calls(root)
        if clean.status < 0 or clean.status > 128:
            print("the clean run ended by a signal: %d\n%s" % (clean.status, clean.words))
            return 1
        self.check("clean run", before, clean, clean)
        new_names = [os.path.relpath(path, "vehicle") for path in paths
                     if path.startswith("vehicle" + os.sep) and os.path.relpath(path, "vehicle") not in before
                     and not os.path.isdir(os.path.join(root, path))]
        by_kind = {}
        for call, index in steps:
            by_kind[kind_of(call)] = by_kind.get(kind_of(call), 0) + 1
        print("%s: clean run: exit %d; calls on the folder by kind: %s; names: %s" % (
            self.command.name, clean.status, ", ".join("%s %d" % item for item in sorted(by_kind.items())),
            ", ".join(paths)))
        self.faults(steps, options, before, clean, quick)
        self.kills(steps, options, before, clean)
        self.others(steps, options, before, clean, new_names, quick)
        if self.file_system_rows:
            self.without_rename_flags(options, before, new_names)
        print("%s: %d runs%s in %.1f s, %d failing" % (
            self.command.name, self.runs, " (quick: first and last call of each kind)" if quick else "",
            time.monotonic() - start, len(self.failures)))
        for label, problems, status, words in self.failures:
            print("\n--- %s: exit %d\n    %s" % (label, status, "\n    ".join(problems)))
            print("    said: " + " | ".join(line for line in words.splitlines() if line and not line.startswith(
                ("PowerPanel", "BrakePanel", "ReverserPanel", "HoldingSpeed", "NotchLag", "# ATS.ini")))[:1500])
        return 1 if self.failures else 0


class WineHarness(Harness):
    """The Windows program under Wine, on a sample of the table: Wine makes
    the program's reads, writes and flushes in its own process, and its
    opens, renames and deletions in the wineserver, which the program asks.
    So each traced run traces both: the program from its start, and a
    wineserver of this harness's own (on a prefix of its own, that no other
    test's program shares) from just before, its calls named NAME@server.
    A call of the server is failed there; the program is killed after one
    while the server is stopped there, so that the server has made the call
    and the program has not seen its answer, as when a program dies in the
    middle of a call on Windows.

    The sample: each kind of call failing at its first and last index with
    EIO, a kill just after each rename and the run again, and another
    program saving the command's first file by rename just after each
    rename (ReplaceFileW's and MoveFileExW's, where Windows differs from
    the native program's calls).

    The rows hold the program to what Windows would give, not Wine: an EIO
    comes to the program as Wine's own error, 21 (not ready) from its
    reads, writes and flushes, as a failing disk on Windows gives 21, 23
    (CRC) or 1117 (I/O device error), and the words must name the disk, as
    natively; from the server it comes as 998 (no access to memory), which
    has no Windows counterpart, so the server's calls are not failed.
    A kill between ReplaceFileW's two renames is a state Windows leaves too
    (the old file under the backup's name, the new one under its own), as
    ReplaceFileW makes them one after the other in the program."""

    def __init__(self, driver, dlls, work, command, emulator):
        super().__init__(driver, dlls, work, command)
        self.emulator = emulator
        self.prefix = os.path.join(work, "prefix")
        self.server = None
        # Wine makes no hard links and no rename with flags.
        self.file_system_rows = False

    def environment(self):
        return dict(super().environment(), WINEPREFIX=self.prefix, WINEDEBUG="-all")

    def program(self):
        return [*self.emulator, self.driver, *self.command.args]

    # --- the harness's own wineserver

    def start_server(self):
        """A prefix of its own, its drive C the user's (the Windows files
        are only read), and a persistent wineserver on it, its background
        programs started before any traced run."""
        base = os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")
        shutil.rmtree(self.prefix, ignore_errors=True)
        os.makedirs(self.prefix)
        wine = self.emulator[-1]
        server = os.path.join(os.path.dirname(os.path.realpath(shutil.which(wine) or wine)), "wineserver")
        if os.path.exists(os.path.join(base, "system.reg")):
            os.symlink(os.path.join(base, "drive_c"), os.path.join(self.prefix, "drive_c"))
            shutil.copytree(os.path.join(base, "dosdevices"), os.path.join(self.prefix, "dosdevices"), symlinks=True)
            for name in ["system.reg", "user.reg", "userdef.reg", ".update-timestamp"]:
                if os.path.exists(os.path.join(base, name)):
                    shutil.copy2(os.path.join(base, name), self.prefix)
        self.server = subprocess.Popen([server, "-f", "-p"], env=self.environment(), stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([*self.emulator, "wineboot", *([] if os.path.exists(os.path.join(base, "system.reg"))
                                                      else ["--init"])],
                       env=self.environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=SERVER_SECONDS)
        self.server_program = server

    def stop_server(self):
        if self.server is None:
            return
        try:
            subprocess.run([self.server_program, "-k"], env=self.environment(), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=SERVER_SECONDS)
        except subprocess.TimeoutExpired:
            pass
        try:
            self.server.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()

    # --- the runs, traced in both processes

    def logs(self, log):
        return [("", log), ("@server", log + ".server")]

    def host_path(self, path):
        # The server names a file by the prefix's drive Z: too.
        marker = "/dosdevices/z:"
        return (path.split(marker, 1)[1] or "/") if marker in path else path

    def names_of(self, root, path):
        return super().names_of(root, path) + [self.prefix + "/dosdevices/z:" + os.path.join(root, path)]

    def run(self, root, strace_options=None, log=None, during=None):
        if strace_options is None:
            return super().run(root)
        # An injection goes to the process that makes the call; every other
        # option to both.
        program_options, server_options = [], []
        words = iter(strace_options)
        for word in words:
            option = [word, next(words)] if word in ("-e", "-P") else [word]
            if option[-1].startswith("inject=") and "@server" in option[-1]:
                server_options += [option[0], option[1].replace("@server", "")]
            elif option[-1].startswith("inject="):
                program_options += option
            else:
                program_options += option
                server_options += option
        tracer = subprocess.Popen(["strace", "-f", "-qq", "-o", log + ".server" if log else "/dev/null",
                                   *server_options, "-p", str(self.server.pid)],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        attach_by = time.monotonic() + SERVER_SECONDS
        while tracer.poll() is None and not traced(self.server.pid) and time.monotonic() < attach_by:
            time.sleep(0.002)
        try:
            return super().run(root, program_options, log, during)
        finally:
            tracer.send_signal(signal.SIGINT)
            try:
                tracer.wait(timeout=10)
            except subprocess.TimeoutExpired:
                tracer.kill()
                tracer.wait()
            # A server left stopped by the tracer's end goes on.
            os.kill(self.server.pid, signal.SIGCONT)

    def stopped_process(self, log):
        return super().stopped_process(log) or super().stopped_process(log + ".server")

    def kill_steps(self, steps):
        return [step for step in steps if kind_of(step[0]) == "rename"]

    def faults(self, steps, options, before, clean, quick):
        # An EIO of the server's comes to the program as 998 (no access to
        # memory), Wine's own, which no failing disk gives on Windows: the
        # server's calls are killed and raced here, not failed.
        return super().faults([step for step in steps if not step[0].endswith("@server")], options, before, clean,
                              quick)

    def kill_after(self, root, options, call, index):
        if not call.endswith("@server"):
            return super().kill_after(root, options, call, index)
        log = os.path.join(root, "kill.log")

        def during(process, log):
            stopped = self.wait_for_stop(process, log)
            if stopped is None:
                return
            for program in children(process.pid):
                os.kill(program, signal.SIGKILL)
                while alive(program):
                    time.sleep(0.002)
            os.kill(stopped, signal.SIGCONT)
        return self.run(root, options + ["-e", "inject=%s:signal=SIGSTOP:when=%d" % (call, index)], log, during)

    def other_sample(self, steps, actions, quick):
        first = self.command.targets[0]
        return self.kill_steps(steps), [(action, target) for action, target in actions
                                        if action == "saves %s by rename" % first]

    def main(self, quick):
        try:
            self.start_server()
            return super().main(True)
        finally:
            self.stop_server()


def left_as_it_is(name, words):
    """Whether the words say the file of that name is left as it is."""
    return any(os.path.basename(name) in line and "left as it is" in line for line in words.splitlines())


def traced(pid):
    with open("/proc/%d/status" % pid) as status:
        return not re.search(r"^TracerPid:\s+0$", status.read(), re.M)


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as text:
            return [int(child) for child in text.read().split()]
    except FileNotFoundError:
        return []


def alive(pid):
    """Whether the process is there and not yet ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


def bytes_of(found):
    return {name: value[0] for name, value in found.items()}


def describe(name, data):
    return "%s held (%d bytes%s)" % (name, len(data), ", " + repr(data[:24]) if len(data) < 100 else "")


def difference(expected, now):
    names = sorted(set(expected) | set(now))
    return "; ".join("%s: %r, expected %r" % (name, short(now.get(name)), short(expected.get(name)))
                     for name in names if (now.get(name) or (None,))[0] != (expected.get(name) or (None,))[0]
                     or (len(now.get(name) or ()) > 1 and len(expected.get(name) or ()) > 1
                         and now.get(name) != expected.get(name))) or "modes or links differ"


def main():
    if sys.argv[1:] == ["--list"]:
        print(";".join(command.name for command in commands()))
        return 0
    driver, dlls, work, name = sys.argv[1:5]
    quick = "--quick" in sys.argv[5:]
    # The emulator's words may come as one argument, joined by ";" (CMake's list).
    emulator = [word for argument in sys.argv[5:] if argument != "--quick" for word in argument.split(";") if word]
    if shutil.which("strace") is None or (emulator and shutil.which(emulator[0]) is None):
        return SKIP
    named = dict(item.split("=", 1) for item in dlls.split(";") if item)
    contents = {kind: read(path) for kind, path in named.items()}
    command = next(command for command in commands() if command.name == name)
    if emulator:
        return WineHarness(os.path.abspath(driver), contents, os.path.abspath(work), command, emulator).main(quick)
    return Harness(os.path.abspath(driver), contents, os.path.abspath(work), command).main(quick)


if __name__ == "__main__":
    sys.exit(main())
