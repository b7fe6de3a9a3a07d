// How a piece travels onto its cell: falls, refills, portals, slides and swaps. Every movement
// animates the piece's local position and scale under its cell; the board model has already been
// changed by the caller.
#include <algorithm>
#include <cmath>
#include <functional>

#include "board/border_painter.h"
#include "board/game_constants.h"
#include "board/grid.h"
#include "pieces/piece_services.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

using Finish = Tile::MoveFinishType;

constexpr tb::Vec3 kCenter{0, 0, 0};

// A fifth of a cell pointing back to where the piece comes from: how far it dips past the centre.
tb::Vec3 MoveBackFrom(tb::Vec3 localPosition) {
    const tb::Vec3 flat{localPosition.x, localPosition.y, 0};
    const float length = flat.Length();
    if (length <= 0.f) return kCenter;
    return flat * (GameConstants::TILE_BOUNCE / length);
}

// The piece stretches along its fall.
tb::TweenId Stretch(tb::Engine& engine, tb::Node& piece) {
    const tb::Vec3 scale = piece.localScale;
    return engine.tweens()
        .Scale(piece,
               {scale.x * (1 - GameConstants::TILE_SCALE_DROP),
                scale.y * (1 + GameConstants::TILE_SCALE_DROP), 1},
               GameConstants::TIME_TILE_BOUNE)
        .id();
}

// Heights in world units of the frame's inner edge above and below the cell whose centre is at
// `cellLocal` in `grid`'s own coordinates: where a piece entering by that cell comes into view.
float EdgeAbove(const Grid& grid, tb::Vec3 cellLocal) {
    return grid.node().TransformPoint(cellLocal + tb::Vec3{0, BorderData::FRAME_INNER_EDGE, 0}).y;
}
float EdgeBelow(const Grid& grid, tb::Vec3 cellLocal) {
    return grid.node().TransformPoint(cellLocal - tb::Vec3{0, BorderData::FRAME_INNER_EDGE, 0}).y;
}

void ScheduleDropSound(tb::Engine& engine, tb::Node& piece, float fallTime) {
    engine.timers().After(
        fallTime - 0.1f,
        [] {
            if (SoundController::sound) SoundController::sound->dropSoundPlay();
        },
        &piece);
}

// Shared start of every movement: the piece is marked moving, whatever movement it had is
// dropped, and the cell joins the cells the game flow waits for. Returns the engine, or nullptr
// when there is nothing to move.
tb::Engine* BeginMovement(Grid& grid) {
    Tile* piece = grid.tile;
    if (!piece) return nullptr;
    tb::Engine* engine = piece_services::EngineOf(piece->node());
    if (!engine) return nullptr;
    piece->isMoving = true;
    piece->CancelMoveAction();
    if (piece->movingTimer) engine->timers().Cancel(piece->movingTimer);
    piece->movingTimer = 0;
    piece->node().SetActive(true);
    if (MapController* map = piece_services::Map()) {
        auto& list = map->processingGrids;
        if (std::find(list.begin(), list.end(), &grid) == list.end()) list.push_back(&grid);
    }
    return engine;
}

// isMoving ends on its own clock, independently of how the arrival is reported.
void EndMovingAfter(tb::Engine& engine, Tile* piece, float seconds) {
    piece->movingTimer = engine.timers().After(
        seconds,
        [piece] {
            piece->isMoving = false;
            piece->movingTimer = 0;
        },
        &piece->node());
}

// The arrival of a falling piece: it dips a fifth of a cell past the centre and back, squashes
// and recovers, and reports its arrival at once.
void Land(Grid& grid, tb::Engine& engine, Tile* piece, tb::Vec3 moveback, tb::TweenId stretch) {
    tb::Node& node = piece->node();
    node.clip.reset();
    engine.tweens().Cancel(stretch);
    piece->moveAction = engine.tweens()
                            .MoveLocal(node, kCenter - moveback, GameConstants::TIME_TILE_BOUNE)
                            .SetLoops(2, tb::LoopType::PingPong)
                            .OnComplete([piece] { piece->moveAction = 0; })
                            .id();
    const tb::Vec3 scale = node.localScale;
    tb::Node* target = &node;
    tb::Engine* eng = &engine;
    engine.tweens()
        .Scale(node,
               {scale.x * (1 + GameConstants::TILE_SCALE_BOUNCE),
                scale.y * (1 - GameConstants::TILE_SCALE_BOUNCE), 1},
               GameConstants::TIME_TILE_BOUNE)
        .OnComplete([eng, target] {
            eng->tweens().Scale(*target, tb::Vec3::One(), GameConstants::TIME_TILE_BOUNE);
        });
    grid.FinishMoving(false);
}

}  // namespace

float Grid::MoveTileToCenter(float time, Tile::MoveFinishType finishType) {
    tb::Engine* engine = BeginMovement(*this);
    if (!engine) return 0.f;
    Tile* piece = tile;
    tb::Node& node = piece->node();
    // Moves within the board are never hidden.
    node.clip.reset();

    tb::Tween move;
    if (finishType == Finish::BOUNCE) {
        const tb::TweenId stretch = Stretch(*engine, node);
        const tb::Vec3 moveback = MoveBackFrom(node.localPosition);
        move = engine->tweens().MoveLocal(node, kCenter, time).SetEase(tb::Ease::Linear);
        move.OnComplete([this, engine, piece, moveback, stretch] {
            piece->moveAction = 0;
            Land(*this, *engine, piece, moveback, stretch);
        });
    } else if (finishType == Finish::NO_ACTION_DIAGONAL) {
        move = engine->tweens().MoveLocal(node, kCenter, time).SetEase(tb::Ease::OutSine);
        move.OnComplete([this, piece] {
            piece->moveAction = 0;
            FinishMoving(false);
        });
    } else {
        const bool swapping = finishType == Finish::SWAP;
        move = engine->tweens().MoveLocal(node, kCenter, time).SetEase(tb::Ease::Linear);
        move.OnComplete([this, piece, swapping] {
            piece->moveAction = 0;
            FinishMoving(swapping);
        });
    }
    piece->moveAction = move.id();
    EndMovingAfter(*engine, piece, time + GameConstants::TIME_FINISH_MOVING_ANIMATION);
    return GameConstants::TIME_FINISH_MOVING_ANIMATION;
}

float Grid::MoveTileFromSpawner(tb::Vec3 spawnerPosition, float timeToMoveToSpawner,
                                float timeToMoveCenterGrid, Tile::MoveFinishType finishType,
                                bool isSoundDrop) {
    tb::Engine* engine = BeginMovement(*this);
    if (!engine) return 0.f;
    Tile* piece = tile;
    tb::Node& node = piece->node();
    const bool bounce = finishType == Finish::BOUNCE;
    const float wait = std::max(timeToMoveToSpawner, 0.f);

    // The piece waits out of sight at the entry point above the spawner until its turn comes;
    // the wait and the fall run on one tween so that the pieces of a refill land together.
    node.localPosition = spawnerPosition;
    // It comes into view from under the frame on top of the spawner, never over it.
    node.clip = tb::ClipRect::Below(EdgeAbove(*this, spawnerPosition - tb::Vec3{0, 1, 0}));
    if (wait > 0.f) {
        node.SetActive(false);
        piece->moveTimer = engine->timers().After(
            wait,
            [piece] {
                piece->moveTimer = 0;
                piece->node().SetActive(true);
            },
            &node);
    }
    tb::TweenId stretch = 0;
    if (bounce) {
        const tb::Vec3 scale = node.localScale;
        stretch = engine->tweens()
                      .Scale(node,
                             {scale.x * (1 - GameConstants::TILE_SCALE_DROP),
                              scale.y * (1 + GameConstants::TILE_SCALE_DROP), 1},
                             GameConstants::TIME_TILE_BOUNE)
                      .SetDelay(wait)
                      .id();
    }
    const tb::Vec3 moveback = bounce ? MoveBackFrom(spawnerPosition) : kCenter;
    if (isSoundDrop) ScheduleDropSound(*engine, node, wait + timeToMoveCenterGrid);
    piece->moveAction = engine->tweens()
                            .MoveLocal(node, kCenter, timeToMoveCenterGrid)
                            .SetDelay(wait)
                            .SetFrom(spawnerPosition)
                            .SetEase(tb::Ease::Linear)
                            .OnComplete([this, engine, piece, bounce, moveback, stretch] {
                                piece->moveAction = 0;
                                if (bounce) {
                                    Land(*this, *engine, piece, moveback, stretch);
                                } else {
                                    piece->node().clip.reset();
                                    FinishMoving(false);
                                }
                            })
                            .id();
    EndMovingAfter(*engine, piece, wait + timeToMoveCenterGrid);
    return 0.f;
}

float Grid::MoveTileThroughPortal(tb::Vec3 portalInPosition, tb::Vec3 portalOutPosition,
                                  float timeToInPortal, float timeToMoveCenterGrid,
                                  Tile::MoveFinishType finishType, bool isSoundDrop) {
    tb::Engine* engine = BeginMovement(*this);
    if (!engine) return 0.f;
    Tile* piece = tile;
    tb::Node& node = piece->node();
    const bool bounce = finishType == Finish::BOUNCE;
    const tb::TweenId stretch = bounce ? Stretch(*engine, node) : 0;
    const tb::Vec3 moveback = bounce ? MoveBackFrom(portalOutPosition) : kCenter;
    const float toInlet = std::max(timeToInPortal, 0.f);
    const float toCenter = std::max(timeToMoveCenterGrid, 0.f);
    const float total = toInlet + toCenter;
    if (isSoundDrop) ScheduleDropSound(*engine, node, total);

    // Both legs run on one clock: into the inlet, then out of the outlet down to the centre. The
    // piece sinks out of sight under the frame below the inlet (keeping whatever hid it on its
    // way in) and comes into view again from under the frame above the outlet.
    const tb::Vec3 start = node.localPosition;
    tb::Node* moving = &node;
    const tb::ClipRect intoInlet =
        tb::ClipRect::Above(EdgeBelow(*this, portalInPosition + tb::Vec3{0, 1, 0}))
            .Intersect(node.clip.value_or(tb::ClipRect{}));
    const tb::ClipRect outOfOutlet =
        tb::ClipRect::Below(EdgeAbove(*this, portalOutPosition - tb::Vec3{0, 1, 0}));
    node.clip = toInlet > 0.f ? intoInlet : outOfOutlet;
    auto place = [moving, start, portalInPosition, portalOutPosition, toInlet, toCenter, total,
                  intoInlet, outOfOutlet](float progress) {
        const float elapsed = progress * total;
        moving->clip = elapsed < toInlet ? intoInlet : outOfOutlet;
        if (elapsed < toInlet) {
            moving->localPosition = tb::Lerp(start, portalInPosition, elapsed / toInlet);
        } else if (toCenter > 0.f) {
            const float t = std::min((elapsed - toInlet) / toCenter, 1.f);
            moving->localPosition = tb::Lerp(portalOutPosition, kCenter, t);
        } else {
            moving->localPosition = kCenter;
        }
    };
    piece->moveAction = engine->tweens()
                            .Value(0.f, 1.f, total, place, &node)
                            .SetEase(tb::Ease::Linear)
                            .OnComplete([this, engine, piece, bounce, moveback, stretch] {
                                piece->moveAction = 0;
                                piece->node().localPosition = kCenter;
                                if (bounce) {
                                    Land(*this, *engine, piece, moveback, stretch);
                                } else {
                                    piece->node().clip.reset();
                                    FinishMoving(false);
                                }
                            })
                            .id();
    EndMovingAfter(*engine, piece, total);
    return 0.f;
}

void Grid::FinishMoving(bool swapping) {
    MapController* map = piece_services::Map();
    if (map) {
        auto drop = [this](std::vector<Grid*>& list) {
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        };
        drop(map->processingGrids);
        drop(map->emptyGrids);
    }
    if (!swapping) {
        if (GamePlayController* flow = piece_services::Flow()) flow->OnTileFinishedMoving();
    }
}

std::span<const Grid::Direction> Grid::GetDroppableDiagonalDirections(Direction dir) {
    // Fixed tables: asked for every falling piece, so nothing is built per call.
    static constexpr Direction kBottomLeft[] = {LEFT, BOTTOM};
    static constexpr Direction kBottom[] = {BOTTOM_LEFT, BOTTOM_RIGHT};
    static constexpr Direction kBottomRight[] = {RIGHT, BOTTOM};
    static constexpr Direction kLeft[] = {TOP_LEFT, BOTTOM_LEFT};
    static constexpr Direction kRight[] = {TOP_RIGHT, BOTTOM_RIGHT};
    static constexpr Direction kTopLeft[] = {LEFT, TOP};
    static constexpr Direction kTop[] = {TOP_LEFT, TOP_RIGHT};
    static constexpr Direction kTopRight[] = {RIGHT, TOP};
    switch (dir) {
        case BOTTOM_LEFT:
            return kBottomLeft;
        case BOTTOM:
            return kBottom;
        case BOTTOM_RIGHT:
            return kBottomRight;
        case LEFT:
            return kLeft;
        case RIGHT:
            return kRight;
        case TOP_LEFT:
            return kTopLeft;
        case TOP:
            return kTop;
        case TOP_RIGHT:
            return kTopRight;
        default:
            return {};
    }
}
