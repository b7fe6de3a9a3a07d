#include "modes/load_mode_game.h"

std::vector<LoadModeGame::OrderState> LoadModeGame::OrderStates() const {
    return {};
}

void LoadModeGame::CheckHaveOrder(std::string_view /*kind*/, Tile* /*tile*/) {}
