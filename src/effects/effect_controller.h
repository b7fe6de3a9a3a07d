#pragma once
// Visual effects of the board: bursts of cleared pieces, layer effects, twinkles and the like.
// The four goal-reporting entry points also carry cleared pieces to the level's goals.
#include "board/tile_data.h"
#include "platform/math.h"
#include "platform/node.h"

class Grid;
class Tile;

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
};
