// Whole scripted games with obstacles through the headless driver: a fountain reached twice in
// one cascade, yogurt spreading a piece per turn, chestnuts leaving through their exit cells, and
// the stages the driver's dump shows.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/sim_run.h"
#include "support/temp_dir.h"
#include "support/tiny_board.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;
using tbtest::TempDir;

// A level drawn as rows (top row first): colour letters are plain pieces, '#' a hole, '.' an
// empty cell, and the legend gives the level-file entry of any other letter.
struct ObstacleLevel {
    std::vector<std::string> rows;
    std::map<char, std::string> legend;
    std::vector<std::string> colors = {"blue", "green", "orange", "red", "yellow"};
    std::string mode = "order_fulfillment";
    std::string goals = "[]";
    std::string layers = "{}";
    int limit = 20;

    std::string Document() const {
        const int height = static_cast<int>(rows.size());
        const int width = height ? static_cast<int>(rows[0].size()) : 0;
        std::string objects;
        for (int r = 0; r < height; ++r) {
            const std::string& line = rows[static_cast<size_t>(height - 1 - r)];
            for (int c = 0; c < width; ++c) {
                const char ch = line[static_cast<size_t>(c)];
                std::string entry;
                if (ch == '#') {
                    entry = R"({"type": "empty"})";
                } else if (const char* color = tbtest::ColorWordOfLetter(ch)) {
                    entry = std::string(R"({"type": "match_object", "color": ")") + color + "\"}";
                } else if (auto found = legend.find(ch); found != legend.end()) {
                    entry = found->second;
                } else {
                    continue;
                }
                if (!objects.empty()) objects += ", ";
                objects += "\"" + std::to_string(c) + "_" + std::to_string(r) + "\": " + entry;
            }
        }
        std::string colorWeights;
        for (const std::string& color : colors)
            colorWeights += (colorWeights.empty() ? "\"" : ", \"") + color + "\": 1";
        return "{\"data\": {\"level\": [{\"width\": " + std::to_string(width) +
               ", \"height\": " + std::to_string(height) + ", \"title\": \"test\", \"objects\": {" +
               objects + "}, \"scores\": [1000, 2000, 3000], \"colors\": {" + colorWeights +
               "}, \"limit\": [{\"value\": " + std::to_string(limit) + "}], \"mode\": \"" + mode +
               "\", \"goals\": " + goals + ", \"layers\": " + layers + "}]}}";
    }
};

using tbtest::SimRun;

SimRun Play(const ObstacleLevel& level, const std::string& script, uint64_t seed = 1) {
    TempDir dir;
    std::vector<std::string> args = {"--level", dir.Write("level.json", level.Document()).string(),
                                     "--seed", std::to_string(seed)};
    return tbtest::RunSimScript(args, script);
}

const Json& CellAt(const Json& dump, int column, int row) {
    return dump["cells"][static_cast<size_t>(row * dump["width"].get<int>() + column)];
}

int CountType(const Json& dump, const std::string& type) {
    int n = 0;
    for (const Json& cell : dump["cells"])
        n += !cell["tile"].is_null() && cell["tile"]["type"] == type;
    return n;
}

int Wanted(const Json& dump, const std::string& kind) {
    for (const Json& order : dump["goals"]["orders"])
        if (order["kind"] == kind) return order["wanted"];
    return -1;
}

std::string Frames(int count) {
    std::string script;
    for (int i = 0; i < count; ++i)
        script += "frames 1\ndump\n";
    return script;
}

}  // namespace

// The swap makes an L of reds whose corner is the swapped cell: two of the cleared reds stand
// beside the fountain, which is one stage from spraying.
TEST(ObstacleGames, AFountainReachedTwiceInOneCascadeSpraysOnce) {
    ObstacleLevel level;
    level.rows = {"RGRR", "BRFB", "GRBG"};
    level.legend['F'] = R"({"type": "fountain", "color": "red", "data": 3})";
    level.mode = "popsicle";
    SimRun run = Play(level, "dump\nswap 0 2 right\n" + Frames(150) + "rest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CellAt(run.dumps[0], 2, 1)["tile"]["fountainStage"], 3);

    int firstBusy = -1, lastBusy = -1, maxBusy = 0;
    for (int i = 1; i + 1 < static_cast<int>(run.dumps.size()); ++i) {
        const int busy = run.dumps[static_cast<size_t>(i)]["busy"];
        maxBusy = std::max(maxBusy, busy);
        if (busy > 0) {
            if (firstBusy < 0) firstBusy = i;
            lastBusy = i;
        }
    }
    ASSERT_GT(firstBusy, 0) << "the fountain never sprayed";
    EXPECT_EQ(maxBusy, 1) << "two sprays";
    // The flow is held for the spray's 1.4 s (84 frames), and the fountain is back to its first
    // stage all along: the second reach changed nothing.
    EXPECT_NEAR(lastBusy - firstBusy + 1, 84, 2);
    for (int i = firstBusy; i <= lastBusy; ++i)
        EXPECT_EQ(CellAt(run.dumps[static_cast<size_t>(i)], 2, 1)["tile"]["fountainStage"], 1)
            << "frame " << i;
    const Json& last = run.dumps.back();
    EXPECT_EQ(CellAt(last, 2, 1)["tile"]["type"], "fountain");
    EXPECT_EQ(last["busy"], 0);
}

// The same L beside a fruit fountain among purple pieces: every purple the spray replaces counts
// for the purple order, as what it was, and the red piece that takes its place does not.
TEST(ObstacleGames, APieceTheFountainReplacesCountsAsWhatItWas) {
    ObstacleLevel level;
    level.rows = {"RYRR", "PRFP", "PRPP"};
    level.legend['F'] = R"({"type": "fountain", "color": "red", "data": 3})";
    level.goals = R"([{"type": "order", "object_type": "match_object", "color": "purple",
                       "value": 10},
                      {"type": "order", "object_type": "match_object", "color": "red",
                       "value": 20}])";
    SimRun run = Play(level, "wait 5\nswap 0 2 right\n" + Frames(60) + "rest\nwait 2\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    size_t held = 0;
    while (held < run.dumps.size() && run.dumps[held]["busy"] == 0)
        ++held;
    ASSERT_LT(held + 30, run.dumps.size()) << "the fountain never sprayed";
    // Just before the spray and just after it (0.4 s, 24 frames, into the hold).
    const Json& before = run.dumps[held];
    const Json& after = run.dumps[held + 30];
    int purplesReplaced = 0;
    for (size_t i = 0; i < before["cells"].size(); ++i) {
        const Json& was = before["cells"][i]["tile"];
        const Json& now = after["cells"][i]["tile"];
        if (!was.is_null() && was["color"] == "purple" && !now.is_null() && now["color"] == "red")
            ++purplesReplaced;
    }
    EXPECT_GT(purplesReplaced, 0);
    // Counted at the spray itself (later on, the bomb the L left may take purples of its own).
    EXPECT_EQ(Wanted(before, "purple"), 10);
    EXPECT_EQ(Wanted(after, "purple"), 10 - purplesReplaced);
    EXPECT_TRUE(before["goals"]["orders"][1]["atCounter"]);
    // The bomb the L made counts its red when it has turned, 0.2 s in, before the spray.
    const Json& turned = run.dumps[held + 18];
    EXPECT_EQ(Wanted(turned, "purple"), 10);
    EXPECT_EQ(Wanted(after, "red"), Wanted(turned, "red"));
}

// A cup in the middle; the two swaps clear lines at the bottom, out of its reach. Purple never
// drops in, so the purple order only counts the piece the yogurt takes, as what it was.
TEST(ObstacleGames, YogurtTakesOnePieceATurnCountingItsColourFirst) {
    ObstacleLevel level;
    level.rows = {"GBOYB", "OYPBG", "BGUOY", "YOBGO", "RRGRB"};
    level.legend['U'] = R"({"type": "yogurt_cup"})";
    level.goals = R"([{"type": "order", "object_type": "match_object", "color": "purple",
                       "value": 10}])";
    SimRun run = Play(level, "wait 4\ndump\nswap 2 0 right\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(CountType(run.dumps[0], "yogurt"), 0);
    const Json& first = run.dumps[1];
    EXPECT_EQ(CountType(first, "yogurt"), 1);
    EXPECT_EQ(CellAt(first, 2, 3)["tile"]["type"], "yogurt");  // the purple above the cup
    EXPECT_EQ(Wanted(first, "purple"), 9);

    // Every further turn the cup and its yogurt take at most one more piece between them (a clear
    // beside a yogurt takes it away).
    std::string script = "wait 4\nswap 2 0 right\nrest\n";
    int yogurts = 1;
    for (int turn = 0; turn < 3; ++turn) {
        SimRun before = Play(level, script + "dump\n");
        ASSERT_EQ(before.status, 0) << before.err;
        const Json& hint = before.dumps.back()["hint"];
        ASSERT_FALSE(hint.is_null());
        const int c = hint[0][0], r = hint[0][1], c2 = hint[1][0], r2 = hint[1][1];
        const char* dir = c2 > c ? "right" : c2 < c ? "left" : r2 > r ? "up" : "down";
        script += "swap " + std::to_string(c) + " " + std::to_string(r) + " " + dir + "\nrest\n";
        SimRun after = Play(level, script + "dump\n");
        ASSERT_EQ(after.status, 0) << after.err;
        const int now = CountType(after.dumps.back(), "yogurt");
        EXPECT_LE(now, yogurts + 1) << "turn " << turn;
        yogurts = now;
    }
}

// A chestnut above its exit cell drops onto it when the line under it clears, and leaves at
// the end of that turn for the customer who wants it.
TEST(ObstacleGames, AChestnutLeavesOnItsExitCellAtTheTurnsEndAndCounts) {
    ObstacleLevel level;
    level.rows = {"BGBG", "GHOB", "RRGR"};
    level.legend['H'] = R"({"type": "hatde"})";
    level.layers = R"({"18": {"1_0": {"type": "hatde_grid", "data": 0}}})";
    level.goals = R"([{"type": "order", "object_type": "hatde", "value": 2}])";
    SimRun run = Play(level, "wait 4\ndump\nswap 2 0 right\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(CellAt(run.dumps[0], 1, 0)["static"], "HATDE_GRID");
    EXPECT_EQ(CountType(run.dumps[0], "hatde"), 1);
    EXPECT_EQ(Wanted(run.dumps[0], "hatde"), 2);
    const Json& after = run.dumps[1];
    EXPECT_EQ(CountType(after, "hatde"), 0);
    EXPECT_EQ(Wanted(after, "hatde"), 1);
    EXPECT_EQ(after["processing"], false);
}

// A chestnut that starts on its exit cell waits there while its customer is still in the queue,
// and leaves with the first turn that ends with its customer at the counter.
TEST(ObstacleGames, AChestnutWaitsOnItsExitCellForItsCustomer) {
    ObstacleLevel level;
    level.rows = {"BGBG", "GOYB", "RRGR", "BHGB"};
    level.legend['H'] = R"({"type": "hatde"})";
    level.layers = R"({"18": {"1_0": {"type": "hatde_grid", "data": 0}}})";
    // Three customers fill the counter; the chestnut's is fourth in line.
    level.goals =
        R"([{"type": "order", "object_type": "match_object", "color": "blue", "value": 30},
                      {"type": "order", "object_type": "match_object", "color": "green", "value": 30},
                      {"type": "order", "object_type": "match_object", "color": "red", "value": 30},
                      {"type": "order", "object_type": "hatde", "value": 1}])";
    SimRun run = Play(level, "dump\nswap 2 1 right\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(CellAt(run.dumps[0], 1, 0)["tile"]["type"], "hatde");
    EXPECT_EQ(run.dumps[1]["moves"], 19);
    EXPECT_FALSE(run.dumps[1]["goals"]["orders"][3]["atCounter"]);
    EXPECT_EQ(CellAt(run.dumps[1], 1, 0)["tile"]["type"], "hatde");
    EXPECT_EQ(Wanted(run.dumps[1], "hatde"), 1);

    // The chestnut's customer first in line: the board opens once it is at the counter, and the
    // first turn's end sends the chestnut to it.
    level.goals = R"([{"type": "order", "object_type": "hatde", "value": 1},
                      {"type": "order", "object_type": "match_object", "color": "blue",
                       "value": 30}])";
    run = Play(level, "swap 2 1 right\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_TRUE(run.dumps[0]["goals"]["orders"][0]["atCounter"]);
    EXPECT_EQ(CountType(run.dumps[0], "hatde"), 0);
    EXPECT_LE(Wanted(run.dumps[0], "hatde"), 0);
}

TEST(ObstacleGames, TheDumpShowsEachObstaclesStage) {
    ObstacleLevel level;
    level.rows = {"RGBRG", "GBRGB", "RRBGY", "MCWOY", "FKNOB"};
    level.legend = {
        {'M', R"({"type": "muffin", "data": 4})"},
        {'C', R"({"type": "coconut_1"})"},
        {'W', R"({"type": "cow"})"},
        {'F', R"({"type": "fountain", "color": "honey", "data": 2})"},
        {'K', R"({"type": "coconut_2"})"},
        {'N', R"({"type": "muffin", "data": 0})"},
    };
    level.mode = "clear_juice";
    SimRun run = Play(level, "dump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& dump = run.dumps[0];
    EXPECT_EQ(CellAt(dump, 0, 1)["tile"]["muffinStage"], 4);
    EXPECT_EQ(CellAt(dump, 2, 0)["tile"]["muffinStage"], 1);
    EXPECT_EQ(CellAt(dump, 1, 1)["tile"]["coconutStage"], 1);
    EXPECT_EQ(CellAt(dump, 1, 0)["tile"]["coconutStage"], 2);
    EXPECT_EQ(CellAt(dump, 2, 1)["tile"]["cowMood"], "idle");
    EXPECT_FALSE(CellAt(dump, 3, 0)["tile"].contains("muffinStage"));
    EXPECT_EQ(CellAt(dump, 0, 0)["tile"]["fountainStage"], 2);
    EXPECT_EQ(CellAt(dump, 0, 0)["tile"]["color"], "honey");
    EXPECT_FALSE(CellAt(dump, 0, 0)["tile"].contains("muffinStage"));
}
