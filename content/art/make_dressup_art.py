#!/usr/bin/env python3
"""Writes the dress-up scenes' SVG sources under content/art/dressup/.

Items are drawn on the character canvas of make_art.py (440x560, head centre (220, 270),
eyes at (175, 290) and (265, 290)); each category's row in PLACES says where its picture lies
on that canvas and which point of it the part object stands on (the SVG's pivot). The scene
generator (tools/content/make_dressup.py) reads the same table to place the parts. Rerun after editing:
    python3 content/art/make_dressup_art.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_art as art  # noqa: E402  (the shared palette and drawing helpers)
from make_art import (CORAL, INK, MINT, MINT_D, MINT_L, ORANGE, PINK, PINK_D, PINK_L,  # noqa: E402
                      PURPLE, PURPLE_L, SKY, SKY_D, SKY_L, WHITE, YELLOW, YELLOW_D, circle,
                      ellipse, g, heart, noline, path, rect, save, shine, star)

ITEMS = 6  # pictures per category

# Each category's picture: its size, where its top left lies on the character canvas, and the
# anchor, the canvas point its part object stands on (the picture's pivot). The anchors are
# those of the studio's front views (Blush, Crown, EarRing, Neckless, Dress at the centre,
# the eye shadow), so an item fits the carried character and the scene's own alike.
PLACES = {
    "blush": ((220, 44), (110, 310), (220, 332)),
    "crown": ((160, 100), (140, 68), (220, 118)),
    "dress": ((380, 280), (30, 280), (220, 280)),      # drawn in its bottom 120 px
    "earring": ((280, 70), (80, 300), (100, 310)),     # the pair, hung from the left ear
    "eyeshadow": ((180, 50), (130, 250), (220, 275)),
    "necklace": ((160, 80), (140, 435), (220, 475)),
    # The scene's own pictures: one each, placed over every character.
    "lens": ((26, 26), (162, 280), (175, 293)),        # the left eye; the right is 90 px on
    "lips": ((70, 36), (185, 336), (220, 354)),
    "wig": ((360, 400), (40, 50), (220, 250)),
}


def anchor_offset(kind):
    """The anchor in world units from the character canvas's centre (220, 280)."""
    ax, ay = PLACES[kind][2]
    return (round((ax - 220) / 100, 4), round((280 - ay) / 100, 4))


def save_item(kind, name, body):
    """An item picture with its pivot on the category's anchor."""
    (w, h), (x0, y0), (ax, ay) = PLACES[kind]
    pivot = (round((ax - x0) / w, 4), round(1 - (ay - y0) / h, 4))
    assert 0 <= pivot[0] <= 1 and 0 <= pivot[1] <= 1, (kind, pivot)
    save(name, w, h, body)
    svg = os.path.join(art.ROOT, name + ".svg")
    with open(svg) as f:
        text = f.read()
    if pivot != (0.5, 0.5):
        text = text.replace("<svg ", f'<svg data-pivot="{pivot[0]:g} {pivot[1]:g}" ', 1)
    with open(svg, "w") as f:
        f.write(text)


RAINBOW = [PINK, PURPLE, SKY, MINT, YELLOW, ORANGE]


def shade(c, k):
    """A colour k of the way to the outline colour (k < 0: towards white)."""
    a = [int(c[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(INK[i:i + 2], 16) for i in (1, 3, 5)] if k > 0 else [255, 255, 255]
    k = abs(k)
    return "#" + "".join(f"{round(x + (y - x) * k):02x}" for x, y in zip(a, b))


# ---- items ------------------------------------------------------------------------------

def blush(i):
    col = ["#ff8fa8", "#ff6f91", "#ffa07a", "#e98bd8", "#ff7b7b", "#ffb1c8"][i]
    dots = ellipse(40, 22, 34, 16, col, 'opacity="0.75"') + ellipse(180, 22, 34, 16, col, 'opacity="0.75"')
    extra = ""
    if i == 3:
        extra = noline(heart(40, 22, 8, WHITE, 'opacity="0.8"') + heart(180, 22, 8, WHITE, 'opacity="0.8"'))
    if i == 5:
        extra = noline(star(28, 14, 6, 3, WHITE) + star(168, 14, 6, 3, WHITE))
    save_item("blush", f"dressup/blush_{i + 1}", noline(dots) + extra)


def crown(i):
    col = [YELLOW, PINK, SKY, MINT, PURPLE, ORANGE][i]
    if i % 3 == 0:  # a tall crown with points
        body = path("M16,92 L22,30 L52,58 L80,14 L108,58 L138,30 L144,92 Z", col)
    elif i % 3 == 1:  # a tiara arch
        body = path("M10,92 C24,40 56,22 80,22 C104,22 136,40 150,92 C120,78 40,78 10,92 Z", col)
    else:  # a flower band
        body = "".join(circle(24 + 28 * k, 74 - (12 if k in (2, 3) else 0), 16, RAINBOW[(i + k) % 6]) for k in range(5))
    gems = circle(80, 62, 9, CORAL if col != CORAL else SKY) + circle(44, 72, 6, WHITE) + circle(116, 72, 6, WHITE)
    save_item("crown", f"dressup/crown_{i + 1}", g(body + gems) + shine(60, 46, 14, 6))


def dress(i):
    col = [PINK, SKY, MINT, PURPLE, YELLOW, CORAL][i]
    body = "M10,120 C12,60 70,28 130,22 L160,60 L220,60 L250,22 C310,28 368,60 370,120 Z"
    out = g(path(body, col))
    if i == 0:  # bow at the collar
        out += g(path("M190,50 L160,32 L160,70 Z M190,50 L220,32 L220,70 Z", PINK_D) + circle(190, 50, 9, WHITE))
    elif i == 1:  # polka dots
        out += noline("".join(circle(60 + 46 * k, 92 - 18 * (k % 2), 8, WHITE) for k in range(7)))
    elif i == 2:  # straps and a frill
        out += g(path("M40,112 Q70,96 100,112 Q130,96 160,112 Q190,96 220,112 Q250,96 280,112 Q310,96 340,112", "none"))
    elif i == 3:  # stars
        out += g("".join(star(70 + 60 * k, 88, 12, 5, YELLOW) for k in range(5)), 'stroke-width="2"')
    elif i == 4:  # hearts
        out += noline("".join(heart(80 + 55 * k, 86, 10, PINK) for k in range(5)))
    else:  # a sash
        out += g(path("M70,60 L330,112 L322,120 L60,70 Z", WHITE))
    out += noline(path("M150,60 Q190,84 230,60", "none", f'stroke="{shade(col, 0.3)}" stroke-width="6"'))
    save(f"dressup/icon_dress_{i + 1}", 380, 120, out)  # the tray's button shows just the dress
    save_item("dress", f"dressup/dress_{i + 1}", f'<g transform="translate(0,160)">{out}</g>')


def default_dress():
    body = "M10,120 C12,60 70,28 130,22 L160,60 L220,60 L250,22 C310,28 368,60 370,120 Z"
    top = g(path(body, "#f4eefa")) + noline(path("M150,60 Q190,84 230,60", "none", 'stroke="#d9cde6" stroke-width="6"'))
    save_item("dress", "dressup/default_dress", f'<g transform="translate(0,160)">{top}</g>')


def scallops(cx, cy, rx, ry, n, bulge):
    """A cloud outline: n arcs bulging out around an ellipse."""
    pts = [(cx + rx * math.cos(2 * math.pi * k / n - math.pi / 2),
            cy + ry * math.sin(2 * math.pi * k / n - math.pi / 2)) for k in range(n)]
    d = f"M{pts[0][0]:.1f},{pts[0][1]:.1f}"
    for k in range(n):
        x, y = pts[(k + 1) % n]
        d += f" A{bulge},{bulge} 0 0 1 {x:.1f},{y:.1f}"
    return d + " Z"


def wig(i):
    col = [PINK, PURPLE, SKY, "#f5d36b", MINT, CORAL][i]
    # The face window: the face shows from the fringe line down (sprite coordinates).
    window = "M72,150 C96,132 140,128 180,128 C220,128 264,132 288,150 C300,230 280,330 180,352 C80,330 60,230 72,150 Z"
    pieces = []  # drawn first, behind the main shape
    if i == 0:  # long and straight
        outer = "M40,380 C20,240 30,40 180,16 C330,40 340,240 320,380 L250,380 C270,300 270,220 262,170 L98,170 C90,220 90,300 110,380 Z"
    elif i == 1:  # a big curly cloud
        outer = scallops(180, 200, 150, 170, 14, 46)
    elif i == 2:  # a bob
        outer = "M44,300 C30,120 90,24 180,24 C270,24 330,120 316,300 C300,318 270,318 262,300 L98,300 C90,318 60,318 44,300 Z"
    elif i == 3:  # two tails
        pieces = ["M70,110 C0,150 10,300 40,390 C70,330 96,240 100,150 Z",
                  "M290,110 C360,150 350,300 320,390 C290,330 264,240 260,150 Z"]
        outer = "M64,190 C54,70 120,24 180,24 C240,24 306,70 296,190 Z"
    elif i == 4:  # a high bun
        pieces = [art.circ_d(180, 44, 42)]
        outer = "M60,220 C50,100 110,56 180,56 C250,56 310,100 300,220 Z"
    else:  # waves
        outer = ("M30,390 C0,330 40,290 20,230 C0,150 60,30 180,20 C300,30 360,150 340,230 C320,290 360,330 330,390 "
                 "C300,350 280,300 270,170 L90,170 C80,300 60,350 30,390 Z")
    # The face window is cut out of every piece; its edge is drawn only where there is hair.
    defs = (f'<defs><mask id="face"><rect width="360" height="400" fill="#ffffff"/>'
            f'<path d="{window}" fill="#000000"/></mask>'
            f'<clipPath id="hair"><path d="{outer}"/>{"".join(f"<path d={chr(34)}{d}{chr(34)}/>" for d in pieces)}</clipPath></defs>')
    hair = f'<g mask="url(#face)">' + g("".join(path(d, col) for d in pieces) + path(outer, col)) + "</g>"
    edge = f'<g clip-path="url(#hair)">' + g(path(window, "none")) + "</g>"
    streak = noline(path("M120,60 Q160,40 210,46", "none", f'stroke="{WHITE}" stroke-width="10" opacity="0.45" stroke-linecap="round"'))
    save_item("wig", f"dressup/wig_{i + 1}", defs + hair + edge + streak)


def earring(i):
    col = [YELLOW, PINK, SKY, MINT, PURPLE, CORAL][i]
    def one(x):
        if i % 3 == 0:
            return circle(x, 10, 5, col) + circle(x, 40, 14, col)
        if i % 3 == 1:
            return circle(x, 10, 5, col) + heart(x, 38, 14, col)
        return circle(x, 10, 5, col) + star(x, 42, 16, 7, col)
    save_item("earring", f"dressup/earring_{i + 1}", g(one(20) + one(260), 'stroke-width="3"'))


def eyeshadow(i):
    col = [PURPLE, SKY, MINT, PINK, YELLOW_D, CORAL][i]
    def lid(x):
        return path(f"M{x - 34},34 C{x - 30},4 {x + 30},4 {x + 34},34 C{x + 20},20 {x - 20},20 {x - 34},34 Z", col, 'opacity="0.8"')
    sparkle = noline(star(45, 10, 5, 2, WHITE) + star(135, 10, 5, 2, WHITE)) if i >= 3 else ""
    save_item("eyeshadow", f"dressup/eyeshadow_{i + 1}", noline(lid(45) + lid(135)) + sparkle)


def no_eyeshadow():
    save_item("eyeshadow", "dressup/eyeshadow_none", noline(rect(0, 0, 2, 2, 0, WHITE, 'opacity="0"')))


def lens(i):
    col = ["#4fb3e8", "#3fbf93", "#a77bff", "#e0558a", "#c98a5e", "#2e2540"][i]
    save_item("lens", f"dressup/lens_{i + 1}",
         noline(circle(13, 13, 12, col) + circle(13, 13, 6, "#22182f") + circle(9, 9, 4, WHITE)))


def no_lens():
    """The eyes' own dark pupils, worn until a lens is chosen."""
    save_item("lens", "dressup/lens_none",
              noline(circle(13, 13, 12, "#3b2a4f") + circle(13, 13, 6, "#22182f") + circle(9, 9, 4, WHITE)))


def lips(i):
    col = ["#e0557a", "#ff4f6d", "#c13a7a", "#ff8fa8", "#a84fd6", "#f26b3a"][i]
    d = "M4,16 C14,4 26,6 35,12 C44,6 56,4 66,16 C56,32 14,32 4,16 Z"
    save_item("lips", f"dressup/lips_{i + 1}", g(path(d, col), 'stroke-width="3"') + noline(path("M10,16 Q35,22 60,16", "none", f'stroke="{shade(col, 0.35)}" stroke-width="3"')) + shine(24, 11, 7, 3))


def necklace(i):
    col = [YELLOW, WHITE, PINK, SKY, MINT, PURPLE][i]
    chain = path("M10,8 C30,60 130,60 150,8", "none", f'stroke="{shade(col, 0.2)}" stroke-width="5"')
    beads = "".join(circle(80 + 66 * math.cos(math.radians(a)), 12 + 44 * math.sin(math.radians(a)), 6, col)
                    for a in range(20, 170, 25)) if i in (1, 4) else ""
    pendant = [heart(80, 62, 13, PINK), circle(80, 62, 11, SKY), star(80, 62, 15, 7, YELLOW),
               circle(80, 62, 12, WHITE), heart(80, 62, 13, CORAL), star(80, 62, 15, 7, WHITE)][i]
    save_item("necklace", f"dressup/necklace_{i + 1}", noline(chain) + g(beads + pendant, 'stroke-width="3"'))


# ---- the screen -------------------------------------------------------------------------

def icon(kind):
    """Tab icons in a 100x100 box."""
    if kind == "blush":
        return noline(ellipse(30, 56, 18, 11, "#ff6f91") + ellipse(70, 56, 18, 11, "#ff6f91")) + g(circle(50, 50, 34, "none"))
    if kind == "crown":
        return g(path("M18,74 L22,34 L38,50 L50,24 L62,50 L78,34 L82,74 Z", YELLOW))
    if kind == "dress":
        return g(path("M36,16 L44,30 L56,30 L64,16 L74,24 L66,44 L84,84 L16,84 L34,44 L26,24 Z", WHITE))
    if kind == "wig":
        return g(path("M16,84 C8,40 26,14 50,14 C74,14 92,40 84,84 L70,84 C74,60 72,46 66,36 L34,36 C28,46 26,60 30,84 Z", "#f5d36b"))
    if kind == "earring":
        return g(circle(50, 22, 6, YELLOW) + path("M50,28 L50,44", "none") + heart(50, 62, 16, WHITE))
    if kind == "eyeshadow":
        return g(path("M14,56 C24,26 76,26 86,56", PURPLE) + ellipse(50, 58, 30, 16, WHITE) + circle(50, 58, 9, INK))
    if kind == "lens":
        return g(ellipse(50, 52, 36, 22, WHITE) + circle(50, 52, 16, SKY) + circle(50, 52, 7, INK))
    if kind == "lips":
        return g(path("M14,50 C28,30 42,34 50,42 C58,34 72,30 86,50 C72,76 28,76 14,50 Z", "#ff4f6d"))
    if kind == "necklace":
        return g(path("M20,20 C26,70 74,70 80,20", "none", 'stroke-width="6"') + heart(50, 72, 14, PINK))
    if kind == "friends":
        return g(circle(36, 38, 14, WHITE) + circle(66, 38, 14, WHITE) + path("M12,84 C14,58 58,58 60,84 Z M44,84 C46,58 88,58 90,84 Z", WHITE))
    if kind == "map":
        return g(path("M14,24 L38,14 L62,24 L86,14 L86,76 L62,86 L38,76 L14,86 Z", WHITE)
                 + path("M38,14 L38,76 M62,24 L62,86", "none") + circle(72, 44, 6, CORAL))
    raise KeyError(kind)


# The prices the dress-up's locks ask (tools/content/make_dressup.py); each has its veil.
LOCK_PRICES = (30, 40, 50, 60, 70, 80, 90, 100, 120, 150)


def lock_veil(price):
    padlock = g(path("M26,46 L26,32 C26,14 64,14 64,32 L64,46", "none", 'stroke-width="10"')
                + rect(14, 44, 62, 48, 12, YELLOW) + circle(45, 64, 7, INK))
    coin = g(circle(32, 76, 9, YELLOW) + noline(star(32, 76, 5, 2.4, YELLOW_D)), 'stroke-width="2"')
    label = (f'<text x="58" y="83" font-family="Comic Neue" font-weight="bold" font-size="19" '
             f'text-anchor="middle" fill="#5a3e6b">{price}</text>')
    return (noline(rect(5, 5, 90, 88, 22, "#3a2650", 'opacity="0.55"'))
            + f'<g transform="translate(32,12) scale(0.42)">{padlock}</g>'
            + noline(rect(20, 64, 60, 24, 12, "#ffffff", 'opacity="0.92"')) + coin + label)


TABS = ["blush", "crown", "dress", "wig", "earring", "eyeshadow", "lens", "lips", "necklace"]
TAB_COLOURS = [PINK, YELLOW, PURPLE, ORANGE, SKY, PURPLE, SKY, CORAL, MINT]


def screen():
    # The boutique: a curtain, a warm wall and the stage floor the character stands on.
    defs = ('<defs><linearGradient id="w" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ffe6f2"/>'
            '<stop offset="1" stop-color="#f3dcff"/></linearGradient>'
            '<radialGradient id="spot" cx="0.5" cy="0.45" r="0.5"><stop offset="0" stop-color="#ffffff" stop-opacity="0.85"/>'
            '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>')
    curtain = noline("".join(path(f"M{x},0 C{x + 18},160 {x - 14},320 {x + 8},470 L{x + 52},470 C{x + 30},320 {x + 62},160 {x + 44},0 Z",
                                  "#e0558a" if k % 2 else "#ff7bac") for k, x in enumerate(range(-20, 560, 44))))
    swag = g(path("M0,0 L540,0 L540,56 C470,96 400,60 340,84 C300,100 240,100 200,84 C140,60 70,96 0,56 Z", "#a77bff"))
    wall = rect(40, 60, 460, 560, 200, "url(#w)")
    floor = noline(ellipse(270, 690, 250, 60, "#d3b6f0") + ellipse(270, 680, 220, 46, "#e8d8ff"))
    glow = rect(40, 80, 460, 600, 0, "url(#spot)")
    bulbs = noline("".join(circle(60 + 42 * k, 36 + (6 if k % 2 else 0), 7, YELLOW) for k in range(11)))
    save("dressup/bg", 540, 960, defs + rect(0, 0, 540, 960, 0, "#fbe3f0") + curtain + wall + glow + floor
         + swag + bulbs + noline(rect(0, 740, 540, 220, 0, "#f6e9ff")))
    for kind, col in zip(TABS, TAB_COLOURS):
        art.round_button(f"dressup/tab_{kind}", 64, col, shade(col, 0.25), icon(kind))
    art.round_button("dressup/btn_friends", 110, MINT, MINT_D, icon("friends"))
    art.round_button("dressup/btn_map", 100, SKY, SKY_D, icon("map"))
    # The shared Next button, drawn again on this screen's page: it rides on the tab bar.
    art.round_button("dressup/btn_next", 130, PINK, PINK_D, art.icon_arrow(False))
    # The tray behind the items, the frame of an item and the veil of a locked one.
    save("dressup/tray", 540, 116, noline(rect(0, 10, 540, 106, 30, "#c9a8e8")) + g(rect(6, 6, 528, 102, 28, WHITE)))
    save("dressup/tab_bar", 540, 72, noline(rect(0, 6, 540, 66, 0, "#8659e6")) + rect(0, 0, 540, 66, 0, PURPLE))
    save("dressup/item_frame", 100, 100, noline(rect(5, 9, 90, 88, 22, "#e4d8ff")) + g(rect(5, 5, 90, 88, 22, "#fff7fb"), 'stroke-width="3"'))
    # A locked item's veil: the padlock and, on a white tag, a coin and the price, all in
    # one picture (one for each price), so a tray of items and locks is drawn in one go.
    for price in LOCK_PRICES:
        save(f"dressup/item_lock_{price}", 100, 100, lock_veil(price))
    # The final popup and the cover shown while the character screen is on its way.
    save("dressup/final_panel", 500, 190, noline(rect(8, 16, 484, 170, 40, "#c9a8e8")) + g(rect(8, 8, 484, 170, 40, WHITE))
         + noline(rect(24, 20, 452, 56, 26, PINK_L)) + g(star(52, 48, 15, 7, YELLOW) + star(448, 48, 15, 7, YELLOW)))
    save("dressup/ribbon", 300, 70, g(path("M10,14 L290,14 L274,36 L290,58 L10,58 L26,36 Z", PINK)))
    save("dressup/coin_tag", 76, 28, noline(rect(0, 0, 76, 28, 14, WHITE)))


def main():
    for i in range(ITEMS):
        blush(i)
        crown(i)
        dress(i)
        wig(i)
        earring(i)
        eyeshadow(i)
        lens(i)
        lips(i)
        necklace(i)
    default_dress()
    no_eyeshadow()
    no_lens()
    screen()
    print(f"{len(art.written)} SVG files written")


if __name__ == "__main__":
    main()
