"""Where the styling studio's pieces stand, in world units (camera size 4.8: x -2.7..2.7,
y -4.8..4.8, 100 px a unit). Shared by the scene generator (make_studio.py) and the studio's
art (content/art/make_studio_art.py), so each guide's arrow is drawn along its own points.
"""
import math

# The character (back and front view share the 440x560 canvas of content/art/characters).
CHARACTER_AT = (0.0, 0.7)
TOOL_HOME = (0.0, -3.0)
TOOL_OFF = (3.6, -3.0)   # waiting to slide in
TOOL_AWAY = (-5.0, -3.0)
BROOCH_SPOT = (0.8, 2.0)

# A tool's trigger is a 0.44-unit box and a point's collider a 0.1-unit circle: points stand
# at least 0.45 apart, so the next point never lies under the tool that just passed one.
TOOL_TRIGGER = 0.44
POINT_RADIUS = 0.1
MASK_PX = 76  # the disc that reveals a pending point's stretch of arrow


def _circle(cx, cy, r, start_deg, step_deg, n):
    return [(round(cx + r * math.cos(math.radians(start_deg + k * step_deg)), 3),
             round(cy + r * math.sin(math.radians(start_deg + k * step_deg)), 3)) for k in range(n)]


def _mirror(points):
    return [(-x, y) for x, y in points]


_LEFT = [(-0.55, 2.15), (-0.95, 1.8), (-1.17, 1.35), (-1.24, 0.88), (-1.2, 0.4), (-1.08, -0.05)]

# Guides by object name, in tracing order; the brush's six, then the scissors' cut line.
GUIDES = {
    "LeftArrow": _LEFT,
    "RighttArrow": _mirror(_LEFT),
    "StraightArrow": [(0.0, 2.2 - 0.5 * k) for k in range(6)],
    "circularArrow": _circle(0.0, 1.1, 0.72, 90, 45, 7),
    "LeftToRight2": [(-1.0 + 0.5 * k, 1.45) for k in range(5)],
    "LeftToRight3": [(-1.0 + 0.5 * k, 0.65) for k in range(5)],
    "LeftToRight": [(-1.1 + 0.55 * k, -0.55) for k in range(5)],
}


def guide_centre(name):
    """The guide object's place: the middle of its points' box (its picture's centre)."""
    xs = [p[0] for p in GUIDES[name]]
    ys = [p[1] for p in GUIDES[name]]
    return ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2)


def check():
    for name, points in GUIDES.items():
        for a, b in zip(points, points[1:]):
            gap = math.dist(a, b)
            reach = TOOL_TRIGGER / 2 * math.sqrt(2) + POINT_RADIUS
            assert gap > reach, f"{name}: points {a} and {b} are {gap:.2f} apart, a tool reaches {reach:.2f}"


check()
