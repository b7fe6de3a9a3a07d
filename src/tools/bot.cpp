/*
 * Measures how hard levels are by playing each many times and reporting wins, moves, stars and
 * scores. RunBotCommand reads every level first, then hands the seeds to PlayRuns, which forks a
 * process per game and collects its one-line result through a pipe. In that process BotGame
 * alternates between letting the board settle and choosing a swap; the game keeps its counters in
 * statics, so two games must not share a process. Summarise supplies the figures for both the text
 * and the JSON report, and Merge reads the JSON lines of separate slices back in, provided they
 * cover each seed once.
 */
#include "tools/bot.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/read_json.h"
#include "board/tile_data.h"
#include "engine/game_play_controller.h"
#include "engine/interfaces.h"
#include "engine/map_controller.h"
#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/count_star_level.h"
#include "modes/load_mode_game.h"
#include "modes/popsicle_controller.h"
#include "modes/popup_game.h"
#include "pieces/tile.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tools/game_session.h"

namespace {

using Json = nlohmann::ordered_json;

// Exit code for bad arguments, unreadable levels or results, and games that could not be played. A
// lost game is an ordinary result and does not lead here.
constexpr int kBadInput = 2;
// Turns after which a game that has not ended is counted as lost.
constexpr int kMaxTurns = 400;
// Game seconds a turn may take to come to rest (or to reach its popup).
constexpr float kRestSeconds = 120.f;
// How many of greedy's best moves the look-ahead plays out, and how many greedy moves it plays
// after each before judging the board.
constexpr int kLookAheadCandidates = 6;
constexpr int kLookAheadFollowUps = 2;

// The command line accepts these names and no others. Choose tests for the first two and treats
// whatever remains as look-ahead, so a name added here needs a branch there as well.
const std::vector<std::string> kStrategies = {"random", "greedy", "lookahead"};

// A swap of the piece at this cell with its neighbour in the given direction. It holds coordinates
// instead of Grid pointers, the form in which GameSession takes a swap.
struct Move {
    int column = 0;
    int row = 0;
    Grid::Direction direction = Grid::RIGHT;
};

// What a level to play is: the level number the game opens it as, and its document when it
// comes from a file.
struct LevelToPlay {
    // The level as typed on the command line. It labels the report and is one of the keys by which
    // Merge joins slices, so "12" and "012" play the same level but would not be combined.
    std::string name;
    int number = 1;
    std::optional<std::string> document;
};

// Covers both a missing neighbour and a null cell, so a result of GetGridInDir can be passed
// straight in.
bool Usable(const Grid* grid) {
    return grid != nullptr && !grid->IsNull();
}

// ---- One game ----

class BotGame {
  public:
    // One seed feeds both the game and the bot's choices. The unsigned arithmetic wraps at 64
    // bits, so large seeds are as valid as small ones.
    BotGame(const LevelToPlay& level, uint64_t seed, std::string strategy)
        : session_(SessionFor(level, seed)),
          strategy_(std::move(strategy)),
          // The bot's own choices draw from a generator of their own, so that they never take
          // numbers from the game's.
          choices_(seed * 0x9E3779B97F4A7C15ull + 0x51ED270B27A3C1D5ull) {}

    // Plays to the end; false, with a message, when the level cannot be played at all.
    bool Play(BotRun& run, std::string* error) {
        run.seed = session_.options().seed;
        // This is the one way to return false. A stall or running out of turns leaves over_ unset,
        // and the game is then reported as lost.
        if (!session_.Open(error, kRestSeconds)) return false;
        for (int turn = 0; turn < kMaxTurns && !over_; ++turn) {
            if (!Settle()) break;
            if (over_) break;
            std::vector<Move> moves = LegalMoves();
            if (moves.empty()) {
                // The game reshuffles a board without a move; give it time to.
                session_.Wait(1.f);
                // The wait uses up a turn too, so a board that never offers a move still ends
                // after kMaxTurns.
                continue;
            }
            const Move move = Choose(moves);
            // Read before the swap and compared once the board has settled: a swap that does not
            // lower the counter takes a turn of the loop but adds nothing to movesUsed_.
            const int before = ManagerGame::MOVE;
            session_.Swap(move.column, move.row, move.direction);
            if (!Settle()) break;
            // A won level may turn its remaining moves into bonus points at once: one swap is
            // one move.
            if (ManagerGame::MOVE < before) ++movesUsed_;
        }
        run.won = over_ && won_;
        run.moves = movesUsed_;
        run.score = Contance::SCORE;
        // Stars are worked out for wins alone; a lost game counts as 0 stars however high its
        // score.
        run.stars = run.won ? CountStarLevel::StarsFor(Contance::SCORE, Contance::SCORES) : 0;
        return true;
    }

  private:
    // Static because it runs in the constructor's initialiser list, before session_ exists.
    static SessionOptions SessionFor(const LevelToPlay& level, uint64_t seed) {
        SessionOptions options;
        options.level = level.number;
        options.levelDocument = level.document;
        options.seed = seed;
        return options;
    }

    // ---- Coming to rest ----

    PopupGame* Popup() { return session_.Popup(); }
    std::string ShownPopup() { return session_.ShownPopup(); }

    bool Settled() { return session_.LevelSettled(); }

    bool RunUntilSettled() {
        // The limit is measured on the engine's clock, not in real time, so a busy machine does
        // not turn a slow game into a lost one.
        const double until = session_.engine().clock().time() + kRestSeconds + 1e-6;
        // Rest is tested before the clock: a board already at rest returns without running a
        // frame, and one that comes to rest on the last frame still counts.
        while (!Settled()) {
            if (session_.engine().clock().time() >= until) return false;
            session_.Frame();
        }
        return true;
    }

    bool Press(const std::string& name) {
        tb::Scene* scene = session_.engine().scenes().Active();
        if (!scene) return false;
        for (tb::Button* button : tb::PressableButtons(scene->root()))
            if (button->buttonName == name) {
                // Pressing may change which buttons exist, so the loop is left at once instead of
                // walking on through the list. One frame is run before the caller looks at the
                // game again.
                button->Press();
                session_.Frame();
                return true;
            }
        return false;
    }

    // Runs until the player may move again or the level has ended; false when the game stalls
    // (it then counts as lost).
    bool Settle() {
        // Popups are looked at only after everything has come to rest, since this is the point
        // where LegalMoves and the counters can be relied on.
        if (!RunUntilSettled()) return false;
        std::string popup = ShownPopup();
        if (popup == "buymove") {
            // The bot never buys extra moves: it measures the level as it stands.
            if (!Press("close") || !RunUntilSettled()) return false;
            // Read again because declining the offer normally leads on to another popup, such as
            // the one for a lost level.
            popup = ShownPopup();
        }
        if (popup == "win" || popup == "lose") {
            over_ = true;
            won_ = popup == "win";
            return true;
        }
        // No popup means the board is open for a swap. A popup the bot has no answer to counts as
        // a stall, since swapping behind it would get nowhere.
        return popup.empty();
    }

    // ---- Moves ----

    std::vector<Move> LegalMoves() const {
        std::vector<Move> moves;
        MapController* map = session_.map();
        if (!map || !map->mapConditionChecker) return moves;
        IMapConditionChecker* match3 = map->mapConditionChecker.get();
        // This second rule may be absent, hence the null test below; the first one is required. A
        // swap is legal when either rule accepts it.
        IMapConditionChecker* square = map->mapConditionCheckerMatch2x2.get();
        for (Grid* grid : map->gridList) {
            if (!Usable(grid)) continue;
            // Two directions are enough: a swap to the left or downwards is the same pair of cells
            // seen from the other one, and would be listed twice.
            for (Grid::Direction direction : {Grid::RIGHT, Grid::TOP}) {
                Grid* other = grid->GetGridInDir(direction);
                if (!Usable(other) || !match3->CheckSwappable(grid, other)) continue;
                if (match3->CheckSwapExecutable(grid, other) ||
                    (square && square->CheckSwapExecutable(grid, other)))
                    moves.push_back({grid->Column(), grid->Row(), direction});
            }
        }
        return moves;
    }

    // Needs at least one move, because the random draw and front() both rely on it. Play checks
    // for an empty list before calling.
    Move Choose(const std::vector<Move>& moves) {
        if (strategy_ == "random")
            return moves[static_cast<size_t>(choices_.Range(static_cast<int>(moves.size())))];
        std::vector<Move> ranked = RankedByGreedy(moves);
        if (strategy_ == "greedy") return ranked.front();
        return LookAhead(ranked);
    }

    // The cells in a line from `from` (not counting it) whose pieces match `piece`, stopping at
    // `stop` (the cell the piece left, which holds the other piece after the swap).
    static int Run(const Tile* piece, const Grid* from, Grid::Direction direction,
                   const Grid* stop) {
        // The swap is judged without being made, so the board still shows the old position. When a
        // piece moves right, the scan to the left meets `stop` at once and counts 0, where the
        // piece itself would otherwise be counted as its own neighbour.
        int count = 0;
        for (const Grid* grid = from->GetGridInDir(direction); Usable(grid) && grid != stop;
             grid = grid->GetGridInDir(direction)) {
            const Tile* other = grid->GetTile();
            if (!other || !other->isHit || !Tile::CheckSameHit(piece, other)) break;
            ++count;
        }
        return count;
    }

    // How much moving `piece` onto `target` (from `origin`) clears at once, with a bonus for
    // the special piece the match makes and for pieces the level's orders want.
    int Gain(const Tile* piece, const Grid* target, const Grid* origin) const {
        // A piece that cannot be matched gains nothing by moving, though its partner in the swap
        // still may; Greedy adds the two.
        if (!piece || !piece->isHit) return 0;
        const int across =
            1 + Run(piece, target, Grid::LEFT, origin) + Run(piece, target, Grid::RIGHT, origin);
        const int up =
            1 + Run(piece, target, Grid::TOP, origin) + Run(piece, target, Grid::BOTTOM, origin);
        // Each direction counts only from three in line, so 3 across and 2 up clears 3, not 5.
        int cleared = (across >= 3 ? across : 0) + (up >= 3 ? up : 0);
        // The moved piece lies in both lines and was counted twice: 3 across and 3 up clear 5
        // cells.
        if (across >= 3 && up >= 3) --cleared;
        if (cleared == 0) return 0;
        // Worked out: a plain three gives 30, a four 40 + 25 = 65, a crossing of two threes 50 +
        // 40 = 90, and a straight five 50 + 60 = 110. The bonuses exclude each other, the longest
        // line being tested first.
        int gain = cleared * 10;
        if (std::max(across, up) >= 5)
            gain += 60;
        else if (across >= 3 && up >= 3)
            gain += 40;
        else if (std::max(across, up) >= 4)
            gain += 25;
        // Three wanted pieces come to 30 + 45 = 75 and so outrank an unwanted line of four at 65.
        if (Wanted(piece)) gain += cleared * 15;
        return gain;
    }

    // Matches by colour name, and only in the order mode. An order with nothing left to collect is
    // passed over, so its colour loses the bonus as soon as it is filled.
    bool Wanted(const Tile* piece) const {
        if (ManagerGame::gameMode != ManagerGame::GameMode::ORDER_FULFILLMENT) return false;
        MapController* map = session_.map();
        if (!map || !map->loadModeGame) return false;
        const std::string_view colour = TileColorName(piece->Color());
        for (const LoadModeGame::OrderState& order : map->loadModeGame->OrderStates())
            if (order.wanted > 0 && order.kind == colour) return true;
        return false;
    }

    int Greedy(const Move& move) const {
        Grid* from = session_.GridAt(move.column, move.row);
        Grid* to = from ? from->GetGridInDir(move.direction) : nullptr;
        if (!from || !to) return 0;
        const Tile* a = from->GetTile();
        const Tile* b = to->GetTile();
        // Both pieces move, and each may complete a match at its new cell, so the two gains are
        // added. The second call has target and origin the other way round.
        int gain = Gain(a, to, from) + Gain(b, from, to);
        // Setting off special pieces clears far more than a plain match; two together most.
        const bool specialA = a && a->isSpecialActivable;
        // The bonuses are added to the match gain, so a special piece scores even where no line of
        // three forms.
        const bool specialB = b && b->isSpecialActivable;
        if (specialA && specialB)
            gain += 200;
        else if (specialA || specialB)
            gain += 50;
        // A lower move leaves more of the board to fall and cascade.
        gain = gain * 4 + (Contance::height - move.row) / 3;
        return gain;
    }

    // The moves best first by greedy's measure; equal ones in a random order.
    std::vector<Move> RankedByGreedy(const std::vector<Move>& moves) {
        // The factor 1000 leaves room for a random part that cannot overturn a real difference: a
        // move rated 120 lands in 120000 to 120999, below the 121000 where 121 begins. One number
        // is drawn for each move, so the list's length and order affect later draws.
        std::vector<std::pair<int, Move>> scored;
        for (const Move& move : moves)
            scored.push_back({Greedy(move) * 1000 + choices_.Range(1000), move});
        // The comparison uses the number alone, because Move defines no order of its own.
        std::stable_sort(scored.begin(), scored.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<Move> ranked;
        for (const auto& entry : scored)
            ranked.push_back(entry.second);
        return ranked;
    }

    // What is left of the level's goal: the pieces still wanted, the boss's health, the
    // popsicles or crackers left.
    double GoalLeft() const {
        // Without a map, a mode object or the controller the mode needs, the answer is 0, and so
        // it is for modes not listed. Standing then rests on the score alone.
        MapController* map = session_.map();
        const LoadModeGame* modes = map ? map->loadModeGame : nullptr;
        if (!modes) return 0;
        switch (ManagerGame::gameMode) {
            case ManagerGame::GameMode::ORDER_FULFILLMENT: {
                double left = 0;
                for (const LoadModeGame::OrderState& order : modes->OrderStates())
                    left += std::max(order.wanted, 0);
                return left;
            }
            case ManagerGame::GameMode::BOSS_BATTLE:
                return modes->bossScript ? modes->bossScript->CurrentHealth() : 0;
            case ManagerGame::GameMode::POPSICLE:
                return modes->popsicleController ? modes->popsicleController->PopsiclesLeft() : 0;
            case ManagerGame::GameMode::CLEAR_JUICE:
                return modes->clearJuiceScript ? modes->clearJuiceScript->CrackersLeft() : 0;
        }
        return 0;
    }

    // How good the game stands, by the level's goal first and the score after it.
    double Standing() const {
        // A win starts at 1e9 and gains 1e6 for each move left, so among wins the quicker one
        // comes out ahead unless the scores differ by millions. A loss is far below the usual
        // range of an unfinished game.
        if (over_) return won_ ? 1e9 + ManagerGame::MOVE * 1e6 + Contance::SCORE : -1e9;
        // Three wanted pieces left and a score of 5000 give -25000; two left with no score give
        // -20000 and are preferred. One unit of the goal weighs as much as 10000 points.
        return -GoalLeft() * 1e4 + Contance::SCORE;
    }

    // Plays each of greedy's best moves out on a copy of this game (a forked process: the copy
    // is exact, down to the random numbers), a few greedy moves beyond it, and picks the one
    // that leaves the game best placed for its goal.
    Move LookAhead(const std::vector<Move>& ranked) {
        // Expects the list best first and not empty. Anything beyond the first few candidates is
        // not played out.
        const size_t count = std::min(ranked.size(), static_cast<size_t>(kLookAheadCandidates));
        size_t best = 0;
        double bestValue = -1e18;
        for (size_t i = 0; i < count; ++i) {
            const std::optional<double> value = PlayOut(ranked[i]);
            // Only a strictly better value replaces the choice, so ties go to the move greedy
            // ranked higher. If no play-out delivers a value, best stays 0 and greedy's own first
            // choice is played.
            if (value && *value > bestValue) {
                bestValue = *value;
                best = i;
            }
        }
        return ranked[best];
    }

    // Returns the standing after the move, or nothing when the process could not be started or did
    // not report. It waits for the copy to finish, so a game has at most one look-ahead process at
    // a time.
    std::optional<double> PlayOut(const Move& move) {
        int fds[2];
        if (pipe(fds) != 0) return std::nullopt;
        const pid_t child = fork();
        if (child < 0) {
            close(fds[0]);
            close(fds[1]);
            return std::nullopt;
        }
        if (child == 0) {
            close(fds[0]);
            // From here on the copy changes its own board, over_, won_ and random generator; the
            // waiting game sees none of it and gets back a single number.
            session_.Swap(move.column, move.row, move.direction);
            bool going = Settle();
            for (int i = 0; going && !over_ && i < kLookAheadFollowUps; ++i) {
                const std::vector<Move> moves = LegalMoves();
                if (moves.empty()) break;
                // Follow-up moves are ranked by greedy directly. Going through Choose would start
                // a further look-ahead inside this one, and another inside that.
                const Move next = RankedByGreedy(moves).front();
                session_.Swap(next.column, next.row, next.direction);
                going = Settle();
            }
            // A stalled game ranks below a lost one (-1e9), yet above the starting value in
            // LookAhead, so it can still be picked when every candidate stalls.
            const double value = going ? Standing() : -2e9;
            const ssize_t ignored = write(fds[1], &value, sizeof value);
            (void)ignored;
            // Leaves without running destructors or flushing streams, both of which belong to the
            // process this one was copied from.
            _exit(0);
        }
        // The parent must give up its write end, or the read below would never see the end of the
        // pipe if the child died without writing.
        close(fds[1]);
        double value = 0;
        ssize_t got = 0;
        // A read may return fewer bytes than asked for, so the parts are gathered until the whole
        // double is there. Raw bytes will do, as both ends run the same program.
        while (got < static_cast<ssize_t>(sizeof value)) {
            const ssize_t n = read(fds[0], reinterpret_cast<char*>(&value) + got,
                                   sizeof value - static_cast<size_t>(got));
            if (n <= 0) break;
            got += n;
        }
        close(fds[0]);
        int status = 0;
        // Collects the finished child; without it each play-out would leave a zombie process
        // behind.
        waitpid(child, &status, 0);
        // A partly received number is meaningless, so it is dropped instead of being compared.
        if (got != static_cast<ssize_t>(sizeof value)) return std::nullopt;
        return value;
    }

    GameSession session_;
    std::string strategy_;
    tb::Random choices_;
    int movesUsed_ = 0;
    // Settle sets both flags together, and nothing resets them: a BotGame plays one game. While
    // over_ is false, won_ says nothing.
    bool over_ = false;
    bool won_ = false;
};

// ---- Running many games ----

// One game in a process of its own: nothing a game leaves behind reaches another.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    // Position in both the seed list and the result list. Games finish in any order, and this puts
    // each result back in its place.
    size_t index = 0;
    // Gathers what has come through the pipe so far; it is read as a result only once the pipe has
    // ended.
    std::string output;
};

std::string PlayOneAsText(const LevelToPlay& level, uint64_t seed, const std::string& strategy) {
    BotGame game(level, seed, strategy);
    BotRun run;
    std::string error;
    if (!game.Play(run, &error)) return "E " + error;
    std::ostringstream text;
    // PlayRuns reads these fields back in the same order: "R 1 17 3 4200" is a win in 17 moves
    // with 3 stars and 4200 points. A change here needs the same change there.
    text << "R " << (run.won ? 1 : 0) << " " << run.moves << " " << run.stars << " " << run.score;
    return text.str();
}

void DrawProgress(std::ostream& err, const std::string& level, size_t done, size_t total) {
    constexpr int kWidth = 30;
    // Rounded down, so the bar fills up only when all is done: 45 of 100 games give 45 * 30 / 100
    // = 13 marks. With no games to play it is shown full.
    const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
    err << "\rlevel " << level << " [" << std::string(static_cast<size_t>(filled), '#')
        << std::string(static_cast<size_t>(kWidth - filled), ' ') << "] " << done << "/" << total
        << std::flush;
}

// Plays the runs with the given seeds, `jobs` at a time; false, with a message, when a game
// could not be played.
bool PlayRuns(const LevelToPlay& level, const std::vector<uint64_t>& seeds,
              const std::string& strategy, int jobs, std::vector<BotRun>& runs, std::string* error,
              std::ostream* progress) {
    // Sized in advance so that each finished game can be stored by index, which keeps the results
    // in seed order.
    runs.assign(seeds.size(), BotRun{});
    std::vector<Worker> active;
    size_t next = 0, done = 0;
    bool ok = true;
    if (progress) DrawProgress(*progress, level.name, 0, seeds.size());
    while (done < seeds.size()) {
        // After a failure ok stops new games from starting, while those already running are still
        // read to the end and waited for.
        while (ok && next < seeds.size() && static_cast<int>(active.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                *error = "cannot start a game (no pipe)";
                ok = false;
                break;
            }
            const pid_t pid = fork();
            if (pid < 0) {
                close(fds[0]);
                close(fds[1]);
                *error = "cannot start a game (no process)";
                ok = false;
                break;
            }
            if (pid == 0) {
                close(fds[0]);
                const std::string text = PlayOneAsText(level, seeds[next], strategy) + "\n";
                size_t written = 0;
                // A write may take only part of the text, so the rest is offered again until it is
                // gone or the pipe fails.
                while (written < text.size()) {
                    const ssize_t n = write(fds[1], text.data() + written, text.size() - written);
                    if (n <= 0) break;
                    written += static_cast<size_t>(n);
                }
                // The child must end here. Returning would let it carry on with the parent's loop
                // and start games of its own.
                _exit(0);
            }
            // Closed before the next fork, so later games do not inherit it. The end of a pipe
            // shows only when every copy of its write end is closed, and an inherited one would
            // hold a finished game back until the others ended.
            close(fds[1]);
            active.push_back({pid, fds[0], next, {}});
            ++next;
        }
        // Reached when the first game could not even be started; there is then nothing to wait
        // for.
        if (active.empty()) break;
        std::vector<pollfd> polls;
        for (const Worker& worker : active)
            polls.push_back({worker.fd, POLLIN, 0});
        // A signal can interrupt the wait; the round is then simply begun again with a fresh list.
        if (poll(polls.data(), polls.size(), -1) < 0) continue;
        // polls[i] belongs to active[i]. Going backwards keeps the pairs aligned, because erasing
        // an entry shifts only those already dealt with.
        for (size_t i = polls.size(); i-- > 0;) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& worker = active[i];
            char buffer[512];
            const ssize_t n = read(worker.fd, buffer, sizeof buffer);
            if (n > 0) {
                worker.output.append(buffer, static_cast<size_t>(n));
                // Data may still follow, so the game counts as finished only when a later read
                // returns nothing.
                continue;
            }
            close(worker.fd);
            int status = 0;
            // Done after the pipe has ended, when the child is on its way out, so this wait is
            // short and does not hold up the other games.
            waitpid(worker.pid, &status, 0);
            BotRun& run = runs[worker.index];
            run.seed = seeds[worker.index];
            std::istringstream line(worker.output);
            std::string tag;
            line >> tag;
            if (tag == "R") {
                int won = 0;
                line >> won >> run.moves >> run.stars >> run.score;
                run.won = won != 0;
            } else if (ok) {
                // Only the first failure is kept, since later ones must not overwrite its message.
                // A game that ended without a line leaves the tag empty and is reported by its
                // seed, so that it can be played again alone.
                ok = false;
                std::string message;
                std::getline(line, message);
                if (!message.empty() && message.front() == ' ') message.erase(0, 1);
                *error = tag == "E" ? message
                                    : "the game with seed " + std::to_string(run.seed) +
                                          " ended abnormally";
            }
            ++done;
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            if (progress) DrawProgress(*progress, level.name, done, seeds.size());
        }
        if (!ok && active.empty()) break;
    }
    // Blanks the progress line. Besides the name it holds 6 characters for "level ", 34 for the
    // bar with its brackets and spaces, and up to 15 for 1000000/1000000, which makes 55. A longer
    // layout in DrawProgress needs a larger number here.
    if (progress)
        *progress << "\r" << std::string(level.name.size() + 56, ' ') << "\r" << std::flush;
    return ok;
}

// ---- Reading the command line ----

bool AllDigits(const std::string& text) {
    // The limit of six digits keeps std::stoi within an int, so callers can convert without
    // catching an overflow. A longer number is not taken for a number at all.
    return !text.empty() && text.size() <= 6 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

std::optional<LevelToPlay> FindLevel(const std::string& name, const tb::Resources& resources,
                                     std::string* error) {
    LevelToPlay level;
    level.name = name;
    std::string text;
    std::string label = name;
    // "0" and numbers of seven or more digits fall through to the other branch and are tried as
    // file names.
    if (AllDigits(name) && std::stoi(name) >= 1) {
        level.number = std::stoi(name);
        const std::string resource = "MapTangberry" + std::to_string(level.number);
        // Looked for where the game looks, so that a number with no level is reported once,
        // by the bot, and not also by the resource loader's warning.
        const std::filesystem::path& dir = resources.AssetsDir();
        // The overloads taking an error_code report a path that cannot be examined as not being a
        // file, where the others would throw.
        std::error_code failed;
        const bool exists =
            std::filesystem::is_regular_file(dir / (resource + ".json"), failed) ||
            std::filesystem::is_regular_file(dir / "levels" / (resource + ".json"), failed);
        const std::optional<std::string> found =
            exists ? resources.LoadText(resource) : std::nullopt;
        if (!found) {
            *error = "there is no level " + name + " (no " + resource + " among the levels)";
            return std::nullopt;
        }
        text = *found;
        label = resource;
    } else {
        std::error_code failed;
        if (!std::filesystem::is_regular_file(name, failed)) {
            *error = "there is no level " + name + " (neither a level number nor a level file)";
            return std::nullopt;
        }
        std::ifstream file(name, std::ios::binary);
        std::ostringstream read;
        read << file.rdbuf();
        if (!file) {
            *error = "cannot read " + name;
            return std::nullopt;
        }
        text = read.str();
        // Only a file hands its document on to the game. A numbered level leaves this empty and
        // the game opens it by number; its text was fetched just for the check below.
        level.document = text;
    }
    // Parsed here to find errors before any game starts. The parsed level itself is not kept.
    const LevelReadResult result = ReadJson::ReadDataJson(text, 0, label);
    if (!result.ok) {
        *error = result.error;
        return std::nullopt;
    }
    return level;
}

// "K/N" with 1 <= K <= N.
std::optional<std::pair<int, int>> ParseShard(const std::string& text) {
    // "2/4" gives (2, 4). "0/4", "5/4" and "2/" are refused, and so is "1/2/3", because all that
    // follows the first slash must be digits.
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string k = text.substr(0, slash), n = text.substr(slash + 1);
    if (!AllDigits(k) || !AllDigits(n)) return std::nullopt;
    const int K = std::stoi(k), N = std::stoi(n);
    if (K < 1 || N < 1 || K > N) return std::nullopt;
    return std::make_pair(K, N);
}

std::optional<BotLevelResult> ResultFromJson(const Json& object, std::string* error) {
    // at() throws for a missing key and get() for a wrong type, so one handler covers each
    // malformed field. Win rate, means and percentiles are not read: they are worked out afresh
    // from the single runs.
    try {
        BotLevelResult result;
        result.level = object.at("level").get<std::string>();
        result.strategy = object.at("strategy").get<std::string>();
        result.seed = object.at("seed").get<uint64_t>();
        result.runs = object.at("runs").get<int>();
        result.wallSeconds = object.at("wallSeconds").get<double>();
        for (const Json& run : object.at("played")) {
            BotRun played;
            played.seed = run.at("seed").get<uint64_t>();
            played.won = run.at("won").get<bool>();
            played.moves = run.at("moves").get<int>();
            played.stars = run.at("stars").get<int>();
            played.score = run.at("score").get<int>();
            // Checked on the way in because Summarise would otherwise clamp the number and quietly
            // count the run under the wrong stars.
            if (played.stars < 0 || played.stars > 3) {
                *error = "a run has " + std::to_string(played.stars) + " stars";
                return std::nullopt;
            }
            result.played.push_back(played);
        }
        if (result.runs < 1) {
            *error = "\"runs\" must be at least 1";
            return std::nullopt;
        }
        return result;
    } catch (const Json::exception& e) {
        *error = std::string("not a bot result: ") + e.what();
        return std::nullopt;
    }
}

int Merge(const std::vector<std::string>& files, bool json, std::ostream& out, std::ostream& err) {
    // Slices of the same level, strategy, first seed and run count belong together; the
    // levels keep the order in which they first appear.
    std::vector<BotLevelResult> merged;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            err << "bot: cannot read " << file << "\n";
            return kBadInput;
        }
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            // Blank lines are passed over but still counted, so the line number in a message
            // agrees with the file.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            // The last argument turns exceptions off: bad text yields a discarded value, and the
            // message prepared below is used for it.
            const Json object = Json::parse(line, nullptr, false);
            std::string error = "not JSON";
            std::optional<BotLevelResult> slice;
            if (!object.is_discarded() && object.is_object())
                slice = ResultFromJson(object, &error);
            if (!slice) {
                err << "bot: " << file << ":" << lineNumber << ": " << error << "\n";
                return kBadInput;
            }
            auto same = std::find_if(merged.begin(), merged.end(), [&](const BotLevelResult& r) {
                return r.level == slice->level && r.strategy == slice->strategy &&
                       r.seed == slice->seed && r.runs == slice->runs;
            });
            if (same == merged.end()) {
                merged.push_back(*slice);
            } else {
                // Runs are joined as they come and checked for gaps and doubles only after all
                // files are read, so slices may be given in any order. Their wall times add up to
                // the total spent, even if they ran side by side.
                same->played.insert(same->played.end(), slice->played.begin(), slice->played.end());
                same->wallSeconds += slice->wallSeconds;
            }
        }
    }
    if (merged.empty()) {
        err << "bot: the files hold no results\n";
        return kBadInput;
    }
    for (BotLevelResult& result : merged) {
        // Sorting by seed makes the check below a plain comparison by position, and gives the
        // report its first and last seed.
        std::sort(result.played.begin(), result.played.end(),
                  [](const BotRun& a, const BotRun& b) { return a.seed < b.seed; });
        // Every seed of the run once: a missing or doubled slice would change the figures.
        bool complete = static_cast<int>(result.played.size()) == result.runs;
        // With first seed 1 and 4 runs the seeds must read 1, 2, 3, 4. A list of 1, 2, 2, 4 has
        // the right length but fails at the third place.
        for (size_t i = 0; complete && i < result.played.size(); ++i)
            complete = result.played[i].seed == result.seed + i;
        if (!complete) {
            err << "bot: level " << result.level << " (" << result.strategy << ", seed "
                << result.seed << "): the slices hold " << result.played.size() << " of "
                << result.runs << " runs, or some twice; merge every slice exactly once\n";
            return kBadInput;
        }
    }
    // Printing starts only after every level has passed the check, so a bad set of slices produces
    // no partial report.
    for (const BotLevelResult& result : merged)
        out << (json ? BotResultJson(result) + "\n" : DescribeBotResult(result));
    return 0;
}

// The value at `percent` of the sorted values, by nearest rank.
int Percentile(const std::vector<int>& sorted, int percent) {
    if (sorted.empty()) return 0;
    // Adding 99 rounds the division up: of 10 values, the 90th percentile has rank (900 + 99) /
    // 100 = 9, the ninth smallest. The input must be sorted in ascending order.
    size_t rank = (sorted.size() * static_cast<size_t>(percent) + 99) / 100;
    rank = std::clamp<size_t>(rank, 1, sorted.size());
    return sorted[rank - 1];
}

// The figures both reports share. All stay 0 when there are no runs.
struct Summary {
    int won = 0;
    double movesMean = 0;
    double movesSpread = 0;
    // stars[i] is the number of runs that earned i stars, lost games being among those with 0.
    std::array<int, 4> stars{};
    // The 10th, 50th and 90th percentiles, in that order.
    std::array<int, 3> score{};
};

Summary Summarise(const std::vector<BotRun>& runs) {
    Summary summary;
    std::vector<int> scores;
    double sum = 0;
    for (const BotRun& run : runs) {
        summary.won += run.won ? 1 : 0;
        sum += run.moves;
        // The clamp keeps the index inside the four counters whatever the run says.
        ++summary.stars[static_cast<size_t>(std::clamp(run.stars, 0, 3))];
        scores.push_back(run.score);
    }
    if (!runs.empty()) {
        summary.movesMean = sum / static_cast<double>(runs.size());
        double squares = 0;
        for (const BotRun& run : runs)
            squares += (run.moves - summary.movesMean) * (run.moves - summary.movesMean);
        // Standard deviation over all runs, dividing by their number and not by one less: 10 and
        // 14 moves have mean 12 and spread sqrt((4 + 4) / 2) = 2. Lost games are included.
        summary.movesSpread = std::sqrt(squares / static_cast<double>(runs.size()));
    }
    std::sort(scores.begin(), scores.end());
    summary.score = {Percentile(scores, 10), Percentile(scores, 50), Percentile(scores, 90)};
    return summary;
}

std::string Fixed(double value, int digits) {
    char text[64];
    // Rounds to the given number of decimals, so 66.666 with 1 becomes "66.7". The size passed in
    // stops an extreme value from running past the buffer.
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

}  // namespace

std::string DescribeBotResult(const BotLevelResult& result) {
    const Summary summary = Summarise(result.played);
    // Counts the runs actually held, so the report on a slice gives rates for that slice and not
    // for the whole run count.
    const size_t runs = result.played.size();
    std::ostringstream text;
    text << "level " << result.level << ": " << result.strategy << ", " << runs << " runs";
    if (runs > 0) {
        // First and last entry stand for the range, which relies on the runs being in seed order.
        // PlayRuns stores them so and Merge sorts them.
        text << ", seeds " << result.played.front().seed;
        if (runs > 1) text << "-" << result.played.back().seed;
    }
    text << "\n";
    const double rate = runs ? 100.0 * summary.won / static_cast<double>(runs) : 0.0;
    text << "  win rate    " << Fixed(rate, 1) << "% (" << summary.won << " of " << runs << ")\n";
    text << "  moves used  mean " << Fixed(summary.movesMean, 1) << ", spread "
         << Fixed(summary.movesSpread, 1) << "\n";
    text << "  stars       0: " << summary.stars[0] << "  1: " << summary.stars[1]
         << "  2: " << summary.stars[2] << "  3: " << summary.stars[3] << "\n";
    text << "  score       p10 " << summary.score[0] << "  p50 " << summary.score[1] << "  p90 "
         << summary.score[2] << "\n";
    text << "  wall time   " << Fixed(result.wallSeconds, 2) << " s\n";
    return text.str();
}

std::string BotResultJson(const BotLevelResult& result) {
    const Summary summary = Summarise(result.played);
    const size_t runs = result.played.size();
    Json object;
    object["level"] = result.level;
    object["strategy"] = result.strategy;
    object["seed"] = result.seed;
    // The run count asked for, not the number played here. For 100 runs in 4 slices each one
    // writes 100 with 25 entries under "played", and from this Merge can tell when a slice is
    // missing.
    object["runs"] = result.runs;
    object["winRate"] = runs ? static_cast<double>(summary.won) / static_cast<double>(runs) : 0.0;
    object["won"] = summary.won;
    object["movesMean"] = summary.movesMean;
    object["movesSpread"] = summary.movesSpread;
    object["stars"] = summary.stars;
    object["score"] = {
        {"p10", summary.score[0]}, {"p50", summary.score[1]}, {"p90", summary.score[2]}};
    object["wallSeconds"] = result.wallSeconds;
    Json played = Json::array();
    for (const BotRun& run : result.played)
        played.push_back({{"seed", run.seed},
                          {"won", run.won},
                          {"moves", run.moves},
                          {"stars", run.stars},
                          {"score", run.score}});
    object["played"] = played;
    // Written without line breaks, because Merge takes each line of a file as one complete result.
    return object.dump();
}

int RunBotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool progress) {
    CLI::App app{"Plays levels headless many times and reports how hard they are", "tangberry bot"};
    std::vector<std::string> names;
    int runs = 100;
    uint64_t seed = 1;
    std::string strategy = "greedy";
    // hardware_concurrency may return 0 when the number is unknown, and at least one job is
    // needed.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int jobs = cores;
    bool json = false;
    bool merge = false;
    std::string shardText;
    app.add_option("LEVEL", names, "Level numbers or level files (with --merge: result files)");
    app.add_option("--runs", runs, "Games per level (default 100)")->check(CLI::Range(1, 1000000));
    app.add_option("--seed", seed, "Seed of the first game (default 1)");
    app.add_option("--strategy", strategy, "random, greedy (default) or lookahead")
        ->check(CLI::IsMember(kStrategies));
    app.add_option("--jobs", jobs, "Games played side by side (default: every core)")
        ->check(CLI::Range(1, 1024));
    app.add_flag("--json", json, "One JSON object a level, every run included");
    app.add_option("--shard", shardText, "Play only the K-th of N equal slices of the runs (K/N)");
    app.add_flag("--merge", merge, "Combine the --json results of slices into one report");
    // CLI11 takes a vector of arguments last one first, because it works from the back.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as an exception, with exit code 0; it prints to the normal
        // output and is no error.
        if (e.get_exit_code() == 0) {
            out << app.help();
            return 0;
        }
        err << "bot: " << e.what() << "\n";
        return kBadInput;
    }
    if (names.empty()) {
        err << "bot: name at least one " << (merge ? "result file" : "level") << "\n";
        return kBadInput;
    }
    if (merge) {
        if (!shardText.empty()) {
            err << "bot: --merge combines slices; it takes no --shard\n";
            return kBadInput;
        }
        return Merge(names, json, out, err);
    }
    std::pair<int, int> shard{1, 1};
    if (!shardText.empty()) {
        const auto parsed = ParseShard(shardText);
        if (!parsed) {
            err << "bot: --shard needs K/N with 1 <= K <= N, not '" << shardText << "'\n";
            return kBadInput;
        }
        shard = *parsed;
    }

    // Every level is read before any is played, so that a bad one stops the run at once.
    std::vector<LevelToPlay> levels;
    {
        // A session opened only for its resources, to find levels as a game would. The block ends
        // its life before the first fork, so no game process carries a copy of it.
        GameSession probe(SessionOptions{});
        const tb::Resources& resources = probe.engine().resources();
        for (const std::string& name : names) {
            std::string error;
            std::optional<LevelToPlay> level = FindLevel(name, resources, &error);
            if (!level) {
                err << "bot: " << error << "\n";
                return kBadInput;
            }
            levels.push_back(*level);
        }
    }

    // The K-th slice: runs [(K-1)*R/N, K*R/N).
    const auto sliceStart = [&](int k) {
        // Widened to 64 bits before multiplying, as runs and the slice number can together exceed
        // an int. For 10 runs in 3 slices the starts are 0, 3, 6 and 10, giving 3, 3 and 4 runs;
        // each slice ends where the next begins, so none is lost or doubled.
        return static_cast<uint64_t>(static_cast<int64_t>(runs) * k / shard.second);
    };
    std::vector<uint64_t> seeds;
    // Slice 2/4 of 100 runs from seed 1 takes i from 25 to 49, which are seeds 26 to 50. Every
    // level is played with the same seeds. With more slices than runs some slices are empty.
    for (uint64_t i = sliceStart(shard.first - 1); i < sliceStart(shard.first); ++i)
        seeds.push_back(seed + i);

    // fork copies text still waiting in a stream, so both streams are emptied before the first
    // game process is started.
    out.flush();
    err.flush();
    for (const LevelToPlay& level : levels) {
        BotLevelResult result;
        result.level = level.name;
        result.strategy = strategy;
        result.seed = seed;
        result.runs = runs;
        const auto started = std::chrono::steady_clock::now();
        std::string error;
        if (!PlayRuns(level, seeds, strategy, jobs, result.played, &error,
                      progress ? &err : nullptr)) {
            err << "bot: level " << level.name << ": " << error << "\n";
            // Stops at the first level that fails; reports of the levels before it have already
            // been printed.
            return kBadInput;
        }
        result.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Each level is printed as soon as it is done, and flushed so that nothing is pending when
        // the next level forks its games.
        out << (json ? BotResultJson(result) + "\n" : DescribeBotResult(result)) << std::flush;
    }
    return 0;
}
