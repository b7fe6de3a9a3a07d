// The shipped levels that bring in sugar, watermelons, colour sugar, belts and portals, one idea
// at a time and across the four modes: played headless, with plenty of moves, by a player who
// always takes the hinted swap, each is won in most games.
#include <gtest/gtest.h>

#include <string>

#include "support/hint_player.h"

namespace {

class BoardObjectLevel : public ::testing::TestWithParam<int> {};

TEST_P(BoardObjectLevel, AHintedPlayerWinsMostGames) {
    constexpr int kGames = 5;
    int wins = 0;
    std::string games;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        const tbtest::HintedGame played = tbtest::PlayByHints(GetParam(), seed);
        games += played.Describe(seed);
        if (!played.won) continue;
        ++wins;
    }
    EXPECT_GE(wins, 4) << games;
}

INSTANTIATE_TEST_SUITE_P(Shipped, BoardObjectLevel, ::testing::Range(37, 45),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "MapTangberry" + std::to_string(info.param);
                         });

}  // namespace
