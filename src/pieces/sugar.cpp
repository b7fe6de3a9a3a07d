// The sugar family: the pictures of plain sugar, watermelon and colour sugar, the rules those
// pictures apply to a piece's count when it is hit, the watermelon's linking, the colour sugar's
// segments and board-wide clear, and their effects.
#include "pieces/sugar.h"

#include <algorithm>
#include <array>
#include <string>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/layers.h"
#include "board/pooling_manager.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "pieces/piece_services.h"
#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "pieces/tile_hooks.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace {

using Modifier = TileData::TileModifierType;
using TileType = TileData::TileType;

// How long each effect shows.
constexpr float kFlashSeconds = 0.3f;
constexpr float kFlashScale = 1.1f;
constexpr float kLayersSeconds = 0.45f;
// Longer than kBurstFlight, so the burst's node outlives the movement of its crumbs.
constexpr float kBurstLifetime = 3.f;
constexpr float kBurstFlight = 0.5f;
constexpr float kRedBurstSeconds = 0.45f;
constexpr float kRingSeconds = 1.f;
constexpr float kRingFrom = 0.1f;
constexpr float kRingTo = 3.f;
// Where the watermelon's picture sits inside its bottom-left piece: over the whole 2x2 block.
constexpr tb::Vec3 kWatermelonOffset{0.5f, 0.5f, 0};
constexpr tb::Vec3 kWatermelonScale{0.79f, 0.79f, 1};

TileSpawner* Factory() {
    if (TileSpawner* factory = piece_services::PieceFactory()) return factory;
    return PoolingManager::poolingManager ? PoolingManager::poolingManager->tileSpawner : nullptr;
}

// The stage of a sugar picture: the count less one while any is left.
int StageOf(const Tile& tile) {
    // The stage serves as an index into the picture lists: a count of 3 gives 2, 1 gives 0, and 0
    // stays 0. A negative count passes through unchanged, so callers must handle a stage below
    // zero.
    return tile.tileData.data > 0 ? tile.tileData.data - 1 : tile.tileData.data;
}

bool IsSugar(const Tile* tile, Modifier modifier) {
    return tile && tile->Type() == TileType::sugar && tile->Modifier() == modifier;
}

// An index outside the list changes nothing, so the piece keeps the picture and visibility it had.
void Show(Tile& tile, const std::vector<std::string>& names, int index) {
    if (!tile.mainRender || index < 0 || index >= static_cast<int>(names.size())) return;
    tile.mainRender->picture = names[static_cast<size_t>(index)];
    tile.mainRender->visible = true;
}

// The picture and not the piece's node, because a watermelon's picture is shifted by
// kWatermelonOffset and its effects should appear over the middle of the block.
tb::Vec3 PictureWorldPosition(Tile& tile) {
    tb::Node* picture = tile.MainNode();
    return picture ? picture->WorldPosition() : tile.node().WorldPosition();
}

// Where effects are made: the board's effect layer, else the scene's root.
tb::Node* EffectParent(const tb::Node& anyNode) {
    if (GamePlayController* flow = piece_services::Flow()) {
        if (flow->effectParent) return flow->effectParent;
    }
    tb::Scene* scene = anyNode.scene();
    return scene ? &scene->root() : nullptr;
}

// The node's own scene is preferred. The game flow's engine serves nodes outside any scene, but
// only once the flow is awake; otherwise the result is nullptr.
tb::Engine* EngineNear(const tb::Node* node) {
    if (node) {
        if (tb::Engine* engine = piece_services::EngineOf(*node)) return engine;
    }
    GamePlayController* flow = piece_services::Flow();
    return flow && flow->IsAwake() ? &flow->engine() : nullptr;
}

// An effect node at a world position, destroyed after `lifetime`.
tb::Node* MakeEffect(const tb::Node& near, std::string_view name, tb::Vec3 worldPosition,
                     float lifetime) {
    tb::Node* parent = EffectParent(near);
    tb::Engine* engine = EngineNear(&near);
    // Both are needed before anything is created: without an engine no timer would ever remove the
    // node.
    if (!parent || !engine) return nullptr;
    tb::Node* made = parent->CreateChild(std::string(name));
    made->sortingLayer = SortingLayer::Effect;
    // Set after the node has its parent, because a world position is turned into a local one
    // relative to that parent.
    made->SetWorldPosition(worldPosition);
    engine->timers().After(
        lifetime, [made] { made->Destroy(); }, made);
    return made;
}

// Fills the origin's list of inner parts from the connected cells. It runs only while the list is
// empty, so repeated redraws neither add duplicates nor change an existing group.
void LinkParts(Tile* origin) {
    if (!origin || !origin->grid || !origin->watermelon_I.empty()) return;
    const Grid* cell = origin->grid;
    for (Grid* next : cell->connectedList) {
        // A 2x2 block is the origin and three parts.
        if (origin->watermelon_I.size() >= 3) break;
        Tile* part = next ? next->tile : nullptr;
        if (!IsSugar(part, Modifier::watermelon_I)) continue;
        // The origin is the bottom-left piece, so parts lie at the same or a higher row and
        // column. For an origin at row 2, column 3, a part at row 3, column 4 is taken, while one
        // at row 1 or column 2 is passed over.
        if (next->Row() < cell->Row() || next->Column() < cell->Column()) continue;
        origin->watermelon_I.push_back(part);
    }
}

// Every inner part of the origin takes the origin's count.
void SpreadCount(Tile* origin) {
    for (Tile* part : origin->watermelon_I)
        if (part) part->tileData.data = origin->tileData.data;
}

// Settles the count after a redraw. Until the factory is done, the origin is registered, drawn and
// lowered by one, which the unmatched branch then gives back: 3 becomes 2 and is 3 again. Later, a
// redraw without isMatch also adds one, which cancels a layer taken off just before it. With
// isMatch set the lower count stands.
void WatermelonOriginRule(TileSpawner& factory, Tile& origin, int stage) {
    if (!factory.isDone) {
        auto& registered = factory.waterMelon_O_tile;
        // The search keeps an origin that is redrawn several times during setup from being
        // registered twice.
        if (std::find(registered.begin(), registered.end(), &origin) == registered.end())
            registered.push_back(&origin);
        Show(origin, factory.waterMelon, stage);
        origin.tileData.data -= 1;
    }
    if (!origin.isMatch) {
        origin.tileData.data += 1;
    } else {
        Show(origin, factory.waterMelon, stage);
        SpreadCount(&origin);
        sugar_effects::RedBurst(&factory, PictureWorldPosition(origin));
        // The flag is used up here, so one match pays for one layer and the next redraw needs a
        // new one.
        origin.isMatch = false;
    }
    // Applied on every redraw, whether or not the count changed.
    if (tb::Node* picture = origin.MainNode()) {
        picture->localPosition = kWatermelonOffset;
        picture->localScale = kWatermelonScale;
    }
}

void WatermelonPartRule(TileSpawner& factory, Tile& part) {
    // The parts have no picture of their own: the origin's covers them.
    if (part.mainRender) part.mainRender->visible = false;
    // A part counts as hit when its count is below the origin's. With both at 3, a hit takes the
    // part to 2: without isMatch it returns to 3, with isMatch the origin and all linked parts
    // become 2.
    Tile* origin = part.watermelon_Org;
    if (!origin || part.tileData.data >= origin->tileData.data) return;
    if (!origin->isMatch) {
        part.tileData.data += 1;
        return;
    }
    // Cleared on the first accepted hit. If a second part of the same block is then lowered from 2
    // to 1 with no new match, it is put back to 2, so the block loses one layer and not two.
    origin->isMatch = false;
    origin->tileData.data = part.tileData.data;
    Show(*origin, factory.waterMelon, StageOf(part));
    sugar_effects::RedBurst(&factory, PictureWorldPosition(*origin));
    // Must follow the assignment to the origin's count, since that is the value handed to the
    // parts.
    SpreadCount(origin);
}

// Removes the indicator through its component when that is known, otherwise the first live child
// of the picture.
void DropIndicator(Tile& tile) {
    tb::Node* picture = tile.MainNode();
    if (tile.sugar_scr) {
        tile.sugar_scr->node().Destroy();
    } else if (picture) {
        for (const auto& child : picture->children()) {
            if (child->IsDestroyed()) continue;
            child->Destroy();
            // One child only; anything else under the picture stays.
            break;
        }
    }
    // The component went with its node, so the pointer must not outlive it. ColourSugarRule also
    // reads null as having no indicator yet.
    tile.sugar_scr = nullptr;
}

// Works in two phases. The first call only attaches the indicator and leaves the count alone.
// Later calls light the segment named by the colour, give the layer back if nothing new was lit,
// and clear the piece once the count falls below 1.
void ColourSugarRule(TileSpawner& factory, Tile& tile, std::string_view colorName, int stage) {
    if (tile.mainRender) {
        tile.mainRender->picture = factory.sugarColorSprite;
        tile.mainRender->visible = true;
    }
    if (!tile.sugar_scr) {
        // The first display makes the indicator for a five- or six-colour sugar.
        const tb::Node* indicator = stage == 4   ? factory.sugar_C5
                                    : stage == 5 ? factory.sugar_C6
                                                 : nullptr;
        tb::Node* picture = tile.MainNode();
        // Only stages 4 and 5, that is counts of 5 and 6, have an indicator to copy. Other counts
        // get the base picture and nothing more.
        if (!indicator || !picture) return;
        std::unique_ptr<tb::Node> copy = indicator->Clone();
        copy->SetActive(true);
        copy->localPosition = {0, 0, 0};
        copy->localScale = tb::Vec3::One();
        // The picture's node takes ownership of the copy; the returned pointer is only borrowed.
        tb::Node* placed = picture->AddChild(std::move(copy));
        auto* segments = placed->GetComponent<SugarColor>();
        // Collected after the copy is in place, so the list holds the copy's own renderers and not
        // the template's.
        if (segments) segments->FindSegments();
        tile.sugar_scr = segments;
        return;
    }
    if (stage < 0) return;
    // The count was lowered before this redraw, so a colour that is unknown or already lit must
    // give the layer back. If red is lit and red hits again, 4 goes to 3 and returns to 4.
    if (!tile.sugar_scr->SetandShow(colorName)) tile.tileData.data += 1;
    if (tile.tileData.data >= 1) return;
    // Dropped before Clear, which leaves sugar_scr null, so OnClear has no indicator left to
    // remove.
    DropIndicator(tile);
    tile.Clear();
    if (factory.isProcessMagicBoom) return;  // a clear already sweeps the board
    // Raised before the sweep starts, because the sweep can reach other colour sugars, and their
    // last layer would lead back here and start another.
    factory.isProcessMagicBoom = true;
    sugar_effects::EffectSugarColor(&factory, tile.node().WorldPosition());
    Sugar::MagicBomb(&factory);
}

}  // namespace

// --- the colour sugar's indicator --------------------------------------------------------------

void SugarColor::FindSegments() {
    // Emptied first so that a repeated call does not list segments twice. The pointers are
    // borrowed from the child nodes and are valid only as long as those are.
    piece_sugar.clear();
    for (const auto& child : node().children())
        if (child->sprite) piece_sugar.push_back(child->sprite.get());
}

// Returns true only when this call lit a segment. ColourSugarRule relies on that to decide whether
// the lost layer counts.
bool SugarColor::SetandShow(std::string_view colorName) {
    const auto& children = node().children();
    for (tb::SpriteRenderer* segment : piece_sugar) {
        // The colour is the name of the node, not of its renderer, so each renderer is traced back
        // to the child that owns it.
        const auto owner = std::find_if(children.begin(), children.end(), [segment](const auto& c) {
            return c->sprite.get() == segment;
        });
        if (owner == children.end() || (*owner)->name() != colorName) continue;
        // A colour fills its segment once; hitting with it again is reported as no progress.
        if (segment->visible) return false;
        segment->visible = true;
        return true;
    }
    return false;
}

// Reads the children directly and so does not depend on FindSegments having run. The names come in
// child order, not in the order they were lit.
std::vector<std::string> SugarColor::LitColors() const {
    std::vector<std::string> lit;
    for (const auto& child : node().children())
        if (child->sprite && child->sprite->visible) lit.push_back(child->name());
    return lit;
}

// --- hooks -------------------------------------------------------------------------------------

void Sugar::UpdateGraphic(Tile* tile, std::string_view colorName) {
    if (!tile) return;
    if (tile->Modifier() == Modifier::watermelon_I) {
        // The part needs its origin before its picture is set, because WatermelonPartRule compares
        // the two counts and does nothing without an origin.
        SyncDataFromI(tile);
        if (TileSpawner* factory = Factory()) factory->SetTileMainRender(tile, {});
        return;
    }
    tile->node().localScale = tb::Vec3::One();
    // Linked before drawing, so that SpreadCount has parts to write to.
    if (tile->Modifier() == Modifier::watermelon_O) SyncDataFromO(tile);
    if (TileSpawner* factory = Factory()) factory->SetTileMainRender(tile, colorName);
    // Comes after the picture is set, so the flash copies the new stage and the label shows the
    // settled count.
    HandleEffectYollowData(tile);
}

void Sugar::HandleEffectYollowData(Tile* tile) {
    if (!tile || tile->Modifier() != Modifier::none) return;
    sugar_effects::SugarHit(tile);
}

void Sugar::SyncDataFromO(Tile* tile) {
    LinkParts(tile);
}

// The part's side of the linking. An origin already found is kept, and a part that is not on a
// cell yet is left for a later redraw.
void Sugar::SyncDataFromI(Tile* tile) {
    if (!IsSugar(tile, Modifier::watermelon_I) || tile->watermelon_Org || !tile->grid) return;
    const Grid* cell = tile->grid;
    for (Grid* next : cell->connectedList) {
        Tile* origin = next ? next->tile : nullptr;
        if (!IsSugar(origin, Modifier::watermelon_O)) continue;
        // The mirror of the test in LinkParts: the origin may not lie at a higher row or column. A
        // part at row 3, column 4 accepts an origin at row 2, column 3.
        if (next->Row() > cell->Row() || next->Column() > cell->Column()) continue;
        tile->watermelon_Org = origin;
        // The origin's list is filled from here as well, so both directions are linked whichever
        // of the pieces is drawn first.
        LinkParts(origin);
        return;
    }
}

float Sugar::OnClear(Tile* tile) {
    if (!tile) return 0.f;
    // The burst takes a position and not the piece, so it can play on after the piece has shrunk
    // and been reused.
    if (tile->Modifier() == Modifier::none) sugar_effects::SugarBurst(tile->node().WorldPosition());
    HandleEffectYollowData(tile);
    // Nothing of the group or the indicator may follow the piece into the pool.
    if (tile->sugar_scr) DropIndicator(*tile);
    tile->watermelon_Org = nullptr;
    tile->watermelon_I.clear();
    // A leftover flag would let the next use of this piece lose a layer without a match.
    tile->isMatch = false;
    tile->Shrink(GameConstants::TIME_CLEAR_TILE);
    return GameConstants::TIME_CLEAR_TILE;
}

void Sugar::SetMainRender(TileSpawner* factory, Tile* tile, std::string_view colorName) {
    if (!factory || !tile) return;
    // Taken before the rules below adjust the count, so they draw the stage the piece had on
    // entry.
    const int stage = StageOf(*tile);
    switch (tile->Modifier()) {
        case Modifier::watermelon_O:
            WatermelonOriginRule(*factory, *tile, stage);
            break;
        case Modifier::watermelon_I:
            WatermelonPartRule(*factory, *tile);
            break;
        case Modifier::color:
            // Skipped while the piece is being cleared: with no count left, the rule would call
            // Clear on it a second time.
            if (!tile->isOnClearingProcess) ColourSugarRule(*factory, *tile, colorName, stage);
            break;
        default:
            // Raised to at least 0, so plain sugar whose count has dropped below zero still shows
            // the first picture.
            Show(*tile, factory->sugarSprite, std::max(stage, 0));
            break;
    }
    // A sugar piece never takes part in a match.
    tile->isHit = false;
}

void Sugar::MagicBomb(TileSpawner* factory) {
    // The flag lets one board-wide clear start and turns away further calls while it is set. It is
    // raised before the clear runs, since that clear may hit more sugar.
    if (!factory || factory->magicxmagic) return;
    factory->magicxmagic = true;
    // No pair was swapped, so both pieces are null.
    CombineBooster::MagicXMagic(factory->mapController, nullptr, nullptr);
}

// --- effects -----------------------------------------------------------------------------------

namespace sugar_effects {

void SugarHit(Tile* tile) {
    if (!tile || !tile->mainRender) return;
    tb::Engine* engine = EngineNear(&tile->node());
    if (!engine) return;
    const tb::Vec3 at = PictureWorldPosition(*tile);
    if (tb::Node* flash = MakeEffect(tile->node(), kFlash, at, kFlashSeconds)) {
        // The flash gets its own sprite with the piece's current picture, so later changes to the
        // piece do not alter it.
        tb::SpriteRenderer& picture = flash->AddSprite(tile->mainRender->picture);
        picture.color = {1, 1, 1, 0.8f};
        flash->sortingOrder = 1;
        engine->tweens().Scale(*flash, {kFlashScale, kFlashScale, 1}, kFlashSeconds);
        engine->tweens().Fade(*flash, 0.f, kFlashSeconds);
    }
    const int left = tile->tileData.data;
    // At zero there is only the flash, without a label reading x0.
    if (left < 1) return;
    if (tb::Node* count =
            MakeEffect(tile->node(), kLayers, at + tb::Vec3{0.3f, 0.3f, 0}, kLayersSeconds)) {
        count->sortingOrder = 2;
        count->AddText("x" + std::to_string(left)).size = 0.32f;
        // The target is relative to the local position that resulted from placing the label in
        // world space, so it rises by 0.25 wherever the effect parent sits.
        engine->tweens().MoveLocal(*count, count->localPosition + tb::Vec3{0, 0.25f, 0},
                                   kLayersSeconds);
    }
}

void SugarBurst(tb::Vec3 worldPosition) {
    GamePlayController* flow = piece_services::Flow();
    if (!flow || !flow->IsAwake()) return;
    tb::Engine& engine = flow->engine();
    // With no piece at hand, the flow's node supplies the scene for the effect.
    tb::Node* burst = MakeEffect(flow->node(), kBurst, worldPosition, kBurstLifetime);
    if (!burst) return;
    // Four crumbs fly apart and shrink away; a white puff behind them.
    tb::Node* puff = burst->CreateChild("puff");
    puff->sortingLayer = SortingLayer::Effect;
    puff->AddSprite("fx_burst").color = {1, 1, 1, 0.9f};
    puff->localScale = {0.4f, 0.4f, 1};
    engine.tweens().Scale(*puff, {1.4f, 1.4f, 1}, kBurstFlight);
    engine.tweens().Fade(*puff, 0.f, kBurstFlight);
    // Offsets from the burst's centre, one towards each corner and slightly uneven.
    constexpr std::array<tb::Vec3, 4> kCrumbs = {
        tb::Vec3{-0.45f, 0.4f, 0}, {0.45f, 0.45f, 0}, {-0.4f, -0.35f, 0}, {0.4f, -0.4f, 0}};
    for (const tb::Vec3& towards : kCrumbs) {
        tb::Node* crumb = burst->CreateChild("crumb");
        crumb->sortingLayer = SortingLayer::Effect;
        crumb->sortingOrder = 1;
        crumb->AddSprite("obstacle_sugar_1");
        crumb->localScale = {0.35f, 0.35f, 1};
        engine.tweens().MoveLocal(*crumb, towards, kBurstFlight).SetEase(tb::Ease::OutQuad);
        engine.tweens().Scale(*crumb, {0.05f, 0.05f, 1}, kBurstFlight);
        // Crumbs flying right and left spin in opposite directions.
        engine.tweens().RotateAround(*crumb, {0, 0, 1}, towards.x > 0 ? -200.f : 200.f,
                                     kBurstFlight);
    }
}

void RedBurst(TileSpawner* factory, tb::Vec3 worldPosition) {
    if (!factory || !factory->redeffect || !factory->IsAwake()) return;
    tb::Node* burst = MakeEffect(factory->node(), kRedBurst, worldPosition, kRedBurstSeconds);
    if (!burst) return;
    // The copy hangs under the burst node, so the growth and the lifetime apply to that wrapper
    // and the shared template stays untouched.
    burst->AddChild(factory->redeffect->Clone())->SetActive(true);
    tb::Engine& engine = factory->engine();
    burst->localScale = {0.6f, 0.6f, 1};
    engine.tweens().Scale(*burst, {1.8f, 1.8f, 1}, kRedBurstSeconds);
}

void EffectSugarColor(TileSpawner* factory, tb::Vec3 worldPosition) {
    if (!factory || !factory->colorCircle || !factory->IsAwake()) return;
    tb::Node* ring = MakeEffect(factory->node(), kRing, worldPosition, kRingSeconds);
    if (!ring) return;
    ring->AddChild(factory->colorCircle->Clone())->SetActive(true);
    // The ring grows from a tenth of its size to three times it over its whole lifetime, so it is
    // removed as it reaches full size.
    ring->localScale = {kRingFrom, kRingFrom, 1};
    factory->engine().tweens().Scale(*ring, {kRingTo, kRingTo, 1}, kRingSeconds);
}

// Counts the live effects made here, of one kind or, with an empty name, of all five. Only direct
// children of the effect parent are looked at, so a burst counts once and its crumbs and puff do
// not.
int LiveCount(const tb::Node& anyNodeInScene, std::string_view name) {
    const tb::Node* parent = EffectParent(anyNodeInScene);
    if (!parent) return 0;
    int count = 0;
    for (const auto& child : parent->children()) {
        // A destroyed node can still be in the child list, so it has to be passed over.
        if (child->IsDestroyed()) continue;
        const std::string& own = child->name();
        // The parent may hold other nodes too. A name outside these five therefore gives 0 even if
        // such a node exists.
        const bool ours =
            own == kFlash || own == kLayers || own == kBurst || own == kRedBurst || own == kRing;
        if (ours && (name.empty() || own == name)) ++count;
    }
    return count;
}

}  // namespace sugar_effects
