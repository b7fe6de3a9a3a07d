#include "tools/tools.h"

#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "tools/bot.h"
#include "tools/check.h"
#include "tools/level_tool.h"
#include "tools/replay.h"
#include "tools/sim.h"
#include "tools/soak.h"
#include "tools/sound_bank.h"

namespace {

// A single plain argument after the command: what the root command line would read as its
// one positional value, with no option in the way.
bool OnePlainArgument(int argc, char** argv) {
    return argc == 3 && argv[2][0] != '-' && argv[2][0] != '\0';
}

}  // namespace

std::optional<int> RunHeadlessCommand(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "sim") return RunSimCommand(args, std::cin, std::cout, std::cerr);
    if (command == "soak") return RunSoakCommand(args, std::cout, std::cerr);
    if (command == "check") return RunCheckCommand(args, std::cout, std::cerr);
    // The bot draws its progress bar only for a person watching a terminal.
    if (command == "bot")
        return RunBotCommand(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
    if (command == "replay") {
        // A screenshot of the replay is drawn by the window program.
        for (const std::string& arg : args)
            if (arg == "--screenshot") return std::nullopt;
        return RunReplayCommand(args, std::cout, std::cerr);
    }
    // The root command line's log level, as the window program sets it before these run.
    if (command == "level" && OnePlainArgument(argc, argv)) {
        tb::log::setConsoleLevel("warn");
        return RunLevelTool(argv[2], std::cout, std::cerr);
    }
    if (command == "make-sounds" && OnePlainArgument(argc, argv)) {
        tb::log::setConsoleLevel("warn");
        return WriteSoundBank(argv[2], std::cerr);
    }
    return std::nullopt;
}
