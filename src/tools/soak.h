#pragma once
// The soak: plays levels headless many times with random, hinted and overlapping swaps (a swap
// made while the previous one is still running), invalid swaps and taps among them, and checks
// the game after every turn: the board comes to rest with every playable cell holding a piece
// that belongs to it, nothing is left busy, the moves never go below 0, the score never falls,
// and a level that is won or lost reaches its popup. Every fault is reported with the level,
// the seed and the moves that led to it, as a script the headless driver replays.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class GameSession;

struct SoakOptions {
    std::vector<int> levels;  // empty: every level the assets hold
    int games = 1;            // games per level
    uint64_t seed = 1;        // seeds the games and the moves chosen in them
    // Turns after which a game that has not ended counts as one that never ends.
    int maxTurns = 400;
    // Game seconds a turn may take to come to rest (or to reach its popup).
    float restSeconds = 120.f;
    std::filesystem::path assetsDir;  // empty: found the usual way
    // Called after each turn's moves, before the game comes to rest: the soak's own tests use it
    // to break the game on purpose and see the checks find it.
    std::function<void(GameSession& session, int turn)> afterMoves;
};

struct SoakFault {
    int level = 0;
    uint64_t seed = 0;
    int turn = 0;
    std::string what;
    std::vector<std::string> script;  // the moves so far, in the driver's script syntax
};

struct SoakReport {
    int games = 0;
    int turns = 0;
    int won = 0;
    int lost = 0;
    // The most cascade passes seen in one turn, for judging the flow's bound.
    int deepestCascade = 0;
    std::vector<SoakFault> faults;
};

// The levels the assets folder holds (MapTangberryN for N from 1), in order.
std::vector<int> ShippedLevels(const std::filesystem::path& assetsDir);

// Plays the games; one line per game goes to `progress` when it is given.
SoakReport RunSoak(const SoakOptions& options, std::ostream* progress = nullptr);

// One fault as text: where it happened and the script that replays it.
std::string DescribeFault(const SoakFault& fault);

// Runs `tangberry soak` with its arguments (without the program and subcommand names). Exit
// status 0 when no fault was found, 1 when one was, 2 for a command line that cannot be used.
int RunSoakCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
