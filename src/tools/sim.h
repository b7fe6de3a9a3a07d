#pragma once
// The headless driver: plays a level without a window from a script of commands, printing the
// game state as JSON on request. Level designers, reviewers and the tests use it.
#include <iosfwd>
#include <string>
#include <vector>

#include "board/grid.h"
#include "shell/ads.h"

class GameSession;

// One line of a script, read but not yet run against a game.
struct ScriptCommand {
    std::string name;                        // the command; empty for a blank or comment line
    std::vector<std::string> words;          // the words after it, as written
    int column = 0, row = 0;                 // swap, tap, drag-booster
    Grid::Direction direction = Grid::TOP;   // swap
    int count = 0;                           // frames
    double number = 0;                       // wait, rest: seconds; advance: hours
    AdvertMode advert = AdvertMode::Player;  // ads
};

// Reads one script line ('#' starts a comment). False, with the message the driver prints
// after the line number, for a line that cannot be run in any game.
bool ParseScriptLine(const std::string& line, ScriptCommand& command, std::string& error);

// The script's word for a swap's direction ("up", "down", "left", "right"), for tools that
// write scripts the driver replays.
const char* DirectionWord(Grid::Direction direction);

// Runs `tangberry sim` with its arguments (without the program and subcommand names). The script
// is read from the file named by the last argument, or from `in` when none is given. Returns the
// exit status: 0 on success, 2 on any error (reported on `err`, naming the script line).
int RunSimCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

// The game state as `dump` prints it: one line of JSON.
std::string DumpText(GameSession& session);
