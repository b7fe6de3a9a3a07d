#pragma once
// A player who always takes the hinted swap, for the tests that check that a shipped level can
// be won: it plays one level headless until the level is won or the moves are used up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "modes/load_mode_game.h"
#include "tools/game_session.h"

namespace tbtest {

struct HintedGame {
    bool won = false;
    int score = 0;  // at the win, with the bonus for the moves left
    int movesLeft = 0;
    int swaps = 0;
    std::string ordersLeft;  // the orders not served, as "kind count; "

    // One line for a failure message.
    std::string Describe(uint64_t seed) const {
        return "seed " + std::to_string(seed) + (won ? ": won, " : ": lost, ") +
               std::to_string(score) + " points after " + std::to_string(swaps) + " swaps, " +
               std::to_string(movesLeft) + " moves left" +
               (won || ordersLeft.empty() ? "" : ", not served: " + ordersLeft) + "\n";
    }
};

// `waitFirst` lets the level's characters settle (the customers walk to the counter) before the
// first swap.
inline HintedGame PlayByHints(int level, uint64_t seed, float waitFirst = 0.f, int maxSwaps = 80) {
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    HintedGame played;
    if (!session.Open(&error)) {
        ADD_FAILURE() << error;
        return played;
    }
    if (waitFirst > 0) session.Wait(waitFirst);
    for (int swap = 0; swap < maxSwaps && !Contance::GAME_WIN; ++swap) {
        MapController* map = session.map();
        if (ManagerGame::MOVE <= 0 || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
            !map->helpTile2->grid)
            break;
        const Grid* from = map->helpTile1->grid;
        const int movesBefore = ManagerGame::MOVE;
        session.Swap(from->Column(), from->Row(), from->GetDirOfGrid(map->helpTile2->grid));
        ++played.swaps;
        if (!session.RunUntilRest(60.f)) {
            ADD_FAILURE() << "level " << level << " seed " << seed << ": no rest after swap "
                          << swap;
            break;
        }
        // Pieces still flying to their goals land within a couple of seconds.
        if (ManagerGame::MOVE <= 0) session.Wait(2.5f);
        if (ManagerGame::MOVE == movesBefore && !Contance::GAME_WIN) session.Wait(0.5f);
    }
    played.won = Contance::GAME_WIN;
    if (session.map() && session.map()->loadModeGame)
        for (const auto& order : session.map()->loadModeGame->OrderStates())
            played.ordersLeft += order.kind + " " + std::to_string(order.wanted) + "; ";
    played.movesLeft = ManagerGame::MOVE;
    played.score = Contance::SCORE + 500 * ManagerGame::MOVE;
    return played;
}

}  // namespace tbtest
