#include "board/tile_spawner.h"

TileSpawner::TileSpawner() = default;
Tile* TileSpawner::CreateNewTile(Grid*, const P_Object&, tb::Vec3) {
    return nullptr;
}
Tile* TileSpawner::CreateNewTile() {
    return nullptr;
}
Tile* TileSpawner::CreateNewTile(TileData::TileType) {
    return nullptr;
}
Tile* TileSpawner::CreateNewMatchObjectTile(TileData::TileColor) {
    return nullptr;
}
std::string TileSpawner::GetRandomTileColor(std::string_view randomName) {
    return std::string(randomName);
}
void TileSpawner::ReSetTileData(Grid*, const P_Object&) {}
void TileSpawner::SetTileMainRender(Tile*, std::string_view) {}
void TileSpawner::SetTileEnhanceRender(Tile*) {}
void TileSpawner::SetTranformTile(Tile*) {}
bool TileSpawner::CheckInitialMatch() {
    return false;
}
void TileSpawner::ShowStarsEffect(Grid*) {}
Tile* TileSpawner::Instantiate(const tb::Node*, tb::Node*, tb::Vec3) {
    return nullptr;
}
