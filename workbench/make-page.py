#!/usr/bin/env python3
"""Makes the one-file workbench page: the template with the WebAssembly
engine's script and the page's own script inlined, which esbuild made from
the page's modules (workbench/CMakeLists.txt), and a Content-Security-Policy
that lets exactly those scripts run. The script the replay worker runs,
which esbuild made from instance.js, travels as a data block that the page
hands to the worker after the engine's script. The engine's compiled code
and the plug-in's DLLs travel inside, gzipped and in base64, each a data
block that the page decompresses with the browser's DecompressionStream
(instance.js): the engine's code to start instances of it, the DLLs for the
engine to read their width and version, so that the page installs and
updates them.

    make-page.py TEMPLATE OUTPUT.html DLL32 DLL64 ENGINE.wasm ENGINE.js WORKER.js PAGE.js
"""
import base64
import gzip
import hashlib
import re
import sys

PLACES = ("ENGINE_SCRIPT", "PAGE_SCRIPT")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def packed_block(path, attribute):
    """A file as a data block of the page, which no script runs: gzipped,
    with no time in its header, so that the same file makes the same page."""
    with open(path, "rb") as f:
        packed = gzip.compress(f.read(), compresslevel=9, mtime=0)
    return f'<script type="application/gzip" {attribute}>' + base64.b64encode(packed).decode() + "</script>"


def without_module_paths(bundle):
    """A bundle without the comments esbuild puts above each module, which
    name its file's path: the page's interface is a file of the build, whose
    path the package must not show."""
    return re.sub(r"^[ \t]*// \S+\.js\n", "", bundle, flags=re.MULTILINE)


def main():
    template_path, output, dll32, dll64, engine_code = sys.argv[1:6]
    template = read(template_path)
    engine = read(sys.argv[6])
    worker, page_script = (without_module_paths(read(path)) for path in sys.argv[7:9])
    scripts = {
        "ENGINE_SCRIPT": engine,
        "WORKER_SCRIPT": worker,
        "PAGE_SCRIPT": "'use strict';\n" + page_script,
    }
    scripts = {place: text.replace("</script", "<\\/script") for place, text in scripts.items()}
    scripts["SCRIPT_HASHES"] = " ".join(
        "'sha256-" + base64.b64encode(hashlib.sha256(scripts[p].encode("utf-8")).digest()).decode() + "'"
        for p in PLACES)
    scripts["ENGINE_CODE"] = packed_block(engine_code, 'id="engine-code"')
    scripts["PACKAGE_DLLS"] = "\n".join(packed_block(path, 'class="package-dll"') for path in (dll32, dll64))
    # One pass, so that nothing inside an inlined script is taken for a place.
    page = re.sub("@(" + "|".join(scripts) + ")@", lambda m: scripts[m.group(1)], template)
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
