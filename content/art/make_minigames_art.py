#!/usr/bin/env python3
"""Writes the mini-games' SVG sources under content/art/minigames/, in the palette and with
the drawing helpers of make_art.py. Rerun after editing: python3 content/art/make_minigames_art.py

Card matching: a card face per pair (116x116, the icon on a white card), the card back
that covers it, the board background. Find the difference: four sets of look-alike pieces
(120x120), each with one odd piece, and the board background. Both: the clock face and its
two needles (pivot at the needle's foot), the rating star, the replay button.
"""
import math

from make_art import (CORAL, INK, MINT, MINT_D, MINT_L, ORANGE, PINK, PINK_D, PINK_L, PURPLE,
                      PURPLE_L, SKY, SKY_D, SKY_L, WHITE, YELLOW, YELLOW_D, bokeh, circle,
                      ellipse, g, gradient_bg, heart, noline, path, rect, round_button, save,
                      shine, star, written)

CARD = 116
PIECE = 120


# ---- icons on a 100x100 box, centred on (50, 50) ---------------------------------------------

def bow_icon(wing, knot, dots=False):
    wings = (path("M50,50 L14,26 C6,36 6,64 14,74 Z", wing) + path("M50,50 L86,26 C94,36 94,64 86,74 Z", wing)
             + path("M46,54 L36,86 L48,80 Z", wing) + path("M54,54 L64,86 L52,80 Z", wing))
    spots = noline("".join(circle(x, y, 5, WHITE) for x, y in [(22, 44), (26, 60), (78, 44), (74, 60)])) if dots else ""
    return g(wings) + spots + g(circle(50, 50, 11, knot))


def comb_icon(body, teeth=7, gap=None):
    tooth = "".join(rect(15 + k * 11, 44, 5, 36, 2.5, body) for k in range(teeth) if k != gap)
    return g(tooth + rect(10, 24, 80, 26, 10, body)) + shine(34, 32, 16, 4)


def polish_icon(bottle, cap, heart_cap=False):
    top = heart(50, 24, 16, cap) if heart_cap else rect(38, 10, 24, 26, 6, cap)
    return (g(rect(44, 34, 12, 8, 2, "#dcd2ee") + path("M26,48 C26,40 34,40 50,40 C66,40 74,40 74,48 L76,82 C76,90 68,92 50,92 C32,92 24,90 24,82 Z", bottle))
            + g(top) + shine(38, 58, 6, 12))


def mirror_icon(frame, glass, sparkle=False):
    body = (path("M44,70 L40,94 L60,94 L56,70 Z", frame) + ellipse(50, 40, 30, 34, frame)
            + ellipse(50, 40, 21, 25, glass))
    extra = g(star(50, 40, 13, 6, YELLOW), 'stroke-width="3"') if sparkle else shine(42, 30, 7, 11)
    return g(body) + extra


def crown_icon():
    return g(path("M16,74 L12,30 L32,48 L50,20 L68,48 L88,30 L84,74 Z", YELLOW) + rect(16, 72, 68, 12, 4, YELLOW_D)
             + circle(50, 58, 7, PINK) + circle(30, 62, 5, SKY) + circle(70, 62, 5, MINT))


def flower_icon():
    petals = "".join(circle(50 + 22 * math.cos(math.radians(a)), 50 + 22 * math.sin(math.radians(a)), 16, PINK_L) for a in range(-90, 270, 72))
    return g(petals + circle(50, 50, 13, YELLOW))


def lipstick_icon():
    return g(path("M38,40 L40,18 C44,12 56,12 60,22 L62,40 Z", CORAL) + rect(34, 40, 32, 16, 3, "#e8e0f4") + rect(30, 56, 40, 32, 6, PURPLE))


def star_icon():
    return g(star(50, 52, 38, 17, YELLOW), 'stroke-width="4"')


def heart_icon():
    return g(heart(50, 54, 34, CORAL)) + shine(36, 40, 8, 5)


# ---- card matching ---------------------------------------------------------------------------

# The eight pairs; the scene names each card after its face.
FACES = {
    "bow": bow_icon(PINK, PINK_D),
    "comb": comb_icon(PURPLE),
    "mirror": mirror_icon(SKY_D, SKY_L),
    "crown": crown_icon(),
    "flower": flower_icon(),
    "lipstick": lipstick_icon(),
    "star": star_icon(),
    "heart": heart_icon(),
}


def card(name, icon):
    s = CARD / 120
    body = (noline(rect(6, 10, 108, 106, 18, "#c9a8e8")) + g(rect(6, 4, 108, 106, 18, WHITE))
            + f'<g transform="translate(13,10) scale(0.94)">{icon}</g>')
    save(name, CARD, CARD, f'<g transform="scale({s:.4f})">{body}</g>')


def cards():
    for face, icon in FACES.items():
        card(f"minigames/card_{face}", icon)
    s = CARD / 120
    back = (noline(rect(6, 10, 108, 106, 18, "#6f4e9a")) + g(rect(6, 4, 108, 106, 18, PURPLE))
            + noline(rect(16, 14, 88, 86, 12, "#b996ff")) + g(star(60, 57, 28, 12, YELLOW), 'stroke-width="3"')
            + noline("".join(circle(x, y, 4, PURPLE_L) for x, y in [(26, 24), (94, 24), (26, 90), (94, 90)])))
    save("minigames/card_back", CARD, CARD, f'<g transform="scale({s:.4f})">{back}</g>')
    gradient_bg("minigames/cards_bg", "#fff0f7", "#e2f4ff",
                bokeh([(70, 220, 60), (470, 300, 80), (60, 760, 70), (480, 840, 60), (270, 520, 40)], PINK_L, 0.6))


# ---- find the difference ---------------------------------------------------------------------

# Each set: (name, the look-alike, the odd one out).
SETS = [
    ("bows", bow_icon(PINK, PINK_D), bow_icon(PINK, PINK_D, dots=True)),
    ("combs", comb_icon(PURPLE), comb_icon(PURPLE, gap=4)),
    ("polish", polish_icon(CORAL, PURPLE), polish_icon(CORAL, PURPLE, heart_cap=True)),
    ("mirrors", mirror_icon(MINT_D, MINT_L), mirror_icon(MINT_D, MINT_L, sparkle=True)),
]


def piece(name, icon):
    s = PIECE / 120
    body = (noline(circle(60, 64, 54, "#d9c7ef")) + g(circle(60, 58, 54, WHITE), 'stroke-width="3"')
            + f'<g transform="translate(12,10) scale(0.96)">{icon}</g>')
    save(name, PIECE, PIECE, f'<g transform="scale({s:.4f})">{body}</g>')


def differences():
    for name, same, odd in SETS:
        piece(f"minigames/{name}_same", same)
        piece(f"minigames/{name}_odd", odd)
    gradient_bg("minigames/diff_bg", "#f1fff8", "#fff4dc",
                bokeh([(80, 240, 70), (460, 320, 60), (90, 800, 80), (450, 880, 70), (280, 600, 40)], MINT_L, 0.7))


# ---- shared: clock, stars, buttons -----------------------------------------------------------

def shared():
    ticks = "".join(
        rect(72, 16, 6, 14, 3, INK, f'transform="rotate({a} 75 75)" stroke="none"') for a in range(0, 360, 30))
    save("minigames/clock_face", 150, 150, noline(circle(75, 80, 66, "#c9a8e8")) + g(circle(75, 74, 66, WHITE), 'stroke-width="6"')
         + ticks + g(circle(75, 74, 8, PINK)))
    # Needles point up from their foot, the bottom centre (the clock's middle).
    save("minigames/needle_long", 14, 60, g(rect(3, 3, 8, 56, 4, PINK_D), 'stroke-width="3"'))
    save("minigames/needle_short", 16, 42, g(rect(3, 3, 10, 38, 5, PURPLE), 'stroke-width="3"'))
    save("minigames/star_big", 110, 110, g(star(55, 58, 50, 22, YELLOW), 'stroke-width="5"') + shine(44, 40, 10, 6))
    replay = g(path("M70,36 A26,26 0 1,0 76,58", "none", 'stroke="#ffffff" stroke-width="12"'), "") + g(path("M62,22 L84,34 L64,48 Z", WHITE))
    round_button("minigames/btn_replay", 130, MINT, MINT_D, replay)
    # The balance alone: the mini-games' coin bar opens nothing, so it shows no plus.
    coin = g(circle(32, 32, 27, YELLOW)) + noline(circle(32, 32, 18, YELLOW_D)) + g(star(32, 33, 13, 6, "#fff3b0"), 'stroke-width="2"')
    save("minigames/coin_bar", 220, 76, noline(rect(4, 10, 212, 62, 31, "#7d5a96")) + g(rect(4, 6, 212, 62, 31, "#9d7ab8"))
         + noline(rect(70, 18, 136, 38, 19, "#6f4e87")) + f'<g transform="translate(4,5) scale(0.9)">{coin}</g>')


def main():
    cards()
    differences()
    shared()
    print(f"{len(written)} SVG files written")


if __name__ == "__main__":
    main()
