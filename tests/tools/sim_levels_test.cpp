// Whole order-mode levels to their end through the headless driver: a win with moves left (the
// bonus specials, their points, the firing passes, the win popup and what it saves) and a loss
// (the buy-moves offer with and without enough coins, buying, and the second loss).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/preferences.h"
#include "support/game_fixture.h"
#include "support/sim_run.h"
#include "support/temp_dir.h"
#include "tools/sim.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using tbtest::TempDir;

using tbtest::SimRun;

SimRun RunSim(const TempDir& dir, const std::string& level, const std::string& script,
              std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--level", dir.Write("level.json", level).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return tbtest::RunSimScript(args, script);
}

// A 5x5 board whose only ready move, the green at (2,1) down onto the red below, lines up
// three reds; the order asks for `wanted` reds.
std::string OrderLevel(int limit, int wanted) {
    LevelSpec spec;
    spec.rows = {"BGOPY", "GOPYB", "OPYBG", "RRGYO", "PYRBG"};
    spec.limit = limit;
    spec.extraMembers = {R"("goals": [{"type": "order", "object_type": "match_object", )"
                         R"("color": "red", "value": )" +
                         std::to_string(wanted) + "}]"};
    return MakeLevel(spec);
}

// The customer reaches the counter about 4.5 s after the level opens; pieces cleared before
// that are not counted.
const char* kFirstSwap = "wait 4\nswap 2 1 down\n";

// A swap along the hint of a dump.
std::string HintSwap(const Json& dump) {
    const Json& hint = dump["hint"];
    if (hint.is_null()) return "";
    const int c = hint[0][0], r = hint[0][1], c2 = hint[1][0], r2 = hint[1][1];
    const char* dir = c2 > c ? "right" : c2 < c ? "left" : r2 > r ? "up" : "down";
    return "swap " + std::to_string(c) + " " + std::to_string(r) + " " + dir + "\n";
}

int SpecialCount(const Json& dump) {
    int n = 0;
    for (const Json& cell : dump["cells"])
        if (!cell["tile"].is_null() && !cell["tile"]["clearing"] &&
            (cell["tile"]["type"] == "row_breaker" || cell["tile"]["type"] == "column_breaker"))
            ++n;
    return n;
}

std::vector<std::string> Buttons(const Json& dump) {
    return dump["buttons"].get<std::vector<std::string>>();
}

TEST(OrderLevelEnd, AWinWithMovesLeftTurnsThemIntoFiredSpecialsThenShowsTheWinPopup) {
    TempDir dir;
    const std::string prefs = dir.Path("prefs.sqlite").string();
    // One dump a frame for 12 s after the winning swap, then on to the popup.
    std::string script = kFirstSwap;
    for (int i = 0; i < 720; ++i)
        script += "frames 1\ndump\n";
    script += "rest\ndump\n";
    SimRun run = RunSim(dir, OrderLevel(5, 3), script, {"--prefs", prefs});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 721u);

    // The turn ends with four moves left, and the served order wins the level.
    size_t turnEnd = 1;
    while (turnEnd < 720 &&
           (run.dumps[turnEnd]["processing"] || !run.dumps[turnEnd - 1]["processing"]))
        ++turnEnd;
    ASSERT_LT(turnEnd, 720u);
    EXPECT_EQ(run.dumps[turnEnd]["moves"], 4);
    EXPECT_EQ(run.dumps[turnEnd + 33]["win"], true) << "the order was not served";
    const double endTime = run.dumps[turnEnd]["time"];

    // Each move left becomes a special 0.3 s apart, from 0.55 + 5 s after the turn end, each
    // scoring 500.
    std::vector<size_t> spent;
    for (size_t i = turnEnd + 1; i < 720; ++i)
        if (run.dumps[i]["moves"] < run.dumps[i - 1]["moves"]) {
            spent.push_back(i);
            EXPECT_EQ(run.dumps[i]["score"].get<int>() - run.dumps[i - 1]["score"].get<int>(), 500);
        }
    ASSERT_EQ(spent.size(), 4u);
    EXPECT_NEAR(run.dumps[spent[0]]["time"].get<double>() - endTime, 5.55, 0.04);
    for (size_t k = 1; k < spent.size(); ++k)
        EXPECT_NEAR(run.dumps[spent[k]]["time"].get<double>() -
                        run.dumps[spent[k - 1]]["time"].get<double>(),
                    0.3, 0.02);
    EXPECT_EQ(run.dumps[spent.back()]["moves"], 0);

    // The last star lands 0.35 s after it leaves; the first special fires 0.5 s after the
    // firing pass starts, 0.35 s after the last step's 0.3 s.
    const double lastSpent = run.dumps[spent.back()]["time"];
    auto at = [&](double t) -> const Json& {
        for (size_t i = spent.back(); i < 720; ++i)
            if (run.dumps[i]["time"].get<double>() >= lastSpent + t - 1e-6) return run.dumps[i];
        return run.dumps[719];
    };
    EXPECT_EQ(SpecialCount(at(0.4)), 4);
    EXPECT_TRUE(Buttons(at(0.4)).empty()) << "a won level can still be paused";
    EXPECT_EQ(at(0.4)["processing"], false);
    EXPECT_EQ(SpecialCount(at(1.0)), 4) << "fired before the firing pass's first wait";
    EXPECT_LT(SpecialCount(at(1.2)), 4);

    // The passes repeat until none finds a special, then the popup.
    const Json& last = run.dumps.back();
    EXPECT_EQ(last["popup"], "win");
    EXPECT_EQ(SpecialCount(last), 0);
    EXPECT_EQ(last["moves"], 0);
    const int score = last["score"];
    EXPECT_GE(score, 4 * 500 + 4 * 115);
    EXPECT_EQ(last["stars"], score >= 3000 ? 3 : score >= 2000 ? 2 : score >= 1000 ? 1 : 0);
    EXPECT_EQ(Buttons(last), (std::vector<std::string>{"home", "replay", "next"}));

    tb::Preferences saved(prefs);
    EXPECT_EQ(saved.GetString("Level1"), "Finish");
    EXPECT_EQ(saved.GetInt("hlevel"), 1);
    EXPECT_EQ(saved.GetInt("BestScore1"), score);
    EXPECT_EQ(saved.GetInt("NumberStar1"), last["stars"].get<int>());
}

TEST(OrderLevelEnd, AWinOnTheLastMoveGoesStraightToThePopup) {
    TempDir dir;
    SimRun run = RunSim(dir, OrderLevel(1, 3), std::string(kFirstSwap) + "dump\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    const Json& last = run.dumps.back();
    EXPECT_EQ(last["popup"], "win");
    EXPECT_EQ(last["moves"], 0);
    EXPECT_LT(last["time"].get<double>() - run.dumps[0]["time"].get<double>(), 5.0)
        << "the moves-left bonus ran";
}

TEST(OrderLevelEnd, OutOfMovesOffersFiveMoreOnceAndTheSecondLossEndsTheLevel) {
    TempDir dir;
    const std::string level = OrderLevel(1, 99);
    std::string script = std::string(kFirstSwap) + "rest\ndump\npress buy\ndump\nrest\ndump\n";
    SimRun run = RunSim(dir, level, script, {"--coins", "30"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    const Json& offer = run.dumps[0];
    EXPECT_EQ(offer["popup"], "buymove");
    EXPECT_EQ(offer["lose"], true);
    EXPECT_EQ(offer["moves"], 0);
    EXPECT_EQ(offer["coins"], 30);
    EXPECT_EQ(Buttons(offer), (std::vector<std::string>{"buy", "close"}));
    const Json& bought = run.dumps[2];
    EXPECT_EQ(bought["popup"], nullptr);
    EXPECT_EQ(bought["lose"], false);
    EXPECT_EQ(bought["moves"], 5);
    EXPECT_EQ(bought["coins"], 10);
    EXPECT_EQ(Buttons(bought), (std::vector<std::string>{"pause"}));

    // Play the five moves along the hints; the second loss opens the lose popup at once.
    for (int move = 0; move < 5; ++move) {
        const std::string swap = HintSwap(run.dumps.back());
        ASSERT_FALSE(swap.empty()) << "no hint after move " << move;
        script += swap + "rest\ndump\n";
        run = RunSim(dir, level, script, {"--coins", "30"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.dumps.back()["moves"], 4 - move);
        if (move < 4) {
            EXPECT_EQ(run.dumps.back()["popup"], nullptr);
        }
    }
    const Json& lost = run.dumps.back();
    EXPECT_EQ(lost["popup"], "lose");
    EXPECT_EQ(lost["coins"], 10);
    EXPECT_EQ(Buttons(lost), (std::vector<std::string>{"home", "replay"}));

    // Replay opens the level afresh, with its offer of extra moves made again.
    run = RunSim(dir, level, script + "press replay\nframes 2\ndump\n", {"--coins", "30"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& again = run.dumps.back();
    EXPECT_EQ(again["lose"], false);
    EXPECT_EQ(again["popup"], nullptr);
    EXPECT_EQ(again["moves"], 1);
    EXPECT_EQ(again["score"], 0);
    EXPECT_EQ(again["coins"], 10);
}

TEST(OrderLevelEnd, TooFewCoinsOffersFreeCoinsAndClosingLosesAboutOnePointSevenSecondsLater) {
    TempDir dir;
    std::string script = std::string(kFirstSwap) + "rest\ndump\npress close\n";
    for (int i = 0; i < 130; ++i)
        script += "frames 1\ndump\n";
    SimRun run = RunSim(dir, OrderLevel(1, 99), script, {"--coins", "19"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& offer = run.dumps[0];
    EXPECT_EQ(offer["popup"], "buymove");
    EXPECT_EQ(Buttons(offer), (std::vector<std::string>{"freecoins", "close"}));

    const double closedAt = offer["time"].get<double>();
    size_t i = 1;
    while (i < run.dumps.size() && run.dumps[i]["popup"] != "lose")
        ++i;
    ASSERT_LT(i, run.dumps.size());
    EXPECT_NEAR(run.dumps[i]["time"].get<double>() - closedAt, 1.7, 0.05);
    for (size_t k = 1; k < i; ++k)
        EXPECT_NE(run.dumps[k]["popup"], "buymove") << "offered twice";
    EXPECT_EQ(run.dumps.back()["coins"], 19);

    // Buying is not possible without the coins.
    SimRun refused = RunSim(dir, OrderLevel(1, 99), std::string(kFirstSwap) + "rest\npress buy\n",
                            {"--coins", "19"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("buy"), std::string::npos);
}

TEST(OrderLevelEnd, PauseHoldsTheLossUntilPlayContinues) {
    TempDir dir;
    // Paused during the last move's turn: no loss is declared until the pause ends.
    std::string script =
        std::string(kFirstSwap) + "press pause\nwait 3\ndump\npress resume\n" + "rest\ndump\n";
    SimRun run = RunSim(dir, OrderLevel(1, 99), script, {"--coins", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["popup"], "pause");
    EXPECT_EQ(run.dumps[0]["lose"], false);
    EXPECT_EQ(Buttons(run.dumps[0]),
              (std::vector<std::string>{"resume", "home", "replay", "music", "sound"}));
    EXPECT_EQ(run.dumps[1]["popup"], "buymove");
}

TEST(OrderLevelEnd, TheDumpCarriesTheOrders) {
    TempDir dir;
    SimRun run = RunSim(dir, OrderLevel(5, 7), "dump\n", {"--coins", "42"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& dump = run.dumps[0];
    EXPECT_EQ(dump["coins"], 42);
    EXPECT_EQ(dump["stars"], 0);
    EXPECT_EQ(dump["popup"], nullptr);
    EXPECT_EQ(dump["goals"]["kind"], "order");
    ASSERT_FALSE(dump["goals"]["orders"].empty());
    EXPECT_EQ(dump["goals"]["orders"][0]["kind"], "red");
    EXPECT_EQ(dump["goals"]["orders"][0]["wanted"], 7);
}

TEST(OrderLevelEnd, NextOpensTheFollowingLevelOrTheMapAfterTheLast) {
    TempDir dir;
    const std::string script = std::string(kFirstSwap) + "rest\npress next\nframes 2\ndump\n";
    SimRun next = RunSim(dir, OrderLevel(1, 3), script);
    ASSERT_EQ(next.status, 0) << next.err;
    const Json& opened = next.dumps.back();
    EXPECT_EQ(opened["level"], 2);
    EXPECT_EQ(opened["win"], false);
    EXPECT_EQ(opened["popup"], nullptr);
    EXPECT_FALSE(opened["cells"].empty());

    // No level file after this one: the map opens instead.
    SimRun last = RunSim(dir, OrderLevel(1, 3), script, {"--number", "9999"});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_EQ(last.dumps.back()["level"], 9999);
    EXPECT_TRUE(last.dumps.back()["cells"].empty());
    EXPECT_EQ(last.dumps.back()["scene"], "MapLevel");
}

// The pause holds back only a loss: a level won with the pause dialog open (with moves to spare,
// or on its last move with a special still to fire) reaches its bonus, its firing passes and its
// popup, however long the pause lasts and whenever it ends, and `rest` returns.
TEST(OrderLevelEnd, AWinUnderThePauseDialogAlwaysReachesItsPopup) {
    std::string lastMove = OrderLevel(1, 3);
    const std::string plain = R"("0_4": {"type": "match_object", "color": "blue"})";
    ASSERT_NE(lastMove.find(plain), std::string::npos);
    lastMove.replace(lastMove.find(plain), plain.size(),
                     R"("0_4": {"type": "column_breaker", "color": "blue"})");
    struct Case {
        const char* name;
        std::string level;
        float pauseAfter;  // seconds after the winning swap
        float held;        // seconds the dialog stays open
    };
    const std::vector<Case> cases = {
        {"spare moves, at once, briefly", OrderLevel(4, 3), 0.f, 2.f},
        {"spare moves, at once, 15 s", OrderLevel(4, 3), 0.f, 15.f},
        {"spare moves, at once, past the firing", OrderLevel(4, 3), 0.f, 40.f},
        {"spare moves, mid-turn, 15 s", OrderLevel(4, 3), 0.3f, 15.f},
        {"last move with a special, 15 s", lastMove, 0.f, 15.f},
        {"last move with a special, past the firing", lastMove, 0.f, 40.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string script = kFirstSwap;
        script += "wait " + std::to_string(c.pauseAfter) + "\npress pause\ndump\n";
        // The win popup may end the pause before the player does.
        script += "wait " + std::to_string(c.held) + "\ndump\n";
        SimRun first = RunSim(dir, c.level, script);
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_FALSE(first.dumps.empty());
        EXPECT_EQ(first.dumps[0]["popup"], "pause");
        if (first.dumps.back()["popup"] == "pause") script += "press resume\n";
        script += "rest 120\ndump\n";
        SimRun run = RunSim(dir, c.level, script);
        ASSERT_EQ(run.status, 0) << run.err;
        const Json& last = run.dumps.back();
        EXPECT_EQ(last["win"], true);
        EXPECT_EQ(last["popup"], "win");
        EXPECT_EQ(last["moves"], 0);
        EXPECT_EQ(SpecialCount(last), 0);
        EXPECT_EQ(Buttons(last), (std::vector<std::string>{"home", "replay", "next"}));
    }
}

}  // namespace
