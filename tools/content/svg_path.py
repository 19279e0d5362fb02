"""Outlines of SVG path data as polygons, for generators that place things on a picture's
shapes (the washing targets on a character's hair). Understands the commands the art
scripts write: M L H V C Q Z, absolute or relative, and elliptical arcs A/a.
"""
import math
import re

_TOKEN = re.compile(r"[MmLlHhVvCcQqAaZz]|[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")


def _arc(x0, y0, rx, ry, phi, large, sweep, x1, y1, n):
    """Points of an SVG elliptical arc (endpoint form), without its start point."""
    if rx == 0 or ry == 0:
        return [(x1, y1)]
    cp, sp = math.cos(phi), math.sin(phi)
    dx, dy = (x0 - x1) / 2, (y0 - y1) / 2
    x1p, y1p = cp * dx + sp * dy, -sp * dx + cp * dy
    rx, ry = abs(rx), abs(ry)
    lam = (x1p / rx) ** 2 + (y1p / ry) ** 2
    if lam > 1:
        rx, ry = rx * math.sqrt(lam), ry * math.sqrt(lam)
    num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p
    den = rx * rx * y1p * y1p + ry * ry * x1p * x1p
    k = math.sqrt(max(0.0, num / den)) if den else 0.0
    if large == sweep:
        k = -k
    cxp, cyp = k * rx * y1p / ry, -k * ry * x1p / rx
    cx = cp * cxp - sp * cyp + (x0 + x1) / 2
    cy = sp * cxp + cp * cyp + (y0 + y1) / 2

    def angle(ux, uy, vx, vy):
        return math.atan2(ux * vy - uy * vx, ux * vx + uy * vy)

    t0 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry)
    dt = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry)
    if not sweep and dt > 0:
        dt -= 2 * math.pi
    elif sweep and dt < 0:
        dt += 2 * math.pi
    out = []
    for i in range(1, n + 1):
        t = t0 + dt * i / n
        ex, ey = rx * math.cos(t), ry * math.sin(t)
        out.append((cx + cp * ex - sp * ey, cy + sp * ex + cp * ey))
    return out


def polygons(d, segments=12):
    """Each subpath of `d` as a list of (x, y) points, curves sampled in `segments` steps."""
    toks = _TOKEN.findall(d)
    out, poly = [], []
    x = y = sx = sy = 0.0
    i, cmd = 0, None

    def nums(k):
        nonlocal i
        vals = [float(t) for t in toks[i:i + k]]
        i += k
        return vals

    while i < len(toks):
        if toks[i].isalpha():
            cmd = toks[i]
            i += 1
            if cmd in "Zz":
                if len(poly) > 2:
                    out.append(poly)
                poly, (x, y) = [], (sx, sy)
                continue
        rel = cmd.islower()
        c = cmd.upper()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        if c == "M":
            if len(poly) > 2:
                out.append(poly)
            px, py = nums(2)
            x, y = ox + px, oy + py
            sx, sy = x, y
            poly = [(x, y)]
            cmd = "l" if rel else "L"  # further pairs are line-tos
        elif c == "L":
            px, py = nums(2)
            x, y = ox + px, oy + py
            poly.append((x, y))
        elif c == "H":
            (px,) = nums(1)
            x = (x if rel else 0) + px
            poly.append((x, y))
        elif c == "V":
            (py,) = nums(1)
            y = (y if rel else 0) + py
            poly.append((x, y))
        elif c in "CQ":
            k = 6 if c == "C" else 4
            v = nums(k)
            pts = [(x, y)] + [(ox + v[j], oy + v[j + 1]) for j in range(0, k, 2)]
            for s in range(1, segments + 1):
                t = s / segments
                q = pts
                while len(q) > 1:
                    q = [((1 - t) * a[0] + t * b[0], (1 - t) * a[1] + t * b[1]) for a, b in zip(q, q[1:])]
                poly.append(q[0])
            x, y = pts[-1]
        elif c == "A":
            rx, ry, rot, large, sweep, px, py = nums(7)
            ex, ey = ox + px, oy + py
            poly.extend(_arc(x, y, rx, ry, math.radians(rot), int(large), int(sweep), ex, ey, segments))
            x, y = ex, ey
        else:
            raise ValueError("unsupported path command %r" % cmd)
    if len(poly) > 2:
        out.append(poly)
    return out


def inside(point, polygon):
    """Even-odd test of a point against one polygon."""
    x, y = point
    hit = False
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y0 > y) != (y1 > y) and x < (x1 - x0) * (y - y0) / (y1 - y0) + x0:
            hit = not hit
    return hit


def distance_to_edge(point, polygon):
    x, y = point
    best = float("inf")
    for (x0, y0), (x1, y1) in zip(polygon, polygon[1:] + polygon[:1]):
        dx, dy = x1 - x0, y1 - y0
        L = dx * dx + dy * dy
        t = 0 if L == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / L))
        best = min(best, math.hypot(x - x0 - t * dx, y - y0 - t * dy))
    return best
