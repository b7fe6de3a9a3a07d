// Entry point of the game binary. The headless commands (the driver, the checker, the bot, the
// soak, a replay without a picture, `level`, `make-sounds`) run here, in a program that loads
// no display, picture, font or sound library, so that a tool starts in a few milliseconds. The
// window, screenshots, pictures and the help are the window program's: it is started in this
// process's place, with the same arguments, from the folder this binary is in.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>

#include "tools/tools.h"

namespace {

// The window program's file name, beside this binary.
constexpr const char* kWindowProgram = "tangberry-window";

int StartWindowProgram(char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::cerr << "tangberry: cannot find this program's own folder: " << ec.message() << "\n";
        return 1;
    }
    const std::string window = (self.parent_path() / kWindowProgram).string();
    // argv[0] stays as it was given, so that the window program names itself as this binary
    // in its messages and finds the assets the same way.
    execv(window.c_str(), argv);
    std::cerr << "tangberry: cannot start the window program " << window << ": "
              << std::strerror(errno) << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::optional<int> status = RunHeadlessCommand(argc, argv)) return *status;
    return StartWindowProgram(argv);
}
