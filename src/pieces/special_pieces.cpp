// Stand-ins for the special pieces' effects. ExecuteTile already damages and clears the executed
// special piece like a plain one; these add only what keeps the board consistent until the real
// effects are written.
#include "pieces/special_pieces.h"

#include "board/grid.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"

// Fires no sweep yet: the breaker itself is cleared like a plain piece, its row stays.
void RowBreaker::Activate(Grid*, bool, int) {}
// Fires no sweep yet: the breaker itself is cleared like a plain piece, its column stays.
void ColumnBreaker::Activate(Grid*, bool, int) {}
// Fires no blast yet: only the bomb itself is cleared.
void BombBreaker::Activate(Grid*) {}
// Clears no colour yet: only the rainbow itself is cleared.
void Rainbow::Activate(Grid*) {}
// Fires no diagonal sweep yet: only the cross breaker itself is cleared.
void XBreaker::Activate(Grid*) {}
// Fires no cross-rainbow effect yet: only the piece itself is cleared.
void XRainbow::Activate(Grid*) {}
// Fires no bomb-rainbow effect yet: only the piece itself is cleared.
void BombRainbow::Activate(Grid*) {}

// No rocket flies yet: the target turns into the requested special piece of its own colour at
// once.
void Rocket::TransformProcess(Tile*, Tile* target, TileData::TileType type) {
    if (target == nullptr) return;
    target->TransformInto(TileData(type, target->Color()));
}

// No combined effect yet: both pieces are executed like plain pieces, and the processing phase is
// opened so the board settles and refills.
void CombineBooster::Active(Tile* tile1, Tile* tile2) {
    GamePlayController* flow = GamePlayController::gamePlayController;
    MapController* controller = flow != nullptr ? flow->mapController : nullptr;
    if (controller == nullptr) return;
    controller->ExecuteTile(tile1, tile1 != nullptr ? tile1->grid : nullptr, true, true);
    controller->ExecuteTile(tile2, tile2 != nullptr ? tile2->grid : nullptr, true, true);
    controller->StartProcessingPhase(false);
}
