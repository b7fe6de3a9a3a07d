// Muffins, cows, coconuts and chestnuts: the obstacles that wear down, smile, crack open or
// leave through the board's exit cells.
#include <exception>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/map_building.h"
#include "engine/map_controller.h"
#include "modes/load_mode_game.h"
#include "pieces/obstacle_support.h"
#include "pieces/tile_hooks.h"
#include "platform/log.h"
#include "platform/skeleton.h"
#include "shell/sound_controller.h"

using namespace obstacle_support;
using TileType = TileData::TileType;

// --- muffin ------------------------------------------------------------------------------------

void Muffin::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

void Muffin::HandleEffectYollowData(Tile* tile) {
    if (!tile) return;
    if (tb::Engine* engine = EngineOf(tile))
        engine->tweens().Scale(tile->node(), {0, 0, 0}, kShrinkSeconds);
    ReportByType(tile);
}

// --- cow ---------------------------------------------------------------------------------------

namespace {

// The cow's animation: two levels below its overlay (the character, then its body).
tb::SkeletonAnimation* CowAnimation(const Tile* tile) {
    tb::Node* overlay = tile ? tile->EnhanceNode() : nullptr;
    tb::Node* character = overlay ? overlay->Child(0) : nullptr;
    tb::Node* body = character ? character->Child(0) : nullptr;
    return body ? body->GetComponent<tb::SkeletonAnimation>() : nullptr;
}

// How often each cow has been reached: a return to idle only acts if no smile came after the
// one that scheduled it, so the cow rests a second after its last smile.
std::unordered_map<const Tile*, uint64_t>& Smiles() {
    static std::unordered_map<const Tile*, uint64_t> smiles;
    return smiles;
}

}  // namespace

void Cow::Activate(Grid* grid, std::string_view animationName) {
    if (!grid || !grid->tile) return;
    Tile* cow = grid->tile;
    // Every smile is one cow for the goals, even when the animation cannot play.
    if (animationName == ANIMATION_NAME) ReportByType(cow);
    try {
        tb::SkeletonAnimation* anim = CowAnimation(cow);
        if (!anim) throw std::runtime_error("the cow has no animation to play");
        anim->SetAnimation(0, std::string(animationName), animationName != ANIMATION_NAME);
    } catch (const std::exception& error) {
        ZorbDebug::LogDebug(error.what());
    }
}

std::string Cow::CurrentAnimation(const Tile* cow) {
    const tb::SkeletonAnimation* anim = CowAnimation(cow);
    return anim ? anim->CurrentAnimationName() : std::string();
}

void Cow::OnReached(Tile* cow) {
    if (!cow) return;
    Activate(cow->grid, ANIMATION_NAME);
    if (SoundController::sound) SoundController::sound->CowSound();
    tb::Engine* engine = EngineOf(cow);
    if (!engine) return;
    const uint64_t smile = ++Smiles()[cow];
    engine->timers().After(
        kIdleAfter,
        [cow, smile] {
            if (Smiles()[cow] == smile) cow->CowIdle();
        },
        &cow->node());
}

// --- coconuts ----------------------------------------------------------------------------------

float Coconut1::TransformProcess(Tile*) {
    return GameConstants::TIME_TRANSFORM_PROCESS;
}

void Coconut1::OnUpgrade(Tile* tile) {
    tb::Engine* engine = EngineOf(tile);
    if (!engine) return;
    tile->isTransforming = true;
    tb::Node* picture = tile->MainNode();
    tb::Node* faded = picture ? picture : &tile->node();
    engine->tweens().Fade(*faded, kFadeTo, kFadeOutSeconds).OnComplete([engine, tile, faded] {
        tile->SetProperties(TileType::coconut_2, tile->tileData.tileColor, 0);
        tile->isTransforming = true;  // the new type's flags cleared it; the fade is not over
        engine->tweens().Fade(*faded, 1.f, kFadeInSeconds).OnComplete([tile] {
            tile->isTransforming = false;
        });
    });
}

void Coconut1::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

float Coconut2::TransformProcess(Tile*) {
    return GameConstants::TIME_TRANSFORM_PROCESS;
}

float Coconut2::OnClear(Tile* tile) {
    ReportByType(tile);
    // A white flash as the shell breaks.
    if (EffectController::effectController) {
        tb::Node* picture = tile->MainNode();
        EffectController::effectController->Twinkle(picture ? picture->WorldPosition()
                                                            : tile->node().WorldPosition());
    }
    tile->Shrink(GameConstants::TIME_CLEAR_TILE);
    return GameConstants::TIME_CLEAR_TILE;
}

void Coconut2::UpdateGraphic(Tile* tile) {
    Redraw(tile);
}

// --- chestnut exits ----------------------------------------------------------------------------

bool Hatde::CanLeaveNow() {
    if (ManagerGame::gameMode != ManagerGame::GameMode::ORDER_FULFILLMENT) return true;
    MapController* map = piece_services::Map();
    const LoadModeGame* modes = map ? map->loadModeGame : nullptr;
    if (!modes) return true;
    bool stillWanted = false;
    for (const LoadModeGame::OrderState& order : modes->OrderStates()) {
        if (order.kind != Contance::HATDE || order.wanted < 1) continue;
        if (order.atCounter) return true;
        stillWanted = true;
    }
    // A chestnut order is still on its way to the counter: the chestnut waits for it.
    return !stillWanted;
}

bool Hatde::LeaveExitCells(MapController* map) {
    if (!map || !map->mapBuilding || map->mapBuilding->listHatDeGrid.empty()) return false;
    if (!CanLeaveNow()) return false;
    bool left = false;
    for (Grid* grid : map->mapBuilding->listHatDeGrid) {
        Tile* piece = grid ? grid->tile : nullptr;
        if (!piece || piece->Type() != TileType::hatde) continue;
        if (piece->isMoving || piece->isOnClearingProcess) continue;
        map->ExecuteTile(piece, grid, false, true);
        left = true;
    }
    return left;
}
