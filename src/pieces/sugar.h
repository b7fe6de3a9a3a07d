#pragma once
// The sugar family: plain sugar blocks worn down layer by layer, the 2x2 watermelon that loses
// at most one layer per match found, and the colour sugar whose segments light up one colour at
// a time and whose last segment sets off a clear of the whole board.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

class Tile;
class TileSpawner;

// The colour sugar's indicator: one segment per colour, each a child named exactly like the
// colour ("blue", "green", ...), all hidden when the indicator is made.
class SugarColor : public tb::CloneableComponent<SugarColor> {
  public:
    std::vector<tb::SpriteRenderer*> piece_sugar;

    // Finds the segments again after a copy (a copy still points at the template's).
    void Awake() override { FindSegments(); }
    void FindSegments();
    // Lights the segment of the colour: true when it was dark, false when it was already lit or
    // there is none of that colour.
    bool SetandShow(std::string_view colorName);
    // The colours lit so far, in segment order.
    std::vector<std::string> LitColors() const;
    int SegmentCount() const { return static_cast<int>(piece_sugar.size()); }
};

// The sugar family's effects, made under the board's effect layer and gone after they play.
namespace sugar_effects {

// Node names of the effects, so that tests and tools can find them.
inline constexpr std::string_view kFlash = "sugar_flash";
inline constexpr std::string_view kLayers = "sugar_layers";
inline constexpr std::string_view kBurst = "sugar_burst";
inline constexpr std::string_view kRedBurst = "watermelon_burst";
inline constexpr std::string_view kRing = "color_sugar_ring";

// The white flash of a sugar that loses a layer, growing to 1.1 over 0.3 s, and while layers
// remain the count of them for 0.45 s.
void SugarHit(Tile* tile);
// Crumbs of sugar flying off a block that is cleared; the effect lasts 3 s at most.
void SugarBurst(tb::Vec3 worldPosition);
// The red burst of a watermelon that loses a layer, for 0.45 s.
void RedBurst(TileSpawner* factory, tb::Vec3 worldPosition);
// The colour sugar's ring, growing from 0.1 to 3 over 1 s.
void EffectSugarColor(TileSpawner* factory, tb::Vec3 worldPosition);
// Effect nodes of the sugar family alive now (all kinds, or one by name).
int LiveCount(const tb::Node& anyNodeInScene, std::string_view name = {});

}  // namespace sugar_effects
