#pragma once
// Small helpers the obstacle behaviours share: the scene's engine, the piece factory, the usual
// redraw, goal reports and returning a piece to the pool without a clear.
#include <string_view>

#include "board/pooling_manager.h"
#include "board/tile_spawner.h"
#include "effects/effect_controller.h"
#include "pieces/piece_services.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace obstacle_support {

inline tb::Engine* EngineOf(Tile* tile) {
    return tile ? piece_services::EngineOf(tile->node()) : nullptr;
}

inline TileSpawner* Factory() {
    if (TileSpawner* factory = piece_services::PieceFactory()) return factory;
    return PoolingManager::poolingManager ? PoolingManager::poolingManager->tileSpawner : nullptr;
}

// Full size, then the picture the factory chooses for the piece's type, colour and stage.
inline void Redraw(Tile* tile) {
    if (!tile) return;
    tile->node().localScale = tb::Vec3::One();
    if (TileSpawner* factory = Factory()) factory->SetTileMainRender(tile, {});
}

inline void ReportByType(Tile* tile) {
    if (EffectController::effectController)
        EffectController::effectController->CreateEffectTileType(tile);
}

// Sends a piece back to the pool as it is, without a clear, a goal or points: nothing it owns
// keeps running.
inline void ParkWithoutClear(Tile* tile) {
    if (!tile) return;
    if (tb::Engine* engine = EngineOf(tile)) {
        engine->tweens().CancelTarget(tile->node());
        if (tb::Node* main = tile->MainNode()) engine->tweens().CancelTarget(*main);
        if (tb::Node* overlay = tile->EnhanceNode()) engine->tweens().CancelTarget(*overlay);
        engine->timers().CancelOwner(tile->node());
    }
    tile->moveAction = tile->moveTimer = tile->movingTimer = 0;
    tile->isMoving = false;
    tile->isTransforming = false;
    tile->grid = nullptr;
    if (PoolingManager::poolingManager) {
        PoolingManager::poolingManager->AddTileToPool(tile);
    } else {
        tile->node().SetActive(false);
    }
}

}  // namespace obstacle_support
