// The level map's file: what it must hold, the messages for a damaged one, and the shipped map
// against the shipped levels.
#include "shell/map_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "platform/resources.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Feeds JSON text to ParseMapFile and checks both outcomes: a map whose levels keep the file's
// order, or an empty result with the reason in the error string. The refusal cases pair a damaged
// text with a fragment of its message. The last test parses the real map.json and compares it in
// both directions with the level files beside it. The parser lets an unknown mode through; telling
// known modes apart is left to IsKnownMapMode, which the last test applies to the shipped entries.
TEST(MapFile, ReadsTheLevelsInOrderAndKeepsAnUnknownMode) {
    std::string error;
    auto map = ParseMapFile(R"({"data": {"level": [{"numericId": 1, "mode": "boss_battle"},
                                                   {"numericId": 2, "mode": "picnic"}]}})",
                            &error);
    ASSERT_TRUE(map) << error;
    ASSERT_EQ(map->levels.size(), 2u);
    EXPECT_EQ(map->levels[0].numericId, 1);
    EXPECT_EQ(map->levels[0].mode, "boss_battle");
    EXPECT_EQ(map->levels[1].mode, "picnic");
    EXPECT_FALSE(IsKnownMapMode("picnic"));
    EXPECT_TRUE(IsKnownMapMode("clear_juice"));
}

TEST(MapFile, ADamagedFileIsRefusedWithAMessageThatSaysWhere) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Messages count entries from 1, so the lone bad element at index 0 is "level entry 1". The
    // numericIds 1 and 3 are refused at entry 2, where 2 was due, so a gap in the numbering is an
    // error.
    const Case cases[] = {
        {"{\"data\": {\"level\": [", "not valid JSON"},
        {"[]", "\"data\" object"},
        // A number beyond any double stops the parser another way than a syntax error does.
        {R"({"data": {"level": [{"numericId": 1e999, "mode": "popsicle"}]}})", "number too large"},
        {R"({"data": {"levels": []}})", "\"level\" array"},
        {R"({"data": {"level": []}})", "no level"},
        {R"({"data": {"level": [7]}})", "level entry 1 is not an object"},
        {R"({"data": {"level": [{"mode": "popsicle"}]}})", "level entry 1 needs"},
        {R"({"data": {"level": [{"numericId": "1", "mode": "popsicle"}]}})",
         "whole-number \"numericId\""},
        {R"({"data": {"level": [{"numericId": 1, "mode": "popsicle"},
                                {"numericId": 3, "mode": "popsicle"}]}})",
         "level entry 2 has \"numericId\" 3"},
        {R"({"data": {"level": [{"numericId": 1, "mode": 4}]}})", "\"mode\" text"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseMapFile(c.text, &error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.says)) << c.text;
    }
}

// Every shipped level is on the map with the mode its own file gives, and the map lists no
// level that has no file.
TEST(MapFile, TheShippedMapListsEveryShippedLevelWithItsMode) {
    const fs::path assets = tb::Resources::FindAssetsDir("", nullptr);
    ASSERT_FALSE(assets.empty());
    std::ifstream file(assets / "map.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    auto map = ParseMapFile(text.str(), &error);
    ASSERT_TRUE(map) << error;

    std::map<int, std::string> shipped;
    // regex_match needs the whole file name to fit, so "MapTangberry12.json" yields 12 from its
    // group, while a name with anything before or after is skipped.
    const std::regex name("MapTangberry([0-9]+)\\.json");
    for (const auto& entry : fs::directory_iterator(assets / "levels")) {
        std::smatch match;
        const std::string leaf = entry.path().filename().string();
        if (!std::regex_match(leaf, match, name)) continue;
        std::ifstream level(entry.path());
        auto doc = nlohmann::json::parse(level);
        // A level file without a mode is recorded as empty text and still takes part in the
        // comparison below.
        shipped[std::stoi(match[1])] = doc["data"]["level"][0].value("mode", "");
    }
    // With nothing collected, the loop over the level files would pass without checking anything.
    ASSERT_FALSE(shipped.empty());
    for (const auto& [number, mode] : shipped) {
        // This has to stop the test, because the next check indexes with number - 1: level 5 sits
        // at index 4, and a number above the size would read past the end.
        ASSERT_LE(number, static_cast<int>(map->levels.size()))
            << "level " << number << " has a file but is not on the map";
        EXPECT_EQ(map->levels[static_cast<size_t>(number - 1)].mode, mode) << "level " << number;
    }
    // The reverse direction: the loop above cannot notice a map entry whose level file is absent.
    for (const MapLevelEntry& entry : map->levels) {
        EXPECT_TRUE(shipped.count(entry.numericId))
            << "the map lists level " << entry.numericId << ", which has no file";
        EXPECT_TRUE(IsKnownMapMode(entry.mode)) << "level " << entry.numericId;
    }
}

}  // namespace
