#pragma once
// The piece factory: makes the starting pieces of a level, resolves its colour words, picks each
// piece's pictures, tells whether a dealt board is acceptable, runs the gravity and refill passes
// and re-deals the board when no move is left.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/grid.h"
#include "board/level_records.h"
#include "board/tile_data.h"
#include "pieces/tile.h"
#include "platform/math.h"
#include "platform/node.h"

class MapController;

class TileSpawner : public tb::Component {
  public:
    TileSpawner();

    MapController* mapController = nullptr;
    // Piece templates (inactive scene nodes made by the scene set-up).
    tb::Node* tileTemplate = nullptr;  // generic piece
    tb::Node* yellowTemplate = nullptr;
    tb::Node* blueTemplate = nullptr;
    tb::Node* greenTemplate = nullptr;
    tb::Node* orangeTemplate = nullptr;
    tb::Node* redTemplate = nullptr;
    tb::Node* purpleTemplate = nullptr;
    tb::Node* candyTemplate = nullptr;
    // The plain piece template of one of the six piece colours; nullptr for honey.
    const tb::Node* ColourTemplate(TileData::TileColor color) const;
    tb::Node* iceBlockTemplate = nullptr;  // overlay of a frozen piece
    std::vector<std::string> randomTileColorList;
    std::map<std::string, std::string> randomTileColorDict;
    // Picture names, indexed as their sets are (by colour, by stage).
    std::string hatdeSprite;
    std::string honey;
    std::vector<std::string> candyObjectSprite;
    std::vector<std::string> bombBreakerSprite;
    std::vector<std::string> rowBreakerSprite;
    std::vector<std::string> columnBreakerSprite;
    std::vector<std::string> xBreakerSprite;
    std::vector<std::string> sugarSprite;
    std::vector<std::string> waterMelon;
    std::vector<std::string> muffinSprite;
    std::vector<std::string> fountainSprite;  // 4 stages per colour
    std::vector<std::string> coconutSprite;
    std::vector<std::string> cowSprite;
    tb::Node* cowTemplate = nullptr;
    std::string iceCageSprite;
    std::string beeSprite;
    std::string iceCubeSprite;
    std::string yogurtCupSprite;
    std::string yogurtSprite;
    std::string rainbowSprite;
    std::string magnetSprite;
    std::string xRainbowSprite;
    std::string bombRainbowSprite;
    std::vector<std::string> matchObjectSprite;  // the plain piece of each colour
    std::vector<std::string> xRainbowColorSprite;
    tb::Vec3 posInit{4, 0, 0};
    Grid::Direction gravitationDirection = Grid::BOTTOM;
    // Gravity.
    std::vector<Grid*> processingGroup;
    std::vector<int> startedIndexList;
    std::vector<int> indexList;
    // Watermelon bookkeeping of the match finder.
    bool isDone = false;
    std::vector<Tile*> waterMelon_O_tile;
    // The sugar family: the colour sugar's indicators (5 and 6 segments), the watermelon's red
    // burst, the colour sugar's ring, and the guards of a colour sugar's board-wide clear (one
    // at a time: `isProcessMagicBoom` while it runs, `magicxmagic` until it has started).
    tb::Node* sugar_C5 = nullptr;
    tb::Node* sugar_C6 = nullptr;
    tb::Node* redeffect = nullptr;
    tb::Node* colorCircle = nullptr;
    std::string sugarColorSprite = "obstacle_sugar_color";
    bool isProcessMagicBoom = false;
    bool magicxmagic = false;

    // --- factory -------------------------------------------------------------------------
    Tile* CreateNewTile(Grid* grid, const P_Object& pObject, tb::Vec3 position);
    Tile* CreateNewTile();
    Tile* CreateNewTile(TileData::TileType tileType);
    Tile* CreateNewMatchObjectTile(TileData::TileColor tileColor);
    std::string GetRandomTileColor(std::string_view randomName);
    void ReSetTileData(Grid* grid, const P_Object& pObject);
    void SetTileMainRender(Tile* tile, std::string_view colorName);
    void SetTileEnhanceRender(Tile* tile);
    void SetTranformTile(Tile* tile);
    bool CheckInitialMatch();
    // The twinkle on a piece that a colour cell repaints.
    void ShowStarsEffect(Grid* grid);

    // --- gravity and refill ---------------------------------------------------------------
    void InitProcessData();
    void ConfigureIndexLists();
    void SetStartedGrids(const std::vector<int>& idList);
    float ShrinkTiles(Grid::Direction direction, bool diagonalDrop);
    float ShrinkTileAtGrid(Grid* rootGrid, Grid::Direction direction);
    float ShrinkTileAtGridDiagonal(Grid* rootGrid, Grid::Direction direction);
    float SpawnTiles(Grid::Direction direction);
    float SpawnTileAtGridPatch(Grid* rootGrid, Grid::Direction direction);

    // Copies each piece template a pool may need made ahead, so that a pool running dry in
    // play hands out one of them instead of copying its template then. A copy made ahead is
    // what copying the template later gives: the templates never change. A level that drops
    // candy gets twice as many candy copies.
    void MakeSpareCopies(int perTemplate);
    size_t SpareCopies() const;

    // --- reshuffle ------------------------------------------------------------------------
    void ResetBoard(const std::vector<Grid*>& swappableGrids);
    void RandomSwapTiles(const std::vector<Grid*>& swappableGrids);

  private:
    Tile* Instantiate(const tb::Node* pieceTemplate, tb::Node* parent, tb::Vec3 position);

    struct Spares {
        const tb::Node* pieceTemplate = nullptr;
        std::vector<std::unique_ptr<tb::Node>> copies;  // detached, never yet in the scene
    };
    std::vector<Spares> spares_;
};
