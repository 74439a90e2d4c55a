#!/usr/bin/env python3
"""Makes the one-file workbench page: the template with the WebAssembly
engine (its script, the compiled code inside), the script that starts an
instance of it (after the page's interface, which the build writes) and the
page's own script, its files joined in one function, inlined, and a
Content-Security-Policy that lets exactly those scripts run.

    make-page.py TEMPLATE OUTPUT.html ENGINE.js INTERFACE.js INSTANCE.js PAGE.js...
"""
import base64
import hashlib
import re
import sys

PLACES = ("ENGINE_SCRIPT", "INSTANCE_SCRIPT", "PAGE_SCRIPT")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main():
    template_path, output = sys.argv[1:3]
    template = read(template_path)
    engine, interface, instance, *page_files = (read(path) for path in sys.argv[3:])
    scripts = {
        "ENGINE_SCRIPT": engine,
        "INSTANCE_SCRIPT": interface + "\n" + instance,
        "PAGE_SCRIPT": "'use strict';\n\n(() => {\n" + "\n".join(page_files) + "})();\n",
    }
    scripts = {place: text.replace("</script", "<\\/script") for place, text in scripts.items()}
    scripts["SCRIPT_HASHES"] = " ".join(
        "'sha256-" + base64.b64encode(hashlib.sha256(scripts[p].encode("utf-8")).digest()).decode() + "'"
        for p in PLACES)
    # One pass, so that nothing inside an inlined script is taken for a place.
    page = re.sub("@(" + "|".join(scripts) + ")@", lambda m: scripts[m.group(1)], template)
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
