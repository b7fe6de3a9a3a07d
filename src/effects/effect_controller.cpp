#include "effects/effect_controller.h"

#include <array>
#include <cstddef>
#include <vector>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/layers.h"
#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/load_mode_game.h"
#include "pieces/piece_services.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween.h"

EffectController* EffectController::effectController = nullptr;

// How one effect looks: a burst of particles and, optionally, a splash sprite that grows and
// fades on top of them. Every effect of the board is one of these.
struct EffectStyle {
    const char* particle = "fx_dot";
    tb::Color startColor = tb::Color::White();
    tb::Color endColor{1, 1, 1, 0};
    int count = 12;
    float speedMin = 1.5f, speedMax = 4.f;
    float lifeMin = 0.25f, lifeMax = 0.45f;
    float sizeStart = 0.32f, sizeEnd = 0.06f;
    float gravity = 0.f;
    float spinMax = 0.f;
    const char* splash = nullptr;  // no splash sprite when null
    tb::Color splashColor = tb::Color::White();
    float splashFrom = 0.4f, splashTo = 1.4f;
    float splashSpin = 0.f;  // degrees turned while it grows
    // Seconds until the slot is free again; the splash grows and fades over this time.
    float duration = 0.4f;
};

namespace {

// The six piece colours, in colour order, as their juice looks.
constexpr std::array<int, 6> kPieceColors = {
    0x4cc3ff,  // blue
    0x7be04a,  // green
    0xff8c16,  // orange
    0xb25cff,  // purple
    0xff4f6a,  // red
    0xffd23a,  // yellow
};
constexpr int kNeutralColor = 0xfff3d6;
constexpr int kHoneyColor = 0xffb21e;
constexpr int kIceColor = 0xcff4ff;
constexpr int kCrackerColor = 0xc98a4b;
constexpr int kCreamColor = 0xfff8ef;

tb::Color ColorOfPiece(TileData::TileColor color) {
    const int index = static_cast<int>(color);
    if (index < 0 || index >= static_cast<int>(kPieceColors.size()))
        return tb::Color::Rgb(kNeutralColor);
    return tb::Color::Rgb(kPieceColors[static_cast<size_t>(index)]);
}

tb::Color Faded(tb::Color color) {
    color.a = 0;
    return color;
}

// A cleared piece: juice drops in its colour and a splash.
EffectStyle BurstStyle(tb::Color color) {
    EffectStyle style;
    style.startColor = color;
    style.endColor = Faded(color);
    style.count = 14;
    style.lifeMin = 0.22f;
    style.lifeMax = 0.38f;
    style.gravity = 6.f;
    style.splash = "fx_burst";
    style.splashColor = color;
    style.splashFrom = 0.35f;
    style.splashTo = 1.5f;
    style.splashSpin = 25.f;
    style.duration = 0.4f;
    return style;
}

// A cell repainted: a few slow sparkles that spin and fade.
EffectStyle TwinkleStyle() {
    EffectStyle style;
    style.particle = "fx_spark";
    style.startColor = tb::Color::Rgb(0xfffbe0);
    style.endColor = Faded(tb::Color::Rgb(0xffe58a));
    style.count = 6;
    style.speedMin = 0.4f;
    style.speedMax = 1.2f;
    style.lifeMin = 0.4f;
    style.lifeMax = 0.6f;
    style.sizeStart = 0.45f;
    style.sizeEnd = 0.1f;
    style.spinMax = 180.f;
    style.splash = "fx_spark";
    style.splashColor = tb::Color::Rgb(0xffffff);
    style.splashFrom = 0.2f;
    style.splashTo = 1.1f;
    style.splashSpin = 90.f;
    style.duration = 0.6f;
    return style;
}

// Ice breaking: pale shards that fall, a cold flash.
EffectStyle IceStyle(float duration) {
    EffectStyle style;
    style.startColor = tb::Color::Rgb(kIceColor);
    style.endColor = Faded(tb::Color::Rgb(0x8fdcff));
    style.count = 10;
    style.speedMin = 2.f;
    style.speedMax = 4.5f;
    style.lifeMin = 0.35f;
    style.lifeMax = duration;
    style.sizeStart = 0.28f;
    style.sizeEnd = 0.12f;
    style.gravity = 9.f;
    style.spinMax = 360.f;
    style.splash = "fx_burst";
    style.splashColor = tb::Color::Rgb(0xe8fbff, 0.9f);
    style.splashFrom = 0.5f;
    style.splashTo = 1.3f;
    style.duration = duration;
    return style;
}

// Honey: thick drops that fall quickly.
EffectStyle HoneyStyle() {
    EffectStyle style;
    style.startColor = tb::Color::Rgb(kHoneyColor);
    style.endColor = Faded(tb::Color::Rgb(0xe08a00));
    style.count = 9;
    style.speedMin = 1.f;
    style.speedMax = 3.f;
    style.lifeMin = 0.3f;
    style.lifeMax = 0.5f;
    style.sizeStart = 0.38f;
    style.sizeEnd = 0.2f;
    style.gravity = 10.f;
    style.splash = "fx_burst";
    style.splashColor = tb::Color::Rgb(kHoneyColor, 0.85f);
    style.duration = 0.5f;
    return style;
}

// A cracker: brown crumbs that tumble down.
EffectStyle CrackerStyle() {
    EffectStyle style;
    style.startColor = tb::Color::Rgb(kCrackerColor);
    style.endColor = Faded(tb::Color::Rgb(0x8a5527));
    style.count = 12;
    style.speedMin = 1.5f;
    style.speedMax = 3.5f;
    style.lifeMin = 0.3f;
    style.lifeMax = 0.5f;
    style.sizeStart = 0.22f;
    style.sizeEnd = 0.14f;
    style.gravity = 12.f;
    style.spinMax = 270.f;
    style.duration = 0.5f;
    return style;
}

// Obstacles and candies leaving the board, by type.
EffectStyle TypeStyle(const Tile& tile) {
    switch (tile.Type()) {
        case TileData::TileType::candy: {
            EffectStyle style = BurstStyle(ColorOfPiece(tile.Color()));
            style.particle = "fx_spark";
            style.spinMax = 240.f;
            return style;
        }
        case TileData::TileType::hatde:
        case TileData::TileType::coconut_2:
            return CrackerStyle();
        case TileData::TileType::muffin: {
            EffectStyle style = CrackerStyle();
            style.startColor = tb::Color::Rgb(0xe9b872);
            style.splash = "fx_burst";
            style.splashColor = tb::Color::Rgb(0xffe2b0, 0.8f);
            return style;
        }
        case TileData::TileType::cow: {
            EffectStyle style = BurstStyle(tb::Color::Rgb(kCreamColor));
            style.gravity = 2.f;
            return style;
        }
        default:
            return BurstStyle(ColorOfPiece(tile.Color()));
    }
}

// Depth-first search for a node by name.
tb::Node* FindNamed(tb::Node& from, std::string_view name) {
    if (from.name() == name) return &from;
    for (const auto& child : from.children())
        if (tb::Node* found = FindNamed(*child, name)) return found;
    return nullptr;
}

// Where an effect for a piece plays: its picture, which may be tilted or bounced, else its node.
tb::Vec3 PositionOf(const Tile& tile) {
    if (tb::Node* picture = tile.MainNode()) return picture->WorldPosition();
    return tile.node().WorldPosition();
}

}  // namespace

void EffectController::Awake() {
    effectController = this;
    slots_.clear();
    slots_.reserve(kMaxSlots);
    floaters_.clear();
    floaters_.reserve(kMaxFloatingPoints);
    praise_ = nullptr;
    effectsRoot_ = nullptr;
    if (tb::Node* root = FindEffectsRoot()) root->ReserveChildren(kEffectsRootRoom);
    // Made now, while the level opens: the nodes a level's effects need at the busiest moments.
    readySlots_.clear();
    for (size_t i = 0; i < kMaxSlots; ++i)
        readySlots_.push_back(MakeSlotNode());
    readyFloaters_.clear();
    for (size_t i = 0; i < kMaxFloatingPoints; ++i)
        readyFloaters_.push_back(MakeFloaterNode());
    readyPraise_.clear();
    readyPraise_.push_back(MakePraiseNode());
    ReadyRockets();
    using Kind = EffectNodePool::Kind;
    using Role = EffectNodePool::Role;
    spareNodes_.Reserve(Kind::Sprite, Role::Part, kSpareSprites, 0, kSparePictureLength);
    spareNodes_.Reserve(Kind::Sprite, Role::Head, kSpareSpriteHeads, 0, kSparePictureLength);
    spareNodes_.Reserve(Kind::Particles, Role::Part, kSpareEmitters, kSpareParticles);
    spareNodes_.Reserve(Kind::Particles, Role::Head, kSpareEmitterHeads, kSpareParticles);
    spareNodes_.Reserve(Kind::Plain, Role::Head, kSparePlain);
    // The scene gathers its live emitters after every change: room for the slots, the spares
    // and the effects that make their own.
    if (tb::Scene* scene = node().scene()) scene->ReserveEmitters(kEmitterRoom);
}

std::unique_ptr<tb::Node> EffectController::MakeSlotNode() {
    auto made = std::make_unique<tb::Node>("Effect");
    made->sortingLayer = SortingLayer::Effect;
    made->AddParticles().particles.reserve(kParticlesPerSlot);
    tb::Node* splash = made->CreateChild("Splash");
    splash->sortingLayer = SortingLayer::Effect;
    splash->sortingOrder = 1;
    splash->AddSprite("fx_burst").visible = false;
    return made;
}

void EffectController::OnDestroy() {
    if (effectController == this) effectController = nullptr;
    // The pending releases point back here; the effect nodes may outlive this controller.
    if (IsAwake())
        for (const Slot& slot : slots_)
            engine().timers().Cancel(slot.release);
    slots_.clear();
    floaters_.clear();
    spareNodes_.Clear();
    readySlots_.clear();
    readyFloaters_.clear();
    readyPraise_.clear();
    readyRockets_.clear();
    readySmokes_.clear();
    flights_.clear();
    praise_ = nullptr;
    effectsRoot_ = nullptr;
    effectsLife_.reset();
}

tb::Node* EffectController::FindEffectsRoot() {
    if (PoolAlive()) return effectsRoot_;
    // The old parent of the pooled nodes is gone, and its nodes with it.
    slots_.clear();
    floaters_.clear();
    praise_ = nullptr;
    effectsRoot_ = nullptr;
    tb::Node* found = nullptr;
    if (tb::Scene* scene = node().scene()) found = FindNamed(scene->root(), kEffectsNodeName);
    if (!found) found = node().Find(kEffectsNodeName);
    if (!found) found = node().CreateChild(std::string(kEffectsNodeName));
    effectsRoot_ = found;
    effectsLife_ = found->LifeToken();
    return effectsRoot_;
}

std::unique_ptr<tb::Node> EffectController::TakeReady(std::vector<std::unique_ptr<tb::Node>>& ready,
                                                      std::unique_ptr<tb::Node> (*make)()) {
    if (ready.empty()) return make();
    std::unique_ptr<tb::Node> node = std::move(ready.back());
    ready.pop_back();
    return node;
}

EffectController::Slot* EffectController::TakeSlot() {
    tb::Node* root = FindEffectsRoot();
    if (!root) return nullptr;
    for (Slot& slot : slots_)
        if (!slot.busy) return &slot;
    if (slots_.size() < kMaxSlots) {
        Slot slot;
        slot.node = root->AddChild(TakeReady(readySlots_, &MakeSlotNode));
        slot.splash = slot.node->Child(0);
        slots_.push_back(slot);
        return &slots_.back();
    }
    // Every slot is playing: the oldest effect gives way to the new one.
    Slot* oldest = &slots_.front();
    for (Slot& slot : slots_)
        if (slot.startedSerial < oldest->startedSerial) oldest = &slot;
    Release(*oldest);
    return oldest;
}

void EffectController::Release(Slot& slot) {
    if (!slot.node) return;
    tb::Engine& eng = engine();
    eng.timers().Cancel(slot.release);
    slot.release = 0;
    eng.tweens().CancelTarget(*slot.node);
    eng.tweens().CancelTarget(*slot.splash);
    for (tb::Particle& particle : slot.node->particles->particles)
        particle.alive = false;
    slot.splash->sprite->visible = false;
    slot.node->SetActive(false);
    slot.busy = false;
}

void EffectController::Play(tb::Vec3 worldPosition, const EffectStyle& style) {
    if (!IsAwake()) return;
    Slot* slot = TakeSlot();
    if (!slot) return;
    tb::Engine& eng = engine();
    slot->busy = true;
    slot->startedSerial = ++serial_;
    slot->node->SetActive(true);
    slot->node->SetWorldPosition(worldPosition);

    tb::ParticleEmitter& emitter = *slot->node->particles;
    emitter.picture = style.particle;
    emitter.startColor = style.startColor;
    emitter.endColor = style.endColor;
    emitter.lifeMin = style.lifeMin;
    emitter.lifeMax = style.lifeMax;
    emitter.speedMin = style.speedMin;
    emitter.speedMax = style.speedMax;
    emitter.sizeStart = style.sizeStart;
    emitter.sizeEnd = style.sizeEnd;
    emitter.gravity = style.gravity;
    emitter.spinMax = style.spinMax;
    emitter.spreadDegrees = 360.f;
    emitter.emitting = false;
    emitter.capacity = kParticlesPerSlot;
    emitter.Burst(style.count < kParticlesPerSlot ? style.count : kParticlesPerSlot, eng.random());

    tb::Node& splash = *slot->splash;
    if (style.splash) {
        tb::SpriteRenderer& sprite = *splash.sprite;
        sprite.picture = style.splash;
        sprite.color = style.splashColor;
        sprite.visible = true;
        splash.localPosition = {};
        splash.localScale = tb::Vec3::One() * style.splashFrom;
        splash.localEulerAngles = {0, 0, static_cast<float>(eng.random().Range(0, 360))};
        eng.tweens()
            .Scale(splash, tb::Vec3::One() * style.splashTo, style.duration)
            .SetEase(tb::Ease::OutCubic);
        eng.tweens().Fade(splash, 0.f, style.duration).SetEase(tb::Ease::InQuad);
        if (style.splashSpin != 0.f)
            eng.tweens().RotateAround(splash, {0, 0, 1}, style.splashSpin, style.duration);
    } else {
        splash.sprite->visible = false;
    }

    // Particles may outlive the splash by a little; the slot frees when the longest is done.
    const float until = style.duration > style.lifeMax ? style.duration : style.lifeMax;
    const size_t index = static_cast<size_t>(slot - slots_.data());
    slot->release = eng.timers().After(
        until,
        [this, index] {
            if (index < slots_.size()) {
                slots_[index].release = 0;
                Release(slots_[index]);
            }
        },
        slot->node);
}

bool EffectController::PoolAlive() const {
    return effectsRoot_ && !effectsLife_.expired() && !effectsRoot_->IsDestroyed();
}

int EffectController::BusyEffectCount() const {
    if (!PoolAlive()) return 0;
    int busy = 0;
    for (const Slot& slot : slots_)
        if (slot.busy) ++busy;
    return busy;
}

int EffectController::EffectNodeCount() const {
    return static_cast<int>(slots_.size());
}

// --- goal reports --------------------------------------------------------------------------------

namespace {

using GameMode = ManagerGame::GameMode;

// The six colours a piece can be matched in; the others count for no goal.
bool IsGoalColour(TileData::TileColor color) {
    const int value = static_cast<int>(color);
    return value >= 0 && value < GameConstants::MAX_COLOR;
}

LoadModeGame* Modes() {
    MapController* map = piece_services::Map();
    return map ? map->loadModeGame : nullptr;
}

// A cleared piece of a goal kind goes to the orders in the order mode and to the boss in the
// boss mode; the other modes count no pieces.
void ReportGoal(std::string_view kind, Tile* tile) {
    LoadModeGame* modes = Modes();
    if (!modes) return;
    if (ManagerGame::gameMode == GameMode::ORDER_FULFILLMENT) {
        modes->CheckHaveOrder(kind, tile);
    } else if (ManagerGame::gameMode == GameMode::BOSS_BATTLE && modes->bossScript) {
        modes->bossScript->HandleEffectGoal(kind, tile);
    }
}

// The goal kind of a candy or obstacle, by piece type; empty for types that are no goal.
std::string_view TypeGoalName(TileData::TileType type) {
    switch (type) {
        case TileData::TileType::hatde:
            return Contance::HATDE;
        case TileData::TileType::candy:
            return "candy";
        case TileData::TileType::muffin:
            return Contance::MUFFIN;
        case TileData::TileType::cow:
            return "cow";
        case TileData::TileType::coconut_2:
            return Contance::COCONUT;
        default:
            return {};
    }
}

}  // namespace

void EffectController::CreateEffectTileType(Tile* tile) {
    if (!tile) return;
    Play(PositionOf(*tile), TypeStyle(*tile));
    std::string_view kind = TypeGoalName(tile->Type());
    if (kind.empty()) return;
    if (tile->Type() == TileData::TileType::candy &&
        ManagerGame::gameMode == GameMode::BOSS_BATTLE) {
        // Every candy hurts the boss as a yellow piece, whatever its own colour.
        if (!IsGoalColour(tile->Color())) return;
        kind = "yellow";
    }
    ReportGoal(kind, tile);
}

void EffectController::CreateEffectTileColor(Tile* tile) {
    if (!tile) return;
    ClearBurst(PositionOf(*tile), tile->Color());
    // Special pieces show their colour's burst too, but their colour is counted by the piece
    // itself (for the orders only), so only plain pieces report here.
    if (tile->Type() != TileData::TileType::match_object || !IsGoalColour(tile->Color())) return;
    ReportGoal(TileColorName(tile->Color()), tile);
}

void EffectController::CreateEffectDynamic(Grid* grid) {
    if (!grid) return;
    const tb::Vec3 where = grid->node().WorldPosition();
    switch (grid->gridData.gridDynamicType) {
        case GridData::GridDynamicType::HONEY_GRID:
            Play(where, HoneyStyle());
            if (ManagerGame::gameMode == GameMode::ORDER_FULFILLMENT) {
                if (LoadModeGame* modes = Modes())
                    modes->CheckHaveOrder("honey", grid->tile, where);
            } else {
                ReportGoal(Contance::HONEY, grid->tile);
            }
            break;
        case GridData::GridDynamicType::ICE_GRID:
            Play(where, IceStyle(kIceEffectSeconds));
            break;
        case GridData::GridDynamicType::CRACKER_GRID:
            Play(where, CrackerStyle());
            // Only the clear-juice mode collects crackers; elsewhere they are just a layer.
            if (ManagerGame::gameMode == GameMode::CLEAR_JUICE) {
                LoadModeGame* modes = Modes();
                if (modes && modes->clearJuiceScript)
                    modes->clearJuiceScript->MoveCrackFinish(grid);
            }
            break;
        case GridData::GridDynamicType::ICE_CRACKER_GRID: {
            EffectStyle style = CrackerStyle();
            style.startColor = tb::Color::Rgb(kIceColor);
            style.splash = "fx_burst";
            style.splashColor = tb::Color::Rgb(0xe8fbff, 0.9f);
            Play(where, style);
            break;
        }
        default:
            break;
    }
}

void EffectController::CreateEffectYogurt(Tile* tile) {
    if (!tile) return;
    EffectStyle style = BurstStyle(tb::Color::Rgb(kCreamColor));
    style.gravity = 3.f;
    Play(PositionOf(*tile), style);
    ReportGoal(Contance::YOGURT, tile);
}

// --- pure visuals
// ---------------------------------------------------------------------------------

void EffectController::ClearBurst(tb::Vec3 worldPosition, TileData::TileColor color) {
    Play(worldPosition, BurstStyle(ColorOfPiece(color)));
}

void EffectController::Twinkle(tb::Vec3 worldPosition) {
    Play(worldPosition, TwinkleStyle());
}

void EffectController::IceCageBreak(tb::Vec3 worldPosition) {
    Play(worldPosition, IceStyle(0.5f));
}
