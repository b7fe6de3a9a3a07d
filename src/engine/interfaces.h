/*
 * Abstract contracts with virtual destructors, so an implementation can be deleted through its
 * base pointer; cells and pieces pass as raw pointers.
 */
#pragma once
// The three interfaces through which the board owner reaches the touch controller, the match
// finder and the move checkers.
#include <vector>

#include "board/game_constants.h"
#include "board/grid.h"
#include "platform/math.h"

class Tile;
namespace tb {
class Node;
}

class IGameInputControl {
  public:
    virtual ~IGameInputControl() = default;
    virtual void UpdateInput(tb::Vec2 pos, tb::Node* obj, GameEnum::InputState inState) = 0;
    virtual void DisposeInput() = 0;
};

class IGameInputProcessor {
  public:
    virtual ~IGameInputProcessor() = default;
    // For SWAP the match finder reads only the first two cells and returns false for fewer;
    // CASCADE walks the list in order.
    virtual bool ProcessInput(const std::vector<Grid*>& grids, GameEnum::ProcessType type) = 0;
};

class IMapConditionChecker {
  public:
    virtual ~IMapConditionChecker() = default;
    virtual bool CheckAvailableMove() = 0;
    virtual bool CheckHitInGrid(Grid* grid) = 0;
    virtual bool CheckSwappable(Grid* grid1, Grid* grid2) = 0;
    virtual bool CheckSwapExecutable(Grid* grid1, Grid* grid2) = 0;
    // `comeDir` points from `targetGrid` back to the cell `testTile` leaves, which will hold the
    // other piece after the swap.
    virtual bool CheckMatchSwap(Tile* testTile, Grid* targetGrid, Grid::Direction comeDir) = 0;
};
