// The special pieces' effects: bright streaks along rows, columns and diagonals, the bomb's
// burst, the cross rainbow's glow, the rocket with its smoke, and the spins and pulls of the
// combinations. Each effect is a few short-lived nodes under the effects root; they end on the
// virtual clock and do nothing harmful when their parent or piece has gone.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/grid.h"
#include "board/layers.h"
#include "board/map_utilities.h"
#include "effects/effect_controller.h"
#include "engine/map_controller.h"
#include "pieces/piece_services.h"
#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

using TileColor = TileData::TileColor;

constexpr std::string_view kRocketSmoke = "rocket_smoke";
// Room for "rocket_" and the longest piece colour, and the exhaust's sparks.
constexpr size_t kRocketPictureRoom = 24;
constexpr size_t kRocketSparks = 32;

// Rocket look: it pops up to this size, and its smoke puffs up to that one.
constexpr float kRocketScale = 0.8f;
constexpr float kRocketGrowSeconds = 0.1f;
constexpr float kRocketShrinkSeconds = 0.2f;
// Counted from the start of the shrink, so it must stay longer than kRocketShrinkSeconds: when the
// shrink completes, the smoke is placed where the body still is.
constexpr float kRocketLinger = 1.f;
constexpr float kSmokeScale = 0.55f;
constexpr float kSmokeSeconds = 0.35f;
// Streaks and bursts stay a little after their time, for their last sparks to fade.
constexpr float kStreakLinger = 0.3f;
constexpr float kBurstLinger = 0.1f;
// A rocket whose piece has gone by its arrival looks for another this many times.
constexpr int kRocketLegs = 3;

// The six piece colours as bright juice.
constexpr std::array<int, 6> kJuice = {0x4cc3ff, 0x7be04a, 0xff8c16, 0xb25cff, 0xff4f6a, 0xffd23a};

// Keeps the index into kJuice in range: only values 0 to 5 pass, and a negative value is refused
// as well.
bool IsPieceColor(TileColor color) {
    const int index = static_cast<int>(color);
    return index >= 0 && index < static_cast<int>(kJuice.size());
}

// A colour outside the six gets one pale tone, so callers may pass whatever the cell gives them.
tb::Color Juice(TileColor color) {
    if (!IsPieceColor(color)) return tb::Color::Rgb(0xfff3d6);
    return tb::Color::Rgb(kJuice[static_cast<size_t>(color)]);
}

tb::Color WithAlpha(tb::Color color, float alpha) {
    color.a = alpha;
    return color;
}

// Accepts a null cell and treats it like an empty one.
TileColor ColorOnCell(const Grid* grid) {
    const Tile* piece = grid ? grid->GetTile() : nullptr;
    return piece ? piece->Color() : TileColor::honey;  // no piece: a neutral glow
}

// Where a piece belongs: its cell's centre, or where it is when it has no cell.
tb::Vec3 PieceHome(const Tile& piece) {
    return piece.grid ? piece.grid->node().WorldPosition() : piece.node().WorldPosition();
}

// Board cells from the cell to the edge in a direction (holes count: the streak crosses them).
int CellsToEdge(const Grid* grid, Grid::Direction dir) {
    // The starting cell isn't counted: with two cells to its left the result for that side is 2,
    // and on the edge it is 0, which makes Beam draw nothing. The cap ends the walk after
    // MAP_WIDTH + 1 steps even if the links go on.
    int cells = 0;
    for (const Grid* at = grid->GetGridInDir(dir); at && cells < GameConstants::MAP_WIDTH + 1;
         at = at->GetGridInDir(dir)) {
        ++cells;
    }
    return cells;
}

// Sets the shared look and leaves the emitter switched off. Callers call this first and then
// change speeds, rate or gravity, since a later call would overwrite those. A single Burst needs
// nothing more; a steady stream also needs ratePerSecond and emitting set.
void ConfigureSparks(tb::ParticleEmitter& emitter, tb::Color color) {
    emitter.picture = "fx_spark";
    emitter.startColor = color;
    // Same colour with no alpha, so sparks fade out without changing hue.
    emitter.endColor = WithAlpha(color, 0.f);
    emitter.lifeMin = 0.25f;
    emitter.lifeMax = 0.5f;
    emitter.speedMin = 1.5f;
    emitter.speedMax = 4.5f;
    emitter.sizeStart = 0.3f;
    emitter.sizeEnd = 0.05f;
    emitter.spinMax = 360.f;
    emitter.spreadDegrees = 360.f;
    emitter.capacity = 32;
    emitter.emitting = false;
}

// A flash that punches out from small to big and fades.
void Flash(EffectNodePool& pool, tb::Engine& engine, tb::Node& parent, const char* picture,
           tb::Color color, float from, float to, float seconds) {
    // Taken as a part, with no timer of its own: it stays until its parent ends, and a parent that
    // lives less than the given seconds cuts the flash short.
    tb::Node* flash = pool.Take(parent, "Flash", EffectNodePool::Kind::Sprite, engine.tweens());
    flash->sortingLayer = SortingLayer::Effect;
    flash->sortingOrder = 2;
    flash->sprite->picture = picture;
    flash->sprite->color = color;
    flash->localScale = tb::Vec3::One() * from;
    engine.tweens().Scale(*flash, tb::Vec3::One() * to, seconds).SetEase(tb::Ease::OutBack);
    engine.tweens().Fade(*flash, 0.f, seconds).SetEase(tb::Ease::InQuad);
}

}  // namespace

// The state of one rocket's flight, shared by the timers and tween callbacks that carry it from
// leg to leg. Each callback holds a shared_ptr, so the state lives until the last of them has run
// or been dropped. Nodes may go at any time, so reach them through Rocket() and Smoke(), which
// return null once the matching life token has expired, and not through the plain pointers.
struct EffectController::RocketFlight {
    tb::Node* rocket = nullptr;
    std::weak_ptr<const void> rocketLife;
    tb::Node* smoke = nullptr;
    std::weak_ptr<const void> smokeLife;
    special_pieces::PieceRef destination;
    TileData::TileType type = TileData::TileType::x_rainbow;
    // The pending shrink of the current leg, kept so that FlyRocket can cancel it when the rocket
    // sets off again.
    uint64_t vanishTimer = 0;
    int legsLeft = kRocketLegs;

    tb::Node* Rocket() const { return rocketLife.expired() ? nullptr : rocket; }
    tb::Node* Smoke() const { return smokeLife.expired() ? nullptr : smoke; }
};

int EffectController::SpecialEffectCount() const {
    if (!PoolAlive()) return 0;
    // Everything under the root but the reused burst slots, floating points and praise.
    int count = 0;
    // Told apart by name alone, so a new kind of reused node under the root has to be added here
    // or it will be counted. A rocket's hidden smoke counts too, since only destroyed nodes are
    // left out.
    for (const auto& child : effectsRoot_->children())
        if (!child->IsDestroyed() && child->name() != "Effect" && child->name() != "Points" &&
            child->name() != "Praise")
            ++count;
    return count;
}

// Makes the head node of an effect directly under the effects root and sets the timer that ends
// it. It returns null when the controller isn't awake or there is no root, so callers check before
// adding parts. Parts taken under the head need no timers: Give collects the whole subtree. An
// emitter in the subtree that is still streaming at that moment makes Give destroy everything
// instead of keeping it, which is why the streaks and trails switch theirs off earlier.
tb::Node* EffectController::MakeSpecialNode(std::string_view name, tb::Vec3 worldPosition,
                                            float lifetime, EffectNodePool::Kind kind) {
    if (!IsAwake()) return nullptr;
    tb::Node* root = FindEffectsRoot();
    if (!root) return nullptr;
    tb::Node* made =
        spareNodes_.Take(*root, name, kind, engine().tweens(), EffectNodePool::Role::Head);
    made->sortingLayer = SortingLayer::Effect;
    made->SetWorldPosition(worldPosition);
    // At its end the node and its parts go back to the spares (while this controller lives).
    engine().timers().After(
        lifetime,
        [this, made, life = node().LifeToken()] {
            // The token belongs to the controller's node. Once it has expired, spareNodes_ can't
            // be touched through this, so the effect node is simply destroyed.
            if (life.expired())
                made->Destroy();
            else
                spareNodes_.Give(*made);
        },
        made);
    return made;
}

// For callers that manage the node's end themselves: no timer is set here, and GiveBackNode is the
// way back to the spares.
tb::Node* EffectController::TakeSpareNode(tb::Node& parent, std::string_view name,
                                          EffectNodePool::Kind kind) {
    // Take needs the engine's tween manager to skip nodes whose tweens are still ending, so the
    // pool is passed over while the controller isn't awake.
    if (!IsAwake()) return parent.CreateChild(std::string(name));
    return spareNodes_.Take(parent, name, kind, engine().tweens(), EffectNodePool::Role::Head);
}

// Copies a template node under the parent, from the spares where it can. Only a lone node that is
// plain, a sprite or an emitter fits the pool; one with children, components, text, an image, a
// collider, or both sprite and particles is cloned. These conditions match what
// EffectNodePool::Keep accepts, so a change to one calls for a change to the other.
tb::Node* EffectController::CopyOf(const tb::Node& model, tb::Node& parent) {
    const bool single = model.children().empty() && model.components().empty() && !model.text &&
                        !model.image && !model.collider && !(model.sprite && model.particles);
    if (!IsAwake() || !single) {
        std::unique_ptr<tb::Node> made = model.Clone();
        // The clone is made active whatever state the template is in; a node from the pool already
        // comes out active.
        made->SetActive(true);
        return parent.AddChild(std::move(made));
    }
    const EffectNodePool::Kind kind = model.sprite      ? EffectNodePool::Kind::Sprite
                                      : model.particles ? EffectNodePool::Kind::Particles
                                                        : EffectNodePool::Kind::Plain;
    tb::Node* copy =
        spareNodes_.Take(parent, model.name(), kind, engine().tweens(), EffectNodePool::Role::Head);
    // Local values are copied after the node has its new parent, so the copy sits relative to that
    // parent as the model does to its own.
    copy->localPosition = model.localPosition;
    copy->localScale = model.localScale;
    copy->localEulerAngles = model.localEulerAngles;
    copy->sortingLayer = model.sortingLayer;
    copy->sortingOrder = model.sortingOrder;
    copy->clip = model.clip;
    if (model.sprite) *copy->sprite = *model.sprite;
    if (model.particles) {
        // The copy keeps its own room for particles; the model's state comes along.
        tb::ParticleEmitter& emitter = *copy->particles;
        // Assigning the whole emitter would replace its particle list and lose the reserved
        // storage. The list is moved out first, filled with the model's particles after the
        // assignment, and swapped back in; the temporary list from the assignment is freed at the
        // end of the block.
        std::vector<tb::Particle> room = std::move(emitter.particles);
        emitter = *model.particles;
        room.assign(emitter.particles.begin(), emitter.particles.end());
        emitter.particles.swap(room);
    }
    return copy;
}

// Give's result can be ignored, because the node's effect ends either way. The caller must drop
// its pointer: the node may now be waiting among the spares and come out again as part of another
// effect.
void EffectController::GiveBackNode(tb::Node& node) {
    spareNodes_.Give(node);
}

// Differs from MakeSpecialNode in that the node comes from a ready list and is destroyed at its
// end, not given back to the spares.
tb::Node* EffectController::MakeRocketNode(std::vector<std::unique_ptr<tb::Node>>& ready,
                                           std::unique_ptr<tb::Node> (*make)(),
                                           tb::Vec3 worldPosition, float lifetime) {
    if (!IsAwake()) return nullptr;
    tb::Node* root = FindEffectsRoot();
    if (!root) return nullptr;
    tb::Node* made = root->AddChild(TakeReady(ready, make));
    made->sortingLayer = SortingLayer::Effect;
    made->SetWorldPosition(worldPosition);
    engine().timers().After(
        lifetime, [made] { made->Destroy(); }, made);
    return made;
}

// Carries a sprite and an emitter on one node, a mix that EffectNodePool::Keep refuses, so bodies
// are made ahead in their own list.
std::unique_ptr<tb::Node> EffectController::MakeRocketBody() {
    auto made = std::make_unique<tb::Node>("Rocket");
    // Room for the longest piece colour's picture and for the exhaust's sparks.
    made->AddSprite({}).picture.reserve(kRocketPictureRoom);
    made->AddParticles().particles.reserve(kRocketSparks);
    return made;
}

std::unique_ptr<tb::Node> EffectController::MakeRocketSmoke() {
    auto made = std::make_unique<tb::Node>("RocketSmoke");
    made->AddSprite(std::string(kRocketSmoke));
    return made;
}

// Empties the lists before filling them, so calling it again tops them up without piling up. A
// flight still in the air is not cut off: its callbacks hold it after flights_ lets go.
void EffectController::ReadyRockets() {
    readyRockets_.clear();
    readySmokes_.clear();
    flights_.clear();
    for (int i = 0; i < kReadyRockets; ++i) {
        readyRockets_.push_back(MakeRocketBody());
        readySmokes_.push_back(MakeRocketSmoke());
        flights_.push_back(std::make_shared<RocketFlight>());
    }
}

// Finds a flight that is not in use, or makes one outside the list when all are busy. The extra
// one is freed when its last callback lets go.
std::shared_ptr<EffectController::RocketFlight> EffectController::TakeFlight() {
    for (const std::shared_ptr<RocketFlight>& flight : flights_) {
        // A count of 1 means only the list holds it. A flight in progress is also held by its
        // pending timers or tweens, so resetting it would pull the state from under them. The copy
        // returned below raises the count again, which keeps the next call from picking the same
        // flight.
        if (flight.use_count() != 1) continue;
        *flight = RocketFlight{};
        return flight;
    }
    return std::make_shared<RocketFlight>();
}

void EffectController::Beam(tb::Node& parent, tb::Vec2 direction, float length, tb::Color color,
                            float seconds) {
    // The cell is on the edge in this direction, so there is nothing to cross.
    if (length <= 0.f) return;
    tb::Engine& eng = engine();
    // Dividing by radians per degree turns the result into degrees: a beam to the left gets 180,
    // one straight up 90.
    const float angle = std::atan2(direction.y, direction.x) / tb::kDegToRad;
    // With seconds at 0.6 the beam grows for 0.27 and fades for the remaining 0.33.
    const float reach = seconds * 0.45f;  // the beam shoots out, then glows and fades
    // A coloured body and a white-hot core, both growing from the cell to the edge.
    for (int layer = 0; layer < 2; ++layer) {
        // Taken in the default part role, so both layers return to the spares with the parent.
        tb::Node* beam = spareNodes_.Take(parent, layer == 0 ? "Beam" : "Core",
                                          EffectNodePool::Kind::Sprite, eng.tweens());
        beam->sortingLayer = SortingLayer::Effect;
        // The core's order of 1 draws it over the coloured body at 0; the sparks at 3 lie over
        // both, and the flash at 2 between.
        beam->sortingOrder = layer;
        tb::SpriteRenderer& sprite = *beam->sprite;
        sprite.picture = "fx_dot";
        sprite.color = layer == 0 ? WithAlpha(color, 0.9f) : tb::Color::White();
        const float thickness = layer == 0 ? 0.55f : 0.22f;
        beam->localEulerAngles = {0, 0, angle};
        beam->localScale = {0.2f, thickness, 1};
        // Half a unit longer than the distance, so the beam overlaps a little at its ends.
        eng.tweens().Scale(*beam, {length + 0.5f, thickness, 1}, reach).SetEase(tb::Ease::OutCubic);
        const tb::Vec3 middle{direction.x * length * 0.5f, direction.y * length * 0.5f, 0};
        // The middle slides out with the same time and ease as the stretch, so the near end stays
        // about at the cell while the far end runs out. For a length of 4 to the right, the middle
        // goes from 0 to 2.
        eng.tweens().MoveLocal(*beam, middle, reach).SetEase(tb::Ease::OutCubic);
        // Waits for the growth to finish and ends exactly at the given seconds.
        eng.tweens().Fade(*beam, 0.f, seconds - reach).SetDelay(reach).SetEase(tb::Ease::InQuad);
    }
    // Sparks run along the beam to its tip.
    tb::Node* runner =
        spareNodes_.Take(parent, "Sparks", EffectNodePool::Kind::Particles, eng.tweens());
    runner->sortingLayer = SortingLayer::Effect;
    runner->sortingOrder = 3;
    tb::ParticleEmitter& sparks = *runner->particles;
    ConfigureSparks(sparks, color);
    sparks.speedMin = 0.5f;
    sparks.speedMax = 2.f;
    // Set after ConfigureSparks, which switches the emitter off.
    sparks.ratePerSecond = 70.f;
    sparks.emitting = true;
    eng.tweens()
        .MoveLocal(*runner, {direction.x * length, direction.y * length, 0}, reach)
        .SetEase(tb::Ease::Linear)
        .OnComplete([runner] {
            // The stream stops when the runner reaches the tip. Without this the parent would
            // still hold a running emitter at its end, and Give would destroy the whole streak
            // instead of keeping it.
            if (runner->particles) runner->particles->emitting = false;
        });
}

// --- line streaks ------------------------------------------------------------------------------

void EffectController::CreateEffectRowBreaker(Grid* grid, int count) {
    // A breaker already gone from its cell leaves no streak.
    if (!grid || !grid->GetTile()) return;
    // Longer for bigger clears: a count of 5 gives 0.25 + 0.35 = 0.6 seconds, and a negative count
    // is treated as 0. The node then lives kStreakLinger more, 0.9 in all.
    const float seconds = 0.25f + 0.07f * static_cast<float>(std::max(count, 0));
    tb::Node* fx = MakeSpecialNode("RowStreak", grid->node().WorldPosition(),
                                   seconds + kStreakLinger, EffectNodePool::Kind::Particles);
    if (!fx) return;
    const tb::Color color = Juice(ColorOnCell(grid));
    Beam(*fx, {-1, 0}, static_cast<float>(CellsToEdge(grid, Grid::LEFT)), color, seconds);
    Beam(*fx, {1, 0}, static_cast<float>(CellsToEdge(grid, Grid::RIGHT)), color, seconds);
    Flash(spareNodes_, engine(), *fx, "fx_burst", color, 0.4f, 1.6f, 0.3f);
    // The head's own emitter only bursts once and never streams, so it doesn't hinder the return
    // to the pool. Its sparks live at most 0.5 seconds, less than the shortest streak's 0.55.
    ConfigureSparks(*fx->particles, color);
    fx->particles->Burst(16, engine().random());
}

void EffectController::CreateEffectColumnBreaker(Grid* grid, int count) {
    if (!grid || !grid->GetTile()) return;
    // Timed as the row streak is, so both breakers look alike for the same count.
    const float seconds = 0.25f + 0.07f * static_cast<float>(std::max(count, 0));
    tb::Node* fx = MakeSpecialNode("ColumnStreak", grid->node().WorldPosition(),
                                   seconds + kStreakLinger, EffectNodePool::Kind::Particles);
    if (!fx) return;
    const tb::Color color = Juice(ColorOnCell(grid));
    // Up is positive y here, and TOP has to go with it: the cells counted and the beam's direction
    // must name the same side.
    Beam(*fx, {0, 1}, static_cast<float>(CellsToEdge(grid, Grid::TOP)), color, seconds);
    Beam(*fx, {0, -1}, static_cast<float>(CellsToEdge(grid, Grid::BOTTOM)), color, seconds);
    Flash(spareNodes_, engine(), *fx, "fx_burst", color, 0.4f, 1.6f, 0.3f);
    ConfigureSparks(*fx->particles, color);
    fx->particles->Burst(16, engine().random());
}

void EffectController::CreateEffectXBreaker(Grid* grid, int count) {
    if (!grid || !grid->GetTile()) return;
    const float seconds = 0.25f + 0.07f * static_cast<float>(std::max(count, 0));
    tb::Node* fx =
        MakeSpecialNode("CrossStreak", grid->node().WorldPosition(), seconds + kStreakLinger);
    if (!fx) return;
    const tb::Color color = Juice(ColorOnCell(grid));
    // One diagonal step covers the square root of two units, so three cells to the corner make a
    // beam of about 4.24.
    constexpr float kDiagonal = GameConstants::SQRT2;
    // Each arm's direction has to be of length one, because Beam multiplies it by the length to
    // find the tip.
    constexpr float kUnit = 0.70710678f;
    const std::array<std::pair<Grid::Direction, tb::Vec2>, 4> arms = {{
        {Grid::TOP_LEFT, {-kUnit, kUnit}},
        {Grid::TOP_RIGHT, {kUnit, kUnit}},
        {Grid::BOTTOM_RIGHT, {kUnit, -kUnit}},
        {Grid::BOTTOM_LEFT, {-kUnit, -kUnit}},
    }};
    // Four arms of three nodes each, plus the flash below, make 13 children, within the pool's
    // kChildRoom of 16. Raise that constant if more parts are added, or the head's child list may
    // have to grow.
    for (const auto& [dir, unit] : arms)
        Beam(*fx, unit, kDiagonal * static_cast<float>(CellsToEdge(grid, dir)), color, seconds);
    Flash(spareNodes_, engine(), *fx, "fx_spark", color, 0.5f, 1.8f, 0.35f);
}

void EffectController::CreateEffectBombBreaker(Grid* grid, float seconds) {
    if (!grid) return;
    // Keeps the tween lengths below above zero even when the caller passes zero or less.
    seconds = std::max(seconds, 0.1f);
    tb::Node* fx = MakeSpecialNode("BombBurst", grid->node().WorldPosition(),
                                   seconds + kBurstLinger, EffectNodePool::Kind::Particles);
    if (!fx) return;
    // Unlike the streaks, a burst goes on when the cell is already empty, in the neutral colour.
    const tb::Color color = Juice(ColorOnCell(grid));
    // A hot white core, a coloured shock wave reaching two cells out, and flying sparks.
    Flash(spareNodes_, engine(), *fx, "fx_burst", tb::Color::White(), 0.3f, 2.2f, seconds * 0.6f);
    Flash(spareNodes_, engine(), *fx, "fx_burst", WithAlpha(color, 0.85f), 0.5f, 5.2f, seconds);
    Flash(spareNodes_, engine(), *fx, "fx_spark", color, 0.2f, 3.f, seconds * 0.8f);
    tb::ParticleEmitter& sparks = *fx->particles;
    ConfigureSparks(sparks, color);
    // Faster than the shared look and pulled by gravity, so these come after ConfigureSparks.
    sparks.speedMin = 3.f;
    sparks.speedMax = 7.f;
    sparks.gravity = 4.f;
    // The burst is as large as the capacity set in ConfigureSparks; a bigger one needs a bigger
    // capacity as well.
    sparks.Burst(32, engine().random());
}

void EffectController::CreateXRainBow(Grid* grid, TileData::TileColor color, float seconds) {
    if (!grid || !IsPieceColor(color) || seconds <= 0.f) return;
    // No linger is added: star and halo reach zero alpha just as the node ends.
    tb::Node* fx = MakeSpecialNode("CrossGlow", grid->node().WorldPosition(), seconds);
    if (!fx) return;
    const tb::Color juice = Juice(color);
    tb::Engine& eng = engine();
    // A star of the piece's colour that pops, turns slowly, breathes and fades away.
    tb::Node* star = spareNodes_.Take(*fx, "Star", EffectNodePool::Kind::Sprite, eng.tweens());
    star->sortingLayer = SortingLayer::Effect;
    star->sprite->picture = "fx_spark";
    star->sprite->color = WithAlpha(juice, 0.95f);
    star->localScale = tb::Vec3::One() * 0.3f;
    eng.tweens().Scale(*star, tb::Vec3::One() * 1.6f, 0.25f).SetEase(tb::Ease::OutBack);
    // The angle grows with the time, so the star turns at 90 degrees a second however long the
    // glow lasts.
    eng.tweens().RotateAround(*star, {0, 0, 1}, 90.f * seconds, seconds).SetEase(tb::Ease::Linear);
    // For a glow of 2 seconds the star stays bright for 0.8 and fades over the other 1.2.
    eng.tweens().Fade(*star, 0.f, seconds * 0.6f).SetDelay(seconds * 0.4f);
    tb::Node* halo = spareNodes_.Take(*fx, "Halo", EffectNodePool::Kind::Sprite, eng.tweens());
    halo->sortingLayer = SortingLayer::Effect;
    // Draws the halo behind the star, which keeps the default order of 0.
    halo->sortingOrder = -1;
    halo->sprite->picture = "fx_burst";
    halo->sprite->color = WithAlpha(juice, 0.5f);
    halo->localScale = tb::Vec3::One() * 1.2f;
    // Loops without end and has no stop of its own; it ends with the node. The pool allows for
    // that, since Take passes over a spare that is still tweening.
    eng.tweens().Scale(*halo, tb::Vec3::One() * 1.7f, 0.5f).SetLoops(-1, tb::LoopType::PingPong);
    eng.tweens().Fade(*halo, 0.f, seconds * 0.5f).SetDelay(seconds * 0.5f);
    Flash(spareNodes_, eng, *fx, "fx_burst", tb::Color::White(), 0.4f, 2.f, 0.3f);
}

// --- spins and pulls ---------------------------------------------------------------------------

void EffectController::SpinTile(Tile* tile, float seconds, float delay) {
    if (!tile || !IsAwake() || seconds <= 0.f) return;
    tb::TweenManager& tweens = engine().tweens();
    tb::Node& piece = tile->node();
    // The turn goes on the piece's node and the punch on its main node, so the two tweens work on
    // different nodes.
    tweens.RotateAround(piece, {0, 0, 1}, -360.f, seconds)
        .SetDelay(delay)
        .SetEase(tb::Ease::InOutSine);
    // A little punch while it turns.
    if (tb::Node* main = tile->MainNode()) {
        // Two loops of half the time each: for 0.4 seconds it grows for 0.2 and shrinks back for
        // 0.2, ending with the turn and at the size it started from.
        tweens.Scale(*main, tb::Vec3::One() * 1.18f, seconds * 0.5f)
            .SetDelay(delay)
            .SetLoops(2, tb::LoopType::PingPong)
            .SetEase(tb::Ease::OutQuad);
    }
}

void EffectController::ShrinkSpinTile(Tile* tile, float seconds) {
    if (!tile || !IsAwake() || seconds <= 0.f) return;
    tb::TweenManager& tweens = engine().tweens();
    tweens.RotateAround(tile->node(), {0, 0, 1}, 360.f, seconds).SetEase(tb::Ease::InQuad);
    // The piece is left at zero size and nothing here restores it, so this suits pieces about to
    // be removed; any other caller has to set the scale again.
    tweens.Scale(tile->node(), {0, 0, 0}, seconds).SetEase(tb::Ease::InBack);
}

void EffectController::MagnetPull(Grid* magnetCell, float seconds) {
    if (!magnetCell || seconds <= 0.f) return;
    tb::Node* fx = MakeSpecialNode("MagnetPull", magnetCell->node().WorldPosition(), seconds,
                                   EffectNodePool::Kind::Particles);
    if (!fx) return;
    tb::Engine& eng = engine();
    // Rings close in on the magnet, one after another.
    for (int i = 0; i < 3; ++i) {
        tb::Node* ring = spareNodes_.Take(*fx, "Ring", EffectNodePool::Kind::Sprite, eng.tweens());
        ring->sortingLayer = SortingLayer::Effect;
        ring->sprite->picture = "fx_burst";
        // Starts with no alpha so that a ring waiting for its delay stays unseen at its full
        // starting size.
        ring->sprite->color = tb::Color::Rgb(0xfff0a0, 0.f);
        ring->localScale = tb::Vec3::One() * 3.5f;
        // With seconds at 2 the rings start at 0, 0.5 and 1 and last 1 each. They overlap by half,
        // and the third closes at 2, just as the node ends.
        const float start = seconds * 0.25f * static_cast<float>(i);
        const float span = seconds * 0.5f;
        eng.tweens()
            .Scale(*ring, tb::Vec3::One() * 0.3f, span)
            .SetDelay(start)
            .SetEase(tb::Ease::InQuad);
        // Fades in over the first half of the ring's span and back out over the second, so it is
        // invisible again when it is smallest.
        eng.tweens()
            .Fade(*ring, 0.8f, span * 0.5f)
            .SetDelay(start)
            .SetLoops(2, tb::LoopType::PingPong);
    }
    tb::ParticleEmitter& sparks = *fx->particles;
    ConfigureSparks(sparks, tb::Color::Rgb(0xfff6c8));
    sparks.speedMin = 0.3f;
    sparks.speedMax = 1.2f;
    sparks.ratePerSecond = 30.f;
    // Streams for the node's whole life. As it is still emitting at the end, Give destroys this
    // effect instead of keeping it for reuse.
    sparks.emitting = true;
}

void EffectController::MagnetTrail(Tile* target, tb::Vec3 from, float seconds) {
    if (!target || seconds <= 0.f) return;
    tb::Node* fx =
        MakeSpecialNode("MagnetTrail", from, seconds + 0.6f, EffectNodePool::Kind::Particles);
    if (!fx) return;
    tb::ParticleEmitter& trail = *fx->particles;
    ConfigureSparks(trail, Juice(target->Color()));
    trail.speedMin = 0.1f;
    trail.speedMax = 0.6f;
    trail.ratePerSecond = 60.f;
    trail.emitting = true;
    // The end point is read once, so the trail doesn't follow a piece that moves on. For a piece
    // with no cell it stays in place, and the tween's completion still ends the stream.
    const tb::Vec3 to = target->grid ? target->grid->node().WorldPosition() : from;
    engine().tweens().Move(*fx, to, seconds).SetEase(tb::Ease::Linear).OnComplete([fx] {
        // Stopping the stream at arrival lets the trail fade and lets the pool keep the node.
        if (fx->particles) fx->particles->emitting = false;
    });
}

// --- the rocket --------------------------------------------------------------------------------

void EffectController::CreateEffectRocket(Tile* source, Tile* destination,
                                          TileData::TileType type) {
    if (!source || !destination || !IsAwake()) {
        // Each call must lead to one LowerBusy, or whatever waits on the busy count never goes on.
        // It comes here when no flight starts, and otherwise from LandRocket, either on giving up
        // or after the final turn.
        special_pieces::LowerBusy();
        return;
    }
    std::shared_ptr<RocketFlight> flight = TakeFlight();
    // Held as a reference to look up again at landing, since the piece may be cleared during the
    // flight.
    flight->destination = special_pieces::PieceRef(destination);
    flight->type = type;

    // The smoke waits hidden until the rocket vanishes. The flight runs between cell centres, so
    // a piece still settling after its swap or swaying as a hint does not change its length.
    const tb::Vec3 start = PieceHome(*source);
    const float lifetime = 30.f;  // ended earlier by the flight itself
    // The smoke and the rocket are only the picture. If either can't be made the flight still
    // runs, so the destination is still transformed and the busy count lowered.
    if (tb::Node* smoke = MakeRocketNode(readySmokes_, &MakeRocketSmoke, start, lifetime)) {
        smoke->localScale = tb::Vec3::One() * 0.2f;
        // Hidden rather than made later, so the vanish only has to place it and show it.
        smoke->SetActive(false);
        flight->smoke = smoke;
        flight->smokeLife = smoke->LifeToken();
    }
    if (tb::Node* rocket = MakeRocketNode(readyRockets_, &MakeRocketBody, start, lifetime)) {
        const TileColor color = source->Color();
        // Only the six piece colours have a rocket picture; others fly unseen.
        if (IsPieceColor(color))
            rocket->sprite->picture.assign("rocket_").append(TileColorName(color));
        else
            rocket->sprite.reset();
        rocket->sortingOrder = 5;
        rocket->localScale = tb::Vec3::One() * 0.3f;
        engine().tweens().Scale(*rocket, tb::Vec3::One() * kRocketScale, kRocketGrowSeconds);
        tb::ParticleEmitter& exhaust = *rocket->particles;
        ConfigureSparks(exhaust, tb::Color::Rgb(0xffe08a));
        exhaust.speedMin = 0.3f;
        exhaust.speedMax = 1.f;
        exhaust.ratePerSecond = 40.f;
        exhaust.emitting = true;
        flight->rocket = rocket;
        flight->rocketLife = rocket->LifeToken();
    }
    if (SoundController::sound) SoundController::sound->rocket_Sound();
    // Stays set until the turn after landing is over; LandRocket clears it sooner if the piece is
    // no longer in play.
    destination->isRocket = true;
    FlyRocket(flight);
}

// Runs one leg, from wherever the rocket is now to the destination, and sets two separate timers:
// one to shrink the body and one to land. LandRocket calls this again for each new target, so
// nothing here may assume the rocket is at its first cell.
void EffectController::FlyRocket(const std::shared_ptr<RocketFlight>& flight) {
    tb::Engine& eng = engine();
    Tile* destination = flight->destination.get();
    tb::Node* rocket = flight->Rocket();
    const tb::Vec3 from = rocket ? rocket->WorldPosition() : tb::Vec3{};
    // With the destination gone the distance is 0, so the landing timer has no delay and
    // LandRocket picks a new target.
    const tb::Vec3 to = destination ? PieceHome(*destination) : from;
    const float distance = tb::Distance(to, from);
    const float travel = distance * kRocketSecondsPerUnit;

    if (rocket) {
        eng.tweens().Move(*rocket, to, travel).SetEase(tb::Ease::Linear);
        // The nose points where it flies (the picture points up).
        if (distance > 0.f) {
            // The picture points up, so 90 is taken off: flying straight up gives 0, flying right
            // gives -90.
            const float angle = std::atan2(to.y - from.y, to.x - from.x) / tb::kDegToRad - 90.f;
            rocket->localEulerAngles = {0, 0, angle};
        }
    }
    // It starts to vanish a little before or after it lands, by how far it flew.
    eng.timers().Cancel(flight->vanishTimer);
    // The lead can exceed the first term on a short hop; the floor of 0 then starts the shrink at
    // once.
    const float vanishAt = std::max(0.f, distance * kRocketVanishPerUnit - kRocketVanishLead);
    flight->vanishTimer = eng.timers().After(
        vanishAt,
        [this, flight] {
            // LandRocket destroys the body when it gives up, so this may find nothing, and then no
            // smoke is shown either.
            tb::Node* body = flight->Rocket();
            if (!body) return;
            engine()
                .tweens()
                .Scale(*body, {0, 0, 0}, kRocketShrinkSeconds)
                .OnComplete([this, flight] {
                    // Looked up afresh, because either node may have gone while the shrink ran.
                    tb::Node* gone = flight->Rocket();
                    tb::Node* smoke = flight->Smoke();
                    if (!smoke) return;
                    // The smoke has waited at the starting cell since launch; it is moved to where
                    // the rocket vanished before it is shown.
                    if (gone) smoke->SetWorldPosition(gone->WorldPosition());
                    smoke->SetActive(true);
                    engine()
                        .tweens()
                        .Scale(*smoke, tb::Vec3::One() * kSmokeScale, kSmokeSeconds)
                        .OnComplete([smoke] { smoke->Destroy(); });
                    // As long as the growth, whose completion destroys the smoke, so it is fully
                    // faded by then.
                    engine().tweens().Fade(*smoke, 0.f, kSmokeSeconds).SetEase(tb::Ease::InQuad);
                });
            // Runs beside the shrink, not after it: the body goes 1 second after the shrink
            // starts, well past the 0.2 seconds the shrink takes.
            engine().timers().After(
                kRocketLinger,
                [flight] {
                    if (tb::Node* body = flight->Rocket()) body->Destroy();
                },
                &node());
        },
        &node());
    // Tied to the controller's node and not to the rocket, so the landing and its LowerBusy don't
    // depend on the body still being there.
    eng.timers().After(
        travel, [this, flight] { LandRocket(flight); }, &node());
}

void EffectController::LandRocket(const std::shared_ptr<RocketFlight>& flight) {
    Tile* destination = flight->destination.get();
    // The cell must still hold this same piece. One that exists but has lost its cell, has been
    // replaced on it, or is being cleared counts as gone.
    const bool onBoard = destination && destination->grid &&
                         destination->grid->GetTile() == destination &&
                         !destination->isOnClearingProcess;
    if (!onBoard) {
        // The piece it aimed at has been cleared meanwhile: it flies on to another, if any.
        if (destination) destination->isRocket = false;
        MapController* map = piece_services::Map();
        // Starting from 3 legs, landings that find no piece at 3 and 2 send the rocket on, and one
        // at 1 gives up. That makes three flights in all, the first included.
        Tile* next = map && flight->legsLeft > 1
                         ? MapUtilities::GetRandomTileFromList(map->gridList, engine().random())
                         : nullptr;
        if (!next) {
            // The pending shrink then finds no body and does nothing. The smoke is destroyed too,
            // since nothing will show it any more.
            if (tb::Node* body = flight->Rocket()) body->Destroy();
            if (tb::Node* smoke = flight->Smoke()) smoke->Destroy();
            special_pieces::LowerBusy();
            return;
        }
        --flight->legsLeft;
        // The mark and the reference move to the new piece together, before the next leg reads the
        // destination.
        next->isRocket = true;
        flight->destination = special_pieces::PieceRef(next);
        FlyRocket(flight);
        return;
    }

    // Only the type changes; the new special keeps the colour the piece has now, not that of the
    // rocket's source.
    destination->TransformInto(TileData(flight->type, destination->Color()));
    if (destination->anim) destination->anim->SetAnimation(0, "nonho", true);
    // Cleared by the timer below once the turn is done, so an early exit added in between would
    // have to clear it.
    destination->isTransforming = true;
    engine()
        .tweens()
        .RotateAround(destination->node(), {0, 0, 1}, 360.f, kRocketTurnSeconds)
        .SetEase(tb::Ease::OutQuad);
    // The cell was checked above, so it can be followed here. The head lives 0.5 seconds, enough
    // for the 0.35 second flash.
    if (tb::Node* hit =
            MakeSpecialNode("RocketHit", destination->grid->node().WorldPosition(), 0.5f)) {
        Flash(spareNodes_, engine(), *hit, "fx_burst", Juice(destination->Color()), 0.3f, 1.7f,
              0.35f);
    }
    // The turn and the new special's arrival end together; then the flow may go on.
    special_pieces::PieceRef turned = flight->destination;
    engine().timers().After(
        kRocketTurnSeconds,
        [turned] {
            // The piece may be cleared during its turn, so it is looked up again and its flags are
            // touched only if it is still there.
            if (Tile* piece = turned.get()) {
                piece->isTransforming = false;
                piece->isRocket = false;
            }
            // Outside the check on purpose: the flow has to go on even when the piece has gone.
            special_pieces::LowerBusy();
        },
        &node());
}
