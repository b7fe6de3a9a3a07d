#pragma once
// The spawn rules: what each new piece entering the board at a spawner is, from the level's
// forced queues, spawn tables and colour weights.
#include <string_view>
#include <vector>

#include "board/level_records.h"
#include "board/tile_data.h"

class Grid;
class MapController;
class Tile;
namespace tb {
class Random;
}

class TileManagerMatch3 {
  public:
    explicit TileManagerMatch3(MapController* controller, tb::Random* random);

    int maxGemColor = 6;
    std::vector<TileData> queuedTileList;
    std::vector<Tile*> waitingForProcessTiles;
    std::vector<Tile*> waitingForKillTiles;
    std::vector<Tile*> cascadingTiles;
    std::vector<Tile*> specialEffectTiles;
    std::vector<TileData::TileType> randomTileType;
    std::vector<P_Object_18*> spawnerList;  // entries of the loaded level (shared with it)
    std::vector<P_SpawnTable> spawnTableList;
    std::vector<P_ForcedSpawnQueue> forcedSpawnQueueList;

    void InitData();
    TileData GetTileData(Grid* grid);
    TileData::TileType GetTileType(std::string_view name);
    TileData::TileColor GetTileColor(std::string_view name);
    TileData::TileColor GetTileColorFromSpawnTable(const std::vector<P_Color>* colorList);
    void GetTileDataByPQueue(const P_ForcedSpawnQueue& entry, TileData& data);
    void GetTileDataBySpawnTable(const P_SpawnTable& entry, TileData& data,
                                 const std::vector<P_Color>* colorList);
    bool CheckInLayer18(Grid* grid, P_Object_18*& spawner);

    void SetMaxGemColor(int n) { maxGemColor = n; }
    void AddQueuedTile(const TileData& data) { queuedTileList.push_back(data); }
    void AddProcessTile(Tile* tile);
    void AddDelayedKillTile(Tile* tile);
    bool IsOnProcessTile(Tile* tile) const;
    bool IsOnDelayedKillTile(Tile* tile) const;
    void OnTileCleared(Tile* tile);
    void TileSpawn(Tile*, const TileData&, bool) {}
    void OnTileSpawned(Tile*) {}

  private:
    MapController* mapController_;
    tb::Random* random_;
    bool drawingByWeight_ = false;  // inside a weighted colour draw
    int Draw(int n);                // a uniform index below n from the game's generator
};
