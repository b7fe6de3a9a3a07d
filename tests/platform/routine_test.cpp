#include "platform/routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"

namespace {

using tb::NextFrame;
using tb::Node;
using tb::Routine;
using tb::RoutineId;
using tb::Routines;
using tb::WaitSeconds;
using tb::WaitUntil;

constexpr float kFrame = 1.f / 60;

// Counts its own destruction: shows a routine's frame was destroyed, locals and all.
struct Probe {
    int* destroyed;
    explicit Probe(int* counter) : destroyed(counter) {}
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    ~Probe() { ++*destroyed; }
};

class RoutinesTest : public testing::Test {
  protected:
    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            routines.Update(dt);
        }
    }

    Routines routines;
    int frame = 0;
    std::vector<std::string> log;
    std::vector<int> frames;

    void Mark(std::string what) {
        log.push_back(std::move(what));
        frames.push_back(frame);
    }
};

// The wait for the swap then the wait for the clear: each step lands in the first frame that
// reaches the summed waits, not one frame late per wait.
TEST_F(RoutinesTest, WaitsFollowEachOtherOnTheClock) {
    bool go = false;
    auto script = [&]() -> Routine {
        Mark("start");
        co_await WaitSeconds{0.19f};
        Mark("swapped");
        co_await WaitSeconds{0.19f};
        Mark("again");
        co_await NextFrame{};
        Mark("next");
        co_await WaitUntil{[&] { return go; }};
        Mark("go");
        co_await WaitUntil{[] { return true; }};  // holds already: no wait at all
        Mark("end");
    };
    RoutineId id = routines.Start(script());
    EXPECT_EQ(log, std::vector<std::string>{"start"});  // ran at once up to its first wait
    Run(30);
    EXPECT_EQ(frames, (std::vector<int>{0, 12, 23, 24}));
    EXPECT_TRUE(routines.IsRunning(id));
    go = true;
    Run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "swapped", "again", "next", "go", "end"}));
    EXPECT_EQ(frames.back(), 31);
    EXPECT_FALSE(routines.IsRunning(id));
    EXPECT_EQ(routines.RunningCount(), 0);
}

TEST_F(RoutinesTest, ALongFrameRunsEveryWaitItCovers) {
    auto script = [&]() -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await WaitSeconds{0.1f};
            Mark("tick");
        }
        co_await WaitSeconds{0};  // takes no time: goes on in the next frame
        Mark("zero");
    };
    routines.Start(script());
    Run(1, 0.25f);
    EXPECT_EQ(log.size(), 2u);
    Run(1, 0.25f);
    EXPECT_EQ(log.size(), 3u);
    Run(1, 0.25f);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(RoutinesTest, FinishedAndStoppedRoutinesFreeTheirFrames) {
    int destroyed = 0;
    bool resumed = false;
    auto waits = [&](float seconds) -> Routine {
        Probe probe(&destroyed);
        co_await WaitSeconds{seconds};
        resumed = true;
    };
    RoutineId quick = routines.Start(waits(0.1f));
    RoutineId slow = routines.Start(waits(5));
    EXPECT_EQ(routines.RunningCount(), 2);
    Run(6);
    EXPECT_FALSE(routines.IsRunning(quick));
    EXPECT_EQ(destroyed, 1);
    resumed = false;
    EXPECT_TRUE(routines.Stop(slow));
    EXPECT_EQ(destroyed, 2);  // at once, where it waited
    EXPECT_FALSE(routines.Stop(slow));
    Run(600);
    EXPECT_FALSE(resumed);
    EXPECT_EQ(routines.RunningCount(), 0);

    // A routine that never waits finishes inside Start.
    auto instant = [&]() -> Routine {
        Probe probe(&destroyed);
        co_return;
    };
    RoutineId done = routines.Start(instant());
    EXPECT_NE(done, 0u);
    EXPECT_FALSE(routines.IsRunning(done));
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(routines.Start(Routine{}), 0u);
}

TEST_F(RoutinesTest, AGoneOwnerStopsItsRoutinesQuietly) {
    int destroyed = 0;
    int steps = 0;
    auto loop = [&]() -> Routine {
        Probe probe(&destroyed);
        for (;;) {
            co_await WaitSeconds{0.1f};
            ++steps;
        }
    };
    Node marked("marked");
    auto freed = std::make_unique<Node>("freed");
    Node keeper("keeper");
    routines.Start(loop(), &marked);
    routines.Start(loop(), freed.get());
    routines.Start(loop(), &keeper);
    Run(6);
    EXPECT_EQ(steps, 3);
    marked.Destroy();
    freed.reset();
    Run(6);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(routines.RunningCount(), 1);
    EXPECT_EQ(routines.StopOwner(keeper), 1);
    EXPECT_EQ(destroyed, 3);
    // An owner already gone runs nothing, not even up to the first wait.
    Node gone;
    gone.Destroy();
    EXPECT_EQ(routines.Start(loop(), &gone), 0u);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(routines.RunningCount(), 0);
}

// Awaiting a routine runs it inside the caller; stopping the caller ends both.
TEST_F(RoutinesTest, RoutinesAwaitOtherRoutines) {
    int destroyed = 0;
    auto inner = [&](std::string name) -> Routine {
        Probe probe(&destroyed);
        Mark(name + " in");
        co_await WaitSeconds{0.1f};
        Mark(name + " out");
    };
    auto outer = [&]() -> Routine {
        Probe probe(&destroyed);
        co_await inner("one");
        co_await inner("two");
        Mark("after");
        co_await WaitSeconds{10};
    };
    RoutineId id = routines.Start(outer());
    Run(12);
    EXPECT_EQ(log, (std::vector<std::string>{"one in", "one out", "two in", "two out", "after"}));
    EXPECT_EQ(frames, (std::vector<int>{0, 6, 6, 12, 12}));
    EXPECT_EQ(destroyed, 2);

    log.clear();
    RoutineId other = routines.Start(outer());
    Run(3);
    EXPECT_TRUE(routines.Stop(other));  // while its inner routine waits
    EXPECT_EQ(destroyed, 4);
    Run(60);
    EXPECT_EQ(log, std::vector<std::string>{"one in"});
    EXPECT_TRUE(routines.IsRunning(id));
    routines.Clear();
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(routines.RunningCount(), 0);
}

TEST_F(RoutinesTest, RoutinesMayStartAndStopRoutinesWhileRunning) {
    int destroyed = 0;
    RoutineId self = 0;
    auto child = [&]() -> Routine {
        Mark("child");
        co_await WaitSeconds{0.05f};
        Mark("child done");
    };
    auto parent = [&]() -> Routine {
        Probe probe(&destroyed);
        co_await WaitSeconds{0.05f};
        routines.Start(child());           // runs at once; its wait counts from the next frame
        EXPECT_TRUE(routines.Stop(self));  // stopping itself: ends at its next wait
        Mark("after stop");
        co_await WaitSeconds{0.05f};
        Mark("never");
    };
    self = routines.Start(parent());
    Run(3);
    EXPECT_EQ(log, (std::vector<std::string>{"child", "after stop"}));
    EXPECT_FALSE(routines.IsRunning(self));
    EXPECT_EQ(destroyed, 1);
    Run(2);
    EXPECT_EQ(log.size(), 2u);
    Run(1);
    EXPECT_EQ(log.back(), "child done");
    EXPECT_EQ(frames.back(), 6);
}

TEST_F(RoutinesTest, DestroyingTheRoutinesDestroysTheirFrames) {
    int destroyed = 0;
    auto waits = [&]() -> Routine {
        Probe probe(&destroyed);
        co_await WaitSeconds{10};
    };
    {
        Routines local;
        local.Start(waits());
        local.Start(waits());
        // Never started: its frame goes with the routine object.
        Routine unused = waits();
    }
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
