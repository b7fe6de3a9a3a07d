// The shipped order levels that bring in several customers, candy orders and honey: played
// headless by a player who always takes the hinted swap, each reaches its goal in most games,
// and a won game earns at least the first star.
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
    std::string left;  // the orders not served
};

// Takes the hinted swap until the orders are served or the moves are used up.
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
    for (int swap = 0; swap < 60 && !Contance::GAME_WIN; ++swap) {
        MapController* map = session.map();
        if (ManagerGame::MOVE <= 0 || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
            !map->helpTile2->grid)
            break;
        const Grid* from = map->helpTile1->grid;
        const Grid* to = map->helpTile2->grid;
        const int dc = to->Column() - from->Column(), dr = to->Row() - from->Row();
        const Grid::Direction direction = dc > 0   ? Grid::RIGHT
                                          : dc < 0 ? Grid::LEFT
                                          : dr > 0 ? Grid::TOP
                                                   : Grid::BOTTOM;
        const int movesBefore = ManagerGame::MOVE;
        session.Swap(from->Column(), from->Row(), direction);
        if (!session.RunUntilRest(60.f)) break;
        // Pieces still flying to the glasses land within a second.
        if (ManagerGame::MOVE <= 0) session.Wait(1.1f);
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

class OrderLevel : public ::testing::TestWithParam<int> {};

TEST_P(OrderLevel, AHintedPlayerServesEveryOrderInMostGames) {
    constexpr int kGames = 6;
    int wins = 0;
    std::string games;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        const Played played = PlayByHints(GetParam(), seed);
        games += "seed " + std::to_string(seed) + (played.won ? ": won, " : ": lost, ") +
                 std::to_string(played.score) + " points, " + std::to_string(played.movesLeft) +
                 " moves left" + (played.won ? "" : ", not served: " + played.left) + "\n";
        if (!played.won) continue;
        ++wins;
        EXPECT_GE(played.score, Contance::SCORES[0]) << "seed " << seed;
    }
    EXPECT_GE(wins, 4) << games;
}

INSTANTIATE_TEST_SUITE_P(Shipped, OrderLevel, ::testing::Values(9, 10, 11, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "MapTangberry" + std::to_string(info.param);
                         });

}  // namespace
