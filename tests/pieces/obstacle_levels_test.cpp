// The shipped levels that bring in the obstacles, one idea each, across the four modes: played
// headless, with plenty of moves, by a player who always takes the hinted swap, each is won in
// most games, and a game won within the level's own limit earns at least the first star.
#include <gtest/gtest.h>

#include <string>

#include "support/hint_player.h"

namespace {

class ObstacleLevel : public ::testing::TestWithParam<int> {};

TEST_P(ObstacleLevel, AHintedPlayerWinsMostGames) {
    constexpr int kGames = 6;
    int wins = 0;
    std::string games;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        const tbtest::HintedGame played = tbtest::PlayByHints(GetParam(), seed, 4.5f);
        games += played.Describe(seed);
        if (!played.won) continue;
        ++wins;
        if (played.WonInLimit()) {
            EXPECT_GE(played.score, Contance::SCORES[0]) << "seed " << seed;
        }
    }
    EXPECT_GE(wins, 4) << games;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ObstacleLevel, ::testing::Range(27, 37),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "MapTangberry" + std::to_string(info.param);
                         });

}  // namespace
