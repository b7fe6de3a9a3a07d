/*
 * Drives a tb::Timers through one-shot and repeating calls and checks in which frame, in what
 * order and how often they run. Time moves only when a test calls Update, so expectations can be
 * given as exact frame counts. Most tests share the fixture's timers and have their callbacks
 * append names to one log string, whose final text shows both which calls ran and their order.
 */
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/node.h"

namespace {

using tb::Node;
using tb::TimerId;
using tb::Timers;

constexpr float kFrame = 1.f / 60;

class TimersTest : public testing::Test {
  protected:
    // At the default step, 6 frames make 0.1 s and 60 make 1 s; the frame counts in the tests rest
    // on this.
    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            timers.Update(dt);
    }
    // The name is captured by copy because the parameter is gone by the time the callback runs;
    // the log is reached through the fixture.
    std::function<void()> Log(std::string name) {
        return [this, name] { log += name; };
    }

    Timers timers;
    std::string log;
};

TEST_F(TimersTest, FiresInTheFirstFrameThatReachesTheDelay) {
    struct Case {
        float seconds;
        float dt;
        int frame;
    };
    // 0.19 s lies between 11 frames (0.183 s) and 12 (0.2 s), so it fires in the 12th. 0.15 s is
    // exactly 9 frames, and rounding in the summed time must not push it to a 10th.
    for (const Case& c : {Case{0.15f, kFrame, 9}, Case{0.19f, kFrame, 12}, Case{0.3f, 0.1f, 3},
                          Case{7.f, kFrame, 420}, Case{0.f, kFrame, 1}, Case{-1.f, 0.5f, 1}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.dt);
        Timers t;
        int fired = 0;
        TimerId id = t.After(c.seconds, [&] { ++fired; });
        EXPECT_EQ(fired, 0);  // never at once, not even for no delay
        for (int i = 0; i < c.frame - 1; ++i)
            t.Update(c.dt);
        EXPECT_EQ(fired, 0);
        EXPECT_TRUE(t.IsPending(id));
        t.Update(c.dt);
        EXPECT_EQ(fired, 1);
        EXPECT_FALSE(t.IsPending(id));
        t.Update(c.dt);
        EXPECT_EQ(fired, 1);
    }
}

// One long frame makes several calls due together: they run by due time, then by creation,
// and a repeating call takes its turns between the others.
TEST_F(TimersTest, CallsDueTogetherRunInOrderOfDueTimeThenCreation) {
    timers.After(0.05f, Log("A"));
    timers.After(0.03f, Log("B"));
    timers.After(0.03f, Log("C"));
    timers.Every(0.02f, Log("e"), 3);  // due at 0.02, 0.04, 0.06
    timers.After(0.04f, Log("D"));
    timers.Update(0.1f);
    // At 0.04 both e and D are due; e was created first, so it goes ahead of D.
    EXPECT_EQ(log, "eBCeDAe");
    EXPECT_EQ(timers.PendingCount(), 0);
}

TEST_F(TimersTest, CancelledCallsNeverRun) {
    TimerId later = timers.After(0.2f, Log("late"));
    // Declared before the callback that captures it by reference, since its id exists only once
    // the second call is made. That call must come second, so that the tie at 0.1 s runs the
    // cancelling one first.
    TimerId sameFrame = 0;
    timers.After(0.1f, [&] {
        log += "first";
        EXPECT_TRUE(timers.Cancel(sameFrame));  // due in this very frame, not run yet
    });
    sameFrame = timers.After(0.1f, Log("second"));
    EXPECT_TRUE(timers.Cancel(later));
    EXPECT_FALSE(timers.Cancel(later));
    EXPECT_FALSE(timers.Cancel(0));
    EXPECT_FALSE(timers.IsPending(later));
    Run(30);
    EXPECT_EQ(log, "first");

    // A stale id must not cancel the call that reuses its slot.
    TimerId fresh = timers.After(0.1f, Log("fresh"));
    EXPECT_NE(fresh, later);
    EXPECT_FALSE(timers.Cancel(later));
    Run(6);
    EXPECT_EQ(log, "firstfresh");
}

TEST_F(TimersTest, RepeatingCallsCountTheirRepeatsAndMayStopThemselves) {
    int three = 0, forever = 0, selfStopping = 0;
    TimerId threeId = timers.Every(
        0.1f, [&] { ++three; }, 3);
    timers.Every(0.5f, [&] { ++forever; });
    TimerId self = 0;
    self = timers.Every(0.1f, [&] {
        if (++selfStopping == 2) timers.Cancel(self);
    });
    Run(12);
    EXPECT_EQ(three, 2);
    EXPECT_TRUE(timers.IsPending(threeId));
    Run(6);
    EXPECT_EQ(three, 3);
    EXPECT_FALSE(timers.IsPending(threeId));
    // With the 18 frames already run this makes 6000, so the 0.5 s call must have run exactly 200
    // times, with no drift.
    Run(60 * 100 - 18);  // 100 s
    EXPECT_EQ(three, 3);
    EXPECT_EQ(forever, 200);
    EXPECT_EQ(selfStopping, 2);
    EXPECT_EQ(timers.PendingCount(), 1);

    // Id 0 means no call was made: a repeat count of 0 or -2 is refused, whereas -1 repeats
    // without end.
    EXPECT_EQ(timers.Every(0.1f, Log("x"), 0), 0u);
    EXPECT_EQ(timers.Every(0.1f, Log("x"), -2), 0u);
    EXPECT_EQ(timers.After(0.1f, nullptr), 0u);
}

TEST_F(TimersTest, ZeroIntervalFiresOncePerFrame) {
    int fired = 0;
    timers.Every(0, [&] { ++fired; });
    Run(5);
    EXPECT_EQ(fired, 5);
}

TEST_F(TimersTest, CallsMadeDuringUpdateWaitForTheNextOne) {
    timers.After(0.05f, [&] {
        log += "a";
        timers.After(0, Log("b"));  // due already, but made inside this frame
    });
    Run(3);
    EXPECT_EQ(log, "a");
    Run(1);
    EXPECT_EQ(log, "ab");
}

TEST_F(TimersTest, CallsOfAGoneOwnerAreDroppedSilently) {
    Node keeper("keeper");
    Node marked("marked");
    auto freed = std::make_unique<Node>("freed");
    timers.After(0.1f, Log("keeper"), &keeper);
    timers.After(0.1f, Log("marked"), &marked);
    timers.Every(0.05f, Log("freed"), -1, freed.get());
    Run(3);
    EXPECT_EQ(log, "freed");
    // Destroy leaves the Node object in place, while the reset below frees it; the calls of both
    // must be dropped.
    marked.Destroy();
    freed.reset();
    Run(10);
    EXPECT_EQ(log, "freedkeeper");
    EXPECT_EQ(timers.PendingCount(), 0);

    timers.After(1, Log("x"), &keeper);
    timers.Every(1, Log("y"), -1, &keeper);
    timers.After(1, Log("z"));
    // The call logging z has no owner, so it survives and runs at 1 s.
    EXPECT_EQ(timers.CancelOwner(keeper), 2);
    Run(60);
    EXPECT_EQ(log, "freedkeeperz");
}

TEST_F(TimersTest, ClearFromACallbackStopsEverything) {
    timers.After(0.1f, [&] {
        log += "clear";
        timers.Clear();
    });
    timers.After(0.1f, Log("sameFrame"));
    timers.Every(0.05f, Log("e"));
    Run(60);
    // The second e is also due at 0.1 s, but was created after the clearing call, so it is dropped
    // along with sameFrame.
    EXPECT_EQ(log, "eclear");
    EXPECT_EQ(timers.PendingCount(), 0);
}

// Cancelled calls leave entries behind in the schedule; making and cancelling far-off calls
// over and over must neither keep them nor disturb the live ones.
TEST_F(TimersTest, ManyCancelledCallsDoNotDisturbLiveOnes) {
    int fired = 0;
    timers.After(0.5f, [&] { ++fired; });
    for (int i = 0; i < 5000; ++i)
        timers.Cancel(timers.After(1000.f + i, Log("never")));
    EXPECT_EQ(timers.PendingCount(), 1);
    Run(30);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(log, "");
}

}  // namespace
