// A whole shipped level played headless as the driver plays it: every turn swaps the hinted
// pair and runs until the board is at rest, until the moves are used up. The figure that
// matters is how many seconds of game time one second of wall time simulates.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "tools/game_session.h"

namespace {

struct PlayResult {
    double gameSeconds = 0;
    int64_t frames = 0;
    int swaps = 0;
    bool ok = false;
};

Grid::Direction DirectionBetween(const Grid& from, const Grid& to) {
    const int dc = to.Column() - from.Column(), dr = to.Row() - from.Row();
    if (dc > 0) return Grid::RIGHT;
    if (dc < 0) return Grid::LEFT;
    return dr > 0 ? Grid::TOP : Grid::BOTTOM;
}

PlayResult PlayLevel(int level, uint64_t seed) {
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    PlayResult result;
    std::string error;
    if (!session.Open(&error)) return result;
    // Until the moves are used up, or the level is won first.
    while (ManagerGame::MOVE > 0 && !session.LevelOver() && !Contance::GAME_WIN) {
        MapController* map = session.map();
        if (!map || !map->helpTile1 || !map->helpTile2 || !map->helpTile1->grid ||
            !map->helpTile2->grid)
            break;
        const Grid& from = *map->helpTile1->grid;
        const int movesBefore = ManagerGame::MOVE;
        session.Swap(from.Column(), from.Row(), DirectionBetween(from, *map->helpTile2->grid));
        if (!session.RunUntilRest(120.f)) return result;
        ++result.swaps;
        // A hinted swap that the game did not take would be offered again for ever.
        if (ManagerGame::MOVE == movesBefore) return result;
    }
    result.gameSeconds = session.Time();
    result.frames = session.FrameCount();
    result.ok = true;
    return result;
}

void BM_PlayShippedLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double gameSeconds = 0;
    int64_t frames = 0;
    int swaps = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        PlayResult played = PlayLevel(level, seed++);
        if (!played.ok) {
            state.SkipWithError("the level could not be played to its last move");
            return;
        }
        gameSeconds += played.gameSeconds;
        frames += played.frames;
        swaps += played.swaps;
        benchmark::DoNotOptimize(played);
    }
    state.counters["game_s_per_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["game_s_per_level"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["swaps_per_level"] =
        benchmark::Counter(static_cast<double>(swaps), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PlayShippedLevel)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

}  // namespace
