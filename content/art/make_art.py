#!/usr/bin/env python3
"""Writes the game's SVG sources under content/art/.

The SVGs are the sources the build turns into PNG; this script is only the quickest way to
keep seven characters, their eyes and the many small buttons in one palette. Edit the
tables here and rerun it (python3 content/art/make_art.py), or edit an SVG by hand.
Every SVG declares its pixel size on the 540x960 screen (100 px per world unit).
"""
import math
import os
import re

ROOT = os.path.dirname(os.path.abspath(__file__))

INK = "#5a3e6b"  # soft plum outline, used everywhere instead of black
PINK, PINK_L, PINK_D = "#ff7bac", "#ffd1e3", "#e0558a"
PURPLE, PURPLE_L = "#a77bff", "#e4d8ff"
SKY, SKY_L, SKY_D = "#7fd3ff", "#d6f3ff", "#4fb3e8"
MINT, MINT_L, MINT_D = "#6fe0b8", "#d3f8ea", "#3fbf93"
YELLOW, YELLOW_D = "#ffd84d", "#f2b630"
ORANGE, CORAL = "#ff9f43", "#ff6b6b"
WHITE = "#ffffff"
LINE = f'stroke="{INK}" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"'

written = []


def save(name, w, h, body, vb=None, hints=""):
    """name is the sprite name (path under content/art without .svg); hints are data-*
    attributes for the packer (tools/art/README.md)."""
    vb = vb or f"0 0 {w} {h}"
    hints = f" {hints}" if hints else ""
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="{vb}"{hints}>\n{body.strip()}\n</svg>\n')
    path = os.path.join(ROOT, name + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    written.append(name)


def g(body, extra=""):
    """A group drawn with the soft outline; extra attributes override the outline's."""
    attrs = dict(re.findall(r'([\w-]+)="([^"]*)"', LINE))
    attrs.update(re.findall(r'([\w-]+)="([^"]*)"', extra))
    text = " ".join(f'{k}="{v}"' for k, v in attrs.items())
    return f'<g {text}>{body}</g>'


def circle(cx, cy, r, fill, extra=""):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" {extra}/>'


def ellipse(cx, cy, rx, ry, fill, extra=""):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="{fill}" {extra}/>'


def rect(x, y, w, h, rx, fill, extra=""):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{fill}" {extra}/>'


def path(d, fill, extra=""):
    return f'<path d="{d}" fill="{fill}" {extra}/>'


def noline(s):
    return f'<g stroke="none">{s}</g>'


def shine(cx, cy, rx, ry):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#ffffff" opacity="0.55" stroke="none"/>'


def mirror(d, axis=220):
    """Mirror an absolute path made of M/C/L/Q/Z commands around x = axis."""
    out, toks = [], re.findall(r"[A-Za-z]|-?[0-9.]+", d)
    is_x = True
    for t in toks:
        if t.isalpha():
            out.append(t)
            is_x = True
            continue
        v = float(t)
        if is_x:
            v = 2 * axis - v
        out.append(f"{v:g}")
        is_x = not is_x
    return " ".join(out)


def star_points(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


def star(cx, cy, r1, r2, fill, extra=""):
    return f'<polygon points="{star_points(cx, cy, r1, r2)}" fill="{fill}" {extra}/>'


def heart(cx, cy, s, fill, extra=""):
    d = (f"M{cx},{cy + 0.9 * s} C{cx - 1.4 * s},{cy} {cx - 0.9 * s},{cy - 0.9 * s} {cx},{cy - 0.35 * s} "
         f"C{cx + 0.9 * s},{cy - 0.9 * s} {cx + 1.4 * s},{cy} {cx},{cy + 0.9 * s} Z")
    return path(d, fill, extra)


# ---------------------------------------------------------------------------------------
# Characters: 440x560 canvas, head centre (220, 270). Eyes are separate sprites placed at
# (175, 290) and (265, 290) of this canvas, i.e. (-0.45, -0.2) and (0.45, -0.2) world units
# from the sprite's centre (the canvas centre is (220, 280)).
# ---------------------------------------------------------------------------------------
CW, CH = 440, 560

# The seven characters by "CharacterNumber": 1 to 3 are girls, 4 to 7 boys (the boy styles of
# the boy hairstyle screen open them). Each keeps its skin, hair and top in every scene.
CHARS = [
    # name, boy, skin, skin shade, hair, hair shade, top, top shade, style, accessory colour
    dict(name="Lily", boy=False, skin="#ffe3cf", shade="#f6c7aa", hair="#ffd35c", hair_d="#e9b23a", top=SKY, top_d=SKY_D, style="long", acc=PINK),
    dict(name="Ruby", boy=False, skin="#e3a57c", shade="#c98a62", hair="#f07a3c", hair_d="#c9592a", top=MINT, top_d=MINT_D, style="curly", acc=YELLOW),
    dict(name="Mia", boy=False, skin="#8d5a3b", shade="#74472b", hair="#2e2540", hair_d="#4a3d63", top=CORAL, top_d="#e04f55", style="bob", acc=MINT),
    dict(name="Leo", boy=True, skin="#c98a5e", shade="#ad6f45", hair="#7b4a25", hair_d="#5e3618", top=YELLOW, top_d=YELLOW_D, style="side", acc=PURPLE),
    dict(name="Max", boy=True, skin="#6f4329", shade="#5a3320", hair="#2b201c", hair_d="#4a382e", top=PURPLE, top_d="#8659e6", style="curls", acc=CORAL),
    dict(name="Sam", boy=True, skin="#fbd9c0", shade="#ecb99a", hair="#ffe08a", hair_d="#e9bf4a", top=PINK, top_d=PINK_D, style="spiky", acc=SKY),
    dict(name="Kai", boy=True, skin="#e8b48c", shade="#d0976c", hair="#d9703a", hair_d="#b0521f", top=ORANGE, top_d="#e5832a", style="quiff", acc=MINT),
]

BODY = "M40,560 C40,492 108,458 168,452 L272,452 C332,458 400,492 400,560 Z"
NECK = "M188,380 L188,462 C200,476 240,476 252,462 L252,380 Z"


# Boys' hair: short, nothing hangs behind the head. Front views (over the head) and the
# back views' covers (from behind, down to the nape).
BOY_CURLS = [(130, 192, 34), (158, 150, 38), (204, 126, 40), (256, 126, 40), (302, 150, 38), (330, 192, 34)]
BOY_SPIKES = ("M112,166 L108,118 L146,140 L160,94 L198,126 L222,82 L248,124 L284,96 L296,140 L332,120 "
              "L328,166 Z")
BOY_QUIFF = "M132,140 C150,92 230,70 300,88 C326,96 338,116 330,136 C300,120 240,118 196,134 C172,142 150,146 132,140 Z"
BOY_FRONT = {
    "side": ("M94,270 C84,150 150,100 224,100 C300,100 358,150 346,270 C340,232 330,206 314,192 "
             "C286,206 240,204 190,186 C160,204 128,214 110,232 C102,244 96,256 94,270 Z"),
    "curls": ("M100,244 C100,170 150,132 220,132 C290,132 340,170 340,244 C320,214 290,202 220,200 "
              "C150,202 120,214 100,244 Z " + " ".join(f"M{x - r},{y} a{r},{r} 0 1,0 {2 * r},0 a{r},{r} 0 1,0 {-2 * r},0 Z"
                                                       for x, y, r in BOY_CURLS)),
    "spiky": ("M96,262 C92,210 100,178 112,160 L330,160 C342,184 348,220 344,262 L328,222 L310,240 "
              "L298,198 L268,222 L250,184 L222,214 L196,182 L174,222 L148,200 L134,240 L114,220 Z " + BOY_SPIKES),
    "quiff": ("M98,262 C86,170 136,112 200,108 C240,104 300,104 322,122 C346,144 352,200 344,262 "
              "C334,222 306,196 262,190 C220,188 170,196 132,214 C114,226 102,244 98,262 Z " + BOY_QUIFF),
}
BOY_BACK = ("M96,282 C86,150 150,108 220,108 C290,108 354,150 344,282 C346,316 330,340 304,348 "
            "C266,358 174,358 136,348 C110,340 94,316 96,282 Z")


def boy_back_cover(style):
    """The back view's hair of a boy: the short cap, with the style's own top."""
    extra = {"curls": " ".join(f"M{x - r},{y} a{r},{r} 0 1,0 {2 * r},0 a{r},{r} 0 1,0 {-2 * r},0 Z"
                               for x, y, r in BOY_CURLS + [(110, 250, 30), (330, 250, 30), (130, 312, 30), (310, 312, 30), (220, 330, 32)]),
             "spiky": BOY_SPIKES, "quiff": BOY_QUIFF}.get(style, "")
    return (BOY_BACK + " " + extra).strip()


def back_cover(style):
    """The hair that covers the head from behind: what the washing targets sit on."""
    if style in BOY_FRONT:
        return boy_back_cover(style)
    back, _, _ = hair_parts(style)
    if style in ("long", "wavy"):
        return back
    if style == "bob":
        return "M84,300 C74,150 150,106 220,106 C290,106 366,150 356,300 L360,394 C300,412 140,412 80,394 Z"
    if style == "curly":
        return back + " " + circ_d(220, 250, 120)
    # cover the whole back of the head, hairline at the nape
    cover = "M96,280 C86,150 150,112 220,112 C290,112 354,150 344,280 C344,340 310,386 220,392 C130,386 96,340 96,280 Z"
    if style == "ponytail":
        cover += " M300,130 C380,70 450,150 412,250 C398,300 424,350 396,400 C364,340 348,280 334,220 Z"
    elif style == "puffs":
        cover += " " + circ_d(104, 138, 78) + " " + circ_d(336, 138, 78)
    elif style == "buns":
        cover += " " + circ_d(128, 118, 58) + " " + circ_d(312, 118, 58)
    return cover


def hair_parts(style):
    """(behind-head shape, over-head shape, details over everything) for the front view."""
    if style in BOY_FRONT:
        return "", BOY_FRONT[style], ""
    if style == "long":
        back = "M86,280 C70,150 150,104 220,104 C290,104 370,150 354,280 L372,530 C300,552 140,552 68,530 Z"
        front = ("M100,288 C88,168 150,116 222,116 C296,116 352,170 340,288 C332,236 306,200 256,186 "
                 "C236,222 184,236 122,240 C112,256 104,272 100,288 Z")
        locks = ("M100,262 C90,340 104,430 88,520 L138,512 C130,420 124,344 120,262 Z "
                 + mirror("M100,262 C90,340 104,430 88,520 L138,512 C130,420 124,344 120,262 Z"))
        return back, front + " " + locks, bow(330, 168)
    if style == "curly":
        blobs = [(220, 120, 70), (140, 150, 62), (300, 150, 62), (96, 220, 56), (344, 220, 56),
                 (90, 296, 50), (350, 296, 50), (110, 366, 46), (330, 366, 46)]
        back = " ".join(circ_d(x, y, r) for x, y, r in blobs)
        fringe = [(150, 182, 34), (196, 168, 36), (244, 168, 36), (290, 182, 34), (118, 222, 28), (322, 222, 28)]
        front = " ".join(circ_d(x, y, r) for x, y, r in fringe)
        return back, front, clip_star(310, 150)
    if style == "bob":
        back = "M84,300 C74,154 150,106 220,106 C290,106 366,154 356,300 L360,394 C300,410 140,410 80,394 Z"
        bangs = "M100,246 C98,160 150,118 220,118 C290,118 342,160 340,246 C300,232 140,232 100,246 Z"
        sides = "M100,236 L88,394 L142,396 L126,248 Z " + mirror("M100,236 L88,394 L142,396 L126,248 Z")
        return back, bangs + " " + sides, headband(MINT)
    if style == "ponytail":
        back = ("M92,280 C80,150 150,108 220,108 C290,108 360,150 348,280 Z "
                "M300,130 C380,70 450,150 412,250 C398,300 424,350 396,400 C364,340 348,280 334,220 Z")
        front = "M102,272 C94,160 150,118 220,118 C296,118 346,164 338,272 C318,206 270,178 200,180 C160,190 124,220 102,272 Z"
        return back, front, circle(322, 140, 16, PURPLE)
    if style == "puffs":
        back = (circ_d(104, 138, 78) + " " + circ_d(336, 138, 78) + " "
                "M96,276 C86,160 150,118 220,118 C290,118 354,160 344,276 Z")
        front = "M104,262 C100,168 154,128 220,128 C286,128 340,168 336,262 C322,214 288,196 220,194 C152,196 118,214 104,262 Z"
        return back, front, circle(150, 176, 14, CORAL) + circle(290, 176, 14, CORAL)
    if style == "wavy":
        back = ("M84,280 C68,150 150,104 220,104 C290,104 372,150 356,280 C380,340 350,380 376,430 "
                "C396,470 360,510 380,540 C300,556 140,556 60,540 C80,510 44,470 64,430 C90,380 60,340 84,280 Z")
        front = ("M100,290 C88,166 150,116 220,116 C290,116 352,166 340,290 C330,226 290,188 220,184 "
                 "C150,188 110,226 100,290 Z")
        locks = ("M100,270 C84,330 112,380 92,430 C80,470 104,500 92,530 L134,520 C144,480 120,450 132,410 "
                 "C146,360 118,320 122,270 Z")
        return back, front + " " + locks + " " + mirror(locks), flower(112, 190)
    # buns
    back = (circ_d(128, 118, 58) + " " + circ_d(312, 118, 58) + " "
            "M90,300 C80,156 150,110 220,110 C290,110 360,156 350,300 L348,350 C330,360 310,356 300,346 L140,346 "
            "C130,356 110,360 92,350 Z")
    front = "M102,268 C96,164 150,120 220,120 C290,120 344,164 338,268 C326,214 296,186 250,180 C220,200 170,214 120,226 C110,240 104,254 102,268 Z"
    return back, front, rect(104, 150, 48, 14, 7, MINT, 'transform="rotate(-35 128 157)"') + rect(288, 150, 48, 14, 7, MINT, 'transform="rotate(35 312 157)"')


def hair_shape(d, fill):
    """Overlapping pieces merge into one silhouette: outline pass first, then fill pass."""
    parts = ["M" + p for p in d.split("M") if p.strip()]
    outline = "".join(f'<path d="{p}" fill="{INK}" stroke="{INK}" stroke-width="8" stroke-linejoin="round"/>' for p in parts)
    fills = "".join(f'<path d="{p}" fill="{fill}"/>' for p in parts)
    return outline + fills


def circ_d(x, y, r):
    return f"M{x - r},{y} a{r},{r} 0 1,0 {2 * r},0 a{r},{r} 0 1,0 {-2 * r},0 Z"


def bow(x, y):
    return g(path(f"M{x},{y} L{x - 34},{y - 22} L{x - 34},{y + 22} Z", PINK) + path(f"M{x},{y} L{x + 34},{y - 22} L{x + 34},{y + 22} Z", PINK) + circle(x, y, 10, PINK_D))


def clip_star(x, y):
    return g(star(x, y, 24, 11, YELLOW))


def headband(c):
    return g(path("M104,214 C120,140 320,140 336,214", "none", f'stroke="{c}" stroke-width="14"') , "")


def flower(x, y):
    petals = "".join(circle(x + 16 * math.cos(math.radians(a)), y + 16 * math.sin(math.radians(a)), 12, WHITE) for a in range(0, 360, 72))
    return g(petals + circle(x, y, 9, YELLOW))


def face_features(c):
    brows = (path("M150,246 Q175,232 198,244", "none", f'stroke="{c["hair_d"] if c["style"] != "long" else "#b9862a"}" stroke-width="6"')
             + path("M242,244 Q265,232 290,246", "none", f'stroke="{c["hair_d"] if c["style"] != "long" else "#b9862a"}" stroke-width="6"'))
    cheeks = noline(ellipse(150, 332, 22, 13, "#ff8fa8", 'opacity="0.55"') + ellipse(290, 332, 22, 13, "#ff8fa8", 'opacity="0.55"'))
    nose = path("M214,316 Q220,324 226,316", "none", f'stroke="{c["shade"]}" stroke-width="5"')
    mouth = path("M192,346 Q220,378 248,346 Q220,356 192,346 Z", "#e0557a")
    return g(brows + nose + mouth) + cheeks


def clothes_front(c):
    if c.get("boy"):
        collar = path("M176,452 L202,490 L220,466 L238,490 L264,452 Z", c["top_d"])
        detail = star(220, 518, 16, 7, WHITE)
        return g(path(BODY, c["top"]) + collar) + g(detail, 'stroke-width="3"')
    collar = path("M176,452 Q220,500 264,452", c["top_d"])
    detail = circle(220, 522, 10, WHITE) if c["style"] in ("long", "wavy") else heart(220, 516, 16, WHITE)
    return g(path(BODY, c["top"]) + collar) + g(detail, "")


def front_body(c):
    back, front, extra = hair_parts(c["style"])
    ears = ellipse(100, 290, 20, 26, c["skin"]) + ellipse(340, 290, 20, 26, c["skin"])
    head = ellipse(220, 270, 122, 132, c["skin"])
    body = (hair_shape(back, c["hair"]) + g(path(NECK, c["skin"])) + clothes_front(c)
            + g(ears + head) + face_features(c)
            + hair_shape(front, c["hair"]) + hair_shine(c) + extra)
    return body


def character_front(i, c):
    # A screen shows one character (the entry screen three): each one's views are pages
    # of their own, loaded when drawn.
    save(f"characters/char{i}_front", CW, CH, front_body(c), hints=f'data-page="char{i}"')


def hair_shine(c):
    return noline(path("M160,150 Q200,132 246,138", "none", f'stroke="#ffffff" stroke-width="8" opacity="0.35" stroke-linecap="round"'))


def character_back(i, c):
    style = c["style"]
    _, _, extra = hair_parts(style)
    ears = ellipse(100, 290, 20, 26, c["skin"]) + ellipse(340, 290, 20, 26, c["skin"])
    head = ellipse(220, 270, 122, 132, c["skin"])
    cover = back_cover(style)
    if c["boy"]:
        strands = noline(path("M220,124 Q214,220 220,330 M170,140 Q160,230 166,320 M270,140 Q280,230 274,320",
                              "none", f'stroke="{c["hair_d"]}" stroke-width="6" opacity="0.6" stroke-linecap="round"'))
    else:
        strands = noline(path("M220,130 Q200,240 210,380 M170,150 Q150,240 160,360 M270,150 Q290,240 280,360",
                              "none", f'stroke="{c["hair_d"]}" stroke-width="6" opacity="0.6" stroke-linecap="round"'))
    collar = path("M176,452 Q220,470 264,452", c["top_d"])
    body = (g(path(NECK, c["skin"])) + g(path(BODY, c["top"]) + collar)
            + g(ears + head) + hair_shape(cover, c["hair"]) + strands + hair_shine(c))
    if style == "long":
        body += bow(220, 150)
    elif style == "ponytail":
        body += circle(322, 140, 16, PURPLE)
    elif style == "puffs":
        body += g(circle(150, 176, 14, CORAL) + circle(290, 176, 14, CORAL))
    elif style == "buns":
        body += extra
    elif style == "wavy":
        body += flower(300, 170)
    save(f"characters/char{i}_back", CW, CH, body, hints=f'data-page="char{i}_back"')


def character_lids(i, c):
    # closed-eye cover laid over both open eyes: skin-coloured lids with a lash line
    lid = lambda x: (ellipse(x, 30, 25, 29, c["skin"], 'stroke="none"')
                     + path(f"M{x - 22},{30} Q{x},{48} {x + 22},{30}", "none")
                     + path(f"M{x - 20},{36} L{x - 28},{44} M{x + 20},{36} L{x + 28},{44}", "none"))
    save(f"characters/char{i}_lids", 150, 60, g(lid(30) + lid(120)), hints=f'data-page="char{i}"')


def eyes():
    save("characters/eye_open", 50, 58,
         g(ellipse(25, 32, 20, 23, WHITE) + path("M8,18 L2,10 M16,11 L13,3 M26,9 L26,1", "none")))
    save("characters/pupil", 26, 26,
         noline(circle(13, 13, 12, "#3b2a4f") + circle(13, 13, 6, "#22182f") + circle(9, 9, 4, WHITE)))
    save("characters/eye_closed", 50, 30,
         g(path("M5,10 Q25,28 45,10", "none") + path("M9,16 L3,24 M25,20 L25,29 M41,16 L47,24", "none")))
    save("characters/mouth_smile", 70, 40, g(path("M6,8 Q35,46 64,8 Q35,20 6,8 Z", "#e0557a")))


def hair_pieces():
    # light grey so a sprite tint can colour them for any character
    strand = "M30,6 C10,60 50,110 28,170 C44,170 54,168 60,160 C74,104 38,58 52,6 Z"
    save("characters/hair_piece_strand", 80, 180, g(path(strand, "#f4f0f6")) + noline(path("M40,20 C32,60 52,100 42,150", "none", 'stroke="#d9d0e0" stroke-width="5"')))
    save("characters/hair_piece_curl", 100, 100, g(path("M50,8 C90,8 94,60 62,70 C40,76 34,50 52,46 C62,44 64,56 56,58", "none", 'stroke-width="14" stroke="#f4f0f6"') + path("M50,8 C90,8 94,60 62,70 C40,76 34,50 52,46 C62,44 64,56 56,58", "none", 'stroke-width="4"')))
    save("characters/hair_piece_bun", 110, 110, g(circle(55, 55, 48, "#f4f0f6")) + noline(path("M25,45 Q55,20 85,45 M22,65 Q55,40 88,65", "none", 'stroke="#d9d0e0" stroke-width="5"')))
    braid = "".join(ellipse(40, 18 + k * 30, 26, 20, "#f4f0f6") for k in range(6))
    save("characters/hair_piece_braid", 80, 200, g(braid))


# ---------------------------------------------------------------------------------------
# Stroke lettering (no fonts needed at build time): letters drawn as thick round strokes.
# ---------------------------------------------------------------------------------------
LETTERS = {
    "O": "M50,10 C80,10 92,40 92,60 C92,84 76,110 50,110 C24,110 8,84 8,60 C8,36 20,10 50,10 Z",
    "s": "M78,46 C70,36 58,34 48,34 C30,34 24,48 30,58 C36,68 72,70 76,86 C80,102 62,110 48,110 C36,110 24,106 18,96",
    "t": "M46,10 L46,96 C46,108 60,112 72,104 M22,38 L76,38",
    "r": "M26,36 L26,110 M26,70 C30,44 50,34 72,38",
    "a": "M76,40 L76,110 M76,72 C76,50 64,36 48,36 C28,36 18,56 18,74 C18,96 32,110 48,110 C64,110 76,94 76,72",
    "S": "M82,24 C72,12 60,10 50,10 C26,10 16,28 22,44 C30,62 82,60 84,84 C86,104 66,112 50,112 C34,112 20,104 14,92",
    "A": "M12,110 L50,10 L88,110 M26,74 L74,74",
    "L": "M22,10 L22,110 L82,110",
    "N": "M16,110 L16,10 L84,110 L84,10",
}


def word(text, x0, y0, scale, fill, outline=INK, gap=90):
    """Lettering as two passes: a wide outline stroke, then the coloured stroke."""
    out_o, out_f = [], []
    for k, ch in enumerate(text):
        d = LETTERS[ch]
        tr = f'transform="translate({x0 + k * gap * scale},{y0}) scale({scale})"'
        out_o.append(f'<path d="{d}" fill="none" {tr} stroke="{outline}" stroke-width="30" stroke-linecap="round" stroke-linejoin="round"/>')
        col = fill[k % len(fill)] if isinstance(fill, list) else fill
        out_f.append(f'<path d="{d}" fill="none" {tr} stroke="{col}" stroke-width="18" stroke-linecap="round" stroke-linejoin="round"/>')
    return "".join(out_o) + "".join(out_f)


# ---------------------------------------------------------------------------------------
# Shared UI
# ---------------------------------------------------------------------------------------
def round_button(name, size, color, dark, icon):
    """A round candy button; icon is drawn in a 100x100 box centred on the button."""
    s = size / 120
    body = (noline(circle(60, 64, 54, dark)) + g(circle(60, 58, 54, color)) + shine(44, 34, 22, 11)
            + f'<g transform="translate(10,8)">{icon}</g>')
    save(name, size, size, f'<g transform="scale({s:.4f})">{body}</g>')


def pill(name, w, h, color, dark, icon=""):
    r = h / 2 - 4
    body = (noline(rect(4, 10, w - 8, h - 14, r, dark)) + g(rect(4, 4, w - 8, h - 14, r, color))
            + shine(w * 0.3, h * 0.28, w * 0.18, h * 0.1) + icon)
    save(name, w, h, body)


def icon_home():
    return g(path("M20,52 L50,24 L80,52 L72,52 L72,80 L28,80 L28,52 Z", WHITE) + rect(43, 58, 14, 22, 3, PINK_L))


def icon_play():
    return g(path("M36,22 L82,50 L36,78 Z", WHITE))


def icon_arrow(left=False):
    d = "M30,50 L64,22 L64,38 L80,38 L80,62 L64,62 L64,78 Z" if left else "M70,50 L36,22 L36,38 L20,38 L20,62 L36,62 L36,78 Z"
    return g(path(d, WHITE))


def icon_speaker(on):
    base = path("M18,40 L34,40 L54,22 L54,78 L34,60 L18,60 Z", WHITE)
    if on:
        waves = path("M64,36 Q74,50 64,64 M72,26 Q90,50 72,74", "none", 'stroke="#ffffff" stroke-width="7"')
        return g(base) + g(waves, "")
    return g(base) + g(path("M64,34 L88,66 M88,34 L64,66", "none", 'stroke="#ff6b6b" stroke-width="9"'), "")


def icon_shield():
    return g(path("M50,14 L80,26 C80,56 70,74 50,86 C30,74 20,56 20,26 Z", WHITE) + path("M36,50 L46,60 L66,38", "none", f'stroke="{MINT_D}" stroke-width="8"'))


def icon_star():
    return g(star(50, 52, 36, 16, YELLOW))


def icon_grid():
    return g(rect(20, 20, 26, 26, 7, WHITE) + rect(54, 20, 26, 26, 7, YELLOW) + rect(20, 54, 26, 26, 7, MINT_L) + rect(54, 54, 26, 26, 7, WHITE))


def icon_scissors_comb():
    comb = rect(16, 56, 68, 16, 5, WHITE) + "".join(rect(20 + k * 10, 70, 5, 16, 2, WHITE) for k in range(7))
    sc = circle(32, 28, 11, "none") + circle(68, 28, 11, "none") + path("M40,36 L62,56 M60,36 L38,56", "none")
    return g(comb + f'<g stroke="#ffffff" stroke-width="7" fill="none">{sc}</g>')


def icon_video():
    return g(rect(14, 30, 54, 42, 10, WHITE) + path("M68,44 L88,32 L88,70 L68,58 Z", WHITE) + path("M34,40 L52,51 L34,62 Z", CORAL))


def icon_skip():
    return g(path("M18,26 L48,50 L18,74 Z", WHITE) + path("M50,26 L80,50 L50,74 Z", WHITE))


def icon_close():
    return g(path("M30,30 L70,70 M70,30 L30,70", "none", 'stroke="#ffffff" stroke-width="14"'))


def icon_check():
    return g(path("M24,52 L42,70 L78,32", "none", 'stroke="#ffffff" stroke-width="14"'))


def shared():
    round_button("shared/btn_home", 110, SKY, SKY_D, icon_home())
    round_button("shared/btn_close", 80, CORAL, "#d94c55", icon_close())
    round_button("shared/btn_ok", 110, MINT, MINT_D, icon_check())
    round_button("shared/arrow_left", 110, YELLOW, YELLOW_D, icon_arrow(True))
    round_button("shared/arrow_right", 110, YELLOW, YELLOW_D, icon_arrow(False))
    round_button("shared/btn_next", 130, PINK, PINK_D, icon_arrow(False))
    pill("shared/btn_green", 260, 96, MINT, MINT_D)
    pill("shared/btn_pink", 260, 96, PINK, PINK_D)
    pill("shared/btn_blue", 260, 96, SKY, SKY_D)
    pill("shared/btn_video", 240, 96, ORANGE, "#e07a1f", f'<g transform="translate(8,-4) scale(0.9)">{icon_video()}</g>')
    # a popup panel with room for text drawn by the engine
    save("shared/panel", 460, 560, noline(rect(10, 22, 440, 530, 46, "#c9a8e8")) + g(rect(10, 10, 440, 530, 46, WHITE))
         + noline(rect(30, 30, 400, 80, 30, PINK_L)) + g(star(60, 70, 18, 8, YELLOW) + star(400, 70, 18, 8, YELLOW)))
    # a 16x16 white square: tinted and stretched for dimming backdrops and plain fills
    save("shared/white", 16, 16, rect(0, 0, 16, 16, 0, WHITE))
    save("shared/dim", 16, 16, rect(0, 0, 16, 16, 0, "#2a1a3a", 'opacity="0.6"'))
    # coins and the coin bar
    coin = g(circle(32, 32, 27, YELLOW)) + noline(circle(32, 32, 18, YELLOW_D)) + g(star(32, 33, 13, 6, "#fff3b0"), 'stroke-width="2"')
    save("shared/coin", 64, 64, coin)
    bar = (noline(rect(4, 10, 212, 62, 31, "#7d5a96")) + g(rect(4, 6, 212, 62, 31, "#9d7ab8"))
           + noline(rect(70, 18, 128, 38, 19, "#6f4e87")) + f'<g transform="translate(4,5) scale(0.9)">{coin}</g>')
    # with a "+" where the bar opens the coin video offer; plain where there is none
    save("shared/coin_bar", 220, 76, bar
         + g(circle(196, 37, 13, MINT) + path("M196,30 L196,44 M189,37 L203,37", "none", 'stroke="#ffffff" stroke-width="5"'), 'stroke-width="3"'))
    save("shared/coin_bar_plain", 220, 76, bar)
    # lock and lock overlay (the overlay is a card-sized veil, child 3 of a character button)
    lock = g(path("M26,46 L26,32 C26,14 64,14 64,32 L64,46", "none", 'stroke-width="10"') + rect(14, 44, 62, 48, 12, YELLOW) + circle(45, 64, 7, INK))
    save("shared/lock", 90, 100, lock)
    # over the card's picture only, so the locked character's name below stays readable
    save("shared/lock_overlay", 324, 372, noline(rect(0, 0, 324, 372, 36, "#3a2650", 'opacity="0.55"'))
         + f'<g transform="translate(100,44) scale(1.4)">{lock}</g>')
    # pointing hand hint (finger tip at the top left corner area: 20, 10)
    save("shared/hand", 110, 130, g(path("M30,12 C30,2 46,2 46,12 L46,56 L52,56 C52,48 66,48 66,56 L66,60 C66,52 80,52 80,60 L80,64 "
                                         "C80,56 94,56 94,66 L94,98 C94,116 80,126 62,126 L50,126 C38,126 30,118 24,108 L10,82 "
                                         "C4,72 16,64 24,72 L30,80 Z", WHITE)))
    # progress (fill) bar: frame and fill, same size so the fill lines up
    save("shared/bar_frame", 360, 52, g(rect(4, 4, 352, 44, 22, "#efe4f7")) + noline(rect(14, 12, 332, 12, 6, WHITE, 'opacity="0.6"')))
    save("shared/bar_fill", 360, 52, noline(rect(8, 8, 344, 36, 18, PINK) + rect(20, 14, 320, 8, 4, "#ffb3cf")))
    save("shared/bar_icon", 80, 80, g(circle(40, 40, 34, WHITE)) + g(star(40, 42, 24, 11, YELLOW)))
    # particles
    save("shared/sparkle", 40, 40, noline(path("M20,0 Q23,17 40,20 Q23,23 20,40 Q17,23 0,20 Q17,17 20,0 Z", "#fff6a8")))
    save("shared/star", 48, 48, g(star(24, 25, 21, 9, YELLOW), 'stroke-width="3"'))
    save("shared/confetti", 24, 16, noline(rect(0, 0, 24, 16, 4, WHITE)))
    save("shared/heart", 48, 48, g(heart(24, 26, 18, PINK), 'stroke-width="3"'))
    # loading and ad-loading covers: a full screen, friendly and plain so it compresses well
    save("shared/loading_cover", 540, 960, rect(0, 0, 540, 960, 0, "#ffc2dc") + noline(
        "".join(circle(x, y, r, WHITE, 'opacity="0.35"') for x, y, r in [(80, 140, 60), (460, 260, 90), (120, 760, 80), (430, 850, 50), (270, 60, 30)]))
        + g(circle(270, 430, 120, WHITE)) + f'<g transform="translate(170,330) scale(2.0)">{icon_scissors_comb().replace("#ffffff", PINK)}</g>')
    save("shared/spinner", 120, 120, noline("".join(circle(60 + 44 * math.cos(math.radians(a)), 60 + 44 * math.sin(math.radians(a)), 6 + k * 1.2, PINK if k % 2 else PURPLE) for k, a in enumerate(range(0, 360, 45)))))


# ---------------------------------------------------------------------------------------
# Screens
# ---------------------------------------------------------------------------------------
def bokeh(spots, fill=WHITE, op=0.3):
    return noline("".join(circle(x, y, r, fill, f'opacity="{op}"') for x, y, r in spots))


def gradient_bg(name, top, bottom, extra=""):
    defs = (f'<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient></defs>')
    save(name, 540, 960, defs + rect(0, 0, 540, 960, 0, "url(#g)") + extra)


def launch():
    gradient_bg("launch/bg", "#fff4fa", "#e9dcff", bokeh([(60, 120, 50), (480, 200, 70), (90, 820, 90), (470, 900, 60), (300, 560, 30)], PURPLE_L, 0.7))
    # studio name letters, one sprite each (they fade in and shake one by one)
    cols = [PINK, ORANGE, MINT, SKY, PURPLE]
    for k, ch in enumerate("Ostra"):
        # the view box holds the letter's whole outline stroke (15 px either side)
        save(f"launch/ostra_{k + 1}", 90, 120, word(ch, 0, 0, 1.0, cols[k]), vb="-18 -16 136 152")
    # the studio mascot in pieces: body, face, two arms and a hat; each slides in from the left
    save("launch/zund_body", 200, 200, g(path("M30,190 C10,110 40,20 100,20 C160,20 190,110 170,190 C140,200 60,200 30,190 Z", MINT))
         + shine(74, 60, 26, 14))
    save("launch/zund_face", 120, 80, g(ellipse(34, 30, 14, 17, WHITE) + ellipse(86, 30, 14, 17, WHITE) + circle(36, 33, 7, INK) + circle(88, 33, 7, INK)
                                         + path("M40,58 Q60,76 80,58", "none")) + noline(ellipse(14, 60, 10, 6, PINK, 'opacity="0.7"') + ellipse(106, 60, 10, 6, PINK, 'opacity="0.7"')))
    save("launch/zund_arm_left", 80, 90, g(path("M70,20 C40,10 10,30 12,60 C14,80 36,82 40,64 C42,50 56,46 70,48 Z", MINT)))
    save("launch/zund_arm_right", 80, 90, g(path(mirror("M70,20 C40,10 10,30 12,60 C14,80 36,82 40,64 C42,50 56,46 70,48 Z", 40), MINT)))
    save("launch/zund_hat", 120, 90, g(path("M10,80 L30,16 L60,56 L90,16 L110,80 Z", YELLOW) + circle(30, 16, 8, PINK) + circle(90, 16, 8, PINK) + circle(60, 56, 6, PINK)))
    # consent popup
    save("launch/consent_panel", 480, 620, noline(rect(10, 22, 460, 590, 50, "#c9a8e8")) + g(rect(10, 10, 460, 590, 50, WHITE))
         + noline(rect(34, 34, 412, 110, 36, SKY_L)) + f'<g transform="translate(190,40) scale(1.0)">{icon_shield().replace("#ffffff", SKY)}</g>')
    pill("launch/btn_privacy_link", 260, 70, SKY_L, "#a9d9f2")


def splash():
    gradient_bg("splash/bg", "#8fd8ff", "#dff4ff",
                noline("".join(g(path(f"M{x - 70},{y} C{x - 80},{y - 40} {x - 30},{y - 60} {x - 10},{y - 40} C{x},{y - 80} {x + 70},{y - 70} {x + 64},{y - 24} "
                                      f"C{x + 100},{y - 20} {x + 96},{y + 20} {x + 60},{y + 20} L{x - 60},{y + 20} C{x - 96},{y + 20} {x - 96},{y} {x - 70},{y} Z", WHITE)) for x, y in [(110, 180), (420, 330), (160, 760), (430, 880)]))
                + noline("".join(star(x, y, 14, 6, "#fff6a8") for x, y in [(60, 420), (480, 120), (500, 620), (40, 620), (300, 90)])))
    # title art: a mirror with a happy face and the game's name in lettering
    title = word("SALON", 0, 0, 0.8, [PINK, ORANGE, YELLOW, MINT, PURPLE], gap=100)
    save("menu/logo", 480, 360, g(ellipse(240, 120, 110, 100, PURPLE_L) + ellipse(240, 120, 86, 76, SKY_L), 'stroke-width="6"')
         + g(circle(210, 112, 9, INK) + circle(270, 112, 9, INK) + path("M206,144 Q240,176 274,144", "none"))
         + noline(ellipse(188, 140, 14, 8, PINK, 'opacity="0.6"') + ellipse(292, 140, 14, 8, PINK, 'opacity="0.6"'))
         + g(star(110, 60, 22, 10, YELLOW) + star(380, 70, 18, 8, YELLOW) + heart(370, 190, 20, PINK))
         + f'<g transform="translate(50,240)">{title}</g>')


def menu():
    stripes = "".join(rect(x, 0, 36, 700, 0, "#ffe3ef") for x in range(0, 540, 72))
    gradient_bg("menu/bg", "#fff0f6", "#ffd6e8", stripes + rect(0, 700, 540, 260, 0, "#f7b6d2")
                + noline("".join(rect(x, 700, 60, 260, 0, "#f3a6c7") for x in range(0, 540, 120)))
                + bokeh([(90, 300, 30), (450, 200, 40), (400, 560, 26), (120, 600, 22)], WHITE, 0.6))
    round_button("menu/btn_play", 220, MINT, MINT_D, icon_play())
    round_button("menu/btn_salon", 220, PINK, PINK_D, icon_scissors_comb())
    round_button("menu/btn_sound_on", 100, SKY, SKY_D, icon_speaker(True))
    round_button("menu/btn_sound_off", 100, "#b8a6c9", "#9380a6", icon_speaker(False))
    round_button("menu/btn_privacy", 100, PURPLE, "#8659e6", icon_shield())
    round_button("menu/btn_rate", 100, ORANGE, "#e07a1f", icon_star())
    round_button("menu/btn_more_games", 100, SKY, SKY_D, icon_grid())


def salon_entry():
    awning = "".join(path(f"M{x},200 L{x + 60},200 L{x + 60},260 Q{x + 30},290 {x},260 Z", PINK if (x // 60) % 2 == 0 else WHITE) for x in range(0, 540, 60))
    body = (rect(0, 0, 540, 960, 0, "#bfe9ff") + bokeh([(80, 60, 40), (470, 100, 50)], WHITE, 0.8)
            + g(rect(20, 120, 500, 700, 20, "#fff3d6")) + g(awning)
            + g(rect(50, 300, 440, 300, 24, SKY_L, 'stroke-width="8"'))          # shop window (characters stand here)
            + noline(path("M80,330 L150,330 L90,420 Z M380,570 L460,460 L460,570 Z", WHITE, 'opacity="0.6"'))
            + g(rect(180, 640, 180, 180, 16, "#c98bff")) + g(circle(330, 730, 8, YELLOW))  # door
            + g(rect(60, 640, 100, 80, 12, MINT_L) + rect(380, 640, 100, 80, 12, MINT_L))
            + rect(0, 820, 540, 140, 0, "#cdb7a0") + noline(rect(0, 820, 540, 16, 0, "#b49c84"))
            + g(rect(90, 30, 360, 110, 30, PURPLE)) )  # sign board; lettering is a separate sprite
    save("salon_entry/bg", 540, 960, body)
    save("salon_entry/sign", 340, 110, word("SALON", 10, 8, 0.72, [WHITE, YELLOW, WHITE, YELLOW, WHITE], gap=90), vb="-6 -4 352 118")
    save("salon_entry/light_off", 36, 36, g(circle(18, 18, 13, "#f1e6c8"), 'stroke-width="3"'))
    save("salon_entry/light_on", 44, 44, noline(circle(22, 22, 21, "#fff3a0", 'opacity="0.6"')) + g(circle(22, 22, 13, YELLOW), 'stroke-width="3"') + shine(18, 17, 5, 3))
    pill("salon_entry/btn_enter", 260, 100, PINK, PINK_D, f'<g transform="translate(80,-2) scale(0.95)">{icon_play()}</g>')


def selection():
    gradient_bg("select/bg", "#efe6ff", "#ffe1ef",
                noline(ellipse(270, 820, 250, 70, "#d8c6f5") + path("M170,0 L370,0 L480,820 L60,820 Z", WHITE, 'opacity="0.35"'))
                + noline("".join(star(x, y, 12, 5, WHITE) for x, y in [(60, 200), (480, 160), (40, 560), (500, 520), (120, 380), (430, 360)])))
    save("select/card", 340, 460, noline(rect(8, 18, 324, 436, 44, "#cdb3ef")) + g(rect(8, 8, 324, 436, 44, WHITE)) + noline(rect(28, 28, 284, 396, 30, SKY_L)))
    round_button("select/btn_boy", 130, SKY, SKY_D, g(circle(50, 54, 30, "#f7cba6") + path("M20,50 C18,20 82,20 80,50 C70,36 40,32 20,50 Z", "#7b4a25")
                                                    + circle(40, 56, 4, INK) + circle(60, 56, 4, INK) + path("M40,68 Q50,76 60,68", "none")))
    # hairstyle screens
    gradient_bg("hair_select/bg", "#dcfff1", "#d6f3ff", noline("".join(heart(x, y, 16, WHITE, 'opacity="0.6"') for x, y in [(70, 120), (470, 200), (60, 880), (480, 860), (270, 60)])))
    save("hair_select/tile", 220, 220, noline(rect(6, 14, 208, 200, 40, "#b7dccd")) + g(rect(6, 6, 208, 200, 40, WHITE)))
    for k in range(1, 10):
        hairstyle_icon(k)
    for k in range(1, 5):
        boy_icon(k)


def head_icon(hair_back, hair_front, hair_col, extra=""):
    return (g(path(hair_back, hair_col)) if hair_back else "") + g(ellipse(90, 96, 50, 54, "#f7d2b6")) + \
        g(circle(72, 100, 5, INK) + circle(108, 100, 5, INK) + path("M78,122 Q90,132 102,122", "none")) + \
        noline(ellipse(64, 116, 8, 5, PINK, 'opacity="0.6"') + ellipse(116, 116, 8, 5, PINK, 'opacity="0.6"')) + \
        (g(path(hair_front, hair_col)) if hair_front else "") + extra


def braid_chain(x, y, n, col, dx=0, dy=20, r=12):
    return g("".join(ellipse(x + dx * k, y + dy * k, r, r * 0.8, col) for k in range(n)), 'stroke-width="3"')


def hairstyle_icon(k):
    cap = "M40,92 C36,40 70,32 90,32 C110,32 144,40 140,92 C130,66 110,60 90,60 C70,60 50,66 40,92 Z"
    cols = {1: "#ffd35c", 2: "#2e2540", 3: "#f07a3c", 4: "#7b4a25", 5: "#a0442a", 6: "#b98cff", 7: "#ffd35c", 8: "#3b2a22", 9: "#f07a3c"}
    c = cols[k]
    if k == 1:   # long and loose with a bow
        art = head_icon("M36,90 C30,30 150,30 144,90 L150,170 L30,170 Z", cap, c, bow(130, 44).replace("34", "16").replace("22", "11"))
    elif k == 2:  # bob with bangs
        art = head_icon("M34,96 C30,30 150,30 146,96 L148,140 L32,140 Z", "M42,80 C40,36 140,36 138,80 C110,72 70,72 42,80 Z", c)
    elif k == 3:  # short curls
        art = head_icon(" ".join(circ_d(x, y, 24) for x, y in [(50, 60), (90, 44), (130, 60), (40, 96), (140, 96)]), " ".join(circ_d(x, y, 14) for x, y in [(66, 58), (90, 52), (114, 58)]), c)
    elif k == 4:  # high ponytail
        art = head_icon("M120,40 C170,30 170,110 150,150 C140,110 130,80 118,60 Z", cap, c, circle(124, 44, 8, PURPLE))
    elif k == 5:  # one side braid
        art = head_icon("M40,92 C36,40 144,40 140,92 Z", cap, c, braid_chain(142, 96, 4, c, dx=2, dy=20))
    elif k == 6:  # two braids
        art = head_icon("M40,92 C36,40 144,40 140,92 Z", cap, c, braid_chain(36, 100, 4, c, dy=18) + braid_chain(144, 100, 4, c, dy=18))
    elif k == 7:  # crown braid
        art = head_icon("M40,92 C36,40 144,40 140,92 Z", cap, c, "".join(g(ellipse(90 + 52 * math.cos(math.radians(a)), 70 + 36 * math.sin(math.radians(a)), 11, 9, c), 'stroke-width="3"') for a in range(190, 360, 24)))
    elif k == 8:  # long back braid
        art = head_icon("M40,92 C36,40 144,40 140,92 Z", cap, c, braid_chain(134, 44, 6, c, dx=4, dy=19))
    else:        # braided buns
        art = head_icon(circ_d(48, 46, 26) + " " + circ_d(132, 46, 26), cap, c, g(path("M30,40 Q48,30 66,40 M114,40 Q132,30 150,40", "none", 'stroke-width="3"')))
    save(f"hair_select/style_{k}", 180, 180, art)


def boy_icon(k):
    """Boy style k opens character k + 3: his own face and haircut, with open eyes."""
    c = CHARS[k + 2]
    eye = lambda x: (ellipse(x, 292, 20, 23, WHITE) + circle(x, 295, 11, "#3b2a4f"))
    face = front_body(c) + g(eye(175) + eye(265)) + noline(circle(171, 290, 4, WHITE) + circle(261, 290, 4, WHITE))
    save(f"hair_select/boy_style_{k}", 180, 180, face, vb="55 40 330 330")


def washing():
    tiles = "".join(rect(x, y, 58, 58, 8, "#e6f7ff" if (x // 60 + y // 60) % 2 else "#d4f0ff") for x in range(0, 540, 60) for y in range(0, 640, 60))
    body = (rect(0, 0, 540, 960, 0, "#c7ebff") + noline(tiles)
            + g(rect(70, 70, 400, 520, 200, "#f4fbff", 'stroke-width="10"'))     # mirror behind the character
            + noline(path("M150,150 L230,120 L140,300 Z", WHITE, 'opacity="0.8"'))
            + g(rect(0, 560, 540, 30, 10, "#ffd1e3")) + g(rect(-10, 590, 560, 380, 0, "#ffb3cf"))
            + noline("".join(rect(x, 640, 50, 320, 0, "#ffa6c6") for x in range(20, 540, 100)))
            + noline("".join(star(x, y, 12, 5, WHITE) for x, y in [(34, 120), (506, 200), (30, 420), (510, 480)])))
    save("washing/bg", 540, 960, body)
    # a head rest for the back view, drawn in front of the character's shoulders
    save("washing/basin", 520, 160, g(path("M10,20 C60,150 460,150 510,20 Z", WHITE) + path("M60,34 C120,110 400,110 460,34", "none", f'stroke="{SKY_D}"')) + shine(160, 60, 60, 14))
    # tools (held upright; the engine turns them 45 degrees while dragged)
    save("washing/oil_dropper", 90, 210, g(rect(30, 4, 30, 46, 12, CORAL) + rect(20, 44, 50, 16, 6, "#ffd1a8")
                                           + path("M28,60 L62,60 L58,170 L45,200 L32,170 Z", "#ffe9b0")) + noline(path("M34,110 L56,110 L54,168 L45,190 L36,168 Z", "#f2b630")) + shine(38, 90, 5, 18))
    save("washing/oil_drop", 36, 46, g(path("M18,4 C26,18 32,26 32,32 C32,40 26,44 18,44 C10,44 4,40 4,32 C4,26 10,18 18,4 Z", "#f6c343"), 'stroke-width="3"') + shine(13, 30, 4, 6))
    save("washing/oily_layer", 440, 440, noline(ellipse(220, 220, 216, 216, "#e8b23a", 'opacity="0.75"')
                                                + "".join(path(f"M{x},{40} C{x - 30},{160} {x + 30},{300} {x},{420}", "none", 'stroke="#fff1b8" stroke-width="10" opacity="0.6" stroke-linecap="round"') for x in range(80, 400, 60))))
    save("washing/oil_spot", 64, 64, noline(path("M32,4 C50,4 62,16 58,32 C64,50 48,62 32,58 C16,64 2,50 6,32 C2,16 14,4 32,4 Z", WHITE)))
    save("washing/shampoo_bottle", 130, 230, g(rect(48, 4, 34, 30, 8, PINK_D) + rect(40, 30, 50, 20, 6, PINK)
                                               + path("M20,80 C20,56 40,50 65,50 C90,50 110,56 110,80 L110,200 C110,218 96,226 65,226 C34,226 20,218 20,200 Z", PINK_L))
         + g(rect(34, 110, 62, 70, 14, WHITE) + heart(65, 146, 18, PINK), 'stroke-width="3"') + shine(38, 86, 8, 20))
    save("washing/shampoo_bottle_2", 130, 230, g(rect(56, 4, 16, 50, 4, "#8ec9ff") + path("M56,12 L20,12 L20,24 L56,24 Z", SKY)
                                                 + path("M26,90 C26,62 40,54 65,54 C90,54 104,62 104,90 L104,206 C104,220 92,226 65,226 C38,226 26,220 26,206 Z", MINT_L))
         + g(rect(38, 112, 54, 64, 14, WHITE) + star(65, 144, 20, 9, YELLOW), 'stroke-width="3"') + shine(42, 90, 7, 18))
    save("washing/shampoo_drop", 40, 50, g(path("M20,4 C30,18 36,28 36,34 C36,42 28,48 20,48 C12,48 4,42 4,34 C4,28 10,18 20,4 Z", "#ff9cc6"), 'stroke-width="3"') + shine(14, 32, 4, 6))
    save("washing/foam_bubble", 60, 60, g(circle(30, 30, 26, "#ffffff", 'fill-opacity="0.9"'), f'stroke="#b9a6e8" stroke-width="3"') + shine(21, 20, 7, 5))
    save("washing/foam_bubble_small", 40, 40, g(circle(20, 20, 16, "#ffffff", 'fill-opacity="0.9"'), f'stroke="#b9a6e8" stroke-width="3"') + shine(14, 13, 5, 3))
    save("washing/foam_cloud", 140, 100, g(path("M20,80 C0,80 0,50 24,48 C22,20 60,12 72,34 C84,10 126,18 118,50 C140,52 140,82 118,82 Z", WHITE), f'stroke="#b9a6e8" stroke-width="3"') + shine(50, 40, 14, 7))
    save("washing/water_drop", 32, 42, g(path("M16,3 C24,15 29,23 29,28 C29,35 23,39 16,39 C9,39 3,35 3,28 C3,23 8,15 16,3 Z", "#8fd6ff"), f'stroke="{SKY_D}" stroke-width="3"') + shine(11, 27, 3, 5))
    save("washing/sponge", 180, 130, g(path("M16,40 C10,16 30,8 60,12 C90,16 120,6 150,12 C172,16 174,40 168,64 C176,96 166,122 130,118 C100,114 80,126 50,120 C20,116 8,96 14,70 Z", YELLOW))
         + noline("".join(circle(x, y, r, YELLOW_D) for x, y, r in [(50, 50, 8), (90, 40, 6), (130, 56, 9), (70, 86, 7), (120, 94, 6), (150, 80, 5), (36, 90, 5)])))
    save("washing/shower", 170, 220, g(path("M110,210 C100,170 100,130 96,100", "none", f'stroke="{INK}" stroke-width="26"') + path("M110,210 C100,170 100,130 96,100", "none", 'stroke="#e2e8ef" stroke-width="18"')
                                       + path("M20,40 C20,20 40,10 80,10 C120,10 140,20 140,40 L132,80 C128,96 110,104 80,104 C50,104 32,96 28,80 Z", "#dfe7ee"))
         + g(ellipse(80, 96, 48, 10, SKY_L), 'stroke-width="3"') + noline("".join(circle(x, 96, 3, SKY_D) for x in range(50, 116, 12))) + shine(54, 36, 18, 8))
    save("washing/shower_water", 150, 230, noline("".join(path(f"M{x},0 Q{x + (x - 75) * 0.3},{120} {x + (x - 75) * 0.6},{226}", "none", 'stroke="#8fd6ff" stroke-width="7" opacity="0.8" stroke-linecap="round"') for x in range(35, 120, 14))
                                                  + "".join(circle(x, y, 5, "#bfe9ff") for x, y in [(30, 200), (70, 180), (110, 210), (130, 150), (20, 120)])))
    save("washing/towel", 210, 170, g(path("M14,40 C14,20 24,12 44,12 L180,12 C196,12 200,24 200,40 L196,140 C194,156 186,160 170,160 L40,160 C22,160 12,152 12,136 Z", "#8fe3c8")
                                      + path("M12,120 L198,120", "none", 'stroke="#ffffff" stroke-width="10"') + path("M12,120 L198,120", "none", f'stroke="{MINT_D}" stroke-width="3"'))
         + noline(path("M30,40 L30,100 M60,40 L60,100 M90,40 L90,100 M120,40 L120,100 M150,40 L150,100 M180,40 L180,100", "none", f'stroke="{MINT_L}" stroke-width="5"')))
    save("washing/comb", 230, 100, g(rect(10, 10, 210, 34, 14, PURPLE) + "".join(rect(18 + k * 17, 40, 10, 48, 5, PURPLE) for k in range(12))) + shine(60, 22, 40, 6))
    # lice: small on the head, big on the close-up board; the head points along local up
    save("washing/louse", 40, 48, louse(1.0))
    save("washing/louse_big", 80, 96, louse(2.0))
    save("washing/louse_squashed", 80, 96, noline(path("M40,20 C70,20 74,50 66,66 C60,86 20,86 14,66 C6,50 10,20 40,20 Z", "#d9c7ef", 'opacity="0.8"')) + g(star(40, 52, 22, 10, "#fff6a8"), 'stroke-width="3"'))
    # the close-up board: a patch of hair seen close; its inner square (430 px) covers world x -2..2, y 0..4
    strands = "".join(path(f"M{x},40 C{x - 30},160 {x + 30},300 {x},440", "none", 'stroke="#e8c070" stroke-width="10" stroke-linecap="round" opacity="0.7"') for x in range(60, 440, 40))
    save("washing/lice_board", 480, 480, noline(rect(4, 14, 472, 462, 60, "#5e4b88")) + g(rect(4, 4, 472, 466, 60, PURPLE, 'stroke-width="6"'))
         + g(rect(25, 25, 430, 430, 36, "#ffd98a")) + '<clipPath id="c"><rect x="27" y="27" width="426" height="426" rx="34"/></clipPath>'
         + f'<g clip-path="url(#c)">{noline(strands)}</g>' + noline(path("M70,110 Q100,60 170,50", "none", 'stroke="#ffffff" stroke-width="16" opacity="0.5" stroke-linecap="round"')))
    save("washing/lice_counter", 240, 90, noline(rect(4, 12, 232, 74, 37, "#7d5a96")) + g(rect(4, 4, 232, 74, 37, "#9d7ab8")) + f'<g transform="translate(20,16) scale(1.0)">{louse(1.0)}</g>'
         + noline(rect(72, 16, 150, 50, 25, "#6f4e87")))
    # buttons and the skip panel
    round_button("washing/btn_making", 150, PINK, PINK_D, icon_scissors_comb())
    pill("washing/btn_skip", 200, 90, ORANGE, "#e07a1f", f'<g transform="translate(50,-6) scale(0.9)">{icon_skip()}</g>')
    save("washing/skip_panel", 460, 560, noline(rect(10, 22, 440, 530, 46, "#c9a8e8")) + g(rect(10, 10, 440, 530, 46, WHITE))
         + noline(rect(30, 30, 400, 80, 30, "#ffe6cc")) + f'<g transform="translate(110,150) scale(2.4)">{icon_video().replace("#ffffff", ORANGE)}</g>')


def louse(s):
    legs = "".join(path(f"M{20 - 4},{y} L{20 - 15},{y + d} M{20 + 4},{y} L{20 + 15},{y + d}", "none", 'stroke-width="3"') for y, d in [(22, -6), (28, 0), (34, 6)])
    body = (legs + ellipse(20, 30, 10, 13, "#a68bd6") + circle(20, 14, 7, "#8a6fc0")
            + path("M16,8 L12,2 M24,8 L28,2", "none", 'stroke-width="3"'))
    face = circle(17, 13, 2.5, WHITE, 'stroke="none"') + circle(23, 13, 2.5, WHITE, 'stroke="none"')
    return f'<g transform="scale({s})">' + g(body, 'stroke-width="3"') + face + "</g>"


def main():
    for i, c in enumerate(CHARS, start=1):
        character_front(i, c)
        character_back(i, c)
        character_lids(i, c)
    eyes()
    hair_pieces()
    shared()
    launch()
    splash()
    menu()
    salon_entry()
    selection()
    washing()
    print(f"{len(written)} SVG files written")


if __name__ == "__main__":
    main()
