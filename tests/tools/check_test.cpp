/*
 * Runs the level checker in-process on small level documents and holds it to its exit status and
 * the exact place and wording of its reports. Most documents start from one sound 5x5 level,
 * changed in a single respect, wrapped as a level file and written to a temporary folder, so that
 * a report can be traced to that change. An error in a level gives status 1, a warning alone
 * leaves it 0, and a command line the checker cannot use gives 2. Problems in levels are expected
 * on the normal output. One test skips files and hands the document's text straight to the
 * checking function.
 */
#include "tools/check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using Json = nlohmann::ordered_json;

// A small playable level: a 5x5 board of four colours, an order of red pieces.
Json TinyLevel() {
    // Red is both spawned and ordered and the scores rise, so the level draws no report by itself.
    // It has no "objects" key; a test that places pieces adds one.
    return Json::parse(R"({
        "width": 5, "height": 5, "title": "tiny", "spawn_table": [], "forced_spawn_queue": [],
        "scores": [100, 200, 300], "colors": {"red": 1, "blue": 1, "green": 1, "yellow": 1},
        "limit": [{"value": 20}], "mode": "order_fulfillment", "layers": {},
        "goals": [{"type": "order", "object_type": "match_object", "color": "red", "value": 5}]
    })");
}

// Gives {"data": {"level": [level]}}. The array is spelt out so that the single level becomes a
// list of one.
std::string Document(const Json& level) {
    return Json{{"data", {{"level", Json::array({level})}}}}.dump();
}

struct CheckRun {
    int status;
    std::string out;
    std::string err;
};

CheckRun Check(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCheckCommand(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(Check, ASoundLevelHasNothingToReport) {
    tbtest::TempDir dir("check");
    const auto file = dir.Write("MapTangberry7.json", Document(TinyLevel()));
    const CheckRun run = Check({file.string()});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

// Each broken level is reported as an error, naming the file and the level its name gives.
TEST(Check, ReportsEachBrokenLevelAsAnError) {
    // The expected text is a fragment that only the intended problem should produce, so a level
    // reported for some other reason fails the case.
    struct Case {
        const char* name;
        const char* patch;  // merged into the tiny level
        const char* expected;
    };
    const Case cases[] = {
        {"refused by the reader", R"({"limit": [{"value": 0}]})", "\"limit\"[0][\"value\"] is 0"},
        {"unknown piece", R"({"objects": {"1_1": {"type": "banana"}}})",
         "the object on cell 1_1 is a \"banana\", which names no piece"},
        {"colour that never spawns",
         R"({"goals": [{"type": "order", "object_type": "match_object", "color": "purple",
             "value": 5}]})",
         "purple never spawns"},
        {"flat thresholds", R"({"scores": [100, 100, 300]})",
         "score threshold 2 (100) does not rise above threshold 1 (100)"},
        {"portal without partner", R"({"layers": {"18": {"2_2": {"type": "portal_outlet",
             "data": 3}}}})",
         "portal 3 has an outlet but no inlet"},
        {"open belt", R"({"layers": {"2": {"1_1": {"type": "conveyor_belt", "data": "up"},
             "1_2": {"type": "conveyor_belt", "data": "right"}}}})",
         "the conveyor on cell 1_1 is not part of a closed belt"},
        {"no spawner above", R"({"layers": {"18": {"0_4": {"type": "spawner"}}}})",
         "stay empty at start: no spawner feeds its gravity path"},
        {"order level without orders", R"({"goals": []})", "the level has no order"},
        {"boss without goals", R"({"mode": "boss_battle", "goals": [], "bossMaxHealth": 10})",
         "the boss has no goals"},
        {"popsicle level without popsicles", R"({"mode": "popsicle", "goals": []})",
         "no popsicle on the board"},
        {"juice level without crackers", R"({"mode": "clear_juice", "goals": []})",
         "no cracker on the board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each case, as merge_patch changes it in place. Objects are merged key
        // by key, while arrays and plain values are replaced whole: {"goals": []} removes the
        // order of red pieces, and a "layers" patch adds to the empty object.
        Json level = TinyLevel();
        level.merge_patch(Json::parse(c.patch));
        tbtest::TempDir dir("check");
        const auto file = dir.Write("MapTangberry12.json", Document(level));
        const CheckRun run = Check({file.string()});
        EXPECT_EQ(run.status, 1);
        // The report has to begin with the file's path, and the 12 comes from the file's name, as
        // the document holds no number.
        EXPECT_EQ(run.out.rfind(file.string() + ": level 12: ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("warning:"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(Check, ABoardWithoutPlayableCellsIsAnError) {
    Json level = TinyLevel();
    // Marks all 25 cells empty. The first write creates the "objects" key, which the tiny level
    // lacks.
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 5; ++r)
            level["objects"][std::to_string(c) + "_" + std::to_string(r)] = {{"type", "empty"}};
    const std::vector<LevelProblem> problems = CheckLevelDocument(Document(level), 3);
    // Stops the test here if the list is empty, as the lines below read its first entry.
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(problems[0].error);
    EXPECT_NE(problems[0].message.find("no move can ever be made"), std::string::npos);
}

TEST(Check, OddButPlayableIsAWarningWithStatusZero) {
    Json level = TinyLevel();
    level["objects"]["2_2"] = {{"type", "match_object"}, {"color", "pink"}};
    tbtest::TempDir dir("check");
    const auto file = dir.Write("odd.json", Document(level));
    const CheckRun run = Check({file.string()});
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so this is the only report. The name odd.json holds no number,
    // and the level is then called level 1.
    EXPECT_EQ(run.out, file.string() +
                           ": level 1: warning: the object on cell 2_2 has the colour \"pink\", "
                           "which names no colour; it is drawn at random\n");
}

// Several levels are checked in one run; an error in one makes the run fail without hiding the
// others' reports.
TEST(Check, ReportsEveryLevelOfTheRun) {
    tbtest::TempDir dir("check");
    const auto good = dir.Write("good.json", Document(TinyLevel()));
    const auto broken = dir.Write("broken.json", "{");
    const auto missing = dir.Path("missing.json");
    // The broken file comes first and the missing one last, so both reports appear only if the run
    // goes on after an error.
    const CheckRun run = Check({broken.string(), good.string(), missing.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(broken.string() + ": level 1: JSON syntax error"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(missing.string() + ": level 1: cannot read the file"),
              std::string::npos);
    EXPECT_EQ(run.out.find(good.string()), std::string::npos);
}

TEST(Check, ACommandLineWithoutLevelsIsAUsageError) {
    EXPECT_EQ(Check({}).status, 2);
    EXPECT_EQ(Check({"--frobnicate", "x.json"}).status, 2);
}

// Every level the game ships passes, errors and warnings alike.
TEST(Check, EveryShippedLevelIsClean) {
    std::vector<std::string> args = {"--assets", TANGBERRY_SOURCE_ASSETS};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TANGBERRY_SOURCE_ASSETS) + "/levels"))
        if (entry.path().extension() == ".json") args.push_back(entry.path().string());
    // The list starts with two entries, --assets and its folder. Without this check, a folder
    // holding no levels would leave nothing to test.
    ASSERT_GT(args.size(), 2u);
    const CheckRun run = Check(args);
    EXPECT_EQ(run.status, 0) << run.out;
    // Warnings do not change the status, so only the empty output rules them out.
    EXPECT_EQ(run.out, "");
}

}  // namespace
