#include "modes/load_mode_game.h"

void LoadModeGame::CheckHaveOrder(std::string_view /*kind*/, Tile* /*tile*/) {
    // Cleared pieces are counted against the level's orders by the order panel; until that
    // panel exists a cleared piece reaches no order.
}
