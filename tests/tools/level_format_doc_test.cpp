// The example level of the designers' guide must stay a level the game plays: the checker finds
// nothing wrong with it, so a reader change that breaks the documented format shows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "tools/check.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first ```json block of a Markdown text, or nothing when there is none.
std::string FirstJsonBlock(const std::string& markdown) {
    const std::string open = "```json\n";
    const std::size_t start = markdown.find(open);
    if (start == std::string::npos) return {};
    const std::size_t body = start + open.size();
    const std::size_t end = markdown.find("```", body);
    return end == std::string::npos ? std::string() : markdown.substr(body, end - body);
}

TEST(LevelFormatGuide, ItsExampleLevelPassesTheChecker) {
    const std::filesystem::path guide =
        std::filesystem::path(TANGBERRY_SOURCE_ASSETS).parent_path() / "docs" / "level-format.md";
    const std::string example = FirstJsonBlock(ReadFile(guide));
    ASSERT_FALSE(example.empty()) << guide << " has no example level";

    tbtest::TempDir dir("guide");
    const auto file = dir.Write("MapTangberry1.json", example);
    std::ostringstream out, err;
    EXPECT_EQ(RunCheckCommand({file.string()}, out, err), 0) << out.str() << err.str();
    EXPECT_EQ(out.str(), "") << "the example should draw no warning either";
}

}  // namespace
