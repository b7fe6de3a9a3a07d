// The game binary runs its headless commands without loading the window's libraries, and hands
// every other command line to the window program beside it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tbtest::TempDir;

struct Outcome {
    int status = -1;
    std::string output;  // standard output and error together
};

Outcome RunGame(const TempDir& dir, const std::string& binary, const std::string& arguments,
                const std::string& environment = "") {
    const fs::path log = dir.path() / "output.txt";
    const std::string command = environment + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                binary + "' " + arguments + " > '" + log.string() + "' 2>&1";
    const int raw = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

const std::string kLevel = std::string(TANGBERRY_SOURCE_ASSETS) + "/levels/MapTangberry1.json";

TEST(GameBinary, HeadlessCommandsLoadNoWindowLibrary) {
    TempDir dir("game-binary");
    const fs::path script = dir.Write("script.txt", "dump\n");
    struct Case {
        std::string arguments;
        int status;
    };
    const Case cases[] = {
        {"sim '" + script.string() + "'", 0},
        {"level '" + kLevel + "'", 0},
        {"check '" + kLevel + "'", 0},
        {"sim --no-such-option", 2},
    };
    for (const Case& c : cases) {
        // The dynamic loader names every library it starts.
        const Outcome run = RunGame(dir, TANGBERRY_BINARY, c.arguments, "LD_DEBUG=libs");
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find("calling init"), std::string::npos) << c.arguments;
        EXPECT_EQ(run.output.find("libSDL2"), std::string::npos) << c.arguments;
    }
}

TEST(GameBinary, WindowCommandLinesReachTheWindowProgram) {
    TempDir dir("game-binary");
    // The help is the window program's, naming the game binary as it was started.
    const Outcome help = RunGame(dir, TANGBERRY_BINARY, "--help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find(std::string("Usage: ") + TANGBERRY_BINARY), std::string::npos)
        << help.output;
    // A picture needs the window program's libraries.
    const fs::path picture = dir.path() / "level.png";
    const Outcome render =
        RunGame(dir, TANGBERRY_BINARY, "render '" + kLevel + "' --out '" + picture.string() + "'",
                "LD_DEBUG=libs");
    EXPECT_NE(render.output.find("libSDL2"), std::string::npos) << render.output;
}

TEST(GameBinary, AMissingWindowProgramIsNamed) {
    TempDir dir("game-binary");
    const fs::path alone = dir.path() / "tangberry";
    fs::copy_file(TANGBERRY_BINARY, alone);
    fs::permissions(alone, fs::perms::owner_all);
    const Outcome run = RunGame(dir, alone.string(), "--help");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot start the window program"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("tangberry-window"), std::string::npos) << run.output;
    // The headless commands need nothing beside the binary.
    const fs::path script = dir.Write("script.txt", "dump\n");
    const Outcome sim = RunGame(dir, alone.string(), "sim '" + script.string() + "'");
    EXPECT_EQ(sim.status, 0) << sim.output;
}

}  // namespace
