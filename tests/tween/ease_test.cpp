// Every curve against its closed form, written out here in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/tween/ease.h"

using engine::tween::Ease;
using engine::tween::evaluate;

namespace {

constexpr double pi = 3.14159265358979323846;

double bounceOut(double x) {
    // Four parabolic hops of decreasing height, the first reaching 1 at x = 1 / 2.75.
    const double k = 7.5625;
    if (x < 1 / 2.75) return k * x * x;
    // At x = 0.5 this branch gives 7.5625 * (0.5 - 0.54545)^2 + 0.75 = 0.765625, the OutBounce
    // value in the hand table.
    if (x < 2 / 2.75) return k * std::pow(x - 1.5 / 2.75, 2) + 0.75;
    if (x < 2.5 / 2.75) return k * std::pow(x - 2.25 / 2.75, 2) + 0.9375;
    return k * std::pow(x - 2.625 / 2.75, 2) + 0.984375;
}

// in, out and in-out built from one "in" curve f: out(x) = 1 - f(1 - x);
// inOut(x) = f(2x) / 2 below one half, 1 - f(2 - 2x) / 2 above.
struct Family {
    // Must map 0 to 0 and 1 to 1, or the derived curves miss their ends. With v * v, out(0.5) is 1
    // - 0.25 = 0.75 and inOut(0.25) is 0.25 / 2 = 0.125.
    std::function<double(double)> in;
    double out(double x) const { return 1 - in(1 - x); }
    double inOut(double x) const { return x < 0.5 ? in(2 * x) / 2 : 1 - in(2 - 2 * x) / 2; }
};

double closedForm(int number, double x) {
    const Family quad{[](double v) { return v * v; }};
    const Family cubic{[](double v) { return v * v * v; }};
    const Family quart{[](double v) { return std::pow(v, 4); }};
    const Family quint{[](double v) { return std::pow(v, 5); }};
    const Family sine{[](double v) { return 1 - std::cos(v * pi / 2); }};
    // The power alone gives 2^-10 at 0, about 0.001, so the start is set to an exact 0.
    const Family expo{[](double v) { return v == 0 ? 0 : std::pow(2.0, 10 * v - 10); }};
    const Family circ{[](double v) { return 1 - std::sqrt(1 - v * v); }};
    // The order must follow the enumeration, where each family takes three numbers in a row: in,
    // out, in-out. Number 14 gives 14 / 3 = 4, the sine, and 14 % 3 = 2, its in-out form.
    const Family* families[] = {&quad, &cubic, &quart, &quint, &sine, &expo, &circ};
    if (number <= 20) {
        const Family& f = *families[number / 3];
        switch (number % 3) {
        case 0:
            return f.in(x);
        case 1:
            return f.out(x);
        default:
            return f.inOut(x);
        }
    }
    const double s = 1.70158, s2 = s * 1.525;
    switch (number) {
    case 21:
        return x;
    case 22:
        return (std::sin(pi * x * (0.2 + 2.5 * x * x * x)) * std::pow(1 - x, 2.2) + x) *
               (1 + 1.2 * (1 - x));
    case 23:
        return 1 - bounceOut(1 - x);
    case 24:
        return bounceOut(x);
    case 25:
        // Two half-size bounces joined at 0.5: the first half plays the mirrored curve, the second
        // the plain one, and both give 0.5 where they meet.
        return x < 0.5 ? (1 - bounceOut(1 - 2 * x)) / 2 : (1 + bounceOut(2 * x - 1)) / 2;
    case 26:
        // Dips below zero first: at 0.5 it is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975.
        return x * x * ((s + 1) * x - s);
    case 27:
        return 1 + std::pow(x - 1, 2) * ((s + 1) * (x - 1) + s);
    case 28:
        return x < 0.5 ? std::pow(2 * x, 2) * ((s2 + 1) * 2 * x - s2) / 2
                       : (std::pow(2 * x - 2, 2) * ((s2 + 1) * (2 * x - 2) + s2) + 2) / 2;
    case 29:
        // The ends are returned exactly because the formula leaves about -0.0005 at 0, far more
        // than the test's tolerance of 2e-5.
        if (x == 0 || x == 1) return x;
        return -std::pow(2.0, 10 * x - 10) * std::sin((10 * x - 10.75) * 2 * pi / 3);
    case 30:
        if (x == 0 || x == 1) return x;
        return std::pow(2.0, -10 * x) * std::sin((10 * x - 0.75) * 2 * pi / 3) + 1;
    case 31:
        if (x == 0 || x == 1) return x;
        return x < 0.5
                   ? -std::pow(2.0, 20 * x - 10) * std::sin((20 * x - 11.125) * 2 * pi / 4.5) / 2
                   : std::pow(2.0, -20 * x + 10) * std::sin((20 * x - 11.125) * 2 * pi / 4.5) / 2 +
                         1;
    case 32:
        // Unlike the other curves, this one is back at 0 when x is 1; the formula alone would
        // leave a small remainder there.
        if (x == 0 || x == 1) return 0;
        return std::pow(2.0, -10 * x) * std::sin(2 * pi * x / 0.3);
    }
    // NaN is near no number, so a curve added to the enumeration without a formula here fails the
    // test.
    return NAN;
}

TEST(Ease, EveryCurveMatchesItsClosedFormAtFivePoints) {
    // These points are exact in float, so the cast in the call below adds no error. 0.5 also tests
    // the seam of the in-out curves, which falls to their upper branch.
    const double points[] = {0, 0.25, 0.5, 0.75, 1};
    for (int n = 0; n < engine::tween::kEaseCount; ++n)
        for (double x : points)
            EXPECT_NEAR(evaluate(static_cast<Ease>(n), static_cast<float>(x)), closedForm(n, x),
                        2e-5)
                << "ease " << n << " at t = " << x;
}

TEST(Ease, HandValuesAnchorTheTable) {
    // A few values worked out by hand, so the closed forms above are checked too.
    struct Case {
        Ease ease;
        float t, expected;
    } cases[] = {
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},    {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutCirc, 1.0f, 1.0f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::Linear, 0.75f, 0.75f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(evaluate(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease);
}

TEST(Ease, SpringLandsOnTheEndAndPunchReturnsToTheStart) {
    EXPECT_FLOAT_EQ(evaluate(Ease::Spring, 0), 0);
    EXPECT_FLOAT_EQ(evaluate(Ease::Spring, 1), 1);
    // Overshooting means the result isn't confined to 0..1, so callers can't treat it as a clamped
    // fraction.
    EXPECT_GT(evaluate(Ease::Spring, 0.6f), 1) << "a spring overshoots before it settles";
    EXPECT_FLOAT_EQ(evaluate(Ease::Punch, 0), 0);
    EXPECT_FLOAT_EQ(evaluate(Ease::Punch, 1), 0);
    EXPECT_GT(evaluate(Ease::Punch, 0.05f), 0.5f) << "the first swing heads for the end value";
}

TEST(Ease, NumbersOutsideTheEnumerationAreLinear) {
    // Starts as something other than Linear, so the check after number 33 proves that a rejected
    // number overwrites the output and doesn't leave it alone.
    Ease e = Ease::OutQuad;
    EXPECT_TRUE(engine::tween::easeFromNumber(24, e));
    EXPECT_EQ(e, Ease::OutBounce);
    // 33 is the first number past the last curve, 32.
    EXPECT_FALSE(engine::tween::easeFromNumber(33, e));
    EXPECT_EQ(e, Ease::Linear);
    EXPECT_FALSE(engine::tween::easeFromNumber(-1, e));
    // The default ease is not the fallback: a number out of range gives Linear, not OutQuad.
    EXPECT_EQ(engine::tween::kDefaultEase, Ease::OutQuad);
}

} // namespace
