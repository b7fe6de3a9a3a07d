#include "board/tile_spawner.h"

void TileSpawner::ResetBoard(const std::vector<Grid*>&) {}
void TileSpawner::RandomSwapTiles(const std::vector<Grid*>&) {}
