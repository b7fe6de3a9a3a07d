/*
 * Calls the level printer in-process and checks the three things it gives back: the exit status,
 * the JSON on the output stream and the reason on the error stream. Two tests load levels from the
 * test data folder and parse the printed line again, so they check keys, order and values rather
 * than raw text. The last builds its own bad paths in a temporary folder and expects status 2 with
 * an exact message. Every run gets fresh streams, so no test depends on another.
 */
#include "tools/level_tool.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using Json = nlohmann::ordered_json;

// Ends in a slash, so a caller appends just the file name.
std::string Levels() {
    return std::string(TANGBERRY_TEST_DATA) + "/levels/";
}

TEST(LevelTool, PrintsTheLoadedLevelAsOneJsonLine) {
    std::ostringstream out, err;
    ASSERT_EQ(RunLevelTool(Levels() + "MapTangberry1.json", out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    const std::string text = out.str();
    ASSERT_FALSE(text.empty());
    // The first newline must also be the last character. For "{}\n" the size is 3 and the newline
    // sits at 2; a second line would put the first newline earlier, and a missing one gives npos.
    EXPECT_EQ(text.find('\n'), text.size() - 1);  // one line

    const Json level = Json::parse(text);
    std::vector<std::string> keys;
    // Key order can be checked because Json is ordered_json, which keeps the order of the text;
    // the plain json type would sort the keys.
    for (const auto& [key, value] : level.items())
        keys.push_back(key);
    // The full list in print order: a key that is added, dropped or moved in the output fails here
    // until this list follows.
    const std::vector<std::string> expected = {"width",
                                               "height",
                                               "TITLE",
                                               "MODE",
                                               "LIMIT",
                                               "SCORES",
                                               "EPISODE",
                                               "bossMaxHealth",
                                               "popsiclesToCollect",
                                               "CRACK",
                                               "bossScripts",
                                               "LIST_SPAWNTABLE",
                                               "LIST_FORCEDSPAWNQUEUE",
                                               "LIST_OBJECT",
                                               "LIST_GOAL_OBJECT",
                                               "LIST_CONVEYOR_BELT",
                                               "LIST_OBJECT_CONVEYOR",
                                               "LIST_OBJECT_GRID_COLOR",
                                               "LIST_POPSICLE",
                                               "LIST_OBJECT_ICE",
                                               "LIST_OBJECT_CRACKER",
                                               "LIST_OBJECT_HONEY",
                                               "LIST_INDEX_BLOCKER",
                                               "LIST_COLOR",
                                               "LIST_OBJECT_18",
                                               "LIST_PORTAL_INFO_18",
                                               "LIST_HATDE_INFO_18"};
    EXPECT_EQ(keys, expected);

    EXPECT_EQ(level["width"], 7);
    EXPECT_EQ(level["SCORES"], Json::parse("[1000, 2500, 4000]"));
    // Records print with their field names in field order, lists in document order.
    const Json& first = level["LIST_OBJECT"][0];
    std::vector<std::string> fields;
    for (const auto& [key, value] : first.items())
        fields.push_back(key);
    EXPECT_EQ(fields,
              (std::vector<std::string>{"type_Object", "color_Object", "data_Object",
                                        "modifierType_Object", "row_Object", "col_Object"}));
    EXPECT_EQ(first["row_Object"], 5);
    EXPECT_EQ(first["col_Object"], 3);
    EXPECT_EQ(level["LIST_OBJECT"][2]["type_Object"], "coconut_1");
    // Weights print as written, not as the nearest double of a float.
    EXPECT_EQ(level["LIST_COLOR"][2], Json::parse(R"({"color": "green", "value": 33.3})"));
    // ordered_json compares objects as sequences, so this also pins the order of the fields, not
    // only their values.
    EXPECT_EQ(level["LIST_PORTAL_INFO_18"][0],
              Json::parse(R"({"row": 3, "colum": 3, "data": 1, "type": "portal_inlet"})"));
    // A spawner's own lists appear only when it has them.
    EXPECT_FALSE(level["LIST_OBJECT_18"][0].contains("listSpawnTable"));
    // The second spawner has a spawn table but no forced list, so each list is left out on its own
    // account.
    EXPECT_EQ(level["LIST_OBJECT_18"][1]["listSpawnTable"][0]["type_SpawnTable"], "coconut_1");
    EXPECT_FALSE(level["LIST_OBJECT_18"][1].contains("listForcedSpawn"));
}

TEST(LevelTool, BossFieldsArePrinted) {
    std::ostringstream out, err;
    ASSERT_EQ(RunLevelTool(Levels() + "MapTangberry2.json", out, err), 0) << err.str();
    const Json level = Json::parse(out.str());
    // Numbers compare by value whatever their JSON type, so a printed 250 would match as well as
    // 250.0.
    EXPECT_EQ(level["bossMaxHealth"], 250.0);
    EXPECT_EQ(level["bossScripts"]["object_type_B"], "ice_cage");
    EXPECT_EQ(level["LIST_INDEX_BLOCKER"][1], Json::parse(R"({"row": 6, "col": 4})"));
}

TEST(LevelTool, RefusedOrMissingFilesReturn2WithTheReason) {
    // The folder's own name shows in one of the messages, so it sits inside a unique one.
    const tbtest::TempDir root;
    const std::filesystem::path dir = root.Path("tangberry_h1_tool");
    std::filesystem::create_directories(dir);
    const std::filesystem::path broken = dir / "MapTangberry12.json";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // tool reads it. The width is the string "9", which the reader must not turn into a number.
    std::ofstream(broken) << "{\"data\": {\"level\": [{\"width\": \"9\"}]}}";

    struct Case {
        std::string path;
        std::string error;
    };
    // One case each for a file with bad content, a path with nothing there and a path that is a
    // folder. The message starts with the last part of the path without its extension, so
    // MapTangberry12.json gives "level MapTangberry12".
    const Case cases[] = {
        {broken.string(), "level MapTangberry12: \"width\" must be an integer\n"},
        {(dir / "MapTangberry99.json").string(), "level MapTangberry99: cannot read " +
                                                     (dir / "MapTangberry99.json").string() +
                                                     ": no such file\n"},
        {dir.string(), "level tangberry_h1_tool: cannot read " + dir.string() + ": not a file\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunLevelTool(c.path, out, err), 2) << c.path;
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), c.error);
    }
}

}  // namespace
