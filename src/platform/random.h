#pragma once
// The game's one source of randomness: a small seeded generator whose sequence depends only on
// the seed, so a recorded seed replays the same game on every machine and compiler.
#include <cstdint>

namespace tb {

class Random {
  public:
    explicit Random(uint64_t seed = 1);

    // Restarts the sequence; the same seed always gives the same numbers.
    void Seed(uint64_t seed);

    // A uniformly drawn integer in [0, n); 0 when n <= 0.
    int Range(int n);
    // A uniformly drawn integer in [minInclusive, maxExclusive); minInclusive when the range is
    // empty.
    int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive] (both ends can occur).
    inline float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1).
    float Value();

    inline uint32_t NextU32();

  private:
    // Unbiased draw in [0, bound) for bound >= 1.
    uint32_t Below(uint32_t bound);

    uint64_t state_ = 0;
    uint64_t increment_ = 1;
};

// Written here so that the hot callers (a particle burst draws four numbers per particle) get
// them without a call.

// PCG32 (XSH-RR output of a 64-bit LCG): small, fast and fully specified, so its output is
// identical everywhere.
inline uint32_t Random::NextU32() {
    constexpr uint64_t kMultiplier = 6364136223846793005ull;
    const uint64_t old = state_;
    state_ = old * kMultiplier + increment_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

inline float Random::Range(float minInclusive, float maxInclusive) {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    const float t = static_cast<float>(NextU32() >> 8u) / 16777215.0f;
    const float value = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding in the blend must not step outside the asked range.
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace tb
