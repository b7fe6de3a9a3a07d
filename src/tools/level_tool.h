#pragma once
// `tangberry level FILE`: reads a level file as the game would and prints the loaded level.
#include <iosfwd>
#include <string>

// Prints the loaded-level record of the level file at `path` to `out` as one JSON object on one
// line and returns 0. A file that cannot be read or a level that is refused prints the reason
// to `err` and returns 2. The file's name without its extension names the level in messages.
int RunLevelTool(const std::string& path, std::ostream& out, std::ostream& err);
