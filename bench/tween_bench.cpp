// One frame of the tween manager with a full board's worth of animation running, and the heap
// allocations it makes (there must be none once the pool has grown).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/node.h"
#include "platform/tween.h"

// Every heap allocation of the program is counted.
#include "alloc_counter.h"

// --- the board ------------------------------------------------------------------------------

namespace {

constexpr int kTweens = 1600;
constexpr float kFrame = 1.f / 60;

struct Board {
    tb::TweenManager tweens;
    std::vector<std::unique_ptr<tb::Node>> nodes;

    Board() {
        tweens.Reserve(kTweens);
        const tb::Ease eases[] = {tb::Ease::InOutSine, tb::Ease::OutBack,    tb::Ease::InOutQuad,
                                  tb::Ease::OutBounce, tb::Ease::OutElastic, tb::Ease::InCubic};
        for (int i = 0; i < kTweens; ++i) {
            auto node = std::make_unique<tb::Node>("piece");
            node->AddSprite("piece");
            node->localPosition = {static_cast<float>(i % 9), static_cast<float>(i / 9 % 9), 0};
            const float seconds = 0.2f + 0.1f * static_cast<float>(i % 9);
            const tb::Ease ease = eases[i % 6];
            switch (i % 3) {
                case 0:
                    tweens.MoveLocal(*node, node->localPosition + tb::Vec3{0.2f, -0.3f, 0}, seconds)
                        .SetEase(ease)
                        .SetLoops(-1, tb::LoopType::PingPong);
                    break;
                case 1:
                    tweens.Scale(*node, {0.7f, 1.3f, 1}, seconds)
                        .SetEase(ease)
                        .SetLoops(-1, tb::LoopType::Restart);
                    break;
                default:
                    tweens.Fade(*node, 0.2f, seconds)
                        .SetEase(ease)
                        .SetLoops(-1, tb::LoopType::PingPong);
                    break;
            }
            nodes.push_back(std::move(node));
        }
        for (int i = 0; i < 120; ++i)
            tweens.Update(kFrame);  // warm up: every tween started
    }
};

void BM_TweenFrame1600(benchmark::State& state) {
    const int64_t atSetup = alloc_counter::Count();
    Board board;
    const int64_t before = alloc_counter::Count();
    for (auto _ : state) {
        board.tweens.Update(kFrame);
        benchmark::ClobberMemory();
    }
    const int64_t allocations = alloc_counter::Count() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["live_tweens"] = board.tweens.LiveCount();
    // Proof that the counter sees allocations at all: setting up the board makes plenty.
    state.counters["setup_allocs"] = static_cast<double>(before - atSetup);
}
BENCHMARK(BM_TweenFrame1600)->Unit(benchmark::kMicrosecond);

// Pieces landing and starting new moves all the time: each frame a tenth of the tweens complete
// and their callbacks start new ones on the same nodes from the pooled slots.
void BM_TweenChurn1600(benchmark::State& state) {
    tb::TweenManager tweens;
    tweens.Reserve(kTweens);
    std::vector<std::unique_ptr<tb::Node>> nodes;
    struct Restart {
        tb::TweenManager* tweens;
        tb::Node* node;
        void operator()() const {
            tb::Vec3 target{-node->localPosition.x, node->localPosition.y, 0};
            tweens->MoveLocal(*node, target, 10 * kFrame)
                .SetEase(tb::Ease::OutSine)
                .OnComplete(Restart{tweens, node});
        }
    };
    for (int i = 0; i < kTweens; ++i) {
        nodes.push_back(std::make_unique<tb::Node>("piece"));
        nodes.back()->localPosition = {1, static_cast<float>(i), 0};
        tweens.Delay(static_cast<float>(i % 10) * kFrame)
            .OnComplete(Restart{&tweens, nodes.back().get()});
    }
    for (int i = 0; i < 60; ++i)
        tweens.Update(kFrame);
    const int64_t before = alloc_counter::Count();
    for (auto _ : state) {
        tweens.Update(kFrame);
        benchmark::ClobberMemory();
    }
    const int64_t allocations = alloc_counter::Count() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["live_tweens"] = tweens.LiveCount();
}
BENCHMARK(BM_TweenChurn1600)->Unit(benchmark::kMicrosecond);

// A game frame's share: a few dozen tweens on nodes scattered through the heap, in a pool grown
// for far more, with the rest of the frame's work pushing them out of the caches in between.
// Only the tween update is timed.
void BM_TweenFrameCold32(benchmark::State& state) {
    constexpr int kLive = 32;
    tb::TweenManager tweens;
    tweens.Reserve(kTweens);
    std::vector<std::unique_ptr<tb::Node>> nodes;
    std::vector<std::unique_ptr<char[]>> between;  // keeps the nodes apart in memory
    for (int i = 0; i < kLive; ++i) {
        between.push_back(std::make_unique<char[]>(4096));
        nodes.push_back(std::make_unique<tb::Node>("piece"));
        tb::Node& node = *nodes.back();
        node.AddSprite("piece");
        const float seconds = 0.2f + 0.05f * static_cast<float>(i % 7);
        if (i % 2 == 0)
            tweens.MoveLocal(node, {0.2f, -0.3f, 0}, seconds).SetLoops(-1, tb::LoopType::PingPong);
        else
            tweens.Scale(node, {0.8f, 1.2f, 1}, seconds).SetEase(tb::Ease::OutSine).SetLoops(-1);
    }
    for (int i = 0; i < 30; ++i)
        tweens.Update(kFrame);
    std::vector<char> rest(8 << 20);
    for (auto _ : state) {
        for (size_t i = 0; i < rest.size(); i += 64)
            rest[i] = static_cast<char>(rest[i] + 1);
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        tweens.Update(kFrame);
        benchmark::ClobberMemory();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["live_tweens"] = tweens.LiveCount();
}
BENCHMARK(BM_TweenFrameCold32)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
