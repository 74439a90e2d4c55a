#!/usr/bin/python3
"""Packs the release ZIP for vehicle authors from a 32-bit and a 64-bit
Windows build, the same bytes from the same sources wherever and whenever it
is made: entries in a fixed order, each dated by the commit, no build path.

  workbench.html                         the workbench page, at the top
  Veltrand.dll, veltrand-drive.exe       32-bit, at the top
  x64/Veltrand.dll, x64/veltrand-drive.exe
  README.html                            the guide for vehicle authors, made from its Markdown
  examples/                              settings and scenarios, with Windows line ends
  CHANGELOG.md                           what changed in each release, with Windows line ends
  LICENSE, SHA256SUMS.txt

  make-package.py WIN32_BUILD WIN64_BUILD WORKBENCH.html VERSION DATE OUTPUT.zip

DATE is the time every entry carries, in seconds since 1970 (the commit's).
"""
import base64
import hashlib
import html
import os
import re
import sys
import time
import zipfile

import markdown

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXT_ENDINGS = (".ini", ".scn", ".txt")
FILE_MODE = 0o644 << 16


def crlf(data):
    """Text with Windows line ends, which every Notepad shows as lines."""
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def inline_pictures(body, folder):
    """Each picture the page shows from its folder, put inside it, so that
    the page is one file."""
    def inlined(match):
        with open(os.path.join(folder, html.unescape(match.group(1))), "rb") as f:
            return 'src="data:image/png;base64,' + base64.b64encode(f.read()).decode() + '"'
    return re.sub(r'src="([^":/]+\.png)"', inlined, body)


def guide_page(version):
    docs = os.path.join(ROOT, "docs")
    with open(os.path.join(docs, "for-vehicle-authors.md"), encoding="utf-8") as f:
        body = inline_pictures(markdown.markdown(f.read(), extensions=["tables", "fenced_code"]), docs)
    title = f"Veltrand {html.escape(version)} for vehicle authors"
    return crlf(f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ font-family: system-ui, "Segoe UI", sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #222; }}
code, pre {{ font-family: Consolas, "DejaVu Sans Mono", monospace; background: #f4f4f4; }}
pre {{ padding: 0.6em; white-space: pre-wrap; overflow-wrap: anywhere; }}
table {{ border-collapse: collapse; display: block; overflow-x: auto; }}
td code {{ overflow-wrap: anywhere; }}
th, td {{ border: 1px solid #ccc; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }}
h1, h2, h3 {{ line-height: 1.2; }}
img {{ max-width: 100%; border: 1px solid #ddd; }}
</style>
</head>
<body>
{body}
</body>
</html>
""".encode("utf-8"))


def entries(win32, win64, workbench, version):
    """Every file of the package: its name in the ZIP and its bytes."""
    def read(path):
        with open(path, "rb") as f:
            return f.read()
    files = {
        "Veltrand.dll": read(os.path.join(win32, "Veltrand.dll")),
        "veltrand-drive.exe": read(os.path.join(win32, "veltrand-drive.exe")),
        "x64/Veltrand.dll": read(os.path.join(win64, "Veltrand.dll")),
        "x64/veltrand-drive.exe": read(os.path.join(win64, "veltrand-drive.exe")),
        "README.html": guide_page(version),
        "workbench.html": read(workbench),
        "LICENSE": crlf(read(os.path.join(ROOT, "LICENSE"))),
        "CHANGELOG.md": crlf(read(os.path.join(ROOT, "CHANGELOG.md"))),
    }
    examples = os.path.join(ROOT, "examples")
    for name in sorted(os.listdir(examples)):
        data = read(os.path.join(examples, name))
        files["examples/" + name] = crlf(data) if name.endswith(TEXT_ENDINGS) else data
    sums = "".join(f"{hashlib.sha256(data).hexdigest()} *{name}\n" for name, data in sorted(files.items()))
    files["SHA256SUMS.txt"] = sums.encode("ascii")
    return files


def main():
    win32, win64, workbench, version, date, output = sys.argv[1:7]
    stamp = time.gmtime(max(int(date), 315532800))[:6]  # a ZIP date cannot lie before 1980
    files = entries(win32, win64, workbench, version)
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with zipfile.ZipFile(output, "w") as package:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = FILE_MODE
            info.create_system = 0
            package.writestr(info, files[name], compresslevel=9)
    print(output)


if __name__ == "__main__":
    main()
