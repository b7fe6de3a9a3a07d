// The board owner's match side: turning a matched piece into a special piece, executing pieces,
// the idle hint and the reshuffle of a board without moves.
#include <algorithm>

#include "board/game_constants.h"
#include "board/map_utilities.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/no_more_move_bottle.h"
#include "modes/count_star_level.h"
#include "pieces/special_pieces.h"
#include "platform/engine.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace {

using TileType = TileData::TileType;

// Points for executing a chestnut or a special piece.
constexpr int kPointsSpecialExecuted = 115;

// Reshuffle timing: the pieces enter the bottle this far apart, and the flow resumes one swap
// time after the bottle has gone.
constexpr float kBottleEntryStagger = 0.005f;
constexpr float kResumeAfterReshuffle = GameConstants::SPEED_SWAP_TILE;

// The controller wired to the board wins over the static instance. Both can be null, so callers
// test the result before using it.
GamePlayController* FlowOf(const MapController& controller) {
    return controller.gamePlayController != nullptr ? controller.gamePlayController
                                                    : GamePlayController::gamePlayController;
}

// The special piece a line match leaves, or empty for none; `upgraded` tells whether the match
// counts as an upgrade even without a new piece.
struct LineUpgrade {
    bool upgraded = false;
    bool hasType = false;
    // Read only when hasType is set; otherwise the default stands and no piece is built from it.
    TileType type = TileType::match_object;
};

// A direction that is neither vertical nor horizontal fails both helpers, which is how
// ChooseLineUpgrade passes from the swap direction to the match direction.
bool IsVertical(Grid::Direction dir) {
    return dir == Grid::TOP || dir == Grid::BOTTOM;
}
bool IsHorizontal(Grid::Direction dir) {
    return dir == Grid::LEFT || dir == Grid::RIGHT;
}

// The order of the tests is the priority: length first, then the number of directions, then the
// orientation of a plain line.
LineUpgrade ChooseLineUpgrade(int lengthCount, int dirCount, Grid::Direction swapDirection,
                              Grid::Direction matchDirection) {
    // Length outranks crossing: lengthCount 4 with dirCount 1 gives a rainbow, and 4 with dirCount
    // 2 gives a magnet, not the bomb_breaker chosen below.
    if (lengthCount >= 4) {
        return {true, true, dirCount < 2 ? TileType::rainbow : TileType::magnet};
    }
    // From here lengthCount is at most 3, and a crossing wins over a breaker: 3 with dirCount 2
    // gives a bomb_breaker.
    if (dirCount == 2) return {true, true, TileType::bomb_breaker};
    if (dirCount >= 3) return {true, true, TileType::x_breaker};
    if (lengthCount == 3) {
        // A swap makes the breaker along the swap; a cascade makes it across the line.
        if (IsVertical(swapDirection)) return {true, true, TileType::column_breaker};
        if (IsHorizontal(swapDirection)) return {true, true, TileType::row_breaker};
        if (IsVertical(matchDirection)) return {true, true, TileType::row_breaker};
        if (IsHorizontal(matchDirection)) return {true, true, TileType::column_breaker};
        // With no usable direction the match still counts as an upgrade, but the piece keeps its
        // type.
        return {true, false, TileType::match_object};
    }
    return {};
}

// HasPieceToDeal in the flow code tests the same four flags to decide whether a reshuffle is
// worthwhile, so a change here belongs there too.
bool IsPlainPiece(const Tile* tile) {
    return tile != nullptr && tile->isHit && tile->isSwappable && tile->isDroppable &&
           !tile->isSpecialActivable;
}

}  // namespace

// Handles two kinds of piece, coconut_1 and match_object; other types return false untouched. A
// true result does not promise a new piece, only that the match counted as an upgrade.
bool MapController::UpgradeTile(Tile* tile, int lengthCount, int dirCount,
                                Grid::Direction swapDirection, Grid::Direction matchDirection,
                                const std::vector<Grid*>& matchedList, bool matched2x2) {
    if (tile == nullptr) return false;

    if (tile->Type() == TileType::coconut_1) {
        tile->TransformInto(TileData(TileType::coconut_2, TileData::TileModifierType::none,
                                     TileData::TileColor::blue, 0));
        const size_t n = matchedList.size();
        // The minimum of 4 also keeps the unsigned n - 2 below from wrapping.
        if (n >= 4 && tile->grid != nullptr) {
            // The coconuts touching this one, one after another, grow with it.
            std::vector<Grid*> group{tile->grid};
            // The group counts this tile's own cell and stops at n - 2. With n = 5 it grows to at
            // most 3 cells, so two neighbours upgrade, and only indices 0 to 3 are looked at. The
            // list is walked once, so a cell that touches only a member added later is passed
            // over.
            for (size_t i = 0; group.size() < n - 2 && i < n - 1; ++i) {
                Grid* cell = matchedList[i];
                if (cell == nullptr || std::find(group.begin(), group.end(), cell) != group.end()) {
                    continue;
                }
                const bool touches = std::any_of(group.begin(), group.end(), [cell](Grid* member) {
                    return cell->CheckIsAdjacent(member);
                });
                Tile* piece = cell->GetTile();
                // A cell skipped here does not join the group, so it cannot link further cells to
                // it either.
                if (!touches || piece == nullptr || piece->isTransforming) continue;
                group.push_back(cell);
                piece->OnUpgrade();
            }
        }
        return true;
    }

    if (tile->Type() != TileType::match_object) return false;
    tile->OnUpgrade();
    // Read after OnUpgrade, so a piece that is special-activable by then keeps its form and
    // reports no upgrade.
    if (tile->isSpecialActivable) return false;

    // A square match takes precedence over the line rules. It reports true even when no random
    // target is found, in which case nothing is transformed.
    if (matched2x2) {
        Tile* target = MapUtilities::GetRandomTileFromList(gridList, engine().random());
        if (target != nullptr) Rocket::TransformProcess(tile, target, TileType::x_rainbow);
        return true;
    }

    const LineUpgrade choice =
        ChooseLineUpgrade(lengthCount, dirCount, swapDirection, matchDirection);
    if (choice.hasType) tile->TransformInto(TileData(choice.type, tile->Color()));
    return choice.upgraded;
}

void MapController::ExecuteTile(Tile* tile, Grid* effectGrid, bool ignoreEffect,
                                bool affectNearby) {
    if (tile == nullptr) return;
    // Taken before any damage, because the bookkeeping at the end needs the cell whatever has
    // become of the piece.
    Grid* cell = tile->grid;

    if (ignoreEffect || cell == nullptr) {
        if (cell != nullptr) cell->Damage(affectNearby);
    } else {
        // Copied before Damage runs, so the effect fired below is the one of the piece as it was
        // when execution began.
        const TileType type = tile->Type();
        switch (type) {
            case TileType::hatde:
                if (countStar != nullptr) countStar->CountStar(kPointsSpecialExecuted);
                // A chestnut reaches its neighbours exactly when the caller asked it not to.
                if (!cell->IsNull()) cell->Damage(!affectNearby);
                break;
            case TileType::row_breaker:
            case TileType::column_breaker:
            case TileType::bomb_breaker:
            case TileType::rainbow:
            case TileType::x_breaker:
            case TileType::x_rainbow:
            case TileType::bomb_rainbow: {
                if (countStar != nullptr) countStar->CountStar(kPointsSpecialExecuted);
                if (!cell->IsNull()) cell->Damage(affectNearby);
                // The piece's own cell is already damaged and the points counted; without a usable
                // effectGrid only the effect is left out. The effect starts from effectGrid, which
                // may differ from the piece's cell.
                if (effectGrid == nullptr || effectGrid->IsNull()) break;
                switch (type) {
                    case TileType::row_breaker:
                        RowBreaker::Activate(effectGrid, true, 1);
                        break;
                    case TileType::column_breaker:
                        ColumnBreaker::Activate(effectGrid, true, 1);
                        break;
                    case TileType::bomb_breaker:
                        BombBreaker::Activate(effectGrid);
                        break;
                    case TileType::rainbow:
                        Rainbow::Activate(effectGrid);
                        break;
                    case TileType::x_breaker:
                        XBreaker::Activate(effectGrid);
                        break;
                    case TileType::x_rainbow:
                        XRainbow::Activate(effectGrid);
                        break;
                    // Only bomb_rainbow reaches this default, since the outer case list admits
                    // seven types and six are named here. A type added to the outer list needs its
                    // own case, or it would fire as a bomb_rainbow.
                    default:
                        BombRainbow::Activate(effectGrid);
                        break;
                }
                break;
            }
            default:
                // Every other piece, the magnet included, is only damaged.
                cell->Damage(affectNearby);
                break;
        }
    }

    // ReserveForPlay makes room for one entry per cell, and this search keeps a cell executed
    // twice from being listed twice.
    if (cell != nullptr &&
        std::find(emptyGrids.begin(), emptyGrids.end(), cell) == emptyGrids.end()) {
        emptyGrids.push_back(cell);
    }
}

// Only records the pair; a null cell clears its side. Run HideHelp before replacing a hint that is
// swaying, since it stops the tweens and recentres the tiles these pointers name.
void MapController::SetHelpGrid(Grid* grid, Grid* swapGrid) {
    helpTile1 = grid != nullptr ? grid->GetTile() : nullptr;
    helpTile2 = swapGrid != nullptr ? swapGrid->GetTile() : nullptr;
}

void MapController::ShowHelp() {
    if (helpTile1 == nullptr || helpTile2 == nullptr) return;
    if (helpTile1->grid == nullptr || helpTile2->grid == nullptr) return;
    const tb::Vec3 p1 = helpTile1->node().WorldPosition();
    const tb::Vec3 p2 = helpTile2->node().WorldPosition();
    // Each piece sways a tenth of the way toward the other and back, until the hint is hidden.
    moveForwardTileHelp1 = (p1 * 9.f + p2) * 0.1f;
    // With p1 at x = 0 and p2 at x = 1, the first piece sways to 0.1 and this one to 0.9.
    moveForwardTileHelp2 = (p1 + p2 * 9.f) * 0.1f;
    auto& tweens = engine().tweens();
    // The loop is endless, so the id is kept for HideHelp to cancel.
    helpTile1ID =
        tweens.Move(helpTile1->node(), moveForwardTileHelp1, GameConstants::TIME_MOVE_HELP)
            .SetLoops(-1, tb::LoopType::PingPong)
            .id();
    helpTile2ID =
        tweens.Move(helpTile2->node(), moveForwardTileHelp2, GameConstants::TIME_MOVE_HELP)
            .SetLoops(-1, tb::LoopType::PingPong)
            .id();
}

// Does nothing when no hint is recorded, so phases can call it freely.
void MapController::HideHelp() {
    const auto settle = [this](Tile*& tile, uint64_t& id) {
        if (tile == nullptr) return;
        if (id != 0) {
            if (IsAwake()) engine().tweens().Cancel(id);
            id = 0;
        }
        // A piece stopped in mid-sway is off centre, so it goes back to its parent's origin.
        tile->node().localPosition = tb::Vec3{0, 0, 0};
        tile = nullptr;
    };
    settle(helpTile1, helpTile1ID);
    settle(helpTile2, helpTile2ID);
}

void MapController::NoMoreMove() {
    NoMoreMoveBottle* bottle = noMoreMoveBottle;
    // Leaving while the bottle animates keeps a second call from adding another interceptor; each
    // one added is meant to be matched by the removal in the last timer.
    if (bottle == nullptr || bottle->animating) return;
    if (GamePlayController* flow = FlowOf(*this)) flow->AddInterceptor();

    const float shown = bottle->ShowBottle(0.f);
    const float opened = bottle->OpenCap(shown);
    engine().timers().After(
        shown + opened,
        [this, bottle] {
            // The plain pieces go into the bottle one after another, in board order.
            std::vector<Grid*> cells;
            float inside = 0.f;
            for (Grid* grid : gridList) {
                if (grid == nullptr || grid->IsNull() || !IsPlainPiece(grid->GetTile())) continue;
                cells.push_back(grid);
                // Counts from 1, so the first piece enters after 0.005 and the tenth after 0.05.
                // The entries overlap, hence the maximum of their times, not the sum.
                const float k = static_cast<float>(cells.size());
                inside = std::max(
                    inside, bottle->PutTileInBottle(grid->GetTile(), kBottleEntryStagger * k));
            }
            // The model is dealt again at once; each piece flies back to its new cell.
            if (tileSpawner != nullptr) tileSpawner->ResetBoard(cells);

            // Each step takes its start time and returns its length, so t is always the start of
            // the next one: from 1.0, a 0.2 cap closing starts the swapping at 1.2.
            float t = inside;
            t += bottle->CloseCap(t);
            t += bottle->ActiveSwapping(t);
            t += bottle->OpenCap(t);
            t += bottle->ReturnAllTilesToGrids(t);
            t += bottle->CloseCap(t);
            t += bottle->HideBottle(t);
            engine().timers().After(
                t + kResumeAfterReshuffle,
                [this] {
                    GamePlayController* flow = FlowOf(*this);
                    if (flow == nullptr) return;
                    // The delay is set before the interceptor goes, so it is already in place when
                    // the flow is released.
                    flow->SetExecutionDelay(GameConstants::TIME_DELAY_AFTER_REROLLMAP, 0.15f);
                    flow->RemoveInterceptor();
                    flow->cascadeFlag = true;
                },
                &node());
        },
        &node());
}
