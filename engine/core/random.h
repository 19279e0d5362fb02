// The engine's one random source: seedable and the same on every platform (PCG32).
#pragma once
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t next();
    int range(int minInclusive, int maxExclusive); // returns min when max <= min
    float range(float minInclusive, float maxInclusive);
    float value(); // [0, 1]
    // Where the sequence stands (two sources with equal states draw the same from here).
    uint64_t state() const { return state_ ^ (inc_ << 1); }

private:
    uint64_t state_ = 0, inc_ = 0;
};

} // namespace engine
