#pragma once
// Per-type behaviour of pieces: each type has a class of static hooks, dispatched by the piece's
// type. Hooks a type does not define fall back to the empty defaults of TileHooks.
#include <string>
#include <string_view>
#include <vector>

#include "board/tile_data.h"
#include "platform/math.h"

class Grid;
class MapController;
class Tile;
class TileSpawner;
namespace tb {
class Node;
}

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
    // Whether a chestnut on an exit cell may leave now: always, except in an order level that
    // still has a chestnut order to serve but no customer at the counter to take it yet.
    static bool CanLeaveNow();
    // Every chestnut standing on an exit cell leaves (and counts); returns whether one did.
    static bool LeaveExitCells(MapController* map);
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
    static constexpr float kShrinkSeconds = 0.2f;
    static void UpdateGraphic(Tile* tile);
    static void HandleEffectYollowData(Tile* tile);
};
struct Cow : TileHooks {
    static constexpr std::string_view ANIMATION_NAME = "smile";
    static constexpr std::string_view ANIMATION_NAME_Idle = "idle";
    static constexpr float kIdleAfter = 1.0f;
    static void Activate(Grid* grid, std::string_view animationName);
    // A hit or a neighbour's clear: the cow smiles (one cow for the goals), moos, and rests again
    // a second after the last time it was reached.
    static void OnReached(Tile* cow);
    // The animation the cow plays now ("smile" or "idle"), empty when it has none.
    static std::string CurrentAnimation(const Tile* cow);
};
struct Fountain : TileHooks {
    static constexpr int STATE_NUMBER = 4;
    static constexpr int FRUIT_NUMBER = 3;
    static inline const tb::Vec3 SCALE_FRUIT{0.3f, 0.3f, 1.f};
    // The cells the current spray has chosen; one list for every fountain.
    static std::vector<Grid*> gridTransformList;
    // Timings of a stage change and of the spray.
    static constexpr float kBounceSeconds = 0.35f;
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr float kSprayDelay = 0.4f;
    static constexpr float kBusyHalf = 0.7f;  // the busy counter is held twice this long
    static constexpr float kFruitFlight = 0.7f;
    static constexpr float kHoneyFlight = 0.55f;
    static constexpr float kReplacedPieceLeaves = 0.2f;
    static constexpr float kTrailLifetime = 5.f;
    static void OnUpgrade(Tile* tile);
    static void UpdateGraphic(Tile* tile, bool isAnimation);
    static void Activate(Grid* grid);
    // The spray itself, 0.4 s into the activation: three cells drawn, then each gets honey or a
    // fruit of the fountain's colour.
    static void Spray(Grid* fountainCell);
    // A leaves trail at a world position: on the piece (recorded as its leaves effect) or under
    // the parent. Returns the trail's node.
    static tb::Node* Leaves(tb::Vec3 position, Tile* tile, tb::Node* parent);
    static void DestroyLeaves(tb::Node* leaves);
};
struct Coconut1 : TileHooks {
    static constexpr float kFadeTo = 0.2f;
    static constexpr float kFadeOutSeconds = 0.2f;
    static constexpr float kFadeInSeconds = 0.1f;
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
    static constexpr float kTurnDelay = 0.3f;
    static constexpr float kConvertSeconds = 0.1f;
    static constexpr float kClearSeconds = 0.25f;
    static constexpr float kGrowSeconds = 0.2f;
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
