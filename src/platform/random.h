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
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1).
    float Value();

    uint32_t NextU32();

  private:
    // Unbiased draw in [0, bound) for bound >= 1.
    uint32_t Below(uint32_t bound);

    uint64_t state_ = 0;
    uint64_t increment_ = 1;
};

}  // namespace tb
