// The frame's lists of components and emitters are gathered again only when the tree changes;
// these cases change it in the ways the game does (activity, parents, clones, destruction) and
// check that the frame still updates exactly the components and emitters of active nodes, in
// tree order. The last cases count heap allocations: a frame at rest allocates nothing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../bench/alloc_counter.h"
#include "board/game_constants.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/small_function.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "support/random_tree.h"
#include "support/tiny_board.h"
#include "tools/game_session.h"

namespace {

using tb::Component;
using tb::Node;

constexpr float kFrame = 1 / 60.f;

struct Log : tb::CloneableComponent<Log> {
    std::vector<std::string>* lines = nullptr;
    std::string tag;
    Log() = default;
    Log(std::vector<std::string>* l, std::string t) : lines(l), tag(std::move(t)) {}
    void Update(float) override { lines->push_back(tag); }
};

// Starts but has no Update of its own.
struct Quiet : Component {
    int* starts = nullptr;
    void Start() override { ++*starts; }
};

struct Stage {
    tb::Engine engine;
    tb::Scene* scene = tbtest::OpenEmptyScene(engine);
    std::vector<std::string> lines;
    Node& root() { return scene->root(); }
    std::vector<std::string> Frame() {
        lines.clear();
        engine.Frame(kFrame);
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST(FrameLists, ActivityAndParentsChangeWhoIsUpdated) {
    Stage stage;
    Node* a = stage.root().CreateChild("a");
    a->AddComponent<Log>(&stage.lines, "a");
    Node* shelf = stage.root().CreateChild("shelf");  // an inactive pool
    shelf->SetActive(false);
    Node* b = shelf->CreateChild("b");
    b->AddComponent<Log>(&stage.lines, "b");
    Node* c = stage.root().CreateChild("c");
    c->AddComponent<Log>(&stage.lines, "c");
    EXPECT_EQ(stage.Frame(), (Lines{"a", "c"}));
    EXPECT_EQ(stage.Frame(), (Lines{"a", "c"}));

    b->SetParent(&stage.root());  // taken from the pool: last in tree order
    EXPECT_EQ(stage.Frame(), (Lines{"a", "c", "b"}));
    b->SetParent(a);
    EXPECT_EQ(stage.Frame(), (Lines{"a", "b", "c"}));
    a->SetActive(false);
    EXPECT_EQ(stage.Frame(), (Lines{"c"}));
    a->SetActive(true);
    // A node with nothing to update toggled on and off changes nothing.
    Node* bare = stage.root().CreateChild("bare");
    bare->SetActive(false);
    EXPECT_EQ(stage.Frame(), (Lines{"a", "b", "c"}));
    bare->AddComponent<Log>(&stage.lines, "bare");
    EXPECT_EQ(stage.Frame(), (Lines{"a", "b", "c"})) << "added under an inactive node";
    bare->SetActive(true);
    EXPECT_EQ(stage.Frame(), (Lines{"a", "b", "c", "bare"}));

    std::unique_ptr<Node> taken = c->Detach();
    EXPECT_EQ(stage.Frame(), (Lines{"a", "b", "bare"}));
    taken.reset();
    EXPECT_EQ(stage.Frame(), (Lines{"a", "b", "bare"}));

    a->Destroy();  // with b under it
    EXPECT_EQ(stage.Frame(), (Lines{"bare"}));
    EXPECT_EQ(stage.Frame(), (Lines{"bare"}));

    // A clone of a template brings its components along.
    Node tmpl("tmpl");
    tmpl.AddComponent<Log>(&stage.lines, "copy");
    tmpl.CreateChild("inner")->AddComponent<Log>(&stage.lines, "inner");
    stage.root().AddChild(tmpl.Clone());
    EXPECT_EQ(stage.Frame(), (Lines{"bare", "copy", "inner"}));
}

TEST(FrameLists, ChangesDuringTheFrameTakeEffectInTheNext) {
    Stage stage;
    Node* a = stage.root().CreateChild("a");
    a->AddComponent<Log>(&stage.lines, "a");
    Node* b = stage.root().CreateChild("b");
    b->AddComponent<Log>(&stage.lines, "b");
    struct Toggler : Component {
        Node* target = nullptr;
        int times = 2;
        void Update(float) override {
            if (times-- > 0) target->SetActive(!target->activeSelf());
        }
    };
    // Sits before b: switching b off in the pass keeps b from this frame's updates already.
    stage.root().Child(0)->AddComponent<Toggler>()->target = b;
    EXPECT_EQ(stage.Frame(), (Lines{"a"}));
    EXPECT_EQ(stage.Frame(), (Lines{"a"})) << "b was switched on after its turn in the pass";
    EXPECT_EQ(stage.Frame(), (Lines{"a", "b"}));
}

TEST(FrameLists, ComponentsWithoutUpdateStillStartAndLeaveTheOthersInOrder) {
    Stage stage;
    int starts = 0;
    for (int i = 0; i < 3; ++i) {
        Node* n = stage.root().CreateChild("n" + std::to_string(i));
        n->AddComponent<Quiet>()->starts = &starts;
        n->AddComponent<Log>(&stage.lines, "n" + std::to_string(i));
    }
    EXPECT_EQ(stage.Frame(), (Lines{"n0", "n1", "n2"}));
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(stage.Frame(), (Lines{"n0", "n1", "n2"}));
    stage.root().Child(1)->SetActive(false);
    EXPECT_EQ(stage.Frame(), (Lines{"n0", "n2"}));
    stage.root().Child(1)->SetActive(true);
    EXPECT_EQ(stage.Frame(), (Lines{"n0", "n1", "n2"}));
    EXPECT_EQ(starts, 3);
}

TEST(FrameLists, EmittersUnderInactiveParentsStandStill) {
    Stage stage;
    Node* holder = stage.root().CreateChild("holder");
    Node* fx = holder->CreateChild("fx");
    tb::ParticleEmitter& emitter = fx->AddParticles();
    emitter.lifeMin = emitter.lifeMax = 1.f;
    emitter.Burst(4, stage.engine.random());
    stage.engine.Frame(kFrame);
    const float age = emitter.particles[0].age;
    EXPECT_GT(age, 0.f);
    holder->SetActive(false);
    stage.engine.Frame(kFrame);
    EXPECT_EQ(emitter.particles[0].age, age);
    holder->SetActive(true);
    stage.engine.Frame(kFrame);
    EXPECT_GT(emitter.particles[0].age, age);
    // Particles ended by hand, then a new burst: the emitter runs again.
    for (int i = 0; i < 120; ++i)
        stage.engine.Frame(kFrame);
    EXPECT_EQ(emitter.AliveCount(), 0);
    emitter.Burst(2, stage.engine.random());
    stage.engine.Frame(kFrame);
    EXPECT_GT(emitter.particles[0].age, 0.f);
    EXPECT_EQ(emitter.AliveCount(), 2);
}

// Many random changes between frames (several at times, some during a frame): each frame updates
// exactly the enabled components of active nodes in tree order, then ends those of destroyed
// branches in tree order, and every component in the scene is awake.
TEST(FrameLists, RandomChangesKeepTheFrameInTreeOrder) {
    struct Tagged : tb::CloneableComponent<Tagged> {
        Lines* lines = nullptr;
        std::string tag;
        void Update(float) override { lines->push_back(tag); }
        void OnDestroy() override { lines->push_back("~" + tag); }
    };
    struct Still : tb::CloneableComponent<Still> {};  // starts, then leaves the list

    Lines log;  // outlives the scene, whose end still ends components
    Stage stage;
    auto frame = [&] {
        log.clear();
        stage.engine.Frame(kFrame);
        return log;
    };
    int tags = 0;
    tbtest::RandomTree tree(stage.root(), 7, [&](Node& n, std::mt19937& rng) {
        const int roll = static_cast<int>(rng() % 10);
        if (roll < 6) {
            auto* t = n.AddComponent<Tagged>();
            t->lines = &log;
            t->tag = "t" + std::to_string(tags++);
        } else if (roll < 8) {
            n.AddComponent<Still>();
        } else if (!n.components().empty()) {
            Component& c = *n.components()[rng() % n.components().size()];
            c.enabled = !c.enabled;
        }
    });
    auto ended = [](const Node& n, Lines& out, auto& self) -> void {
        for (const auto& c : n.components())
            if (auto* t = dynamic_cast<const Tagged*>(c.get())) out.push_back("~" + t->tag);
        for (const auto& child : n.children())
            self(*child, out, self);
    };
    auto expected = [&](const Node& n, Lines& updated, Lines& gone, bool active, auto& self) {
        if (n.IsDestroyed()) return ended(n, gone, ended);
        active = active && n.activeSelf();
        for (const auto& c : n.components())
            if (auto* t = dynamic_cast<const Tagged*>(c.get()); t && active && t->enabled)
                updated.push_back(t->tag);
        for (const auto& child : n.children())
            self(*child, updated, gone, active, self);
    };
    auto allAwake = [](const Node& n, auto& self) -> bool {
        for (const auto& c : n.components())
            if (!c->IsAwake()) return false;
        for (const auto& child : n.children())
            if (!self(*child, self)) return false;
        return true;
    };
    // Makes changes from its Update, first in the frame, in frames it is asked to: what those
    // frames run is not checked, the next frame's list is.
    struct Shaker : Component {
        tbtest::RandomTree* tree = nullptr;
        int changes = 0;
        void Update(float) override {
            tree->mayDrop = false;
            for (; changes > 0; --changes)
                tree->Step();
            tree->mayDrop = true;
        }
    };
    auto* shaker = stage.root().AddComponent<Shaker>();
    shaker->tree = &tree;
    for (int count = 0; count < 1500; ++count) {
        const int changes = 1 + static_cast<int>(tree.rng() % 3);
        for (int i = 0; i < changes; ++i)
            tree.Step();
        ASSERT_TRUE(allAwake(stage.root(), allAwake)) << "frame " << count;
        if (count % 5 == 4) {
            shaker->changes = changes;
            frame();
            continue;
        }
        Lines want, gone;
        expected(stage.root(), want, gone, true, expected);
        want.insert(want.end(), gone.begin(), gone.end());
        ASSERT_EQ(frame(), want) << "frame " << count;
    }
}

// --- heap allocations ---------------------------------------------------------------------

// Pieces moving back and forth, timers firing again and again, every frame: once the pools
// have grown nothing is allocated.
TEST(FrameAllocations, TweensTimersAndComponentsRunWithoutAllocating) {
    Stage stage;
    std::vector<Node*> pieces;
    int quietStarts = 0;
    for (int i = 0; i < 81; ++i) {
        Node* piece = stage.root().CreateChild("piece");
        piece->AddSprite("piece");
        piece->AddComponent<Quiet>()->starts = &quietStarts;
        pieces.push_back(piece);
    }
    struct Bounce {
        tb::TweenManager* tweens;
        Node* node;
        void operator()() const {
            tweens->MoveLocal(*node, {-node->localPosition.x, 1, 0}, 0.19f)
                .SetEase(tb::Ease::OutSine)
                .OnComplete(Bounce{tweens, node});
        }
    };
    for (Node* piece : pieces) {
        piece->localPosition = {1, 0, 0};
        Bounce{&stage.engine.tweens(), piece}();
    }
    int fired = 0;
    stage.engine.timers().Every(0.3f, [&fired] { ++fired; });
    for (int i = 0; i < 120; ++i)
        stage.engine.Frame(kFrame);
    const int64_t before = alloc_counter::Count();
    for (int i = 0; i < 600; ++i) {
        stage.engine.Frame(kFrame);
        if (i % 30 == 0) stage.engine.tweens().CancelTarget(*pieces[static_cast<size_t>(i % 81)]);
        if (i % 30 == 0) Bounce{&stage.engine.tweens(), pieces[static_cast<size_t>(i % 81)]}();
    }
    EXPECT_EQ(alloc_counter::Count() - before, 0);
    EXPECT_GT(fired, 30);
}

// Room made ahead for pending calls: scheduling within it allocates nothing, and the calls get
// the same ids and run in the same order as on timers that grow one slot at a time, also when
// slots freed before the reservation are still waiting to be reused.
TEST(FrameAllocations, ReservedTimersAllocateNothingAndBehaveAsGrownOnes) {
    struct Run {
        std::vector<tb::TimerId> ids;
        std::vector<int> fired;
        int64_t allocations = 0;
    };
    auto play = [](bool reserve) {
        Run run;
        tb::Timers timers;
        // Three calls come and go first, leaving their slots free.
        for (int i = 0; i < 3; ++i)
            timers.After(0.01f, [] {});
        timers.Update(0.02f);
        if (reserve) timers.Reserve(100);
        run.fired.reserve(400);
        run.ids.reserve(400);
        const int64_t before = alloc_counter::Count();
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 90; ++i) {
                const int tag = round * 100 + i;
                run.ids.push_back(timers.After(0.05f * static_cast<float>((i * 7) % 11),
                                               [&run, tag] { run.fired.push_back(tag); }));
                if (i % 9 == 0) timers.Cancel(run.ids[run.ids.size() / 2]);
            }
            for (int f = 0; f < 40; ++f)
                timers.Update(1.f / 60);
        }
        run.allocations = alloc_counter::Count() - before;
        return run;
    };
    const Run grown = play(false);
    const Run reserved = play(true);
    EXPECT_EQ(reserved.ids, grown.ids);
    EXPECT_EQ(reserved.fired, grown.fired);
    EXPECT_GT(grown.allocations, 0);
    EXPECT_EQ(reserved.allocations, 0);
}

// A shipped level at rest: the hint comes and goes, characters breathe; no frame allocates.
TEST(FrameAllocations, AShippedLevelAtRestAllocatesNothing) {
    SessionOptions options;
    options.level = 1;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    session.Wait(20.f);  // past the first hint
    const int64_t before = alloc_counter::Count();
    session.Wait(20.f);
    EXPECT_EQ(alloc_counter::Count() - before, 0);
}

// A swap that makes no line, on a warmed-up level: the pieces slide over and back, the touch
// is hit-tested, the wrong-swap callbacks run, and nothing is allocated.
TEST(FrameAllocations, AnInvalidSwapAfterWarmUpAllocatesNothing) {
    SessionOptions options;
    options.level = 1;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    session.Wait(20.f);
    // The first neighbouring pair whose swap does not count as a move.
    int column = -1, row = -1;
    for (int r = 0; r < 9 && column < 0; ++r) {
        for (int c = 0; c + 1 < 9 && column < 0; ++c) {
            if (!session.GridAt(c, r) || !session.GridAt(c + 1, r)) continue;
            const int moves = ManagerGame::MOVE;
            session.Swap(c, r, Grid::RIGHT);
            ASSERT_TRUE(session.RunUntilRest(10.f));
            if (ManagerGame::MOVE == moves)
                column = c, row = r;
            else
                session.Wait(5.f);
        }
    }
    ASSERT_GE(column, 0) << "no swap that makes no line";
    session.Wait(5.f);
    // The headless sound keeps a log of what was played; emptied, it has room for the swap's.
    if (auto* sound = dynamic_cast<tb::NullAudio*>(&session.engine().audio()))
        sound->ClearOneShots();
    const int moves = ManagerGame::MOVE;
    const int64_t before = alloc_counter::Count();
    session.Swap(column, row, Grid::RIGHT);
    ASSERT_TRUE(session.RunUntilRest(10.f));
    EXPECT_EQ(alloc_counter::Count() - before, 0);
    EXPECT_EQ(ManagerGame::MOVE, moves);
}

// --- the tween callback holder -------------------------------------------------------------

// Small captures live in place, large ones on the heap; both are moved, called and destroyed
// exactly once, and an empty std::function stays empty.
using tb::SmallFunction;

TEST(SmallFunction, HoldsCallsMovesAndDestroysItsCallable) {
    auto counted = std::make_shared<int>(0);
    {
        const int64_t before = alloc_counter::Count();
        // Five words of captures: more than std::function keeps in place.
        std::array<void*, 3> padding{};
        SmallFunction<void()> f = [counted, padding] {
            ++*counted;
            (void)padding;
        };
        EXPECT_EQ(alloc_counter::Count() - before, 0);
        EXPECT_EQ(counted.use_count(), 2);
        SmallFunction<void()> g = std::move(f);
        EXPECT_FALSE(f);
        ASSERT_TRUE(g);
        g();
        EXPECT_EQ(*counted, 1);
        EXPECT_EQ(counted.use_count(), 2);
        g = nullptr;
        EXPECT_EQ(counted.use_count(), 1);
    }
    {
        // Too large for the buffer: kept on the heap, still released once.
        std::array<char, 200> big{};
        big[7] = 3;
        SmallFunction<int()> f = [counted, big] { return big[7] + *counted; };
        SmallFunction<int()> g;
        g = std::move(f);
        EXPECT_EQ(g(), 4);
        EXPECT_EQ(counted.use_count(), 2);
    }
    EXPECT_EQ(counted.use_count(), 1);
}

TEST(SmallFunction, EmptySourcesMakeAnEmptyCallable) {
    std::function<void()> none;
    SmallFunction<void()> fromEmpty = none;
    EXPECT_FALSE(fromEmpty);
    void (*nullPointer)() = nullptr;
    SmallFunction<void()> fromNull = nullPointer;
    EXPECT_FALSE(fromNull);
    int called = 0;
    std::function<void()> some = [&called] { ++called; };
    SmallFunction<void()> fromSome = some;
    ASSERT_TRUE(fromSome);
    fromSome();
    EXPECT_EQ(called, 1);
}

}  // namespace
