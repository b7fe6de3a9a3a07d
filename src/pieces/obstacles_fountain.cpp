// The fountain: a fixed piece that fills up stage by stage as things are cleared beside it and,
// full, sprays three cells: honey onto their layer, or fresh fruit of its colour in place of
// their pieces.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "board/grid.h"
#include "board/grid_spawner.h"
#include "board/layers.h"
#include "board/map_utilities.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/obstacle_support.h"
#include "pieces/tile_hooks.h"
#include "platform/random.h"
#include "platform/skeleton.h"

using namespace obstacle_support;
using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

std::vector<Grid*> Fountain::gridTransformList = [] {
    std::vector<Grid*> cells;
    cells.reserve(FRUIT_NUMBER);
    return cells;
}();

namespace {

constexpr std::string_view kTrailName = "leaves_trail";

// Fountains between the start of a spray and its end: a stage change finishing meanwhile must
// not let events reach them early.
// (Keyed by the fountain, with its node's life, so that a fountain of an ended scene never
// stands in for a new one at the same address.)
std::unordered_map<const Tile*, std::weak_ptr<const void>>& Spraying() {
    static std::unordered_map<const Tile*, std::weak_ptr<const void>> spraying;
    return spraying;
}

bool IsSpraying(const Tile* fountain) {
    auto found = Spraying().find(fountain);
    return found != Spraying().end() && !found->second.expired();
}

// Removes the trail after its lifetime, if it is still there.
void DestroyTrailLater(tb::Engine& engine, tb::Node* trail, const tb::Node* owner) {
    if (!trail) return;
    std::weak_ptr<const void> alive = trail->LifeToken();
    engine.timers().After(
        Fountain::kTrailLifetime,
        [trail, alive] {
            if (!alive.expired()) Fountain::DestroyLeaves(trail);
        },
        owner);
}

void StopTrail(tb::Node* trail, const std::weak_ptr<const void>& alive) {
    if (!trail || alive.expired() || !trail->particles) return;
    trail->particles->emitting = false;
}

}  // namespace

void Fountain::OnUpgrade(Tile* tile) {
    if (!tile || tile->isTransforming) return;
    if (tile->tileData.data <= STATE_NUMBER - 1) tile->tileData.data += 1;
    if (tile->tileData.data >= STATE_NUMBER) {
        Activate(tile->grid);
    } else {
        UpdateGraphic(tile, true);
    }
}

void Fountain::UpdateGraphic(Tile* tile, bool isAnimation) {
    tb::Engine* engine = EngineOf(tile);
    if (!engine) return;
    tile->isTransforming = true;
    if (tile->_ft) {
        tile->_ft->node().sortingOrder = 1;
        if (isAnimation) tile->_ft->SetAnimation(0, "animation", false);
    }
    tb::TweenManager& tweens = engine->tweens();
    // A bounce still running from the last stage would leave the fountain oversized.
    tweens.CancelTarget(tile->node());
    tile->node().localScale = tb::Vec3::One();
    tweens.Scale(tile->node(), {1.2f, 1.2f, 1.2f}, kBounceSeconds)
        .SetEase(tb::Ease::InBounce)
        .SetLoops(2, tb::LoopType::PingPong);
    tb::Node* picture = tile->MainNode();
    auto showStage = [tile] {
        if (TileSpawner* factory = Factory()) factory->SetTileMainRender(tile, {});
    };
    auto settle = [tile] {
        if (!IsSpraying(tile)) tile->isTransforming = false;
    };
    if (!picture) {
        showStage();
        engine->timers().After(2 * kFadeSeconds, settle, &tile->node());
        return;
    }
    tweens.Fade(*picture, 0.3f, kFadeSeconds).OnComplete([engine, picture, showStage, settle] {
        showStage();
        engine->tweens().Fade(*picture, 1.f, kFadeSeconds).OnComplete(settle);
    });
}

void Fountain::Activate(Grid* grid) {
    if (!grid || !grid->tile) return;
    Tile* fountain = grid->tile;
    tb::Engine* engine = EngineOf(fountain);
    if (!engine) return;
    fountain->isTransforming = true;
    Spraying()[fountain] = fountain->node().LifeToken();
    if (GamePlayController* flow = piece_services::Flow()) flow->AddInterceptor();
    fountain->tileData.data = 1;
    UpdateGraphic(fountain, true);
    gridTransformList.clear();

    const tb::Node* owner = &fountain->node();
    engine->timers().After(
        kSprayDelay,
        [fountain] {
            if (fountain->grid) Spray(fountain->grid);
        },
        owner);
    engine->timers().After(
        kBusyHalf,
        [engine, fountain, owner] {
            engine->timers().After(
                kBusyHalf,
                [fountain] {
                    Spraying().erase(fountain);
                    fountain->isTransforming = false;
                    if (GamePlayController* flow = piece_services::Flow())
                        flow->RemoveInterceptor();
                },
                owner);
        },
        owner);
}

void Fountain::Spray(Grid* fountainCell) {
    Tile* fountain = fountainCell ? fountainCell->tile : nullptr;
    tb::Engine* engine = EngineOf(fountain);
    MapController* map = piece_services::Map();
    if (!engine || !map) return;

    for (int draw = 0; draw < FRUIT_NUMBER; ++draw) {
        Grid* chosen =
            MapUtilities::GetRandomGridFromList(map->gridList, gridTransformList, engine->random());
        if (chosen) gridTransformList.push_back(chosen);
    }

    const TileColor color = fountain->tileData.tileColor;
    const tb::Node* owner = &fountain->node();
    for (Grid* cell : gridTransformList) {
        if (!cell) continue;
        if (color == TileColor::honey) {
            // The honey flies out of the fountain's layer picture and settles on the cell.
            cell->gridData.gridDynamicType = GridData::GridDynamicType::HONEY_GRID;
            tb::Node* layer = cell->DynamicRenderNode();
            if (!layer) {
                if (GridSpawner* cells = piece_services::CellFactory())
                    cells->SetGridDynamicRender(cell);
                continue;
            }
            tb::Node* from = fountainCell->DynamicRenderNode();
            layer->SetWorldPosition(from ? from->WorldPosition()
                                         : fountainCell->node().WorldPosition());
            if (GridSpawner* cells = piece_services::CellFactory())
                cells->SetGridDynamicRender(cell);
            const int restingLayer = layer->sortingLayer;
            layer->sortingLayer = SortingLayer::Tile;
            tb::Node* trail = nullptr;
            if (layer->ChildCount() == 0) trail = Leaves(layer->WorldPosition(), nullptr, layer);
            std::weak_ptr<const void> trailAlive =
                trail ? trail->LifeToken() : std::weak_ptr<const void>();
            engine->tweens()
                .MoveLocal(*layer, {0, 0, 0}, kHoneyFlight)
                .OnComplete([layer, restingLayer, trail, trailAlive] {
                    layer->sortingLayer = restingLayer;
                    StopTrail(trail, trailAlive);
                });
            DestroyTrailLater(*engine, trail, owner);
            continue;
        }

        // Fruit: a fresh plain piece of the fountain's colour grows on its way to the cell and
        // takes the place of the piece there.
        Tile* replaced = cell->tile;
        if (replaced &&
            (replaced->isMoving || replaced->isOnClearingProcess || replaced->isTransforming))
            continue;  // it got busy since the draw; it keeps its cell
        PoolingManager* pool = PoolingManager::poolingManager;
        Tile* fruit = pool ? pool->GetTileFromPool() : nullptr;
        if (!fruit) continue;
        // The piece that changes counts for the orders as what it was.
        if (replaced && replaced->isColored) replaced->ExtraCount();
        fruit->isRocket = false;
        fruit->tileData.tileModifierType = TileData::TileModifierType::none;
        fruit->tileData.tileColor = TileColor::honey;  // a pooled piece reports nothing
        fruit->SetProperties(TileType::match_object, color, 0);
        if (tb::Node* picture = fruit->MainNode()) {
            if (picture->sprite) picture->sprite->color.a = 1.f;
        }
        cell->SetTile(fruit, false);
        fruit->node().SetWorldPosition(fountain->node().WorldPosition());
        fruit->node().localScale = SCALE_FRUIT;
        if (replaced) replaced->grid = nullptr;
        fruit->node().localPosition.z -= 1.f;
        // One trail a piece: a piece sprayed again while its last trail lives keeps that one.
        tb::Node* trail = nullptr;
        if (!fruit->node().Find(kTrailName))
            trail = Leaves(fruit->node().WorldPosition(), fruit, nullptr);
        std::weak_ptr<const void> trailAlive =
            trail ? trail->LifeToken() : std::weak_ptr<const void>();
        cell->MoveTileToCenter(kFruitFlight, Tile::MoveFinishType::NO_ACTION);
        engine->tweens()
            .Scale(fruit->node(), tb::Vec3::One(), kFruitFlight)
            .OnComplete([trail, trailAlive] { StopTrail(trail, trailAlive); });
        if (replaced) {
            engine->timers().After(
                kReplacedPieceLeaves, [replaced] { ParkWithoutClear(replaced); }, owner);
        }
        DestroyTrailLater(*engine, trail, owner);
    }
}

tb::Node* Fountain::Leaves(tb::Vec3 position, Tile* tile, tb::Node* parent) {
    tb::Node* holder = tile ? &tile->node() : parent;
    if (!holder) return nullptr;
    tb::Node* leaves = holder->CreateChild(std::string(kTrailName));
    leaves->SetWorldPosition(position);
    leaves->localScale = tb::Vec3::One();
    leaves->sortingLayer = SortingLayer::Effect;
    tb::ParticleEmitter& emitter = leaves->AddParticles();
    emitter.picture = "fx_leaf";
    emitter.startColor = tb::Color::Rgb(0x8fe05a);
    emitter.endColor = tb::Color::Rgb(0x3f9b2c, 0.f);
    // Sized for a piece that starts at a third of its size: the leaves stay readable while it
    // grows, and the trail stops when it is full size.
    emitter.lifeMin = 0.35f;
    emitter.lifeMax = 0.6f;
    emitter.speedMin = 0.8f;
    emitter.speedMax = 2.f;
    emitter.sizeStart = 0.8f;
    emitter.sizeEnd = 0.25f;
    emitter.spinMax = 240.f;
    emitter.ratePerSecond = 24.f;
    emitter.capacity = 24;
    emitter.emitting = true;
    if (tile) tile->leavesEffect = leaves;
    return leaves;
}

void Fountain::DestroyLeaves(tb::Node* leaves) {
    if (leaves) leaves->Destroy();
}
