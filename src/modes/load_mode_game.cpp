#include "modes/load_mode_game.h"

void LoadModeGame::CheckHaveOrder(std::string_view, Tile*) {}
