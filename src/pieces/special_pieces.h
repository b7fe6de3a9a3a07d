#pragma once
// The special pieces: their display, transformation and clear hooks, and the activations that
// fire when a special piece is executed.
#include <memory>
#include <vector>

#include "board/tile_data.h"
#include "pieces/piece_ref.h"
#include "pieces/tile_hooks.h"

class Grid;
class MapController;
class Tile;

struct RowBreaker : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid, bool showEffect, int scale);
};
struct ColumnBreaker : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid, bool showEffect, int scale);
};
struct BombBreaker : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid);
};
struct Rainbow : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid);
};
struct XBreaker : TileHooks {
    static float TransformProcess(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid);
};
struct Magnet : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
};
struct XRainbow : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid);
};
struct BombRainbow : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid);
};

// A rocket flies from a square match to a piece and turns it into `type`; the caller waits the
// returned time for the flight.
struct Rocket {
    static constexpr float kFlightWait = 0.95f;
    static float TransformProcess(Tile* tile, Tile* target, TileData::TileType type);
};

// Two special pieces (or a rainbow or magnet and a plain piece) swapped together, and the pulls
// of the rainbow and the magnet.
struct CombineBooster {
    // Cells claimed around the magnet during one pull, nearest ring first; a new pull empties it.
    static std::vector<Grid*> nearMagnetGridList;

    // Runs the effect of the pair; true when one ran and decides the swap on its own.
    static bool Active(MapController* mapController, Tile* tile1, Tile* tile2);

    static void RainbowXNormal(MapController* mapController, Tile* rainbow, Tile* normal);
    static void MagnetXNormal(MapController* mapController, Tile* magnet, Tile* normal);
    static Grid* GetGridNearMagnet(Tile* root, Tile* target);

    static void MagicXMagic(MapController* mapController, Tile* magic1, Tile* magic2);
    static void RainbowXRowColumnBreaker(MapController* mapController, Tile* rainbow,
                                         Tile* breaker);
    static void RainbowXBombBreaker(MapController* mapController, Tile* rainbow, Tile* bomb);
    static void RainbowXXBreaker(MapController* mapController, Tile* rainbow, Tile* xBreaker);
    static void RainbowXXRainbow(MapController* mapController, Tile* rainbow, Tile* xRainbow);
    static void MagnetXRowColumnBreaker(MapController* mapController, Tile* magnet, Tile* breaker);
    static void MagnetXBombBreaker(MapController* mapController, Tile* magnet, Tile* bomb);
    static void MagnetXXBreaker(MapController* mapController, Tile* magnet, Tile* partner);
    static void XBreakerXBreaker(MapController* mapController, Tile* xBreaker, Tile* other);
    static void CombineRowColumnBreaker(MapController* mapController, Tile* tile1, Tile* tile2);
    static void BombXRowColumnBreaker(MapController* mapController, Tile* bomb, Tile* breaker);
    static void BombXBomb(MapController* mapController, Tile* tile1, Tile* tile2);
    static void BombXXRainbow(MapController* mapController, Tile* tile1, Tile* tile2);
    static void CombineXRainbowXXRainbow(MapController* mapController, Tile* tile1, Tile* tile2);
    static void XRainBowXRowColumnBreaker(MapController* mapController, Tile* xRainbow,
                                          Tile* breaker);
};

// Pieces of the special effects shared by the activations and the combinations.
namespace special_pieces {

using ::PieceRef;

// Hits the piece on a cell as a special's blast does: a playable cell whose piece is at rest (not
// moving, clearing or transforming) is executed without touching its neighbours, so a special hit
// fires in turn. With the sugar step, a colour sugar also loses one more layer, shown in the colour
// of the piece on `effectGrid`. True when a piece was hit.
bool HitCell(MapController* mapController, Grid* cell, Grid* effectGrid, bool sugarStep);

// Raises and lowers the game flow's busy counter (lowering never goes below 0).
void RaiseBusy();
void LowerBusy();

}  // namespace special_pieces
