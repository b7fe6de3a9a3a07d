// Gravity and refill passes of the piece factory.
#include "board/tile_spawner.h"

void TileSpawner::InitProcessData() {}
void TileSpawner::ConfigureIndexLists() {}
void TileSpawner::SetStartedGrids(const std::vector<int>&) {}
float TileSpawner::ShrinkTiles(Grid::Direction, bool) {
    return 0.f;
}
float TileSpawner::ShrinkTileAtGrid(Grid*, Grid::Direction) {
    return 0.f;
}
float TileSpawner::ShrinkTileAtGridDiagonal(Grid*, Grid::Direction) {
    return 0.f;
}
float TileSpawner::SpawnTiles(Grid::Direction) {
    return 0.f;
}
float TileSpawner::SpawnTileAtGridPatch(Grid*, Grid::Direction) {
    return 0.f;
}
