#pragma once
// The match finder: finds lines and 2x2 squares through a cell after a swap or in a cascade,
// picks the cell that receives the special piece and executes the other matched pieces.
#include <vector>

#include "board/grid.h"
#include "engine/interfaces.h"

class MapController;

class InputProcessorMatch3 : public IGameInputProcessor {
  public:
    explicit InputProcessorMatch3(MapController* controller);

    MapController* mapController = nullptr;
    std::vector<Grid*> matchedList;
    std::vector<Grid*> additionalList;
    std::vector<Grid*> boundCheckTempList;
    std::vector<Grid*> findMatchTempList;
    std::vector<Grid*> addMagnetList;
    std::vector<Grid*> match2x2List;
    bool isSet = false;
    bool isSet_3 = false;
    bool isSet_5 = false;

    bool ProcessInput(const std::vector<Grid*>& grids, GameEnum::ProcessType type) override;
    bool ProcessSwap(Grid* grid1, Grid* grid2);
    bool ProcessCascade(const std::vector<Grid*>& needCheckGrids);
    bool ActiveMatchProcessAt(Grid* grid, bool swapGem, Grid::Direction swapDirection);
    void FindMatchInfoAt(Grid* grid, std::vector<Grid*>& matched, int& lengthCount, int& dirCount,
                         Grid::Direction& matchDirection, bool& hitMatch2x2);

  private:
    // Tells the watermelon pieces that a match was found this turn.
    void MarkWatermelonMatch();
    // The first match of the tutorial levels moves their introduction on.
    void RunTutorialHooks();
};
