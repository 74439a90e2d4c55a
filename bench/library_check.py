#!/usr/bin/python3
"""The figures of veltrand-drive --check LIBRARY (a benchmark that prints
figures, not a timed test): a library of vehicle folders laid out like real
ones (textures, sounds and models in subfolders; a DLL and its settings file
in half of them, some older, some current), checked by the program, three
runs: the time of each, the lines it printed, and the program's peak memory.

    bench/library_check.py DRIVER DLL32 OLDER_DLL32 [VEHICLES [FILES_EACH]]

DRIVER: the native veltrand-drive (build/native/veltrand-drive); the DLLs:
Veltrand DLLs for the vehicles (build/native/tests/made-dlls/veltrand.dll and
veltrand-older.dll, or the win32 build's). The library is laid out in a
temporary folder and removed afterwards.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

SETTINGS = b"[DATA]\r\nPowerPanel=10\r\nBrakePanel=11\r\n"
SUBFOLDERS = ("textures", "sounds", "models")
RUNS = 3


def lay_out(library, vehicles, files_each, dll, older):
    for number in range(vehicles):
        vehicle = os.path.join(library, "Route %d" % (number % 20), "Vehicle %d" % number)
        for sub in SUBFOLDERS:
            os.makedirs(os.path.join(vehicle, sub))
        for file in range(files_each):
            with open(os.path.join(vehicle, SUBFOLDERS[file % 3], "part%05d.bin" % file), "wb") as out:
                out.write(b"x")
        if number % 2 == 0:
            shutil.copyfile(older if number % 6 == 0 else dll, os.path.join(vehicle, "Class%d.dll" % number))
            with open(os.path.join(vehicle, "Class%d.ini" % number), "wb") as out:
                out.write(SETTINGS)


def main():
    driver, dll, older = sys.argv[1:4]
    vehicles = int(sys.argv[4]) if len(sys.argv) > 4 else 500
    files_each = int(sys.argv[5]) if len(sys.argv) > 5 else 500
    work = tempfile.mkdtemp(prefix="veltrand-library-")
    try:
        library = os.path.join(work, "library")
        lay_out(library, vehicles, files_each, dll, older)
        print("library: %d vehicle folders, %d files, %d copies of Veltrand" % (
            vehicles, vehicles * files_each + vehicles // 2 * 2, (vehicles + 1) // 2))
        for run in range(1, RUNS + 1):
            start = time.monotonic()
            done = subprocess.run([driver, "--check", library], capture_output=True)
            seconds = time.monotonic() - start
            lines = done.stdout.decode(errors="replace").splitlines()
            last = lines[-1] if lines else "nothing printed"
            print("run %d: %.2f s, exit %d, %d lines; %s" % (run, seconds, done.returncode, len(lines), last))
        peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        print("peak memory of the program: %.1f MB" % (peak / 1024))
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
