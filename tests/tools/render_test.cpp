// The level pictures, made by the game binary without a display.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

struct Result {
    int status = -1;
    std::string output;
};

Result Render(const std::string& arguments, const tbtest::TempDir& dir) {
    const auto log = dir.Path("render.log");
    // The display and audio drivers SDL loads keep a few allocations until the process ends;
    // the game's own memory is checked in-process by the other tests.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy '") +
                                TANGBERRY_BINARY + "' render --assets '" + TANGBERRY_SOURCE_ASSETS +
                                "' " + arguments + " > '" + log.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Width and height from a PNG's header chunk; 0 x 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0 || png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&](std::size_t at) {
        uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(png[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

// A level with portals, ice and popsicles, at the size asked for; the same level twice gives the
// same picture, another level another one.
TEST(Render, DrawsALevelsStartBoardAtTheSizeAsked) {
    tbtest::TempDir dir("render");
    const auto first = dir.Path("first.png");
    const auto again = dir.Path("again.png");
    const auto other = dir.Path("other.png");
    ASSERT_EQ(Render("42 --out '" + first.string() + "' --size 270x480", dir).status, 0);
    ASSERT_EQ(Render(std::string(TANGBERRY_SOURCE_ASSETS) + "/levels/MapTangberry42.json --out '" +
                         again.string() + "' --size 270x480",
                     dir)
                  .status,
              0);
    ASSERT_EQ(Render("40 --out '" + other.string() + "' --size 270x480", dir).status, 0);
    const std::string picture = Bytes(first);
    EXPECT_EQ(PngSize(picture), std::make_pair(270u, 480u));
    EXPECT_TRUE(picture == Bytes(again));
    EXPECT_FALSE(picture == Bytes(other));
}

TEST(Render, RefusesWhatItCannotDraw) {
    tbtest::TempDir dir("render");
    const auto broken = dir.Write("MapTangberry3.json", "{\"data\": {}}");
    const auto out = dir.Path("out.png");
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {"'" + broken.string() + "' --out '" + out.string() + "'", "\"data\" has no \"level\""},
        {"'" + dir.Path("none.json").string() + "' --out '" + out.string() + "'", "cannot read"},
        {"1 --out '" + out.string() + "' --size 10x10", "--size needs WxH"},
        {"1", "usage"},
        {"1 --out '" + dir.Path("no/such/folder/x.png").string() + "'", "could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Result result = Render(c.arguments, dir);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
