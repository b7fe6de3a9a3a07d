/*
 * Plays match games headless through GameSession and looks for states the game must never reach.
 * RunSoakCommand turns arguments into SoakOptions, RunSoak builds one SoakGame for each seed and
 * level, and every game adds its counts and at most one fault to the shared SoakReport. Within a
 * game, a turn is a random move followed by frames until the board rests or a popup shows, with
 * checks on each frame and at rest. Every action is also written as a script line before it is
 * carried out, so a fault carries the commands that led to it. Score, moves and the win flag are
 * read from the game's global state, so games run strictly one after another.
 */
#include "tools/soak.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <unordered_set>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/pooling_manager.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/popup_game.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tools/game_session.h"
#include "tools/sim.h"

namespace {

// Level numbers looked for in the assets folder.
constexpr int kHighestLevelNumber = 200;

// Indexed with a draw from Range(4), so the number of entries and that argument must change
// together.
constexpr Grid::Direction kDirections[] = {Grid::TOP, Grid::BOTTOM, Grid::LEFT, Grid::RIGHT};

// The moves of a game come from a generator of their own, so that choosing them never draws
// from the game's random numbers: the game plays exactly as the driver replays it.
uint64_t MoveSeed(uint64_t gameSeed, int level) {
    // Unsigned arithmetic wraps, so large seeds are well defined. The level term gives two levels
    // played with the same game seed different move sequences.
    return gameSeed * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(level) * 0xBF58476D1CE4E5B9ull;
}

// One game of one level, meant for a single Play followed by Outcome. Play alternates MakeMove and
// Settle until over_ or fault_ is set. Actions go through Swap, Tap, RunFrames, RunUntilSettled
// and Press, which append to script_ as they act; calling the session directly would leave a gap
// in the replay.
class SoakGame {
  public:
    // The options are kept by reference and must outlive the game. SessionFor is static because it
    // runs while the members are still being built.
    SoakGame(int level, uint64_t seed, const SoakOptions& options)
        : options_(options),
          level_(level),
          seed_(seed),
          session_(SessionFor(level, seed, options)),
          moves_(MoveSeed(seed, level)) {}

    // Plays the game to its end (or its first fault) and adds what it saw to the report.
    void Play(SoakReport& report) {
        // Counted before opening, so a level that fails to open still counts as a game, with 0
        // turns and an empty script.
        ++report.games;
        std::string error;
        if (!session_.Open(&error)) {
            Fault("the level did not open: " + error);
        } else {
            // The score check needs this game's own starting score as its baseline, not the 0 that
            // lastScore_ is built with.
            lastScore_ = Contance::SCORE;
            while (!fault_ && !over_) {
                // Tested before the turn is counted: with a limit of 400, turn 400 is still
                // played, and the fault is raised on the next pass with turn_ at 400.
                if (turn_ >= options_.maxTurns) {
                    Fault("the level did not end within " + std::to_string(options_.maxTurns) +
                          " turns");
                    break;
                }
                ++turn_;
                MakeMove();
                if (options_.afterMoves && !fault_) options_.afterMoves(session_, turn_);
                if (!fault_) Settle();
            }
        }
        report.turns += turn_;
        report.deepestCascade = std::max(report.deepestCascade, deepestCascade_);
        // A game can count as won or lost and also carry a fault, since Settle sets over_ even
        // when the popup disagrees with the win flag.
        if (over_ && popup_ == "win") ++report.won;
        if (over_ && popup_ == "lose") ++report.lost;
        if (fault_) report.faults.push_back(*fault_);
    }

    // Call it after Play and before another game opens, because the score comes from the global
    // state. Without a fault the loop in Play ends only through over_, so popup_ is then "win" or
    // "lose".
    std::string Outcome() const {
        std::ostringstream text;
        text << "level " << level_ << " seed " << seed_ << ": ";
        if (fault_)
            text << "FAULT at turn " << fault_->turn << ": " << fault_->what;
        else
            text << (popup_ == "win" ? "won" : "lost") << " after " << turn_ << " turns, score "
                 << Contance::SCORE;
        return text.str();
    }

  private:
    static SessionOptions SessionFor(int level, uint64_t seed, const SoakOptions& options) {
        SessionOptions session;
        session.level = level;
        session.seed = seed;
        session.assetsDir = options.assetsDir;
        return session;
    }

    // Only the first fault is kept, since later ones may merely follow from it. The script is
    // copied at this moment, so commands issued afterwards do not appear in the report. Callers
    // may therefore carry on after a fault without spoiling it.
    void Fault(std::string what) {
        if (fault_) return;
        fault_ = SoakFault{level_, seed_, turn_, std::move(what), script_};
    }

    // ---- Frames, with the checks that hold in every frame ----

    void Frame() {
        session_.Frame();
        CheckFrame();
    }

    // Run after each frame and also straight after a swap or tap, so that a bad change is caught
    // with the command that made it as the script's last line.
    void CheckFrame() {
        if (ManagerGame::MOVE < 0)
            Fault("the moves went below 0 (" + std::to_string(ManagerGame::MOVE) + ")");
        if (Contance::SCORE < lastScore_)
            Fault("the score fell from " + std::to_string(lastScore_) + " to " +
                  std::to_string(Contance::SCORE));
        // Moves on after every check, so each comparison covers one step only; an unchanged score
        // passes.
        lastScore_ = Contance::SCORE;
        if (GamePlayController* flow = session_.flow())
            deepestCascade_ = std::max(deepestCascade_, flow->cascadePasses);
    }

    // ---- Moves ----

    // The hinted pair, when the last availability check recorded one.
    std::optional<std::pair<Grid*, Grid::Direction>> Hint() const {
        // The recorded pieces may have moved or lost their cells since the availability check, so
        // the pair is tested again here and dropped if it no longer fits.
        MapController* map = session_.map();
        if (!map || !map->helpTile1 || !map->helpTile2) return std::nullopt;
        Grid* from = map->helpTile1->grid;
        Grid* to = map->helpTile2->grid;
        if (!from || !to) return std::nullopt;
        const int dc = to->Column() - from->Column();
        const int dr = to->Row() - from->Row();
        // The squared distance is 1 only for side neighbours: the same cell gives 0, a diagonal 2,
        // two cells apart 4.
        if (dc * dc + dr * dr != 1) return std::nullopt;
        // Rows grow upwards: from (3,4) to (3,5), dc is 0 and dr is 1, which gives TOP.
        const Grid::Direction direction = dc == 1    ? Grid::RIGHT
                                          : dc == -1 ? Grid::LEFT
                                          : dr == 1  ? Grid::TOP
                                                     : Grid::BOTTOM;
        return std::make_pair(from, direction);
    }

    void Swap(int column, int row, Grid::Direction direction) {
        // Written before the swap, so that a fault found by CheckFrame below already has this
        // command in its script.
        script_.push_back("swap " + std::to_string(column) + " " + std::to_string(row) + " " +
                          DirectionWord(direction));
        session_.Swap(column, row, direction);
        CheckFrame();
    }

    void RandomSwap() {
        // The lower limit of 1 keeps the range non-empty when the board has no size. The direction
        // is not checked against the edge, so some swaps point off the board.
        const int column = moves_.Range(std::max(Contance::width, 1));
        const int row = moves_.Range(std::max(Contance::height, 1));
        Swap(column, row, kDirections[moves_.Range(4)]);
    }

    void HintedSwap() {
        // Without a usable hint the turn still makes a move, at the cost of three more draws from
        // moves_.
        if (auto hint = Hint()) {
            Swap(hint->first->Column(), hint->first->Row(), hint->second);
        } else {
            RandomSwap();
        }
    }

    void Tap(int column, int row) {
        script_.push_back("tap " + std::to_string(column) + " " + std::to_string(row));
        session_.Tap(column, row);
        CheckFrame();
    }

    void RunFrames(int count) {
        // The full count is written up front, although a fault may stop the loop early; a replay
        // can therefore run some frames past the fault.
        script_.push_back("frames " + std::to_string(count));
        for (int i = 0; i < count && !fault_; ++i)
            Frame();
    }

    // A cell no piece of play can be swapped from: a hole, an empty cell, or one holding a piece
    // that does not move (an obstacle, a blocker). A random cell when the board has none.
    std::pair<int, int> UnswappableCell() {
        std::vector<std::pair<int, int>> cells;
        // Gathered afresh on each call, because pieces and blockers change during play.
        if (MapController* map = session_.map())
            for (const Grid* grid : map->gridList)
                if (grid && (grid->IsNull() || !grid->tile || !grid->tile->isDroppable))
                    cells.emplace_back(grid->Column(), grid->Row());
        if (!cells.empty())
            return cells[static_cast<size_t>(moves_.Range(static_cast<int>(cells.size())))];
        // Braced initialisers are evaluated left to right, so the column is always drawn before
        // the row. As plain function arguments the order would be unspecified, and a seed could
        // give different moves on different compilers.
        return {moves_.Range(std::max(Contance::width, 1)),
                moves_.Range(std::max(Contance::height, 1))};
    }

    // A tap or a swap that the game must refuse or ignore without a trace.
    void PokeUnswappable() {
        const auto [column, row] = UnswappableCell();
        if (moves_.Range(2) == 0) {
            Tap(column, row);
        } else {
            Swap(column, row, kDirections[moves_.Range(4)]);
        }
    }

    void MakeMove() {
        // Out of 100 rolls, 45 are a hinted swap, 25 a random one, 20 an overlapping pair, 5 a
        // poke at an unswappable cell and 5 a pair of taps. Each limit is the running total, so
        // changing one share shifts its neighbour.
        const int roll = moves_.Range(100);
        if (roll < 45) {
            HintedSwap();
        } else if (roll < 70) {
            RandomSwap();
        } else if (roll < 90) {
            // A second swap while the first is still running (or has only just ended).
            HintedSwap();
            RunFrames(moves_.Range(0, 30));
            if (moves_.Range(2) == 0) {
                HintedSwap();
            } else {
                RandomSwap();
            }
        } else if (roll < 95) {
            PokeUnswappable();
        } else {
            // Two taps: on neighbours they swap, elsewhere they only select.
            const int column = moves_.Range(std::max(Contance::width, 1));
            const int row = moves_.Range(std::max(Contance::height, 1));
            Tap(column, row);
            const tb::Vec2 step = Grid::GetMapStepWithDirection(kDirections[moves_.Range(4)]);
            const int toColumn = column + static_cast<int>(step.x);
            const int toRow = row + static_cast<int>(step.y);
            // At the edge the step can lead to no cell; then only the first tap is made.
            if (session_.GridAt(toColumn, toRow)) Tap(toColumn, toRow);
        }
    }

    // ---- Coming to rest ----

    PopupGame* Popup() { return session_.Popup(); }
    std::string ShownPopup() { return session_.ShownPopup(); }

    // As the driver's `rest`: a popup waits for the player, or the board is at rest with no
    // level end under way.
    bool Settled() { return session_.LevelSettled(); }

    // Plays frames until the board settles, and returns true only if it did so without a fault. A
    // board already at rest gets its "rest" line but plays no frame.
    bool RunUntilSettled() {
        script_.push_back("rest");
        // The limit is measured on the engine's clock from the end of the moves, and each call
        // gets the full allowance. The small addition absorbs rounding in the summed frame times.
        const double until = session_.engine().clock().time() + options_.restSeconds + 1e-6;
        while (!Settled()) {
            if (fault_) return false;
            if (session_.engine().clock().time() >= until) {
                // Only chooses the wording: a decided level was waiting for its popup, any other
                // for the board.
                const bool ended = Contance::GAME_WIN || Contance::GAME_LOSE;
                std::ostringstream what;
                what << (ended ? "the level was decided but its popup did not come within "
                               : "the board did not come to rest within ")
                     << options_.restSeconds << " s";
                Fault(what.str());
                return false;
            }
            Frame();
        }
        // The loop tests for rest before it tests for a fault, so a fault raised in the very frame
        // that settled the board is caught only here.
        return !fault_;
    }

    // Presses the first pressable button of that name in the active scene. Returns false, with
    // nothing added to the script, when there is no scene or no such button.
    bool Press(const std::string& name) {
        tb::Scene* scene = session_.engine().scenes().Active();
        if (!scene) return false;
        for (tb::Button* button : tb::PressableButtons(scene->root()))
            if (button->buttonName == name) {
                script_.push_back("press " + name);
                button->Press();
                Frame();
                // Leaves at once, because the press and the frame may have changed the scene from
                // which the button list was gathered.
                return true;
            }
        return false;
    }

    // Ends the turn in one of three ways: the game is over, a fault is recorded, or the board is
    // at rest and has been checked, and Play goes on to the next turn.
    void Settle() {
        if (!RunUntilSettled()) return;
        std::string popup = ShownPopup();
        if (popup == "buymove") {
            // The offer of extra moves is refused; the loss must follow.
            if (!Press("close")) {
                Fault("the offer of extra moves cannot be refused");
                return;
            }
            if (!RunUntilSettled()) return;
            // Read again after the refusal. If the offer is still showing, it falls through to the
            // unexpected popup fault below.
            popup = ShownPopup();
        }
        if (popup == "win" || popup == "lose") {
            // Popup and flag must agree both ways: "win" needs the flag set, "lose" needs it
            // clear. The game ends here even when they do not.
            if ((popup == "win") != Contance::GAME_WIN)
                Fault("the " + popup + " popup came for a level whose win flag is " +
                      (Contance::GAME_WIN ? "set" : "clear"));
            over_ = true;
            popup_ = popup;
            return;
        }
        if (!popup.empty()) {
            Fault("the " + popup + " popup came up though nobody asked for it");
            return;
        }
        CheckBoardAtRest();
    }

    // What would fill an empty cell: it makes new pieces, or a piece that can fall rests
    // straight or diagonally above it. Nullptr when nothing can reach it.
    static const char* FillSource(const Grid& grid) {
        // Returns the end of a fault message, or nullptr for a cell that may stay empty. For an
        // empty cell (3,2), a droppable piece on (2,3) lies to the upper left and gives the "slide
        // into it" text.
        if (grid.gridData.gridStaticType == GridData::GridStaticType::SPAWNER_GRID)
            return "though new pieces enter there";
        for (Grid::Direction up : {Grid::TOP, Grid::TOP_LEFT, Grid::TOP_RIGHT}) {
            const Grid* above = grid.GetGridInDir(up);
            if (above && !above->IsNull() && above->tile && above->tile->isDroppable)
                return up == Grid::TOP ? "under a piece that can fall"
                                       : "beside a piece that can slide into it";
        }
        return nullptr;
    }

    // Needs a settled board, since moving pieces would break these rules for a while. It stops at
    // the first bad cell or piece, as Fault would ignore the rest.
    void CheckBoardAtRest() {
        GamePlayController* flow = session_.flow();
        MapController* map = session_.map();
        if (!flow || !map) {
            Fault("the level's flow or board is gone");
            return;
        }
        if (flow->gameInterceptorCount != 0)
            Fault("the busy counter is " + std::to_string(flow->gameInterceptorCount) + " at rest");
        // Collects the pieces of every list named here for quick lookup. A list added to the pool
        // must be added here too, or its pieces go unchecked. Without a pooling manager the set
        // stays empty and the pool checks pass over nothing.
        std::unordered_set<const Tile*> pooled;
        if (const PoolingManager* pool = PoolingManager::poolingManager)
            for (const std::vector<Tile*>* list :
                 {&pool->tileList, &pool->tileYellowList, &pool->tileBlueList, &pool->tileRedList,
                  &pool->tileGreenList, &pool->tileBrownList, &pool->tilePurpleList,
                  &pool->tileCandyList})
                pooled.insert(list->begin(), list->end());
        for (const Grid* grid : map->gridList) {
            if (!grid || grid->IsNull()) continue;
            const std::string cell =
                "(" + std::to_string(grid->Column()) + "," + std::to_string(grid->Row()) + ")";
            const Tile* tile = grid->tile;
            if (!tile) {
                // A cell walled in by blockers that never fall may stay empty; one that a piece
                // could reach may not.
                if (const char* source = FillSource(*grid)) {
                    Fault("cell " + cell + " is empty at rest, " + source);
                    return;
                }
                continue;
            }
            // Cell and piece must point at each other. This also catches one piece held by two
            // cells, as its single back pointer can match only one of them.
            if (tile->grid != grid) {
                Fault("the piece on cell " + cell + " belongs to another cell");
                return;
            }
            if (pooled.count(tile)) {
                Fault("the piece on cell " + cell + " is also in the pool");
                return;
            }
        }
        // A piece put back in the pool is still: nothing may move it or call back on it later.
        tb::Engine& engine = session_.engine();
        for (const Tile* tile : pooled) {
            if (!tile) continue;
            if (engine.tweens().IsTweening(tile->node())) {
                Fault("a piece in the pool is still being animated");
                return;
            }
            if (engine.timers().HasOwner(tile->node())) {
                Fault("a piece in the pool still has a delayed call pending");
                return;
            }
        }
    }

    // A reference to the caller's options, not a copy.
    const SoakOptions& options_;
    int level_;
    uint64_t seed_;
    GameSession session_;
    tb::Random moves_;
    std::vector<std::string> script_;
    // Doubles as the stop signal: once set, the loops in Play, RunFrames and RunUntilSettled end.
    std::optional<SoakFault> fault_;
    // Stays 0 while the level opens, so a fault at turn 0 means that no move was made.
    int turn_ = 0;
    int lastScore_ = 0;
    int deepestCascade_ = 0;
    // Set together with popup_, which names the popup that ended the game.
    bool over_ = false;
    std::string popup_;
};

// "1-8,13,15" as level numbers; nullopt when it cannot be read.
std::optional<std::vector<int>> ParseLevels(const std::string& text) {
    // Keeps order and repeats: "1-3,7" gives 1, 2, 3, 7, and "2,2" plays level 2 twice. One bad
    // part rejects the whole text.
    std::vector<int> levels;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        const size_t dash = part.find('-');
        int first = 0, last = 0;
        try {
            // std::stoi stops quietly at the first character that is not part of the number, so
            // the used length is compared with the whole: "8x" uses 1 of 2 characters and is
            // refused. "1-2-3" fails likewise on "2-3".
            size_t used = 0;
            if (dash == std::string::npos) {
                first = last = std::stoi(part, &used);
                if (used != part.size()) return std::nullopt;
            } else {
                const std::string from = part.substr(0, dash), to = part.substr(dash + 1);
                first = std::stoi(from, &used);
                if (used != from.size()) return std::nullopt;
                last = std::stoi(to, &used);
                if (used != to.size()) return std::nullopt;
            }
        } catch (...) {
            // std::stoi throws for text without a number, as in ",1" or "-5", where the part
            // before the dash is empty, and for values too large for an int.
            return std::nullopt;
        }
        // Refuses 0, reversed ranges such as 8-1 and anything above the highest number, which also
        // keeps the loop below short.
        if (first < 1 || last < first || last > kHighestLevelNumber) return std::nullopt;
        for (int level = first; level <= last; ++level)
            levels.push_back(level);
    }
    // Empty text yields no parts, and so no levels.
    if (levels.empty()) return std::nullopt;
    return levels;
}

}  // namespace

std::vector<int> ShippedLevels(const std::filesystem::path& assetsDir) {
    SessionOptions options;
    options.assetsDir = assetsDir;
    // Never opened: it is built only so that the engine works out the assets folder as it does for
    // a real game. It must stay in scope while dir is used.
    GameSession probe(options);
    const std::filesystem::path& dir = probe.engine().resources().AssetsDir();
    std::vector<int> levels;
    if (dir.empty()) return levels;
    // Where the game looks for a level document, without reading every one.
    for (int level = 1; level <= kHighestLevelNumber; ++level) {
        const std::string file = "MapTangberry" + std::to_string(level) + ".json";
        // With an error code the file test does not throw; a path that cannot be examined counts
        // as absent.
        std::error_code ignored;
        // One condition for both places, so a level present in both is listed once.
        if (std::filesystem::is_regular_file(dir / file, ignored) ||
            std::filesystem::is_regular_file(dir / "levels" / file, ignored))
            levels.push_back(level);
    }
    return levels;
}

// Runs all levels with one seed before moving to the next: with seed 1 and 2 games, every level is
// played with seed 1, then every level with seed 2. A fault ends only its own game. With no levels
// the report stays at zero.
SoakReport RunSoak(const SoakOptions& options, std::ostream* progress) {
    const std::vector<int> levels =
        options.levels.empty() ? ShippedLevels(options.assetsDir) : options.levels;
    SoakReport report;
    for (int game = 0; game < options.games; ++game) {
        for (int level : levels) {
            SoakGame play(level, options.seed + static_cast<uint64_t>(game), options);
            play.Play(report);
            if (progress) *progress << play.Outcome() << "\n";
        }
    }
    return report;
}

// The seed printed is the game's own. The seed of the moves is not needed, because the script
// already holds the moves that were chosen.
std::string DescribeFault(const SoakFault& fault) {
    std::ostringstream text;
    text << "fault: level " << fault.level << ", seed " << fault.seed << ", turn " << fault.turn
         << ": " << fault.what << "\n";
    text << "  replay: tangberry sim --number " << fault.level << " --seed " << fault.seed
         << " with the script:\n";
    for (const std::string& line : fault.script)
        text << "    " << line << "\n";
    return text.str();
}

// Bad arguments, bad level text and an assets folder without levels are all turned away before any
// game starts, so a status of 2 means that nothing was played.
int RunSoakCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CLI::App app{
        "Plays levels headless with random, hinted and overlapping swaps, checking the "
        "game after every turn",
        "tangberry soak"};
    std::string levelsText, assets;
    // The parser writes straight into these variables. The turn limit, the rest time and the
    // afterMoves hook have no option here and keep their defaults.
    SoakOptions options;
    app.add_option("--levels", levelsText, "Levels to play, e.g. 1-8,13 (default: every level)");
    app.add_option("--games", options.games, "Games per level (default 1)")
        ->check(CLI::Range(1, 100000));
    app.add_option("--seed", options.seed, "Seed of the first game (default 1)");
    app.add_option("--assets", assets, "Assets folder");
    // CLI11 takes a vector of arguments in reverse order, reading from its back.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // CLI11 also reports a request for help by throwing, with exit code 0, so that is answered
        // with the help text rather than as an error.
        if (e.get_exit_code() == 0) {
            out << app.help();
            return 0;
        }
        err << "soak: " << e.what() << "\n";
        return 2;
    }
    if (!levelsText.empty()) {
        auto levels = ParseLevels(levelsText);
        if (!levels) {
            err << "soak: --levels needs level numbers from 1 to " << kHighestLevelNumber
                << " and ranges such as 1-8,13, not '" << levelsText << "'\n";
            return 2;
        }
        options.levels = *levels;
    }
    if (!assets.empty()) options.assetsDir = assets;
    // Without this check a run over an empty folder would play nothing, find no faults and exit
    // with 0.
    if (options.levels.empty() && ShippedLevels(options.assetsDir).empty()) {
        err << "soak: no levels found in the assets folder\n";
        return 2;
    }

    // The outcome lines appear while the games run; fault details and totals follow once all of
    // them have ended.
    const SoakReport report = RunSoak(options, &out);
    for (const SoakFault& fault : report.faults)
        out << DescribeFault(fault);
    out << "soak: " << report.games << " games, " << report.turns << " turns, " << report.won
        << " won, " << report.lost << " lost, " << report.faults.size()
        << " faults; deepest cascade " << report.deepestCascade << " passes\n";
    return report.faults.empty() ? 0 : 1;
}
