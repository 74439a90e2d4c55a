"""The files of a folder as the tests of the program's writes see them, and a
run of the program: shared by fix_safety.py, install_update.py and
fault_harness.py, so that each holds the same things against its table."""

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


def contents(folder):
    """Every file under folder by its path from there: its bytes, or ("link",)
    for a link."""
    return {name: ("link",) if value[0] == "link" else value[0] for name, value in state(folder).items()}


def run(command, cwd, env=None, stdin=b""):
    """Runs command in cwd with stdin given, its output taken."""
    return subprocess.run(command, cwd=cwd, env=env, input=stdin, capture_output=True)


def said(done):
    """What a run printed, on either stream."""
    return done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")


def short(value):
    """A state's value as a failure shows it: long bytes cut."""
    if isinstance(value, tuple) and value and isinstance(value[0], bytes) and len(value[0]) > 60:
        return (value[0][:60] + b"...",) + value[1:]
    if isinstance(value, bytes) and len(value) > 60:
        return value[:60] + b"..."
    return value
