/*
 * Checks tb::Random, a seeded number generator: equal seeds repeat the same stream, certain seeds
 * give fixed values, and the ranges drawn from the stream keep their bounds. Every generator here
 * starts from a constant seed, so even the statistical checks give the same result in each run and
 * cannot fail by chance. Each draw moves the generator on, so the order of calls matters.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Takes the generator by reference, so the caller's own stream advances and a second call
// continues where the first stopped.
std::vector<uint32_t> Draw(tb::Random& random, int count) {
    std::vector<uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(random.NextU32());
    return values;
}

TEST(Random, SameSeedGivesSameSequence) {
    tb::Random a(12345);
    tb::Random b(12345);
    EXPECT_EQ(Draw(a, 1000), Draw(b, 1000));

    tb::Random other(12346);
    tb::Random again(12345);
    EXPECT_NE(Draw(other, 16), Draw(again, 16));
}

TEST(Random, SeedRestartsTheSequence) {
    tb::Random random(7);
    const auto first = Draw(random, 50);
    random.Seed(7);
    EXPECT_EQ(Draw(random, 50), first);
}

// Recorded seeds must replay identically on every machine and after every rebuild: these values
// pin the generator's output.
TEST(Random, OutputIsPinned) {
    tb::Random random(1);
    // Values in a braced list are evaluated from left to right, so these are the first, second and
    // third draws. Arguments of a function call would have no such guarantee.
    const std::vector<uint32_t> expected = {random.NextU32(), random.NextU32(), random.NextU32()};
    tb::Random zero(0);
    const std::vector<uint32_t> expectedZero = {zero.NextU32(), zero.NextU32(), zero.NextU32()};
    EXPECT_EQ(expected, (std::vector<uint32_t>{0x5249C5DCu, 0x01959430u, 0xE7976769u}));
    EXPECT_EQ(expectedZero, (std::vector<uint32_t>{0x90644221u, 0x4618E85Fu, 0x8F5BD9CDu}));
    // The ranges are built on the same stream.
    tb::Random ranged(99);
    EXPECT_EQ((std::array<int, 5>{ranged.Range(10), ranged.Range(10), ranged.Range(10),
                                  ranged.Range(10), ranged.Range(10)}),
              (std::array<int, 5>{2, 8, 4, 9, 4}));
}

TEST(Random, IntegerRangeStaysInBoundsAndCoversEveryValue) {
    struct Case {
        int min;
        int maxExclusive;
    };
    // The ranges cover a single value, a start at zero, both signs, positives only and negatives
    // only.
    for (const Case c : {Case{0, 1}, Case{0, 7}, Case{-3, 4}, Case{10, 13}, Case{-5, -1}}) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.maxExclusive << ")");
        tb::Random random(42);
        // One slot for each value, shifted by the minimum: for -3 to 4 there are 7 slots, with -3
        // counted in slot 0 and 3 in slot 6.
        std::vector<int> seen(static_cast<size_t>(c.maxExclusive - c.min), 0);
        for (int i = 0; i < 2000; ++i) {
            const int value = random.Range(c.min, c.maxExclusive);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.maxExclusive);
            ++seen[static_cast<size_t>(value - c.min)];
        }
        for (int count : seen)
            EXPECT_GT(count, 0);
    }
}

TEST(Random, SingleBoundRange) {
    tb::Random random(3);
    std::array<int, 5> seen{};
    for (int i = 0; i < 1000; ++i) {
        const int value = random.Range(5);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 5);
        ++seen[static_cast<size_t>(value)];
    }
    for (int count : seen)
        EXPECT_GT(count, 0);
    // A bound of zero or below leaves no value to choose from, and the answer is 0.
    EXPECT_EQ(random.Range(0), 0);
    EXPECT_EQ(random.Range(-4), 0);
}

TEST(Random, EmptyAndExtremeIntegerRanges) {
    tb::Random random(5);
    EXPECT_EQ(random.Range(4, 4), 4);
    // An empty or reversed range gives its minimum.
    EXPECT_EQ(random.Range(9, 2), 9);
    // The full span of int must neither overflow nor collapse to one value.
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // The width, INT_MAX - INT_MIN, is 4294967295, which does not fit in an int.
        const int value = random.Range(INT_MIN, INT_MAX);
        EXPECT_LT(value, INT_MAX);
        sawNegative = sawNegative || value < 0;
        sawPositive = sawPositive || value > 0;
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawPositive);
}

TEST(Random, SmallRangeIsRoughlyUniform) {
    tb::Random random(2024);
    constexpr int kDraws = 60000;
    std::array<int, 6> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[static_cast<size_t>(random.Range(6))];
    for (int count : counts) {
        // The expected count is 10000 and the tolerance 500, so 9500 to 10500 passes.
        EXPECT_NEAR(count, kDraws / 6, kDraws / 6 / 20);  // within 5 %
    }
}

TEST(Random, FloatsStayInBounds) {
    tb::Random random(11);
    // Each starts at the opposite end, so the first draw already replaces them.
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        const float value = random.Value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);

        const float ranged = random.Range(-1.5f, 2.5f);
        ASSERT_GE(ranged, -1.5f);
        // The float range may return its upper bound, unlike the integer range and Value().
        ASSERT_LE(ranged, 2.5f);
    }
    // About 200 of the 20000 draws should fall in each outer hundredth.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
}

}  // namespace
