// The shipped levels that bring in the obstacles, one idea each, across the four modes: played
// headless by a player who always takes the hinted swap, each is won in most games, and a won
// game earns at least the first star.
#include <gtest/gtest.h>

#include <string>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "modes/load_mode_game.h"
#include "tools/game_session.h"

namespace {

struct Played {
    bool won = false;
    int score = 0;  // at the win, with the bonus for the moves left
    int movesLeft = 0;
    std::string left;  // the goals not reached
};

Grid::Direction Towards(const Grid* from, const Grid* to) {
    const int dc = to->Column() - from->Column(), dr = to->Row() - from->Row();
    return dc > 0 ? Grid::RIGHT : dc < 0 ? Grid::LEFT : dr > 0 ? Grid::TOP : Grid::BOTTOM;
}

// Takes the hinted swap until the level is won or the moves are used up.
Played PlayByHints(int level, uint64_t seed) {
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    Played played;
    if (!session.Open(&error)) {
        ADD_FAILURE() << error;
        return played;
    }
    // The customers of an order level reach the counter before the first swap.
    session.Wait(4.5f);
    for (int swap = 0; swap < 60 && !Contance::GAME_WIN; ++swap) {
        MapController* map = session.map();
        if (ManagerGame::MOVE <= 0 || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
            !map->helpTile2->grid)
            break;
        const Grid* from = map->helpTile1->grid;
        const int movesBefore = ManagerGame::MOVE;
        session.Swap(from->Column(), from->Row(), Towards(from, map->helpTile2->grid));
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
            played.left += order.kind + " " + std::to_string(order.wanted) + "; ";
    played.movesLeft = ManagerGame::MOVE;
    played.score = Contance::SCORE + 500 * ManagerGame::MOVE;
    return played;
}

class ObstacleLevel : public ::testing::TestWithParam<int> {};

TEST_P(ObstacleLevel, AHintedPlayerWinsMostGames) {
    constexpr int kGames = 6;
    int wins = 0;
    std::string games;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        const Played played = PlayByHints(GetParam(), seed);
        games += "seed " + std::to_string(seed) + (played.won ? ": won, " : ": lost, ") +
                 std::to_string(played.score) + " points, " + std::to_string(played.movesLeft) +
                 " moves left" + (played.won ? "" : ", not reached: " + played.left) + "\n";
        if (!played.won) continue;
        ++wins;
        EXPECT_GE(played.score, Contance::SCORES[0]) << "seed " << seed;
    }
    EXPECT_GE(wins, 4) << games;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ObstacleLevel, ::testing::Range(27, 37),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "MapTangberry" + std::to_string(info.param);
                         });

}  // namespace
