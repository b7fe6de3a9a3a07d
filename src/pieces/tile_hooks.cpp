// Per-type behaviour of plain pieces, candy, obstacles and modifiers.
#include "pieces/tile_hooks.h"

#include "board/game_constants.h"
#include "board/pooling_manager.h"
#include "board/tile_spawner.h"
#include "effects/effect_controller.h"
#include "pieces/piece_services.h"
#include "pieces/tile.h"
#include "shell/sound_controller.h"

namespace {

// Prefers the registered factory and falls back to the pool's spawner. The result is null when
// neither exists, so callers must check it.
TileSpawner* Factory() {
    if (TileSpawner* factory = piece_services::PieceFactory()) return factory;
    return PoolingManager::poolingManager ? PoolingManager::poolingManager->tileSpawner : nullptr;
}

// The usual redraw: full size, then the picture the factory chooses for the piece's type, colour
// and stage.
void Redraw(Tile* tile, std::string_view colorName = {}) {
    if (!tile) return;
    // The new picture would otherwise be drawn at whatever scale the node was left with, for
    // example partway through a shrink.
    tile->node().localScale = tb::Vec3::One();
    // With no factory the scale is still reset, but the old picture stays.
    if (TileSpawner* factory = Factory()) factory->SetTileMainRender(tile, colorName);
}

void ReportByType(Tile* tile) {
    if (EffectController::effectController) {
        EffectController::effectController->CreateEffectTileType(tile);
    }
}

void ReportByColor(Tile* tile) {
    if (EffectController::effectController) {
        EffectController::effectController->CreateEffectTileColor(tile);
    }
}

void MatchSound() {
    if (SoundController::sound) SoundController::sound->MatchSwap(0.3f);
}

}  // namespace

// --- plain pieces ------------------------------------------------------------------------------

float MatchObject::TransformProcess(Tile*) {
    return GameConstants::TIME_TRANSFORM_PROCESS;
}

// Shrink returns at once, so the effect and sound start together with it. The returned time must
// match the shrink's, or a caller waiting on it would finish too early or too late. The piece must
// not be null.
float MatchObject::OnClear(Tile* tile) {
    tile->Shrink(GameConstants::TIME_CLEAR_TILE);
    ReportByColor(tile);
    MatchSound();
    return GameConstants::TIME_CLEAR_TILE;
}

void MatchObject::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

float Candy::TransformProcess(Tile*) {
    return GameConstants::TIME_TRANSFORM_PROCESS;
}

float Candy::OnClear(Tile* tile) {
    tile->Shrink(GameConstants::TIME_CLEAR_TILE);
    // Reported by type, where a plain piece reports by colour; the timing is the same.
    ReportByType(tile);
    MatchSound();
    return GameConstants::TIME_CLEAR_TILE;
}

void Candy::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

// --- obstacles ---------------------------------------------------------------------------------

float Hatde::OnClear(Tile* tile) {
    // Clears like a candy but without the match sound.
    tile->Shrink(GameConstants::TIME_CLEAR_TILE);
    ReportByType(tile);
    return GameConstants::TIME_CLEAR_TILE;
}

void Hatde::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

// Only the redraw is replaced here: the inherited OnClear returns 0 and starts no shrink.
void Bee::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

void IceCube::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

// Muffins, cows, fountains, coconuts and yogurt live in the obstacles_*.cpp files.

// --- modifiers ---------------------------------------------------------------------------------

void IceBlock::OnUpgrade(Tile* tile) {
    // The cover is still there when this returns, because it breaks on the next frame.
    if (tile) tile->BreakCover(true);
}
