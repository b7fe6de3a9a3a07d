// The clear-juice character: every cracker count a clear removes flies to the plate and is
// counted when it lands; the plate fills in stages; the last cracker wins the level.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/game_constants.h"
#include "mode_support.h"
#include "modes/clear_juice_script.h"
#include "platform/skeleton.h"

namespace {

using mode_support::Find;
using Crackers = std::vector<std::pair<std::string, int>>;  // cell key, strength

LevelSpec JuiceLevel(const Crackers& crackers, int limit = 20) {
    LevelSpec spec;
    spec.rows = mode_support::BlueLineBoard();
    spec.mode = "clear_juice";
    spec.limit = limit;
    spec.colors = {"blue", "green", "red", "yellow"};
    std::string layer;
    for (const auto& [key, strength] : crackers) {
        if (!layer.empty()) layer += ", ";
        layer += "\"" + key + "\": {\"type\": \"cracker\", \"data\": " + std::to_string(strength) +
                 ", \"color\": \"white\"}";
    }
    spec.extraMembers = {"\"layers\": {\"10\": {" + layer + "}}"};
    return spec;
}

TEST(JuicePlate, StagesFillInEqualShares) {
    struct Case {
        int collected, origin, stages, expected;
    };
    const Case cases[] = {
        {1, 8, 4, 0},
        {2, 8, 4, 0},
        {3, 8, 4, 1},
        {4, 8, 4, 1},
        {5, 8, 4, 2},
        {6, 8, 4, 2},
        {7, 8, 4, 3},
        {8, 8, 4, 3},
        {0, 8, 4, -1},  // nothing collected: the plate
                        // stays as it is
        {1, 3, 4, 1},   // 33 % lies in the second quarter
        {1, 0, 4, -1},  // a level without crackers has no share to show
        {1, 8, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clear_JuiceScript::PlateStage(c.collected, c.origin, c.stages), c.expected)
            << c.collected << " of " << c.origin << " in " << c.stages;
}

// The counter falls by one as each cracker lands, 1.0 s after the clear that sent it, whatever
// the cracker's strength; a cracker worn to nothing sends no more.
TEST(JuiceCounter, EachCountOfACrackerSendsOneCrackerThatIsCountedWhenItLands) {
    for (int strength = 1; strength <= 3; ++strength) {
        SCOPED_TRACE(strength);
        GameFixture game(JuiceLevel({{"2_2", strength}, {"4_4", 1}}));
        auto* juice = Find<Clear_JuiceScript>(game.session());
        ASSERT_NE(juice, nullptr);
        const int total = strength + 1;
        EXPECT_EQ(juice->CrackersLeft(), total);
        EXPECT_EQ(juice->countCrack->text, std::to_string(total));
        Grid* cell = game->GridAt(2, 2);
        for (int hit = 1; hit <= strength; ++hit) {
            cell->OnTileCleared();
            game->Wait(0.95f);
            EXPECT_EQ(juice->CrackersLeft(), total - hit + 1) << "still flying";
            game->Wait(0.1f);
            EXPECT_EQ(juice->CrackersLeft(), total - hit);
            EXPECT_EQ(juice->countCrack->text, std::to_string(total - hit));
        }
        EXPECT_EQ(cell->gridData.gridDynamicType, GridData::GridDynamicType::NORMAL_GRID);
        cell->OnTileCleared();
        game->Wait(1.1f);
        EXPECT_EQ(juice->CrackersLeft(), 1);
        EXPECT_FALSE(Contance::GAME_WIN);
    }
}

TEST(JuiceCounter, CrackersInFlightTogetherAreEachCountedAndTheLastWins) {
    GameFixture game(JuiceLevel({{"0_4", 1}, {"1_4", 1}, {"2_4", 1}, {"3_4", 1}}));
    auto* juice = Find<Clear_JuiceScript>(game.session());
    ASSERT_NE(juice, nullptr);
    for (int c = 0; c < 4; ++c)
        juice->MoveCrackFinish(game->GridAt(c, 4));
    game->Wait(1.05f);
    EXPECT_EQ(juice->CrackersLeft(), 0);
    EXPECT_EQ(juice->plateStage, 3);
    EXPECT_TRUE(Contance::GAME_WIN);
    EXPECT_FALSE(juice->Bg_item->activeSelf());
    EXPECT_EQ(juice->character->CurrentAnimationName(), "win");
    game->Wait(1.0f);
    EXPECT_FALSE(juice->plate->activeSelf()) << "the plate goes as the character leaves";
    EXPECT_EQ(juice->character->CurrentAnimationName(), "walk");
}

TEST(JuiceGame, ClearingTheLastCrackerWinsTheLevel) {
    // Swapping (1, 0) up clears row 0's blue line, and the cracker on (0, 0) with it.
    GameFixture game(JuiceLevel({{"0_0", 1}}));
    ASSERT_TRUE(game.opened());
    game->Swap(1, 0, Grid::TOP);
    ASSERT_TRUE(game->RunUntilRest(30));
    ASSERT_TRUE(mode_support::RunUntil(game.session(), 3, [] { return Contance::GAME_WIN; }));
    EXPECT_EQ(Find<Clear_JuiceScript>(game.session())->CrackersLeft(), 0);
}

TEST(JuiceGame, MovesRunOutWithCrackersLeft) {
    GameFixture game(JuiceLevel({{"0_0", 1}, {"4_4", 3}}, 1));
    ASSERT_TRUE(game.opened());
    game->Swap(1, 0, Grid::TOP);
    ASSERT_TRUE(mode_support::RunUntil(game.session(), 10, [] { return Contance::GAME_LOSE; }));
    game->Wait(1.f);
    EXPECT_EQ(ManagerGame::MOVE, 0);
    EXPECT_FALSE(Contance::GAME_WIN);
    auto* juice = Find<Clear_JuiceScript>(game.session());
    EXPECT_EQ(juice->CrackersLeft(), 3) << "the cleared cracker still counts";
    EXPECT_EQ(juice->character->CurrentAnimationName(), "idle");
}

}  // namespace
