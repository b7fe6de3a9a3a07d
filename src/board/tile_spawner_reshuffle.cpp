// Dealing the board's pieces again when no move is left: the pieces are exchanged between the
// given cells at random until the board holds no ready-made match and at least one move.
#include <utility>

#include "board/game_constants.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

void TileSpawner::ResetBoard(const std::vector<Grid*>& swappableGrids) {
    RandomSwapTiles(swappableGrids);
    for (int repeat = 1; CheckInitialMatch(); ++repeat) {
        if (repeat > GameConstants::MAX_RESET) {
            // Give up and keep the last deal: a match in it is cleared by the next cascade
            // check, and a board still without a move is reshuffled again.
            ZorbDebug::LogDebug("ResetBoard:::::::: No any move");
            if (GamePlayController::gamePlayController != nullptr) {
                GamePlayController::gamePlayController->noAnyMove = true;
            }
            return;
        }
        RandomSwapTiles(swappableGrids);
    }
}

void TileSpawner::RandomSwapTiles(const std::vector<Grid*>& swappableGrids) {
    const int n = static_cast<int>(swappableGrids.size());
    if (n == 0) return;
    tb::Random& random = engine().random();
    for (int exchange = 0; exchange < (n + 1) / 2; ++exchange) {
        // Two independent draws; drawing the same cell twice leaves it as it was.
        Grid* first = swappableGrids[random.Range(n)];
        Grid* second = swappableGrids[random.Range(n)];
        if (first == nullptr || second == nullptr || first == second) continue;
        Tile* firstTile = first->GetTile();
        Tile* secondTile = second->GetTile();
        // Only the model changes: the pieces stay where they are on screen.
        first->SetTile(secondTile, false);
        second->SetTile(firstTile, false);
    }
}
