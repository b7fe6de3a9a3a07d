// The game's frame measured headless: an idle frame on a level at rest, the heaviest frame of a
// combination of two specials, a level loaded and its board built, and a whole shipped level
// played by hints to its end popup. Every benchmark also prints the heap allocations it made
// per frame once warmed up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "modes/popup_game.h"
#include "pieces/tile.h"
#include "tools/game_session.h"

namespace {

// The time this thread has run: a frame is timed by the work it does, not by how long a busy
// machine kept the thread waiting in the middle of it.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

SessionOptions ShippedLevel(int level, uint64_t seed = 1) {
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    return options;
}

// A 9 by 9 board without lines (each colour steps two along per row) with two specials side
// by side in the middle, at (4,4) and (5,4).
std::string ComboLevel(const char* first, const char* second) {
    const char* colors[] = {"blue", "green", "orange", "purple", "red", "yellow"};
    std::string objects;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            const char* color = colors[(c + 2 * r) % 6];
            const char* kind = "match_object";
            if (r == 4 && c == 4) kind = first;
            if (r == 4 && c == 5) kind = second;
            if (!objects.empty()) objects += ", ";
            objects += "\"" + std::to_string(c) + "_" + std::to_string(r) + "\": {\"type\": \"" +
                       kind + "\", \"color\": \"" + color + "\"}";
        }
    }
    return "{\"data\": {\"level\": [{\"width\": 9, \"height\": 9, \"title\": \"combo\", "
           "\"objects\": {" +
           objects +
           "}, \"scores\": [1000, 2000, 3000], \"colors\": {\"blue\": 1, \"green\": 1, "
           "\"orange\": 1, \"purple\": 1, \"red\": 1, \"yellow\": 1}, \"limit\": [{\"value\": "
           "20}], \"mode\": \"order_fulfillment\"}]}}";
}

// --- idle ------------------------------------------------------------------------------------

// Level 1 at rest: nobody touches the board; the hint comes and goes now and then.
void BM_IdleFrame(benchmark::State& state) {
    GameSession session(ShippedLevel(1));
    std::string error;
    if (!session.Open(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    session.Wait(20.f);  // past the first hint: every pool has grown
    const int64_t before = alloc_counter::Count();
    for (auto _ : state)
        session.Frame();
    state.counters["allocs_per_frame"] = static_cast<double>(alloc_counter::Count() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// --- the heaviest combination ----------------------------------------------------------------

// Two specials swapped together; each iteration plays the whole turn on a fresh board and
// reports its slowest frame, in thread CPU time.
void ComboFrame(benchmark::State& state, const char* first, const char* second) {
    const std::string level = ComboLevel(first, second);
    int64_t frames = 0, allocations = 0;
    double slowest = 0;
    for (auto _ : state) {
        SessionOptions options;
        options.levelDocument = level;
        GameSession session(options);
        std::string error;
        if (!session.Open(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        double worst = 0;
        auto timed = [&] {
            const int64_t at = alloc_counter::Count();
            const double start = ThreadSeconds();
            session.Frame();
            worst = std::max(worst, ThreadSeconds() - start);
            allocations += alloc_counter::Count() - at;
            ++frames;
        };
        // The swap as a finger makes it, one touch phase a frame, then the turn to its rest.
        session.Swap(4, 4, Grid::RIGHT);
        for (int i = 0; i < 60 * 30 && !(session.AtRest() || session.LevelOver()); ++i)
            timed();
        state.SetIterationTime(worst);
        slowest = std::max(slowest, worst);
    }
    state.counters["slowest_us"] = slowest * 1e6;
    state.counters["allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
void BM_ComboFrame_TwoRainbows(benchmark::State& state) {
    ComboFrame(state, "rainbow", "rainbow");
}
void BM_ComboFrame_RainbowAndBomb(benchmark::State& state) {
    ComboFrame(state, "rainbow", "bomb_breaker");
}
BENCHMARK(BM_ComboFrame_TwoRainbows)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComboFrame_RainbowAndBomb)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

// --- loading -----------------------------------------------------------------------------------

// The gameplay scene opened on a shipped level: the level read and its board built, in the
// frame the scene opens. The engine itself (assets folder, preferences) is made outside the
// timing.
void BM_LevelLoad(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            GameSession session(ShippedLevel(level));
            Contance::NUMBER_LEVEL = level;
            state.ResumeTiming();
            session.engine().scenes().LoadScene(GameConstants::GAMEPLAY_SCENE_NAME);
            session.Frame();
            state.PauseTiming();
            benchmark::DoNotOptimize(session.map());
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoad)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

// --- a whole level played by hints -------------------------------------------------------------

struct Played {
    double gameSeconds = 0;
    int64_t allocations = 0;
    int64_t framesPlayed = 0;  // after the opening: the frames the allocations were counted over
    bool ok = false;
};

// Swaps the hinted pair every turn until the level is won or its moves are used up, then runs
// on through the level end (the bonus for the moves left) until its popup is up.
Played PlayToPopup(int level, uint64_t seed) {
    Played played;
    GameSession session(ShippedLevel(level, seed));
    // The level's opening is played too (its load, the board's deal and the start banner), so
    // its game time and its work both count; its allocations do not (loading a level may).
    const double startTime = session.Time();
    std::string error;
    if (!session.Open(&error)) return played;
    const int64_t before = alloc_counter::Count();
    const int64_t openedFrame = session.FrameCount();
    if (!session.PlayHints()) return played;
    // Found once: the popups live as long as the level.
    PopupGame* popup = session.Popup();
    if (!popup) return played;
    for (int i = 0; i < 60 * 120 && popup->ShownPopup().empty(); ++i)
        session.Frame();
    if (popup->ShownPopup().empty()) return played;
    played.gameSeconds = session.Time() - startTime;
    played.allocations = alloc_counter::Count() - before;
    played.framesPlayed = session.FrameCount() - openedFrame;
    played.ok = true;
    return played;
}

void BM_PlayByHints(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double gameSeconds = 0;
    int64_t framesPlayed = 0, allocations = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        Played played = PlayToPopup(level, seed++);
        if (!played.ok) {
            state.SkipWithError("the level was not played to its popup");
            return;
        }
        gameSeconds += played.gameSeconds;
        framesPlayed += played.framesPlayed;
        allocations += played.allocations;
    }
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["game_s_per_level"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_frame"] =
        framesPlayed ? static_cast<double>(allocations) / static_cast<double>(framesPlayed) : 0;
}
BENCHMARK(BM_PlayByHints)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
