#include "engine/core/math.h"

namespace engine {

Affine Affine::trs(Vec3 p, Vec3 e, Vec3 s) {
    // Rotation applied about z, then x, then y (so a pure z rotation is the 2D case).
    const float cx = std::cos(e.x * kDeg2Rad), sx = std::sin(e.x * kDeg2Rad);
    const float cy = std::cos(e.y * kDeg2Rad), sy = std::sin(e.y * kDeg2Rad);
    const float cz = std::cos(e.z * kDeg2Rad), sz = std::sin(e.z * kDeg2Rad);
    // R = Ry * Rx * Rz, columns:
    Vec3 r0{cy * cz + sy * sx * sz, cx * sz, -sy * cz + cy * sx * sz};
    Vec3 r1{-cy * sz + sy * sx * cz, cx * cz, sy * sz + cy * sx * cz};
    Vec3 r2{sy * cx, -sx, cy * cx};
    if (e.x == 0 && e.y == 0) { // exact 2D rotation, no rounding in the other axes
        r0 = {cz, sz, 0};
        r1 = {-sz, cz, 0};
        r2 = {0, 0, 1};
    }
    return {r0 * s.x, r1 * s.y, r2 * s.z, p};
}

Affine Affine::inverse() const {
    // Inverse of the 3x3 part by cofactors, then the translation.
    const Vec3 a = c0, b = c1, c = c2;
    auto cross = [](Vec3 u, Vec3 v) {
        return Vec3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    };
    auto dot = [](Vec3 u, Vec3 v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
    const Vec3 bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
    float det = dot(a, bc);
    if (std::fabs(det) < 1e-12f) return Affine{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -t};
    const float inv = 1.0f / det;
    // Rows of the inverse are bc, ca, ab (scaled); convert to columns.
    Affine r;
    r.c0 = Vec3{bc.x, ca.x, ab.x} * inv;
    r.c1 = Vec3{bc.y, ca.y, ab.y} * inv;
    r.c2 = Vec3{bc.z, ca.z, ab.z} * inv;
    r.t = -r.applyVector(t);
    return r;
}

} // namespace engine
