// The reshuffle's bottle. Each step schedules its animation to start after a delay and returns at
// once with how long that animation lasts, so the caller can chain the steps on the clock.
#include "engine/no_more_move_bottle.h"

#include <cmath>
#include <functional>

#include "board/grid.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

// The bottle's way in and its way out both take this long, and when there is no bottleBase to move
// a timer waits the same time, so a chain built on the results keeps its rhythm.
constexpr float kShowTime = 0.5f;
constexpr float kCapTime = 0.2f;
constexpr float kCapTurnTime = 0.1f;
constexpr float kCapOpenAngle = -60.f;
// Reported length of the shake. It is a constant of its own, not a sum of the lean and swing times
// below, so changing those means checking that they still fit in it.
constexpr float kShakeTime = 1.0f;
constexpr float kShakeLeanTime = 0.2f;
constexpr float kShakeSwingTime = 0.1f;
constexpr int kShakeSwings = 3;
constexpr float kShakeAngle = 30.f;
constexpr float kReturnTime = 1.0f;
constexpr float kJoltTime = 0.1f;
constexpr int kJoltPlays = 2;
constexpr float kLandTime = 0.1f;
constexpr float kFlightTimePerUnit = 0.75f * 0.2f;
// Where the open cap rests beside the bottle's mouth, in the bottle's space.
constexpr tb::Vec3 kCapAside{1.5f, 0.5f, 0.f};
// Sorting order of a piece's picture while it is inside the bottle, and on the board.
constexpr int kInsideOrder = 2;
constexpr int kBoardOrder = 0;

// A local position is measured in the parent's space, so the parent does the conversion; a node
// without a parent is already in world coordinates.
tb::Vec3 ToWorld(const tb::Node& node, tb::Vec3 local) {
    return node.parent() != nullptr ? node.parent()->TransformPoint(local) : local;
}

// The picture is taken to be the piece's first child; a piece without children is left as it is.
void SetPictureOrder(Tile* tile, int order) {
    if (tb::Node* picture = tile->node().Child(0)) picture->sortingOrder = order;
}

// Runs `fn` after `delay` seconds on the clock, or at once when there is no delay.
void Schedule(NoMoreMoveBottle& bottle, float delay, std::function<void()> fn) {
    // Without a delay fn has run before this returns. Otherwise it outlives the call, so the
    // steps' lambdas capture their locals by value.
    if (delay <= 0.f) {
        fn();
        return;
    }
    bottle.engine().timers().After(delay, std::move(fn), &bottle.node());
}

// The cap's way between the closed and the open position, in the bottle's space.
void MoveCap(NoMoreMoveBottle& bottle, tb::Vec3 from, tb::Vec3 to, float angle) {
    tb::Node* cap = bottle.bottleCap;
    if (cap == nullptr) return;
    // The path bends through the mouth. topPoint's local position is converted with the cap's
    // parent, so the two must share a parent. Without topPoint the middle point is the start and
    // the cap goes straight.
    const tb::Vec3 mouth = bottle.topPoint != nullptr ? bottle.topPoint->localPosition : from;
    bottle.engine().tweens().MovePath(*cap, ToWorld(*cap, from), ToWorld(*cap, mouth),
                                      ToWorld(*cap, to), kCapTime);
    // The turn starts halfway along the path, at 0.1 s, and lasts 0.1 s, so it ends together with
    // the 0.2 s move.
    bottle.engine().timers().After(
        kCapTime / 2.f,
        [&bottle, angle] {
            if (bottle.bottleCap != nullptr) {
                bottle.engine().tweens().Rotate(*bottle.bottleCap, {0, 0, angle}, kCapTurnTime);
            }
        },
        &bottle.node());
}

}  // namespace

float NoMoreMoveBottle::ShowBottle(float delayTime) {
    // Set at the call and not after the delay, so the bottle already counts as busy while it
    // waits; HideBottle clears it once the bottle is gone.
    animating = true;
    Schedule(*this, delayTime, [this] {
        // The middle part changes layer only after the arrival: with the default of 0.1 s that is
        // 0.6 s after the move began.
        const auto intoTileLayer = [this] {
            engine().timers().After(
                changeLayerToTileTime,
                [this] {
                    if (midleBottle != nullptr) midleBottle->sortingLayer = tileLayerName;
                },
                &node());
        };
        if (bottleBase == nullptr) {
            engine().timers().After(kShowTime, intoTileLayer, &node());
            return;
        }
        // The jump to the origin comes before the target is read, so without a showupPoint the
        // bottle simply stays there for the move's length.
        if (originPoint != nullptr) bottleBase->SetWorldPosition(originPoint->WorldPosition());
        const tb::Vec3 target =
            showupPoint != nullptr ? showupPoint->WorldPosition() : bottleBase->WorldPosition();
        engine().tweens().Move(*bottleBase, target, kShowTime).OnComplete(intoTileLayer);
    });
    return kShowTime;
}

float NoMoreMoveBottle::OpenCap(float delayTime) {
    Schedule(*this, delayTime, [this] { MoveCap(*this, {0, 0, 0}, kCapAside, kCapOpenAngle); });
    return kCapTime;
}

// Unlike the other steps, the result includes the delay. A piece 3 units across and 4 up from the
// bottom is 5 away and flies 0.75 s; with a delay of 0.2 the result is 0.95. A null piece adds no
// time.
float NoMoreMoveBottle::PutTileInBottle(Tile* tile, float delayTime) {
    if (tile == nullptr) return delayTime;
    // The whole route is measured now, since the flight time has to be returned at once; the piece
    // and the bottle should therefore stay put until the delay is over.
    const tb::Vec3 start = tile->node().WorldPosition();
    const tb::Vec3 mouth = topPoint != nullptr ? topPoint->WorldPosition() : start;
    const tb::Vec3 bottom = bottomPoint != nullptr ? bottomPoint->WorldPosition() : mouth;
    // Farther pieces take longer: 0.15 s per unit of distance on the board's plane.
    const float flight = kFlightTimePerUnit * std::hypot(bottom.x - start.x, bottom.y - start.y);
    tileList.push_back(tile);
    held_.emplace_back(tile);
    Schedule(*this, delayTime, [this, ref = PieceRef(tile), start, mouth, bottom, flight] {
        // The piece may have gone during the delay, so the reference is asked again instead of
        // trusting the raw pointer.
        Tile* piece = ref.get();
        if (piece == nullptr) return;
        SetPictureOrder(piece, kInsideOrder);
        engine().tweens().MovePath(piece->node(), start, mouth, bottom, flight);
    });
    return delayTime + flight;
}

float NoMoreMoveBottle::CloseCap(float delayTime) {
    Schedule(*this, delayTime, [this] { MoveCap(*this, kCapAside, {0, 0, 0}, 0.f); });
    return kCapTime;
}

float NoMoreMoveBottle::ActiveSwapping(float delayTime) {
    Schedule(*this, delayTime, [this] {
        if (SoundController::sound != nullptr) SoundController::sound->BlendedSound();
        if (bottleBase == nullptr) return;
        // Lean one way, swing back and forth, then stand up again.
        tb::Node* base = bottleBase;
        auto& tweens = engine().tweens();
        // Each rotation starts the next from its completion, so they never compete for the same
        // node. The inner lambdas outlive this one; tweens is a reference, so what they capture is
        // the engine's object, not a local.
        tweens.Rotate(*base, {0, 0, -kShakeAngle}, kShakeLeanTime).OnComplete([base, &tweens] {
            tweens.Rotate(*base, {0, 0, kShakeAngle}, kShakeSwingTime)
                .SetLoops(kShakeSwings, tb::LoopType::PingPong)
                .OnComplete([base, &tweens] {
                    tweens.Rotate(*base, {0, 0, 0}, kShakeLeanTime);
                });
        });
    });
    return kShakeTime;
}

float NoMoreMoveBottle::ReturnAllTilesToGrids(float delayTime) {
    Schedule(*this, delayTime, [this] {
        auto& tweens = engine().tweens();
        const tb::Vec3 mouth = topPoint != nullptr ? topPoint->WorldPosition() : tb::Vec3{};
        for (const PieceRef& ref : held_) {
            Tile* tile = ref.get();
            // Pieces that are gone, or have no cell to return to, are passed over and cause no
            // jolt.
            if (tile == nullptr || tile->grid == nullptr) continue;
            if (bottleBase != nullptr) {
                // The bottle jolts for every piece it pours out.
                tweens
                    .Move(*bottleBase, bottleBase->WorldPosition() + mouth * (1.f / 3.f), kJoltTime)
                    .SetLoops(kJoltPlays, tb::LoopType::PingPong);
            }
            tweens
                .MovePath(tile->node(), tile->node().WorldPosition(), mouth, tb::Vec3{0, 0, 0},
                          kReturnTime)
                .OnComplete([ref] {
                    // The cell is looked up on landing, not at launch, and the slide into its
                    // centre takes another 0.1 s beyond the returned time. The board order comes
                    // back only now, so the piece keeps its inside order during the flight.
                    Tile* piece = ref.get();
                    if (piece == nullptr) return;
                    if (piece->grid != nullptr) {
                        piece->grid->MoveTileToCenter(kLandTime, Tile::MoveFinishType::NO_ACTION);
                    }
                    SetPictureOrder(piece, kBoardOrder);
                });
        }
        // The lists can be emptied while the pieces still fly, because each completion holds its
        // own copy of the reference.
        tileList.clear();
        held_.clear();
        // Counted from the launch: at the default 0.9 s the layer changes 0.1 s before the flights
        // end.
        engine().timers().After(
            changeLayerToEffectTime,
            [this] {
                if (midleBottle != nullptr) midleBottle->sortingLayer = effectLayerName;
            },
            &node());
    });
    return kReturnTime;
}

float NoMoreMoveBottle::HideBottle(float delayTime) {
    Schedule(*this, delayTime, [this] {
        if (bottleBase == nullptr) {
            // With nothing to move, the timer still has to clear the flag, or the bottle would
            // stay busy for good.
            engine().timers().After(
                kShowTime, [this] { animating = false; }, &node());
            return;
        }
        if (showupPoint != nullptr) bottleBase->SetWorldPosition(showupPoint->WorldPosition());
        const tb::Vec3 target =
            originPoint != nullptr ? originPoint->WorldPosition() : bottleBase->WorldPosition();
        engine().tweens().Move(*bottleBase, target, kShowTime).OnComplete([this] {
            animating = false;
        });
    });
    return kShowTime;
}
