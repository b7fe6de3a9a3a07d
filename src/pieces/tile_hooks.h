#pragma once
// Per-type behaviour of pieces: each type has a class of static hooks, dispatched by the piece's
// type. Hooks a type does not define fall back to the empty defaults of TileHooks.
#include <string_view>

#include "board/tile_data.h"

class Grid;
class Tile;
class TileSpawner;

struct TileHooks {
    static void OnCreated(Tile*) {}
    static float TransformProcess(Tile*) { return 0.f; }
    static void OnUpgrade(Tile*) {}
    static float OnTurnEnded(Tile*) { return 0.f; }
    static float OnClear(Tile*) { return 0.f; }
    static void UpdateGraphic(Tile*) {}
};

// Plain pieces.
struct MatchObject : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
};
struct Candy : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
};

// Obstacles.
struct Hatde : TileHooks {
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
};
struct Sugar : TileHooks {
    static void UpdateGraphic(Tile* tile, std::string_view colorName);
    static void HandleEffectYollowData(Tile* tile);
    static void SyncDataFromI(Tile* tile);
    static void SyncDataFromO(Tile* tile);
    static float OnClear(Tile* tile);
    // The sugar family's picture rules, which also decide what a hit on a watermelon or a
    // colour sugar does to its count.
    static void SetMainRender(TileSpawner* factory, Tile* tile, std::string_view colorName);
    // Starts the board-wide clear of a finished colour sugar, unless one is starting already.
    static void MagicBomb(TileSpawner* factory);
};
struct Bee : TileHooks {
    static void UpdateGraphic(Tile* tile);
};
struct IceCube : TileHooks {
    static void UpdateGraphic(Tile* tile);
};
struct Muffin : TileHooks {
    static void UpdateGraphic(Tile* tile);
    static void HandleEffectYollowData(Tile* tile);
};
struct Cow : TileHooks {
    static constexpr std::string_view ANIMATION_NAME = "smile";
    static constexpr std::string_view ANIMATION_NAME_Idle = "idle";
    static void Activate(Grid* grid, std::string_view animationName);
};
struct Fountain : TileHooks {
    static void OnUpgrade(Tile* tile);
    static void UpdateGraphic(Tile* tile, bool isAnimation);
    static void Activate(Grid* grid);
};
struct Coconut1 : TileHooks {
    static float TransformProcess(Tile* tile);
    static void OnUpgrade(Tile* tile);
    static void UpdateGraphic(Tile* tile);
};
struct Coconut2 : TileHooks {
    static float TransformProcess(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
};
struct Yogurt : TileHooks {
    static bool convertedThisTurn;
    static float OnTurnEnded(Tile* tile);
    static float OnClear(Tile* tile);
    static void UpdateGraphic(Tile* tile);
    static void Activate(Grid* grid);
};

// Modifiers.
struct IceCage : TileHooks {};
struct IceBlock : TileHooks {
    static void OnUpgrade(Tile* tile);
};
