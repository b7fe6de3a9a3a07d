// Spare effect nodes must come back as new ones would: appended to their new parent, clean of
// their last use, and never while a tween of their last use is still to be swept away; and a
// node handed back ends exactly as a destroyed one does.
#include <gtest/gtest.h>

#include "effects/effect_node_pool.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "support/tiny_board.h"

namespace {

using Kind = EffectNodePool::Kind;
using Role = EffectNodePool::Role;
constexpr float kFrame = 1 / 60.f;

struct Stage {
    tb::Engine engine;
    tb::Scene* scene = tbtest::OpenEmptyScene(engine);
    tb::Node& root() { return scene->root(); }
    EffectNodePool pool;
    tb::Node* Take(tb::Node& parent, const char* name, Kind kind, Role role = Role::Part) {
        return pool.Take(parent, name, kind, engine.tweens(), role);
    }
};

TEST(EffectNodePool, AHandedBackNodeComesBackCleanAndAppended) {
    Stage stage;
    tb::Node* before = stage.root().CreateChild("before");
    tb::Node* head = stage.Take(stage.root(), "Streak", Kind::Particles, Role::Head);
    tb::Node* part = stage.Take(*head, "Beam", Kind::Sprite);
    // A use that leaves every kind of state behind.
    head->localPosition = {3, 4, 0};
    head->localScale = {2, 2, 2};
    head->sortingLayer = 7;
    head->particles->capacity = 8;
    head->particles->emitting = false;
    head->particles->Burst(8, stage.engine.random());
    part->sprite->picture = "fx_dot";
    part->sprite->color = tb::Color::Rgb(0xff0000, 0.5f);
    part->localEulerAngles = {0, 0, 45};
    part->SetActive(false);
    stage.engine.tweens().Fade(*part, 0.f, 5.f);
    ASSERT_TRUE(stage.pool.Give(*head));
    EXPECT_EQ(stage.root().ChildCount(), 1u) << "out of the tree at once";
    EXPECT_TRUE(head->IsDestroyed());
    EXPECT_EQ(stage.pool.SpareCount(), 2);

    tb::Node* after = stage.root().CreateChild("after");
    // The fade of the part is swept away by this frame's update; until then it is not handed out.
    EXPECT_EQ(stage.Take(*after, "Flash", Kind::Sprite)->name(), "Flash");
    EXPECT_EQ(stage.pool.SpareCount(), 2) << "a new node while the old one is still tweened";
    stage.engine.Frame(kFrame);

    tb::Node* again = stage.Take(stage.root(), "Streak", Kind::Particles, Role::Head);
    EXPECT_EQ(again, head) << "the same node, reused";
    EXPECT_FALSE(again->IsDestroyed());
    EXPECT_EQ(again->parent(), &stage.root());
    EXPECT_EQ(again->SiblingIndex(), 2) << "appended, as a new node is: after 'before' and 'after'";
    EXPECT_EQ(again->ChildCount(), 0u);
    EXPECT_EQ(again->localPosition.x, 0.f);
    EXPECT_EQ(again->localScale.x, 1.f);
    EXPECT_EQ(again->sortingLayer, 0);
    EXPECT_EQ(again->particles->capacity, tb::ParticleEmitter{}.capacity);
    EXPECT_EQ(again->particles->AliveCount(), 0);
    EXPECT_FALSE(again->particles->maybeAlive);

    tb::Node* sprite = stage.Take(*again, "Core", Kind::Sprite);
    EXPECT_EQ(sprite, part);
    EXPECT_EQ(sprite->name(), "Core");
    EXPECT_TRUE(sprite->activeSelf());
    EXPECT_TRUE(sprite->sprite->picture.empty());
    EXPECT_EQ(sprite->sprite->color.r, 1.f);
    EXPECT_EQ(sprite->sprite->color.a, 1.f);
    EXPECT_EQ(sprite->localEulerAngles.z, 0.f);
    EXPECT_FALSE(stage.engine.tweens().IsTweening(*sprite));
    (void)before;
}

TEST(EffectNodePool, AnEmitterStillEmittingIsOnlyDestroyed) {
    Stage stage;
    tb::Node* head = stage.Take(stage.root(), "Pull", Kind::Particles, Role::Head);
    head->particles->ratePerSecond = 30.f;
    head->particles->emitting = true;
    // Destroyed, it stays in the tree to the frame's end, where its emitter still runs.
    EXPECT_FALSE(stage.pool.Give(*head));
    EXPECT_TRUE(head->IsDestroyed());
    EXPECT_EQ(stage.root().ChildCount(), 1u);
    EXPECT_EQ(stage.pool.SpareCount(), 0);
    stage.engine.Frame(kFrame);
    EXPECT_EQ(stage.root().ChildCount(), 0u);
}

}  // namespace
