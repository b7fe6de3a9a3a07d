#include "platform/random.h"

namespace tb {
namespace {

// Spreads a seed over all 64 bits so that nearby seeds give unrelated sequences.
uint64_t SplitMix64(uint64_t& x) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random::Random(uint64_t seed) {
    Seed(seed);
}

void Random::Seed(uint64_t seed) {
    uint64_t mix = seed;
    const uint64_t initState = SplitMix64(mix);
    increment_ = (SplitMix64(mix) << 1u) | 1u;  // the stream must be odd
    state_ = 0;
    NextU32();
    state_ += initState;
    NextU32();
}

uint32_t Random::Below(uint32_t bound) {
    // Lemire's multiply-and-reject: the few low products that would favour some values are
    // redrawn, so every value in [0, bound) is equally likely.
    uint64_t product = static_cast<uint64_t>(NextU32()) * bound;
    auto low = static_cast<uint32_t>(product);
    if (low < bound) {
        const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
        while (low < threshold) {
            product = static_cast<uint64_t>(NextU32()) * bound;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32u);
}

int Random::Range(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(Below(static_cast<uint32_t>(n)));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span of two ints always fits in 32 unsigned bits.
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + Below(span));
}

float Random::Value() {
    // 24 bits fill a float's mantissa exactly, so the result is never rounded up to 1.
    return static_cast<float>(NextU32() >> 8u) * (1.0f / 16777216.0f);
}

}  // namespace tb
