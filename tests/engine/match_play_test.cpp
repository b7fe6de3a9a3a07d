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

namespace {

// A piece that outlasts its match keeps no merge target: the special piece it was to merge into
// can be gone by the time it clears. Here the piece is turning into a breaker (as a rocket's
// target does) when the match takes it, so the match cannot clear it.
TEST(MatchPlayTest, APieceThatOutlastsItsMatchKeepsNoMergeTarget) {
    GameFixture game(RowOfFourLevel());
    ASSERT_TRUE(game.opened()) << game.error;
    Tile* turning = game->GridAt(0, 1)->tile;
    ASSERT_NE(turning, nullptr);

    game->Swap(2, 1, Grid::TOP);
    turning->TransformInto(TileData(TileData::TileType::row_breaker, turning->Color()));
    ASSERT_TRUE(turning->isTransforming);
    // The swap's matches are looked for while the piece still turns.
    for (int frame = 0; frame < 30 && !game->map()->isProcessing; ++frame)
        game->Frame();
    ASSERT_TRUE(game->map()->isProcessing);
    ASSERT_TRUE(turning->isTransforming);
    ASSERT_EQ(CountOnBoard(game.session(), TileData::TileType::column_breaker), 1);
    EXPECT_EQ(game->GridAt(0, 1)->tile, turning) << "the match could not take it";
    EXPECT_EQ(turning->combinedTarget, nullptr);
    ASSERT_TRUE(game->RunUntilRest(20.f));
    for (const Grid* grid : game->map()->gridList) {
        if (grid->tile) {
            EXPECT_EQ(grid->tile->combinedTarget, nullptr);
        }
    }
}

// A spawn table that drops rainbow bombs and fountains onto a bare board: pieces merge into
// specials that fire and leave while others still point at them. Under the sanitizer build a
// stale merge target is a use after free.
TEST(MatchPlayTest, SpecialsFromTheSpawnTableLeaveNoDanglingMergeTarget) {
    for (const uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        SessionOptions options;
        options.seed = seed;
        options.levelDocument =
            R"({"data":{"level":[{"width":7,"height":7,"limit":[{"value":20}],)"
            R"("mode":"order_fulfillment","goals":[{"type":"order","object_type":"match_object",)"
            R"("color":"red","value":200}],"colors":{"red":1,"blue":1,"green":1,"yellow":1},)"
            R"("spawn_table":[{"type":"bomb_rainbow","percent":0.6,"data":1},)"
            R"({"type":"fountain","percent":0.6,"data":5}]}]}})";
        GameSession session(options);
        std::string error;
        // Such a board may never settle; what matters is that playing it is sound.
        session.Open(&error, 20.f);
        ASSERT_NE(session.map(), nullptr) << error;
        ASSERT_FALSE(session.map()->gridList.empty()) << error;
        session.Wait(10.f);
        for (const Grid* grid : session.map()->gridList) {
            if (grid->tile) {
                EXPECT_EQ(grid->tile->combinedTarget, nullptr);
            }
        }
    }
}

}  // namespace
