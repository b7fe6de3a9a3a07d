#include "platform/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "platform/node.h"

namespace {

using tb::Ease;
using tb::LoopType;
using tb::Node;
using tb::TweenId;
using tb::TweenManager;
using tb::Vec3;

constexpr float kFrame = 1.f / 60;

const Ease kAllEases[] = {
    Ease::Linear,    Ease::InSine,      Ease::OutSine,    Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,   Ease::InOutQuad,   Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,   Ease::OutQuart,    Ease::InOutQuart, Ease::InExpo,     Ease::OutExpo,
    Ease::InOutExpo, Ease::InBack,      Ease::OutBack,    Ease::InOutBack,  Ease::InBounce,
    Ease::OutBounce, Ease::InOutBounce, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
};

class TweenTest : public testing::Test {
  protected:
    void Run(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i)
            tweens.Update(dt);
    }

    TweenManager tweens;
    Node node{"piece"};
};

// Each ease, each duration and frame step: the tween is still short of its end one frame
// before, and lands exactly on it (and completes once) in the first frame whose summed time
// reaches the duration.
TEST_F(TweenTest, LandsExactlyOnItsEndInTheRightFrameForEveryEase) {
    struct Case {
        float seconds;
        float dt;
        int frames;
    };
    const Case cases[] = {
        {0.15f, kFrame, 9},  {0.19f, kFrame, 12}, {0.2f, kFrame, 12},
        {0.3f, 1.f / 30, 9}, {0.1f, 0.05f, 2},    {0.3f, 0.1f, 3},
        {1.f, kFrame, 60},   {10.f, kFrame, 600}, {0.55f, 0.1f, 6},
    };
    // 0.7 to 0.1 is a lerp that misses its end by one float step at t = 1.
    const Vec3 end{3.25f, -2.1f, 0.1f};
    for (Ease ease : kAllEases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(ease) << " seconds "
                                            << c.seconds << " dt " << c.dt);
            TweenManager manager;
            Node piece;
            piece.localPosition = {0.5f, 0.5f, 0.7f};
            int completed = 0;
            TweenId id = manager.MoveLocal(piece, end, c.seconds)
                             .SetEase(ease)
                             .OnComplete([&] { ++completed; })
                             .id();
            for (int i = 0; i < c.frames - 1; ++i)
                manager.Update(c.dt);
            EXPECT_TRUE(manager.IsAlive(id));
            EXPECT_EQ(completed, 0);
            manager.Update(c.dt);
            EXPECT_EQ(piece.localPosition, end);
            EXPECT_EQ(completed, 1);
            EXPECT_FALSE(manager.IsAlive(id));
            manager.Update(c.dt);
            EXPECT_EQ(completed, 1);
            EXPECT_EQ(manager.LiveCount(), 0);
        }
    }
}

TEST_F(TweenTest, InBetweenValuesFollowTheEase) {
    struct Case {
        Ease ease;
        int frames;  // of 0.05 s, in a 1 s tween
        float expected;
    };
    for (const Case& c : {Case{Ease::Linear, 5, 0.25f}, Case{Ease::InQuad, 10, 0.25f},
                          Case{Ease::OutQuad, 10, 0.75f}, Case{Ease::InOutCubic, 5, 0.0625f}}) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        TweenManager manager;
        Node piece;
        manager.MoveLocal(piece, {4, 0, 0}, 1.f).SetEase(c.ease);
        for (int i = 0; i < c.frames; ++i)
            manager.Update(0.05f);
        EXPECT_NEAR(piece.localPosition.x, 4 * c.expected, 1e-4f);
    }
}

TEST_F(TweenTest, WorldMoveReachesTheWorldTargetUnderAMovedParent) {
    Node parent("board");
    parent.localPosition = {10, 5, 0};
    parent.localScale = {2, 2, 1};
    Node* child = parent.CreateChild("cell");
    child->localPosition = {1, 1, 0};
    tweens.Move(*child, {0, 0, 0}, 0.2f);
    Run(12);
    EXPECT_NEAR(child->WorldPosition().x, 0, 1e-5f);
    EXPECT_NEAR(child->WorldPosition().y, 0, 1e-5f);
    EXPECT_NEAR(child->localPosition.x, -5, 1e-5f);
}

TEST_F(TweenTest, ScaleRotateRotateAroundAndFadeReachTheirTargets) {
    node.AddSprite("cherry").color.a = 1;
    node.AddText("12").color.a = 0.5f;
    node.localEulerAngles = {0, 0, 30};
    Node other("wheel");
    tweens.Scale(node, {0.7f, 1.3f, 1}, 0.1f);
    tweens.RotateAround(node, {0, 0, 2}, 90, 0.3f);  // the axis length does not matter
    tweens.Fade(node, 0, 0.25f).SetEase(Ease::Linear);
    tweens.Rotate(other, {0, 0, -1080}, 3.f).SetEase(Ease::Linear);
    Run(6);
    EXPECT_EQ(node.localScale, (Vec3{0.7f, 1.3f, 1}));
    Run(3);  // 0.15 s: both alphas halfway from where each started
    EXPECT_NEAR(node.sprite->color.a, 0.4f, 1e-4f);
    EXPECT_NEAR(node.text->color.a, 0.2f, 1e-4f);
    Run(9);
    EXPECT_EQ(node.localEulerAngles, (Vec3{0, 0, 120}));
    EXPECT_EQ(node.sprite->color.a, 0.f);
    EXPECT_EQ(node.text->color.a, 0.f);
    // Angles are taken literally: three whole turns backwards, passing -540 halfway.
    Run(72);
    EXPECT_NEAR(other.localEulerAngles.z, -540, 0.01f);
    Run(90);
    EXPECT_EQ(other.localEulerAngles.z, -1080);
}

TEST_F(TweenTest, ValueTweenReportsTheNumberEachFrame) {
    std::vector<float> seen;
    bool done = false;
    tweens.Value(100, 0, 0.1f, [&](float v) { seen.push_back(v); })
        .SetEase(Ease::Linear)
        .OnComplete([&] { done = true; });
    Run(6);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_NEAR(seen[2], 50, 1e-3f);
    EXPECT_EQ(seen.back(), 0.f);
    EXPECT_TRUE(done);
}

// The start values are read when the delay is over, not when the tween is made.
TEST_F(TweenTest, StartDelayWaitsAndCapturesTheStartAfterIt) {
    bool done = false;
    tweens.MoveLocal(node, {10, 0, 0}, 0.2f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] {
        done = true;
    });
    Run(29);
    EXPECT_EQ(node.localPosition.x, 0);
    node.localPosition.x = 6;  // moved by someone else while the tween waits
    Run(1);                    // 0.5 s: starts from 6
    EXPECT_NEAR(node.localPosition.x, 6, 1e-3f);
    Run(6);  // 0.1 s into the move: halfway from 6 to 10
    EXPECT_NEAR(node.localPosition.x, 8, 1e-3f);
    Run(5);
    EXPECT_FALSE(done);
    Run(1);  // 0.7 s in all
    EXPECT_TRUE(done);
    EXPECT_EQ(node.localPosition.x, 10);
}

TEST_F(TweenTest, SetFromReplacesTheCapturedStart) {
    node.localScale = {5, 5, 5};
    tweens.Scale(node, {1, 1, 1}, 0.2f).SetFrom({0, 0, 0}).SetEase(Ease::Linear);
    Run(6);
    EXPECT_NEAR(node.localScale.x, 0.5f, 1e-4f);
}

// Plays, their direction and where the last one leaves the target.
TEST_F(TweenTest, LoopCountsAndPingPong) {
    struct Case {
        int count;
        LoopType type;
        int frames;             // of 0.05 s with 0.1 s plays, when it completes
        float halfwayAtFrame3;  // value 0.15 s in (the middle of the second play), if still running
        float end;
    };
    const Case cases[] = {
        {1, LoopType::Restart, 2, 1, 1},     {3, LoopType::Restart, 6, 0.5f, 1},
        {2, LoopType::PingPong, 4, 0.5f, 0}, {3, LoopType::PingPong, 6, 0.5f, 1},
        {0, LoopType::PingPong, 2, 1, 1},  // a count of 0 plays once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "count " << c.count << " type " << static_cast<int>(c.type));
        TweenManager manager;
        Node piece;
        int completed = 0;
        manager.MoveLocal(piece, {1, 0, 0}, 0.1f)
            .SetEase(Ease::Linear)
            .SetLoops(c.count, c.type)
            .OnComplete([&] { ++completed; });
        for (int frame = 1; frame < c.frames; ++frame) {
            manager.Update(0.05f);
            if (frame == 3) {
                EXPECT_NEAR(piece.localPosition.x, c.halfwayAtFrame3, 1e-4f);
            }
        }
        EXPECT_EQ(completed, 0);
        manager.Update(0.05f);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(piece.localPosition.x, c.end);
        for (int i = 0; i < 10; ++i)
            manager.Update(0.05f);
        EXPECT_EQ(completed, 1);
    }
}

// A sway like the hint's: a ping-pong without end runs until cancelled, never completes, and
// keeps its phase on the clock however many plays it has run, even with plays that do not last a
// whole number of frames (0.19 s is 11.4 frames).
TEST_F(TweenTest, EndlessLoopsRunForEverWithoutDrifting) {
    int completed = 0;
    TweenId sway = tweens.MoveLocal(node, {1, 0, 0}, 0.19f)
                       .SetEase(Ease::Linear)
                       .SetLoops(-1, LoopType::PingPong)
                       .OnComplete([&] { ++completed; })
                       .id();
    Node spinner;
    tweens.RotateAround(spinner, {0, 0, 1}, 360, 0.23f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Restart);
    Run(60 * 100 + 6);  // 100.1 s
    EXPECT_TRUE(tweens.IsAlive(sway));
    EXPECT_EQ(completed, 0);
    // 100.1 s = 526 plays of 0.19 s (an even count: going out again) and 0.16 s.
    EXPECT_NEAR(node.localPosition.x, 0.16f / 0.19f, 2e-3f);
    // 100.1 s = 435 turns of 0.23 s and 0.05 s.
    EXPECT_NEAR(spinner.localEulerAngles.z, 360 * 0.05f / 0.23f, 0.5f);
    EXPECT_TRUE(tweens.Cancel(sway));
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, CancelByIdAndByTarget) {
    Node other;
    bool completed = false;
    TweenId move = tweens.MoveLocal(node, {1, 0, 0}, 1).OnComplete([&] { completed = true; }).id();
    tweens.Scale(node, {2, 2, 2}, 1);
    TweenId elsewhere = tweens.Scale(other, {2, 2, 2}, 1).id();
    Run(10);
    Vec3 where = node.localPosition;
    EXPECT_TRUE(tweens.Cancel(move));
    EXPECT_FALSE(tweens.Cancel(move));
    EXPECT_FALSE(tweens.Cancel(0));
    Run(100);
    EXPECT_FALSE(completed);
    EXPECT_EQ(node.localPosition, where);

    tweens.Rotate(node, {0, 0, 90}, 5);
    EXPECT_TRUE(tweens.IsTweening(node));
    EXPECT_EQ(tweens.CancelTarget(node), 1);  // the scale has ended, the rotation has not
    EXPECT_FALSE(tweens.IsTweening(node));
    EXPECT_FALSE(tweens.IsTweening(other));  // its 1 s scale ended too
    EXPECT_FALSE(tweens.IsAlive(elsewhere));

    TweenId a = tweens.Scale(other, {3, 3, 3}, 5).id();
    TweenId b = tweens.Fade(node, 0, 5).id();
    EXPECT_EQ(tweens.CancelTarget(other), 1);
    EXPECT_FALSE(tweens.IsAlive(a));
    EXPECT_TRUE(tweens.IsAlive(b));
}

// A stale id must never reach the tween that now uses the same slot.
TEST_F(TweenTest, IdsAreNeverReused) {
    TweenId first = tweens.MoveLocal(node, {1, 0, 0}, 1).id();
    ASSERT_NE(first, 0u);
    tweens.Cancel(first);
    TweenId second = tweens.MoveLocal(node, {1, 0, 0}, 1).id();
    EXPECT_NE(second, first);
    EXPECT_FALSE(tweens.IsAlive(first));
    EXPECT_FALSE(tweens.Cancel(first));
    EXPECT_TRUE(tweens.IsAlive(second));
    tweens.Clear();
    EXPECT_EQ(tweens.LiveCount(), 0);
    EXPECT_FALSE(tweens.IsAlive(second));
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndCallsBack) {
    int completed = 0;
    TweenId id = tweens.MoveLocal(node, {4, 0, 0}, 1)
                     .SetLoops(2, LoopType::PingPong)
                     .SetDelay(3)
                     .OnComplete([&] { ++completed; })
                     .id();
    node.localPosition = {1, 0, 0};
    Run(2);
    EXPECT_TRUE(tweens.Complete(id));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(node.localPosition.x, 1);  // there and back: where it was when it started
    EXPECT_FALSE(tweens.Complete(id));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensQuietly) {
    bool called = false;
    auto doomed = std::make_unique<Node>("doomed");
    TweenId freed = tweens.MoveLocal(*doomed, {1, 1, 0}, 0.5f)
                        .OnComplete([&] { called = true; })
                        .OnUpdate([&](float) { called = true; })
                        .id();
    node.AddSprite("berry");
    TweenId marked = tweens.Fade(node, 0, 0.5f).OnComplete([&] { called = true; }).id();
    int counted = 0;
    TweenId counter = tweens
                          .Value(
                              0, 10, 0.5f, [&](float) { ++counted; }, &node)
                          .id();
    Run(3);
    EXPECT_EQ(counted, 3);
    float alpha = node.sprite->color.a;
    called = false;
    doomed.reset();  // gone for good
    node.Destroy();  // marked, removed at the end of the frame
    Run(60);
    EXPECT_FALSE(called);
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(node.sprite->color.a, alpha);
    EXPECT_FALSE(tweens.IsAlive(freed));
    EXPECT_FALSE(tweens.IsAlive(marked));
    EXPECT_FALSE(tweens.IsAlive(counter));
    EXPECT_EQ(tweens.LiveCount(), 0);
}

// The landing of a falling piece: a move whose completion starts the next tween on the same
// node. The new tween does not move in the frame it was made.
TEST_F(TweenTest, CallbacksMayChainTweensThatStartNextFrame) {
    tweens.MoveLocal(node, {0, -1, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        tweens.MoveLocal(node, {0, -1.2f, 0}, 0.1f)
            .SetEase(Ease::Linear)
            .SetLoops(2, LoopType::PingPong);
    });
    Run(6);
    EXPECT_EQ(node.localPosition.y, -1);
    EXPECT_EQ(tweens.LiveCount(), 1);
    Run(1);
    EXPECT_NEAR(node.localPosition.y, -1 - 0.2f / 6, 1e-4f);
    Run(11);
    EXPECT_EQ(node.localPosition.y, -1);
    EXPECT_EQ(tweens.LiveCount(), 0);
}

TEST_F(TweenTest, CallbacksMayCancelTweensIncludingTheirOwn) {
    Node a, b, c;
    TweenId second = 0;
    int secondUpdates = 0;
    bool firstCompleted = false;
    TweenId first = 0;
    first = tweens.MoveLocal(a, {1, 0, 0}, 1)
                .OnUpdate([&](float) {
                    tweens.Cancel(second);  // a later tween, before its turn this frame
                    tweens.Cancel(first);   // itself, while its callback runs
                })
                .OnComplete([&] { firstCompleted = true; })
                .id();
    second = tweens.MoveLocal(b, {1, 0, 0}, 1).OnUpdate([&](float) { ++secondUpdates; }).id();
    TweenId third = tweens.MoveLocal(c, {1, 0, 0}, 1).id();
    Run(1);
    EXPECT_FALSE(tweens.IsAlive(first));
    EXPECT_FALSE(tweens.IsAlive(second));
    EXPECT_EQ(secondUpdates, 0);
    EXPECT_TRUE(tweens.IsAlive(third));
    EXPECT_GT(c.localPosition.x, 0);
    Run(100);
    EXPECT_FALSE(firstCompleted);

    // Clearing everything from inside a callback.
    tweens.Delay(0.1f).OnComplete([&] { tweens.Clear(); });
    tweens.MoveLocal(a, {5, 0, 0}, 1);
    Run(6);
    EXPECT_EQ(tweens.LiveCount(), 0);
}

// Many tweens made from one callback grow the pool while Update walks it.
TEST_F(TweenTest, CallbacksMayMakeManyTweensWhileUpdating) {
    std::vector<std::unique_ptr<Node>> nodes;
    for (int i = 0; i < 300; ++i)
        nodes.push_back(std::make_unique<Node>());
    int done = 0;
    tweens.Delay(0.05f).OnComplete([&] {
        for (auto& n : nodes)
            tweens.MoveLocal(*n, {1, 0, 0}, 0.1f).OnComplete([&] { ++done; });
    });
    Run(3);
    EXPECT_EQ(tweens.LiveCount(), 300);
    EXPECT_EQ(nodes[0]->localPosition.x, 0);
    Run(6);
    EXPECT_EQ(done, 300);
    EXPECT_EQ(nodes[299]->localPosition.x, 1);
}

// A three-point flight walked by distance: it starts at a, passes through b, lands exactly on
// c, and with a linear ease covers the same distance every frame.
TEST_F(TweenTest, PathPassesThroughItsThreePointsAtConstantSpeed) {
    const Vec3 a{-2, -3, 0}, b{1.5f, 0.5f, 0}, c{0, 4, 0};
    node.localPosition = {9, 9, 0};  // where it stands does not matter
    bool arrived = false;
    tweens.MovePath(node, a, b, c, 1).SetEase(Ease::Linear).OnComplete([&] { arrived = true; });
    std::vector<Vec3> track;
    for (int i = 0; i < 60; ++i) {
        tweens.Update(kFrame);
        track.push_back(node.WorldPosition());
    }
    EXPECT_TRUE(arrived);
    EXPECT_EQ(track.back(), c);
    EXPECT_LT(tb::Distance(track.front(), a), 0.25f);
    float nearest = 1e9f;
    std::vector<float> steps;
    for (size_t i = 0; i < track.size(); ++i) {
        nearest = std::min(nearest, tb::Distance(track[i], b));
        if (i > 0) steps.push_back(tb::Distance(track[i - 1], track[i]));
    }
    auto [shortest, longest] = std::minmax_element(steps.begin(), steps.end());
    EXPECT_LT(nearest, *longest / 2 + 1e-3f);
    EXPECT_LT(*longest / *shortest, 1.05f);
}

// Segments of very different lengths and turns: each keeps its own curve, so the walk passes
// every point and keeps its speed from one segment to the next.
TEST_F(TweenTest, LongSplinePassesEveryPointAtConstantSpeed) {
    const std::vector<Vec3> points = {{0, 0, 0},     {0.3f, 2, 0},    {4, 2.5f, 0}, {4.2f, -1, 0},
                                      {1, -1.2f, 0}, {1.1f, 0.4f, 0}, {6, 6, 0}};
    tweens.MoveSpline(node, points, 2).SetEase(Ease::Linear);
    std::vector<Vec3> track;
    for (int i = 0; i < 240; ++i) {
        tweens.Update(kFrame / 2);
        track.push_back(node.WorldPosition());
    }
    EXPECT_EQ(track.back(), points.back());
    std::vector<float> steps;
    for (size_t i = 1; i < track.size(); ++i)
        steps.push_back(tb::Distance(track[i - 1], track[i]));
    auto [shortest, longest] = std::minmax_element(steps.begin(), steps.end());
    EXPECT_LT(*longest / *shortest, 1.15f);  // chords cut the sharpest turns a little short
    for (const Vec3& point : std::span(points).subspan(1)) {
        float nearest = 1e9f;
        for (const Vec3& at : track)
            nearest = std::min(nearest, tb::Distance(at, point));
        EXPECT_LT(nearest, *longest / 2 + 1e-3f) << point.x << ", " << point.y;
    }
}

TEST_F(TweenTest, SplineDropsRepeatedPointsAndRefusesTooMany) {
    // Written with repeated end points, as curves with explicit end controls often are.
    tweens
        .MoveSpline(
            node, {Vec3{0, 0, 0}, Vec3{0, 0, 0}, Vec3{1, 2, 0}, Vec3{2, 0, 0}, Vec3{2, 0, 0}}, 0.5f)
        .SetEase(Ease::Linear);
    Run(15);
    EXPECT_LT(tb::Distance(node.localPosition, {1, 2, 0}), 0.1f);
    Run(15);
    EXPECT_EQ(node.localPosition, (Vec3{2, 0, 0}));
    std::vector<Vec3> many(TweenManager::kMaxPathPoints + 1);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = Vec3{static_cast<float>(i), 0, 0};
    EXPECT_EQ(tweens.MoveSpline(node, many, 1).id(), 0u);
    EXPECT_EQ(tweens.LiveCount(), 0);
}

// The walk-in of a customer: the duration follows from the distance when the move starts.
TEST_F(TweenTest, MoveAtSpeedTakesDistanceOverSpeed) {
    node.localPosition = {-9, 0, 0};
    bool arrived = false;
    tweens.MoveAtSpeed(node, {0, 4, 0}, 2).SetDelay(0.5f).OnComplete([&] { arrived = true; });
    Run(29);
    node.localPosition = {-3, 0, 0};  // 5 units away when the delay ends: 2.5 s
    Run(150);
    EXPECT_FALSE(arrived);
    Run(1);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(node.localPosition, (Vec3{0, 4, 0}));
    EXPECT_EQ(tweens.MoveAtSpeed(node, {1, 1, 0}, 0).id(), 0u);
}

TEST_F(TweenTest, ZeroDurationCompletesInTheNextUpdate) {
    int completed = 0;
    tweens.Scale(node, {0, 0, 0}, 0).OnComplete([&] { ++completed; });
    EXPECT_EQ(completed, 0);
    tweens.Update(kFrame);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(node.localScale, (Vec3{0, 0, 0}));
    // An endless loop of nothing must not hang a frame.
    tweens.Scale(node, {1, 1, 1}, 0).SetLoops(-1, LoopType::PingPong);
    Run(5);
    EXPECT_EQ(tweens.LiveCount(), 1);
}

}  // namespace
