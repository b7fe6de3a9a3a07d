// Scripted runs of the guided introductions and the tips browser through `tangberry sim`.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "support/sim_run.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;

using SimOutcome = tbtest::SimRun;

// Each dump line in the script adds one entry to the outcome's dumps, in script order, so the
// tests below read them by position.
SimOutcome Sim(std::vector<std::string> args, const std::string& script) {
    return tbtest::RunSimScript(args, script);
}

std::string Lesson(const char* name) {
    return std::string(TANGBERRY_TEST_DATA) + "/tutorials/" + name;
}

// Columns 2 to 4 of rows 0 and 1, as [x, y] pairs. JSON arrays compare element by element, so the
// order of the cells, row by row, must match too.
const Json kLessonCells = Json::parse("[[2,0],[3,0],[4,0],[2,1],[3,1],[4,1]]");

// The two presses move the introduction from step 1 to step 3, where the board opens to touch. The
// first swap starts at column 0, outside those cells, and must change nothing; the second lifts
// the piece at (3,0) to the highlighted (3,1) and ends the lesson.
TEST(SimTutorials, FirstLevelsIntroductionEndsWithThePlayersMatch) {
    SimOutcome run = Sim({"--tutorials", "--level", Lesson("first_lesson.json")},
                         "dump\n"
                         "press introduce\npress introduce\ndump\n"
                         "swap 0 3 right\nrest\ndump\n"  // outside the lesson: not taken
                         "swap 3 0 up\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Fatal, because the lines below index dumps by position.
    ASSERT_EQ(run.dumps.size(), 4u);
    EXPECT_EQ(run.dumps[0]["introduction"]["step"], 1);
    EXPECT_EQ(run.dumps[0]["introduction"]["touchable"], Json::array());
    EXPECT_EQ(run.dumps[1]["introduction"]["step"], 3);
    EXPECT_EQ(run.dumps[1]["introduction"]["touchable"], kLessonCells);
    EXPECT_EQ(run.dumps[1]["introduction"]["highlight"], Json::parse("[3,1]"));
    // Still the full 20: a swap that is not taken costs no move, and the introduction stays open.
    EXPECT_EQ(run.dumps[2]["moves"], 20);
    EXPECT_TRUE(run.dumps[2].contains("introduction"));
    EXPECT_EQ(run.dumps[3]["moves"], 19);
    EXPECT_FALSE(run.dumps[3].contains("introduction"));
    EXPECT_GT(run.dumps[3]["score"], 0);
}

// Unlike the first level's lesson, this one outlives its match: the swap brings up a closing text,
// and one more press is needed before the introduction is gone.
TEST(SimTutorials, BossLevelsIntroductionRunsToItsLastCard) {
    SimOutcome run = Sim({"--tutorials", "--number", "15", "--level", Lesson("boss_lesson.json")},
                         "press introduce_boss\ndump\n"
                         "swap 3 5 up\nrest\ndump\n"
                         "press introduce_boss\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["introduction"]["text"], "Make this match to start splatting that cat!");
    EXPECT_EQ(run.dumps[0]["introduction"]["touchable"],
              Json::parse("[[2,5],[3,5],[4,5],[2,6],[3,6],[4,6]]"));
    EXPECT_EQ(run.dumps[1]["introduction"]["text"],
              "Keep it up! Drop his meter to zero before you're out of moves!");
    // Compared with the boss's own maximum, so the test does not depend on how much damage one
    // match does.
    EXPECT_LT(run.dumps[1]["goals"]["health"], run.dumps[1]["goals"]["maxHealth"]);
    EXPECT_FALSE(run.dumps[2].contains("introduction"));
}

// The shipped first order and boss levels deal most of their board at random, and the window
// deals a fresh board every time: the lesson's own swap must make its match whatever the seed.
TEST(SimTutorials, ShippedLessonsTakeTheirSwapOnEveryDeal) {
    for (int seed : {1, 2, 4, 5, 6, 7, 19, 40, 77, 1234}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SimOutcome order = Sim({"--tutorials", "--number", "1", "--seed", std::to_string(seed)},
                               "press introduce\npress introduce\nswap 3 0 up\nrest\ndump\n");
        ASSERT_EQ(order.status, 0) << order.err;
        ASSERT_EQ(order.dumps.size(), 1u);
        // The move count shows that the swap was taken; a refused one would have cost nothing.
        EXPECT_EQ(order.dumps[0]["moves"], 19);
        EXPECT_FALSE(order.dumps[0].contains("introduction"));

        SimOutcome boss = Sim({"--tutorials", "--number", "15", "--seed", std::to_string(seed)},
                              "press introduce_boss\nswap 3 5 up\nrest\ndump\n");
        ASSERT_EQ(boss.status, 0) << boss.err;
        ASSERT_EQ(boss.dumps.size(), 1u);
        EXPECT_LT(boss.dumps[0]["goals"]["health"], boss.dumps[0]["goals"]["maxHealth"]);
    }
}

// The browser opens on tip 1, and each press is followed by a wait before the dump.
TEST(SimTutorials, TipsBrowserPagesAndCloses) {
    SimOutcome run = Sim({"--tutorials", "--number", "2"},
                         "press tips\nwait 1\ndump\n"
                         "press tip_next\nwait 1\ndump\n"
                         "press tip_close\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["tips"]["tip"], 1);
    EXPECT_EQ(run.dumps[0]["tips"]["demos"], 1);
    EXPECT_EQ(run.dumps[1]["tips"]["tip"], 2);
    EXPECT_EQ(run.dumps[1]["tips"]["text"], "Match over the crackers to feed the Dog!");
    EXPECT_FALSE(run.dumps[2].contains("tips"));
    // Closing must bring back exactly these two buttons, in this order.
    EXPECT_EQ(run.dumps[2]["buttons"], Json::parse(R"(["pause","tips"])"));
}

}  // namespace
