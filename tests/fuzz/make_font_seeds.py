#!/usr/bin/env python3
"""Writes small TrueType and CID-keyed CFF fonts into tests/fuzz/corpus/font/ as seeds for
fuzz_font: a few glyphs (simple outlines with points on and off the curve, a composite
placed with an offset and a scale, an empty one), every character map format the game's
font reader takes, and CFF subroutines, hint masks and flexes. The game's own font (CFF)
is a seed too. It also writes the fonts the font tests expect refused
(tests/render/fixtures/fonts/). Run it again after changing it; the files are committed."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "font")
REFUSED = os.path.join(HERE, "..", "render", "fixtures", "fonts")


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(tables, version=b"\0\1\0\0"):
    tags = sorted(tables)
    n = len(tags)
    head = version + struct.pack(">HHHH", n, 16, 0, 0)
    offset = 12 + 16 * n
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(head + directory + body)
    # head.checkSumAdjustment, as font tools write it.
    at = 12 + 16 * tags.index(b"head")
    head_offset = struct.unpack(">I", font[at + 8:at + 12])[0]
    struct.pack_into(">I", font, head_offset + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def head_table(loca_format=0):
    return struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                       0, -200, 800, 800, 0, 8, 2, loca_format, 0)


def hhea_table(count, ascent=800, descent=-200):
    return struct.pack(">IhhhHhhhhhhhhhhhH", 0x10000, ascent, descent, 90, 700, 0, 0, 700,
                       1, 0, 0, 0, 0, 0, 0, 0, count)


def maxp_table(count):
    return struct.pack(">IH", 0x5000, count)


def simple_glyph(contours, box):
    """contours: lists of (x, y, on_curve) in font units."""
    ends, flags, xs, ys = [], b"", b"", b""
    px = py = 0
    for contour in contours:
        for x, y, on in contour:
            dx, dy = x - px, y - py
            f = 1 if on else 0
            if dx == 0:
                f |= 16
            elif -255 <= dx <= 255:
                f |= 2 | (16 if dx > 0 else 0)
                xs += struct.pack(">B", abs(dx))
            else:
                xs += struct.pack(">h", dx)
            if dy == 0:
                f |= 32
            elif -255 <= dy <= 255:
                f |= 4 | (32 if dy > 0 else 0)
                ys += struct.pack(">B", abs(dy))
            else:
                ys += struct.pack(">h", dy)
            flags += struct.pack(">B", f)
            px, py = x, y
        ends.append(sum(len(c) for c in contours[: len(ends) + 1]) - 1)
    return (struct.pack(">h4h", len(contours), *box) + struct.pack(">%dH" % len(ends), *ends) +
            struct.pack(">H", 1) + b"\x00" + flags + xs + ys)


def composite_glyph(parts, box):
    """parts: (glyph, dx, dy, scale or None)."""
    out = struct.pack(">h4h", -1, *box)
    for i, (glyph, dx, dy, scale) in enumerate(parts):
        flags = 2 | (0 if -128 <= dx <= 127 and -128 <= dy <= 127 else 1)
        if scale is not None:
            flags |= 8
        if i + 1 < len(parts):
            flags |= 32
        out += struct.pack(">HH", flags, glyph)
        out += struct.pack(">hh" if flags & 1 else ">bb", dx, dy)
        if scale is not None:
            out += struct.pack(">h", int(scale * 16384))
    return out


def cmap_format4(mapping):
    codes = sorted(mapping)
    segments = [(c, c, mapping[c] - c) for c in codes] + [(0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 2 ** (n.bit_length() - 1) * 2
    sub = struct.pack(">HHHHHH", 4, 0, 0, 2 * n, search, (search // 2).bit_length() - 1)
    sub += struct.pack(">H", 2 * n - search)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segments)
    sub += b"".join(struct.pack(">h", ((d + 0x8000) & 0xFFFF) - 0x8000) for _, _, d in segments)
    sub += b"\0\0" * n
    return sub[:2] + struct.pack(">H", len(sub)) + sub[4:]


def cmap_format12(mapping):
    groups = [(c, c, mapping[c]) for c in sorted(mapping)]
    sub = struct.pack(">HHIII", 12, 0, 16 + 12 * len(groups), 0, len(groups))
    return sub + b"".join(struct.pack(">III", *g) for g in groups)


def cmap_format6(mapping):
    first, last = min(mapping), max(mapping)
    ids = [mapping.get(c, 0) for c in range(first, last + 1)]
    return struct.pack(">HHHHH", 6, 10 + 2 * len(ids), 0, first, len(ids)) + struct.pack(
        ">%dH" % len(ids), *ids)


def cmap_format0(mapping):
    ids = bytes(mapping.get(c, 0) for c in range(256))
    return struct.pack(">HHH", 0, 262, 0) + ids


def cmap_table(subtables):
    """subtables: (platform, encoding, bytes), in the order stb_truetype meets them."""
    out = struct.pack(">HH", 0, len(subtables))
    offset = 4 + 8 * len(subtables)
    body = b""
    for platform, encoding, data in subtables:
        out += struct.pack(">HHI", platform, encoding, offset + len(body))
        body += data
    return out + body


MAPPING = {0x20: 3, 0x41: 1, 0x42: 2, 0x43: 4, 0x3F: 1}


def truetype_glyphs():
    return [
        simple_glyph([[(50, 0, 1), (50, 700, 1), (450, 700, 1), (450, 0, 1)],
                      [(100, 50, 1), (400, 50, 1), (400, 650, 1), (100, 650, 1)]], (50, 0, 450, 700)),
        simple_glyph([[(0, 0, 1), (300, 700, 0), (600, 0, 1), (300, 200, 0)]], (0, 0, 600, 700)),
        composite_glyph([(1, 20, 10, None), (1, 300, -20, 0.5)], (20, -20, 620, 710)),
        b"",
        simple_glyph([[(100, 100, 0), (500, 100, 0), (500, 600, 0), (100, 600, 0)]],
                     (100, 100, 500, 600)),
    ]


def truetype(cmap, loca_format=0, glyphs=None):
    glyphs = glyphs or truetype_glyphs()
    glyf, offsets = b"", [0]
    for g in glyphs:
        glyf += g + b"\0" * (-len(g) % 4)
        offsets.append(len(glyf))
    if loca_format == 0:
        loca = struct.pack(">%dH" % len(offsets), *(o // 2 for o in offsets))
    else:
        loca = struct.pack(">%dI" % len(offsets), *offsets)
    n = len(glyphs)
    hmtx = struct.pack(">%dH" % (2 * (n - 1)), *sum(([600, 20] for _ in range(n - 1)), []))
    hmtx += struct.pack(">h", 10)  # the last glyph: left side bearing only
    return sfnt({b"cmap": cmap, b"glyf": glyf, b"head": head_table(loca_format),
                 b"hhea": hhea_table(n - 1), b"hmtx": hmtx, b"loca": loca,
                 b"maxp": maxp_table(n)})


# ---- CFF --------------------------------------------------------------------------------


def cff_int(v):
    if -107 <= v <= 107:
        return bytes([v + 139])
    if 108 <= v <= 1131:
        v -= 108
        return bytes([(v >> 8) + 247, v & 0xFF])
    if -1131 <= v <= -108:
        v = -v - 108
        return bytes([(v >> 8) + 251, v & 0xFF])
    return b"\x1c" + struct.pack(">h", v)


def dict_int(v):
    return b"\x1d" + struct.pack(">i", v)  # five bytes, so offsets can be patched in place


def index(items):
    if not items:
        return b"\0\0"
    offsets = [1]
    for it in items:
        offsets.append(offsets[-1] + len(it))
    size = 1 if offsets[-1] < 256 else 2 if offsets[-1] < 65536 else 4
    fmt = {1: ">B", 2: ">H", 4: ">I"}[size]
    return (struct.pack(">HB", len(items), size) + b"".join(struct.pack(fmt, o) for o in offsets) +
            b"".join(items))


def charstring(*ops):
    out = b""
    for op in ops:
        if isinstance(op, int):
            out += cff_int(op)
        else:
            out += op
    return out


RMOVETO, RLINETO, RRCURVETO, ENDCHAR = b"\x15", b"\x05", b"\x08", b"\x0e"
HSTEM, HINTMASK, CALLSUBR, CALLGSUBR, RETURN = b"\x01", b"\x13", b"\x0a", b"\x1d", b"\x0b"
HFLEX, FLEX, HFLEX1, FLEX1 = b"\x0c\x22", b"\x0c\x23", b"\x0c\x24", b"\x0c\x25"


def cff_cid(glyphs=None, global_=None):
    box = charstring(500, 50, 0, RMOVETO, 0, 700, 400, 0, 0, -700, RLINETO, ENDCHAR)
    glyphs = glyphs or [
        box,
        charstring(600, 0, 50, 200, 100, HSTEM, HINTMASK, b"\xc0", 0, 0, RMOVETO, 300, 700, 300,
                   -700, RLINETO, -107, CALLSUBR, ENDCHAR),
        charstring(600, 100, 100, RMOVETO, 50, 0, 50, 50, 50, 50, 50, HFLEX,
                   -50, -50, -50, -50, -50, 0, -50, 0, -50, -50, -50, -50, 0, FLEX, -107,
                   CALLGSUBR, ENDCHAR),
        charstring(300, ENDCHAR),
        charstring(600, 10, 10, RMOVETO, 10, 20, 30, 40, 50, 60, 70, 80, 90, HFLEX1,
                   10, 10, 20, 20, 30, 30, 40, 40, 50, 50, 60, FLEX1, ENDCHAR),
    ]
    local = [charstring(100, 100, 200, 0, 100, 100, RRCURVETO, RETURN)]
    global_ = global_ or [charstring(0, 300, RLINETO, RETURN)]
    strings = [b"Seed"]
    charset = b"\x00" + struct.pack(">%dH" % (len(glyphs) - 1), *range(1, len(glyphs)))
    fdselect = struct.pack(">BHHBHBH", 3, 2, 0, 0, 2, 1, len(glyphs))  # two ranges
    private = dict_int(0) + b"\x13"  # Subrs, patched below

    def build(offsets):
        top = (dict_int(391) + dict_int(392) + dict_int(0) + b"\x0c\x1e" +  # ROS
               dict_int(offsets["charset"]) + b"\x0f" + dict_int(offsets["charstrings"]) +
               b"\x11" + dict_int(offsets["fdarray"]) + b"\x0c\x24" +
               dict_int(offsets["fdselect"]) + b"\x0c\x25")
        fd = dict_int(len(private)) + dict_int(offsets["private"]) + b"\x12"
        head = b"\x01\x00\x04\x04"
        parts = [head, index([b"Seed"]), index([top]), index(strings), index(global_)]
        layout = {}
        at = sum(len(p) for p in parts)
        for name, blob in (("charset", charset), ("fdselect", fdselect),
                           ("charstrings", index(glyphs)), ("fdarray", index([fd, fd])),
                           ("private", None), ("subrs", index(local))):
            if blob is None:
                blob = dict_int(offsets["subrs"] - offsets["private"]) + b"\x13"
            layout[name] = at
            parts.append(blob)
            at += len(blob)
        return b"".join(parts), layout

    offsets = {k: 0 for k in ("charset", "charstrings", "fdarray", "fdselect", "private", "subrs")}
    for _ in range(3):  # the offsets do not change the sizes: settles at once
        data, offsets = build(offsets)
    n = len(glyphs)
    hmtx = struct.pack(">%dH" % (2 * n), *sum(([600, 20] for _ in range(n)), []))
    cmap = cmap_table([(3, 1, cmap_format4(MAPPING))])
    return sfnt({b"CFF ": data, b"cmap": cmap, b"head": head_table(), b"hhea": hhea_table(n),
                 b"hmtx": hmtx, b"maxp": maxp_table(n)}, version=b"OTTO")


def refused_fonts():
    """Fonts stb_truetype would misread, each with the words its refusal must contain."""
    cmap = cmap_table([(3, 1, cmap_format4(MAPPING))])
    fonts = {}
    glyphs = truetype_glyphs()
    glyphs[2] = composite_glyph([(1, 0, 0, None), (2, 10, 10, None)], (0, 0, 620, 710))
    fonts["self_composite.ttf"] = (truetype(cmap, glyphs=glyphs), "contain themselves")
    fonts["glyph_beyond.ttf"] = (
        truetype(cmap_table([(3, 1, cmap_format4(dict(MAPPING) | {0x41: 9}))])),
        "maps to glyph 9")
    glyphs = truetype_glyphs()
    glyphs[1] = simple_glyph([[(0, 0, 1), (300, 700, 0), (600, 0, 1)], [(300, 300, 0)]],
                             (0, 0, 600, 700))
    fonts["lone_off_point.ttf"] = (truetype(cmap, glyphs=glyphs), "lone point off its curve")
    glyphs = truetype_glyphs()
    glyphs[1] = simple_glyph([[(0, 0, 1), (300, 700, 0), (600, 0, 1)]], (0, 0, 100, 100))
    fonts["outside_box.ttf"] = (truetype(cmap, glyphs=glyphs), "outline leaves its box")
    # Nine levels of subroutines, each calling the next eight times: 8^9 calls.
    storm = [charstring(*([k + 1 - 107, CALLGSUBR] * 8), RETURN) for k in range(9)]
    storm.append(charstring(1, 1, RLINETO, RETURN))
    box = charstring(500, 50, 0, RMOVETO, -107, CALLGSUBR, ENDCHAR)
    fonts["subr_storm.otf"] = (cff_cid(glyphs=[box, box, box, box, box], global_=storm),
                               "runs too long")
    return fonts


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "tt_format4": truetype(cmap_table([(3, 1, cmap_format4(MAPPING))])),
        "tt_format12_long_loca": truetype(
            cmap_table([(3, 1, cmap_format4(MAPPING)), (3, 10, cmap_format12(MAPPING))]), 1),
        "tt_format6": truetype(cmap_table([(0, 3, cmap_format6(MAPPING))])),
        "tt_format0": truetype(cmap_table([(1, 0, b"\0" * 8), (0, 0, cmap_format0(MAPPING))])),
        "cff_cid": cff_cid(),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    game = os.path.join(os.path.dirname(OUT), "..", "..", "..", "content", "fonts",
                        "ComicNeue-Bold.otf")
    with open(game, "rb") as f, open(os.path.join(OUT, "comic_neue_bold"), "wb") as out:
        out.write(f.read())
    os.makedirs(REFUSED, exist_ok=True)
    reasons = []
    for name, (data, reason) in refused_fonts().items():
        with open(os.path.join(REFUSED, name), "wb") as f:
            f.write(data)
        reasons.append("%s\t%s\n" % (name, reason))
    with open(os.path.join(REFUSED, "reasons.tsv"), "w") as f:
        f.writelines(sorted(reasons))
    print("wrote %d seeds to %s and %d refused fonts" % (len(seeds) + 1, OUT, len(reasons)),
          file=sys.stderr)


if __name__ == "__main__":
    main()
