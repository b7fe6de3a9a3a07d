// Whole levels built in the gameplay scene: what a player finds when the level has opened.
#include <gtest/gtest.h>

#include "board/game_constants.h"
#include "board/map_building.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "platform/log.h"
#include "support/game_fixture.h"

namespace {

// Lines of three and 2x2 squares of one letter in a board picture.
int ReadyMadeMatches(const std::vector<std::string>& rows) {
    // Answers a blank for places off the picture and for anything but the six colour letters,
    // holes included, so the counting below may step past an edge without its own checks.
    auto at = [&](int r, int c) -> char {
        if (r < 0 || r >= static_cast<int>(rows.size())) return ' ';
        const std::string& row = rows[static_cast<size_t>(r)];
        if (c < 0 || c >= static_cast<int>(row.size())) return ' ';
        const char letter = row[static_cast<size_t>(c)];
        return std::string("BGOPRY").find(letter) == std::string::npos ? ' ' : letter;
    };
    int found = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[static_cast<size_t>(r)].size()); ++c) {
            const char x = at(r, c);
            // Blanks would otherwise match each other and count as runs.
            if (x == ' ') continue;
            // Each comparison adds 0 or 1. A row of RRRR gives 2, from column 0 and from column 1;
            // at column 2 the look-ahead reads a blank and fails.
            found += at(r, c + 1) == x && at(r, c + 2) == x;
            found += at(r + 1, c) == x && at(r + 2, c) == x;
            found += at(r, c + 1) == x && at(r + 1, c) == x && at(r + 1, c + 1) == x;
        }
    }
    return found;
}

TEST(BoardSession, AnOpenedLevelIsFullAtRestAndHoldsNoMatch) {
    LevelSpec spec;
    spec.rows = {"......", ".#..#.", "......", "..##..", "......"};
    spec.colors = {"red", "blue", "green", "yellow"};
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GameFixture game(spec, 1, seed);
        // The picture is taken from the session, so the test stops here with the reported error if
        // the level did not open.
        ASSERT_TRUE(game.opened()) << game.error;
        const std::vector<std::string> picture = BoardPicture(game.session());
        // The loops use picture rows to index spec.rows, so the row count has to be right first.
        ASSERT_EQ(picture.size(), 5u);
        for (size_t r = 0; r < picture.size(); ++r) {
            for (size_t c = 0; c < picture[r].size(); ++c) {
                const bool hole = spec.rows[r][c] == '#';
                EXPECT_EQ(picture[r][c] == '#', hole) << "row " << r << " column " << c;
                EXPECT_NE(picture[r][c], '.') << "row " << r << " column " << c;
            }
        }
        EXPECT_EQ(ReadyMadeMatches(picture), 0);
        // Default spawners top every column.
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(game->GridAt(c, 4)->gridData.gridStaticType,
                      GridData::GridStaticType::SPAWNER_GRID);
    }
}

TEST(BoardSession, ALevelThatCannotBeReadDoesNotOpen) {
    // The capture has to exist before Open, or the line logged during it would be missed.
    tb::log::Capture log;
    SessionOptions options;
    options.level = 31;
    // The JSON stops inside the level array, so it cannot be parsed.
    options.levelDocument = "{\"data\": {\"level\": [";
    GameSession session(options);
    std::string error;
    EXPECT_FALSE(session.Open(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(log.contains("Got Errors..."));
    // The scene keeps running without a board.
    session.Frames(10);
    ASSERT_NE(session.map(), nullptr);
    EXPECT_TRUE(session.map()->gridList.empty());
}

}  // namespace
