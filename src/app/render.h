#pragma once
// `tangberry render LEVEL --out FILE.png [--size WxH]`: a picture of a level's start board, made
// without a display.
#include <iosfwd>
#include <string>
#include <vector>

namespace tb::app {

// Arguments without the program and subcommand names. LEVEL is a level file or a level number.
// 0 when the picture was written; 2 for a level that cannot be played, a picture that cannot be
// made or a command line that cannot be used (reported on `err`).
int RunRenderCommand(const std::vector<std::string>& args, std::ostream& err);

}  // namespace tb::app
