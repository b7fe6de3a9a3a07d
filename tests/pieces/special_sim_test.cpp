// Special pieces through the headless driver: the long effects show as `busy` in the dumps while
// they run, and the turn ends only after them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "special_board.h"
#include "tools/sim.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::vector<Json> Play(const std::string& level, const std::string& script) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tangberry_special_") + info->name() + ".json";
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path file = fs::temp_directory_path() / name;
    std::ofstream(file, std::ios::binary) << level;
    std::istringstream in(script);
    std::ostringstream out, err;
    const int status = RunSimCommand({"--level", file.string()}, in, out, err);
    fs::remove(file);
    EXPECT_EQ(status, 0) << err.str();
    std::vector<Json> dumps;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) dumps.push_back(Json::parse(line));
    return dumps;
}

// The pair at (3,2) and (4,2) of a board without lines; the oranges are elsewhere at (0,4) (6,4)
// (2,3) (0,1) (6,1) (2,0).
std::string PairLevel(const std::string& left, const std::string& right) {
    static const char* kColors[] = {"B", "G", "O", "P", "R", "Y"};
    std::vector<std::string> rows;
    for (int r = 4; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < 7; ++c) {
            std::string token = kColors[(c + 2 * r) % 6];
            if (r == 2 && c == 3) token = left;
            if (r == 2 && c == 4) token = right;
            line += (line.empty() ? "" : " ") + token;
        }
        rows.push_back(line);
    }
    return special_board::Level(rows);
}

struct LongEffect {
    const char* name;
    const char* left;
    const char* right;
    float lasts;  // seconds from the swap's hand-on (0.19 s after it starts) to its end
};

class SpecialSimTest : public ::testing::TestWithParam<LongEffect> {};

const LongEffect kLongEffects[] = {
    {"MagnetWithPlain", "Gm", "O", 0.8f},
    {"RainbowWithPlain", "Gw", "O", 0.5f},
    {"MagnetWithBomb", "Gm", "Ob", 1.1f},
    // The sweep ends at 0.8 s, then the rainbow's own pull runs 0.8 s more.
    {"RainbowWithCrossBreaker", "Gw", "Ox", 1.6f},
};

TEST_P(SpecialSimTest, BusyWhileItRunsAndTheTurnEndsAfterIt) {
    const LongEffect& e = GetParam();
    // Dumps: just after the hand-on, shortly before the end, and at rest.
    std::ostringstream script;
    script << "swap 3 2 right\nwait 0.2\ndump\nwait " << (e.lasts - 0.2f - 0.05f)
           << "\ndump\nrest\ndump\n";
    const std::vector<Json> dumps = Play(PairLevel(e.left, e.right), script.str());
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_GE(dumps[0]["busy"].get<int>(), 1);
    EXPECT_GE(dumps[1]["busy"].get<int>(), 1) << "still running just before its end";
    EXPECT_FALSE(dumps[1]["processing"].get<bool>() && dumps[1]["busy"].get<int>() == 0);
    EXPECT_EQ(dumps[2]["busy"].get<int>(), 0);
    EXPECT_FALSE(dumps[2]["processing"].get<bool>()) << "the turn has ended";
    EXPECT_EQ(dumps[2]["moves"].get<int>(), 19) << "the swap took one move";
    EXPECT_GT(dumps[2]["score"].get<int>(), dumps[0]["score"].get<int>());
    // The turn cannot end before the effect does.
    EXPECT_GE(dumps[2]["time"].get<double>() - dumps[0]["time"].get<double>(), e.lasts - 0.2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialSimTest, ::testing::ValuesIn(kLongEffects),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The two shipped levels that start with special pieces on the board, and a pair on each that
// combines when swapped.
struct ShippedSpecials {
    int level;
    size_t specials;
    const char* swap;
};

class SpecialShippedLevelTest : public ::testing::TestWithParam<ShippedSpecials> {};

TEST_P(SpecialShippedLevelTest, StartsWithItsSpecialsAndAPairCombines) {
    const ShippedSpecials& s = GetParam();
    const fs::path file = fs::path(TANGBERRY_SOURCE_ASSETS) / "levels" /
                          ("MapTangberry" + std::to_string(s.level) + ".json");
    std::ifstream in(file, std::ios::binary);
    const std::string level((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(level.empty()) << file;
    const std::vector<Json> dumps = Play(level, std::string("dump\n") + s.swap + "\nrest\ndump\n");
    ASSERT_EQ(dumps.size(), 2u);
    size_t specials = 0;
    for (const Json& cell : dumps[0]["cells"]) {
        if (cell["tile"].is_null()) continue;
        const std::string type = cell["tile"]["type"];
        specials += type != "match_object" && type != "candy";
    }
    EXPECT_EQ(specials, s.specials);
    EXPECT_EQ(dumps[1]["moves"].get<int>(), dumps[0]["moves"].get<int>() - 1);
    // Two specials together score far more than any plain match.
    EXPECT_GT(dumps[1]["score"].get<int>() - dumps[0]["score"].get<int>(), 300);
}

const ShippedSpecials kShipped[] = {
    {13, 8, "swap 0 0 right"},   // a row and a column breaker: a cross
    {14, 12, "swap 5 1 right"},  // a bomb and a row breaker: three rows
};

INSTANTIATE_TEST_SUITE_P(Levels, SpecialShippedLevelTest, ::testing::ValuesIn(kShipped),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

}  // namespace
