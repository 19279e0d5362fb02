"""Where the braid activity's pieces stand, in world units (camera at y 0.6, size 4.8: x
-2.7..2.7, y -4.2..5.4, 100 px a unit). Shared by the scene generator (make_braiding.py) and
the braids' art (content/art/make_braiding_art.py), so the braid icons of the selection
screen show what each braiding scene makes, and each arrow is drawn at its own length.

A braiding scene braids one hairstyle (5 to 9) in steps. A step is traced along an arrow
from `start` to `end` over four checkpoints (at 0, 1/3, 2/3 and 1 of the way) and reveals
its section: a plait laid from start to end, or a bun at `end`.
"""
import math

CAMERA_Y, CAMERA_SIZE = 0.6, 4.8
GIRL_AT = (0.0, 0.6)        # the back view's centre (440x560 px)
HEAD_AT = (0.0, 1.4)        # the head's centre on that picture
CHECKPOINT_RADIUS = 0.22    # a checkpoint's collider
PLAIT_PX = (90, 200)        # the plait picture, pivot at the top middle
BUN_PX = 140

# Scene "6.HairBraided{i}" braids STYLE_OF_SCENE[i]: the washing's exit table read backwards.
STYLE_OF_SCENE = {1: 6, 2: 7, 3: 5, 4: 8, 5: 9}
NAMES = {5: "Side braid", 6: "Two braids", 7: "Crown braid", 8: "Braided ponytail",
         9: "Braided buns"}


def _crown(angle_deg, r=1.15):
    a = math.radians(angle_deg)
    return (round(HEAD_AT[0] + r * math.cos(a), 3), round(HEAD_AT[1] + r * math.sin(a), 3))


# Steps by hairstyle: (kind, start, end, AnimTime).
STEPS = {
    5: [("plait", (-0.45, 2.3), (-1.05, 0.85), 0.9),
        ("plait", (-1.05, 0.85), (-1.15, -0.75), 1.0),
        ("plait", (-1.15, -0.75), (-1.05, -2.3), 1.1)],
    6: [("plait", (-0.75, 1.4), (-1.0, -0.25), 0.8),
        ("plait", (-1.0, -0.25), (-1.05, -1.9), 1.0),
        ("plait", (0.75, 1.4), (1.0, -0.25), 0.8),
        ("plait", (1.0, -0.25), (1.05, -1.9), 1.0)],
    7: [("plait", _crown(210), _crown(135), 0.7),
        ("plait", _crown(135), _crown(45), 0.9),
        ("plait", _crown(45), _crown(-30), 0.7),
        ("plait", _crown(-30), (1.2, -0.7), 1.2)],
    8: [("plait", (0.0, 2.0), (0.1, 0.6), 0.8),
        ("plait", (0.1, 0.6), (0.0, -0.85), 1.0),
        ("plait", (0.0, -0.85), (0.1, -2.3), 1.3)],
    9: [("plait", (-0.25, 0.6), (-0.9, 2.15), 0.8),
        ("bun", (-1.55, 2.2), (-0.3, 2.9), 1.2),
        ("plait", (0.25, 0.6), (0.9, 2.15), 0.8),
        ("bun", (1.55, 2.2), (0.3, 2.9), 1.2)],
}
# Where a bun sits: above its braid's end.
BUN_AT = {(-1.55, 2.2): (-0.9, 2.55), (1.55, 2.2): (0.9, 2.55)}
TIE = {8: (0.0, 2.02)}  # a scrunchie over the ponytail's top


def length(step):
    _, a, b, _ = step
    return math.dist(a, b)


def angle(step):
    """The z rotation (degrees, counter-clockwise) that lays a picture pointing down from
    start along the step."""
    _, (ax, ay), (bx, by), _ = step
    return round(math.degrees(math.atan2(bx - ax, -(by - ay))), 2)


def checkpoints(step):
    """The four checkpoints' offsets down the arrow (its local frame, y down the path)."""
    n = length(step)
    return [(0.0, round(-n * k / 3, 3)) for k in range(4)]


def arrow_px(step):
    """The arrow picture's length in px (tenths of a unit), so lengths share pictures."""
    return int(round(length(step) * 10)) * 10


def section(style, step):
    """(picture, position, rotation, final scale) of the section a step reveals."""
    kind, a, b, _ = step
    if kind == "bun":
        return ("braiding/bun", BUN_AT[a], 0.0, (1.0, 1.0))
    return ("braiding/plait", a, angle(step), (1.0, round(length(step) * 100 / PLAIT_PX[1], 3)))


def check():
    for style, steps in STEPS.items():
        assert 3 <= len(steps) <= 5, style
        for step in steps:
            pts = checkpoints(step)
            for p, q in zip(pts, pts[1:]):
                gap = abs(p[1] - q[1])
                assert gap > 2 * CHECKPOINT_RADIUS, f"style {style}: checkpoints {gap:.2f} apart"
            _, a, b, t = step
            assert 0.5 <= t <= 1.5
            for x, y in (a, b):
                assert -2.5 < x < 2.5 and -3.0 < y < 3.2, (style, x, y)


check()
