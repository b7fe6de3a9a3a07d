// A second swap made while the first is still running (during its slide, or while its matches
// clear and the board refills) is refused: whatever the timing, the board comes to rest with every
// playable cell holding exactly one piece, and only the first swap is counted.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/game_constants.h"
#include "board/grid.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "tools/game_session.h"

namespace {

// Every playable cell holds a piece that knows it stands there, none is half cleared, and no
// piece stands on two cells.
::testing::AssertionResult BoardIsWhole(const GameSession& session) {
    std::set<const Tile*> seen;
    for (const Grid* grid : session.map()->gridList) {
        if (!grid || grid->IsNull()) continue;
        const std::string at = std::to_string(grid->Column()) + "_" + std::to_string(grid->Row());
        const Tile* piece = grid->tile;
        if (!piece) return ::testing::AssertionFailure() << "cell " << at << " is empty";
        if (piece->grid != grid)
            return ::testing::AssertionFailure() << "the piece on " << at << " is elsewhere";
        if (piece->isOnClearingProcess)
            return ::testing::AssertionFailure() << "the piece on " << at << " is clearing";
        if (!seen.insert(piece).second)
            return ::testing::AssertionFailure() << "the piece on " << at << " is on two cells";
    }
    return ::testing::AssertionSuccess();
}

struct Second {
    const char* name;
    int column, row;
    Grid::Direction direction;
};

// Level 16 with seed 4: swapping (2, 0) up clears part of column 2. The second swap is played
// while the first one slides or while its matches clear and the board refills: an invalid one on
// pieces of that column, and valid ones next to it and far from it.
TEST(SwapDuringTurn, ASecondSwapWhileTheFirstRunsIsRefusedAndLeavesNoHole) {
    const Second seconds[] = {
        {"invalid, in the cleared column", 2, 4, Grid::BOTTOM},
        {"valid, beside the cleared column", 2, 4, Grid::RIGHT},
        {"valid, into the cleared column", 1, 3, Grid::RIGHT},
        {"valid, far away", 5, 2, Grid::RIGHT},
    };
    for (const Second& second : seconds) {
        for (const int between : {0, 1, 3, 6, 9, 12, 18, 24}) {
            SCOPED_TRACE(std::string(second.name) + ", frames between: " + std::to_string(between));
            SessionOptions options;
            options.level = 16;
            options.seed = 4;
            options.assetsDir = TANGBERRY_SOURCE_ASSETS;
            GameSession session(options);
            std::string error;
            ASSERT_TRUE(session.Open(&error)) << error;
            const int moves = ManagerGame::MOVE;
            session.Swap(2, 0, Grid::TOP);
            session.Frames(between);
            session.Swap(second.column, second.row, second.direction);
            ASSERT_TRUE(session.RunUntilRest(60));
            EXPECT_TRUE(BoardIsWhole(session));
            EXPECT_EQ(ManagerGame::MOVE, moves - 1) << "only the first swap counts";
            // Still whole long after: nothing was left waiting to fill a cell later.
            session.Wait(30);
            EXPECT_TRUE(BoardIsWhole(session));
        }
    }
}

}  // namespace
