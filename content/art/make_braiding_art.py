#!/usr/bin/env python3
"""Writes the braid activity's pictures, content/art/braiding/*.svg: the braid selection
screen, the five braiding scenes and the braid decoration scene (one page group).

Palette and outline from make_art.py. The arrows are drawn at the lengths of the steps in
tools/content/braid_layout.py, and each selection icon shows the braid its scene makes,
drawn from the same table.
Rerun after editing: python3 content/art/make_braiding_art.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "content"))

import make_art as A  # noqa: E402
import braid_layout as L  # noqa: E402
from make_art import (INK, PINK, PINK_L, PINK_D, PURPLE, PURPLE_L, SKY, SKY_L, MINT, MINT_L,  # noqa: E402
                      YELLOW, YELLOW_D, CORAL, WHITE, g, circle, ellipse, rect, path, noline,
                      shine, star, heart)

SKIN, SKIN_D = "#ffe3cf", "#f6c7aa"
HAIR, HAIR_D, HAIR_L = "#8a5a3b", "#6b4128", "#b07a52"
PLAIT, PLAIT_D = "#c98d58", "#8f5a30"
# The scenes' loose hair, plaits and buns are drawn in light greys: each scene tints them with
# the braided character's own hair colour, and with the girl's browns when no one was chosen
# (HAIR_TINT and PLAIT_TINT give back HAIR and PLAIT on these greys).
GREY_HAIR, GREY_HAIR_D, GREY_HAIR_L = "#dcd4d1", "#a99c98", "#f4f1f0"
GREY_PLAIT, GREY_PLAIT_D = "#f4f1f0", "#b9aca8"
TOP, TOP_D = PURPLE_L, "#c9b4f2"


def save(name, w, h, body, pivot=None, scale=None):
    A.save("braiding/" + name, w, h, body)
    attrs = ""
    if pivot:
        attrs += f'data-pivot="{pivot[0]} {pivot[1]}" '
    if scale:
        attrs += f'data-scale="{scale}" '
    if attrs:
        fn = os.path.join(A.ROOT, "braiding", name + ".svg")
        text = open(fn).read().replace("<svg ", "<svg " + attrs, 1)
        open(fn, "w").write(text)


# ---- the girl from behind ---------------------------------------------------------------

def girl_body():
    """440x560, head centre (220, 200): shoulders, neck and ears; the hair goes over them."""
    shoulders = g(path("M40,560 C40,470 110,430 220,430 C330,430 400,470 400,560 Z", TOP)
                  + path("M150,440 C180,470 260,470 290,440", "none", f'stroke="{TOP_D}" stroke-width="6"'))
    neck = g(rect(188, 320, 64, 130, 24, SKIN))
    ears = g(ellipse(92, 215, 18, 28, SKIN) + ellipse(348, 215, 18, 28, SKIN))
    return shoulders + neck + ears


def loose_hair(fill=HAIR, shade=HAIR_D, light=HAIR_L):
    """The loose hair on the same canvas."""
    hair = g(path("M220,62 C300,62 356,118 360,200 C364,280 350,360 372,430 "
                  "C330,452 290,440 262,452 C240,440 200,440 178,452 C150,440 110,452 68,430 "
                  "C90,360 76,280 80,200 C84,118 140,62 220,62 Z", fill))
    strands = noline("".join(
        path(f"M{x},{110 + abs(x - 220) * 0.3} C{x + d},{220} {x - d},{330} {x + d / 2},{420}", "none",
             f'stroke="{shade}" stroke-width="5" opacity="0.55" stroke-linecap="round"')
        for x, d in [(150, 10), (185, -8), (220, 9), (255, -9), (290, 8)]))
    gloss = noline(path("M150,110 C180,86 240,82 280,100", "none",
                        f'stroke="{light}" stroke-width="10" opacity="0.7" stroke-linecap="round"'))
    return hair + strands + gloss


def girl_back_body():
    """The girl from behind with her hair loose (the selection's icons)."""
    return girl_body() + loose_hair()


# ---- braid pieces -------------------------------------------------------------------------

def plait_lobes(x0, y0, x1, y1, width, fill=PLAIT, shade=PLAIT_D):
    """A plait from (x0, y0) to (x1, y1): overlapping lobes leaning left and right."""
    n = max(3, int(math.dist((x0, y0), (x1, y1)) / (width * 0.55)))
    ang = math.degrees(math.atan2(y1 - y0, x1 - x0)) - 90
    out = ""
    for k in range(n):
        t = (k + 0.5) / n
        cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        lean = 28 if k % 2 == 0 else -28
        out += (f'<g transform="translate({cx:.1f},{cy:.1f}) rotate({ang + lean:.1f})">'
                + ellipse(0, 0, width * 0.36, width * 0.6, fill)
                + f'<path d="M{-width * 0.18:.1f},{-width * 0.3:.1f} C0,{-width * 0.1:.1f} 0,{width * 0.1:.1f} '
                  f'{width * 0.14:.1f},{width * 0.36:.1f}" fill="none" stroke="{shade}" stroke-width="3"/>'
                + "</g>")
    return g(out, 'stroke-width="3"')


def bun_body(cx, cy, r, fill=PLAIT, shade=PLAIT_D):
    coil = "".join(
        path(f"M{cx - r * k / 4:.1f},{cy} A{r * k / 4:.1f},{r * k / 4:.1f} 0 0,1 {cx + r * k / 4:.1f},{cy}",
             "none", f'stroke="{shade}" stroke-width="4"') for k in (1, 2, 3))
    return g(circle(cx, cy, r, fill) + coil)


def pieces():
    w, h = L.PLAIT_PX
    save("plait", w, h, plait_lobes(w / 2, 4, w / 2, h - 4, 74, GREY_PLAIT, GREY_PLAIT_D), pivot=(0.5, 1))
    save("bun", L.BUN_PX, L.BUN_PX, bun_body(70, 70, 62, GREY_PLAIT, GREY_PLAIT_D))
    save("tie", 90, 50, g(ellipse(45, 25, 40, 18, PINK) + ellipse(45, 25, 16, 7, PINK_D)))


def arrows():
    """One guide arrow per step length: a dashed white path with a head, pivot at its start."""
    lengths = sorted({L.arrow_px(s) for steps in L.STEPS.values() for s in steps})
    for px in lengths:
        w = 70
        line = (f'<path d="M35,10 L35,{px - 30}" fill="none" stroke="{INK}" stroke-width="16" stroke-linecap="round" opacity="0.6"/>'
                f'<path d="M35,10 L35,{px - 30}" fill="none" stroke="{WHITE}" stroke-width="8" stroke-dasharray="16 14" stroke-linecap="round"/>')
        head = g(path(f"M12,{px - 38} L35,{px - 4} L58,{px - 38} Z", WHITE), 'stroke-width="5"')
        save(f"arrow_{px}", w, px, line + head, pivot=(0.5, 1))
    save("dot", 44, 44, g(circle(22, 22, 17, WHITE) + circle(22, 22, 8, PINK), 'stroke-width="4"'))
    save("ring", 80, 80, noline(circle(40, 40, 32, "none", f'stroke="{PINK}" stroke-width="8" opacity="0.75"')))


# ---- decorations ---------------------------------------------------------------------------

def decorations():
    c = 40
    petals = "".join(circle(c + 17 * math.cos(math.radians(a)), c + 17 * math.sin(math.radians(a)), 13, PINK_L)
                     for a in range(-90, 270, 72))
    save("deco_flower", 80, 80, g(petals + circle(c, c, 10, YELLOW)))
    save("deco_bow", 80, 80, g(path("M40,40 L8,20 L8,60 Z", PINK) + path("M40,40 L72,20 L72,60 Z", PINK)
                                 + circle(40, 40, 10, PINK_D)))
    save("deco_star", 80, 80, g(star(40, 42, 34, 15, YELLOW)) + shine(32, 30, 6, 4))
    save("deco_heart", 80, 80, g(heart(40, 36, 30, CORAL)) + shine(28, 26, 7, 5))
    save("deco_pearl", 80, 80, g(circle(22, 48, 14, WHITE) + circle(40, 32, 15, WHITE) + circle(58, 48, 14, WHITE))
         + noline(circle(36, 27, 4, SKY_L) + circle(18, 44, 3.5, SKY_L) + circle(54, 44, 3.5, SKY_L)))
    wings = (ellipse(24, 30, 18, 16, SKY) + ellipse(56, 30, 18, 16, SKY)
             + ellipse(26, 54, 13, 11, MINT) + ellipse(54, 54, 13, 11, MINT))
    save("deco_butterfly", 80, 80, g(wings + ellipse(40, 42, 6, 22, INK)))
    save("deco_pad", 100, 100, g(circle(50, 50, 44, WHITE), f'stroke="{PINK}" stroke-width="6"'))


# ---- the selection screen ------------------------------------------------------------------

PX_PER_UNIT, ICON = 30, 200


def to_icon(x, y):
    """World point of a braiding scene to icon pixels (girl centred, y down)."""
    return (ICON / 2 + (x - L.GIRL_AT[0]) * PX_PER_UNIT, ICON / 2 + 8 - (y - L.GIRL_AT[1]) * PX_PER_UNIT)


def braid_icon(style):
    s = PX_PER_UNIT / 100
    gx, gy = to_icon(-2.2, 3.4)  # the back view's top left corner
    girl = f'<g transform="translate({gx:.1f},{gy:.1f}) scale({s})">{girl_back_body()}</g>'
    braids = ""
    for step in L.STEPS[style]:
        kind, a, b, _ = step
        if kind == "bun":
            bx, by = to_icon(*L.BUN_AT[a])
            braids += bun_body(bx, by, L.BUN_PX / 2 * s)
        else:
            (x0, y0), (x1, y1) = to_icon(*a), to_icon(*b)
            braids += plait_lobes(x0, y0, x1, y1, 74 * s)
    if style in L.TIE:
        tx, ty = to_icon(*L.TIE[style])
        braids += g(ellipse(tx, ty, 12, 6, PINK), 'stroke-width="2"')
    tile = g(rect(6, 6, ICON - 12, ICON - 12, 34, SKY_L))
    clip = f'<clipPath id="t"><rect x="10" y="10" width="{ICON - 20}" height="{ICON - 20}" rx="30"/></clipPath>'
    return tile + f"<defs>{clip}</defs>" + f'<g clip-path="url(#t)">{girl}{braids}</g>'


def selection():
    for scene, style in L.STYLE_OF_SCENE.items():
        save(f"icon_{scene}", ICON, ICON, braid_icon(style))
    lock = (noline(rect(6, 6, ICON - 12, ICON - 12, 34, "#3a2650", 'opacity="0.55"'))
            + '<g transform="translate(62,34) scale(0.85)">'
            + g(path("M26,46 L26,32 C26,14 64,14 64,32 L64,46", "none", 'stroke-width="10"')
                + rect(14, 44, 62, 48, 12, YELLOW) + circle(45, 64, 7, INK)) + "</g>"
            + '<g transform="translate(38,124) scale(0.7)">' + g(circle(32, 32, 27, YELLOW))
            + noline(circle(32, 32, 18, YELLOW_D)) + "</g>")
    save("lock_badge", ICON, ICON, lock)
    sky = rect(0, 0, 540, 960, 0, "#fde8f4")
    stripes = noline("".join(rect(x, 0, 30, 960, 0, "#fbd9ec") for x in range(15, 540, 60)))
    ribbon = g(path("M0,150 C140,110 400,110 540,150 L540,210 C400,170 140,170 0,210 Z", PURPLE_L))
    sparkles = noline("".join(star(x, y, 10, 4, WHITE) for x, y in
                              [(60, 300), (480, 360), (90, 720), (450, 780), (270, 880), (40, 520), (500, 600)]))
    save("select_bg", 540, 960, sky + stripes + ribbon + sparkles, scale=0.5)


def wall_lamp(x, y):
    """A wall lamp hung at (x, y): its plate and curved arm, a striped bell shade, the bulb
    peeping out below and a soft cone of warm light on the wall."""
    glow = noline(path(f"M{x - 26},{y + 76} L{x + 26},{y + 76} L{x + 62},{y + 210} L{x - 62},{y + 210} Z",
                       YELLOW, 'opacity="0.22"'))
    plate = g(rect(x + 30, y - 4, 14, 30, 4, PURPLE))
    arm = g(path(f"M{x + 30},{y + 10} L{x + 6},{y + 10} Q{x},{y + 10} {x},{y + 16} L{x},{y + 30}",
                 "none", 'stroke-width="5"'))
    bulb = g(ellipse(x, y + 78, 13, 9, "#fff3b0"))
    shade = g(path(f"M{x - 18},{y + 30} L{x + 18},{y + 30} L{x + 34},{y + 76} L{x - 34},{y + 76} Z", CORAL))
    band = noline(path(f"M{x - 29},{y + 62} L{x + 29},{y + 62} L{x + 32},{y + 70} L{x - 32},{y + 70} Z",
                       "#ffffff", 'opacity="0.55"'))
    knob = g(circle(x, y + 28, 5, CORAL))
    return glow + plate + arm + bulb + shade + band + knob


def scene_bg():
    wall = rect(0, 0, 540, 960, 0, "#efe3ff")
    panels = noline("".join(rect(x, 40, 110, 620, 18, "#e4d4fb") for x in (20, 150, 280, 410)))
    floor = noline(rect(0, 760, 540, 200, 0, "#f7d7e8") + rect(0, 760, 540, 14, 0, "#eabfd6"))
    lamp = wall_lamp(470, 156)  # below the Next button that comes at the end
    plant = g(rect(40, 690, 60, 80, 10, CORAL) + ellipse(56, 660, 16, 34, MINT) + ellipse(86, 664, 14, 30, MINT))
    save("bg", 540, 960, wall + panels + floor + lamp + plant, scale=0.5)
    save("girl_body", 440, 560, girl_body())
    save("hair_back", 440, 560, loose_hair(GREY_HAIR, GREY_HAIR_D, GREY_HAIR_L))
    # her joy seen from behind: little hearts popping over her head
    save("hearts", 160, 90, g(heart(40, 56, 20, PINK) + heart(86, 30, 16, CORAL) + heart(126, 58, 18, PINK_L),
                              'stroke-width="3"'))


def main():
    scene_bg()
    pieces()
    arrows()
    decorations()
    selection()
    print(f"{len(A.written)} SVG files written")


if __name__ == "__main__":
    main()
