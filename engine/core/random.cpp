/*
 * Draws 32-bit numbers with integer arithmetic alone; the ranges and value() each scale one draw
 * of next().
 */
#include "engine/core/random.h"

namespace engine {

void Random::setSeed(uint64_t seed) {
    state_ = 0;
    // The low bit is forced on because the generator needs an odd increment for its full period.
    inc_ = (seed << 1u) | 1u;
    next();
    state_ += 0x853c49e6748fea9bULL + seed;
    next();
}

uint32_t Random::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a left shift of 32, undefined for 32 bits, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened first, since hi - lo can overflow an int.
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    // The top half of the product lies in 0 to span - 1: a draw of 2147483648 with span 10 gives
    // 5.
    return static_cast<int>(lo +
                            static_cast<int64_t>((static_cast<uint64_t>(next()) * span) >> 32));
}

float Random::value() { return static_cast<float>(next() / 4294967295.0); }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

} // namespace engine
