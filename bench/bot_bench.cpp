// The difficulty bot's throughput: games of a shipped level played to their end per second of
// wall time, one game at a time and on every core. A designer's run of thousands of games is
// only as quick as this figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/bot.h"

namespace {

// A level of the middle of the early map: long enough to play several turns, short enough
// that a benchmark run stays brief.
constexpr const char* kLevel = "8";

void BM_BotRuns(benchmark::State& state, const std::string& strategy, bool allCores) {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int jobs = allCores ? cores : 1;
    // Enough games that every core has several to play.
    const int runs = allCores ? 4 * cores : 8;
    uint64_t seed = 1;
    int64_t played = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status =
            RunBotCommand({kLevel, "--runs", std::to_string(runs), "--seed", std::to_string(seed),
                           "--strategy", strategy, "--jobs", std::to_string(jobs)},
                          out, err);
        if (status != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        seed += static_cast<uint64_t>(runs);
        played += runs;
    }
    state.counters["runs_per_s"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["jobs"] = jobs;
}

BENCHMARK_CAPTURE(BM_BotRuns, greedy_one_core, std::string("greedy"), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BotRuns, greedy_all_cores, std::string("greedy"), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BotRuns, lookahead_one_core, std::string("lookahead"), false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_BotRuns, lookahead_all_cores, std::string("lookahead"), true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
