// The processing order of the gravity passes: where each gravity path starts, and the cells of
// every path from its start upward.
#include <unordered_map>
#include <unordered_set>

#include "board/game_constants.h"
#include "board/map_utilities.h"
#include "pieces/conveyor.h"

namespace {

bool IsInlet(const Grid* grid) {
    return grid->gridData.gridStaticType == GridData::GridStaticType::PORTAL_GRID && grid->portal &&
           grid->portal->portalType == Portal::INTLET;
}

// The inlet a piece reaches an outlet cell from, or nullptr when the cell is no usable outlet.
Grid* InletAbove(const Grid* grid) {
    if (grid->gridData.gridStaticType != GridData::GridStaticType::PORTAL_GRID) return nullptr;
    const Portal* portal = grid->portal;
    if (!portal || portal->portalType != Portal::OUTLET) return nullptr;
    return portal->portalMatched ? portal->portalMatched->grid : nullptr;
}

bool IsStartCell(const Grid* grid, Grid::Direction down) {
    if (!grid || grid->IsNull() || IsInlet(grid)) return false;
    const Grid* below = grid->GetGridInDir(down);
    if (!below) return true;
    if (!below->IsNull()) return false;
    // A run of holes below: the path ends here if the run reaches the edge or a spawner, and goes
    // on through the holes if it ends on a playable cell.
    for (const Grid* cell = below; cell; cell = cell->GetGridInDir(down)) {
        if (cell->gridData.gridStaticType == GridData::GridStaticType::SPAWNER_GRID) return true;
        if (!cell->IsNull()) return false;
    }
    return true;
}

// A side outside the board's limits counts as the largest board's.
int ClampSide(int value, int largest) {
    return value < 1 || value > largest ? largest : value;
}

}  // namespace

std::vector<int> MapUtilities::GetStartedIndexList(const std::vector<Grid*>& gridList,
                                                   Grid::Direction direction) {
    std::vector<int> started;
    for (size_t i = 0; i < gridList.size(); ++i) {
        if (IsStartCell(gridList[i], direction)) started.push_back(static_cast<int>(i));
    }
    return started;
}

std::vector<int> MapUtilities::GetIndexListFromStartedIndex(
    const std::vector<Grid*>& gridList, const std::vector<int>& startedIndexList,
    Grid::Direction direction) {
    if (gridList.empty() || startedIndexList.empty()) {
        return GetIndexList(Contance::width, Contance::height, direction);
    }
    std::unordered_map<const Grid*, int> indexOf;
    for (size_t i = 0; i < gridList.size(); ++i) {
        if (gridList[i]) indexOf.emplace(gridList[i], static_cast<int>(i));
    }
    const Grid::Direction up = Grid::GetOpposedDir(direction);

    std::vector<int> order;
    for (int start : startedIndexList) {
        if (start < 0 || static_cast<size_t>(start) >= gridList.size()) continue;
        // A portal pair that leads back into its own path would never end; each cell is walked
        // once per path.
        std::unordered_set<const Grid*> seen;
        Grid* cell = gridList[static_cast<size_t>(start)];
        while (cell && seen.insert(cell).second) {
            if (!cell->IsNull()) {
                const auto found = indexOf.find(cell);
                if (found != indexOf.end()) order.push_back(found->second);
            }
            Grid* inlet = InletAbove(cell);
            Grid* next = inlet ? inlet : cell->GetGridInDir(up);
            if (!next || next->isBottom) break;
            cell = next;
        }
    }
    return order;
}

std::vector<int> MapUtilities::GetIndexList(int width, int height, Grid::Direction) {
    const int count =
        ClampSide(width, GameConstants::MAP_WIDTH) * ClampSide(height, GameConstants::MAP_HEIGHT);
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    return order;
}
