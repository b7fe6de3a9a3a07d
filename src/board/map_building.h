#pragma once
// The board builder: loads the chosen level when the gameplay scene is created and builds the
// board (cells, pieces, layers, board objects, border) when it starts, then hands over to play.
#include <string>
#include <vector>

#include "board/grid.h"
#include "board/read_json.h"
#include "platform/node.h"

class BorderPainter;
class ConveyorBeltController;
class GridSpawner;
class MapController;
class PopsicleController;
class PortalController;
class TileSpawner;

class MapBuilding : public tb::Component {
  public:
    MapController* mapController = nullptr;
    GridSpawner* gridSpawner = nullptr;
    TileSpawner* tileSpawner = nullptr;
    ConveyorBeltController* conveyorBeltController = nullptr;
    PopsicleController* popsicleController = nullptr;
    PortalController* portalController = nullptr;
    BorderPainter* borderPainter = nullptr;
    int level = 1;
    tb::Node* gridContainer = nullptr;
    std::vector<Grid*> listHatDeGrid;
    tb::Node* ice_cracker = nullptr;  // template shown on ice-cracker cells
    std::vector<Grid*> listColorGrid;

    // How strictly the level document is judged before the board is built.
    LevelCheck levelCheck = LevelCheck::Playable;
    // Whether the opening deal is worked out on paper and the pieces moved once (the default),
    // or piece by piece each round; both leave the same board and pools.
    bool dealOnPaper = true;
    // Whether the level document was read; without it the board is not built.
    bool levelLoaded = false;
    std::string loadError;

    void Awake() override;  // loads the level
    void Start() override;  // builds the board

    void CreateProcessingComponents();
    void InitTileColorList();
    void CreateGridContainer(int width, int height);
    void FillTilesForGrids();
    void CheckValidFillTiles();
    void FillIcesForGrids();
    void FillCrackersForGrids();
    void FillHoneyForGrids();
    void FillColorForGrids();
    void CreateConveyors();
    void CreateConveyorBelts();
    void CreatePortals();
    void CreateHatdeGrid();
    void SetSpawnersForGrids();
    void CreatePopsicles();

    // The cell at (row, column) of the built board, or nullptr off the board.
    Grid* GridAt(int row, int column) const;
};
