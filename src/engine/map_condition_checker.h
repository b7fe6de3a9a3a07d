#pragma once
// The move checkers: whether two cells may be swapped, whether a swap would do anything,
// whether a cell holds a ready-made match and whether any move is left (recording the first one
// found as the hint).
#include <vector>

#include "board/grid.h"
#include "engine/interfaces.h"

class MapController;

class MapConditionCheckerMatch3 : public IMapConditionChecker {
  public:
    explicit MapConditionCheckerMatch3(MapController* controller) : mapController(controller) {}

    MapController* mapController = nullptr;
    std::vector<Grid*> checkingGroup;

    bool CheckAvailableMove() override;
    bool CheckHitInGrid(Grid* grid) override;
    bool CheckSwappable(Grid* grid1, Grid* grid2) override;
    bool CheckSwapExecutable(Grid* grid1, Grid* grid2) override;
    bool CheckMatchSwap(Tile* testTile, Grid* targetGrid, Grid::Direction comeDir) override;
    bool CheckToSwapBoosterItem(Grid* grid);
    bool CheckNormalGemMoveInGrid(Grid* grid);
};

class MapConditionCheckerMatch2x2 : public IMapConditionChecker {
  public:
    explicit MapConditionCheckerMatch2x2(MapController* controller) : mapController(controller) {
        checkingGroup.reserve(4);  // a square's cells
    }

    MapController* mapController = nullptr;
    std::vector<Grid*> checkingGroup;

    bool CheckAvailableMove() override;
    bool CheckHitInGrid(Grid* grid) override;
    bool CheckSwappable(Grid*, Grid*) override { return false; }
    bool CheckSwapExecutable(Grid* grid1, Grid* grid2) override;
    bool CheckMatchSwap(Tile* testTile, Grid* targetGrid, Grid::Direction comeDir) override;
    bool CheckNormalGemMoveInGrid(Grid* grid);
};
