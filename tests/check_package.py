#!/usr/bin/python3
"""Checks the release ZIP: exactly the expected files, both DLLs and both
drivers for the right machine, each carrying the version resource; the guide
for vehicle authors as an HTML page with no path of the build in it; the
workbench page carrying the package's own two DLLs, byte for byte, and
smaller than MOST_PAGE_BYTES; every example with Windows line ends; and
checksums that match.

  check_package.py Veltrand-1.0.0.zip 1.0.0
"""
import base64
import gzip
import hashlib
import os
import re
import sys
import zipfile

import pefile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MOST_PAGE_BYTES = 1_250_000  # the workbench page, with both DLLs inside
PROGRAMS = {
    "Veltrand.dll": 0x14C, "veltrand-drive.exe": 0x14C,
    "x64/Veltrand.dll": 0x8664, "x64/veltrand-drive.exe": 0x8664,
}
OTHERS = ["README.html", "workbench.html", "LICENSE", "CHANGELOG.md", "SHA256SUMS.txt"] + [
    "examples/" + name for name in os.listdir(os.path.join(ROOT, "examples"))]


def version_strings(data):
    image = pefile.PE(data=data)
    strings = {}
    for info in getattr(image, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return image.FILE_HEADER.Machine, strings


def check_programs(package, version, failures):
    for name, machine in PROGRAMS.items():
        actual_machine, strings = version_strings(package.read(name))
        if actual_machine != machine:
            failures.append(f"{name}: machine {actual_machine:#x}, expected {machine:#x}")
        if strings.get("ProductName") != "Veltrand" or strings.get("FileVersion") != version:
            failures.append(f"{name}: version resource {strings}, expected Veltrand {version}")


def check_page_dlls(package, failures):
    """The DLLs the workbench page installs are the package's own, as
    make-page.py packs them: gzipped, in base64, a data block each."""
    page = package.read("workbench.html")
    if len(page) >= MOST_PAGE_BYTES:
        failures.append(f"workbench.html is {len(page)} bytes, not under {MOST_PAGE_BYTES}")
    blocks = re.findall(rb'<script type="application/gzip" class="package-dll">([^<]*)</script>', page)
    carried = sorted(gzip.decompress(base64.b64decode(block)) for block in blocks)
    if carried != sorted([package.read("Veltrand.dll"), package.read("x64/Veltrand.dll")]):
        failures.append(f"workbench.html carries {len(blocks)} DLLs, not the package's Veltrand.dll and "
                        "x64/Veltrand.dll")


def check_texts(package, version, failures):
    guide = package.read("README.html").decode("utf-8")
    if "<title>Veltrand" not in guide or "<h1>Veltrand for vehicle authors</h1>" not in guide or \
            "workbench.html" not in guide:
        failures.append("README.html is not the guide for vehicle authors")
    if "build/" in guide or "build\\" in guide:
        failures.append("README.html names a path of the build")
    if re.search(r'<img src="(?!data:)', guide) or "<img" not in guide:
        failures.append("README.html shows no picture, or one from a file beside it, which the package lacks")
    workbench = package.read("workbench.html").decode("utf-8")
    if "Content-Security-Policy" not in workbench or "createVeltrand" not in workbench or "/build/" in workbench:
        failures.append("workbench.html is not the one-file workbench, or names a path of the build")
    for name in package.namelist():
        if name.startswith("examples/"):
            data = package.read(name)
            if data.count(b"\n") != data.count(b"\r\n"):
                failures.append(f"{name}: a line without a Windows line end")
    changelog = package.read("CHANGELOG.md").decode("utf-8")
    if not re.search(r"^## \[" + re.escape(version) + r"\]", changelog, re.MULTILINE):
        failures.append(f"CHANGELOG.md has no entry for {version}")
    sums = {}
    for line in package.read("SHA256SUMS.txt").decode("ascii").splitlines():
        digest, name = line.split(" *", 1)
        sums[name] = digest
    for name in package.namelist():
        if name != "SHA256SUMS.txt" and sums.get(name) != hashlib.sha256(package.read(name)).hexdigest():
            failures.append(f"SHA256SUMS.txt: no matching sum for {name}")


def main():
    path, version = sys.argv[1], sys.argv[2]
    failures = []
    with zipfile.ZipFile(path) as package:
        names = sorted(package.namelist())
        expected = sorted(list(PROGRAMS) + OTHERS)
        if names != expected:
            failures.append(f"package holds {names}, expected {expected}")
        else:
            check_programs(package, version, failures)
            check_texts(package, version, failures)
            check_page_dlls(package, failures)
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{path}: {len(PROGRAMS) + len(OTHERS)} files checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
