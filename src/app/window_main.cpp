// Entry point of the window program: the game in a window by default, its screenshots, and
// every tool named as the first argument. The game binary runs the headless tools itself and
// starts this program for the rest, with the same arguments (see main.cpp). Each subcommand has
// its own small function; the options of the game itself live on the root.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/offscreen_picture.h"
#include "app/render.h"
#include "app/window.h"
#include "board/read_json.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/wall_clock.h"
#include "shell/level_map.h"
#include "tools/level_tool.h"
#include "tools/replay.h"
#include "tools/sound_bank.h"
#include "tools/tools.h"

namespace {

// Exit status for a command line that cannot be used.
constexpr int kUsageError = 2;

// The replay draws its screenshot through an offscreen picture made on its engine.
int RunReplay(int argc, char** argv) {
    // Skips the program name and the word "replay". main has already checked that argc is at least
    // 2, so the range is valid and simply empty when nothing follows.
    std::vector<std::string> args(argv + 2, argv + argc);
    // The hooks below hold this picture and the flag by reference, so both must outlive the
    // RunReplayCommand call that uses them.
    std::unique_ptr<tb::app::OffscreenPicture> picture;
    bool written = false;
    ReplayPictures pictures;
    pictures.start = [&](tb::Engine&, const std::string& file) -> ReplayFrameHook {
        // `file` is copied because the hook is kept and called after `start` has returned, when
        // its reference parameter may no longer be good.
        return [&, file](tb::Engine& engine, int64_t frame, bool last) {
            // A negative frame marks the end of the replay. The result is read before the picture
            // is dropped, since Written() needs it; if no picture was ever made, the result is
            // false.
            if (frame < 0) {
                written = picture && picture->Written();
                picture.reset();
                return;
            }
            // Made on the first frame rather than in `start`, and on the engine handed to the
            // hook. Later frames reuse it.
            if (!picture) picture = std::make_unique<tb::app::OffscreenPicture>(engine, 540, 960);
            // The request has to come before the last frame is drawn, because it applies to the
            // next one.
            if (last && picture->ok()) picture->CaptureNextFrame(file);
        };
    };
    pictures.written = [&] { return written; };
    return RunReplayCommand(args, std::cout, std::cerr, pictures);
}

int RunMakeSounds(const std::string& dir) {
    return WriteSoundBank(dir, std::cerr);
}

// "WxH" with both sides between 16 and 8192 pixels.
std::optional<std::pair<int, int>> ParseSize(const std::string& text) {
    // For "540x960" x is 3, giving "540" and "960". "x960" and "540x" are refused here; in "1x2x3"
    // the height part becomes "2x3", which the digit check below refuses.
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    auto number = [](const std::string& part) -> std::optional<int> {
        // Five digits at most keep the value at 99999 or less, so std::stoi cannot overflow and
        // throw. Signs and spaces are refused too.
        if (part.empty() || part.size() > 5 ||
            part.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoi(part);
    };
    auto w = number(text.substr(0, x));
    auto h = number(text.substr(x + 1));
    if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192) return std::nullopt;
    return std::make_pair(*w, *h);
}

// A level named on the command line is read before any window opens, so that one that cannot
// be played is reported (naming the file) instead of opening an empty board. 0 when it can.
int CheckLevelToOpen(const tb::app::WindowOptions& window, const std::string& file,
                     const char* argv0) {
    // The same default as in RunWindow, so the level checked here is the one that will be opened.
    const int number = window.level.value_or(1);
    const std::string resource = "MapTangberry" + std::to_string(number);
    // A document given on the command line takes the place of the numbered level, and the assets
    // are then not searched at all.
    std::optional<std::string> text = window.levelDocument;
    if (!text) {
        const tb::Resources resources(tb::Resources::FindAssetsDir(window.assetsDir, argv0));
        text = resources.LoadText(resource);
        if (!text) {
            std::cerr << "tangberry: there is no level " << number << " (no " << resource
                      << " among the levels)\n";
            return kUsageError;
        }
    }
    const LevelReadResult read = ReadJson::ReadDataJson(*text, 0, file.empty() ? resource : file);
    if (!read.ok) {
        std::cerr << "tangberry: " << read.error << "\n";
        return kUsageError;
    }
    return 0;
}

}  // namespace

// Tools named as the first argument are tried before the option parser exists, and the first that
// takes the command line decides the exit status. Otherwise the options are parsed, checked and
// gathered into WindowOptions, and the game runs last.
int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "replay") return RunReplay(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "render")
        return tb::app::RunRenderCommand({argv + 2, argv + argc}, std::cerr);
    // The test is for a value being present, not for its being nonzero: a tool that succeeded with
    // 0 also ends the program here.
    if (std::optional<int> status = RunHeadlessCommand(argc, argv)) return *status;

    CLI::App app{"Tangberry, a match-3 puzzle game of fruit, juice and sweets"};
    app.require_subcommand(0, 1);

    // Some options write straight into this struct. The others land in plain locals and are moved
    // over after parsing, where an empty string or 0 means the option was not given.
    tb::app::WindowOptions window;
    std::string prefs;
    std::string screenshot;
    std::string size = "540x960";
    app.add_option("--assets", window.assetsDir, "Folder with the game's assets")
        ->check(CLI::ExistingDirectory);
    app.add_option("--prefs", prefs, "Saved preferences file (\":memory:\" saves nothing)");
    // Stays empty unless given, which is how RunWindow knows to draw a fresh seed for every level.
    app.add_option("--seed", window.seed,
                   "Seed of the random numbers (default: a fresh one for every level)");
    std::string now;
    app.add_option("--now", now, "The wall clock at the start, ISO 8601 (default: the system's)");
    app.add_option("--screenshot", screenshot,
                   "Run without a display and save the last frame as PNG");
    std::string recordFile;
    app.add_option("--record", recordFile,
                   "Record the game to this file for `tangberry replay` (saves no progress)");
    app.add_option("--frames", window.frames, "Frames to run before the screenshot")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--size", size, "Window size, WxH")
        ->check(
            [](const std::string& value) -> std::string {
                // CLI11 reads an empty string as acceptance and anything else as the error to
                // show.
                return ParseSize(value) ? std::string() : "expected WxH, each from 16 to 8192";
            },
            "WxH");

    std::string logLevel = "warn";
    app.add_option("--log", logLevel, "How much the log shows on stderr")
        ->check(CLI::IsMember({"off", "error", "warn", "info", "debug"}));

    // 0 can stand for "no level" because the range check starts at 1.
    int levelNumber = 0;
    std::string levelDocumentFile;
    app.add_option("--level", levelNumber, "Open the gameplay screen of this level")
        ->check(CLI::Range(1, 100000));
    app.add_option("--level-file", levelDocumentFile,
                   "Play this level document (as level --level, default 1)")
        ->check(CLI::ExistingFile);

    std::string scene;
    app.add_option("--scene", scene, "Start in this scene (default: Loading)")
        ->check(CLI::IsMember({"Loading", "Home", "MapLevel", "GamePlay"}));
    bool allLevels = false;
    app.add_flag("--all-levels", allLevels,
                 "Every level on the map can be opened; nothing is saved for it");

    std::string pressName;
    int pressFrame = 30;
    app.add_option("--press", pressName,
                   "With --screenshot: press the button of this name at frame --press-frame");
    app.add_option("--press-frame", pressFrame, "Frame of the --press (default 30)")
        ->check(CLI::Range(0, 1000000));

    std::vector<std::string> swapWords;
    int swapFrame = 150;
    app.add_option("--swap", swapWords,
                   "With --screenshot: swap the cell at COLUMN ROW with its neighbour "
                   "(up|down|left|right) by touch at frame --swap-frame")
        ->expected(3);
    app.add_option("--swap-frame", swapFrame, "Frame of the --swap (default 150)")
        ->check(CLI::Range(0, 1000000));

    CLI::App* level = app.add_subcommand("level", "Read a level file and print the loaded level");
    std::string levelFile;
    level->add_option("FILE", levelFile, "Level file (JSON)")->required();

    // These entries hold only a name and a description, which lists them in --help. "replay" and
    // "render" as first argument have already returned above.
    app.add_subcommand("sim", "Play a level headless from a script (see README)");
    app.add_subcommand("soak", "Play levels headless with random moves, checking every turn");
    app.add_subcommand("check", "Check level files and report every problem (see README)");
    app.add_subcommand("render", "Draw a level's start board to a PNG, without a display");
    app.add_subcommand("replay", "Play a recorded game back headless and print its final dump");
    app.add_subcommand("bot", "Play levels headless many times and report how hard they are");

    CLI::App* makeSounds =
        app.add_subcommand("make-sounds", "Write the synthesised sound effects as WAV files");
    std::string soundsDir;
    makeSounds->add_option("DIR", soundsDir, "Folder to write into")->required();

    try {
        // Asking for help also arrives as an exception. Both help types derive from ParseError, so
        // they must be caught first to keep their own exit status.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Called for the message it prints; its return value is dropped so that every bad command
        // line ends with the same status.
        app.exit(e);
        return kUsageError;
    }

    tb::log::setConsoleLevel(logLevel);
    // A subcommand converts to true once it has been parsed.
    if (*level) return RunLevelTool(levelFile, std::cout, std::cerr);
    if (*makeSounds) return RunMakeSounds(soundsDir);

    if (!swapWords.empty()) {
        tb::app::WindowOptions::Swap swap;
        // The touch takes three frames: with 150 it presses at 150, slides at 151 and lets go at
        // 152, so --frames must be at least 153 to contain all of it.
        swap.frame = swapFrame;
        // Index 2 exists because the option accepts exactly three words.
        const std::string& dir = swapWords[2];
        try {
            swap.column = std::stoi(swapWords[0]);
            swap.row = std::stoi(swapWords[1]);
        } catch (...) {
            std::cerr << "tangberry: --swap needs COLUMN ROW DIRECTION\n";
            return kUsageError;
        }
        // Rows count upwards: "3 4 up" slides from column 3, row 4 to column 3, row 5.
        if (dir == "up")
            swap.stepRow = 1;
        else if (dir == "down")
            swap.stepRow = -1;
        else if (dir == "left")
            swap.stepColumn = -1;
        else if (dir == "right")
            swap.stepColumn = 1;
        else {
            std::cerr << "tangberry: unknown direction '" << dir << "'\n";
            return kUsageError;
        }
        window.swap = swap;
    }

    if (!now.empty()) {
        window.now = tb::ParseIso8601(now);
        if (!window.now) {
            std::cerr
                << "tangberry: --now needs a date and time such as 2026-12-24T10:00:00Z, not '"
                << now << "'\n";
            return kUsageError;
        }
    }
    // When both are given, the level wins over --scene, since RunWindow looks at the scene only
    // without a level or document.
    if (levelNumber > 0) window.level = levelNumber;
    if (!scene.empty()) window.scene = scene;
    // The name is not checked here. If no such button can be pressed at that frame, the run logs a
    // warning and goes on, whereas an impossible swap stops it with status 2.
    if (!pressName.empty()) window.press = tb::app::WindowOptions::Press{pressName, pressFrame};
    SizeScroll::openAllLevels = allLevels;
    if (!levelDocumentFile.empty()) {
        std::ifstream file(levelDocumentFile, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // A file that could not be opened leaves its stream failed. An empty file passes this test
        // and goes on to CheckLevelToOpen as an empty document.
        if (!file) {
            std::cerr << "tangberry: cannot read " << levelDocumentFile << "\n";
            return kUsageError;
        }
        window.levelDocument = text.str();
    }
    // Must follow the assignments above, as the check reads the level number and the document from
    // `window`.
    if (window.level || window.levelDocument) {
        if (const int status = CheckLevelToOpen(window, levelDocumentFile, argv[0])) return status;
    }

    // Dereferenced without a test because `size` is either the valid default or a value the
    // option's check accepted.
    auto [w, h] = *ParseSize(size);
    window.width = w;
    window.height = h;
    window.prefsPath = prefs.empty() ? tb::Preferences::DefaultPath().string() : prefs;
    if (!recordFile.empty()) {
        // A replay starts from no saved progress, so the recorded game must too.
        window.record = recordFile;
        // Replaces even a path given with --prefs, so this must stay after the assignment above.
        window.prefsPath = ":memory:";
    }
    if (!screenshot.empty()) {
        window.screenshot = screenshot;
    } else if (tb::app::NoDisplay()) {
        // Without a display there is no window to play in: show what the game looks like.
        window.screenshot = "tangberry.png";
        std::cerr << "tangberry: no display; writing a screenshot to tangberry.png instead\n";
    }
    const int status = tb::app::RunWindow(window, argv[0]);
    // Sealing waits until RunWindow has returned, when its engine is destroyed. After a failed run
    // the record is left without its final state.
    if (status == 0 && window.record) {
        // The window's own state is not dumped: the record's final state is that of its replay.
        std::string error;
        if (!SealRecord(*window.record, &error)) {
            std::cerr << "tangberry: " << error << "\n";
            return 1;
        }
    }
    return status;
}
