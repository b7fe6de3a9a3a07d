// Damage reaching a cell: its piece, its layers and its neighbours.
#include <algorithm>
#include <exception>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/map_building.h"
#include "effects/effect_controller.h"
#include "modes/load_mode_game.h"
#include "modes/popsicle_controller.h"
#include "pieces/piece_services.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "shell/sound_controller.h"

namespace {

using Dynamic = GridData::GridDynamicType;
using Modifier = TileData::TileModifierType;

void RemoveFrom(std::vector<Grid*>& list, const Grid* grid) {
    list.erase(std::remove(list.begin(), list.end(), grid), list.end());
}

void DynamicEffect(Grid* grid) {
    if (EffectController::effectController) {
        EffectController::effectController->CreateEffectDynamic(grid);
    }
}

void RedrawLayer(Grid* grid) {
    if (GridSpawner* cells = piece_services::CellFactory()) cells->SetGridDynamicRender(grid);
}

// The layer is gone: no picture, no layer.
void RemoveLayer(Grid* grid) {
    // Only the type marks the layer as gone: gridDynamicData keeps its value, so a later clear
    // reaches the default case in OnTileCleared whatever number is left.
    grid->gridData.gridDynamicType = Dynamic::NORMAL_GRID;
    if (grid->dynamicRender) {
        grid->dynamicRender->picture.clear();
        grid->dynamicRender->visible = false;
    }
}

// Falls back from the renderer's node to a lookup by path, then by plain name; the result may be
// null, which the caller tests.
tb::Node* LayerNode(const Grid* grid) {
    if (tb::Node* shown = grid->DynamicRenderNode()) return shown;
    if (tb::Node* found = grid->node().Find("dynamicComponents/dynamic")) return found;
    return grid->node().Find("dynamic");
}

// The first child that is not already on its way out (destruction waits for the frame's end).
tb::Node* FirstLiveChild(const tb::Node& parent) {
    for (const auto& child : parent.children()) {
        if (!child->IsDestroyed()) return child.get();
    }
    return nullptr;
}

}  // namespace

// The piece is read once, so AffectNearbyGrid receives the same pointer even if tile has changed
// by then. The result is false on every path and does not tell whether the piece was cleared.
bool Grid::Damage(bool isAffectNearby) {
    Tile* piece = tile;
    if (!piece) return false;
    const Modifier modifier = piece->tileData.tileModifierType;
    // A caged or blocked piece takes the hit as an upgrade, and it stops there: neither the cell's
    // layer nor the neighbours react.
    if (modifier == Modifier::ice_cage || modifier == Modifier::ice_block) {
        piece->OnUpgrade();
    } else if (!piece->isTransforming && piece->Damage("")) {
        OnTileCleared();
        if (isAffectNearby) AffectNearbyGrid(piece);
    }
    return false;
}

void Grid::OnTileCleared() {
    isChangedLastTurn = true;
    switch (gridData.gridDynamicType) {
        case Dynamic::HONEY_GRID: {
            DynamicEffect(this);
            // Honey goes in one clear, whatever its strength.
            if (tb::Engine* engine = piece_services::EngineOf(node())) {
                // The cell stays HONEY_GRID for the 0.1 seconds until the timer fires; with no
                // engine to run a timer the layer goes at once.
                engine->timers().After(
                    0.1f, [this] { RemoveLayer(this); }, &node());
            } else {
                RemoveLayer(this);
            }
            break;
        }
        case Dynamic::ICE_GRID: {
            Ice::UpdateGraphic(this);
            if (tb::Engine* engine = piece_services::EngineOf(node())) {
                // In a popsicle level the look may free a popsicle, which the goal waits for.
                LoadModeGame::GoalDelivery delivery =
                    ManagerGame::gameMode == ManagerGame::GameMode::POPSICLE
                        ? LoadModeGame::StartGoalDelivery()
                        : nullptr;
                // The lambda holds delivery until Handlepopsicle has run, and is mutable so that
                // it can reset its own copy. Resetting first would end the hold before the
                // popsicle is handled.
                engine->timers().After(
                    1.0f,
                    [this, delivery]() mutable {
                        Handlepopsicle();
                        delivery.reset();
                    },
                    &node());
            }
            break;
        }
        case Dynamic::CRACKER_GRID: {
            // Keeps the strength from going below zero. From 2, the first clear leaves 1 and
            // redraws, the second leaves 0 and removes the layer.
            if (gridData.gridDynamicData < 1) break;
            DynamicEffect(this);
            gridData.gridDynamicData -= 1;
            if (gridData.gridDynamicData == 0) {
                RemoveLayer(this);
            } else {
                RedrawLayer(this);
            }
            break;
        }
        case Dynamic::ICE_CRACKER_GRID: {
            if (tb::Node* layer = LayerNode(this)) {
                // One overlay goes per clear. Skipping those already marked lets two clears in the
                // same frame take two different overlays; type and strength stay as they are.
                if (tb::Node* overlay = FirstLiveChild(*layer)) overlay->Destroy();
            }
            break;
        }
        default:
            break;
    }
}

void Grid::AffectNearbyGrid(Tile* cleared) {
    for (Direction dir : GameConstants::DIRECTIONS_TILE_CLEAR_AFFECTING) {
        Grid* neighbour = GetGridInDir(dir);
        if (!neighbour || neighbour->IsNull()) continue;
        // Every orthogonal neighbour hears the cleared piece's colour.
        const bool isSugar_C = dir == BOTTOM || dir == LEFT || dir == RIGHT || dir == TOP;
        neighbour->OnNearByTileCleared(cleared, isSugar_C);
    }
}

void Grid::OnNearByTileCleared(Tile* cleared, bool isSugar_C) {
    if (!tile) return;
    std::string_view colorName;
    // For any other direction, or a null cleared, the piece is still told, with colorName left
    // empty.
    if (isSugar_C && cleared) colorName = TileColorName(cleared->tileData.tileColor);
    tile->OnNearbyTileCleared(cleared, colorName);
}

void Grid::Handlepopsicle() {
    MapController* map = piece_services::Map();
    if (!map || !map->mapBuilding || !map->mapBuilding->popsicleController) return;
    map->mapBuilding->popsicleController->HandlePopsicle(this);
}

bool Grid::OnTurnEnded(float& timeRef, bool isFinishTurn) {
    bool changed = false;
    float time = 0.f;
    float delay = 0.f;
    if (tile && tile->OnTurnEnded(delay, isFinishTurn)) {
        changed = true;
        time = std::max(delay, 0.f);
    }
    // timeRef only rises, so one variable passed through several cells ends at the longest delay:
    // 0.5 stays against 0.3 and becomes 0.8 against 0.8.
    if (time > timeRef) timeRef = time;
    return changed;
}

void Grid::SetTile(Tile* piece, bool setInCenter) {
    tile = piece;
    if (!piece) {
        if (MapController* map = piece_services::Map()) {
            RemoveFrom(map->processingGrids, this);
            RemoveFrom(map->emptyGrids, this);
        }
        return;
    }
    try {
        tb::Node* holder = dynamicComponents ? dynamicComponents : &node();
        piece->node().SetParent(holder, !setInCenter);
        // Set after SetParent so that it holds under the new parent; any stretch left from a fall
        // is undone. With setInCenter false the position is left for a movement to start from.
        piece->node().localScale = tb::Vec3::One();
        if (setInCenter) piece->node().localPosition = {0, 0, 0};
        piece->grid = this;
    } catch (const std::exception& error) {
        ZorbDebug::LogError(error.what());
    }
}

void Ice::UpdateGraphic(Grid* grid) {
    if (!grid || grid->gridData.gridDynamicData <= 0) return;
    grid->gridData.gridDynamicData -= 1;
    // The effect is made while the type is still ICE_GRID, before RemoveLayer can reset it.
    // Strength 2 drops to 1 and goes through SetGridProperties; 1 drops to 0 and the layer goes.
    DynamicEffect(grid);
    if (grid->gridData.gridDynamicData == 0) {
        RemoveLayer(grid);
    } else if (GridSpawner* cells = piece_services::CellFactory()) {
        cells->SetGridProperties(grid, grid->gridData);
    }
    if (SoundController::sound) SoundController::sound->IceSoundPlay();
}
