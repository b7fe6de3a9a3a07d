#pragma once
// Timed strikes that fire a breaker on a cell with an animation: the in-game boosters use them.
#include <cstdint>
#include <string_view>

class Grid;
namespace tb {
class SkeletonAnimation;
}

class ComboController {
  public:
    enum class BoosterType : int32_t {
        BREAKER = 0,         // hits the one cell
        COLUMN_BREAKER = 1,  // hits the cell, then clears its column
        ROW_BREAKER = 2,     // hits the cell, then clears its row
    };

    static constexpr std::string_view animationName = "animation";
    static constexpr float breakerAniamationTime = 0.5f;
    static constexpr float columnBreakerAniamationTime = 0.7f;
    static constexpr float rowBreakerlAniamationTime = 1.0f;
    // The row strike's animation travels to this x while it plays.
    static constexpr float kRowStrikeTargetX = 2.55f;
    // Extra time after the strike's animation before it counts as over.
    static constexpr float kStrikeTail = 0.3f;

    // Starts the strike of `boosterType` on `grid`, played by `skeleton` when given. False, and
    // nothing happens, when the cell is missing or a hole, has no piece, or its piece is moving
    // or already clearing. On success `time` is how long the strike takes in all.
    static bool ActiveCombo(BoosterType boosterType, Grid* grid, tb::SkeletonAnimation* skeleton,
                            float& time);
};
