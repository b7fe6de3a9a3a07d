#include "platform/ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

using tb::Ease;
using tb::EaseValue;

const std::vector<Ease> kAllEases = {
    Ease::Linear,    Ease::InSine,      Ease::OutSine,    Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,   Ease::InOutQuad,   Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,   Ease::OutQuart,    Ease::InOutQuart, Ease::InExpo,     Ease::OutExpo,
    Ease::InOutExpo, Ease::InBack,      Ease::OutBack,    Ease::InOutBack,  Ease::InBounce,
    Ease::OutBounce, Ease::InOutBounce, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic};

// Reference values of the usual closed forms of each curve, two points per curve (one in each
// half, so both halves of the in-out forms are checked).
TEST(Ease, CurvesMatchTheirClosedForms) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.250000f},       {Ease::Linear, 0.8f, 0.800000f},
        {Ease::InSine, 0.25f, 0.076120f},       {Ease::InSine, 0.8f, 0.690983f},
        {Ease::OutSine, 0.25f, 0.382683f},      {Ease::OutSine, 0.8f, 0.951057f},
        {Ease::InOutSine, 0.25f, 0.146447f},    {Ease::InOutSine, 0.8f, 0.904508f},
        {Ease::InQuad, 0.25f, 0.062500f},       {Ease::InQuad, 0.8f, 0.640000f},
        {Ease::OutQuad, 0.25f, 0.437500f},      {Ease::OutQuad, 0.8f, 0.960000f},
        {Ease::InOutQuad, 0.25f, 0.125000f},    {Ease::InOutQuad, 0.8f, 0.920000f},
        {Ease::InCubic, 0.25f, 0.015625f},      {Ease::InCubic, 0.8f, 0.512000f},
        {Ease::OutCubic, 0.25f, 0.578125f},     {Ease::OutCubic, 0.8f, 0.992000f},
        {Ease::InOutCubic, 0.25f, 0.062500f},   {Ease::InOutCubic, 0.8f, 0.968000f},
        {Ease::InQuart, 0.25f, 0.003906f},      {Ease::InQuart, 0.8f, 0.409600f},
        {Ease::OutQuart, 0.25f, 0.683594f},     {Ease::OutQuart, 0.8f, 0.998400f},
        {Ease::InOutQuart, 0.25f, 0.031250f},   {Ease::InOutQuart, 0.8f, 0.987200f},
        {Ease::InExpo, 0.25f, 0.005524f},       {Ease::InExpo, 0.8f, 0.250000f},
        {Ease::OutExpo, 0.25f, 0.823223f},      {Ease::OutExpo, 0.8f, 0.996094f},
        {Ease::InOutExpo, 0.25f, 0.015625f},    {Ease::InOutExpo, 0.8f, 0.992188f},
        {Ease::InBack, 0.25f, -0.064137f},      {Ease::InBack, 0.8f, 0.294198f},
        {Ease::OutBack, 0.25f, 0.817410f},      {Ease::OutBack, 0.8f, 1.046451f},
        {Ease::InOutBack, 0.25f, -0.099682f},   {Ease::InOutBack, 0.8f, 1.092556f},
        {Ease::InBounce, 0.25f, 0.027344f},     {Ease::InBounce, 0.8f, 0.697500f},
        {Ease::OutBounce, 0.25f, 0.472656f},    {Ease::OutBounce, 0.8f, 0.940000f},
        {Ease::InOutBounce, 0.25f, 0.117188f},  {Ease::InOutBounce, 0.8f, 0.886250f},
        {Ease::InElastic, 0.25f, -0.005524f},   {Ease::InElastic, 0.8f, -0.125000f},
        {Ease::OutElastic, 0.25f, 0.911612f},   {Ease::OutElastic, 0.8f, 1.001953f},
        {Ease::InOutElastic, 0.25f, 0.011969f}, {Ease::InOutElastic, 0.8f, 1.003906f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " t " << c.t);
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 2e-5f);
    }
}

// Tweens land exactly on their end values only if every curve is exact at both ends; the
// exponential, back and elastic forms are not by formula alone.
TEST(Ease, EveryCurveIsExactAtBothEndsAndClampsOutside) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_EQ(EaseValue(ease, 0.f), 0.f);
        EXPECT_EQ(EaseValue(ease, 1.f), 1.f);
        EXPECT_EQ(EaseValue(ease, -0.5f), 0.f);
        EXPECT_EQ(EaseValue(ease, 1.5f), 1.f);
        // Close to the ends the value is close to the end: no jump in the last frame.
        EXPECT_NEAR(EaseValue(ease, 1e-4f), 0.f, 0.01f);
        EXPECT_NEAR(EaseValue(ease, 1 - 1e-4f), 1.f, 0.01f);
    }
}

TEST(Ease, OnlyBackAndElasticLeaveTheUnitRange) {
    auto range = [](Ease ease) {
        float lo = 0, hi = 1;
        for (int i = 0; i <= 1000; ++i) {
            float v = EaseValue(ease, i / 1000.f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return std::pair{lo, hi};
    };
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(static_cast<int>(ease));
        auto [lo, hi] = range(ease);
        const bool overshoots = ease == Ease::InBack || ease == Ease::OutBack ||
                                ease == Ease::InOutBack || ease == Ease::InElastic ||
                                ease == Ease::OutElastic || ease == Ease::InOutElastic;
        if (overshoots)
            EXPECT_TRUE(lo < -0.01f || hi > 1.01f);
        else
            EXPECT_TRUE(lo >= 0.f && hi <= 1.f);
    }
    EXPECT_LT(range(Ease::InBack).first, -0.05f);   // pulls back first
    EXPECT_GT(range(Ease::OutBack).second, 1.05f);  // overshoots, then settles
}

}  // namespace

namespace {

// The curve chosen once per tween must give the very bits of EaseValue, at the ends, outside
// them and everywhere between; an unknown ease is linear for both.
TEST(Ease, EachCurvesFunctionGivesTheBitsOfEaseValue) {
    std::vector<float> ts = {-1.f,  -0.f,      0.f,
                             1e-7f, 0.5f,      1.f,
                             1.5f,  1 - 1e-7f, std::numeric_limits<float>::quiet_NaN()};
    for (int i = 1; i < 1000; ++i)
        ts.push_back(static_cast<float>(i) / 1000);
    std::vector<Ease> eases = kAllEases;
    eases.push_back(static_cast<Ease>(200));
    for (Ease ease : eases) {
        const tb::EaseFunction curve = tb::EaseFunctionOf(ease);
        ASSERT_NE(curve, nullptr);
        for (float t : ts) {
            const float a = curve(t), b = EaseValue(ease, t);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
                << "ease " << static_cast<int>(ease) << " at " << t << ": " << a << " vs " << b;
        }
    }
}

}  // namespace
