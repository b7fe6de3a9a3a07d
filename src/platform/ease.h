#pragma once
// Easing curves: how a tween's progress (0..1 in time) maps to its progress in value.
#include <cstdint>

namespace tb {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,   // pulls back below 0 before leaving
    OutBack,  // overshoots past 1 and settles
    InOutBack,
    InBounce,
    OutBounce,  // lands and bounces, like a dropped dialog
    InOutBounce,
    InElastic,   // springs around 0 before leaving
    OutElastic,  // springs around 1 before settling
    InOutElastic,
};

// Eased value of t (clamped to 0..1). Every curve gives exactly 0 at 0 and exactly 1 at 1, so a
// tween that ends lands exactly on its end value; Back and Elastic leave 0..1 in between.
float EaseValue(Ease ease, float t);

// The same curve as a plain function, chosen once for callers that ease many times: for every t,
// EaseFunctionOf(ease)(t) gives the very bits of EaseValue(ease, t).
using EaseFunction = float (*)(float);
EaseFunction EaseFunctionOf(Ease ease);

}  // namespace tb
