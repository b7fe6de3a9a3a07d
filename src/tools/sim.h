#pragma once
// The headless driver: plays a level without a window from a script of commands, printing the
// game state as JSON on request. Level designers, reviewers and the tests use it.
#include <iosfwd>
#include <string>
#include <vector>

class GameSession;

// Runs `tangberry sim` with its arguments (without the program and subcommand names). The script
// is read from the file named by the last argument, or from `in` when none is given. Returns the
// exit status: 0 on success, 2 on any error (reported on `err`, naming the script line).
int RunSimCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

// The game state as `dump` prints it: one line of JSON.
std::string DumpText(GameSession& session);
