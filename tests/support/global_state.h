#pragma once
// The process-wide game state every tiny-board harness resets for a test and puts back
// afterwards: the mode, the play state, the board's size, the score and the level number (57,
// a level no test document claims). Harnesses that touch more of it reset the rest themselves.
#include "board/game_constants.h"

namespace tbtest {

inline void ResetBoardGlobals() {
    ManagerGame::gameMode = ManagerGame::GameMode::ORDER_FULFILLMENT;
    ManagerGame::gameState = ManagerGame::GameState::NOT_RUNNING;
    Contance::width = 0;
    Contance::height = 0;
    Contance::SCORE = 0;
    Contance::NUMBER_LEVEL = 57;
}

}  // namespace tbtest
