#!/usr/bin/env python3
"""Makes the one-file workbench page: the template with the WebAssembly
engine (its script, the compiled code inside) and the page's own script
inlined, and a Content-Security-Policy that lets exactly those two scripts
run.

    make-page.py TEMPLATE ENGINE.js PAGE.js OUTPUT.html
"""
import base64
import hashlib
import sys


def main():
    template_path, engine_path, page_path, output = sys.argv[1:5]
    with open(template_path, encoding="utf-8") as f:
        template = f.read()
    scripts = []
    for path in (engine_path, page_path):
        with open(path, encoding="utf-8") as f:
            scripts.append(f.read().replace("</script", "<\\/script"))
    hashes = " ".join("'sha256-" + base64.b64encode(hashlib.sha256(s.encode("utf-8")).digest()).decode() + "'"
                      for s in scripts)
    page = (template.replace("@SCRIPT_HASHES@", hashes)
            .replace("@ENGINE_SCRIPT@", scripts[0])
            .replace("@PAGE_SCRIPT@", scripts[1]))
    with open(output, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
