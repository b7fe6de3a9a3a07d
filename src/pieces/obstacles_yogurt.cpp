// Yogurt cups and yogurt: at the end of each turn one plain piece beside a cup or a yogurt turns
// into yogurt, at most one on the whole board; touching a cup or clearing a yogurt spoils that
// turn's spread.
#include <array>
#include <string>

#include "board/grid.h"
#include "pieces/obstacle_support.h"
#include "pieces/tile_hooks.h"
#include "shell/sound_controller.h"

using namespace obstacle_support;
using TileType = TileData::TileType;

bool Yogurt::convertedThisTurn = false;

namespace {

bool IsSpecial(TileType type) {
    const int value = static_cast<int>(type);
    return value >= static_cast<int>(TileType::row_breaker) &&
           value <= static_cast<int>(TileType::bomb_rainbow);
}

// A plain, free piece: coloured, matchable and swappable (so not caged or frozen), not special
// and not busy with something else.
bool IsConvertible(const Tile* piece) {
    return piece && piece->isColored && piece->isHit && piece->isSwappable &&
           !IsSpecial(piece->Type()) && !piece->isOnClearingProcess && !piece->isTransforming;
}

// The piece becomes yogurt a moment later. It has already counted for the orders as what it
// was, so the change itself reports nothing.
void ConvertToYogurt(Tile* piece) {
    piece->ExtraCount();
    piece->tileData =
        TileData(TileType::yogurt, TileData::TileModifierType::none, TileData::TileColor::blue, 0);
    tb::Engine* engine = EngineOf(piece);
    if (!engine) return;
    piece->isTransforming = true;
    engine->timers().After(
        Yogurt::kConvertSeconds,
        [piece] {
            if (SoundController::sound) SoundController::sound->EatSoundPlay();
            piece->SetTileType(TileType::yogurt);
            piece->tileData.tileColor = TileData::TileColor::blue;
            piece->tileData.data = 0;
            piece->UpdateTileDisplay("");
            piece->isTransforming = false;
        },
        &piece->node());
}

}  // namespace

float Yogurt::OnTurnEnded(Tile* tile) {
    if (!tile || !tile->grid || convertedThisTurn) return 0.f;
    Activate(tile->grid);
    return kTurnDelay;
}

void Yogurt::Activate(Grid* grid) {
    if (convertedThisTurn || !grid) return;
    static constexpr std::array<Grid::Direction, 4> kAround = {Grid::TOP, Grid::BOTTOM, Grid::LEFT,
                                                               Grid::RIGHT};
    for (Grid::Direction direction : kAround) {
        Grid* next = grid->GetGridInDir(direction);
        if (!next || next->IsNull() || !IsConvertible(next->tile)) continue;
        ConvertToYogurt(next->tile);
        convertedThisTurn = true;
        return;
    }
}

float Yogurt::OnClear(Tile* tile) {
    convertedThisTurn = true;
    if (!tile || !tile->isDestroyable) return 0.f;  // a cup stays
    if (tb::Engine* engine = EngineOf(tile)) {
        tb::TweenManager& tweens = engine->tweens();
        tweens.CancelTarget(tile->node());
        tweens.RotateAround(tile->node(), {0, 0, 1}, 360.f, kClearSeconds).SetLoops(-1);
        tweens.Scale(tile->node(), {0, 0, 0}, kClearSeconds).SetEase(tb::Ease::InBack);
    }
    if (EffectController::effectController)
        EffectController::effectController->CreateEffectYogurt(tile);
    return kClearSeconds;
}

void Yogurt::UpdateGraphic(Tile* tile) {
    if (!tile) return;
    if (TileSpawner* factory = Factory()) factory->SetTileMainRender(tile, {});
    tile->node().localScale = {0, 0, 0};
    tb::Engine* engine = EngineOf(tile);
    if (!engine) {
        tile->node().localScale = tb::Vec3::One();
        return;
    }
    engine->tweens().CancelTarget(tile->node());
    engine->tweens().Scale(tile->node(), tb::Vec3::One(), kGrowSeconds);
}
