// A level that the reader refuses never opens an empty board: the tools and the game's command
// line say why and exit with status 2, and inside the game the player is told on screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/temp_dir.h"
#include "tools/game_session.h"
#include "tools/level_tool.h"
#include "tools/sim.h"

namespace {

namespace fs = std::filesystem;

// Deep enough to overflow the stack of a parser or a copy that recurses.
std::string DeepDocument() {
    // As many brackets close as open, so the text is well formed and its depth is the only thing
    // to refuse.
    constexpr size_t kDepth = 70000;
    return R"({"data": {"level": [{"x": )" + std::string(kDepth, '[') + std::string(kDepth, ']') +
           R"(, "a": 1, "b": 2}]}})";
}

// Shared by the three checks below, so that each way in must give the same reason.
const char* const kDeepProblem = "the document nests arrays and objects more than 32 deep";

// The status starts at -1, which no test expects, so a run that never finished cannot pass for a
// result.
struct RunResult {
    int status = -1;
    std::string output;
};

// Runs the built game through the shell and returns its exit status with both output streams in
// one text. The arguments are pasted in as they are, so callers put quotes round their own paths.
// Each run overwrites the log, so one folder can serve several runs in turn.
RunResult RunGame(const tbtest::TempDir& dir, const std::string& arguments) {
    const fs::path log = dir.Path("output.txt");
    const std::string command = std::string(
                                    "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen "
                                    "SDL_AUDIODRIVER=dummy '") +
                                TANGBERRY_BINARY + "' " + arguments + " > '" + log.string() +
                                "' 2>&1";
    // std::system returns a wait status, not the exit code, so the code has to be unpacked with
    // the macros. Anything but a normal exit becomes -1.
    const int raw = std::system(command.c_str());
    RunResult run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST(RefusedLevel, DeepDocumentIsRefusedByEveryWayIn) {
    const tbtest::TempDir dir;
    const fs::path level = dir.Write("deep.json", DeepDocument());

    std::ostringstream out, err;
    EXPECT_EQ(RunLevelTool(level.string(), out, err), 2);
    EXPECT_EQ(out.str(), "");
    // rfind with position 0 tests for a prefix: the message has to begin with the level's name,
    // "deep" from deep.json, and the reason, while more text may follow.
    EXPECT_EQ(err.str().rfind(std::string("level deep: ") + kDeepProblem, 0), 0u) << err.str();

    // The script asks for a dump, so an empty output shows that the simulator stopped before
    // running its first command.
    std::istringstream script("dump\n");
    std::ostringstream simOut, simErr;
    EXPECT_EQ(RunSimCommand({"--level", level.string()}, script, simOut, simErr), 2);
    EXPECT_EQ(simOut.str(), "");
    EXPECT_NE(simErr.str().find(kDeepProblem), std::string::npos) << simErr.str();

    // The game names the file and exits before any window or picture.
    const fs::path picture = dir.Path("shot.png");
    const RunResult run = RunGame(dir, "--level-file '" + level.string() + "' --screenshot '" +
                                           picture.string() + "' --prefs :memory:");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("tangberry: level " + level.string() + ": " + kDeepProblem),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(picture));
}

TEST(RefusedLevel, TheGameRefusesALevelItCannotPlayOrFind) {
    const tbtest::TempDir dir;
    // Well-formed JSON with a size but no mode, so it is refused for what the level lacks and not
    // for its syntax.
    const fs::path level =
        dir.Write("plain.json", R"({"data": {"level": [{"width": 7, "height": 7}]}})");
    const fs::path picture = dir.Path("shot.png");
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--level-file '" + level.string() + "'",
         "tangberry: level " + level.string() + ": the level has no \"mode\""},
        {"--level 999", "tangberry: there is no level 999 (no MapTangberry999 among the levels)"},
    };
    // Both cases name the same picture file. Neither may create it, so it is checked after each
    // run, while the trace still tells which arguments were used.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run =
            RunGame(dir, c.arguments + " --screenshot '" + picture.string() + "' --prefs :memory:");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(picture));
    }
}

// Reached from the game's own flow (the map, or the next level of a win), a refused level shows
// the reason and a way home instead of an empty board.
TEST(RefusedLevel, InsideTheGameThePlayerIsToldWhyAndGoesHome) {
    // The mode and the limit are given, which leaves the missing colours as the reason reported.
    // The level comes as text with no number set, and the message still calls it MapTangberry1.
    SessionOptions options;
    options.levelDocument =
        R"({"data": {"level": [{"width": 7, "height": 7, "mode": "order_fulfillment", "limit": [{"value": 20}]}]}})";
    GameSession session(options);
    std::string error;
    ASSERT_FALSE(session.Open(&error));
    EXPECT_EQ(error,
              "level MapTangberry1: the level has no \"colors\"; it needs the weights of at "
              "least 3 colours");

    // A failed Open does not end the session: the engine still runs frames and has an active
    // scene, which is where the notice is shown.
    session.Frame();
    tb::Scene* scene = session.engine().scenes().Active();
    ASSERT_NE(scene, nullptr);
    tb::Node* panel = scene->root().Find("GamePlayRoot/LevelRefused/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->ActiveInHierarchy());
    std::string shown;
    // The notice is spread over seven text nodes, Line1 to Line7. Joining the filled ones with
    // single spaces must give the error back, so a word lost or cut at a line break would show as
    // a difference.
    for (int i = 1; i <= 7; ++i) {
        const std::string& line = panel->Find("Line" + std::to_string(i))->text->text;
        if (!line.empty()) shown += (shown.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(shown, error);
    // No board was built to play on.
    EXPECT_EQ(scene->root().Find("GamePlayRoot/Board/GridContainer")->ChildCount(), 0u);

    std::vector<tb::Button*> buttons = tb::PressableButtons(scene->root());
    // The button is found by its buttonName among those that can be pressed now, so a home button
    // that is present but cannot be pressed fails the test.
    auto home = std::find_if(buttons.begin(), buttons.end(),
                             [](tb::Button* b) { return b->buttonName == "home"; });
    ASSERT_NE(home, buttons.end());
    ASSERT_TRUE((*home)->Press());
    // The change of scene takes effect as frames run, not inside Press. The active scene is then
    // fetched anew, because `scene` points to the level being left.
    session.Frames(2);
    ASSERT_NE(session.engine().scenes().Active(), nullptr);
    EXPECT_EQ(session.engine().scenes().Active()->name(), GameConstants::LEVEL_SELECT_SCENE_NAME);
}

// A level that can be played shows no such notice.
TEST(RefusedLevel, APlayableLevelShowsNoNotice) {
    SessionOptions options;
    options.level = 2;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    tb::Scene* scene = session.engine().scenes().Active();
    // The panel exists in a playable level too and is only switched off, so its own flag is
    // checked, not whether the node can be found.
    EXPECT_FALSE(scene->root().Find("GamePlayRoot/LevelRefused/Panel")->activeSelf());
}

}  // namespace
