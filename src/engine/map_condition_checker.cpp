// The two move checkers. The line checker answers for lines of three and for swaps of special
// pieces; the square checker for 2x2 squares. Both walk the board in board order and record the
// first move they find as the hint pair.
#include "engine/map_condition_checker.h"

#include <algorithm>

#include "board/game_constants.h"
#include "engine/map_controller.h"

namespace {

using TileType = TileData::TileType;
using TileModifierType = TileData::TileModifierType;

// A cell that exists and is not a hole.
bool Usable(const Grid* grid) {
    return grid != nullptr && !grid->IsNull();
}

bool Caged(const Tile* tile) {
    return tile != nullptr && tile->Modifier() == TileModifierType::ice_cage;
}

bool IsRainbowOrMagnet(const Tile* tile) {
    return tile != nullptr &&
           (tile->Type() == TileType::rainbow || tile->Type() == TileType::magnet);
}

bool Contains(const std::vector<Grid*>& list, const Grid* grid) {
    return std::find(list.begin(), list.end(), grid) != list.end();
}

bool IsSwappableDirection(Grid::Direction dir) {
    const auto& dirs = GameConstants::DIRECTIONS_SWAPPABLE;
    return std::find(dirs.begin(), dirs.end(), dir) != dirs.end();
}

// Counts the cells from `start` (exclusive) in `dir` that are playable and hold a hittable piece
// matching `testTile`, stopping at the first that does not.
int CountMatchingRun(const Tile* testTile, const Grid* start, Grid::Direction dir) {
    int run = 0;
    for (Grid* cell = start->GetGridInDir(dir); cell != nullptr; cell = cell->GetGridInDir(dir)) {
        if (cell->gridData.gridType != GridData::GridType::NORMAL_GRID) break;
        const Tile* piece = cell->GetTile();
        if (piece == nullptr || !piece->isHit || !Tile::CheckSameHit(testTile, piece)) break;
        ++run;
    }
    return run;
}

// A neighbour that could be swapped into the odd cell of a pattern to complete it. A cage on the
// partner or on `alsoFree` rules the swap out.
bool IsCompletingPartner(const Grid* candidate, const std::vector<Grid*>& group,
                         const Tile* reference, const Tile* alsoFree) {
    if (!Usable(candidate) || Contains(group, candidate)) return false;
    const Tile* piece = candidate->GetTile();
    if (piece == nullptr || !piece->isHit || !piece->isSwappable) return false;
    if (!Tile::CheckSameHit(reference, piece)) return false;
    return !Caged(alsoFree) && !Caged(piece);
}

}  // namespace

// --- line checker ----------------------------------------------------------------------------

bool MapConditionCheckerMatch3::CheckAvailableMove() {
    if (mapController == nullptr) return false;
    // Swaps of two special pieces are offered before any ordinary move on the board.
    for (Grid* grid : mapController->gridList) {
        if (CheckToSwapBoosterItem(grid)) return true;
    }
    for (Grid* grid : mapController->gridList) {
        if (CheckNormalGemMoveInGrid(grid)) return true;
    }
    return false;
}

bool MapConditionCheckerMatch3::CheckHitInGrid(Grid* grid) {
    if (!Usable(grid)) return false;
    const Tile* t0 = grid->GetTile();
    if (t0 == nullptr || !t0->isHit) return false;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_CHECK_MATCHABLE3) {
        Grid* g1 = grid->GetGridInDir(dir);
        if (!Usable(g1)) continue;
        const Tile* t1 = g1->GetTile();
        if (t1 == nullptr || !t1->isHit) continue;
        Grid* g2 = g1->GetGridInDir(dir);
        if (g2 == nullptr) continue;
        const Tile* t2 = g2->GetTile();
        if (t2 == nullptr || !t2->isHit) continue;
        if (Tile::CheckSameHit(t0, t1, t2)) return true;
    }
    return false;
}

bool MapConditionCheckerMatch3::CheckSwappable(Grid* grid1, Grid* grid2) {
    if (!Usable(grid1) || !Usable(grid2)) return false;
    if (!IsSwappableDirection(grid1->GetDirOfGrid(grid2))) return false;
    const Tile* t1 = grid1->GetTile();
    const Tile* t2 = grid2->GetTile();
    if (t1 == nullptr || t2 == nullptr) return false;
    if (!t1->isSwappable || !t2->isSwappable) return false;
    if (t1->isMoving || t2->isMoving) return false;
    return !t1->isOnClearingProcess && !t2->isOnClearingProcess;
}

bool MapConditionCheckerMatch3::CheckSwapExecutable(Grid* grid1, Grid* grid2) {
    if (!Usable(grid1) || !Usable(grid2)) return false;
    Tile* t1 = grid1->GetTile();
    Tile* t2 = grid2->GetTile();
    if (t1 == nullptr || t2 == nullptr) return false;
    if (CheckMatchSwap(t1, grid2, grid2->GetDirOfGrid(grid1))) return true;
    if (CheckMatchSwap(t2, grid1, grid1->GetDirOfGrid(grid2))) return true;
    if (t1->isSpecialActivable && t2->isSpecialActivable) return true;
    if (IsRainbowOrMagnet(t1) && t2->isColored && t2->isHit) return true;
    return IsRainbowOrMagnet(t2) && t1->isColored && t1->isHit;
}

bool MapConditionCheckerMatch3::CheckMatchSwap(Tile* testTile, Grid* targetGrid,
                                               Grid::Direction comeDir) {
    if (testTile == nullptr || !testTile->isHit || targetGrid == nullptr) return false;
    int best = 0;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_CHECK_MATCHABLE3) {
        // The cell the piece came from holds the other piece after the swap, so that side of
        // the axis is never counted.
        int run = 0;
        if (dir != comeDir) run += CountMatchingRun(testTile, targetGrid, dir);
        const Grid::Direction opposite = Grid::GetOpposedDir(dir);
        if (opposite != comeDir) run += CountMatchingRun(testTile, targetGrid, opposite);
        best = std::max(best, run);
    }
    return best > 1;
}

bool MapConditionCheckerMatch3::CheckToSwapBoosterItem(Grid* grid) {
    if (!Usable(grid) || mapController == nullptr) return false;
    const Tile* special = grid->GetTile();
    if (special == nullptr || !special->isSpecialActivable || Caged(special)) return false;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_SWAPPABLE) {
        Grid* neighbour = grid->GetGridInDir(dir);
        if (!Usable(neighbour)) continue;
        const Tile* partner = neighbour->GetTile();
        if (partner == nullptr) continue;
        if (IsRainbowOrMagnet(special)) {
            if (!partner->isSwappable || !partner->isColored || !partner->isHit) continue;
        } else if (!partner->isSpecialActivable) {
            continue;
        }
        if (Caged(partner)) continue;
        mapController->SetHelpGrid(grid, neighbour);
        return true;
    }
    return false;
}

bool MapConditionCheckerMatch3::CheckNormalGemMoveInGrid(Grid* grid) {
    if (!Usable(grid) || mapController == nullptr) return false;
    Tile* t0 = grid->GetTile();
    if (t0 == nullptr || !t0->isHit) return false;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_CHECK_MATCHABLE3) {
        checkingGroup.clear();
        checkingGroup.push_back(grid);
        Grid* g1 = grid->GetGridInDir(dir);
        if (!Usable(g1) || g1->GetTile() == nullptr || !g1->GetTile()->isSwappable) continue;
        Grid* g2 = g1->GetGridInDir(dir);
        if (!Usable(g2) || g2->GetTile() == nullptr || !g2->GetTile()->isSwappable) continue;
        checkingGroup.push_back(g1);
        checkingGroup.push_back(g2);
        Tile* t1 = g1->GetTile();
        Tile* t2 = g2->GetTile();

        // Two of the three match: the third is the odd one that a swap would replace.
        Grid* odd = nullptr;
        const Tile* reference = nullptr;
        if (Tile::CheckSameHit(t0, t1)) {
            odd = g2;
            reference = t0;
        } else if (Tile::CheckSameHit(t1, t2)) {
            odd = grid;
            reference = t1;
        } else if (Tile::CheckSameHit(t0, t2)) {
            odd = g1;
            reference = t2;
        } else {
            continue;
        }
        for (Grid::Direction swapDir : GameConstants::DIRECTIONS_SWAPPABLE) {
            Grid* neighbour = odd->GetGridInDir(swapDir);
            if (!IsCompletingPartner(neighbour, checkingGroup, reference, odd->GetTile())) continue;
            mapController->SetHelpGrid(odd, neighbour);
            return true;
        }
    }
    return false;
}

// --- square checker --------------------------------------------------------------------------

bool MapConditionCheckerMatch2x2::CheckAvailableMove() {
    if (mapController == nullptr) return false;
    for (Grid* grid : mapController->gridList) {
        if (CheckNormalGemMoveInGrid(grid)) return true;
    }
    return false;
}

bool MapConditionCheckerMatch2x2::CheckHitInGrid(Grid* grid) {
    if (!Usable(grid)) return false;
    const Tile* t0 = grid->GetTile();
    if (t0 == nullptr || !t0->isHit) return false;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_CHECK_MATCHABLE_2X2) {
        Grid* other = grid->GetGridInDir(dir);
        if (!Usable(other)) return false;
        const Tile* piece = other->GetTile();
        if (piece == nullptr || !piece->isHit || !Tile::CheckSameHit(t0, piece)) return false;
    }
    return true;
}

bool MapConditionCheckerMatch2x2::CheckSwapExecutable(Grid* grid1, Grid* grid2) {
    if (!Usable(grid1) || !Usable(grid2)) return false;
    Tile* t1 = grid1->GetTile();
    Tile* t2 = grid2->GetTile();
    if (t1 == nullptr || t2 == nullptr) return false;
    return CheckMatchSwap(t1, grid2, grid2->GetDirOfGrid(grid1)) ||
           CheckMatchSwap(t2, grid1, grid1->GetDirOfGrid(grid2));
}

bool MapConditionCheckerMatch2x2::CheckMatchSwap(Tile* testTile, Grid* targetGrid,
                                                 Grid::Direction comeDir) {
    if (testTile == nullptr || !testTile->isHit || targetGrid == nullptr) return false;
    for (const auto& corner : GameConstants::CORNER_ARRAY) {
        bool counts = true;
        for (Grid::Direction dir : corner) {
            // A square that includes the cell the piece came from cannot be completed by it.
            if (dir == comeDir) {
                counts = false;
                break;
            }
            Grid* other = targetGrid->GetGridInDir(dir);
            const Tile* piece = Usable(other) ? other->GetTile() : nullptr;
            if (piece == nullptr || !piece->isHit || !Tile::CheckSameHit(testTile, piece)) {
                counts = false;
                break;
            }
        }
        if (counts) return true;
    }
    return false;
}

bool MapConditionCheckerMatch2x2::CheckNormalGemMoveInGrid(Grid* grid) {
    if (!Usable(grid) || mapController == nullptr) return false;
    const Tile* own = grid->GetTile();
    if (own == nullptr || !own->isHit) return false;
    const TileModifierType modifier = own->Modifier();
    if (modifier == TileModifierType::ice_cage || modifier == TileModifierType::watermelon_O ||
        modifier == TileModifierType::watermelon_I) {
        return false;
    }

    // The square with this cell at its bottom-right corner: 0 this cell, 1 left, 2 top,
    // 3 top-left.
    checkingGroup.clear();
    checkingGroup.push_back(grid);
    for (Grid::Direction dir : GameConstants::DIRECTIONS_CHECK_MATCHABLE_2X2) {
        Grid* other = grid->GetGridInDir(dir);
        if (!Usable(other) || other->GetTile() == nullptr || !other->GetTile()->isSwappable) break;
        checkingGroup.push_back(other);
    }
    if (checkingGroup.size() != 4) return false;

    // The odd cell is only recognised once two others have matched the reference, so an odd
    // piece at index 0 or 1 is never found from this square.
    for (size_t i = 0; i < 4; ++i) {
        const Tile* reference = checkingGroup[i]->GetTile();
        int count = 1;
        for (size_t j = 0; j < 4; ++j) {
            if (j == i) continue;
            Grid* cell = checkingGroup[j];
            if (Tile::CheckSameHit(reference, cell->GetTile())) {
                ++count;
                continue;
            }
            if (count <= 2) continue;
            for (Grid::Direction swapDir : GameConstants::DIRECTIONS_SWAPPABLE) {
                Grid* neighbour = cell->GetGridInDir(swapDir);
                if (!IsCompletingPartner(neighbour, checkingGroup, reference, reference)) {
                    continue;
                }
                mapController->SetHelpGrid(cell, neighbour);
                return true;
            }
        }
    }
    return false;
}
