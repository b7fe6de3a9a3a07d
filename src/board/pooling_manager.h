#pragma once
// Keeps pieces that left the board for reuse, per colour and kind, so that refills do not create
// new objects.
#include <vector>

#include "board/tile_data.h"
#include "platform/node.h"

class Tile;
class TileSpawner;

class PoolingManager : public tb::Component {
  public:
    static PoolingManager* poolingManager;
    static constexpr int kGenericCapacity = 60;

    tb::Node* tilePooling = nullptr;    // parked pieces wait under this node
    tb::Node* effectPooling = nullptr;  // parked effects
    std::vector<Tile*> tileList;        // generic pieces
    std::vector<Tile*> tileYellowList;
    std::vector<Tile*> tileBlueList;
    std::vector<Tile*> tileRedList;
    std::vector<Tile*> tileGreenList;
    std::vector<Tile*> tileBrownList;  // orange
    std::vector<Tile*> tilePurpleList;
    std::vector<Tile*> tileCandyList;
    TileSpawner* tileSpawner = nullptr;  // makes a new piece when a list is empty

    void Awake() override;
    void OnDestroy() override;

    // Gives every list room for as many pieces as it keeps, so that parking never grows one.
    void ReserveLists();
    void AddTileToPool(Tile* tile);
    void AddTileMatchObjectToPool(Tile* tile);
    Tile* GetTileFromPool();
    Tile* GetTileFromPool(TileData::TileType tileType);
    Tile* GetTileMatchObjectFromPool(TileData::TileColor tileColor);
    // The list of a match colour; nullptr for honey and anything else.
    std::vector<Tile*>* ColorList(TileData::TileColor color);
};
