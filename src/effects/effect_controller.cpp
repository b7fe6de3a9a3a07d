#include "effects/effect_controller.h"

#include "board/grid.h"
#include "pieces/tile.h"

EffectController* EffectController::effectController = nullptr;

void EffectController::Awake() { effectController = this; }

void EffectController::OnDestroy() {
    if (effectController == this) effectController = nullptr;
}

void EffectController::CreateEffectTileType(Tile*) {}
void EffectController::CreateEffectTileColor(Tile*) {}
void EffectController::CreateEffectDynamic(Grid*) {}
void EffectController::CreateEffectYogurt(Tile*) {}
void EffectController::ClearBurst(tb::Vec3, TileData::TileColor) {}
void EffectController::Twinkle(tb::Vec3) {}
void EffectController::IceCageBreak(tb::Vec3) {}
