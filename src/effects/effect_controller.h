#pragma once
// Visual effects of the board: bursts of cleared pieces, layer effects, twinkles and the like.
// The four goal-reporting entry points also carry cleared pieces to the level's goals.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/tile_data.h"
#include "effects/effect_node_pool.h"
#include "platform/math.h"
#include "platform/node.h"

class Grid;
class Tile;
struct EffectStyle;

class EffectController : public tb::Component {
  public:
    static EffectController* effectController;

    void Awake() override;
    void OnDestroy() override;

    // Goal reports (and their effects).
    void CreateEffectTileType(Tile* tile);
    void CreateEffectTileColor(Tile* tile);
    void CreateEffectDynamic(Grid* grid);
    void CreateEffectYogurt(Tile* tile);

    // Pure visuals.
    void ClearBurst(tb::Vec3 worldPosition, TileData::TileColor color);
    void Twinkle(tb::Vec3 worldPosition);
    void IceCageBreak(tb::Vec3 worldPosition);

    // Special pieces going off, the rocket, and the spins and pulls of the combinations. The
    // line streaks reach from the cell to the board's edges; `count` is the number of cells up
    // to the edge on the left (row), above (column) or along the longest diagonal, plus one, and
    // sets how long the streak lasts.
    void CreateEffectRowBreaker(Grid* grid, int count);
    void CreateEffectColumnBreaker(Grid* grid, int count);
    void CreateEffectXBreaker(Grid* grid, int count);
    void CreateEffectBombBreaker(Grid* grid, float seconds);
    // The cross rainbow's glow in a piece colour; nothing for other colours.
    void CreateXRainBow(Grid* grid, TileData::TileColor color, float seconds);
    // A rocket in the source's colour flies to the destination, which turns into `type` of its
    // own colour on arrival. Holds the game flow's busy counter (raised by the caller) until the
    // destination has turned, then lowers it.
    void CreateEffectRocket(Tile* source, Tile* destination, TileData::TileType type);
    // A full turn of the piece in the board's plane, after `delay`.
    void SpinTile(Tile* tile, float seconds, float delay = 0.f);
    // The piece turns once while it shrinks to nothing.
    void ShrinkSpinTile(Tile* tile, float seconds);
    // The magnet's field drawing pieces in, for the length of its pull.
    void MagnetPull(Grid* magnetCell, float seconds);
    // A sparkle trail behind a piece flying into the magnet from `from`.
    void MagnetTrail(Tile* target, tb::Vec3 from, float seconds);
    // A short-lived node for an effect made elsewhere (a flying star, a celebration burst):
    // appended to `parent`, as new, taken from the spare nodes when one is free.
    tb::Node* TakeSpareNode(tb::Node& parent, std::string_view name, EffectNodePool::Kind kind);
    // Ends such a node (or any node of plain sprites and particles) as Destroy would and keeps it
    // and its subtree among the spare nodes.
    void GiveBackNode(tb::Node& node);
    int SpareNodeCount() const { return spareNodes_.SpareCount(); }
    // A copy of `model` appended to `parent` and active, as a clone would be: dressed on a spare
    // node when the model is a single node with a sprite or an emitter, else cloned.
    tb::Node* CopyOf(const tb::Node& model, tb::Node& parent);
    // Special effect objects alive now (streaks, bursts, glows, rockets, smoke, trails).
    int SpecialEffectCount() const;

    // The points a clear scored, rising from where it was and fading.
    void FloatPoints(tb::Vec3 worldPosition, int points);
    // A word of praise over the board, growing in and fading; a new one replaces the last.
    void Praise(std::string_view word);
    // The praise for a turn's cascade pass (1 is the first cascade after the swap's own
    // clear): a word at a few rising steps, empty between them.
    static std::string_view PraiseForCascade(int passes);
    // The praise for two special pieces swapped together.
    static constexpr std::string_view kComboPraise = "Sweet combo!";
    // Floating points on screen now, their nodes made so far (reused, never more than
    // kMaxFloatingPoints), and the praise shown now (empty when none).
    int FloatingPointsShown() const;
    int FloatingPointNodes() const { return static_cast<int>(floaters_.size()); }
    std::string PraiseShown() const;

    static constexpr size_t kMaxFloatingPoints = 12;
    static constexpr float kFloatSeconds = 0.8f;
    static constexpr float kPraiseSeconds = 1.6f;

    // Rocket timing: flight time per unit of distance, when it starts to vanish (per unit, less
    // a fixed lead), and the destination's turn.
    static constexpr float kRocketSecondsPerUnit = 0.25f;
    static constexpr float kRocketVanishPerUnit = 0.4f;
    static constexpr float kRocketVanishLead = 0.15f;
    static constexpr float kRocketTurnSeconds = 0.2f;

    // Effects playing now, and effect nodes made so far (they are reused, never more than
    // kMaxSlots).
    int BusyEffectCount() const;
    int EffectNodeCount() const;

    static constexpr size_t kMaxSlots = 24;
    // Spare nodes made when the level opens, by kind, and the room they are given: enough for
    // the busiest level ends, where the bonus's specials go off in chains and each line blast
    // holds four beams, a flash and two spark runners for a moment.
    static constexpr int kSpareSprites = 144;
    static constexpr int kSpareSpriteHeads = 32;
    static constexpr int kSpareEmitters = 56;
    static constexpr int kSpareEmitterHeads = 40;
    static constexpr int kSparePlain = 20;
    static constexpr int kSpareParticles = 32;
    static constexpr int kSparePictureLength = 24;
    // Room under the effects root for the slots, floating points, praise and special effects.
    static constexpr size_t kEffectsRootRoom = 192;
    static constexpr int kParticlesPerSlot = 16;
    // Live emitters the scene has room for: every slot and spare at once, with as many again
    // for the scene's own and the effects made new.
    static constexpr size_t kEmitterRoom = 2 * (kMaxSlots + kSpareEmitters + kSpareEmitterHeads);
    static constexpr std::string_view kEffectsNodeName = "Effects";
    // How long the ice layer's shards fly.
    static constexpr float kIceEffectSeconds = 0.7f;

  private:
    struct RocketFlight;
    void FlyRocket(const std::shared_ptr<RocketFlight>& flight);
    void LandRocket(const std::shared_ptr<RocketFlight>& flight);
    // A node for one special effect under the effects root, drawing what `kind` says; after
    // `lifetime` seconds it and its parts go back to the spare nodes.
    tb::Node* MakeSpecialNode(std::string_view name, tb::Vec3 worldPosition, float lifetime,
                              EffectNodePool::Kind kind = EffectNodePool::Kind::Plain);
    // A node for the rocket or its smoke (one made ready at the opening, else a new one, as
    // `make` builds them), destroyed after `lifetime` seconds at the latest.
    tb::Node* MakeRocketNode(std::vector<std::unique_ptr<tb::Node>>& ready,
                             std::unique_ptr<tb::Node> (*make)(), tb::Vec3 worldPosition,
                             float lifetime);
    // The rockets' nodes and flights are destroyed by the flight at moments of its own, so they
    // are not handed back; enough for a level's rockets are made when it opens instead.
    static std::unique_ptr<tb::Node> MakeRocketBody();
    static std::unique_ptr<tb::Node> MakeRocketSmoke();
    void ReadyRockets();
    // A flight no callback holds any more, else a new one.
    std::shared_ptr<RocketFlight> TakeFlight();
    void Beam(tb::Node& parent, tb::Vec2 direction, float length, tb::Color color, float seconds);

    // One reusable effect node: a particle emitter with a splash sprite child.
    struct Slot {
        tb::Node* node = nullptr;
        tb::Node* splash = nullptr;
        uint64_t release = 0;  // the timer that frees it
        bool busy = false;
        uint64_t startedSerial = 0;
    };
    void Play(tb::Vec3 worldPosition, const EffectStyle& style);
    Slot* TakeSlot();
    void Release(Slot& slot);
    tb::Node* FindEffectsRoot();
    bool PoolAlive() const;

    struct Floater {
        tb::Node* node = nullptr;
        uint64_t serial = 0;  // when it was last taken; the oldest is taken when all are busy
    };
    Floater* TakeFloater();
    tb::Node* PraiseNode();
    // The burst slots, floating points and praise are made when the level opens and kept aside
    // until first needed, so that the first blasts of play make no nodes.
    static std::unique_ptr<tb::Node> MakeSlotNode();
    static std::unique_ptr<tb::Node> MakeFloaterNode();
    static std::unique_ptr<tb::Node> MakePraiseNode();
    // One of the nodes made ready at the opening, or a new one from make once they are used up.
    static std::unique_ptr<tb::Node> TakeReady(std::vector<std::unique_ptr<tb::Node>>& ready,
                                               std::unique_ptr<tb::Node> (*make)());
    std::vector<std::unique_ptr<tb::Node>> readySlots_;
    std::vector<std::unique_ptr<tb::Node>> readyFloaters_;
    std::vector<std::unique_ptr<tb::Node>> readyPraise_;  // one, until the first praise
    std::vector<std::unique_ptr<tb::Node>> readyRockets_;
    std::vector<std::unique_ptr<tb::Node>> readySmokes_;
    std::vector<std::shared_ptr<RocketFlight>> flights_;  // reused once no callback holds one
    static constexpr int kReadyRockets = 12;
    static constexpr size_t kPraiseRoom = 24;  // the longest word, and more

    std::vector<Slot> slots_;
    std::vector<Floater> floaters_;
    tb::Node* praise_ = nullptr;
    // The parts of finished special effects, for the next ones.
    EffectNodePool spareNodes_;
    tb::Node* effectsRoot_ = nullptr;
    std::weak_ptr<const void> effectsLife_;
    uint64_t serial_ = 0;
};
