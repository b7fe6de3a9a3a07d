#pragma once
// The game in a window: SDL set-up, the frame loop at 60 frames a second, touch and mouse input,
// sound, and the screenshot mode that runs a fixed number of frames without a display.
#include <cstdint>
#include <optional>
#include <string>

namespace tb::app {

struct WindowOptions {
    std::string assetsDir;  // empty: found the usual way
    std::string prefsPath;  // ":memory:" for a run that saves nothing
    // The seed of the random numbers; without one every level opened draws a fresh seed, so
    // levels that share a layout do not start with the same pieces every time.
    std::optional<uint64_t> seed;
    std::optional<std::string> screenshot;  // PNG to write after `frames` frames
    int frames = 120;
    int width = 540;
    int height = 960;
    // Open the gameplay screen of this level directly instead of the start-up scene.
    std::optional<int> level;
    // Start in this scene ("Loading", "Home", "MapLevel", "GamePlay") instead.
    std::optional<std::string> scene;
    // Play this document as that level's (level 1 when no number is given).
    std::optional<std::string> levelDocument;
    // In screenshot mode: a swap made by touch at a given frame, so that a picture can show a
    // move in progress (column, row, and the neighbour's direction as a step).
    struct Swap {
        int column = 0;
        int row = 0;
        int stepColumn = 0;
        int stepRow = 0;
        int frame = 150;
    };
    std::optional<Swap> swap;
    // In screenshot mode: a button pressed by name at a given frame (a level on the map, Play).
    struct Press {
        std::string name;
        int frame = 30;
    };
    std::optional<Press> press;
    // Record the game to this file for `tangberry replay`. A recorded game runs on a fixed step
    // of 1/60 s a frame and its wall clock on game time, so that the replay meets every touch in
    // the frame it came in. The record is written without its final state (see SealRecord).
    std::optional<std::string> record;
    // The wall clock at the start, in seconds since 1970 (the system's time when not given).
    std::optional<int64_t> now;
};

// Runs the game until the window is closed or the back key quits (0), or, with a screenshot
// asked, runs the frames at a fixed 1/60 s, writes the last one and returns 0 (1 when the
// picture could not be made). 1 when SDL cannot start.
int RunWindow(const WindowOptions& options, const char* argv0);

// True when the environment offers no display to open a window on.
bool NoDisplay();

}  // namespace tb::app
