#pragma once
// Visual effects of the board: bursts of cleared pieces, layer effects, twinkles and the like.
// The four goal-reporting entry points also carry cleared pieces to the level's goals.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "board/tile_data.h"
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

    // Effects playing now, and effect nodes made so far (they are reused, never more than
    // kMaxSlots).
    int BusyEffectCount() const;
    int EffectNodeCount() const;

    static constexpr size_t kMaxSlots = 24;
    static constexpr int kParticlesPerSlot = 16;
    static constexpr std::string_view kEffectsNodeName = "Effects";
    // How long the ice layer's shards fly.
    static constexpr float kIceEffectSeconds = 0.7f;

  private:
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

    std::vector<Slot> slots_;
    tb::Node* effectsRoot_ = nullptr;
    std::weak_ptr<const void> effectsLife_;
    uint64_t serial_ = 0;
};
