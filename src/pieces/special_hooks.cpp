// Display, transformation and clear hooks of the special pieces.
#include "board/game_constants.h"
#include "board/pooling_manager.h"
#include "board/tile_spawner.h"
#include "effects/effect_controller.h"
#include "pieces/piece_services.h"
#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "platform/skeleton.h"
#include "platform/tween.h"

namespace {

// The map's factory comes first and the pool's is the fallback, so a piece can still be drawn when
// the game flow or its map is absent. With neither the result is nullptr, and Redraw then only
// resets the scale.
TileSpawner* Factory() {
    if (TileSpawner* factory = piece_services::PieceFactory()) return factory;
    return PoolingManager::poolingManager ? PoolingManager::poolingManager->tileSpawner : nullptr;
}

// Switches the animated picture to the special's own animation; the transformation itself takes
// the usual time.
float PlayTransform(Tile* tile, std::string_view animationName) {
    // A piece without an animated picture, or an empty name, skips the switch. The returned wait
    // is the same either way, so callers can't tell from it whether an animation started.
    if (tile && tile->anim && !animationName.empty()) {
        tile->anim->SetAnimation(0, std::string(animationName), true);
    }
    return GameConstants::TIME_TRANSFORM_PROCESS;
}

// Full size and the factory's picture for the type and colour.
void Redraw(Tile* tile) {
    tile->node().localScale = tb::Vec3::One();
    if (TileSpawner* factory = Factory()) factory->SetTileMainRender(tile, "");
}

void HideOverlay(Tile* tile) {
    tile->SetEnableSpriteRender(tile->enhanceRender, false);
}

// A coloured special leaving the board: the order counts its colour, it shrinks away and its
// colour's goal effect plays.
float ClearWithColorReport(Tile* tile) {
    // The count is reported first, while the piece still has the type and colour it is leaving
    // with.
    tile->ExtraCount();
    tile->Shrink(GameConstants::TIME_CLEAR_TILE);
    if (EffectController::effectController) {
        EffectController::effectController->CreateEffectTileColor(tile);
    }
    // The wait is the fixed clear time and not the value Shrink returns, unlike in
    // ClearWithOrderReport.
    return GameConstants::TIME_CLEAR_TILE;
}

// For specials that play no colour effect on leaving. The caller waits for whatever time Shrink
// reports.
float ClearWithOrderReport(Tile* tile) {
    tile->ExtraCount();
    return tile->Shrink(GameConstants::TIME_CLEAR_TILE);
}

}  // namespace

float RowBreaker::TransformProcess(Tile* tile) {
    return PlayTransform(tile, "ngang");
}
float RowBreaker::OnClear(Tile* tile) {
    return ClearWithColorReport(tile);
}
void RowBreaker::UpdateGraphic(Tile* tile) {
    Redraw(tile);
    HideOverlay(tile);
}

float ColumnBreaker::TransformProcess(Tile* tile) {
    return PlayTransform(tile, "doc");
}
float ColumnBreaker::OnClear(Tile* tile) {
    return ClearWithColorReport(tile);
}
void ColumnBreaker::UpdateGraphic(Tile* tile) {
    Redraw(tile);
    HideOverlay(tile);
}

float BombBreaker::TransformProcess(Tile* tile) {
    return PlayTransform(tile, "noto");
}
float BombBreaker::OnClear(Tile* tile) {
    // The pulse must not fight the shrink.
    if (tb::Node* main = tile->MainNode()) {
        if (tb::Engine* engine = piece_services::EngineOf(*main))
            engine->tweens().CancelTarget(*main);
    }
    return ClearWithColorReport(tile);
}
void BombBreaker::UpdateGraphic(Tile* tile) {
    // Redraw resets the scale of the piece's own node, while the pulse below runs on the node
    // returned by MainNode.
    Redraw(tile);
    tb::Node* main = tile->MainNode();
    tb::Engine* engine = main ? piece_services::EngineOf(*main) : nullptr;
    // Outside a scene there is nothing to run a tween, so the bomb is drawn but stays still.
    if (!engine) return;
    // A bomb keeps pulsing on the board until it goes off.
    engine->tweens().CancelTarget(*main);
    // A cancelled pulse can stop anywhere between 1 and 1.05. Without this reset, a redraw at 1.03
    // would leave the new pulse swinging between 1.03 and 1.05.
    main->localScale = tb::Vec3::One();
    // Half a second up and half a second back, repeated without end, so the pulse has to be
    // cancelled explicitly, as OnClear does.
    engine->tweens().Scale(*main, {1.05f, 1.05f, 1.05f}, 0.5f).SetLoops(-1, tb::LoopType::PingPong);
}

float Rainbow::TransformProcess(Tile* tile) {
    return PlayTransform(tile, "rainbow");
}
float Rainbow::OnClear(Tile* tile) {
    return ClearWithOrderReport(tile);
}
void Rainbow::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

float XBreaker::TransformProcess(Tile* tile) {
    return PlayTransform(tile, "nocheo");
}
void XBreaker::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

float Magnet::TransformProcess(Tile* tile) {
    return PlayTransform(tile, "magnet");
}
float Magnet::OnClear(Tile* tile) {
    return ClearWithOrderReport(tile);
}
void Magnet::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

float XRainbow::TransformProcess(Tile* tile) {
    return PlayTransform(tile, "nonho");
}
float XRainbow::OnClear(Tile* tile) {
    return ClearWithOrderReport(tile);
}
void XRainbow::UpdateGraphic(Tile* tile) {
    Redraw(tile);
    HideOverlay(tile);
}

float BombRainbow::TransformProcess(Tile* tile) {
    // The empty name leaves the current animation as it is; only the usual transformation time is
    // returned.
    return PlayTransform(tile, "");
}
float BombRainbow::OnClear(Tile* tile) {
    return ClearWithOrderReport(tile);
}
void BombRainbow::UpdateGraphic(Tile* tile) {
    Redraw(tile);
    HideOverlay(tile);
}
