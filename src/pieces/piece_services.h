#pragma once
// Where the board's pieces and cells find the scene's controllers: through the game flow's single
// instance and the board owner it holds. Every helper answers nullptr when the part is missing
// (a scene being torn down, a unit test that builds only a few cells), and callers then skip the
// call.
#include "board/grid_spawner.h"
#include "board/tile_manager.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace piece_services {

// The engine of the scene the node is in, or nullptr for a node outside any scene.
inline tb::Engine* EngineOf(const tb::Node& node) {
    tb::Scene* scene = node.scene();
    return scene ? &scene->engine() : nullptr;
}

inline GamePlayController* Flow() {
    return GamePlayController::gamePlayController;
}

inline MapController* Map() {
    GamePlayController* flow = Flow();
    return flow ? flow->mapController : nullptr;
}

inline GridSpawner* CellFactory() {
    MapController* map = Map();
    return map ? map->gridSpawner : nullptr;
}

inline TileSpawner* PieceFactory() {
    MapController* map = Map();
    return map ? map->tileSpawner : nullptr;
}

}  // namespace piece_services
