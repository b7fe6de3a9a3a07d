// The shipped levels that bring in sugar, watermelons, colour sugar, belts and portals, one idea
// at a time and across the four modes: played headless by a player who always takes the hinted
// swap, each is won in most games.
#include <gtest/gtest.h>

#include <string>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "tools/game_session.h"

namespace {

struct Played {
    bool won = false;
    int swaps = 0;
    int movesLeft = 0;
};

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
    for (int swap = 0; swap < 80 && !Contance::GAME_WIN; ++swap) {
        MapController* map = session.map();
        if (ManagerGame::MOVE <= 0 || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
            !map->helpTile2->grid)
            break;
        const Grid* from = map->helpTile1->grid;
        const Grid* to = map->helpTile2->grid;
        const Grid::Direction direction = from->GetDirOfGrid(to);
        const int movesBefore = ManagerGame::MOVE;
        session.Swap(from->Column(), from->Row(), direction);
        ++played.swaps;
        if (!session.RunUntilRest(60.f)) {
            ADD_FAILURE() << "level " << level << " seed " << seed << ": no rest after swap "
                          << swap;
            break;
        }
        // Goals still in flight land within a second or two.
        if (ManagerGame::MOVE <= 0) session.Wait(2.f);
        if (ManagerGame::MOVE == movesBefore && !Contance::GAME_WIN) session.Wait(0.5f);
    }
    played.won = Contance::GAME_WIN;
    played.movesLeft = ManagerGame::MOVE;
    return played;
}

class BoardObjectLevel : public ::testing::TestWithParam<int> {};

TEST_P(BoardObjectLevel, AHintedPlayerWinsMostGames) {
    constexpr int kGames = 5;
    int wins = 0;
    std::string games;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        const Played played = PlayByHints(GetParam(), seed);
        games += "seed " + std::to_string(seed) + (played.won ? ": won" : ": lost") + " after " +
                 std::to_string(played.swaps) + " swaps, " + std::to_string(played.movesLeft) +
                 " moves left\n";
        if (played.won) ++wins;
    }
    EXPECT_GE(wins, 4) << games;
}

INSTANTIATE_TEST_SUITE_P(Shipped, BoardObjectLevel, ::testing::Range(37, 45),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "MapTangberry" + std::to_string(info.param);
                         });

}  // namespace
