// Whole turns on a real board opened from a tiny level: swaps made by touches, the move count on
// the virtual clock, invalid swaps, taps and slides, and the idle hint.
#include <gtest/gtest.h>

#include "board/game_constants.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "platform/input.h"
#include "support/game_fixture.h"

namespace {

// No line of three anywhere; moving the green at (2, 0) right makes a red line in the bottom row,
// and no other straight swap on the bottom row matches.
LevelSpec RedLineLevel() {
    LevelSpec spec;
    spec.rows = {
        "BGYP",
        "YPBG",
        "GBPY",
        "RRGR",
    };
    return spec;
}

InputControlMatch3* Control(GameSession& s) {
    return dynamic_cast<InputControlMatch3*>(s.map()->gameInputControl.get());
}

tb::Vec2 ScreenOf(GameSession& s, int column, int row) {
    return s.engine().camera().WorldToScreen(s.GridAt(column, row)->node().WorldPosition().xy());
}

}  // namespace

TEST(TurnBoard, DraggedSwapIsCountedAfterTheSwapTimeAndTheLineClears) {
    GameFixture game(RedLineLevel());
    ASSERT_TRUE(game.opened());
    GameSession& s = game.session();
    ASSERT_EQ(ManagerGame::MOVE, 20);
    Tile* green = s.GridAt(2, 0)->tile;

    s.engine().input().PushDown(ScreenOf(s, 2, 0));
    s.Frame();
    s.engine().input().PushMove(ScreenOf(s, 3, 0));
    s.Frame();  // the finger enters the neighbour: the swap starts in this frame
    ASSERT_EQ(s.GridAt(3, 0)->tile, green);
    ASSERT_EQ(Control(s)->pendingSwaps, 1);
    s.engine().input().PushUp(ScreenOf(s, 3, 0));

    const float dt = s.options().dt;
    int frames = 1;  // the swap's own frame counts
    while (ManagerGame::MOVE == 20 && frames < 100) {
        s.Frame();
        ++frames;
    }
    EXPECT_GE(frames * dt, GameConstants::SPEED_SWAP_TILE);
    EXPECT_LT((frames - 1) * dt, GameConstants::SPEED_SWAP_TILE);
    EXPECT_EQ(ManagerGame::MOVE, 19);
    EXPECT_EQ(Control(s)->pendingSwaps, 0);

    ASSERT_TRUE(s.RunUntilRest(20.f));
    EXPECT_EQ(ManagerGame::MOVE, 19);
    EXPECT_NE(BoardPicture(s).back().substr(0, 3), "RRR");
}

TEST(TurnBoard, InvalidSwapSwingsBackWithoutCostingAMove) {
    GameFixture game(RedLineLevel());
    ASSERT_TRUE(game.opened());
    GameSession& s = game.session();
    const auto before = BoardPicture(s);

    s.Swap(0, 3, Grid::RIGHT);  // blue and green on the top row: nothing matches
    EXPECT_TRUE(s.map()->isSwapping);
    ASSERT_TRUE(s.RunUntilRest(5.f));
    EXPECT_EQ(BoardPicture(s), before);
    EXPECT_EQ(ManagerGame::MOVE, 20);
    EXPECT_FALSE(s.map()->isProcessing);
}

TEST(TurnBoard, TapThenTapTheNeighbourSwaps) {
    GameFixture game(RedLineLevel());
    ASSERT_TRUE(game.opened());
    GameSession& s = game.session();
    s.Tap(2, 0);
    EXPECT_EQ(Control(s)->selectedGrid, s.GridAt(2, 0));
    s.Tap(3, 0);
    EXPECT_EQ(Control(s)->selectedGrid, nullptr);
    ASSERT_TRUE(s.RunUntilRest(20.f));
    EXPECT_EQ(ManagerGame::MOVE, 19);
}

TEST(TurnBoard, DiagonalSlideDoesNothingButTheSelectionStays) {
    GameFixture game(RedLineLevel());
    ASSERT_TRUE(game.opened());
    GameSession& s = game.session();
    const auto before = BoardPicture(s);
    s.Swap(2, 0, Grid::TOP_RIGHT);
    ASSERT_TRUE(s.RunUntilRest(5.f));
    EXPECT_EQ(BoardPicture(s), before);
    EXPECT_EQ(ManagerGame::MOVE, 20);
    // Still selected: a tap on the straight neighbour makes the swap.
    EXPECT_EQ(Control(s)->selectedGrid, s.GridAt(2, 0));
    s.Tap(3, 0);
    ASSERT_TRUE(s.RunUntilRest(20.f));
    EXPECT_EQ(ManagerGame::MOVE, 19);
}

TEST(TurnBoard, SwapWithNoMovesLeftIsPlayedButNotCounted) {
    GameFixture game(RedLineLevel());
    ASSERT_TRUE(game.opened());
    GameSession& s = game.session();
    // The opening settle's state check has run: none is left to see the moves run out.
    s.Wait(0.6f);
    ManagerGame::MOVE = 0;
    const int swapsBefore = ManagerGame::SPAW_TIME;
    s.Swap(2, 0, Grid::RIGHT);
    ASSERT_TRUE(s.RunUntilRest(20.f));
    EXPECT_EQ(ManagerGame::MOVE, 0);
    EXPECT_EQ(ManagerGame::SPAW_TIME, swapsBefore);
    EXPECT_NE(BoardPicture(s).back().substr(0, 3), "RRR");
}

TEST(TurnBoard, HintShowsAfterSevenIdleSeconds) {
    GameFixture game(RedLineLevel());
    ASSERT_TRUE(game.opened());
    GameSession& s = game.session();
    MapController* map = s.map();
    // The board came to rest; the idle time started counting in the frame the turn ended.
    const double idleSince = s.Time();
    ASSERT_NE(map->helpTile1, nullptr) << "the turn's end records a hint";
    s.Wait(static_cast<float>(6.9 - (s.Time() - idleSince)));
    EXPECT_EQ(map->helpTile1ID, 0u);
    s.Wait(0.3f);
    EXPECT_NE(map->helpTile1ID, 0u);
}
