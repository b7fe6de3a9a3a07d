// Special pieces through the headless driver: the long effects show as `busy` in the dumps while
// they run, and the turn ends only after them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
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
