"""The files of a folder as the tests of the program's writes see them, a
run of the program, and how a run differs from its row: shared by
fix_safety.py, install_update.py and fault_harness.py, so that each holds the
same things against its table."""

import hashlib
import os
import stat
import subprocess


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write(path, data, mode=None):
    """Writes data at path, making its folders; with mode, sets it after."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(data)
    if mode is not None:
        os.chmod(path, mode)


def state(folder):
    """Every name under folder, by its path from there: a file's bytes, mode
    and count of names (links not followed: a link's target, as
    ("link", TARGET))."""
    found = {}
    for root, folders, files in os.walk(folder):
        for name in sorted(files + [f for f in folders if os.path.islink(os.path.join(root, f))]):
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            if os.path.islink(path):
                found[relative] = ("link", os.readlink(path))
            else:
                info = os.stat(path)
                found[relative] = (read(path), stat.S_IMODE(info.st_mode), info.st_nlink)
    return found


def run(command, cwd, env=None, stdin=b""):
    """Runs command in cwd with stdin given, its output taken."""
    return subprocess.run(command, cwd=cwd, env=env, input=stdin, capture_output=True)


def run_failing(command, cwd, path, calls, when, env=None):
    """Runs command in cwd under strace, the calls named ("read,pread64") on
    path failing with EIO: the when-th, or those strace's when= names ("2+")."""
    return run(["strace", "-f", "-qq", "-o", "/dev/null", "-P", path, "-e", "trace=" + calls,
                "-e", "inject=%s:error=EIO:when=%s" % (calls, when), "--", *command], cwd, env)


def said(done):
    """What a run printed, on either stream."""
    return done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")


def failures(returncode, words_said, status, words, unsaid=()):
    """How a run's outcome differs from its row's: the exit status, words
    that must appear and words that must not."""
    found = [] if returncode == status else ["exit %d, expected %d" % (returncode, status)]
    found += ["the words %r are missing" % text for text in words if text not in words_said]
    found += ["the words %r are said" % text for text in unsaid if text in words_said]
    return found


def differences(now, expected, prefix=""):
    """Each name whose state (state() above) is not the one expected, as a
    failure shows it; prefix goes before the name."""
    return ["%s%s: %r, expected %r" % (prefix, name, short(now.get(name)), short(expected.get(name)))
            for name in sorted(set(now) | set(expected)) if now.get(name) != expected.get(name)]


def verdict(found, words_said):
    """A row's exit status: 0 where nothing was found; else 1, each failure
    and what the program said printed."""
    if not found:
        return 0
    print("\n".join(found))
    print("--- what the program said:\n" + words_said)
    return 1


class Cut:
    """Long bytes as a failure shows them: their start, their length and
    the start of their SHA-256, so that two that begin alike still differ."""

    def __init__(self, data):
        self.data = data

    def __repr__(self):
        return "%r... (%d bytes, SHA-256 %s...)" % (self.data[:40], len(self.data),
                                                    hashlib.sha256(self.data).hexdigest()[:16])


def short(value):
    """A state's value as a failure shows it: long bytes cut."""
    if isinstance(value, tuple) and value and isinstance(value[0], bytes):
        return (short(value[0]),) + value[1:]
    if isinstance(value, bytes) and len(value) > 60:
        return Cut(value)
    return value
