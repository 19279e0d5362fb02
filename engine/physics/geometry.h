// World-space shapes of colliders and their overlap tests. Internal to the physics.
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace engine::physics {

struct Aabb {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const Aabb& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// A circle, or a box as the four corners of the parallelogram its transform makes of it
// (a parent's non-uniform scale under a rotation can shear it), counter-clockwise.
struct WorldShape {
    bool valid = false;
    bool circle = true;
    Vec2 centre;
    float radius = 0;
    Vec2 v[4];
    Aabb box;
};

inline float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

inline WorldShape circleShape(const Affine& m, Vec2 offset, float radius) {
    WorldShape s;
    s.circle = true;
    s.centre = m.apply(Vec3(offset, 0)).xy();
    const float scale = std::max(m.c0.xy().length(), m.c1.xy().length());
    s.radius = radius * scale;
    s.valid = s.radius > 0 && std::isfinite(s.radius) && std::isfinite(s.centre.x) &&
              std::isfinite(s.centre.y);
    s.box = {s.centre.x - s.radius, s.centre.y - s.radius, s.centre.x + s.radius,
             s.centre.y + s.radius};
    return s;
}

inline WorldShape boxShape(const Affine& m, Vec2 offset, Vec2 size) {
    WorldShape s;
    s.circle = false;
    const Vec2 h = size * 0.5f;
    const Vec2 local[4] = {{offset.x - h.x, offset.y - h.y},
                           {offset.x + h.x, offset.y - h.y},
                           {offset.x + h.x, offset.y + h.y},
                           {offset.x - h.x, offset.y + h.y}};
    const bool mirrored = cross(m.c0.xy(), m.c1.xy()) < 0;
    for (int i = 0; i < 4; ++i)
        s.v[mirrored ? 3 - i : i] = m.apply(Vec3(local[i], 0)).xy();
    s.centre = (s.v[0] + s.v[2]) * 0.5f;
    s.box = {s.v[0].x, s.v[0].y, s.v[0].x, s.v[0].y};
    for (int i = 1; i < 4; ++i) {
        s.box.x0 = std::min(s.box.x0, s.v[i].x);
        s.box.y0 = std::min(s.box.y0, s.v[i].y);
        s.box.x1 = std::max(s.box.x1, s.v[i].x);
        s.box.y1 = std::max(s.box.y1, s.v[i].y);
    }
    const float area = std::fabs(cross(s.v[1] - s.v[0], s.v[3] - s.v[0]));
    s.valid = area > 0 && std::isfinite(area) && std::isfinite(s.box.x0) &&
              std::isfinite(s.box.y0) && std::isfinite(s.box.x1) && std::isfinite(s.box.y1);
    return s;
}

inline bool polyContains(const WorldShape& p, Vec2 q) {
    for (int i = 0; i < 4; ++i)
        if (cross(p.v[(i + 1) & 3] - p.v[i], q - p.v[i]) < 0) return false;
    return true;
}

inline float segmentDistanceSq(Vec2 a, Vec2 b, Vec2 q) {
    const Vec2 ab = b - a;
    const float len = ab.dot(ab);
    float t = len > 0 ? (q - a).dot(ab) / len : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec2 d = q - (a + ab * t);
    return d.dot(d);
}

inline bool containsPoint(const WorldShape& s, Vec2 q) {
    if (!s.valid || !s.box.contains(q)) return false;
    if (s.circle) {
        const Vec2 d = q - s.centre;
        return d.dot(d) <= s.radius * s.radius;
    }
    return polyContains(s, q);
}

// Projection of a parallelogram on an axis.
inline void project(const WorldShape& p, Vec2 axis, float& lo, float& hi) {
    lo = hi = p.v[0].dot(axis);
    for (int i = 1; i < 4; ++i) {
        const float d = p.v[i].dot(axis);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Touching edges do not count as an overlap.
inline bool overlaps(const WorldShape& a, const WorldShape& b) {
    if (a.circle && b.circle) {
        const Vec2 d = a.centre - b.centre;
        const float r = a.radius + b.radius;
        return d.dot(d) < r * r;
    }
    if (a.circle != b.circle) {
        const WorldShape& c = a.circle ? a : b;
        const WorldShape& p = a.circle ? b : a;
        if (polyContains(p, c.centre)) return true;
        const float r2 = c.radius * c.radius;
        for (int i = 0; i < 4; ++i)
            if (segmentDistanceSq(p.v[i], p.v[(i + 1) & 3], c.centre) < r2) return true;
        return false;
    }
    // Separating axes: the two edge normals of each parallelogram.
    const WorldShape* shapes[2] = {&a, &b};
    for (const WorldShape* s : shapes)
        for (int i = 0; i < 2; ++i) {
            const Vec2 e = s->v[i + 1] - s->v[i];
            const Vec2 axis{-e.y, e.x};
            float alo, ahi, blo, bhi;
            project(a, axis, alo, ahi);
            project(b, axis, blo, bhi);
            if (ahi <= blo || bhi <= alo) return false;
        }
    return true;
}

// The shape moved by d.
inline WorldShape translated(WorldShape s, Vec2 d) {
    s.centre = s.centre + d;
    for (Vec2& v : s.v)
        v = v + d;
    s.box = {s.box.x0 + d.x, s.box.y0 + d.y, s.box.x1 + d.x, s.box.y1 + d.y};
    return s;
}

// Half the shape's narrowest extent: a move no longer than this between two tests cannot
// pass over a wall unseen, however thin.
inline float reach(const WorldShape& s) {
    if (s.circle) return s.radius;
    const float w = (s.v[1] - s.v[0]).length(), h = (s.v[3] - s.v[0]).length();
    const float area = std::fabs(cross(s.v[1] - s.v[0], s.v[3] - s.v[0]));
    // The parallelogram's heights, not its sides, bound what fits through it.
    return 0.5f * std::min(w > 0 ? area / w : 0.0f, h > 0 ? area / h : 0.0f);
}

namespace detail {
// Out of a parallelogram along its nearest edge's outward normal (corners are
// counter-clockwise), for a circle of radius r centred at c.
inline Vec2 circleOutOfPoly(Vec2 c, float r, const WorldShape& p) {
    if (polyContains(p, c)) {
        float best = 1e30f;
        Vec2 push{0, 0};
        for (int i = 0; i < 4; ++i) {
            const Vec2 e = p.v[(i + 1) & 3] - p.v[i];
            const float len = e.length();
            if (!(len > 0)) continue;
            const Vec2 n{e.y / len, -e.x / len};
            const float depth = (p.v[i] - c).dot(n);
            if (depth < best) {
                best = depth;
                push = n * (depth + r);
            }
        }
        return push;
    }
    float bestSq = 1e30f;
    Vec2 nearest = c;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = p.v[i], ab = p.v[(i + 1) & 3] - a;
        const float len = ab.dot(ab);
        const float t = len > 0 ? std::clamp((c - a).dot(ab) / len, 0.0f, 1.0f) : 0.0f;
        const Vec2 q = a + ab * t;
        const float d2 = (c - q).dot(c - q);
        if (d2 < bestSq) {
            bestSq = d2;
            nearest = q;
        }
    }
    const float dist = std::sqrt(bestSq);
    if (!(dist > 0)) return {0, 0};
    return (c - nearest) * ((r - dist) / dist);
}
} // namespace detail

// The shortest move that takes a out of b (zero when they do not overlap). Touching edges
// are apart; the move leaves a hair's breadth between them.
inline Vec2 separation(const WorldShape& a, const WorldShape& b) {
    if (!overlaps(a, b)) return {0, 0};
    constexpr float kGap = 1e-4f;
    auto withGap = [](Vec2 push) {
        const float len = push.length();
        return len > 0 ? push * ((len + kGap) / len) : push;
    };
    if (a.circle && b.circle) {
        Vec2 d = a.centre - b.centre;
        const float len = d.length();
        if (!(len > 0)) return {0, a.radius + b.radius + kGap};
        return withGap(d * ((a.radius + b.radius - len) / len));
    }
    if (a.circle) return withGap(detail::circleOutOfPoly(a.centre, a.radius, b));
    if (b.circle) return withGap(detail::circleOutOfPoly(b.centre, b.radius, a) * -1.0f);
    // Two parallelograms: the separating axis with the least overlap.
    float best = 1e30f;
    Vec2 push{0, 0};
    const WorldShape* shapes[2] = {&a, &b};
    for (const WorldShape* s : shapes)
        for (int i = 0; i < 2; ++i) {
            const Vec2 e = s->v[i + 1] - s->v[i];
            const float len = e.length();
            if (!(len > 0)) continue;
            const Vec2 axis{-e.y / len, e.x / len};
            float alo, ahi, blo, bhi;
            project(a, axis, alo, ahi);
            project(b, axis, blo, bhi);
            const float up = bhi - alo, down = ahi - blo; // move a along +axis or -axis
            if (up < best) {
                best = up;
                push = axis * up;
            }
            if (down < best) {
                best = down;
                push = axis * -down;
            }
        }
    return withGap(push);
}

// Where a ray (unit direction) first meets the shape: the distance, 0 when it starts inside;
// negative when it misses.
inline float rayDistance(const WorldShape& s, Vec2 o, Vec2 d) {
    if (!s.valid) return -1;
    if (s.circle) {
        const Vec2 m = o - s.centre;
        const float c = m.dot(m) - s.radius * s.radius;
        if (c <= 0) return 0;
        const float b = m.dot(d);
        if (b > 0) return -1;
        const float disc = b * b - c;
        if (disc < 0) return -1;
        return -b - std::sqrt(disc);
    }
    // Clip the ray against each edge's half-plane.
    float enter = 0, leave = 1e30f;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = s.v[i], e = s.v[(i + 1) & 3] - a;
        const float num = cross(e, o - a); // >= 0 inside
        const float den = cross(e, d);     // change along the ray
        if (den == 0) {
            if (num < 0) return -1;
            continue;
        }
        const float t = -num / den;
        if (den > 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave) return -1;
    }
    return enter;
}

} // namespace engine::physics
