/*
 * Plays a booster's animation on a cell and lets the strike land halfway through it. ActiveCombo
 * checks the cell, starts the animation and leaves the hit to a timer owned by the cell's node, so
 * the caller gets the total duration back before anything has been hit.
 */
#include "modes/combo_controller.h"

#include <memory>

#include "board/grid.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace {

float AnimationTime(ComboController::BoosterType type) {
    switch (type) {
        case ComboController::BoosterType::COLUMN_BREAKER:
            return ComboController::columnBreakerAniamationTime;
        case ComboController::BoosterType::ROW_BREAKER:
            return ComboController::rowBreakerlAniamationTime;
        // Shares the final return, which also covers a value outside the enum.
        case ComboController::BoosterType::BREAKER:
            break;
    }
    return ComboController::breakerAniamationTime;
}

MapController* Board() {
    GamePlayController* flow = GamePlayController::gamePlayController;
    return flow ? flow->mapController : nullptr;
}

}  // namespace

bool ComboController::ActiveCombo(BoosterType boosterType, Grid* grid,
                                  tb::SkeletonAnimation* skeleton, float& time) {
    if (!grid || grid->IsNull() || !grid->tile) return false;
    if (grid->tile->isMoving || grid->tile->isOnClearingProcess) return false;
    if (!grid->IsAwake()) return false;
    tb::Engine& engine = grid->engine();

    // Without a skeleton t stays 0: the hit is due at once and the reported time is just the 0.3 s
    // tail.
    float t = 0;
    if (skeleton) {
        t = AnimationTime(boosterType);
        skeleton->SetAnimation(0, std::string(animationName), false);
        if (boosterType == BoosterType::ROW_BREAKER) {
            if (tb::Node* holder = skeleton->node().parent()) {
                const tb::Vec3 at = holder->WorldPosition();
                // The holder moves rather than the skeleton, keeping its height. The move takes
                // 0.9 s of the 1.0 s animation.
                engine.tweens()
                    .Move(*holder, {kRowStrikeTargetX, at.y, 0}, t - 0.1f)
                    .SetEase(tb::Ease::InBack);
            }
        }
    }

    // The skeleton may go before the strike lands; only a live one is touched then.
    std::weak_ptr<const void> skeletonLife;
    if (skeleton) skeletonLife = skeleton->node().LifeToken();
    engine.timers().After(
        t * 0.5f,
        [boosterType, grid, skeleton, skeletonLife, t] {
            // Board and tile are looked up again at the landing, since either may have gone by
            // then. The column or row is cleared even if the cell has become empty.
            if (MapController* map = Board())
                if (grid->tile) map->ExecuteTile(grid->tile, grid, false, false);
            if (boosterType == BoosterType::COLUMN_BREAKER) ColumnBreaker::Activate(grid, true, 1);
            if (boosterType == BoosterType::ROW_BREAKER) RowBreaker::Activate(grid, true, 1);
            if (skeleton && !skeletonLife.expired()) {
                // Counted from the landing: for a column 0.35 s plus 1.0 s after the start.
                skeleton->engine().timers().After(
                    t + kStrikeTail, [skeleton] { skeleton->ClearTrack(0); }, &skeleton->node());
            }
        },
        &grid->node());

    time = t + kStrikeTail;
    return true;
}
