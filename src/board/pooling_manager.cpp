// The piece pools: pieces that left the board wait, parked and out of sight, for their next use.
#include "board/pooling_manager.h"

#include "board/game_constants.h"
#include "board/tile_spawner.h"
#include "pieces/tile.h"
#include "platform/skeleton.h"

PoolingManager* PoolingManager::poolingManager = nullptr;

namespace {

// Parks a piece in a list, or destroys it when the list is full.
void Park(Tile* tile, std::vector<Tile*>& list, size_t capacity, tb::Node* tilePooling) {
    // Whatever still holds the piece from its last use must not take it for its next one, and
    // the piece no longer aims at anything of that use either.
    ++tile->poolGeneration;
    tile->combinedTarget = nullptr;
    tile->isRocket = false;
    if (list.size() >= capacity) {
        tile->node().Destroy();
        return;
    }
    if (tilePooling) tile->node().SetParent(tilePooling, false);
    tile->node().localPosition = {};
    tile->node().clip.reset();  // a piece cleared on its way in is shown whole next time
    list.push_back(tile);
}

Tile* TakeFirst(std::vector<Tile*>& list) {
    if (list.empty()) return nullptr;
    Tile* first = list.front();
    list.erase(list.begin());
    return first;
}

}  // namespace

void PoolingManager::Awake() {
    poolingManager = this;
}

void PoolingManager::OnDestroy() {
    if (poolingManager == this) poolingManager = nullptr;
}

std::vector<Tile*>* PoolingManager::ColorList(TileData::TileColor color) {
    switch (color) {
        case TileData::TileColor::blue:
            return &tileBlueList;
        case TileData::TileColor::green:
            return &tileGreenList;
        case TileData::TileColor::orange:
            return &tileBrownList;
        case TileData::TileColor::purple:
            return &tilePurpleList;
        case TileData::TileColor::red:
            return &tileRedList;
        case TileData::TileColor::yellow:
            return &tileYellowList;
        default:
            return nullptr;
    }
}

void PoolingManager::ReserveLists() {
    for (std::vector<Tile*>* list : {&tileYellowList, &tileBlueList, &tileRedList, &tileGreenList,
                                     &tileBrownList, &tilePurpleList})
        list->reserve(GameConstants::TILE_POOLING_NUMBER);
    tileCandyList.reserve(GameConstants::CANDY_POOLING_NUMBER);
    tileList.reserve(kGenericCapacity);
    // Every parked piece waits under one node: room for all the lists full.
    if (tilePooling)
        tilePooling->ReserveChildren(tilePooling->children().size() +
                                     static_cast<size_t>(6 * GameConstants::TILE_POOLING_NUMBER +
                                                         GameConstants::CANDY_POOLING_NUMBER +
                                                         kGenericCapacity));
}

void PoolingManager::AddTileMatchObjectToPool(Tile* tile) {
    if (!tile) return;
    tb::SkeletonAnimation* anim =
        tile->anim ? tile->anim : tile->node().GetComponent<tb::SkeletonAnimation>();
    if (anim) anim->SetAnimation(0, "binhthuong", true);
    tile->node().localEulerAngles = {};
    std::vector<Tile*>* list = ColorList(tile->tileData.tileColor);
    if (!list) {
        Park(tile, tileList, kGenericCapacity, tilePooling);
        return;
    }
    // A special piece that goes back to its colour's pool comes out as a plain piece again; the
    // animation draws nothing, so its picture is put back too.
    if (tileSpawner) {
        const auto index = static_cast<size_t>(tile->tileData.tileColor);
        tb::Node* main = tile->node().Find("main");
        tb::SpriteRenderer* render =
            tile->mainRender ? tile->mainRender : (main ? main->sprite.get() : nullptr);
        if (render && index < tileSpawner->matchObjectSprite.size())
            render->picture = tileSpawner->matchObjectSprite[index];
    }
    Park(tile, *list, GameConstants::TILE_POOLING_NUMBER, tilePooling);
}

void PoolingManager::AddTileToPool(Tile* tile) {
    if (!tile) return;
    const auto type = static_cast<int>(tile->tileData.tileType);
    if (tile->tileData.tileType == TileData::TileType::match_object ||
        (type >= static_cast<int>(TileData::TileType::row_breaker) &&
         type <= static_cast<int>(TileData::TileType::x_rainbow))) {
        AddTileMatchObjectToPool(tile);
        return;
    }
    if (tile->tileData.tileType == TileData::TileType::candy) {
        Park(tile, tileCandyList, GameConstants::CANDY_POOLING_NUMBER, tilePooling);
        return;
    }
    Park(tile, tileList, kGenericCapacity, tilePooling);
}

Tile* PoolingManager::GetTileFromPool() {
    if (Tile* parked = TakeFirst(tileList)) return parked;
    return tileSpawner ? tileSpawner->CreateNewTile() : nullptr;
}

Tile* PoolingManager::GetTileFromPool(TileData::TileType tileType) {
    if (tileType != TileData::TileType::candy) return nullptr;
    if (Tile* parked = TakeFirst(tileCandyList)) return parked;
    return tileSpawner ? tileSpawner->CreateNewTile(TileData::TileType::candy) : nullptr;
}

Tile* PoolingManager::GetTileMatchObjectFromPool(TileData::TileColor tileColor) {
    std::vector<Tile*>* list = ColorList(tileColor);
    if (!list) return nullptr;
    if (Tile* parked = TakeFirst(*list)) return parked;
    return tileSpawner ? tileSpawner->CreateNewMatchObjectTile(tileColor) : nullptr;
}
