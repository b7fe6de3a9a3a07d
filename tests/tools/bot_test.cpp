// The difficulty bot: each strategy plays its games to the end, the figures it reports are
// computed right, a result does not depend on how many games run side by side, slices merge
// into the report of one run, and bad levels, options and slices are refused with exit 2.
#include "tools/bot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Output and error text are kept apart, so that a test can search one and require the other to be
// empty.
struct Outcome {
    int status = 0;
    std::string out;
    std::string err;
};

// Calls the command in-process. The args hold levels and options alone, with no program name in
// front, and the streams are strings, not a terminal.
Outcome Bot(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Outcome outcome;
    outcome.status = RunBotCommand(args, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// The report without its wall time, which no two runs share.
std::string WithoutWallTime(const std::string& report) {
    // The first half takes the text report's whole line with its line end, since the dot stops
    // there. The second takes the JSON field and the comma after it, if there is one, so
    // "wallSeconds":1.5, goes entirely.
    static const std::regex wall("  wall time .*\n|\"wallSeconds\":[-+.0-9eE]+,?");
    return std::regex_replace(report, wall, "");
}

std::string ShippedLevelFile(int level) {
    // The stream's state is not looked at: a level without a file gives an empty string, not a
    // failure here.
    std::ifstream in(std::string(TANGBERRY_SOURCE_ASSETS) + "/levels/MapTangberry" +
                         std::to_string(level) + ".json",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Bot, EveryStrategyPlaysItsGamesToTheEnd) {
    for (const std::string strategy : {"random", "greedy", "lookahead"}) {
        SCOPED_TRACE(strategy);
        // Seeds count up by one a game, so three runs from seed 5 are reported as seeds 5-7.
        const Outcome outcome = Bot({"1", "--runs", "3", "--seed", "5", "--strategy", strategy});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("level 1: " + strategy + ", 3 runs, seeds 5-7\n"),
                  std::string::npos)
            << outcome.out;
        // The match points into outcome.out, which has to outlive it. Entry 0 is the whole match;
        // entries 1 to 4 count the games that earned 0, 1, 2 and 3 stars.
        std::smatch stars;
        ASSERT_TRUE(std::regex_search(outcome.out, stars,
                                      std::regex("stars +0: (\\d+)  1: (\\d+)  2: (\\d+)  3: "
                                                 "(\\d+)")))
            << outcome.out;
        int games = 0;
        for (int i = 1; i <= 4; ++i)
            games += std::stoi(stars[i]);
        EXPECT_EQ(games, 3);
        EXPECT_TRUE(outcome.err.empty()) << outcome.err;  // no progress bar off a terminal
    }
}

TEST(Bot, JsonHoldsOneObjectALevelWithEveryRun) {
    // Without --seed the runs start from seed 1, which the expected texts below rely on.
    const Outcome outcome = Bot({"1", "2", "--runs", "2", "--json", "--strategy", "random"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::vector<std::string> objects;
    for (std::string line; std::getline(lines, line);)
        objects.push_back(line);
    ASSERT_EQ(objects.size(), 2u) << outcome.out;
    // Searching backwards from position 0 can match only at the start, so this also fixes the
    // order of the leading fields.
    EXPECT_EQ(
        objects[0].rfind("{\"level\":\"1\",\"strategy\":\"random\",\"seed\":1,\"runs\":2,", 0), 0u)
        << objects[0];
    EXPECT_NE(objects[1].find("\"played\":[{\"seed\":1,"), std::string::npos) << objects[1];
    EXPECT_NE(objects[1].find("{\"seed\":2,"), std::string::npos) << objects[1];
}

TEST(Bot, TheResultDoesNotDependOnTheJobs) {
    // Six games cannot be split evenly among four jobs, so the jobs have unequal shares to bring
    // together.
    const Outcome one = Bot({"3", "--runs", "6", "--jobs", "1", "--json"});
    const Outcome four = Bot({"3", "--runs", "6", "--jobs", "4", "--json"});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(four.status, 0) << four.err;
    EXPECT_EQ(WithoutWallTime(one.out), WithoutWallTime(four.out));
    // The games differ from seed to seed, so the equality above is not one of empty figures.
    EXPECT_NE(one.out.find("\"seed\":6,"), std::string::npos);
}

TEST(Bot, SlicesMergeIntoTheReportOfOneRun) {
    tbtest::TempDir dir("bot");
    // Seven runs in three slices: the slices are as equal as they can be, 2, 2 and 3.
    std::vector<std::string> files;
    // Each slice is given the full --runs and --seed; --shard alone picks its part. With two
    // levels, the merge must also keep their figures apart.
    for (int k = 1; k <= 3; ++k) {
        const Outcome slice = Bot({"2", "4", "--runs", "7", "--seed", "11", "--json", "--shard",
                                   std::to_string(k) + "/3"});
        ASSERT_EQ(slice.status, 0) << slice.err;
        files.push_back(dir.Write("slice" + std::to_string(k) + ".json", slice.out).string());
    }
    const Outcome whole = Bot({"2", "4", "--runs", "7", "--seed", "11"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    // The slices given in any order.
    const Outcome merged = Bot({"--merge", files[2], files[0], files[1]});
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(WithoutWallTime(merged.out), WithoutWallTime(whole.out));

    const Outcome wholeJson = Bot({"2", "4", "--runs", "7", "--seed", "11", "--json"});
    const Outcome mergedJson = Bot({"--merge", "--json", files[0], files[1], files[2]});
    ASSERT_EQ(mergedJson.status, 0) << mergedJson.err;
    EXPECT_EQ(WithoutWallTime(mergedJson.out), WithoutWallTime(wholeJson.out));

    // A slice missing or given twice would change the figures: refused.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--merge", files[0], files[1]},
          std::vector<std::string>{"--merge", files[0], files[1], files[2], files[1]}}) {
        // First slice 3 is left out, then slice 2 is given a second time beside a full set.
        const Outcome bad = Bot(args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find("merge every slice exactly once"), std::string::npos) << bad.err;
    }
}

TEST(Bot, PlaysALevelFile) {
    tbtest::TempDir dir("bot");
    const std::string file = dir.Write("mine.json", ShippedLevelFile(1)).string();
    const Outcome outcome = Bot({file, "--runs", "2"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // A level given by path is named in the report by that whole path. With no strategy or seed
    // given, the greedy player starts from seed 1.
    EXPECT_EQ(outcome.out.rfind("level " + file + ": greedy, 2 runs, seeds 1-2\n", 0), 0u)
        << outcome.out;
}

TEST(Bot, RefusesBadInputWithExitTwo) {
    tbtest::TempDir dir("bot");
    // Cut off after the colon, so it is not JSON at all. The next file is sound JSON but holds
    // only a level name, and the merge refuses it with a different message.
    const std::string broken = dir.Write("broken.json", "{\"width\": ").string();
    const std::string notResults = dir.Write("notes.txt", "{\"level\": \"1\"}\n").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The shards try the limits of K/N: 4 is above N, 0 is below the first slice, as counting
    // starts at 1, and 1-3 lacks the slash.
    const std::vector<Case> cases = {
        {{"9999"}, "there is no level 9999"},
        {{dir.Path("missing.json").string()}, "neither a level number nor a level file"},
        {{broken}, "JSON"},
        {{}, "name at least one level"},
        {{"1", "--runs", "0"}, "--runs"},
        {{"1", "--strategy", "clever"}, "--strategy"},
        {{"1", "--jobs", "0"}, "--jobs"},
        {{"1", "--shard", "4/3"}, "--shard needs K/N"},
        {{"1", "--shard", "0/3"}, "--shard needs K/N"},
        {{"1", "--shard", "1-3"}, "--shard needs K/N"},
        {{"--merge"}, "name at least one result file"},
        {{"--merge", dir.Path("missing.json").string()}, "cannot read"},
        {{"--merge", broken}, "not JSON"},
        {{"--merge", notResults}, "not a bot result"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += arg + " ";
        SCOPED_TRACE(line);
        const Outcome outcome = Bot(c.args);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    }
}

TEST(BotReport, FiguresOfTheRuns) {
    BotLevelResult result;
    result.level = "7";
    result.strategy = "greedy";
    result.seed = 1;
    result.runs = 10;
    result.wallSeconds = 1.5;
    // Scores 100..1000 given out of order; moves 10 and 20 alternating: mean 15, spread 5.
    const int scores[] = {700, 100, 1000, 300, 500, 200, 900, 400, 800, 600};
    // Games i = 0, 3, 6 and 9 are lost with no stars, which leaves 6 of 10 won. The others earn 1
    // + i % 3 stars: 2 for i = 1, 4, 7 and 3 for i = 2, 5, 8, so no game ends with one star.
    for (int i = 0; i < 10; ++i)
        result.played.push_back({static_cast<uint64_t>(i + 1), i % 3 != 0, i % 2 ? 20 : 10,
                                 i % 3 != 0 ? 1 + i % 3 : 0, scores[i]});
    // Spread divides by all ten games: each lies 5 from the mean, giving 5.0, where dividing by
    // nine would give 5.3. Percentiles are scores really reached: in rising order p10 is the 1st,
    // p50 the 5th and p90 the 9th, with no halving between 500 and 600.
    EXPECT_EQ(DescribeBotResult(result),
              "level 7: greedy, 10 runs, seeds 1-10\n"
              "  win rate    60.0% (6 of 10)\n"
              "  moves used  mean 15.0, spread 5.0\n"
              "  stars       0: 4  1: 0  2: 3  3: 3\n"
              "  score       p10 100  p50 500  p90 900\n"
              "  wall time   1.50 s\n");
}

}  // namespace
