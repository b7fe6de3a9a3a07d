#pragma once
// The commands of the game binary that need no window, display or sound device. The headless
// program runs them itself and hands everything else (the window, screenshots, pictures, the
// help) to the window program; the window program runs them the same way.
#include <optional>

// Runs the command named by argv[1] when it is one of the headless ones: `sim`, `soak`,
// `check`, `bot`, `replay` without a screenshot, and the plain forms `level FILE` and
// `make-sounds DIR`. Its exit status, or nothing when the command line is not one of these.
std::optional<int> RunHeadlessCommand(int argc, char** argv);
