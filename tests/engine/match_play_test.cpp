// Matches, hints and move checks in the assembled gameplay scene, played through touches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game_constants.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "support/game_fixture.h"

namespace {

// A row of four blues waiting for the blue above its gap; no ready-made match.
LevelSpec RowOfFourLevel() {
    LevelSpec spec;
    spec.rows = {"GRGYP",  //
                 "RGBGR",  //
                 "BBOBY",  //
                 "YPRGO"};
    return spec;
}

int CountOnBoard(const GameSession& session, TileData::TileType type) {
    int count = 0;
    for (Grid* grid : session.map()->gridList)
        count += grid->tile && grid->tile->Type() == type;
    return count;
}

TEST(MatchPlayTest, SwapDownIntoARowOfFourLeavesAColumnBreaker) {
    GameFixture game(RowOfFourLevel());
    ASSERT_TRUE(game.opened()) << game.error;
    ASSERT_EQ(CountOnBoard(game.session(), TileData::TileType::column_breaker), 0);
    const int scoreBefore = Contance::SCORE;

    game->Swap(2, 1, Grid::TOP);
    ASSERT_TRUE(game->RunUntilRest(20.f));

    EXPECT_EQ(CountOnBoard(game.session(), TileData::TileType::column_breaker), 1);
    // 75 for the upgrade and 15 for each of the three pieces that merged into it, at least.
    EXPECT_GE(Contance::SCORE - scoreBefore, 75 + 3 * 15);
    EXPECT_EQ(ManagerGame::MOVE, RowOfFourLevel().limit - 1);
}

TEST(MatchPlayTest, RestingBoardRecordsAHintThatSwaysAfterSevenIdleSeconds) {
    GameFixture game(RowOfFourLevel());
    ASSERT_TRUE(game.opened()) << game.error;
    MapController* map = game->map();
    ASSERT_NE(map->helpTile1, nullptr) << "the end of the first phase found a move";
    ASSERT_NE(map->helpTile2, nullptr);
    EXPECT_EQ(map->helpTile1ID, 0u);

    game->Wait(GameConstants::TIME_DELAY_BEFORE_SHOWING_HELP + 0.1f);
    EXPECT_NE(map->helpTile1ID, 0u);
    EXPECT_NE(map->helpTile2ID, 0u);
}

}  // namespace
