#!/usr/bin/env python3
"""Checks a chart's texts for room: no two of them overlap, and every one
lies within the picture. A text's box is estimated from its font size and
its number of characters, generously, as a sans-serif font sets them.

    check_svg_text.py CHART.svg
"""
import re
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
WIDTH_PER_SIZE = 0.56   # an average character's width, as a share of the font size
ASCENT = 0.8            # of the font size, above the baseline
DESCENT = 0.25          # below it


def class_sizes(root):
    """Font sizes the style sheet gives by class."""
    sizes = {}
    style = root.find(SVG + "style")
    for name, size in re.findall(r"\.([\w-]+)\{[^}]*font-size:([\d.]+)px", style.text if style is not None else ""):
        sizes[name] = float(size)
    return sizes


def boxes(root):
    sizes = class_sizes(root)
    default = float(root.get("font-size", "12"))

    def walk(element, inherited):
        size = inherited
        if element.get("class") in sizes:
            size = sizes[element.get("class")]
        if element.get("font-size"):
            size = float(element.get("font-size"))
        if element.tag == SVG + "text":
            text = "".join(element.itertext())
            width = WIDTH_PER_SIZE * size * len(text)
            x, y = float(element.get("x", 0)), float(element.get("y", 0))
            anchor = element.get("text-anchor", "start")
            left = x - width / 2 if anchor == "middle" else x - width if anchor == "end" else x
            yield text, (left, y - ASCENT * size, left + width, y + DESCENT * size)
        for child in element:
            yield from walk(child, size)

    yield from walk(root, default)


def main():
    root = ElementTree.parse(sys.argv[1]).getroot()
    width, height = float(root.get("width")), float(root.get("height"))
    placed = list(boxes(root))
    problems = []
    for text, (x0, y0, x1, y1) in placed:
        if x0 < 0 or y0 < 0 or x1 > width or y1 > height:
            problems.append(f"'{text}' reaches outside the picture")
    for i, (a, (ax0, ay0, ax1, ay1)) in enumerate(placed):
        for b, (bx0, by0, bx1, by1) in placed[i + 1:]:
            if ax0 < bx1 and bx0 < ax1 and ay0 < by1 and by0 < ay1:
                problems.append(f"'{a}' and '{b}' overlap")
    for problem in problems:
        print(f"{sys.argv[1]}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
