#!/usr/bin/env python3
"""Writes content/settings/characters.json: the seven characters by "CharacterNumber" as the
art draws them (content/art/make_art.py): name, whether he is a boy, the hair colour, and
the outline of the hair seen from behind (the back view's hair, as polygons in world units
from the back picture's centre, y up). The washing generator places every target inside that
outline, and the content validator checks the targets' centres against it and the boy
styles' numbers against "boy".
Rerun after editing the characters: python3 tools/content/make_characters.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")
sys.path.insert(0, os.path.join(CONTENT, "art"))
import make_art as art  # noqa: E402
import svg_path  # noqa: E402

PX_PER_UNIT = 100
CANVAS_CENTRE = (art.CW / 2, art.CH / 2)  # the pictures' pivot


def to_world(p):
    return [round((p[0] - CANVAS_CENTRE[0]) / PX_PER_UNIT, 3),
            round((CANVAS_CENTRE[1] - p[1]) / PX_PER_UNIT, 3)]


def hair_outline(style):
    return [[to_world(p) for p in poly] for poly in svg_path.polygons(art.back_cover(style), 8)]


def characters():
    out = []
    for n, c in enumerate(art.CHARS, start=1):
        out.append({"number": n, "name": c["name"], "boy": c["boy"], "hair": c["hair"],
                    "hairShade": c["hair_d"], "hairOutline": hair_outline(c["style"])})
    return out


def write():
    path = os.path.join(CONTENT, "settings", "characters.json")
    with open(path, "w") as f:
        f.write("{\n \"characters\": [\n")
        rows = []
        for c in characters():
            outline = ",\n   ".join(json.dumps(poly, separators=(",", ":")) for poly in c.pop("hairOutline"))
            head = json.dumps(c)[:-1]
            rows.append("  " + head + ",\n   \"hairOutline\": [\n   " + outline + "]}")
        f.write(",\n".join(rows) + "\n ]\n}\n")


if __name__ == "__main__":
    write()
