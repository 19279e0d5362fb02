#!/usr/bin/env python3
"""Writes the styling studio's pictures, content/art/studio/*.svg.

The studio's own folder, so "HairMaking" loads one page group of its own (tools/art/README.md).
Palette, outline and the seven characters come from make_art.py; the guide arrows are drawn
along the points of tools/content/studio_layout.py, so what the player traces is where the
scene's points are. Large soft pictures (bodies, hair) render at half size (data-scale 0.5).
Rerun after editing: python3 content/art/make_studio_art.py
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "content"))

import make_art as A  # noqa: E402
import studio_layout as L  # noqa: E402

INK, WHITE = A.INK, A.WHITE
g, circle, ellipse, rect, path, noline, shine = A.g, A.circle, A.ellipse, A.rect, A.path, A.noline, A.shine
CW, CH = A.CW, A.CH
written = []

# Hair colours by colour number (button "0".."5"): fill and shade.
HAIR_COLOURS = [("#ffd35c", "#e9b23a"), ("#a0582e", "#7a3f1c"), ("#2e2540", "#4a3d63"),
                ("#ff8fc7", "#e0609f"), ("#b98cff", "#9466e6"), ("#6fc8ff", "#3f9fe0")]
# The back view's hairstyles are drawn in light greys; the scene tints them with the styled
# character's own hair colour (HairTint), so one set of pictures serves all seven.
STYLE_HAIR, STYLE_SHADE, STYLE_LIGHT = "#f4f1f0", "#b9aca8", "#e4dcd9"
# Front hair shapes of the colour lists: Style1 (character 1), Style2, Style3, Style4 (the
# others: the boys, who share one short cut when their hair is coloured).
FRONT_STYLES = ["long", "curly", "bob", "side"]


def svg_text(w, h, body, box=None, scale=None, pivot=None, page=None):
    x0, y0, bw, bh = box or (0, 0, w, h)
    attrs = ""
    if page:
        attrs += f' data-page="{page}"'
    if scale:
        attrs += f' data-scale="{scale}"'
    if pivot:
        attrs += f' data-pivot="{pivot[0]:.4f} {pivot[1]:.4f}"'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{bw}" height="{bh}" '
            f'viewBox="{x0} {y0} {bw} {bh}"{attrs}>\n{body.strip()}\n</svg>\n')


def save(name, w, h, body, scale=None, pivot=None, page=None):
    """A picture of the studio. Large ones (scale given) are cropped to what they draw, with
    the pivot moved so they still line up with the 440x560 canvas they were drawn on. page
    names the set of pictures it shares pages with (one character's own pictures: the
    studio shows one character, so the others' pages are never loaded)."""
    p = os.path.join(HERE, "studio", name + ".svg")
    os.makedirs(os.path.dirname(p), exist_ok=True)
    text = svg_text(w, h, body, scale=scale, pivot=pivot, page=page)
    if scale:
        px, py = pivot or (0.5, 0.5)
        anchor = (px * w, (1 - py) * h)  # the pivot in canvas pixels from the top left
        x0, y0, x1, y1 = drawn_box(text, w, h)
        # The pivot stays a fraction of the picture: the box keeps the anchor inside.
        x0, y0 = min(x0, int(anchor[0]) - 1), min(y0, int(anchor[1]) - 1)
        x1, y1 = max(x1, int(anchor[0]) + 1), max(y1, int(anchor[1]) + 1)
        bw, bh = x1 - x0, y1 - y0
        text = svg_text(w, h, body, (x0, y0, bw, bh), scale,
                        ((anchor[0] - x0) / bw, (y1 - anchor[1]) / bh), page)
    with open(p, "w") as f:
        f.write(text)
    written.append(name)


def drawn_box(svg, w, h, margin=3):
    """The box (x0, y0, x1, y1) of the picture's visible pixels, rendered by rsvg-convert."""
    with tempfile.TemporaryDirectory() as tmp:
        src, png = os.path.join(tmp, "a.svg"), os.path.join(tmp, "a.png")
        with open(src, "w") as f:
            f.write(svg)
        subprocess.run(["rsvg-convert", src, "-o", png], check=True)
        width, height, alpha = png_alpha(png)
    xs = [x for y in range(height) for x in range(width) if alpha[y][x]]
    ys = [y for y in range(height) if any(alpha[y])]
    if not xs:
        return 0, 0, w, h
    return (max(0, min(xs) - margin), max(0, min(ys) - margin),
            min(w, max(xs) + 1 + margin), min(h, max(ys) + 1 + margin))


def png_alpha(file):
    """Rows of alpha values of an 8-bit RGBA PNG (what rsvg-convert writes)."""
    data = open(file, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            assert depth == 8 and colour == 6, "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line[3::4])
        prev = line
    return width, height, rows


def hair(d, fill, shade=None):
    out = A.hair_shape(d, fill)
    if shade:
        out += noline(path("M160,150 Q200,132 246,138", "none",
                           f'stroke="#ffffff" stroke-width="8" opacity="0.35" stroke-linecap="round"'))
    return out


# ---- the room ----------------------------------------------------------------------------

def room():
    stripes = "".join(rect(x, 0, 30, 640, 0, "#ffe0ef") for x in range(0, 540, 60))
    body = (rect(0, 0, 540, 960, 0, "#fff0f7") + noline(stripes)
            + g(rect(60, 60, 420, 560, 60, "#e9f6ff", 'stroke-width="12"'))  # the mirror
            + noline(path("M120,140 L210,100 L110,330 Z", WHITE, 'opacity="0.8"'))
            + noline(path("M400,420 L440,400 L390,520 Z", WHITE, 'opacity="0.6"'))
            + g(rect(-10, 650, 560, 330, 0, "#c9a8e8")) + g(rect(0, 620, 540, 40, 12, "#ffd1e3"))
            + noline("".join(rect(x, 680, 6, 280, 3, "#b592da") for x in range(30, 540, 80)))
            + noline("".join(A.star(x, y, 12, 5, WHITE) for x, y in [(30, 100), (510, 170), (28, 470), (512, 560)])))
    save("bg", 540, 960, body)


# ---- the characters ----------------------------------------------------------------------

def back_view(i, c):
    """From behind. A girl's hair is drawn by the hairstyle objects; a boy keeps his own short
    hair (the boy styles store no hairstyle)."""
    ears = ellipse(100, 290, 20, 26, c["skin"]) + ellipse(340, 290, 20, 26, c["skin"])
    nape = noline(ellipse(220, 360, 70, 40, c["shade"], 'opacity="0.5"'))
    collar = path("M176,452 Q220,470 264,452", c["top_d"])
    body = (g(path(A.NECK, c["skin"])) + g(path(A.BODY, c["top"]) + collar)
            + g(ears + ellipse(220, 270, 122, 132, c["skin"])) + nape)
    if c["boy"]:
        body += hair(A.back_cover(c["style"]), c["hair"], c["hair_d"]) + noline(path(
            "M220,124 Q214,220 220,330 M170,140 Q160,230 166,320 M270,140 Q280,230 274,320", "none",
            f'stroke="{c["hair_d"]}" stroke-width="6" opacity="0.6" stroke-linecap="round"'))
    save(f"back_{i}", CW, CH, body, scale=0.5, page=f"char{i}_back")


def lids(i, c):
    """Closed lids over both open eyes, in the character's skin: the front view's blink."""
    lid = lambda x: (ellipse(x, 30, 25, 29, c["skin"], 'stroke="none"')
                     + path(f"M{x - 22},{30} Q{x},{48} {x + 22},{30}", "none")
                     + path(f"M{x - 20},{36} L{x - 28},{44} M{x + 20},{36} L{x + 28},{44}", "none"))
    save(f"lids_{i}", 150, 60, g(lid(30) + lid(120)), page=f"char{i}")


def front_view(i, c):
    """The face without hair or eyes; eyes, clothes and jewellery are pieces of their own."""
    ears = ellipse(100, 290, 20, 26, c["skin"]) + ellipse(340, 290, 20, 26, c["skin"])
    body = g(path(A.NECK, c["skin"])) + g(ears + ellipse(220, 270, 122, 132, c["skin"])) + A.face_features(c)
    save(f"front_{i}", CW, CH, body, scale=0.5, page=f"char{i}")
    save(f"top_{i}", CW, CH, A.clothes_front(c), scale=0.5, page=f"char{i}")


def eyes():
    save("eye_open", 50, 58, g(ellipse(25, 32, 20, 23, WHITE) + path("M8,18 L2,10 M16,11 L13,3 M26,9 L26,1", "none"))
         + noline(circle(25, 35, 11, "#3b2a4f") + circle(25, 35, 5, "#22182f") + circle(21, 31, 3.5, WHITE)))
    save("eye_closed", 50, 30, g(path("M5,10 Q25,28 45,10", "none") + path("M9,16 L3,24 M25,20 L25,29 M41,16 L47,24", "none")))
    # eye shadow: a soft tint over both lids (child 1 of "Eyes"; the dress-up changes it)
    save("eye_shadow", 150, 50, noline(ellipse(30, 26, 26, 16, "#c79bff", 'opacity="0.35"')
                                      + ellipse(120, 26, 26, 16, "#c79bff", 'opacity="0.35"')))
    save("blush", 240, 40, noline(ellipse(30, 20, 26, 14, "#ff8fa8", 'opacity="0.5"')
                                 + ellipse(210, 20, 26, 14, "#ff8fa8", 'opacity="0.5"')))


def whole_hair(style, fill, shade):
    """The front view's hair in one picture over the face: what lies behind the head is cut
    out where the head, ears, neck and top are, so one picture draws both layers. Style 1
    (long hair) keeps its back layer as a picture of its own (the front view's child 1)."""
    back, front, extra = A.hair_parts(style)
    out = ""
    if back and style != "long":
        cut = (rect(-60, -60, CW + 120, CH + 120, 0, WHITE, 'stroke="none"')
               + f'<g fill="#000000" stroke="none"><ellipse cx="220" cy="270" rx="126" ry="136"/>'
               f'<ellipse cx="100" cy="290" rx="24" ry="30"/><ellipse cx="340" cy="290" rx="24" ry="30"/>'
               f'<path d="{A.NECK}"/><path d="{A.BODY}"/></g>')
        out += f'<mask id="cut" maskUnits="userSpaceOnUse">{cut}</mask><g mask="url(#cut)">{hair(back, fill)}</g>'
    return out + hair(front, fill, shade) + extra


def front_hair():
    for k, style in enumerate(FRONT_STYLES, start=1):
        for n, (fill, shade) in enumerate(HAIR_COLOURS):
            save(f"hair_front_{k}_{n}", CW, CH, whole_hair(style, fill, shade), scale=0.5)
    back, _, _ = A.hair_parts("long")
    # only the long hair (character 1) has a back layer: on her own pages
    for n, (fill, _) in enumerate(HAIR_COLOURS):
        save(f"hair_back_{n}", CW, CH, hair(back, fill), scale=0.5, page="char1")
    # each character's own hair, as the front view shows it before a colour is chosen
    for i, c in enumerate(A.CHARS, start=1):
        save(f"hair_own_{i}", CW, CH, whole_hair(c["style"], c["hair"], c["hair_d"]), scale=0.5,
             page=f"char{i}")


def jewellery():
    gems = ["#ff6b9a", "#7fd3ff", "#6fe0b8", "#ffd84d", "#b98cff"]
    for n, gem in enumerate(gems):
        ring = (g(circle(22, 22, 14, "none"), f'stroke="{A.YELLOW_D}" stroke-width="5"') if n % 2 == 0
                else g(circle(22, 22, 9, gem), 'stroke-width="3"'))
        save(f"nose_{n}", 44, 44, ring + noline(circle(22, 10, 5, gem)))
        beads = "".join(circle(20 + 20 * k, 18 + 34 * math.sin(math.pi * k / 7), 7, gem if k % 2 else WHITE)
                        for k in range(8))
        save(f"neck_{n}", 180, 80, g(path("M10,10 Q90,90 170,10", "none", f'stroke="{A.YELLOW_D}" stroke-width="5"'))
             + g(beads, 'stroke-width="3"') + g(A.heart(90, 58, 13, gem) if n != 2 else A.star(90, 60, 16, 7, gem), 'stroke-width="3"'))
        points = [(10, 90), (10, 30), (45, 60), (85, 14), (125, 60), (160, 30), (160, 90)]
        spikes = "M" + " L".join(f"{x},{y}" for x, y in points) + " Z"
        save(f"crown_{n}", 170, 110, g(path(spikes, A.YELLOW if n != 4 else "#e3e9f2"))
             + g(circle(85, 70, 11, gem) + circle(40, 76, 7, gem) + circle(130, 76, 7, gem), 'stroke-width="3"')
             + shine(50, 50, 12, 6))
    brooches = [A.PINK, A.SKY, A.MINT, A.PURPLE]
    for n, colour in enumerate(brooches):
        if n == 0:
            shape = (path("M40,40 L12,20 L12,60 Z", colour) + path("M40,40 L68,20 L68,60 Z", colour) + circle(40, 40, 10, A.YELLOW))
        elif n == 1:
            shape = "".join(circle(40 + 17 * math.cos(math.radians(a)), 40 + 17 * math.sin(math.radians(a)), 13, colour)
                            for a in range(0, 360, 72)) + circle(40, 40, 11, A.YELLOW)
        elif n == 2:
            shape = A.star(40, 41, 32, 14, colour)
        else:
            shape = A.heart(40, 42, 28, colour)
        save(f"brooch_{n + 1}", 80, 80, g(shape, 'stroke-width="3"') + shine(30, 28, 8, 4))
    save("brooch_spot", 90, 90, noline(circle(45, 45, 40, WHITE, 'opacity="0.35"'))
         + g(circle(45, 45, 34, "none"), 'stroke="#ffffff" stroke-width="5" stroke-dasharray="10 8"'))


# ---- the hairstyles of the back view (440x560, aligned with back_N) ----------------------

LONG = "M86,280 C70,150 150,104 220,104 C290,104 370,150 354,280 L372,420 C300,442 140,442 68,420 Z"
LONG_CUT = "M86,280 C70,150 150,104 220,104 C290,104 370,150 354,280 L362,370 C300,388 140,388 78,370 Z"
CROWN = "M96,280 C86,150 150,112 220,112 C290,112 354,150 344,280 C344,330 310,356 220,360 C130,356 96,330 96,280 Z"


def frizz(bottom):
    tips = " ".join(f"L{x},{bottom + (18 if k % 2 else -6)}" for k, x in enumerate(range(350, 80, -27)))
    return f"M90,230 C90,150 150,112 220,112 C290,112 350,150 350,230 L358,{bottom - 40} {tips} L82,{bottom - 40} Z"


def strands(xs, top, bottom, colour, width=7):
    return noline("".join(path(f"M{x},{top} Q{x + (x - 220) * 0.15},{(top + bottom) / 2} {x + (x - 220) * 0.05},{bottom}",
                               "none", f'stroke="{colour}" stroke-width="{width}" opacity="0.7" stroke-linecap="round"')
                          for x in xs))


def side_piece(left, level):
    """A brushed-smooth lock on one side, at one of three heights."""
    y = 180 + level * 70
    d = "M220,120 C170,130 120,170 104,{a} C98,{b} 112,{c} 126,{d} C150,{e} 196,{f} 220,{g} Z".format(
        a=y, b=y + 50, c=y + 90, d=y + 100, e=y + 60, f=y - 10, g=y - 40)
    if not left:
        d = A.mirror(d)
    return hair(d, STYLE_LIGHT) + strands([150 if left else 290], y - 30, y + 70, STYLE_SHADE, 5)


def hairstyles():
    # hairstyle 1: long hair, frizzy over it; the cut trims the frizz, the brush sleeks it, then curls
    save("h1_long", CW, CH, hair(LONG, STYLE_HAIR) + strands(range(130, 320, 40), 140, 400, STYLE_SHADE), scale=0.5)
    save("h1_frizz", CW, CH, hair(frizz(470), STYLE_LIGHT) + strands(range(110, 340, 30), 150, 440, STYLE_SHADE, 4), scale=0.5)
    save("h1_frizz_cut", CW, CH, hair(frizz(400), STYLE_LIGHT) + strands(range(110, 340, 30), 150, 380, STYLE_SHADE, 4), scale=0.5)
    save("h1_sleek", CW, CH, noline(strands(range(120, 330, 22), 130, 400, STYLE_SHADE, 6)), scale=0.5)
    curls = [(220, 130, 64), (150, 160, 56), (290, 160, 56), (110, 230, 50), (330, 230, 50), (104, 300, 46),
             (336, 300, 46), (120, 370, 44), (320, 370, 44), (180, 390, 42), (260, 390, 42)]
    save("h1_curls", CW, CH, hair("M110,240 C110,150 330,150 330,240 L330,380 L110,380 Z " +
                                  " ".join(A.circ_d(x, y, r) for x, y, r in curls), STYLE_HAIR)
         + noline("".join(path(f"M{x - r * 0.5},{y} a{r * 0.5},{r * 0.5} 0 1,1 {r * 0.6},{r * 0.3}", "none",
                               f'stroke="{STYLE_SHADE}" stroke-width="5" opacity="0.7"') for x, y, r in curls)), scale=0.5)
    # hairstyle 2: a messy bob, six brushed locks, then the neat bob
    messy = "M84,300 C70,150 150,100 220,100 C290,100 370,150 356,300 L372,380 L330,360 L310,402 L270,372 L240,410 L210,372 L176,408 L150,366 L112,398 L70,380 Z"
    save("h2_base", CW, CH, hair(messy, STYLE_HAIR) + strands(range(120, 330, 35), 130, 360, STYLE_SHADE, 4), scale=0.5)
    for level in range(3):
        save(f"lock_left_{level}", CW, CH, side_piece(True, level), scale=0.5)
        save(f"lock_right_{level}", CW, CH, side_piece(False, level), scale=0.5)
    neat = "M84,300 C74,154 150,106 220,106 C290,106 366,154 356,300 L360,394 C300,410 140,410 80,394 Z"
    save("h2_done", CW, CH, hair(neat, STYLE_LIGHT) + strands(range(130, 320, 30), 130, 390, STYLE_SHADE, 5), scale=0.5)
    save("h2_band", CW, CH, A.g(A.path("M104,214 C120,140 320,140 336,214", "none", f'stroke="{A.PINK}" stroke-width="14"'), ""), scale=0.5)
    # hairstyle 3: long hair, cut, then a curl on the crown and two waves
    save("h3_base", CW, CH, hair(LONG, STYLE_HAIR) + strands(range(130, 320, 40), 140, 400, STYLE_SHADE), scale=0.5)
    save("h3_base_cut", CW, CH, hair(LONG_CUT, STYLE_HAIR) + strands(range(130, 320, 40), 140, 350, STYLE_SHADE), scale=0.5)
    save("h3_curl", CW, CH, noline(path("M220,190 m-70,0 a70,70 0 1,1 140,0 a56,56 0 1,1 -112,0 a40,40 0 1,1 80,0",
                                        "none", f'stroke="{STYLE_SHADE}" stroke-width="12" stroke-linecap="round"')), scale=0.5)
    wave = lambda y: noline(path(f"M90,{y} Q130,{y - 30} 170,{y} T250,{y} T330,{y} T370,{y - 10}", "none",
                                 f'stroke="{STYLE_SHADE}" stroke-width="12" stroke-linecap="round"'))
    save("h3_wave_high", CW, CH, wave(255), scale=0.5)
    save("h3_wave_low", CW, CH, wave(335), scale=0.5)
    save("h3_bow", CW, CH, A.bow(220, 130), scale=0.5)
    # hairstyle 4: long messy hair, cut, six locks, then a high ponytail
    save("h4_base", CW, CH, hair(frizz(440), STYLE_HAIR) + strands(range(120, 330, 30), 140, 420, STYLE_SHADE, 4), scale=0.5)
    save("h4_base_cut", CW, CH, hair(frizz(380), STYLE_HAIR) + strands(range(120, 330, 30), 140, 360, STYLE_SHADE, 4), scale=0.5)
    tail = "M196,120 C150,60 250,20 270,80 C300,160 330,240 300,330 C280,380 250,390 236,360 C260,300 240,200 230,150 Z"
    save("h4_done", CW, CH, hair(CROWN, STYLE_LIGHT) + strands(range(130, 320, 30), 130, 340, STYLE_SHADE, 5)
         + hair(tail, STYLE_LIGHT), scale=0.5)
    save("h4_tie", CW, CH, A.g(circle(226, 128, 16, A.PURPLE)), scale=0.5)


# ---- guides ------------------------------------------------------------------------------

MARGIN = 0.35


def guide_picture(name):
    """A dashed arrow through the guide's points, centred on the guide object."""
    pts = L.GUIDES[name]
    cx, cy = L.guide_centre(name)
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    w = (max(xs) - min(xs) + 2 * MARGIN) * 100
    h = (max(ys) - min(ys) + 2 * MARGIN) * 100
    def px(p):
        return ((p[0] - cx) * 100 + w / 2, (cy - p[1]) * 100 + h / 2)
    q = [px(p) for p in pts]
    d = f"M{q[0][0]:.1f},{q[0][1]:.1f} " + " ".join(f"L{x:.1f},{y:.1f}" for x, y in q[1:])
    (x1, y1), (x2, y2) = q[-2], q[-1]
    a = math.atan2(y2 - y1, x2 - x1)
    head = [(x2 + 26 * math.cos(a), y2 + 26 * math.sin(a)),
            (x2 + 16 * math.cos(a + 2.2), y2 + 16 * math.sin(a + 2.2)),
            (x2 + 16 * math.cos(a - 2.2), y2 + 16 * math.sin(a - 2.2))]
    arrow = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in head) + " Z"
    dots = "".join(circle(f"{x:.1f}", f"{y:.1f}", 9, A.YELLOW) for x, y in q)
    body = (path(d, "none", f'stroke="{INK}" stroke-width="18" stroke-linecap="round" stroke-linejoin="round"')
            + path(d, "none", 'stroke="#ffffff" stroke-width="10" stroke-linecap="round" stroke-linejoin="round" stroke-dasharray="18 12"')
            + g(path(arrow, WHITE)) + g(dots, 'stroke-width="3"'))
    save(f"guide_{name}", int(round(w)), int(round(h)), body)


def tools():
    # the brush, bristles up: the sprite's pivot is the middle of the bristle head
    brush = (g(rect(44, 120, 32, 130, 16, A.PURPLE)) + g(ellipse(60, 70, 52, 64, A.PINK))
             + noline("".join(circle(34 + 13 * (k % 5), 34 + 17 * (k // 5), 4, WHITE) for k in range(25)))
             + shine(44, 36, 12, 8))
    save("brush", 120, 250, brush, pivot=(0.5, (250 - 70) / 250))
    # scissors: the handles around the screw; two blades (children) pivot on the screw
    handles = g(circle(34, 92, 22, "none") + circle(86, 92, 22, "none"), f'stroke="{A.CORAL}" stroke-width="10"') + g(
        circle(34, 92, 22, "none") + circle(86, 92, 22, "none"), 'stroke-width="3"')
    save("scissors", 120, 130, handles + g(path("M44,72 L60,30 L76,72", "none", 'stroke-width="8"'))
         + g(circle(60, 30, 8, A.YELLOW)), pivot=(0.5, 1 - 30 / 130))
    blade = g(path("M14,104 C8,70 6,30 14,4 C20,30 24,70 22,104 Z", "#e3e9f2"), 'stroke-width="3"')
    save("blade", 36, 110, blade + noline(path("M16,90 L14,20", "none", 'stroke="#ffffff" stroke-width="3"')),
         pivot=(0.5, 6 / 110))
    save("guide_mask", L.MASK_PX, L.MASK_PX, noline(circle(L.MASK_PX / 2, L.MASK_PX / 2, L.MASK_PX / 2 - 1, WHITE)))
    save("sparkle", 40, 40, noline(path("M20,0 Q23,17 40,20 Q23,23 20,40 Q17,23 0,20 Q17,17 20,0 Z", "#fff6a8")))


def buttons():
    # colour swatch: white, tinted per button
    save("swatch", 72, 72, noline(circle(36, 39, 31, "#d8c6e8")) + g(circle(36, 35, 31, WHITE)) + shine(27, 24, 9, 5))
    # the padlock of a coin lock, in the studio's folder so the lists draw from one page
    save("lock", 44, 48, g(path("M13,23 L13,16 C13,6 31,6 31,16 L31,23", "none", 'stroke-width="6"')
                          + rect(6, 21, 32, 24, 7, A.YELLOW) + circle(22, 32, 4, INK), 'stroke-width="3"'))
    save("lock_veil", 72, 72, noline(circle(36, 36, 34, "#3a2650", 'opacity="0.55"')))
    def round_icon(name, colour, dark, icon, size=96):
        """The shared buttons' candy style, in the studio's folder."""
        s = size / 120
        body = (noline(circle(60, 64, 54, dark)) + g(circle(60, 58, 54, colour)) + shine(44, 34, 22, 11)
                + f'<g transform="translate(10,8)">{icon}</g>')
        save(name, size, size, f'<g transform="scale({s:.4f})">{body}</g>')
    gem = g(path("M30,34 L50,18 L70,34 L50,82 Z", "#7fd3ff") + path("M30,34 L70,34", "none"))
    round_icon("btn_jewellery", A.PURPLE, "#8659e6", gem)
    round_icon("tab_nose", A.SKY, A.SKY_D, g(circle(50, 50, 20, "none"), 'stroke="#ffffff" stroke-width="9"'))
    round_icon("tab_neck", A.MINT, A.MINT_D, g(path("M22,30 Q50,80 78,30", "none", 'stroke="#ffffff" stroke-width="8"')
                                                + A.heart(50, 66, 11, A.PINK)))
    round_icon("tab_crown", A.YELLOW, A.YELLOW_D, g(path("M22,70 L22,34 L38,50 L50,26 L62,50 L78,34 L78,70 Z", WHITE)))
    lipstick = g(rect(38, 46, 24, 38, 6, A.PURPLE) + path("M40,46 L40,24 L60,14 L60,46 Z", A.PINK))
    A.pill("studio/btn_makeup", 220, 90, A.PINK, A.PINK_D, f'<g transform="translate(8,-8) scale(0.8)">{lipstick}</g>')
    dress = g(path("M40,20 L60,20 L64,36 L80,84 L20,84 L36,36 Z", A.SKY))
    A.pill("studio/btn_dressup", 220, 90, A.SKY, A.SKY_D, f'<g transform="translate(8,-8) scale(0.8)">{dress}</g>')
    written.extend(["btn_makeup", "btn_dressup"])
    # soft holders behind the panels' buttons
    save("menu_strip", 90, 420, noline(rect(4, 10, 82, 406, 40, "#c9a8e8")) + g(rect(4, 4, 82, 406, 40, WHITE, 'opacity="0.9"')))
    save("panel_strip", 520, 110, noline(rect(6, 12, 508, 94, 46, "#c9a8e8")) + g(rect(6, 6, 508, 94, 46, WHITE, 'opacity="0.9"')))
    save("reference", 120, 120, noline(circle(60, 63, 56, "#d8c6e8")) + g(circle(60, 58, 56, WHITE))
         + g(A.star(100, 20, 14, 6, A.YELLOW), 'stroke-width="3"'))


def main():
    room()
    for i, c in enumerate(A.CHARS, start=1):
        back_view(i, c)
        front_view(i, c)
        lids(i, c)
    eyes()
    front_hair()
    jewellery()
    hairstyles()
    for name in L.GUIDES:
        guide_picture(name)
    tools()
    buttons()
    print(f"{len(written)} studio SVG files written")


if __name__ == "__main__":
    main()
