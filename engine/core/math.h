// Small value types for a 2D game with a 3D-shaped transform (z for depth, Euler angles).
#pragma once
#include <cmath>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison of the components without tolerance, so values that differ only by rounding
    // are unequal.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed wherever a Vec3 is expected and lands at z 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
    // `t` is not clamped: from 0 to 10, 0.5 gives 5 and 1.5 gives 15.
    static constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
};

inline bool isFinite(float v) { return std::isfinite(v); }
// One NaN or infinite component is enough to make the whole vector not finite.
inline bool isFinite(Vec3 v) { return isFinite(v.x) && isFinite(v.y) && isFinite(v.z); }

// Affine transform: 3x3 linear part (column-major columns c0..c2) plus translation.
struct Affine {
    // The defaults form the identity, which leaves points unchanged.
    Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1}, t{0, 0, 0};

    // Maps a point, so the translation counts: with c0 {2, 0, 0} and t {5, 0, 0}, x = 3 becomes
    // 11.
    constexpr Vec3 apply(Vec3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
    // Maps a direction or offset, leaving the translation out: the same numbers give 6.
    constexpr Vec3 applyVector(Vec3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    // The right operand acts first, so a world matrix is parent * local. The columns of `o` are
    // directions and its translation is a point, hence the two different calls.
    constexpr Affine operator*(const Affine& o) const {
        return {applyVector(o.c0), applyVector(o.c1), applyVector(o.c2), apply(o.t)};
    }
    // A determinant below 1e-12 in size counts as singular and yields a zero linear part with
    // translation -t, so no division by zero occurs. A uniform scale of 0.00001 (determinant
    // 1e-15) already falls under this.
    Affine inverse() const;
    // Translation * rotation (Euler degrees, applied z, then x, then y) * scale.
    static Affine trs(Vec3 position, Vec3 eulerDegrees, Vec3 scale);
};

} // namespace engine
