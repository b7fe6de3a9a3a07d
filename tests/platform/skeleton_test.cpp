/*
 * Drives skeleton animation through a virtual clock: a small JSON table gives durations,
 * animations are set or queued on numbered tracks, and Update(dt) advances them by exact steps.
 * After each step the tests compare the current name, the time within it and the completions so
 * far with values worked out by hand. The table tests come first, then track timing and callbacks
 * on a node without a scene, then the visual child that shows the motion. The last two tests run
 * the same component inside an engine, where the table and the art come from an assets folder.
 * Positions and sizes are mostly checked by comparison, while times are checked against numbers.
 */
#include "platform/skeleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "support/temp_dir.h"

namespace {

using tb::AnimationLibrary;
using tb::Node;
using tb::SkeletonAnimation;
using tb::TrackEntry;

// Track times are sums of float steps with loop lengths taken off, so they are compared within
// this margin and not for equality.
constexpr float kEps = 1e-4f;

// A girl who jumps once (0.5 s), dances in loops (0.4 s) and has a zero-length pose.
const char* kTable = R"({
  "girl": { "jump": 0.5, "dance": 0.4, "pose": 0, "die": 1.0 },
  "boss": { "idle": 2.0 }
})";

using tbtest::TempDir;

// Parses the table anew at each call, so a test that replaces or breaks its library cannot affect
// another. It returns a value, which rules out the ASSERT macros here: they need a void function.
AnimationLibrary SmallLibrary() {
    AnimationLibrary library;
    EXPECT_TRUE(library.LoadFromText(kTable));
    return library;
}

// --- durations -----------------------------------------------------------------------------

TEST(AnimationLibrary, DurationsComeFromTheTableAndUnknownNamesGetTheDefaultOnceLogged) {
    AnimationLibrary library = SmallLibrary();
    EXPECT_FLOAT_EQ(library.Duration("girl", "jump"), 0.5f);
    EXPECT_FLOAT_EQ(library.Duration("girl", "pose"), 0.f);
    EXPECT_FLOAT_EQ(library.Duration("boss", "idle"), 2.f);
    EXPECT_TRUE(library.Has("girl", "dance"));
    EXPECT_FALSE(library.Has("boss", "dance"));

    // Opened after the lookups that succeed, so the lines counted below come from the three
    // unknown lookups.
    tb::log::Capture capture;
    EXPECT_FLOAT_EQ(library.Duration("boss", "dance"), AnimationLibrary::kDefaultDuration);
    EXPECT_FLOAT_EQ(library.Duration("boss", "dance"), AnimationLibrary::kDefaultDuration);
    EXPECT_FLOAT_EQ(library.Duration("nobody", "idle"), AnimationLibrary::kDefaultDuration);
    auto mentions = [&](const std::string& what) {
        return std::count_if(
            capture.lines().begin(), capture.lines().end(),
            [&](const std::string& line) { return line.find(what) != std::string::npos; });
    };
    // "boss/dance" was asked for twice and must be logged once. The missing name and the missing
    // skeleton are separate pairs, so each gets its own line.
    EXPECT_EQ(mentions("boss/dance"), 1);
    EXPECT_EQ(mentions("nobody/idle"), 1);
}

TEST(AnimationLibrary, BadDocumentsKeepTheTableAndBadEntriesAreSkipped) {
    const char* refused[] = {"", "not json", "[1, 2]", "3.5", R"({"girl": {"jump": 1})"};
    // Two kinds of refusal are mixed here: text that does not parse, and valid JSON whose root is
    // an array or a number. The last one lacks its final brace and gives jump a length of 1, so a
    // half-applied load would show up as 1 where 0.5 is expected.
    for (const char* text : refused) {
        // A fresh table for each text, so a refusal is judged against known contents and not
        // against what the text before left behind.
        AnimationLibrary library = SmallLibrary();
        tb::log::Capture capture;
        EXPECT_FALSE(library.LoadFromText(text)) << text;
        EXPECT_FLOAT_EQ(library.Duration("girl", "jump"), 0.5f) << text;
        EXPECT_FALSE(capture.lines().empty()) << text;
    }

    AnimationLibrary library = SmallLibrary();
    tb::log::Capture capture;
    // A string, a negative number and null are each refused as a length, and so is a skeleton that
    // is not an object. "nod" is written after the bad entries and must still load: one bad value
    // costs its own entry, not its neighbours.
    ASSERT_TRUE(library.LoadFromText(R"({
      "cow": { "idle": 2, "smile": "long", "moo": -1, "chew": null, "nod": 0.25 },
      "ghost": 3
    })"));
    EXPECT_FLOAT_EQ(library.Duration("cow", "idle"), 2.f);
    EXPECT_FLOAT_EQ(library.Duration("cow", "nod"), 0.25f);
    for (const char* skipped : {"smile", "moo", "chew"})
        EXPECT_FALSE(library.Has("cow", skipped));
    // Loading replaces and does not merge: "girl" is absent from the new document, so her
    // animations are gone.
    EXPECT_FALSE(library.Has("girl", "jump")) << "a new document replaces the old table";
    EXPECT_TRUE(capture.contains("cow/smile"));
    EXPECT_TRUE(capture.contains("ghost"));
}

TEST(AnimationLibrary, LoadsTheAnimationsResource) {
    TempDir empty;
    tb::Resources resources{empty.path()};
    AnimationLibrary library;
    library.LoadTable(resources);  // none there: stays empty, durations default
    EXPECT_FALSE(library.Has("girl", "jump"));

    // The same library is loaded again over its empty state, now with text supplied under the
    // resource's name.
    resources.OverrideText("animations", kTable);
    library.LoadTable(resources);
    EXPECT_FLOAT_EQ(library.Duration("girl", "dance"), 0.4f);

    // A later load that fails leaves the durations of the last good one in place, the same rule
    // LoadFromText keeps.
    resources.OverrideText("animations", "{broken");
    library.LoadTable(resources);
    EXPECT_FLOAT_EQ(library.Duration("girl", "dance"), 0.4f);
}

// The shipped table must load and hold what the characters and special pieces play.
TEST(AnimationLibrary, TheShippedTableHasTheGamesAnimations) {
    // The macro must be defined by the build as the path of the source assets. The test reads the
    // real files there, so renaming an animation in that table can fail it.
    tb::Resources resources{std::filesystem::path(TANGBERRY_SOURCE_ASSETS)};
    std::optional<std::string> text = resources.LoadText("animations");
    ASSERT_TRUE(text);
    AnimationLibrary library;
    ASSERT_TRUE(library.LoadFromText(*text));
    const std::vector<std::pair<const char*, std::vector<const char*>>> expected = {
        {"customer", {"idle", "walk", "eat", "smile", "win"}},
        {"boss", {"idle", "trungdan", "win", "die"}},
        {"piece", {"ngang", "doc", "nocheo", "noto", "nonho", "rainbow", "magnet", "binhthuong"}},
    };
    for (const auto& [skeleton, names] : expected) {
        for (const char* name : names) {
            // Duration answers with a default for a missing name, so Has is the check that finds a
            // missing entry. The length check then catches one that is present but zero, which
            // would complete as soon as it started.
            EXPECT_TRUE(library.Has(skeleton, name)) << skeleton << "/" << name;
            EXPECT_GT(library.Duration(skeleton, name), 0.f) << skeleton << "/" << name;
        }
    }
}

// --- tracks --------------------------------------------------------------------------------

// A detached character with the small table, its completions recorded as "track:name".
struct Girl {
    // The completion callback captures this, so a Girl must stay at one address: the tests build
    // it in place or behind a unique_ptr and do not copy or move it.
    Girl() {
        anim = node.AddComponent<SkeletonAnimation>();
        anim->skeletonName = "girl";
        // The node belongs to no scene, so there is no engine to supply a table and the component
        // is pointed at this one by hand.
        anim->library = &library;
        anim->SetOnComplete([this](TrackEntry& e) {
            completed.push_back(std::to_string(e.trackIndex) + ":" + e.animation);
        });
    }
    // Declared before the node so that it is destroyed after it: the component on the node keeps a
    // plain pointer to this library.
    AnimationLibrary library = SmallLibrary();
    Node node{"girl"};
    // Not owned: the node holds the component, and this pointer is good for as long as the node
    // lives.
    SkeletonAnimation* anim = nullptr;
    std::vector<std::string> completed;
};

TEST(SkeletonTracks, PlayQueueLoopAndCompleteOnTheVirtualClock) {
    struct Step {
        float dt;
        std::string name;  // on track 0 after the step
        float time;
        std::vector<std::string> completed;  // all completions so far
    };
    struct Case {
        std::string name;
        std::function<void(SkeletonAnimation&)> setUp;
        std::vector<Step> steps;
    };
    // Each time is the sum of the steps less the animations already finished. For the plain loop,
    // 0.5 s is one 0.4 s loop and 0.1 over; a further 0.8 s makes 0.9, which passes two more ends
    // and leaves 0.1 again. The zero-length loop uses up no time, so subtracting its length would
    // never finish, and it is held to one completion per Update.
    const std::vector<Case> cases = {
        {"a once-only animation completes once and holds at its end",
         [](SkeletonAnimation& a) { a.SetAnimation(0, "jump", false); },
         {{0.3f, "jump", 0.3f, {}},
          {0.3f, "jump", 0.5f, {"0:jump"}},
          {1.0f, "jump", 0.5f, {"0:jump"}}}},
        {"a loop completes at every loop end and carries the time over",
         [](SkeletonAnimation& a) { a.SetAnimation(0, "dance", true); },
         {{0.5f, "dance", 0.1f, {"0:dance"}},
          {0.8f, "dance", 0.1f, {"0:dance", "0:dance", "0:dance"}}}},
        {"a follow-up starts when a once-only animation ends",
         [](SkeletonAnimation& a) {
             // Time left over when jump ends goes to dance: 0.4 + 0.2 = 0.6 s, less jump's 0.5,
             // puts dance at 0.1. The last step brings it to 0.45, past one loop end, so 0.05
             // remains.
             a.SetAnimation(0, "jump", false);
             a.AddAnimation(0, "dance", true, 0);
         },
         {{0.4f, "jump", 0.4f, {}},
          {0.2f, "dance", 0.1f, {"0:jump"}},
          {0.35f, "dance", 0.05f, {"0:jump", "0:dance"}}}},
        {"a follow-up waits for the end of the current loop",
         [](SkeletonAnimation& a) {
             // A loop has no end of its own, so a delay of 0 counts from the end of the loop being
             // played. At 0.5 s that loop ended at 0.4 and jump is 0.1 in; 0.45 s more passes its
             // end, and it holds at 0.5.
             a.SetAnimation(0, "dance", true);
             a.AddAnimation(0, "jump", false, 0);
         },
         {{0.3f, "dance", 0.3f, {}},
          {0.2f, "jump", 0.1f, {"0:dance"}},
          {0.45f, "jump", 0.5f, {"0:dance", "0:jump"}}}},
        {"a delayed follow-up starts that long after the end, the first holding meanwhile",
         [](SkeletonAnimation& a) {
             // Dance is due at 0.5 + 0.25 = 0.75 s. At 0.6 s jump has completed and still holds
             // the track; at 0.8 s dance is 0.05 in.
             a.SetAnimation(0, "jump", false);
             a.AddAnimation(0, "dance", true, 0.25f);
         },
         {{0.6f, "jump", 0.5f, {"0:jump"}}, {0.2f, "dance", 0.05f, {"0:jump"}}}},
        {"follow-ups run one after another",
         [](SkeletonAnimation& a) {
             // The same name twice makes two entries, each with its own completion. The first ends
             // at 0.5 s, the second at 1.0 s, and at 1.1 s dance is 0.1 in.
             a.SetAnimation(0, "jump", false);
             a.AddAnimation(0, "jump", false, 0);
             a.AddAnimation(0, "dance", true, 0);
         },
         {{0.6f, "jump", 0.1f, {"0:jump"}}, {0.5f, "dance", 0.1f, {"0:jump", "0:jump"}}}},
        {"on an empty track a follow-up starts at once",
         [](SkeletonAnimation& a) { a.AddAnimation(0, "dance", true, 0); },
         {{0.1f, "dance", 0.1f, {}}}},
        {"on an empty track a delayed follow-up waits its delay",
         [](SkeletonAnimation& a) { a.AddAnimation(0, "jump", false, 0.3f); },
         {{0.2f, "", 0.f, {}}, {0.2f, "jump", 0.1f, {}}}},
        {"setting an animation drops the queue without completing the old one",
         [](SkeletonAnimation& a) {
             // If the queued jump survived the second SetAnimation, the track would start it at
             // 0.5 s and show 0.05 after 0.55 s. Holding at 0.5 shows that the queue is gone.
             a.SetAnimation(0, "dance", true);
             a.AddAnimation(0, "jump", false, 0);
             a.SetAnimation(0, "jump", false);
         },
         {{0.45f, "jump", 0.45f, {}}, {0.1f, "jump", 0.5f, {"0:jump"}}}},
        {"a cleared track is empty and completes nothing",
         [](SkeletonAnimation& a) {
             // Both the playing entry and the one queued behind it must go; otherwise dance would
             // appear during the one-second step.
             a.SetAnimation(0, "jump", false);
             a.AddAnimation(0, "dance", true, 0);
             a.ClearTrack(0);
         },
         {{1.0f, "", 0.f, {}}}},
        {"setting an empty name clears the track",
         [](SkeletonAnimation& a) {
             // There is no entry to hand back for an empty name, so the call returns null and
             // callers must check before using the result.
             a.SetAnimation(0, "dance", true);
             EXPECT_EQ(a.SetAnimation(0, "", true), nullptr);
         },
         {{1.0f, "", 0.f, {}}}},
        {"a zero-length loop completes once a frame instead of forever",
         [](SkeletonAnimation& a) { a.SetAnimation(0, "pose", true); },
         {{0.1f, "pose", 0.f, {"0:pose"}}, {0.1f, "pose", 0.f, {"0:pose", "0:pose"}}}},
        {"tracks run side by side",
         [](SkeletonAnimation& a) {
             // Each track keeps its own time. At 0.45 s only the 0.4 s loop has ended; at 0.55 s
             // jump ends too, while dance is at 0.15 in its second loop.
             a.SetAnimation(0, "jump", false);
             a.SetAnimation(1, "dance", true);
         },
         {{0.45f, "jump", 0.45f, {"1:dance"}}, {0.1f, "jump", 0.5f, {"1:dance", "0:jump"}}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new character per case, so neither tracks nor recorded completions carry over.
        Girl girl;
        c.setUp(*girl.anim);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            girl.anim->Update(step.dt);
            EXPECT_EQ(girl.anim->CurrentAnimationName(0), step.name);
            EXPECT_NEAR(girl.anim->CurrentTime(0), step.time, kEps);
            EXPECT_EQ(girl.completed, step.completed);
        }
    }
}

TEST(SkeletonTracks, EntriesCarryTheirDurationAndTheirOwnCallback) {
    Girl girl;
    std::shared_ptr<TrackEntry> jump = girl.anim->SetAnimation(0, "jump", false);
    ASSERT_TRUE(jump);
    EXPECT_FLOAT_EQ(jump->duration, 0.5f);
    EXPECT_FLOAT_EQ(girl.anim->Duration("dance"), 0.4f);
    EXPECT_FLOAT_EQ(girl.anim->Duration("fly"), AnimationLibrary::kDefaultDuration);

    // The entry's callback runs before the component's; both see the same entry.
    std::vector<std::string> order;
    jump->onComplete = [&](TrackEntry& e) { order.push_back("entry:" + e.animation); };
    girl.anim->SetOnComplete([&](TrackEntry& e) { order.push_back("all:" + e.animation); });
    // The step equals the duration exactly: reaching the end counts as completing, without going
    // past it.
    girl.anim->Update(0.5f);
    EXPECT_EQ(order, (std::vector<std::string>{"entry:jump", "all:jump"}));
    EXPECT_TRUE(jump->ended);
    EXPECT_EQ(jump->completions, 1);

    // An entry kept by the caller stays readable after the track moved on.
    girl.anim->SetAnimation(0, "dance", true);
    // The track has now dropped the jump entry, and the shared pointer held by the test is what
    // keeps it alive.
    girl.anim->ClearTrack(0);
    EXPECT_EQ(jump->animation, "jump");
}

TEST(SkeletonTracks, ACompletionMayStartTheNextAnimation) {
    // "Play once, then go back to the loop" written as a callback: the rest of the frame's
    // time goes to the new animation.
    Girl girl;
    auto jump = girl.anim->SetAnimation(0, "jump", false);
    // The callback replaces the very entry that is completing. Update must then carry on with the
    // new one: 0.6 s less jump's 0.5 leaves dance at 0.1, not at 0.
    jump->onComplete = [&](TrackEntry&) { girl.anim->SetAnimation(0, "dance", true); };
    girl.anim->Update(0.6f);
    EXPECT_EQ(girl.anim->CurrentAnimationName(0), "dance");
    EXPECT_NEAR(girl.anim->CurrentTime(0), 0.1f, kEps);

    // And a completion that queues behind the finished entry starts it at once.
    Girl other;
    auto first = other.anim->SetAnimation(0, "jump", false);
    // The entry has already ended, so a follow-up with no delay has nothing to wait for: 0.7 - 0.5
    // = 0.2 s go to dance within the same Update.
    first->onComplete = [&](TrackEntry&) { other.anim->AddAnimation(0, "dance", false, 0); };
    other.anim->Update(0.7f);
    EXPECT_EQ(other.anim->CurrentAnimationName(0), "dance");
    EXPECT_NEAR(other.anim->CurrentTime(0), 0.2f, kEps);

    // A callback that restarts a zero-length animation forever is cut off within the frame.
    Girl stuck;
    int restarts = 0;
    // Each new pose ends at once and calls back again without using any of the frame's time, so
    // Update needs a bound of its own to return.
    stuck.anim->SetOnComplete([&](TrackEntry&) {
        ++restarts;
        stuck.anim->SetAnimation(0, "pose", false);
    });
    stuck.anim->SetAnimation(0, "pose", false);
    stuck.anim->Update(0.1f);
    // The bounds are loose on purpose of range, not of rule: more than one restart shows that a
    // replacement is followed up within the frame, and the ceiling shows that the chain stops.
    EXPECT_GT(restarts, 1);
    EXPECT_LT(restarts, 5000);
}

// Completion callbacks that change the tracks while they are being advanced: a track added
// by a callback begins next frame, wherever its number sorts; one already there and not yet
// advanced this frame takes the whole frame; clearing the track being advanced stops it.
TEST(SkeletonTracks, CallbacksMayAddOrClearTracksWhileTheyAreAdvanced) {
    struct Expect {
        int track;
        std::string name;
        float time;
    };
    struct Case {
        std::string name;
        std::function<void(Girl&)> setUp;  // plays the tracks and sets the callback
        std::vector<Expect> afterFirst;    // after Update(0.45): "dance" (0.4 s) completed once
        std::vector<Expect> afterSecond;   // after a further Update(0.1)
    };
    // Every case loops "dance" on track 1 and acts when it first completes.
    auto onFirstLoop = [](Girl& girl, std::function<void(SkeletonAnimation&)> act) {
        // The action runs at the first loop end, 0.4 s into an Update of 0.45, so 0.05 s of the
        // frame is still unspent when the tracks change.
        auto dance = girl.anim->SetAnimation(1, "dance", true);
        // Held through a shared pointer because a lambda that is not mutable cannot change a bool
        // it captured by value, and because copies of the callback must share one flag.
        auto done = std::make_shared<bool>(false);
        // The action may drop the entry that owns this lambda, and the flag is written after it
        // returns. The component therefore has to keep an entry alive until its callback has
        // finished.
        dance->onComplete = [&girl, act, done](TrackEntry&) {
            if (!*done) act(*girl.anim);
            *done = true;
        };
    };
    const std::vector<Case> cases = {
        {"a new track numbered below the one advancing",
         [&](Girl& g) {
             // Track 0 sorts before track 1, whose turn is under way. It gets none of this frame
             // and stands at 0, then takes the full 0.1 s of the next.
             onFirstLoop(g, [](SkeletonAnimation& a) { a.SetAnimation(0, "jump", false); });
         },
         {{0, "jump", 0.f}, {1, "dance", 0.05f}},
         {{0, "jump", 0.1f}, {1, "dance", 0.15f}}},
        {"a new track numbered above",
         [&](Girl& g) {
             // Track 3 sorts after track 1, so a plain walk over the tracks would reach it in this
             // frame and give it 0.45 s. It must stay at 0, like a lower one.
             onFirstLoop(g, [](SkeletonAnimation& a) { a.SetAnimation(3, "jump", false); });
         },
         {{1, "dance", 0.05f}, {3, "jump", 0.f}},
         {{1, "dance", 0.15f}, {3, "jump", 0.1f}}},
        {"many new tracks, so that the tracks move in memory",
         [&](Girl& g) {
             onFirstLoop(g, [](SkeletonAnimation& a) {
                 // Adds tracks 40 down to 3 and then track 0, which skips track 1, the one being
                 // advanced. With so many added during its callback, a reference to track 1 held
                 // across the call could be left dangling.
                 for (int t = 40; t >= 2; --t)
                     a.SetAnimation(t == 2 ? 0 : t, "jump", false);
             });
         },
         {{0, "jump", 0.f}, {1, "dance", 0.05f}, {40, "jump", 0.f}},
         {{0, "jump", 0.1f}, {1, "dance", 0.15f}, {40, "jump", 0.1f}}},
        {"a track already there and still to come this frame",
         [&](Girl& g) {
             // Track 2 exists before the frame and its turn comes after track 1, so the "die" put
             // there by the callback gets the whole 0.45 s. The jump it replaces is dropped before
             // it has moved.
             g.anim->SetAnimation(2, "jump", false);
             onFirstLoop(g, [](SkeletonAnimation& a) { a.SetAnimation(2, "die", false); });
         },
         {{1, "dance", 0.05f}, {2, "die", 0.45f}},
         {{1, "dance", 0.15f}, {2, "die", 0.55f}}},
        {"the track being advanced cleared",
         [&](Girl& g) { onFirstLoop(g, [](SkeletonAnimation& a) { a.ClearTrack(1); }); },
         {{1, "", 0.f}},
         {{1, "", 0.f}}},
        {"the track being advanced given another animation",
         [&](Girl& g) {
             // On the track being advanced the new animation gets what is left after the loop end,
             // 0.45 - 0.4 = 0.05 s, and not the whole frame.
             onFirstLoop(g, [](SkeletonAnimation& a) { a.SetAnimation(1, "jump", false); });
         },
         {{1, "jump", 0.05f}},
         {{1, "jump", 0.15f}}},
        {"a follow-up queued on the track being advanced",
         [&](Girl& g) {
             // The loop that just ended has already begun again, so the follow-up waits for the
             // next end at 0.8 s. At 0.55 s dance is still playing, 0.15 in.
             onFirstLoop(g, [](SkeletonAnimation& a) { a.AddAnimation(1, "jump", false, 0); });
         },
         {{1, "dance", 0.05f}},
         {{1, "dance", 0.15f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Girl girl;
        c.setUp(girl);
        auto check = [&](const std::vector<Expect>& expected) {
            for (const Expect& e : expected) {
                SCOPED_TRACE("track " + std::to_string(e.track));
                EXPECT_EQ(girl.anim->CurrentAnimationName(e.track), e.name);
                EXPECT_NEAR(girl.anim->CurrentTime(e.track), e.time, kEps);
            }
        };
        girl.anim->Update(0.45f);
        // Asserted, because front() on an empty vector is undefined.
        ASSERT_FALSE(girl.completed.empty());
        // Holds for the cleared and replaced tracks too: the component's callback still gets the
        // finished entry after the entry's own callback has taken it off the track.
        EXPECT_EQ(girl.completed.front(), "1:dance");
        check(c.afterFirst);
        girl.anim->Update(0.1f);
        check(c.afterSecond);
    }

    // A follow-up queued from the callback of a looping entry starts when that loop ends.
    Girl girl;
    auto dance = girl.anim->SetAnimation(0, "dance", true);
    // The entry's callback runs before the component's, which fills the list. The list is
    // therefore empty at the first loop end and not at the second, so the jump is queued once.
    dance->onComplete = [&](TrackEntry&) {
        if (girl.completed.empty()) girl.anim->AddAnimation(0, "jump", false, 0);
    };
    girl.anim->Update(0.45f);  // first loop ends, the jump is queued behind the next one
    EXPECT_EQ(girl.anim->CurrentAnimationName(0), "dance");
    girl.anim->Update(0.4f);  // second loop ends at 0.8 s: the jump starts, 0.05 s in
    EXPECT_EQ(girl.anim->CurrentAnimationName(0), "jump");
    EXPECT_NEAR(girl.anim->CurrentTime(0), 0.05f, kEps);
    EXPECT_EQ(girl.completed, (std::vector<std::string>{"0:dance", "0:dance"}));
}

TEST(SkeletonTracks, RefusesNegativeTracks) {
    Girl girl;
    tb::log::Capture capture;
    // Refusal is a null result and a log line, not a failure, and reading a negative track gives
    // an empty name. An empty name cannot be queued even on a valid track, though SetAnimation
    // takes one as a request to clear.
    EXPECT_EQ(girl.anim->SetAnimation(-1, "jump", false), nullptr);
    EXPECT_EQ(girl.anim->AddAnimation(-1, "jump", false, 0), nullptr);
    EXPECT_EQ(girl.anim->AddAnimation(0, "", false, 0), nullptr);
    EXPECT_EQ(girl.anim->CurrentAnimationName(-1), "");
    EXPECT_TRUE(capture.contains("negative track"));
}

// --- the look ------------------------------------------------------------------------------

TEST(SkeletonLook, MovesOnlyTheVisualChildAndFollowsTheAnimation) {
    Girl girl;
    // Values unlike the defaults, so motion written to the node instead of its child would show in
    // the checks below.
    girl.node.localPosition = {3, 4, 0};
    girl.node.localScale = {2, 2, 1};
    girl.anim->SetPicturePrefix("girl");
    girl.anim->SetAnimation(0, "jump", false);
    girl.anim->Update(0.25f);  // the middle of the hop
    Node& visual = girl.anim->Visual();
    EXPECT_EQ(visual.name(), "visual");
    EXPECT_EQ(visual.parent(), &girl.node);
    EXPECT_GT(visual.localPosition.y, 0.1f);
    EXPECT_EQ(girl.node.localPosition, (tb::Vec3{3, 4, 0}));
    EXPECT_EQ(girl.node.localScale, (tb::Vec3{2, 2, 1}));
    ASSERT_TRUE(visual.sprite);
    EXPECT_EQ(visual.sprite->picture, "girl") << "no art for girl_jump outside a scene";
    girl.anim->Update(0.25f);  // landed
    EXPECT_NEAR(visual.localPosition.y, 0.f, kEps);
    EXPECT_EQ(girl.node.ChildCount(), 1u) << "one visual child, made once";

    // Dying shrinks and fades over the first play-through and stays down while it loops.
    girl.anim->SetAnimation(0, "die", true);
    // Half of the 1.0 s "die". The checks compare this look with the final one and do not name
    // exact values, so the curve may change as long as it keeps falling.
    girl.anim->Update(0.5f);
    const float halfwayScale = visual.localScale.x;
    const float halfwayAlpha = visual.sprite->color.a;
    EXPECT_LT(halfwayScale, 1.f);
    EXPECT_LT(halfwayAlpha, 1.f);
    girl.anim->Update(0.5f);  // the end of the first play-through
    const float downScale = visual.localScale.x;
    const float downAlpha = visual.sprite->color.a;
    EXPECT_LT(downScale, halfwayScale);
    EXPECT_LT(downAlpha, halfwayAlpha);
    EXPECT_GT(downAlpha, 0.f) << "still visible while it falls over";
    // After the first end the loop time goes to 0.25, 0.75 and 0.75 again. The look must not
    // follow it back up: once one play-through is done, the final scale and alpha stay.
    for (float dt : {0.25f, 0.5f, 1.0f}) {  // looping on
        girl.anim->Update(dt);
        EXPECT_NEAR(visual.localScale.x, downScale, kEps);
        EXPECT_NEAR(visual.sprite->color.a, downAlpha, kEps);
    }

    // An empty track goes back to rest.
    girl.anim->ClearTrack(0);
    // The look is written by Update, so the cleared track is followed by one more step before the
    // visual is read.
    girl.anim->Update(0.1f);
    EXPECT_EQ(visual.localScale, (tb::Vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(visual.sprite->color.a, 1.f);
}

TEST(SkeletonLook, AHigherTrackStillPlayingIsTheOneShown) {
    Girl girl;
    girl.anim->SetAnimation(0, "jump", false);
    girl.anim->SetAnimation(1, "die", false);
    // Jump has just ended and is held, while "die" is halfway through and still playing on the
    // higher track.
    girl.anim->Update(0.5f);
    Node& visual = girl.anim->Visual();
    EXPECT_LT(visual.localScale.x, 1.f) << "track 1 (die) is shown over track 0";
    girl.anim->ClearTrack(1);
    // A step of zero brings the look up to date without moving the time.
    girl.anim->Update(0.f);
    EXPECT_FLOAT_EQ(visual.localScale.x, 1.f) << "back to track 0's held jump";
}

TEST(SkeletonLook, ACopyHasItsOwnTracksAndVisualButNoCallbacks) {
    Girl girl;
    auto jump = girl.anim->SetAnimation(0, "jump", false);
    int entryCalls = 0;
    jump->onComplete = [&](TrackEntry&) { ++entryCalls; };
    girl.anim->Update(0.2f);

    std::unique_ptr<Node> copy = girl.node.Clone();
    auto* copied = copy->GetComponent<SkeletonAnimation>();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->CurrentAnimationName(0), "jump");
    EXPECT_NEAR(copied->CurrentTime(0), 0.2f, kEps);
    EXPECT_NE(copied->Current(0), girl.anim->Current(0));

    // 0.2 + 0.4 s takes the copy past jump's end at 0.5, so a completion does happen there.
    // Neither the entry's callback nor the component's may have come along with the copy.
    copied->Update(0.4f);
    EXPECT_NEAR(girl.anim->CurrentTime(0), 0.2f, kEps) << "the original did not move";
    EXPECT_EQ(entryCalls, 0);
    EXPECT_TRUE(girl.completed.empty());
    // The copy must use the child under its own node: a pointer carried over unchanged would still
    // lead to the original's visual.
    EXPECT_EQ(&copied->Visual(), copy->Find("visual"));
    EXPECT_EQ(copy->ChildCount(), 1u);
}

// A piece at rest writes nothing to its visual child frame to frame, but what the visual
// follows still reaches it: the node's sorting, the picture's size and prefix, a new entry.
TEST(SkeletonLook, APieceAtRestFollowsItsNodeSortingSizeAndAnimation) {
    Girl girl;
    girl.node.sortingLayer = 2;
    girl.node.sortingOrder = 1;
    girl.anim->SetPicturePrefix("girl");
    girl.anim->SetAnimation(0, "pose", false);  // no motion; zero-length, ends at once
    girl.anim->Update(0.1f);
    Node& visual = girl.anim->Visual();
    EXPECT_EQ(visual.sortingLayer, 2);
    EXPECT_EQ(visual.sortingOrder, 1);
    // A few frames without change let the piece settle, so the later changes are tested against a
    // visual that is no longer being written.
    for (int i = 0; i < 3; ++i)
        girl.anim->Update(0.1f);

    // One property changes before each Update, so every one has to be noticed by itself and cannot
    // ride along with another.
    girl.node.sortingOrder = 7;
    girl.anim->Update(0.1f);
    EXPECT_EQ(visual.sortingOrder, 7);
    girl.node.sortingLayer = 5;
    girl.anim->Update(0.1f);
    EXPECT_EQ(visual.sortingLayer, 5);
    EXPECT_EQ(visual.sortingOrder, 7);

    girl.anim->SetSize({2, 3});
    girl.anim->Update(0.1f);
    EXPECT_EQ(visual.sprite->size, (tb::Vec2{2, 3}));
    girl.anim->SetPicturePrefix("boy");
    girl.anim->Update(0.1f);
    EXPECT_EQ(visual.sprite->picture, "boy");
    // Without a prefix there is no picture to name, so the sprite is hidden as well as emptied.
    girl.anim->SetPicturePrefix("");
    girl.anim->Update(0.1f);
    EXPECT_EQ(visual.sprite->picture, "");
    EXPECT_FALSE(visual.sprite->visible);

    // From a held hop (at its end, on the ground) to a breathing loop and back to rest.
    girl.anim->SetAnimation(0, "jump", false);
    // 0.25 s is the middle of the hop; the next 0.5 s goes past its end, where the entry is held.
    girl.anim->Update(0.25f);
    EXPECT_GT(visual.localPosition.y, 0.1f);
    girl.anim->Update(0.5f);
    const tb::Vec3 landed = visual.localPosition;
    girl.anim->Update(0.1f);
    // Compared exactly, without a margin: a held entry must not drift from one frame to the next.
    EXPECT_EQ(visual.localPosition, landed);
    girl.anim->SetAnimation(0, "die", false);
    // Leaves scale and alpha partway down, so the switch to "pose", which has no motion, must put
    // both back to rest.
    girl.anim->Update(0.5f);
    EXPECT_LT(visual.localScale.x, 1.f);
    girl.anim->SetAnimation(0, "pose", true);
    girl.anim->Update(0.1f);
    EXPECT_EQ(visual.localScale, (tb::Vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(visual.sprite->color.a, 1.f);

    // A visual child destroyed by others while the piece rests is made again (with everything
    // written to it) the next time something it shows changes.
    visual.Destroy();
    girl.node.sortingOrder = 9;
    girl.anim->Update(0.1f);
    Node& again = girl.anim->Visual();
    EXPECT_NE(&again, &visual);
    EXPECT_FALSE(again.IsDestroyed());
    EXPECT_EQ(again.sortingOrder, 9);
    // Layer and size were last set while the old child existed and have not changed since, so the
    // new child must receive the full state, not just the new order.
    EXPECT_EQ(again.sortingLayer, 5);
    EXPECT_EQ(again.sprite->size, (tb::Vec2{2, 3}));
}

// A copy made mid-animation (several tracks, a queued follow-up, a motion under way) plays on
// by itself, with its own visual child, even once the original is gone.
TEST(SkeletonLook, ACopyMadeMidAnimationPlaysOnByItself) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "with a follow-up queued" : "one track");
        // On the heap so that the original can be destroyed while the copy plays on.
        auto girl = std::make_unique<Girl>();
        girl->node.sortingOrder = 3;
        girl->anim->SetAnimation(0, "jump", false);
        if (queued) {
            girl->anim->AddAnimation(0, "dance", true, 0);
            girl->anim->SetAnimation(2, "jump", true);
        }
        girl->anim->Update(0.25f);  // mid-hop
        const float hopY = girl->anim->Visual().localPosition.y;
        ASSERT_GT(hopY, 0.1f);

        std::unique_ptr<Node> copy = girl->node.Clone();
        auto* copied = copy->GetComponent<SkeletonAnimation>();
        ASSERT_TRUE(copied);
        // The copy is given a table of its own before the original goes, because the library
        // pointer it was using leads into the original Girl.
        AnimationLibrary library = SmallLibrary();  // the original's goes with it
        copied->library = &library;
        copy->sortingOrder = 4;
        girl.reset();  // the original and all it held are gone

        // With no time passed, the visual must show the same height as the original did, under the
        // copy's own sorting order.
        copied->Update(0.f);
        Node& visual = copied->Visual();
        EXPECT_EQ(visual.parent(), copy.get());
        EXPECT_EQ(visual.sortingOrder, 4);
        EXPECT_NEAR(visual.localPosition.y, hopY, kEps);
        copied->Update(0.1f);
        EXPECT_NEAR(copied->CurrentTime(0), 0.35f, kEps);
        // The copy is now at 0.25 + 0.1 + 0.2 = 0.55 s. Alone, jump holds at 0.5; with the
        // follow-up, dance is 0.05 in, and the looping jump on track 2 has wrapped to 0.05 as
        // well.
        copied->Update(0.2f);  // the hop ends at 0.5 s
        EXPECT_EQ(copied->CurrentAnimationName(0), queued ? "dance" : "jump");
        EXPECT_NEAR(copied->CurrentTime(0), queued ? 0.05f : 0.5f, kEps);
        if (queued) {
            EXPECT_NEAR(copied->CurrentTime(2), 0.05f, kEps);
            EXPECT_GT(visual.localPosition.y, 0.f) << "track 2's hop is shown";
        } else {
            EXPECT_NEAR(visual.localPosition.y, 0.f, kEps);
        }
        EXPECT_EQ(copy->ChildCount(), 1u);
    }
}

// --- in a running engine --------------------------------------------------------------------

TEST(SkeletonInEngine, UsesTheEnginesTableAndShowsArtNamedAfterTheAnimation) {
    TempDir assets;
    std::filesystem::create_directories(assets.path() / "art");
    // The art is looked up as prefix, underscore, animation name. The contents are no real image:
    // these checks read the name of the chosen picture, not its pixels.
    std::ofstream(assets.path() / "art" / "girl_dance.png") << "png";
    std::ofstream(assets.path() / "animations.json") << kTable;
    tb::EngineOptions options;
    options.assetsDir = assets.path();
    tb::Engine engine(options);
    engine.scenes().Register("Stage", [](tb::Scene&) {});
    ASSERT_TRUE(engine.scenes().LoadScene("Stage"));

    // Set up on a detached node: no table reachable yet, so the duration is a guess until
    // the node joins the scene.
    auto made = std::make_unique<Node>("girl");
    auto* anim = made->AddComponent<SkeletonAnimation>();
    anim->skeletonName = "girl";
    anim->SetPicturePrefix("girl");
    auto jump = anim->SetAnimation(0, "jump", false);
    anim->AddAnimation(0, "dance", true, 0);
    EXPECT_FLOAT_EQ(jump->duration, AnimationLibrary::kDefaultDuration);
    // Ownership of the node moves to the scene, while anim and jump go on pointing at the same
    // objects. Joining the scene makes the engine's table reachable, and the entry already playing
    // takes its true length from it.
    engine.scenes().Active()->root().AddChild(std::move(made));
    EXPECT_FLOAT_EQ(jump->duration, 0.5f);

    Node& visual = anim->Visual();
    EXPECT_EQ(visual.sprite->picture, "girl") << "there is no girl_jump art";
    // 36 frames of 1/60 s pass jump's end at 0.5 s with about 0.1 s to spare. Had the guessed
    // duration stayed in force, the switch to dance would depend on the default.
    for (int i = 0; i < 36; ++i)
        engine.Frame(1 / 60.f);  // 0.6 s
    EXPECT_EQ(anim->CurrentAnimationName(0), "dance");
    EXPECT_EQ(visual.sprite->picture, "girl_dance");
    EXPECT_EQ(anim->ShownPicture(), "girl_dance");
}

// The look is worked out again whenever the shown entry changes, whatever became of the one
// before; and a visual child destroyed by others is replaced.
TEST(SkeletonInEngine, FollowsEveryNewEntryAndReplacesADestroyedVisual) {
    TempDir assets;
    std::filesystem::create_directories(assets.path() / "art");
    std::ofstream(assets.path() / "art" / "girl_dance.png") << "png";
    std::ofstream(assets.path() / "animations.json") << kTable;
    tb::EngineOptions options;
    options.assetsDir = assets.path();
    tb::Engine engine(options);
    engine.scenes().Register("Stage", [](tb::Scene&) {});
    ASSERT_TRUE(engine.scenes().LoadScene("Stage"));
    Node* girl = engine.scenes().Active()->root().CreateChild("girl");
    auto* anim = girl->AddComponent<SkeletonAnimation>();
    anim->skeletonName = "girl";
    anim->SetPicturePrefix("girl");
    // The list covers a change in both directions and the same name twice in a row, which makes a
    // new entry with an unchanged picture.
    const char* names[] = {"dance", "jump", "dance", "dance", "jump"};
    for (const char* name : names) {
        // The returned pointer is not kept, so the old entry may be freed at once and a new one
        // may get its address. An address alone therefore cannot tell whether the shown entry
        // changed.
        anim->SetAnimation(0, name, true);  // the entry before is dropped at once
        engine.Frame(1 / 60.f);
        EXPECT_EQ(anim->ShownPicture(), std::string(name) == "dance" ? "girl_dance" : "girl")
            << name;
    }
    Node* first = &anim->Visual();
    first->Destroy();
    engine.Frame(1 / 60.f);  // purged at the end of the frame
    // The first frame removes the destroyed child; this one gives the component a turn without it.
    engine.Frame(1 / 60.f);
    Node& second = anim->Visual();
    EXPECT_FALSE(second.IsDestroyed());
    EXPECT_EQ(girl->ChildCount(), 1u);
    // "jump" was set last and has no art of its own, so the new child must show the plain prefix
    // picture.
    EXPECT_EQ(second.sprite->picture, "girl");
}

}  // namespace
