// Each shipped level 1-8 played headless as a player plays it: every turn swaps the hinted pair
// and waits until the board has settled, until the level ends in its popup (the level end and its
// bonus for the moves left included). It is played twice: in-process through the session, and
// through the driver's script path (`tangberry sim` reading the same swaps), so that what the
// driver costs beyond the game shows. The figure that matters is how many seconds of game time
// one second of the game thread's time simulates. A last benchmark times the game binary from
// its start to the first line a `sim` script prints.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "platform/wall_clock.h"
#include "tools/game_session.h"
#include "tools/sim.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The game runs on one thread; its CPU time is what the game costs, whatever else shares the
// core (on an idle core it is the wall time).
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The driver's start of the wall clock, so that both runs see the same dates.
constexpr const char* kDriverNow = "2026-01-01T00:00:00Z";

struct PlayResult {
    double gameSeconds = 0;
    int64_t frames = 0;
    int swaps = 0;
    std::string script;  // the same game as a driver script
    std::string error;
    // The game did not settle within two minutes of a swap (as the driver's `rest` waits): counted
    // and left out of the figures.
    bool unsettled = false;
};

// Plays the level by hints until a popup waits for the player, waiting after each swap as the
// driver's `rest` does (its first also gives the open scene a frame), and writes the swaps down
// as the script that plays the same game through the driver.
PlayResult PlayInProcess(int level, uint64_t seed) {
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    session.engine().wallClock().Set(*tb::ParseIso8601(kDriverNow));
    PlayResult result;
    if (!session.Open(&result.error)) return result;
    bool firstRest = true;
    while (session.ShownPopup().empty()) {
        MapController* map = session.map();
        if (!map || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
            !map->helpTile2->grid) {
            result.error = "no hint before the level's popup";
            return result;
        }
        const Grid& from = *map->helpTile1->grid;
        const Grid::Direction direction = from.GetDirOfGrid(map->helpTile2->grid);
        const int movesBefore = ManagerGame::MOVE;
        session.Swap(from.Column(), from.Row(), direction);
        result.script += "swap " + std::to_string(from.Column()) + " " +
                         std::to_string(from.Row()) + " " + DirectionWord(direction) + "\nrest\n";
        ++result.swaps;
        if (firstRest) {
            session.Frame();
            firstRest = false;
        }
        const double until = session.engine().clock().time() + 120.0;
        while (!session.LevelSettled()) {
            if (session.engine().clock().time() >= until) {
                result.unsettled = true;
                return result;
            }
            session.Frame();
        }
        // A hinted swap that the game did not take would be offered again for ever.
        if (ManagerGame::MOVE == movesBefore && session.ShownPopup().empty()) {
            result.error = "the hinted swap was refused";
            return result;
        }
    }
    result.script += "dump\n";
    result.gameSeconds = session.Time();
    result.frames = session.FrameCount();
    return result;
}

// The same game through the driver; the frame count of its last dump, or nothing. `seconds` is
// the driver's own time, its output's check left out.
std::optional<int64_t> PlayThroughDriver(int level, uint64_t seed, const std::string& script,
                                         double& seconds, std::string& error) {
    const std::vector<std::string> args = {
        "--number", std::to_string(level),  "--seed", std::to_string(seed), "--now", kDriverNow,
        "--assets", TANGBERRY_SOURCE_ASSETS};
    std::istringstream in(script);
    std::ostringstream out, err;
    const double start = ThreadSeconds();
    const int status = RunSimCommand(args, in, out, err);
    seconds = ThreadSeconds() - start;
    if (status != 0) {
        error = "the driver failed: " + err.str();
        return std::nullopt;
    }
    const auto dump = nlohmann::json::parse(out.str(), nullptr, false);
    if (dump.is_discarded() || dump["popup"].is_null()) {
        error = "the driver's game did not end in a popup";
        return std::nullopt;
    }
    return dump["frame"].get<int64_t>();
}

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Both runs of one level per iteration, on the same seed; each figure is its own run's.
void BM_PlayShippedLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double gameSeconds = 0, inProcess = 0, driver = 0;  // thread CPU seconds
    int64_t frames = 0;
    int swaps = 0, unsettled = 0, games = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        PlayResult played = PlayInProcess(level, seed);
        const double playedAt = ThreadSeconds();
        if (played.unsettled) {
            ++unsettled;
            ++seed;
            continue;
        }
        if (!played.error.empty()) {
            state.SkipWithError(played.error.c_str());
            return;
        }
        std::string error;
        double driverSeconds = 0;
        const std::optional<int64_t> driverFrames =
            PlayThroughDriver(level, seed, played.script, driverSeconds, error);
        if (!driverFrames) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (*driverFrames != played.frames) {
            state.SkipWithError("the driver played a different game from the in-process one");
            return;
        }
        inProcess += playedAt - start;
        driver += driverSeconds;
        ++games;
        gameSeconds += played.gameSeconds;
        frames += played.frames;
        swaps += played.swaps;
        ++seed;
    }
    if (games == 0) {
        state.SkipWithError("no game settled after every swap");
        return;
    }
    state.counters["in_process_game_s_per_s"] = gameSeconds / inProcess;
    state.counters["driver_game_s_per_s"] = gameSeconds / driver;
    state.counters["driver_over_in_process"] = driver / inProcess;
    state.counters["game_s_per_level"] = gameSeconds / games;
    state.counters["frames_per_level"] = static_cast<double>(frames) / games;
    state.counters["swaps_per_level"] = static_cast<double>(swaps) / games;
    // Games (seeds) left out because the board never settled after a swap.
    if (unsettled > 0) state.counters["unsettled_games"] = unsettled;
}

BENCHMARK(BM_PlayShippedLevel)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// The CPU time a running process has had so far (the scheduler's count, in nanoseconds), or
// nothing when it cannot be read.
std::optional<double> CpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    if (!(stat >> nanoseconds)) return std::nullopt;
    return nanoseconds * 1e-9;
}

// A program started with `sim` and the one-line script "dump" on its standard input, timed from
// the start of the process to the first line it prints (in wall time, and in the CPU time it had
// by then, which does not depend on what else shares the core); then it is left to finish. The
// window program runs the same commands with the display libraries loaded, for comparison.
void StartToFirstDump(benchmark::State& state, const char* program) {
    std::string binary = program;
    std::string sim = "sim", assetsFlag = "--assets", assets = TANGBERRY_SOURCE_ASSETS;
    char* const argv[] = {binary.data(), sim.data(), assetsFlag.data(), assets.data(), nullptr};
    double childCpu = 0, childCpuToDump = 0;
    for (auto _ : state) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        if (spawned != 0) {
            close(toChild[1]);
            close(fromChild[0]);
            state.SkipWithError(std::strerror(spawned));
            return;
        }
        const char script[] = "dump\n";
        const bool written = write(toChild[1], script, sizeof script - 1) == sizeof script - 1;
        close(toChild[1]);
        // Up to the end of the first line.
        char buffer[4096];
        bool lineSeen = false;
        ssize_t got = 0;
        while (!lineSeen && (got = read(fromChild[0], buffer, sizeof buffer)) > 0)
            lineSeen = std::memchr(buffer, '\n', static_cast<size_t>(got)) != nullptr;
        const Clock::time_point firstLine = Clock::now();
        const std::optional<double> cpuToFirstLine = CpuSecondsOf(pid);
        while (read(fromChild[0], buffer, sizeof buffer) > 0) {
        }
        close(fromChild[0]);
        int status = 0;
        rusage used{};
        wait4(pid, &status, 0, &used);
        if (!written || !lineSeen || !cpuToFirstLine || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program printed no dump");
            return;
        }
        state.SetIterationTime(Seconds(firstLine - start));
        childCpuToDump += *cpuToFirstLine;
        childCpu += static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                    static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
    }
    // The child's CPU time for its whole run, to its exit (its share of a busy machine's wall
    // time varies; this does not).
    state.counters["child_cpu_ms"] =
        benchmark::Counter(childCpu * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["child_cpu_to_dump_ms"] =
        benchmark::Counter(childCpuToDump * 1e3, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(StartToFirstDump, game_binary, TANGBERRY_BINARY)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstDump, window_program, TANGBERRY_WINDOW_PROGRAM)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
