/*
 * Maps the elapsed fraction of a tween to its progress along a chosen curve. evaluate() limits t
 * to 0..1 and then picks a closed formula, so nothing is kept between calls. Apart from Punch,
 * which returns to 0, the curves run from 0 to 1 up to rounding, though some leave that range on
 * the way. easeFromNumber() checks a plain number before it becomes an Ease.
 */
#include "engine/tween/ease.h"

#include <cmath>

namespace engine::tween {

namespace {

constexpr float kPiF = 3.14159265358979323846f;

// Four parabolas of the same steepness that meet at 1, with low points 0, 0.75, 0.9375 and
// 0.984375. At t = 1/d the first gives 1, and the second gives 0.25 + 0.75, also 1.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float pow2(float x) { return std::exp2(x); }

} // namespace

float evaluate(Ease ease, float t, float s) {
    if (!(t > 0)) t = 0; // also NaN
    if (t > 1) t = 1;
    // The fraction left. Out curves are the In formula on u, taken from 1; the second half of an
    // InOut curve does the same: InOutQuad at t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
    const float u = 1 - t;
    switch (ease) {
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return 1 - u * u;
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        return 1 - u * u * u;
    case Ease::InOutCubic:
        return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        return 1 - u * u * u * u;
    case Ease::InOutQuart:
        return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        return 1 - u * u * u * u * u;
    case Ease::InOutQuint:
        return t < 0.5f ? 16 * t * t * t * t * t : 1 - 16 * u * u * u * u * u;
    case Ease::InSine:
        return 1 - std::cos(t * kPiF / 2);
    case Ease::OutSine:
        return std::sin(t * kPiF / 2);
    case Ease::InOutSine:
        return (1 - std::cos(kPiF * t)) / 2;
    case Ease::InExpo:
        // The power alone would start at 2^-10, about 0.001, instead of 0.
        return t == 0 ? 0 : pow2(10 * t - 10);
    case Ease::OutExpo:
        return t == 1 ? 1 : 1 - pow2(-10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? pow2(20 * t - 10) / 2 : (2 - pow2(10 - 20 * t)) / 2;
    case Ease::InCirc:
        return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc:
        return std::sqrt(1 - u * u);
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (1 + std::sqrt(1 - 4 * u * u)) / 2;
    case Ease::Linear:
        return t;
    case Ease::Spring:
        // spring(t) = (sin(pi t (0.2 + 2.5 t^3)) (1 - t)^2.2 + t) (1 + 1.2 (1 - t)):
        // overshoots, rings down and lands exactly on 1.
        return (std::sin(kPiF * t * (0.2f + 2.5f * t * t * t)) * std::pow(u, 2.2f) + t) *
               (1 + 1.2f * u);
    case Ease::InBounce:
        return 1 - outBounce(u);
    case Ease::OutBounce:
        return outBounce(t);
    case Ease::InOutBounce:
        // Each half runs a whole bounce at half height: t = 0.25 gives (1 - outBounce(0.5)) / 2,
        // about 0.117.
        return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    case Ease::InBack:
        // For positive s this is below 0 until t = s / (s + 1): with s = 1, t = 0.25 gives
        // -0.03125.
        return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack:
        return 1 - ((s + 1) * u * u * u - s * u * u);
    case Ease::InOutBack: {
        // Each half is drawn at half height, which would shrink the overshoot; the larger s makes
        // up for it.
        const float s2 = s * 1.525f;
        if (t < 0.5f) {
            const float x = 2 * t;
            return x * x * ((s2 + 1) * x - s2) / 2;
        }
        const float x = 2 * t - 2;
        return (x * x * ((s2 + 1) * x + s2) + 2) / 2;
    }
    case Ease::InElastic:
        if (t == 0 || t == 1) return t;
        return -pow2(10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPiF / 3));
    case Ease::OutElastic:
        // Without this the end would be about 1.0005, as the sine is not 0 there.
        if (t == 0 || t == 1) return t;
        return pow2(-10 * t) * std::sin((10 * t - 0.75f) * (2 * kPiF / 3)) + 1;
    case Ease::InOutElastic: {
        if (t == 0 || t == 1) return t;
        // At t = 0.5 the sine is -1, so both halves meet at 0.5.
        const float w = std::sin((20 * t - 11.125f) * (2 * kPiF / 4.5f));
        return t < 0.5f ? -pow2(20 * t - 10) * w / 2 : pow2(10 - 20 * t) * w / 2 + 1;
    }
    case Ease::Punch:
        // punch(t) = 2^(-10 t) sin(2 pi t / 0.3), and 0 at both ends: a kick toward the
        // end value that rings down back to the start.
        if (t == 0 || t == 1) return 0;
        return pow2(-10 * t) * std::sin(2 * kPiF * t / 0.3f);
    }
    return t;
}

// Numbers follow the order of the enum, so reordering Ease changes what a number selects. On
// failure out is still set, to Linear.
bool easeFromNumber(int number, Ease& out) {
    if (number < 0 || number >= kEaseCount) {
        out = Ease::Linear;
        return false;
    }
    out = static_cast<Ease>(number);
    return true;
}

} // namespace engine::tween
