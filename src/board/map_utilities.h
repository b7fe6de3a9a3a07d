/*
 * Offers stateless helpers over a list of cells. The pickers return nullptr when no suitable cell
 * or piece turns up. For gravity, the start cells found first are passed on to be walked upward
 * into one processing order; if there are none, every index is returned in plain order.
 */
#pragma once
// Random pickers over board cells, and the processing order of the gravity passes.
#include <vector>

#include "board/grid.h"

class Tile;
namespace tb {
class Random;
}

struct MapUtilities {
    static std::vector<Grid*> ChiLayMatchObject(const std::vector<Grid*>& grids);
    static Tile* GetRandomTile(const std::vector<Grid*>& containsList, tb::Random& random);
    static Tile* GetRandomTileFromList(const std::vector<Grid*>& containsList, tb::Random& random);
    static Grid* GetRandomGridFromList(const std::vector<Grid*>& containsList,
                                       const std::vector<Grid*>& exceptList, tb::Random& random);

    static std::vector<int> GetStartedIndexList(const std::vector<Grid*>& gridList,
                                                Grid::Direction direction);
    static std::vector<int> GetIndexListFromStartedIndex(const std::vector<Grid*>& gridList,
                                                         const std::vector<int>& startedIndexList,
                                                         Grid::Direction direction);
    // A side below 1 or above the largest board's counts as the largest, and the direction is
    // ignored.
    static std::vector<int> GetIndexList(int width, int height, Grid::Direction direction);
};
