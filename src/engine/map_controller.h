#pragma once
// The owner of the board: its cells, its processing objects, the processing phase, the drop and
// cascade steps, piece execution and special-piece upgrades, the hint and the reshuffle.
#include <cstdint>
#include <memory>
#include <vector>

#include "board/grid.h"
#include "engine/interfaces.h"
#include "pieces/tile.h"
#include "platform/node.h"

class ConveyorBeltController;
class CountStarLevel;
class GamePlayController;
class GridSpawner;
class LoadModeGame;
class MapBuilding;
class NoMoreMoveBottle;
class TileManagerMatch3;
class TileSpawner;
class TouchInputHandler;
namespace tb {
class Button;
}

class MapController : public tb::Component {
  public:
    MapController();
    ~MapController() override;

    LoadModeGame* loadModeGame = nullptr;
    std::vector<Grid*> gridList;  // board order: row * width + column, row 0 at the bottom
    GridSpawner* gridSpawner = nullptr;
    TileSpawner* tileSpawner = nullptr;
    ConveyorBeltController* conveyorBeltController = nullptr;
    std::unique_ptr<IMapConditionChecker> mapConditionChecker;
    std::unique_ptr<IMapConditionChecker> mapConditionCheckerMatch2x2;
    std::unique_ptr<TileManagerMatch3> tileManager;
    std::unique_ptr<IGameInputProcessor> gameInputProcessor;
    std::unique_ptr<IGameInputControl> gameInputControl;
    TouchInputHandler* touchInputHandler = nullptr;
    bool isSwapping = false;
    bool isProcessing = false;
    bool canRunFinishTurn = false;
    std::vector<Grid*> processingGrids;  // cells whose piece is in motion
    std::vector<Grid*> emptyGrids;       // cells emptied by an execution
    Tile* helpTile1 = nullptr;
    Tile* helpTile2 = nullptr;
    tb::Vec3 moveForwardTileHelp1;
    tb::Vec3 moveForwardTileHelp2;
    uint64_t helpTile1ID = 0;
    uint64_t helpTile2ID = 0;
    int dimCounter = 0;
    tb::Node* blur = nullptr;
    NoMoreMoveBottle* noMoreMoveBottle = nullptr;
    tb::Button* pauseBT = nullptr;
    CountStarLevel* countStar = nullptr;
    tb::Button* bt1 = nullptr;
    tb::Button* bt3 = nullptr;
    int countFFF = 0;
    MapBuilding* mapBuilding = nullptr;
    GamePlayController* gamePlayController = nullptr;
    // The board's scene object, slid into place at the start of play; when unset, the parent
    // of the builder's cell container.
    tb::Node* boardNode = nullptr;

    // Game flow.
    void GoPlay();
    // Makes the room play needs in the board's lists and its cells' piece holders, so that
    // moving, clearing and swapping pieces allocates nothing.
    void ReserveForPlay();
    void StartProcessingPhase(bool newTurn);
    void FinishProcessingPhase(bool isFinishTurn);
    float Drop();
    float Spawn();
    float DropDiagonal();
    bool Cascade();
    bool CheckHatDe();
    void CheckColorGrid();
    std::vector<Grid*>& GetGridList() { return gridList; }

    // Swaps and combinations.
    void ActiveBoosterSwapped(Tile* tile1, Tile* tile2);
    Tile* swapTileToMatchObject(Grid* grid, Tile* tile1, Tile* tile2);
    Tile* swapMatchObjectToTile(Grid* grid, Tile* tile1);
    void ShowGridSelector(Grid*) {}
    void HideGridSelector() {}

    // Matches.
    bool UpgradeTile(Tile* tile, int lengthCount, int dirCount, Grid::Direction swapDirection,
                     Grid::Direction matchDirection, const std::vector<Grid*>& matchedList,
                     bool matched2x2);
    void ExecuteTile(Tile* tile, Grid* effectGrid, bool ignoreEffect, bool affectNearby);

    // Hints and reshuffle.
    void SetHelpGrid(Grid* grid, Grid* swapGrid);
    void ShowHelp();
    void HideHelp();
    void NoMoreMove();

    // The cell at (column, row), or nullptr outside the board.
    Grid* GetGrid(int column, int row) const;
    bool HasMovingPiece() const;  // any piece on the board moving, clearing or transforming
};
