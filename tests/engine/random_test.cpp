// The random source: the same numbers for the same seed, and its bounds.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"

namespace {

TEST(RandomSource, SameSeedSameNumbers) {
    engine::Random a(42), b(42), c(43);
    // Two seeds may agree on a single draw, so one difference among 100 is enough.
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.next();
        EXPECT_EQ(x, b.next());
        // Once a difference is found, the short circuit stops drawing from c, which no longer
        // matters.
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);
    a.setSeed(42);
    b.setSeed(42);
    EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

struct RangeCase {
    int lo, hi;
};
class RandomIntRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RandomIntRange, UpperBoundIsExclusiveAndEveryValueComes) {
    const auto [lo, hi] = GetParam();
    engine::Random r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(lo, hi);
        ASSERT_GE(v, lo);
        if (hi > lo) {
            ASSERT_LT(v, hi);
        } else {
            // An empty or reversed range gives its lower bound: {9, 2} yields 9.
            ASSERT_EQ(v, lo);
        }
        seen.insert(v);
    }
    // Widened before subtracting, because INT32_MAX - INT32_MIN is 4294967295 and overflows an
    // int.
    const long long span = static_cast<long long>(hi) - lo;
    // Only small ranges can be expected to show every value; for {5, 15} the 2000 draws average
    // 200 for each of the 10 values.
    if (span > 0 && span <= 10) {
        EXPECT_EQ(static_cast<long long>(seen.size()), span);
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, RandomIntRange,
                         ::testing::Values(RangeCase{0, 1}, RangeCase{0, 2}, RangeCase{-3, 3},
                                           RangeCase{5, 15}, RangeCase{4, 4}, RangeCase{9, 2},
                                           RangeCase{INT32_MIN, INT32_MAX}));

TEST(RandomSource, FloatBoundsAreInclusive) {
    engine::Random r(3);
    for (int i = 0; i < 5000; ++i) {
        const float v = r.range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        const float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // A range of no width must give its bound exactly, with no rounding.
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

} // namespace
