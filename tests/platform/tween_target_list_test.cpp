// Cancelling a node's tweens walks only that node's slots. It must end them exactly as a walk
// of every live slot would: the same slots, in slot order, including those that ending one of
// them makes, so that the slots handed out afterwards, and so every later step, stay the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/tween.h"

namespace {

using tb::Node;
using tb::TweenId;
using tb::TweenManager;

constexpr float kFrame = 1.f / 60;

// Runs its function when the last copy goes: a callback whose capture does something as the
// tween holding it is dropped.
struct OnDrop {
    std::function<void()> fn;
    ~OnDrop() {
        if (fn) fn();
    }
};

// One manager with its own nodes, driven by the same script as its twin.
struct World {
    TweenManager tweens;
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<std::string> log;

    explicit World(int count) {
        for (int i = 0; i < count; ++i)
            nodes.push_back(std::make_unique<Node>("n" + std::to_string(i)));
    }
};

// The script: random tweens of every kind on a few nodes, with delays and loops, some whose
// completion makes or cancels others, some whose dropped callback makes a tween on the same
// node; cancels and questions by node; frames between.
void Play(World& w, uint32_t seed, int steps) {
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    for (int step = 0; step < steps; ++step) {
        const int what = pick(10);
        Node& node = *w.nodes[static_cast<size_t>(pick(static_cast<int>(w.nodes.size())))];
        if (what < 5) {
            const float seconds = static_cast<float>(pick(40)) / 60.f;
            tb::Tween t = pick(3) == 0   ? w.tweens.Scale(node, {2, 2, 1}, seconds)
                          : pick(2) == 0 ? w.tweens.Fade(node, 0.f, seconds)
                          : pick(2) == 0 ? w.tweens.Delay(seconds, &node)
                                         : w.tweens.MoveLocal(node, {1, 2, 0}, seconds);
            if (pick(3) == 0) t.SetDelay(static_cast<float>(pick(20)) / 60.f);
            if (pick(5) == 0) t.SetLoops(pick(2) == 0 ? -1 : 3);
            const std::string name = node.name() + "#" + std::to_string(step);
            w.log.push_back("make " + name + " " + std::to_string(t.id()));
            const int side = pick(4);
            Node* other =
                w.nodes[static_cast<size_t>(pick(static_cast<int>(w.nodes.size())))].get();
            if (side == 0) {
                auto drop = std::make_shared<OnDrop>();
                drop->fn = [&w, &node, name] {
                    const TweenId id = w.tweens.Scale(node, {3, 3, 1}, 0.25f).id();
                    w.log.push_back("dropped " + name + " made " + std::to_string(id));
                };
                t.OnComplete([drop] {});
            } else if (side == 1) {
                t.OnComplete([&w, other, name] {
                    w.log.push_back("done " + name + " cancels " + other->name() + " " +
                                    std::to_string(w.tweens.CancelTarget(*other)));
                });
            } else {
                t.OnComplete([&w, &node, name] {
                    const TweenId id = w.tweens.MoveLocal(node, {0, 0, 0}, 0.1f).id();
                    w.log.push_back("done " + name + " makes " + std::to_string(id));
                });
            }
        } else if (what < 7) {
            w.log.push_back("cancel " + node.name() + " " +
                            std::to_string(w.tweens.CancelTarget(node)));
        } else if (what < 8) {
            w.log.push_back("tweening " + node.name() + " " +
                            std::to_string(w.tweens.IsTweening(node)));
        } else {
            for (int f = pick(6); f >= 0; --f)
                w.tweens.Update(kFrame);
            w.log.push_back("frame");
        }
    }
    w.tweens.Clear();
}

TEST(TweenTargetList, CancellingByNodeEndsWhatAWalkOfEveryLiveSlotWould) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        World listed(6);
        World walked(6);
        // A node another manager tweened first is not listed by `walked`, which from then on
        // finds every node's tweens by walking its live slots. `listed` takes and gives back a
        // slot the same way, on a node of its own.
        TweenManager other;
        Node shared("shared"), own("own");
        other.Scale(shared, {2, 2, 1}, 10.f);
        walked.tweens.Scale(shared, {2, 2, 1}, 10.f);
        EXPECT_EQ(walked.tweens.CancelTarget(shared), 1);
        listed.tweens.Scale(own, {2, 2, 1}, 10.f);
        EXPECT_EQ(listed.tweens.CancelTarget(own), 1);
        Play(listed, seed, 400);
        Play(walked, seed, 400);
        ASSERT_EQ(listed.log, walked.log) << "seed " << seed;
    }
}

TEST(TweenTargetList, ANodeTweenedByTwoManagersIsCancelledInEachByItself) {
    TweenManager first, second;
    Node node("piece");
    first.Scale(node, {2, 2, 1}, 1.f);
    second.Scale(node, {2, 2, 1}, 1.f);
    second.Fade(node, 0.f, 1.f);
    EXPECT_TRUE(first.IsTweening(node));
    EXPECT_TRUE(second.IsTweening(node));
    EXPECT_EQ(first.CancelTarget(node), 1);
    EXPECT_FALSE(first.IsTweening(node));
    EXPECT_TRUE(second.IsTweening(node));
    EXPECT_EQ(second.CancelTarget(node), 2);
    EXPECT_FALSE(second.IsTweening(node));
    // Its list is free again: the second manager lists it now.
    second.MoveLocal(node, {1, 0, 0}, 1.f);
    EXPECT_EQ(first.CancelTarget(node), 0);
    EXPECT_EQ(second.CancelTarget(node), 1);
}

TEST(TweenTargetList, ATweenWhoseTargetWasDestroyedLeavesTheOthersListed) {
    TweenManager tweens;
    Node keeper("keeper");
    auto gone = std::make_unique<Node>("gone");
    tweens.Scale(keeper, {2, 2, 1}, 1.f);
    tweens.Scale(*gone, {2, 2, 1}, 1.f);
    tweens.Fade(*gone, 0.f, 1.f);
    tweens.MoveLocal(keeper, {1, 0, 0}, 1.f);
    gone.reset();
    tweens.Update(kFrame);  // the destroyed node's tweens end here, without touching it
    auto fresh = std::make_unique<Node>("fresh");
    tweens.Scale(*fresh, {2, 2, 1}, 1.f);
    EXPECT_EQ(tweens.CancelTarget(*fresh), 1);
    EXPECT_EQ(tweens.CancelTarget(keeper), 2);
}

}  // namespace
