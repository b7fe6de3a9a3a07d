#include "platform/ease.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "platform/math.h"

namespace tb {
namespace {

constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticPeriod = 2 * kPi / 3;
constexpr float kElasticPeriodInOut = 2 * kPi / 4.5f;

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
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

// The "in" form of a curve mirrored in time and value, and the "in-out" form made of the "in"
// form's two halves.
template <class In>
float MirrorOut(In in, float t) {
    return 1 - in(1 - t);
}
template <class In>
float HalfAndHalf(In in, float t) {
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float InQuad(float t) {
    return t * t;
}
float InCubic(float t) {
    return t * t * t;
}
float InQuart(float t) {
    return t * t * t * t;
}
float InExpo(float t) {
    return std::pow(2.f, 10 * t - 10);
}
float InBack(float t) {
    return (kBack + 1) * t * t * t - kBack * t * t;
}
float InBackInOut(float t) {
    return (kBackInOut + 1) * t * t * t - kBackInOut * t * t;
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}
float InElastic(float t) {
    return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * kElasticPeriod);
}
float InOutElastic(float t) {
    // A tighter spring than the one-sided curves, shifted so both halves meet at 0.5.
    float s = std::sin((20 * t - 11.125f) * kElasticPeriodInOut);
    return t < 0.5f ? -std::pow(2.f, 20 * t - 10) * s / 2 : std::pow(2.f, -20 * t + 10) * s / 2 + 1;
}

// The curve itself between the two ends, the same code for EaseValue and for the function of
// each ease, so that both give the same bits.
[[gnu::always_inline]] inline float Curve(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return InSine(t);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(kPi * t)) / 2;
        case Ease::InQuad:
            return InQuad(t);
        case Ease::OutQuad:
            return MirrorOut(InQuad, t);
        case Ease::InOutQuad:
            return HalfAndHalf(InQuad, t);
        case Ease::InCubic:
            return InCubic(t);
        case Ease::OutCubic:
            return MirrorOut(InCubic, t);
        case Ease::InOutCubic:
            return HalfAndHalf(InCubic, t);
        case Ease::InQuart:
            return InQuart(t);
        case Ease::OutQuart:
            return MirrorOut(InQuart, t);
        case Ease::InOutQuart:
            return HalfAndHalf(InQuart, t);
        case Ease::InExpo:
            return InExpo(t);
        case Ease::OutExpo:
            return MirrorOut(InExpo, t);
        case Ease::InOutExpo:
            return HalfAndHalf(InExpo, t);
        case Ease::InBack:
            return InBack(t);
        case Ease::OutBack:
            return MirrorOut(InBack, t);
        case Ease::InOutBack:
            return HalfAndHalf(InBackInOut, t);
        case Ease::InBounce:
            return InBounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return HalfAndHalf(InBounce, t);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return MirrorOut(InElastic, t);
        case Ease::InOutElastic:
            return InOutElastic(t);
    }
    return t;
}

template <Ease E>
float EaseAt(float t) {
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return Curve(E, t);
}

template <size_t... I>
constexpr std::array<EaseFunction, sizeof...(I)> MakeTable(std::index_sequence<I...>) {
    return {&EaseAt<static_cast<Ease>(I)>...};
}

constexpr size_t kEaseCount = static_cast<size_t>(Ease::InOutElastic) + 1;
constexpr auto kEaseTable = MakeTable(std::make_index_sequence<kEaseCount>{});

}  // namespace

float EaseValue(Ease ease, float t) {
    // The ends are exact by definition; the formulas of Expo, Back and Elastic only come close.
    if (!(t > 0)) return 0;  // also catches NaN
    if (t >= 1) return 1;
    return Curve(ease, t);
}

EaseFunction EaseFunctionOf(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    // An ease beyond the known ones is linear, as EaseValue treats it.
    return index < kEaseCount ? kEaseTable[index] : &EaseAt<Ease::Linear>;
}

}  // namespace tb
