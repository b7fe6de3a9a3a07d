// The guided introductions of the first order level and the first boss level, played on the
// virtual clock through a headless session with the teaching material on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "board/game_constants.h"
#include "board/layers.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "modes/load_mode_game.h"
#include "platform/scene.h"
#include "shell/introduction.h"
#include "shell/tips.h"
#include "support/game_fixture.h"

namespace {

using Cell = std::pair<int, int>;

// A 7x7 board with no ready match and no red but three: the red at (3, 0) swapped up onto
// (3, 1) lines up with the reds at (2, 1) and (4, 1).
std::string LessonBoard() {
    // The index (c + 2 * r) % 4 moves by 1 along a row and by 2 up a column, so no two neighbours
    // share a colour. With the reds put in, row 1 reads YPRGRPB and row 0 reads BGYRBGY; swapping
    // the two cells of column 3 gives RRR in row 1.
    const char colours[] = {'B', 'G', 'Y', 'P'};
    LevelSpec spec;
    // Rows are added from 6 down to 0, so the text lists the top row first while row 0 is the
    // bottom of the board.
    for (int r = 6; r >= 0; --r) {
        std::string row;
        for (int c = 0; c < 7; ++c) {
            char piece = colours[(c + 2 * r) % 4];
            if ((r == 1 && (c == 2 || c == 4)) || (r == 0 && c == 3)) piece = 'R';
            row += piece;
        }
        spec.rows.push_back(row);
    }
    spec.colors = {"blue", "green", "yellow", "purple", "red"};
    return MakeLevel(spec);
}

// A file that cannot be opened gives an empty string and no error here.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Opens a session for one level and answers questions about what the player can touch and see. The
// options are built in a lambda that runs at once, because the session takes them in its
// constructor, before the body runs. A constructor cannot use ASSERT, so each test must check
// opened before going on.
struct Lesson {
    explicit Lesson(int level, std::string document, bool tutorials = true)
        : session([&] {
              SessionOptions options;
              options.level = level;
              options.levelDocument = std::move(document);
              options.tutorials = tutorials;
              return options;
          }()) {
        std::string error;
        opened = session.Open(&error);
        EXPECT_TRUE(opened) << error;
        // A static shared by the whole test program. Setting it once the session is open means a
        // lesson with tutorials off does not leave them off for later tests.
        GamePlayController::tutorialsEnabled = true;
    }
    Lv1Introduce* intro() {
        return session.engine().scenes().Active()->root().GetComponentInChildren<Lv1Introduce>();
    }
    uint32_t mask() { return session.map()->touchInputHandler->touchInputMask; }
    // The cells a touch can reach now.
    std::set<Cell> Touchable() {
        std::set<Cell> cells;
        // The mask has one bit per layer, so a cell on layer 3 is reachable when the bit of value
        // 8 is set. The result depends on both the mask and each cell's layer, and a lesson can
        // narrow it through either.
        for (Grid* grid : session.map()->gridList)
            if (mask() & (1u << grid->node().collider->layer))
                cells.insert({grid->Column(), grid->Row()});
        return cells;
    }
    Cell Highlight() {
        // The highlight is matched to a cell by world position, within 0.01 units. A result of
        // (-1, -1) means it is not over any cell.
        for (Grid* grid : session.map()->gridList)
            if (Distance(grid->node().WorldPosition(), intro()->square->WorldPosition()) < 0.01f)
                return {grid->Column(), grid->Row()};
        return {-1, -1};
    }
    GameSession session;
    bool opened = false;
};

TEST(GuidedIntroduction, FirstOrderLevelLocksTheBoardUntilThePlayersMatch) {
    Lesson lesson(GamePlayController::kOrderIntroductionLevel, LessonBoard());
    ASSERT_TRUE(lesson.opened);
    Lv1Introduce* intro = lesson.intro();
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->overlay->activeSelf());
    EXPECT_EQ(intro->content->text, "Thirsty customers want drinks! Make matches to fill orders!");
    EXPECT_TRUE(lesson.Touchable().empty());
    EXPECT_FALSE(lesson.session.flow()->isTurnHelp);
    EXPECT_TRUE(intro->_play[0]->activeSelf());
    EXPECT_FALSE(intro->square->activeSelf());

    intro->Click();
    EXPECT_EQ(intro->number, 2);
    EXPECT_FALSE(intro->panel[0]->activeSelf());
    EXPECT_EQ(intro->content->text,
              "Customer orders appear here! Banana needs 3 bananas to fill his juice order.");
    EXPECT_TRUE(lesson.Touchable().empty());

    intro->Click();
    EXPECT_EQ(intro->number, 3);
    EXPECT_EQ(intro->content->text, "Make this match to fill Banana's order.");
    EXPECT_FALSE(intro->_play[0]->activeSelf());
    const std::set<Cell> lessonCells = {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}};
    EXPECT_EQ(lesson.Touchable(), lessonCells);

    // The highlight starts on the upper cell of the swap and jumps every 0.75 s.
    EXPECT_EQ(lesson.Highlight(), Cell(3, 1));
    // The waits add up to 0.7, 0.8 and 1.55 s, which straddle the jump at 0.75 s and then pass the
    // one at 1.5 s.
    lesson.session.Wait(0.7f);
    EXPECT_EQ(lesson.Highlight(), Cell(3, 1));
    lesson.session.Wait(0.1f);
    EXPECT_EQ(lesson.Highlight(), Cell(3, 0));
    lesson.session.Wait(0.75f);
    EXPECT_EQ(lesson.Highlight(), Cell(3, 1));

    // Later taps change nothing; a swap away from the lesson's cells is not taken.
    intro->Click();
    EXPECT_EQ(intro->number, 3);
    // MOVE is a static counter of the moves left. Comparing with its value here shows that the
    // refused swap costs nothing and the lesson's match costs exactly one.
    const int moves = ManagerGame::MOVE;
    lesson.session.Swap(0, 3, Grid::RIGHT);
    ASSERT_TRUE(lesson.session.RunUntilRest(5));
    EXPECT_EQ(ManagerGame::MOVE, moves);
    EXPECT_TRUE(intro->overlay->activeSelf());

    // The player's match hands the whole board back and turns the hints on.
    lesson.session.Swap(3, 0, Grid::TOP);
    ASSERT_TRUE(lesson.session.RunUntilRest(10));
    EXPECT_EQ(ManagerGame::MOVE, moves - 1);
    EXPECT_FALSE(intro->overlay->activeSelf());
    // Both checks are needed: the mask could be back to normal while some cells still sat on a
    // layer it leaves out.
    EXPECT_EQ(lesson.mask(), TouchLayer::Mask(TouchLayer::Grid));
    EXPECT_EQ(lesson.Touchable().size(), lesson.session.map()->gridList.size());
    EXPECT_TRUE(lesson.session.flow()->isTurnHelp);
}

TEST(GuidedIntroduction, FirstBossLevelPointsAtTheGoalThenTheMatchThenLetsGo) {
    Lesson lesson(GamePlayController::kBossIntroductionLevel,
                  ReadFile(std::string(TANGBERRY_TEST_DATA) + "/tutorials/boss_lesson.json"));
    ASSERT_TRUE(lesson.opened);
    Lv1Introduce* intro = lesson.intro();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->content->text,
              "Solomon is up to no good! Match  the Goal Board pieces and drive him off!");
    EXPECT_FALSE(intro->panel1->activeSelf());
    EXPECT_TRUE(intro->panel3->activeSelf());
    EXPECT_FALSE(intro->panel[2]->activeSelf());
    EXPECT_TRUE(intro->_play[1]->activeSelf());

    // The goal board pulses to 1.15 times its size and back, 0.35 s each way, without end.
    tb::Node* goal = lesson.session.map()->loadModeGame->Goal_Boss;
    ASSERT_NE(goal, nullptr);
    float least = 1e9f, most = 0;
    // The loop has to span a full pulse of 0.7 s to catch both extremes. Their ratio is compared
    // because the goal board's own scale need not be 1.
    for (int frame = 0; frame < 60; ++frame) {
        lesson.session.Frame();
        least = std::min(least, goal->localScale.x);
        most = std::max(most, goal->localScale.x);
    }
    EXPECT_NEAR(most / least, Lv1Introduce::kGoalPulse, 0.01f);

    // The first tap ends the goal step: it stops the pulse, lowers the card and opens the six
    // cells of the match.
    intro->Click_3();
    EXPECT_NEAR(goal->localScale.x, least, 0.01f) << "the pulse stops at the board's own size";
    EXPECT_EQ(intro->content->text, "Make this match to start splatting that cat!");
    EXPECT_FLOAT_EQ(intro->card->localPosition.y, Lv1Introduce::kCardLoweredY);
    const std::set<Cell> lessonCells = {{2, 5}, {3, 5}, {4, 5}, {2, 6}, {3, 6}, {4, 6}};
    EXPECT_EQ(lesson.Touchable(), lessonCells);
    // Here the highlight starts on the lower cell of the swap, where the order lesson starts on
    // the upper one.
    EXPECT_EQ(lesson.Highlight(), Cell(3, 5));

    lesson.session.Swap(3, 5, Grid::TOP);
    // Unlike the order lesson, the match does not end this one. It brings up a last card, and the
    // board is handed back by the tap that closes it.
    ASSERT_TRUE(lesson.session.RunUntilRest(10));
    EXPECT_EQ(intro->content->text,
              "Keep it up! Drop his meter to zero before you're out of moves!");
    EXPECT_TRUE(intro->panel[3]->activeSelf());
    EXPECT_FALSE(intro->square->activeSelf());
    EXPECT_TRUE(intro->overlay->activeSelf()) << "the last card waits for a tap";

    intro->Click_3();
    EXPECT_FALSE(intro->overlay->activeSelf());
    EXPECT_EQ(lesson.mask(), TouchLayer::Mask(TouchLayer::Grid));
    EXPECT_EQ(lesson.Touchable().size(), lesson.session.map()->gridList.size());
    EXPECT_TRUE(lesson.session.flow()->isTurnHelp);
}

TEST(GuidedIntroduction, OtherLevelsAndTutorialsOffOpenOnAFreeBoard) {
    // Level 1 runs with tutorials off and level 2 with them on, so each reason for a free board is
    // tested alone. The introduction component exists in both cases, with its overlay hidden.
    for (auto [level, tutorials] : {std::pair{1, false}, std::pair{2, true}}) {
        Lesson lesson(level, LessonBoard(), tutorials);
        ASSERT_TRUE(lesson.opened);
        EXPECT_FALSE(lesson.intro()->overlay->activeSelf()) << "level " << level;
        EXPECT_EQ(lesson.Touchable().size(), lesson.session.map()->gridList.size());
        lesson.session.Swap(3, 0, Grid::TOP);
        ASSERT_TRUE(lesson.session.RunUntilRest(10));
        // The swap is taken straight away and costs one of the 20 moves.
        EXPECT_EQ(ManagerGame::MOVE, 19) << "level " << level;
    }
}

}  // namespace
