#include "board/pooling_manager.h"

PoolingManager* PoolingManager::poolingManager = nullptr;
void PoolingManager::Awake() {
    poolingManager = this;
}
void PoolingManager::OnDestroy() {
    if (poolingManager == this) poolingManager = nullptr;
}
void PoolingManager::AddTileToPool(Tile*) {}
void PoolingManager::AddTileMatchObjectToPool(Tile*) {}
Tile* PoolingManager::GetTileFromPool() {
    return nullptr;
}
Tile* PoolingManager::GetTileFromPool(TileData::TileType) {
    return nullptr;
}
Tile* PoolingManager::GetTileMatchObjectFromPool(TileData::TileColor) {
    return nullptr;
}
