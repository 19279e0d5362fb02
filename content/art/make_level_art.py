#!/usr/bin/env python3
"""Writes the level line's SVG sources: the map (levels_map/), the hair cutting level
(levels_cut/) and the spa level (levels_spa/), one folder per scene so each loads only its
own page. Same palette and outline as make_art.py, whose helpers it uses.
Rerun after editing: python3 content/art/make_level_art.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art as A  # noqa: E402
from make_art import (INK, PINK, PINK_L, PINK_D, PURPLE, PURPLE_L, SKY, SKY_L, SKY_D, MINT,  # noqa: E402
                      MINT_L, MINT_D, YELLOW, YELLOW_D, ORANGE, CORAL, WHITE, save, g, circle,
                      ellipse, rect, path, noline, shine, star, heart, round_button, mirror)



def pivot(name, w, h, body, px, py, extra=""):
    """save() with a pivot (fractions from the left and from the bottom)."""
    save(name, w, h, body)
    fn = os.path.join(A.ROOT, name + ".svg")
    text = open(fn).read().replace("<svg ", f'<svg data-pivot="{px} {py}" {extra}', 1)
    open(fn, "w").write(text)


def scaled(name, k):
    fn = os.path.join(A.ROOT, name + ".svg")
    text = open(fn).read().replace("<svg ", f'<svg data-scale="{k}" ', 1)
    open(fn, "w").write(text)


# ---------------------------------------------------------------------------------------
# The map: a meadow with a winding path from the spa (bottom) to the dress-up (top).
# Waypoints in screen pixels (y down); tools/content/make_levels.py puts the stops there.
# ---------------------------------------------------------------------------------------
STOPS = [(150, 770), (390, 620), (160, 480), (360, 345)]


def meadow_path():
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = STOPS
    return (f"M{x0 - 60},{y0 + 200} C{x0 - 40},{y0 + 80} {x0},{y0} {x0},{y0} "
            f"C{x0 + 80},{y0 - 60} {x1 - 60},{y1 + 60} {x1},{y1} "
            f"C{x1 + 60},{y1 - 70} {x2 + 70},{y2 + 70} {x2},{y2} "
            f"C{x2 - 80},{y2 - 80} {x3 - 120},{y3 + 90} {x3},{y3} C{x3 + 60},{y3 - 40} {x3 + 40},{y3 - 120} {x3 + 20},{y3 - 220}")


def tree(x, y, s=1.0):
    return (f'<g transform="translate({x},{y}) scale({s})">' + g(rect(-10, 10, 20, 46, 6, "#b07a52"))
            + g(circle(0, -10, 34, MINT) + circle(-24, 8, 24, MINT) + circle(24, 8, 24, MINT))
            + shine(-10, -24, 12, 7) + "</g>")


def flower(x, y, col):
    petals = "".join(circle(x + 7 * math.cos(math.radians(a)), y + 7 * math.sin(math.radians(a)), 5, col)
                     for a in range(0, 360, 72))
    return noline(petals + circle(x, y, 4, YELLOW))


def map_art():
    sky = rect(0, 0, 540, 960, 0, "#bfefb8")
    hills = noline(path("M0,120 C120,60 240,140 360,90 C440,60 500,80 540,70 L540,0 L0,0 Z", "#bfe9ff")
                   + path("M0,150 C140,90 260,170 380,120 C460,96 510,110 540,104 L540,170 L0,170 Z", "#a6e6a0"))
    trail = (f'<path d="{meadow_path()}" fill="none" stroke="{INK}" stroke-width="78" stroke-linecap="round"/>'
             f'<path d="{meadow_path()}" fill="none" stroke="#ffe3a8" stroke-width="70" stroke-linecap="round"/>'
             f'<path d="{meadow_path()}" fill="none" stroke="#fff1cc" stroke-width="20" stroke-dasharray="2 34" stroke-linecap="round"/>')
    pond = g(ellipse(440, 800, 80, 40, SKY)) + noline(ellipse(420, 790, 30, 9, WHITE, 'opacity="0.6"'))
    trees = tree(470, 330, 1.0) + tree(70, 280, 0.9) + tree(470, 470, 0.8) + tree(60, 600, 1.1) + tree(300, 880, 0.8)
    flowers = "".join(flower(x, y, c) for x, y, c in [(250, 700, PINK), (90, 470, CORAL), (470, 660, PURPLE), (230, 320, PINK),
                                                        (420, 120, CORAL), (110, 880, PURPLE), (500, 560, PINK), (40, 380, YELLOW)])
    save("levels_map/bg", 540, 960, sky + hills + trail + pond + trees + flowers)
    scaled("levels_map/bg", 0.5)
    foot = g(ellipse(18, 30, 11, 15, PINK_L)) + noline("".join(circle(x, 10, 3.5, PINK_L) for x in (10, 16, 22, 28)))
    save("levels_map/footprint", 36, 50, foot)
    cloud = lambda w, h: g(path(f"M{w * 0.2},{h * 0.85} C{w * 0.02},{h * 0.85} {w * 0.02},{h * 0.45} {w * 0.22},{h * 0.5} "
                                f"C{w * 0.25},{h * 0.1} {w * 0.6},{h * 0.05} {w * 0.65},{h * 0.4} C{w * 0.9},{h * 0.3} {w * 0.98},{h * 0.8} "
                                f"{w * 0.8},{h * 0.85} Z", WHITE), 'stroke-width="3" opacity="0.95"')
    save("levels_map/cloud_1", 220, 120, cloud(220, 120))
    save("levels_map/cloud_2", 180, 100, cloud(180, 100))
    wing = "M40,32 C10,2 0,30 8,44 C14,56 30,52 40,36 Z"
    save("levels_map/butterfly", 80, 64, g(path(wing, PINK) + path(mirror(wing, 40), PINK) + ellipse(40, 36, 4, 16, INK)))
    save("levels_map/bird", 84, 60, g(ellipse(42, 34, 26, 18, SKY) + circle(64, 24, 12, SKY) + path("M74,24 L84,28 L74,31 Z", ORANGE)
                                      + path("M30,30 C34,10 50,14 50,30 Z", SKY_L)) + noline(circle(66, 22, 2.5, INK)))
    round_button("levels_map/stop_spa", 150, SKY, SKY_D, icon_sponge())
    round_button("levels_map/stop_cut", 150, PINK, PINK_D, icon_scissors())
    round_button("levels_map/stop_braid", 150, PURPLE, "#8659e6", icon_braid())
    round_button("levels_map/stop_dress", 150, ORANGE, "#e07a1f", icon_dress())
    round_button("levels_map/btn_cards", 120, MINT, MINT_D, icon_cards())
    round_button("levels_map/btn_diff", 120, YELLOW, YELLOW_D, icon_magnifier())
    lock = A.g(path("M26,46 L26,32 C26,14 64,14 64,32 L64,46", "none", 'stroke-width="10"') + rect(14, 44, 62, 48, 12, YELLOW) + circle(45, 64, 7, INK))
    coin = g(circle(32, 32, 27, YELLOW)) + noline(circle(32, 32, 18, YELLOW_D)) + g(star(32, 33, 13, 6, "#fff3b0"), 'stroke-width="2"')
    save("levels_map/lock_badge", 150, 150, noline(circle(75, 75, 70, "#3a2650", 'opacity="0.55"'))
         + f'<g transform="translate(30,6) scale(0.8)">{lock}</g>' + f'<g transform="translate(28,96) scale(0.62)">{coin}</g>')
    save("levels_map/viewer_card", 360, 150, noline(rect(6, 14, 348, 132, 40, "#a6d69f")) + g(rect(6, 6, 348, 132, 40, WHITE))
         + noline(rect(20, 18, 120, 108, 30, MINT_L)))


def icon_sponge():
    return (g(rect(18, 36, 64, 40, 12, YELLOW)) + noline(circle(36, 52, 5, YELLOW_D) + circle(58, 62, 4, YELLOW_D) + circle(66, 46, 3, YELLOW_D))
            + g(circle(30, 26, 10, WHITE) + circle(50, 20, 13, WHITE) + circle(70, 28, 9, WHITE), 'stroke-width="3"'))


def icon_scissors():
    return f'<g stroke="#ffffff" stroke-width="8" fill="none" stroke-linecap="round">{circle(34, 70, 12, "none")}{circle(66, 70, 12, "none")}' \
           f'{path("M40,60 L70,16 M60,60 L30,16", "none")}</g>'


def icon_braid():
    return g("".join(ellipse(50 + (8 if k % 2 else -8), 18 + k * 16, 14, 11, WHITE) for k in range(5)), 'stroke-width="3"')


def icon_dress():
    return g(path("M38,14 L62,14 L66,36 L84,86 L16,86 L34,36 Z", WHITE) + path("M34,36 L66,36", "none"))


def icon_cards():
    return g(rect(18, 24, 38, 52, 8, WHITE, 'transform="rotate(-12 37 50)"') + rect(44, 22, 38, 52, 8, PINK_L, 'transform="rotate(10 63 48)"')
             + heart(63, 46, 9, PINK))


def icon_magnifier():
    return g(circle(42, 42, 22, SKY_L, 'stroke-width="8" stroke="#ffffff"') + path("M58,58 L80,80", "none", 'stroke="#ffffff" stroke-width="12"'))


# ---------------------------------------------------------------------------------------
# The levels' characters are two of the game's seven, with their own skin, clothes and hair
# colours from make_art.CHARS: the hair is drawn apart (groups and layers the levels change),
# and so are the eyes, which blink and follow the finger. Front view without hair and eyes,
# 440x560 like characters/; head centre at canvas (220, 270), eyes at (175, 290) and (265, 290).
# ---------------------------------------------------------------------------------------
LEVEL_CHARACTERS = {"levels_cut": 2, "levels_spa": 3}  # folder: character number (girls 1 to 3)


def look(folder):
    return A.CHARS[LEVEL_CHARACTERS[folder] - 1]


def girl(folder):
    """The front view without hair, eyes, mouth and right brow: those are apart, to blink,
    wink and smile."""
    c = look(folder)
    brow = c["hair_d"] if c["style"] != "long" else "#b9862a"
    ears = ellipse(100, 290, 20, 26, c["skin"]) + ellipse(340, 290, 20, 26, c["skin"])
    head = ellipse(220, 270, 122, 132, c["skin"])
    face = (g(path("M150,246 Q175,232 198,244", "none", f'stroke="{brow}" stroke-width="6"')
              + path("M214,316 Q220,324 226,316", "none", f'stroke="{c["shade"]}" stroke-width="5"'))
            + noline(ellipse(150, 332, 22, 13, "#ff8fa8", 'opacity="0.55"') + ellipse(290, 332, 22, 13, "#ff8fa8", 'opacity="0.55"')))
    body = g(path(A.NECK, c["skin"])) + A.clothes_front(c) + g(ears + head) + face
    save(f"{folder}/girl", 440, 560, body)
    # the right brow (it drops a little in a wink), the smile, and the wink's cheeky grin
    save(f"{folder}/brow_r", 60, 26, g(path("M6,18 Q29,4 54,20", "none", f'stroke="{brow}" stroke-width="6"')))
    save(f"{folder}/mouth", 70, 40, g(path("M7,8 Q35,42 63,8 Q35,18 7,8 Z", "#e0557a")))
    save(f"{folder}/grin", 70, 46, g(path("M7,8 Q35,42 63,8 Q35,18 7,8 Z", "#e0557a") + path("M40,22 Q50,44 58,22 Z", "#ff8fa8")))


def eyes(folder):
    """The eye pictures of characters/, in the level's own folder (one page per screen), the
    closed lids in the character's skin, and the happy face of a reaction."""
    c = look(folder)
    save(f"{folder}/eye_open", 50, 58,
         g(ellipse(25, 32, 20, 23, WHITE) + path("M8,18 L2,10 M16,11 L13,3 M26,9 L26,1", "none")))
    save(f"{folder}/pupil", 26, 26,
         noline(circle(13, 13, 12, "#3b2a4f") + circle(13, 13, 6, "#22182f") + circle(9, 9, 4, WHITE)))
    save(f"{folder}/eye_closed", 50, 30,
         g(path("M5,10 Q25,28 45,10", "none") + path("M9,16 L3,24 M25,20 L25,29 M41,16 L47,24", "none")))
    lid = lambda x: (ellipse(x, 30, 25, 29, c["skin"], 'stroke="none"') + path(f"M{x - 22},{30} Q{x},{48} {x + 22},{30}", "none")
                     + path(f"M{x - 20},{36} L{x - 28},{44} M{x + 20},{36} L{x + 28},{44}", "none"))
    save(f"{folder}/lids", 150, 60, g(lid(30) + lid(120)))
    save(f"{folder}/eyes_happy", 150, 60, closed_eyes(c["skin"], True))
    save(f"{folder}/wink", 150, 60, closed_eyes(c["skin"], True, one=True))


def plain_coin_bar(folder):
    """The coin bar of a screen that offers no coins: the balance alone, without the "+"."""
    coin = g(circle(32, 32, 27, YELLOW)) + noline(circle(32, 32, 18, YELLOW_D)) + g(star(32, 33, 13, 6, "#fff3b0"), 'stroke-width="2"')
    save(f"{folder}/coin_bar", 220, 76, noline(rect(4, 10, 212, 62, 31, "#7d5a96")) + g(rect(4, 6, 212, 62, 31, "#9d7ab8"))
         + noline(rect(70, 18, 136, 38, 19, "#6f4e87")) + f'<g transform="translate(4,5) scale(0.9)">{coin}</g>')


def closed_eyes(skin, happy=True, one=False):
    """150x60 cover over both eyes (skin patch), centred on the eye line."""
    lid = lambda x: ellipse(x, 30, 25, 29, skin, 'stroke="none"')
    curve = lambda x: path(f"M{x - 20},{38} Q{x},{14} {x + 20},{38}", "none", 'stroke-width="5"') if happy else \
        path(f"M{x - 20},{30} Q{x},{46} {x + 20},{30}", "none", 'stroke-width="5"')
    if one:  # a wink: the right eye closed, the left one left open (the cover only covers the right)
        return noline(lid(120)) + g(curve(120))
    return noline(lid(30) + lid(120)) + g(curve(30) + curve(120))


# ---------------------------------------------------------------------------------------
# Hair cutting: strands in three lengths, curly and straight, drawn hanging from the top.
# ---------------------------------------------------------------------------------------
LENGTHS = [360, 270, 180]  # px: longest first


def strand(h, curly, col, dark):
    """One hanging strand, 64 px wide, with a rounded top that hides under the top hair."""
    w = 64
    if curly:
        n = max(2, h // 60)
        left, right = [], []
        for k in range(n + 1):
            y = 8 + (h - 24) * k / n
            off = 10 if k % 2 else -6
            left.append((12 + off, y))
            right.append((w - 12 + off, y))
        d = f"M{left[0][0]},{left[0][1]} " + " ".join(f"Q{x - 14},{y - 18} {x},{y}" for x, y in left[1:])
        d += f" Q{w / 2},{h + 6} {right[-1][0]},{right[-1][1]} " + " ".join(
            f"Q{x + 14},{y + 18} {x},{y}" for x, y in reversed(right[:-1]))
        d += f" Q{w / 2},-6 {left[0][0]},{left[0][1]} Z"
        lines = noline(path(" ".join(f"M{w / 2 - 8 + (6 if k % 2 else -6)},{22 + k * 50} q8,20 0,40" for k in range(h // 50)),
                            "none", f'stroke="{dark}" stroke-width="4" opacity="0.6" stroke-linecap="round"'))
    else:
        d = (f"M10,14 Q{w / 2},-4 {w - 10},14 C{w - 6},{h * 0.5} {w - 4},{h * 0.8} {w - 12},{h - 8} "
             f"Q{w / 2},{h + 4} 12,{h - 8} C4,{h * 0.8} 6,{h * 0.5} 10,14 Z")
        lines = noline(path(f"M{w / 2 - 10},20 L{w / 2 - 12},{h - 20} M{w / 2 + 8},20 L{w / 2 + 10},{h - 24}", "none",
                            f'stroke="{dark}" stroke-width="4" opacity="0.5" stroke-linecap="round"'))
    shine_line = noline(path(f"M{w / 2 - 2},{h * 0.2} L{w / 2 - 2},{h * 0.45}", "none",
                             'stroke="#ffffff" stroke-width="5" opacity="0.3" stroke-linecap="round"'))
    return A.hair_shape(d, col) + lines + shine_line, w


# The top hair (480x230, its centre at the sprite's place): a cap of curls, or smooth once
# straightened, wide and low enough at the sides to hide the strands' tops.
TOP_CURLS = [(240, 60, 62), (160, 72, 56), (320, 72, 56), (95, 105, 50), (385, 105, 50), (50, 150, 42),
             (430, 150, 42), (40, 185, 32), (440, 185, 32)]
TOP_FRINGE = [(180, 140, 34), (240, 132, 36), (300, 140, 34), (130, 150, 32), (350, 150, 32)]
TOP_STRAIGHT = ("M20,205 C6,80 100,18 240,18 C380,18 474,80 460,205 C440,214 414,214 396,200 C390,176 376,164 352,160 "
                "C300,152 180,152 128,160 C104,164 90,176 84,200 C66,214 40,214 20,205 Z")


def cut_art():
    c = look("levels_cut")
    hair, dark = c["hair"], c["hair_d"]
    wall = rect(0, 0, 660, 1180, 0, "#ffe6f0") + noline("".join(rect(x, 0, 44, 900, 0, "#ffd9e8") for x in range(0, 660, 88)))
    mirror_frame = g(ellipse(330, 420, 270, 330, "#ffd27a", 'stroke-width="8"')) + noline(ellipse(330, 420, 240, 300, SKY_L)) \
        + noline(path("M150,260 L230,190 M140,330 L280,200", "none", 'stroke="#ffffff" stroke-width="14" opacity="0.6" stroke-linecap="round"'))
    floor = rect(0, 900, 660, 280, 0, "#e8c9a8") + noline("".join(rect(x, 900, 6, 280, 0, "#d6b28e") for x in range(40, 660, 110)))
    save("levels_cut/bg", 660, 1180, wall + mirror_frame + floor)
    scaled("levels_cut/bg", 0.5)
    girl("levels_cut")
    eyes("levels_cut")
    plain_coin_bar("levels_cut")
    # the hairdresser's cape over her shoulders, from her neck down behind the tray
    cape = ("M196,8 C206,20 234,20 244,8 C300,16 372,40 410,92 C450,150 470,230 480,300 L-40,300 "
            "C-30,230 -10,150 30,92 C68,40 140,16 196,8 Z")
    dots = noline("".join(circle(x, y, 9, WHITE, 'opacity="0.8"') for x, y in
                          [(120, 90), (220, 70), (320, 90), (70, 170), (170, 150), (270, 150), (370, 170), (120, 240),
                           (220, 220), (320, 240), (20, 260), (420, 260)]))
    collar = g(path("M186,4 C200,28 240,28 254,4 L262,22 C240,44 200,44 178,22 Z", c["top"]))
    save("levels_cut/cape", 520, 300, g(path(cape, SKY_L)) + dots + collar + g(circle(220, 36, 10, c["acc"])),
         vb="-40 0 520 300")
    # the salon chair behind her: a round back with a shine
    save("levels_cut/chair", 520, 420, g(rect(20, 20, 480, 400, 120, PINK)) + noline(rect(60, 50, 400, 30, 15, PINK_L)))
    for k, h in enumerate(LENGTHS):
        body, w = strand(h, True, hair, dark)
        pivot(f"levels_cut/curl_{k}", w, h + 10, body, 0.5, 1)
        body, w = strand(h, False, hair, dark)
        pivot(f"levels_cut/straight_{k}", w, h + 10, body, 0.5, 1)
    back = "M150,14 C60,24 20,110 26,230 C30,300 44,340 84,356 C116,366 144,354 150,330 Z"
    pivot("levels_cut/back_hair_l", 170, 380, A.hair_shape(back, dark), 0.5, 1)
    pivot("levels_cut/back_hair_r", 170, 380, A.hair_shape(mirror(back, 85), dark), 0.5, 1)
    curls = " ".join(A.circ_d(x, y, rr) for x, y, rr in TOP_CURLS + TOP_FRINGE)
    springs = noline("".join(path(f"M{x - 14},{y} q14,-16 28,0", "none", f'stroke="{dark}" stroke-width="5" opacity="0.7" stroke-linecap="round"')
                             for x, y in [(150, 70), (240, 50), (330, 70), (90, 120), (390, 120), (200, 130), (280, 130)]))
    save("levels_cut/top_curly", 480, 230, A.hair_shape(curls, hair) + springs)
    # the top hair's gloss, its own picture over either top
    save("levels_cut/shine", 200, 40, noline(path("M10,34 Q100,0 190,34", "none", 'stroke="#ffffff" stroke-width="10" opacity="0.4" stroke-linecap="round"')))
    save("levels_cut/top_straight", 480, 230, A.hair_shape(TOP_STRAIGHT, hair)
         + noline(path("M110,90 Q240,60 370,90", "none", 'stroke="#ffffff" stroke-width="6" opacity="0.3" stroke-linecap="round"')))
    blade = lambda deg: f'<g transform="rotate({deg} 45 95)">' + g(path("M41,95 L38,14 C40,6 50,6 52,14 L49,95 Z", "#e8eef5")) + "</g>"
    handles = g(circle(28, 122, 16, "none", f'stroke="{PINK}" stroke-width="10"') + circle(62, 122, 16, "none", f'stroke="{PINK}" stroke-width="10"'), "")
    save("levels_cut/scissors_open", 90, 150, blade(-12) + blade(12) + handles + g(circle(45, 95, 5, YELLOW)))
    save("levels_cut/scissors_shut", 90, 150, blade(-2) + blade(2) + handles + g(circle(45, 95, 5, YELLOW)))
    plate = g(rect(8, 10, 22, 110, 8, "#c8ccd8")) + g(rect(40, 10, 22, 110, 8, "#c8ccd8"))
    grip = g(rect(10, 112, 50, 52, 14, PURPLE)) + noline(rect(20, 124, 30, 8, 4, PURPLE_L))
    save("levels_cut/straightener", 70, 170, plate + grip)
    save("levels_cut/straightener_hot", 70, 170, g(rect(8, 10, 22, 110, 8, "#ff9f7a")) + g(rect(40, 10, 22, 110, 8, "#ff9f7a")) + grip
         + noline(path("M20,4 q-6,-8 0,-14 M50,4 q6,-8 0,-14", "none", 'stroke="#ffffff" stroke-width="4" opacity="0.8"')))
    save("levels_cut/grower", 90, 130, g(rect(36, 2, 18, 20, 5, YELLOW)) + g(path("M20,40 C20,24 70,24 70,40 L74,120 C60,128 30,128 16,120 Z", MINT))
         + g(rect(30, 18, 30, 16, 4, MINT_D)) + g(star(45, 78, 16, 7, YELLOW), 'stroke-width="3"') + shine(32, 52, 6, 14))
    # her star clip, as in every other scene she is in
    save("levels_cut/clip", 60, 60, g(star(30, 31, 26, 12, YELLOW)) + shine(24, 22, 6, 4))
    save("levels_cut/tray", 620, 140, noline(rect(10, 26, 600, 110, 40, "#c79ad8")) + g(rect(10, 14, 600, 110, 40, "#e9c8f5")))


# ---------------------------------------------------------------------------------------
# Spa: hair layers over the girl (frizzy, wet, water, long), the tools and their buttons.
# ---------------------------------------------------------------------------------------
def spa_art():
    tiles = rect(0, 0, 540, 960, 0, "#d6f3ff") + noline("".join(
        rect(x + 2, y + 2, 56, 56, 8, "#c2ebfb") for x in range(0, 540, 60) for y in range(0, 640, 60)))
    floor = rect(0, 700, 540, 260, 0, "#bfe6f7") + noline("".join(rect(x, 700, 4, 260, 0, "#acdcf0") for x in range(30, 540, 90)))
    save("levels_spa/bg", 540, 960, tiles + floor)
    scaled("levels_spa/bg", 0.5)
    # the tub in front of her: she sits in it up to her shoulders' foot
    tub = (g(path("M0,40 L560,40 L530,300 L30,300 Z", WHITE, 'stroke-width="6"')) + g(rect(-6, 20, 572, 40, 20, "#e9f7ff", 'stroke-width="6"'))
           + noline(path("M60,90 L90,270", "none", f'stroke="{SKY_L}" stroke-width="14" stroke-linecap="round"')))
    rim = noline("".join(circle(x, y, rr, WHITE, 'opacity="0.9"') + circle(x - rr * 0.3, y - rr * 0.3, rr * 0.3, SKY_L)
                         for x, y, rr in [(40, 22, 26), (86, 14, 18), (500, 16, 28), (452, 22, 16), (150, 24, 12), (400, 26, 12)]))
    save("levels_spa/tub", 560, 300, tub + rim)
    c = look("levels_spa")
    hair, dark = c["hair"], c["hair_d"]
    girl("levels_spa")
    eyes("levels_spa")
    plain_coin_bar("levels_spa")
    # frizzy hair: a big messy cloud around the head (the "before" look the shower washes away)
    frizz = " ".join(A.circ_d(220 + 150 * math.cos(math.radians(a)), 200 + 140 * math.sin(math.radians(a)), 52 + (a % 3) * 6)
                     for a in range(180, 361, 30)) + " M70,230 C60,120 140,60 220,60 C300,60 380,120 370,230 C330,170 280,150 220,150 C160,150 110,170 70,230 Z"
    frizz += " " + A.circ_d(80, 300, 50) + " " + A.circ_d(360, 300, 50) + " " + A.circ_d(90, 380, 42) + " " + A.circ_d(350, 380, 42)
    save("levels_spa/hair_frizzy", 440, 460, A.hair_shape(frizz, hair) + noline(
        "".join(path(f"M{x},{y} q12,-14 24,0", "none", f'stroke="{dark}" stroke-width="6" opacity="0.8" stroke-linecap="round"')
                for x, y in [(130, 120), (250, 100), (300, 160), (90, 300), (330, 320), (190, 80), (360, 220)])))
    wet = ("M96,250 C80,130 150,96 220,96 C290,96 360,130 344,250 L350,420 C330,430 310,430 300,420 L300,260 C280,200 160,200 140,260 "
           "L140,420 C130,430 110,430 90,420 Z")
    save("levels_spa/hair_wet", 440, 460, A.hair_shape(wet, "#241812") + noline(
        path("M170,130 Q220,112 270,126", "none", f'stroke="{SKY_L}" stroke-width="8" opacity="0.6" stroke-linecap="round"')
        + path("M116,270 L118,380 M324,270 L322,380", "none", f'stroke="{SKY_L}" stroke-width="5" opacity="0.4" stroke-linecap="round"')))
    drops = noline("".join(path(f"M{x},{y - 12} Q{x + 8},{y} {x},{y + 6} Q{x - 8},{y} {x},{y - 12} Z", "#7fd3ff", 'opacity="0.85"')
                           for x, y in [(130, 160), (200, 120), (290, 140), (330, 220), (110, 260), (340, 330), (120, 380), (260, 90), (170, 210)]))
    save("levels_spa/water_layer", 440, 460, drops)
    long_front = ("M100,270 C88,160 150,104 220,104 C290,104 352,160 340,270 C336,220 300,176 240,170 C200,190 150,200 120,230 "
                  "C112,250 104,262 100,270 Z M100,250 C86,330 104,430 86,520 L140,512 C130,420 126,340 122,250 Z "
                  + mirror("M100,250 C86,330 104,430 86,520 L140,512 C130,420 126,340 122,250 Z"))
    # dried: long, soft and shiny, with her two coral bobbles as in her other scenes
    save("levels_spa/hair_long", 440, 560, A.hair_shape(long_front, hair) + noline(
        path("M160,140 Q200,122 246,128", "none", 'stroke="#ffffff" stroke-width="8" opacity="0.4" stroke-linecap="round"')
        + path("M108,300 Q104,400 104,480 M332,300 Q336,400 336,480", "none", 'stroke="#ffffff" stroke-width="5" opacity="0.25" stroke-linecap="round"'))
         + g(circle(150, 176, 14, CORAL) + circle(290, 176, 14, CORAL)))
    long_back = "M84,280 C66,150 150,96 220,96 C290,96 374,150 356,280 L380,540 C300,556 140,556 60,540 Z"
    save("levels_spa/hair_long_back", 440, 560, A.hair_shape(long_back, dark))
    # soft foam: no outline, so bubbles heaped on each other read as one lather
    save("levels_spa/bubble", 60, 60, noline(circle(30, 30, 26, "#dff3ff") + circle(30, 28, 22, WHITE))
         + shine(22, 20, 7, 4) + noline(circle(38, 36, 4, SKY_L)))
    save("levels_spa/sponge", 160, 110, g(rect(10, 14, 140, 82, 26, YELLOW)) + noline("".join(circle(x, y, r, YELLOW_D) for x, y, r in
                                                                                         [(40, 40, 8), (80, 66, 6), (112, 36, 7), (126, 74, 5), (58, 78, 4)])))
    save("levels_spa/shower", 140, 180, g(path("M40,176 L56,90 L84,90 L100,176 Z", "#c8ccd8")) + g(ellipse(70, 60, 60, 40, SKY))
         + noline("".join(circle(40 + 15 * k, 66, 4, SKY_D) for k in range(5))) + shine(50, 42, 16, 7))
    save("levels_spa/dryer", 170, 150, g(path("M20,40 C20,14 120,14 120,40 L120,80 C120,104 20,104 20,80 Z", PINK))
         + g(rect(120, 40, 44, 40, 10, PINK_L)) + g(path("M50,96 L40,146 L76,146 L80,96 Z", PINK_D)) + noline(circle(70, 60, 18, PINK_L)) + shine(46, 30, 16, 6))
    save("levels_spa/drop", 16, 22, noline(path("M8,0 Q16,12 8,22 Q0,12 8,0 Z", "#6fc7ff")))
    save("levels_spa/puff", 30, 30, noline(circle(15, 15, 13, WHITE, 'opacity="0.8"')))
    round_button("levels_spa/btn_sponge", 130, YELLOW, YELLOW_D, icon_sponge())
    round_button("levels_spa/btn_shower", 130, SKY, SKY_D, g(ellipse(50, 40, 28, 18, WHITE) + rect(44, 54, 12, 30, 4, WHITE))
                 + noline("".join(circle(36 + 9 * k, 70 + 6 * (k % 2), 3, WHITE) for k in range(4))))
    round_button("levels_spa/btn_dryer", 130, PINK, PINK_D, g(path("M16,34 C16,20 64,20 64,34 L64,54 C64,66 16,66 16,54 Z", WHITE)
                                                               + rect(64, 34, 22, 20, 5, WHITE) + path("M34,64 L28,88 L48,88 L50,64 Z", WHITE)))


def main():
    map_art()
    cut_art()
    spa_art()
    print(f"{len(A.written)} SVG files written")


if __name__ == "__main__":
    main()
