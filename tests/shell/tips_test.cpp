// The tips browser on the gameplay screen, on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "board/layers.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "platform/scene.h"
#include "shell/preplay_popup.h"
#include "shell/tips.h"
#include "support/game_fixture.h"

namespace {

// No row or column holds three of one letter in line, so nothing matches before the first swap.
// With the bottom row as row 0, the red at column 2, row 3 stands above the gap in "RRGRY".
LevelSpec PlainBoard() {
    LevelSpec spec;
    spec.rows = {"BGYPB",  //
                 "GYRBG",  //
                 "RRGRY",  //
                 "PBYGP",  //
                 "GPBYG"};
    return spec;
}

// The tips pointer refers to a component in the scene that the fixture's engine holds, so it is
// good only while this struct lives.
struct TipsFixture {
    TipsFixture() : fixture(PlainBoard(), 2) {
        tips = fixture->engine().scenes().Active()->root().GetComponentInChildren<TipController>();
        // CaseNumber is static and outlives a test, so each fixture puts it back to the first tip;
        // otherwise a test would start on the tip an earlier one left.
        TipController::CaseNumber = 1;
    }
    uint32_t mask() { return fixture->map()->touchInputHandler->touchInputMask; }
    GameFixture fixture;
    TipController* tips = nullptr;
};

TEST(TipsBrowser, OpensOnTheFirstTipSlidesInAndStartsItsDemonstration) {
    TipsFixture t;
    ASSERT_TRUE(t.fixture.opened());
    ASSERT_NE(t.tips, nullptr);
    t.tips->Show();
    EXPECT_TRUE(t.tips->IsOpen());
    EXPECT_EQ(t.tips->texts->text, TipController::kTexts[0]);
    EXPECT_EQ(t.mask(), TouchLayer::Mask(TouchLayer::UI));
    t.fixture->Wait(0.6f);
    EXPECT_EQ(t.tips->RunningDemos(), 0) << "the demonstration waits for the card";
    EXPECT_NEAR(t.tips->contents->localPosition.y, 0.f, 1e-3f);
    // The two waits bracket the start: no demonstration at 0.6 s, when the card is already in
    // place, and one by 0.7 s.
    t.fixture->Wait(0.1f);
    EXPECT_EQ(t.tips->RunningDemos(), 1);
    // The first tip's pieces stand on its cells.
    for (size_t i = 0; i < TipController::kCases[0].size(); ++i) {
        EXPECT_TRUE(t.tips->items[i]->activeSelf());
        const tb::Vec3 at = t.tips->CellPosition(TipController::kCases[0][i]);
        EXPECT_NEAR(t.tips->items[i]->localPosition.x, at.x, 1e-4f) << "piece " << i;
    }
}

TEST(TipsBrowser, PagingPastTheLastTipClosesAndTheNextShowStartsAgain) {
    TipsFixture t;
    ASSERT_TRUE(t.fixture.opened());
    t.tips->Show();
    // CaseNumber counts from 1 and kTexts from 0, so tip 2 is checked against kTexts[1]. The
    // single frame between pages is far shorter than the wait before a demonstration.
    for (int tip = 2; tip <= TipController::kTips; ++tip) {
        t.tips->Next();
        t.fixture->Frame();
        EXPECT_EQ(TipController::CaseNumber, tip);
        EXPECT_EQ(t.tips->texts->text, TipController::kTexts[static_cast<size_t>(tip - 1)]);
        // Paging quickly never leaves two demonstrations running.
        EXPECT_LE(t.tips->RunningDemos(), 1) << "tip " << tip;
    }
    t.fixture->Wait(1.f);
    EXPECT_EQ(t.tips->RunningDemos(), 1);
    // Paging on from the last tip resets the number, stops the demonstration and gives touches
    // back to the grid at once; IsOpen turns false only after the card's slide.
    t.tips->Next();
    EXPECT_EQ(TipController::CaseNumber, 1);
    EXPECT_EQ(t.tips->RunningDemos(), 0);
    EXPECT_EQ(t.mask(), TouchLayer::Mask(TouchLayer::Grid));
    t.fixture->Wait(0.6f);
    EXPECT_FALSE(t.tips->IsOpen()) << "closed when the card has slid away";
    t.tips->Show();
    EXPECT_EQ(t.tips->texts->text, TipController::kTexts[0]);
}

TEST(TipsBrowser, TheBoardIgnoresTouchesWhileOpenAndTakesThemAfter) {
    TipsFixture t;
    ASSERT_TRUE(t.fixture.opened());
    const int moves = ManagerGame::MOVE;
    t.tips->Show();
    t.fixture->Wait(0.7f);
    // The swap drops the red from row 3 into "RRGRY", which would make "RRRRY", a line of four.
    t.fixture->Swap(2, 3, Grid::BOTTOM);  // the red would line up the reds
    t.fixture->Wait(1.f);
    EXPECT_EQ(ManagerGame::MOVE, moves);
    t.tips->Hide();
    t.fixture->Wait(0.6f);
    t.fixture->Swap(2, 3, Grid::BOTTOM);
    ASSERT_TRUE(t.fixture->RunUntilRest(10));
    // The same swap now costs exactly one move, which shows that the open browser, not a bad swap,
    // kept the count unchanged before.
    EXPECT_EQ(ManagerGame::MOVE, moves - 1);
}

// A demonstration loops: tip 3's row breaker slides onto the column breaker, both go, and the
// two are placed again.
TEST(TipsBrowser, ADemonstrationLoopsFromItsPlacement) {
    TipsFixture t;
    ASSERT_TRUE(t.fixture.opened());
    // Show opens on whatever CaseNumber holds, so it is set first; tip 3 is kCases[2].
    TipController::CaseNumber = 3;
    t.tips->Show();
    t.fixture->Wait(0.65f + 0.8f + 0.2f);
    const tb::Vec3 home = t.tips->CellPosition(TipController::kCases[2][0]);
    EXPECT_GT(t.tips->items[0]->localPosition.x, home.x + 0.01f) << "sliding";
    bool cleared = false, placedAgain = false;
    // The piece is active at the start, so it must be seen inactive before being active counts as
    // placed again. The loop stops on that very frame, before a new slide can carry the piece off
    // its cell, and the 240 frames bound the wait.
    for (int frame = 0; frame < 240 && !placedAgain; ++frame) {
        t.fixture->Frame();
        if (!t.tips->items[0]->activeSelf()) cleared = true;
        if (cleared && t.tips->items[0]->activeSelf()) placedAgain = true;
    }
    EXPECT_TRUE(placedAgain);
    EXPECT_NEAR(t.tips->items[0]->localPosition.x, home.x, 1e-4f);
    EXPECT_EQ(t.tips->RunningDemos(), 1);
}

TEST(TipsBrowser, EveryTipHasItsTextAndACellForEachOfItsPieces) {
    // One piece count for each tip, in tip order: the third entry, 2, belongs to tip 3. The loop
    // indexes this array up to kTips, so a new tip needs an entry here.
    const size_t cells[] = {5, 15, 2, 15, 6, 6, 18, 10, 5, 6, 7, 6, 24, 2};
    for (size_t i = 0; i < TipController::kTips; ++i) {
        EXPECT_EQ(TipController::kCases[i].size(), cells[i]) << "tip " << i + 1;
        for (tb::Vec2 cell : TipController::kCases[i]) {
            EXPECT_GE(cell.x, 0);
            EXPECT_LE(cell.x, 6);
        }
    }
}

}  // namespace

namespace {

TEST(PreplayPopup, TakesOnlyAWholePositiveNumberAsTheLevel) {
    struct Case {
        const char* text;
        bool taken;
        int level;
    };
    // The refused texts cover no digits, zero, a sign, a trailing letter, a leading space and a
    // number too large for a 32-bit int.
    const Case cases[] = {{"12", true, 12}, {"1", true, 1},           {"", false, 0},
                          {"0", false, 0},  {"-3", false, 0},         {"7a", false, 0},
                          {" 7", false, 0}, {"99999999999", false, 0}};
    for (const Case& c : cases) {
        int level = 0;
        EXPECT_EQ(PreplayPopup::ParseLevel(c.text, level), c.taken) << c.text;
        // The level is compared only for accepted texts; what a refused text leaves in it is not
        // tested.
        if (c.taken) {
            EXPECT_EQ(level, c.level) << c.text;
        }
    }
}

}  // namespace
