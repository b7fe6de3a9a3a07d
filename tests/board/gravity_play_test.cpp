// Falls and refills in whole turns of a tiny level: a match clears, the pieces above come down,
// the spawners fill the board again and play comes to rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "support/game_fixture.h"

namespace {

// Runs frames until the board is full again and nothing moves, and then through the landings'
// dip and squash (but not as far as the turn's end, which may re-deal a board without moves);
// false if that takes longer than `limit` seconds.
bool RunUntilRefilled(GameFixture& game, float limit) {
    auto full = [&] {
        for (int c = 0; c < Contance::width; ++c) {
            for (int r = 0; r < Contance::height; ++r) {
                const Grid* grid = game->GridAt(c, r);
                if (grid->IsNull()) continue;
                if (!grid->tile || grid->tile->isMoving || grid->tile->isOnClearingProcess)
                    return false;
            }
        }
        return game->map()->processingGrids.empty();
    };
    const double start = game->Time();
    bool emptied = false;
    while (game->Time() - start < limit) {
        game->Frame();
        if (!emptied) {
            for (const std::string& row : BoardPicture(game.session()))
                emptied = emptied || row.find('.') != std::string::npos;
        } else if (full()) {
            game->Wait(0.25f);
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(GravityPlay, MatchedRowIsRefilledFromAbove) {
    LevelSpec spec;
    spec.rows = {"GPO", "ORP", "RYR"};
    spec.colors = {"yellow", "purple", "red"};
    GameFixture game(spec);
    ASSERT_TRUE(game.opened()) << game.error;
    ASSERT_EQ(BoardPicture(game.session()), spec.rows);
    const std::vector<Tile*> middle = {game->GridAt(0, 1)->tile, game->GridAt(1, 1)->tile,
                                       game->GridAt(2, 1)->tile};
    const std::vector<Tile*> top = {game->GridAt(0, 2)->tile, game->GridAt(1, 2)->tile,
                                    game->GridAt(2, 2)->tile};

    // The red piece comes down into the bottom row: red, red, red.
    game->Swap(1, 1, Grid::BOTTOM);
    ASSERT_TRUE(RunUntilRefilled(game, 5.f));

    const std::vector<std::string> picture = BoardPicture(game.session());
    // Every piece above the cleared row came down one cell: the swapped yellow in the middle.
    EXPECT_EQ(picture[2], "OYP");
    EXPECT_EQ(picture[1], "GPO");
    for (int c = 0; c < 3; ++c) {
        if (c != 1) {
            EXPECT_EQ(game->GridAt(c, 0)->tile, middle[static_cast<size_t>(c)]);
        }
        EXPECT_EQ(game->GridAt(c, 1)->tile, top[static_cast<size_t>(c)]);
        // The top row is new, and every piece stands still on its cell's centre.
        const Tile* fresh = game->GridAt(c, 2)->tile;
        ASSERT_NE(fresh, nullptr);
        for (int r = 0; r < 3; ++r) {
            const Tile* piece = game->GridAt(c, r)->tile;
            EXPECT_FALSE(piece->isMoving);
            EXPECT_NEAR(piece->node().localPosition.y, 0.f, 1e-4);
            EXPECT_NEAR(piece->node().localScale.y, 1.f, 1e-4);
            EXPECT_TRUE(piece->node().ActiveInHierarchy());
        }
    }
    EXPECT_TRUE(game->map()->processingGrids.empty());
    EXPECT_GE(Contance::SCORE, 3 * 15);
}

TEST(GravityPlay, HolesUnderTheMatchAreFallenThrough) {
    LevelSpec spec;
    // Column 1 has a hole in the middle: its top piece falls through it into the bottom row.
    spec.rows = {"GBO", "P#R", "RRY"};
    spec.colors = {"blue", "green", "red"};
    GameFixture game(spec);
    ASSERT_TRUE(game.opened()) << game.error;
    ASSERT_EQ(BoardPicture(game.session()), spec.rows);
    Tile* blue = game->GridAt(1, 2)->tile;
    ASSERT_NE(blue, nullptr);

    game->Swap(2, 1, Grid::BOTTOM);  // the red piece completes the bottom row
    ASSERT_TRUE(RunUntilRefilled(game, 5.f));

    const std::vector<std::string> picture = BoardPicture(game.session());
    EXPECT_EQ(picture[2], "PBY");
    EXPECT_EQ(picture[1], "G#O");
    EXPECT_EQ(game->GridAt(1, 0)->tile, blue);
    for (const std::string& row : picture)
        EXPECT_EQ(row.find('.'), std::string::npos) << row;
}
