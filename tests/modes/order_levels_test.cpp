// The shipped order levels that bring in several customers, candy orders and honey: played
// headless, with plenty of moves, by a player who always takes the hinted swap, each reaches its
// goal in most games, and a game won within the level's own limit earns at least the first star.
#include <gtest/gtest.h>

#include <string>

#include "support/hint_player.h"

namespace {

class OrderLevel : public ::testing::TestWithParam<int> {};

TEST_P(OrderLevel, AHintedPlayerServesEveryOrderInMostGames) {
    constexpr int kGames = 6;
    int wins = 0;
    std::string games;
    for (uint64_t seed = 1; seed <= kGames; ++seed) {
        const tbtest::HintedGame played = tbtest::PlayByHints(GetParam(), seed);
        games += played.Describe(seed);
        if (!played.won) continue;
        ++wins;
        if (played.WonInLimit()) {
            EXPECT_GE(played.score, Contance::SCORES[0]) << "seed " << seed;
        }
    }
    EXPECT_GE(wins, 4) << games;
}

INSTANTIATE_TEST_SUITE_P(Shipped, OrderLevel, ::testing::Values(9, 10, 11, 12),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "MapTangberry" + std::to_string(info.param);
                         });

}  // namespace
