// The soak: shipped levels played with random, hinted and overlapping swaps, every turn checked;
// and the soak's own promises: the same seed plays the same games, and a fault comes with a
// script the headless driver replays.
#include "tools/soak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/pooling_manager.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "support/temp_dir.h"
#include "tools/game_session.h"
#include "tools/sim.h"

namespace {

std::string Faults(const SoakReport& report) {
    std::string text;
    for (const SoakFault& fault : report.faults)
        text += DescribeFault(fault);
    return text;
}

// A short soak of each shipped level, a test of its own so that levels soak side by side. Each
// game ends in its popup; a fault names the level, the seed and the moves that replay it.
class SoakLevel : public ::testing::TestWithParam<int> {};

TEST_P(SoakLevel, PlaysToItsPopupWithoutAFault) {
    SoakOptions options;
    options.levels = {GetParam()};
    options.games = 2;
    const SoakReport report = RunSoak(options);
    EXPECT_TRUE(report.faults.empty()) << Faults(report);
    EXPECT_EQ(report.games, 2);
    EXPECT_EQ(report.won + report.lost + static_cast<int>(report.faults.size()), report.games);
    EXPECT_GT(report.turns, report.games);
    // Real play stays far below the flow's bound on cascades.
    EXPECT_LT(report.deepestCascade, 20);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoakLevel, ::testing::ValuesIn(ShippedLevels({})),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(Soak, FindsTheShippedLevels) {
    const std::vector<int> levels = ShippedLevels({});
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.front(), 1);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    // Levels are found where the game looks for them, and gaps are allowed.
    tbtest::TempDir assets;
    assets.Write("MapTangberry2.json", "{}");
    std::filesystem::create_directories(assets.Path("levels"));
    assets.Write("levels/MapTangberry5.json", "{}");
    assets.Write("MapTangberry7.txt", "{}");
    EXPECT_EQ(ShippedLevels(assets.path()), (std::vector<int>{2, 5}));
}

TEST(Soak, TheSameSeedPlaysTheSameGames) {
    SoakOptions options;
    options.levels = {2, 15, 17};
    options.seed = 3;
    std::ostringstream first, second, other;
    RunSoak(options, &first);
    RunSoak(options, &second);
    options.seed = 4;
    RunSoak(options, &other);
    EXPECT_EQ(first.str(), second.str());
    EXPECT_NE(first.str(), other.str());
}

struct FaultCase {
    const char* name;
    int maxTurns;
    float restSeconds;
    const char* what;
};

class SoakFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SoakFaults, AFaultComesWithAScriptTheDriverReplays) {
    const FaultCase& c = GetParam();
    SoakOptions options;
    options.levels = {3};
    options.maxTurns = c.maxTurns;
    options.restSeconds = c.restSeconds;
    const SoakReport report = RunSoak(options);
    ASSERT_EQ(report.faults.size(), 1u);
    const SoakFault& fault = report.faults[0];
    EXPECT_EQ(fault.level, 3);
    EXPECT_EQ(fault.seed, 1u);
    EXPECT_NE(fault.what.find(c.what), std::string::npos) << fault.what;
    ASSERT_FALSE(fault.script.empty());
    EXPECT_EQ(fault.script.back(), "rest");
    EXPECT_NE(DescribeFault(fault).find("tangberry sim --number 3 --seed 1"), std::string::npos);

    // The driver reads the script as it stands (its rests have room to settle).
    std::string script;
    for (const std::string& line : fault.script)
        script += line + "\n";
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(RunSimCommand({"--number", "3", "--seed", "1"}, in, out, err), 0) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, SoakFaults,
    ::testing::Values(FaultCase{"TurnsRunOut", 2, 120.f, "did not end within 2 turns"},
                      FaultCase{"RestTooShort", 400, 0.05f, "did not come to rest within 0.05 s"}),
    [](const auto& info) { return std::string(info.param.name); });

// The checks of a board at rest see a piece put back in the pool that something still holds:
// the game is broken on purpose after every turn's moves, on a piece in the pool.
struct PoolCase {
    const char* name;
    void (*hold)(tb::Engine& engine, tb::Node& piece);
    const char* what;
};

class SoakPoolChecks : public ::testing::TestWithParam<PoolCase> {};

TEST_P(SoakPoolChecks, APooledPieceStillHeldIsAFault) {
    const PoolCase& c = GetParam();
    SoakOptions options;
    options.levels = {1};
    bool held = false;
    options.afterMoves = [&](GameSession& session, int) {
        PoolingManager* pool = PoolingManager::poolingManager;
        if (!pool) return;
        for (std::vector<Tile*>* list :
             {&pool->tileList, &pool->tileYellowList, &pool->tileBlueList, &pool->tileRedList,
              &pool->tileGreenList, &pool->tilePurpleList})
            if (!list->empty() && list->front()) {
                c.hold(session.engine(), list->front()->node());
                held = true;
                return;
            }
    };
    const SoakReport report = RunSoak(options);
    ASSERT_TRUE(held) << "the pool never held a piece";
    ASSERT_EQ(report.faults.size(), 1u);
    EXPECT_NE(report.faults[0].what.find(c.what), std::string::npos) << report.faults[0].what;
}

INSTANTIATE_TEST_SUITE_P(
    Held, SoakPoolChecks,
    ::testing::Values(PoolCase{"ByATween",
                               [](tb::Engine& engine, tb::Node& piece) {
                                   engine.tweens().Scale(piece, {2, 2, 2}, 1000.f);
                               },
                               "still being animated"},
                      PoolCase{"ByADelayedCall",
                               [](tb::Engine& engine, tb::Node& piece) {
                                   engine.timers().After(
                                       1000.f, [] {}, &piece);
                               },
                               "delayed call pending"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* says;  // in the output, or in the errors for a refused command line
};

class SoakCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SoakCommand, ExitStatusAndSummary) {
    const CommandCase& c = GetParam();
    std::ostringstream out, err;
    EXPECT_EQ(RunSoakCommand(c.args, out, err), c.status) << err.str();
    const std::string text = c.status == 2 ? err.str() : out.str();
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SoakCommand,
    ::testing::Values(
        CommandCase{"TwoLevels", {"--levels", "1,21", "--seed", "6"}, 0, "soak: 2 games, "},
        CommandCase{"ARange", {"--levels", "2-3", "--games", "2"}, 0, "soak: 4 games, "},
        CommandCase{"LevelZero", {"--levels", "0"}, 2, "--levels"},
        CommandCase{"BackwardRange", {"--levels", "5-2"}, 2, "--levels"},
        CommandCase{"NotANumber", {"--levels", "1,x"}, 2, "--levels"},
        CommandCase{"NoGames", {"--games", "0"}, 2, "--games"},
        CommandCase{"UnknownOption", {"--fast"}, 2, "--fast"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
