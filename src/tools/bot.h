#pragma once
// The difficulty bot: plays levels headless many times with a chosen strategy and reports how
// hard each one is (win rate, moves used, stars, score percentiles). Every run is a game of its
// own in a process of its own, so runs share nothing and the result of a level, a seed, a
// strategy and a run count is the same however many run side by side. Runs can be split into
// slices played on other machines and merged back into the report one run would print.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

// One game played by the bot.
struct BotRun {
    uint64_t seed = 0;
    bool won = false;
    int moves = 0;  // moves the game counted
    int stars = 0;  // 0 for a lost game
    int score = 0;
};

// The runs of one level (or one slice of them) and where they came from.
struct BotLevelResult {
    std::string level;  // the level as named on the command line: a number or a file
    std::string strategy;
    uint64_t seed = 1;           // seed of the first of all runs
    int runs = 0;                // all runs of the level, over every slice
    std::vector<BotRun> played;  // in seed order
    double wallSeconds = 0;
};

// The report of one level, as `tangberry bot` prints it.
std::string DescribeBotResult(const BotLevelResult& result);
// The same as one line of JSON, every run included so that slices can be merged.
std::string BotResultJson(const BotLevelResult& result);

// Runs `tangberry bot` with its arguments (without the program and subcommand names). Exit
// status 0 on success, 2 for an unknown or broken level, bad options or unreadable merge files.
// `progress` draws a progress bar on `err` (for a terminal).
int RunBotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progress = false);
