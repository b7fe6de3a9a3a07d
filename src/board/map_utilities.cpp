// Random pickers over board cells for effects that pick a piece or a cell at random.
#include "board/map_utilities.h"

#include <algorithm>

#include "pieces/tile.h"
#include "platform/random.h"

namespace {

// How many draws a picker makes before it gives up.
constexpr int kMaxDraws = 200;

bool IsPlayable(const Grid* grid) {
    return grid && !grid->IsNull();
}

bool IsIdle(const Tile& tile) {
    return !tile.isMoving && !tile.isOnClearingProcess && !tile.isTransforming;
}

Grid* Draw(const std::vector<Grid*>& grids, tb::Random& random) {
    return grids[static_cast<size_t>(random.Range(static_cast<int>(grids.size())))];
}

// A plain piece: a match object without a modifier, on a playable cell.
bool HoldsPlainPiece(const Grid* grid) {
    return IsPlayable(grid) && grid->tile &&
           grid->tile->Type() == TileData::TileType::match_object &&
           grid->tile->Modifier() == TileData::TileModifierType::none;
}

}  // namespace

std::vector<Grid*> MapUtilities::ChiLayMatchObject(const std::vector<Grid*>& grids) {
    std::vector<Grid*> plain;
    for (Grid* grid : grids)
        if (HoldsPlainPiece(grid)) plain.push_back(grid);
    return plain;
}

Tile* MapUtilities::GetRandomTile(const std::vector<Grid*>& containsList, tb::Random& random) {
    if (containsList.empty()) return nullptr;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        Grid* grid = Draw(containsList, random);
        if (IsPlayable(grid) && grid->tile &&
            grid->tile->Type() == TileData::TileType::match_object)
            return grid->tile;
    }
    return nullptr;
}

Tile* MapUtilities::GetRandomTileFromList(const std::vector<Grid*>& containsList,
                                          tb::Random& random) {
    // Counted, drawn among, then found again: the same draw as from a list of them, without one.
    const auto plain = std::count_if(containsList.begin(), containsList.end(), HoldsPlainPiece);
    if (plain == 0) return nullptr;
    auto pick = random.Range(static_cast<int>(plain));
    Tile* tile = nullptr;
    for (Grid* grid : containsList) {
        if (!HoldsPlainPiece(grid)) continue;
        if (pick-- == 0) {
            tile = grid->tile;
            break;
        }
    }
    return tile->isHit && IsIdle(*tile) ? tile : nullptr;
}

Grid* MapUtilities::GetRandomGridFromList(const std::vector<Grid*>& containsList,
                                          const std::vector<Grid*>& exceptList,
                                          tb::Random& random) {
    if (containsList.empty()) return nullptr;
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        Grid* grid = Draw(containsList, random);
        if (std::find(exceptList.begin(), exceptList.end(), grid) != exceptList.end()) continue;
        if (!IsPlayable(grid)) continue;
        const Tile* tile = grid->tile;
        if (!tile) return grid;
        if (tile->isHit && tile->isColored && tile->isSwappable && !tile->isSpecialActivable &&
            IsIdle(*tile))
            return grid;
    }
    return nullptr;
}
