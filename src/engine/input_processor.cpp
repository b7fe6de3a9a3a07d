// The match finder. A swap is processed through both swapped cells; a cascade through every cell
// of the board in order. Each processed match picks an upgrade cell, asks the board owner to turn
// its piece into a special piece and executes every other matched piece.
#include "engine/input_processor.h"

#include <algorithm>

#include "board/game_constants.h"
#include "board/layers.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "modes/count_star_level.h"
#include "platform/engine.h"
#include "platform/timers.h"

namespace {

// How long a processed swap keeps the board marked as swapping.
constexpr float kSwapHoldTime = 0.29f;

// Points for a match: a line that left no special piece, a line whose upgrade cell kept its new
// special piece (and a square through the swapped cell), and a square found by a cascade.
constexpr int kPointsPlainLine = 65;
constexpr int kPointsUpgradedMatch = 75;
constexpr int kPointsCascadeSquare = 85;

bool Contains(const std::vector<Grid*>& list, const Grid* grid) {
    return std::find(list.begin(), list.end(), grid) != list.end();
}

// A cell that can join a match through `origin`: playable, with a hittable piece at rest that
// matches the origin's piece.
bool Eligible(const Grid* cell, const Tile* origin) {
    if (cell == nullptr || cell->IsNull()) return false;
    const Tile* piece = cell->GetTile();
    if (piece == nullptr || !piece->isHit || piece->isMoving || piece->isOnClearingProcess) {
        return false;
    }
    return Tile::CheckSameHit(origin, piece);
}

// Executes a matched piece; when the match made a special piece, the matched piece merges into
// it. The merge target only holds for this execution: a piece that outlasts the hit (one with
// layers left, a covered piece) must not keep a target that can be gone by its later clear.
void ExecuteMatched(MapController* controller, Tile* piece, Grid* cell, Tile* mergeInto) {
    piece->combinedTarget = mergeInto;
    controller->ExecuteTile(piece, cell, false, true);
    piece->combinedTarget = nullptr;
}

void AddPoints(MapController* controller, int points) {
    if (controller != nullptr && controller->countStar != nullptr) {
        controller->countStar->CountStar(points);
    }
}

}  // namespace

InputProcessorMatch3::InputProcessorMatch3(MapController* controller) : mapController(controller) {
    const size_t room = GameConstants::CACHE_NUMBER_GRID_CHECKING;
    for (auto* list : {&matchedList, &additionalList, &boundCheckTempList, &findMatchTempList,
                       &addMagnetList, &match2x2List}) {
        list->reserve(room);
    }
}

bool InputProcessorMatch3::ProcessInput(const std::vector<Grid*>& grids,
                                        GameEnum::ProcessType type) {
    switch (type) {
        case GameEnum::ProcessType::SWAP:
            if (grids.size() < 2) return false;
            return ProcessSwap(grids[0], grids[1]);
        case GameEnum::ProcessType::CASCADE:
            return ProcessCascade(grids);
        default:
            return false;
    }
}

bool InputProcessorMatch3::ProcessSwap(Grid* grid1, Grid* grid2) {
    if (mapController == nullptr || grid1 == nullptr || grid2 == nullptr) return false;
    MapController* controller = mapController;

    // New swaps are refused while this one settles.
    controller->isSwapping = true;
    controller->engine().timers().After(
        kSwapHoldTime, [controller] { controller->isSwapping = false; }, &controller->node());

    Tile* tile1 = grid1->GetTile();
    Tile* tile2 = grid2->GetTile();
    const auto rainbowLike = [](const Tile* tile) {
        return tile != nullptr && (tile->Type() == TileData::TileType::rainbow ||
                                   tile->Type() == TileData::TileType::magnet);
    };
    const auto colouredHit = [](const Tile* tile) {
        return tile != nullptr && tile->isColored && tile->isHit;
    };
    const bool bothSpecial = tile1 != nullptr && tile2 != nullptr && tile1->isSpecialActivable &&
                             tile2->isSpecialActivable;
    if ((rainbowLike(tile1) && colouredHit(tile2)) || (rainbowLike(tile2) && colouredHit(tile1)) ||
        bothSpecial) {
        // The combination opens the processing phase through its own clears.
        controller->ActiveBoosterSwapped(tile1, tile2);
        return true;
    }

    const bool r1 = ActiveMatchProcessAt(grid1, true, grid1->GetDirOfGrid(grid2));
    const bool r2 = ActiveMatchProcessAt(grid2, true, grid2->GetDirOfGrid(grid1));
    // A swap opens the phase even when it matched nothing: the pieces stay swapped and the turn
    // still ends with the end-of-turn pass.
    if (!controller->isProcessing) controller->canRunFinishTurn = true;
    controller->HideHelp();
    controller->isProcessing = true;
    if (GamePlayController* flow = controller->gamePlayController != nullptr
                                       ? controller->gamePlayController
                                       : GamePlayController::gamePlayController) {
        flow->executeFlag = true;
    }
    return r1 || r2;
}

bool InputProcessorMatch3::ProcessCascade(const std::vector<Grid*>& needCheckGrids) {
    bool found = false;
    for (Grid* grid : needCheckGrids) {
        if (grid == nullptr || grid->IsNull()) continue;
        // Pieces cleared by an earlier match of this pass are no longer eligible, so every match
        // is processed once, from its first cell in board order.
        if (ActiveMatchProcessAt(grid, false, Grid::UNKNOWN)) found = true;
    }
    return found;
}

void InputProcessorMatch3::FindMatchInfoAt(Grid* grid, std::vector<Grid*>& matched,
                                           int& lengthCount, int& dirCount,
                                           Grid::Direction& matchDirection, bool& hitMatch2x2) {
    lengthCount = 0;
    dirCount = 0;
    matchDirection = Grid::UNKNOWN;
    hitMatch2x2 = false;
    const Tile* origin = grid != nullptr ? grid->GetTile() : nullptr;
    if (origin == nullptr || !origin->isHit) return;

    addMagnetList.clear();
    for (Grid::Direction dir : GameConstants::DIRECTIONS_CHECK_MATCHABLE3) {
        const Grid::Direction opposite = Grid::GetOpposedDir(dir);
        findMatchTempList.clear();
        int run = 0;
        bool foundForward = false;
        bool foundBackward = false;
        for (Grid* cell = grid->GetGridInDir(dir); Eligible(cell, origin);
             cell = cell->GetGridInDir(dir)) {
            findMatchTempList.push_back(cell);
            ++run;
            foundForward = true;
        }
        for (Grid* cell = grid->GetGridInDir(opposite); Eligible(cell, origin);
             cell = cell->GetGridInDir(opposite)) {
            findMatchTempList.push_back(cell);
            ++run;
            foundBackward = true;
        }

        // Cells found on the earlier axis make a magnet when this axis holds a five-line, or
        // join this axis' cells when the earlier axis held one.
        const size_t earlier = addMagnetList.size();
        if (run >= 4 && earlier >= 1) {
            matched.insert(matched.end(), addMagnetList.begin(), addMagnetList.end());
            ++dirCount;
        } else if (run >= 1 && run <= 3 && earlier >= 4) {
            matched.insert(matched.end(), addMagnetList.begin(), addMagnetList.end());
            matched.insert(matched.end(), findMatchTempList.begin(), findMatchTempList.end());
            ++dirCount;
        }

        if (run >= 2) {
            lengthCount = std::max(lengthCount, run);
            matched.insert(matched.end(), findMatchTempList.begin(), findMatchTempList.end());
            addMagnetList.insert(addMagnetList.end(), findMatchTempList.begin(),
                                 findMatchTempList.end());
            ++dirCount;
            matchDirection = dir;
        } else if (run == 1) {
            addMagnetList.push_back(findMatchTempList.front());
        }

        // The origin in the middle of a short line counts as one more crossing.
        if (foundForward && foundBackward && lengthCount <= 3) ++dirCount;
    }

    if (matched.size() <= 3) dirCount = 1;
    if (lengthCount <= 1) matched.clear();

    // The first 2x2 square through the origin, in corner order.
    bool squareFound = false;
    for (const auto& corner : GameConstants::CORNER_ARRAY) {
        match2x2List.clear();
        int count = 0;
        for (Grid::Direction dir : corner) {
            Grid* cell = grid->GetGridInDir(dir);
            if (!Eligible(cell, origin)) break;
            ++count;
            if (!Contains(matched, cell)) match2x2List.push_back(cell);
        }
        if (count == static_cast<int>(corner.size())) {
            squareFound = true;
            break;
        }
    }
    if (squareFound) {
        const size_t before = matched.size();
        matched.insert(matched.end(), match2x2List.begin(), match2x2List.end());
        hitMatch2x2 = before < 3;
    }
}

bool InputProcessorMatch3::ActiveMatchProcessAt(Grid* grid, bool swapGem,
                                                Grid::Direction swapDirection) {
    if (grid == nullptr || mapController == nullptr) return false;
    Tile* originTile = grid->GetTile();
    if (originTile == nullptr || originTile->isOnClearingProcess || originTile->isTransforming) {
        return false;
    }
    // A falling piece is not matched yet, but the piece the player just swapped in is.
    if (originTile->isMoving && !swapGem) return false;

    matchedList.clear();
    int lengthCount = 0;
    int dirCount = 0;
    Grid::Direction matchDirection = Grid::UNKNOWN;
    bool hitMatch2x2 = false;
    FindMatchInfoAt(grid, matchedList, lengthCount, dirCount, matchDirection, hitMatch2x2);

    if (hitMatch2x2) {
        matchedList.push_back(grid);
        MarkWatermelonMatch();
        const bool upgraded = mapController->UpgradeTile(
            originTile, lengthCount, dirCount, swapDirection, matchDirection, matchedList, true);
        for (Grid* cell : matchedList) {
            if (cell == grid) continue;
            Tile* piece = cell->GetTile();
            if (piece == nullptr) continue;
            ExecuteMatched(mapController, piece, cell, upgraded ? originTile : nullptr);
        }
        mapController->ExecuteTile(originTile, grid, false, true);
        AddPoints(mapController, kPointsUpgradedMatch);
        return true;
    }

    if (lengthCount < 2) return false;
    MarkWatermelonMatch();
    RunTutorialHooks();

    matchedList.push_back(grid);
    additionalList.clear();
    Grid* upgradeGrid = grid;
    int bestRun = lengthCount;
    bool square = false;

    // In a cascade the special piece goes where the match is strongest; a swap always upgrades
    // the swapped cell.
    if (!swapGem) {
        // Indexes, because the loop reads matchedList while FindMatchInfoAt fills scratch lists.
        const size_t count = matchedList.size();
        for (size_t i = 0; i < count; ++i) {
            Grid* cell = matchedList[i];
            if (cell == grid) continue;
            boundCheckTempList.clear();
            int len2 = 0;
            int dir2 = 0;
            Grid::Direction mdir2 = Grid::UNKNOWN;
            bool square2 = false;
            FindMatchInfoAt(cell, boundCheckTempList, len2, dir2, mdir2, square2);
            const Tile* piece = cell->GetTile();
            const bool special = piece != nullptr && piece->isSpecialActivable;

            if (!square && square2 && matchedList.size() <= 3) {
                if (!special) {
                    upgradeGrid = cell;
                    additionalList = boundCheckTempList;
                    square = true;
                }
                continue;
            }
            if (len2 > bestRun) {
                lengthCount = len2;
                matchDirection = mdir2;
                bestRun = len2;
                if (!special) {
                    upgradeGrid = cell;
                    additionalList = boundCheckTempList;
                }
            }
            if (dir2 > dirCount && bestRun <= 3) {
                dirCount = dir2;
                matchDirection = mdir2;
                if (!special) {
                    upgradeGrid = cell;
                    additionalList = boundCheckTempList;
                }
            }
        }
    }

    matchedList.insert(matchedList.end(), additionalList.begin(), additionalList.end());
    Tile* upgradeTile = upgradeGrid->GetTile();
    const bool upgraded = mapController->UpgradeTile(upgradeTile, bestRun, dirCount, swapDirection,
                                                     matchDirection, matchedList, square);

    if (square) {
        for (Grid* cell : matchedList) {
            if (cell == upgradeGrid) continue;
            Tile* piece = cell->GetTile();
            if (piece == nullptr) continue;
            ExecuteMatched(mapController, piece, cell, upgraded ? upgradeTile : nullptr);
        }
        mapController->ExecuteTile(upgradeTile, upgradeGrid, false, true);
        AddPoints(mapController, kPointsCascadeSquare);
        return true;
    }

    for (size_t i = 0; i < matchedList.size(); ++i) {
        Grid* cell = matchedList[i];
        if (cell != upgradeGrid) {
            Tile* piece = cell->GetTile();
            if (piece == nullptr) continue;
            ExecuteMatched(mapController, piece, cell, upgraded ? upgradeTile : nullptr);
            continue;
        }
        if (!upgraded) {
            mapController->ExecuteTile(cell->GetTile(), cell, false, true);
            AddPoints(mapController, kPointsPlainLine);
            continue;
        }
        // The new special piece stays; its cell still wears down as if a piece had left it, and
        // its neighbours react to one of the pieces merging into it.
        cell->OnTileCleared();
        AddPoints(mapController, kPointsUpgradedMatch);
        Grid* beside = i + 1 < matchedList.size() ? matchedList[i + 1]
                                                  : (i > 0 ? matchedList[i - 1] : nullptr);
        Tile* besidePiece = beside != nullptr ? beside->GetTile() : nullptr;
        if (besidePiece != nullptr) cell->AffectNearbyGrid(besidePiece);
    }
    return true;
}

void InputProcessorMatch3::MarkWatermelonMatch() {
    TileSpawner* spawner = mapController->tileSpawner;
    if (spawner == nullptr) return;
    spawner->isDone = true;
    for (Tile* watermelon : spawner->waterMelon_O_tile) {
        if (watermelon != nullptr) watermelon->isMatch = true;
    }
}

void InputProcessorMatch3::RunTutorialHooks() {
    GamePlayController* flow = mapController->gamePlayController != nullptr
                                   ? mapController->gamePlayController
                                   : GamePlayController::gamePlayController;
    // The first match of an introduction level ends its guided introduction, once.
    const int level = Contance::NUMBER_LEVEL;
    bool* done = level == GamePlayController::kOrderIntroductionLevel  ? &isSet
                 : level == GamePlayController::kBossIntroductionLevel ? &isSet_3
                                                                       : nullptr;
    if (done == nullptr || *done) return;
    *done = true;
    if (flow != nullptr && flow->introduction != nullptr) flow->introduction->OnFirstMatch();
}
