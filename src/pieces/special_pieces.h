#pragma once
// The special pieces: their display, transformation and clear hooks, and the activations that
// fire when a special piece is executed.
#include "board/tile_data.h"
#include "pieces/tile_hooks.h"

class Grid;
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

// A rocket flies from a square match to a random piece and turns it into `type`.
struct Rocket {
    static void TransformProcess(Tile* tile, Tile* target, TileData::TileType type);
};

// Two special pieces (or a rainbow or magnet and a plain piece) swapped together.
struct CombineBooster {
    static void Active(Tile* tile1, Tile* tile2);
};
