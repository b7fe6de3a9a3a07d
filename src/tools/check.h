#pragma once
// `tangberry check LEVEL...`: reads each level as the game would, builds its board headless and
// reports what a designer should fix (errors) or look at (warnings) before shipping it.
#include <iosfwd>
#include <string>
#include <vector>

struct LevelProblem {
    bool error = false;
    std::string message;  // without the file and level prefix
};

// Every problem of the level document `text`, played as level `number`. assetsDir may be empty
// (found the usual way).
std::vector<LevelProblem> CheckLevelDocument(const std::string& text, int number,
                                             const std::string& assetsDir = "");

// Runs `tangberry check` with its arguments (without the program and subcommand names). Each
// LEVEL is a level file or a level number. Every problem is printed on `out` as
// "file: level N: message" (warnings say so). Returns 1 when any level has an error, 2 when the
// command line cannot be used, 0 otherwise.
int RunCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
