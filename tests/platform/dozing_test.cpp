// Pieces at rest doze: the scene stops calling them and hands them the frames they let pass when
// something asks after them or changes them. Each case here runs a dozing animation beside an
// awake twin (the same, but with a completion callback, which keeps it from dozing) through the
// same changes, and expects the two to agree bit for bit: times, completions and what their
// visual children show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#define ALLOC_COUNTER_COUNT_ONLY
#include "../../bench/alloc_counter.h"
#include "platform/engine.h"
#include "platform/renderables.h"
#include "platform/scene.h"
#include "platform/skeleton.h"
#include "support/temp_dir.h"

namespace {

using tb::Node;
using tb::SkeletonAnimation;

// "still" loops with no motion (a piece at rest); "dance" hops; "blink" is a short still one.
const char* kTable = R"({ "piece": { "still": 0.35, "dance": 0.4, "blink": 0.05 } })";

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Stage {
    tbtest::TempDir assets;
    std::unique_ptr<tb::Engine> engine;
    tb::Scene* scene = nullptr;

    Stage() {
        std::filesystem::create_directories(assets.path() / "art");
        std::ofstream(assets.path() / "animations.json") << kTable;
        tb::EngineOptions options;
        options.assetsDir = assets.path();
        engine = std::make_unique<tb::Engine>(options);
        engine->scenes().Register("Stage", [](tb::Scene&) {});
        EXPECT_TRUE(engine->scenes().LoadScene("Stage"));
        scene = engine->scenes().Active();
    }
    Node& root() { return scene->root(); }
};

SkeletonAnimation* MakePiece(Node& cell, bool awake, int order) {
    Node* piece = cell.CreateChild("piece");
    piece->sortingOrder = order;
    auto* anim = piece->AddComponent<SkeletonAnimation>();
    anim->skeletonName = "piece";
    anim->SetPicturePrefix("piece");
    if (awake) anim->SetOnComplete([](tb::TrackEntry&) {});
    anim->SetAnimation(0, "still", true);
    return anim;
}

// What the visual child shows, read without asking the animation (which would rouse it).
std::string Shown(const SkeletonAnimation& anim) {
    const Node* visual = anim.node().Find("visual");
    if (!visual || !visual->sprite) return "none";
    const auto& s = *visual->sprite;
    return s.picture + " " + std::to_string(s.size.x) + "x" + std::to_string(s.size.y) + " @" +
           std::to_string(int(visual->sortingLayer)) + "/" +
           std::to_string(int(visual->sortingOrder)) + " " +
           std::to_string(visual->localPosition.y) + " " + std::to_string(visual->localScale.x) +
           " " + std::to_string(s.color.a);
}

// Two trees built alike: `dozers` under one, their awake twins under the other. Meddlers at
// the front and back of the scene change pieces during the pass, before and after their turn.
struct Twins {
    Stage stage;
    std::mt19937 rng{20261224};
    struct Side {
        Node* tree = nullptr;
        std::vector<Node*> cells;  // the last one is inactive
        std::vector<SkeletonAnimation*> pieces;
    };
    Side sides[2];                                // 0 dozes, 1 stays awake
    std::function<void(int side)> duringPass[2];  // run by the meddlers, for each side

    struct Meddler : tb::Component {
        Twins* twins = nullptr;
        int which = 0;
        void Update(float) override {
            if (auto& act = twins->duringPass[which]) {
                act(0);
                act(1);
                act = nullptr;
            }
        }
    };

    explicit Twins(int pieces) {
        stage.root().CreateChild("front")->AddComponent<Meddler>()->twins = this;
        for (int s = 0; s < 2; ++s) {
            Side& side = sides[s];
            side.tree = stage.root().CreateChild(s == 0 ? "dozing" : "awake");
            for (int c = 0; c < 5; ++c)
                side.cells.push_back(side.tree->CreateChild("cell" + std::to_string(c)));
            side.cells.back()->SetActive(false);
            for (int p = 0; p < pieces; ++p)
                side.pieces.push_back(MakePiece(*side.cells[p % 4], s == 1, p));
        }
        auto* back = stage.root().CreateChild("back")->AddComponent<Meddler>();
        back->twins = this;
        back->which = 1;
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    int Dozing() const {
        int n = 0;
        for (auto* anim : sides[0].pieces)
            n += anim->Dozing();
        return n;
    }

    // One change, the same on both sides.
    void Change(int kind, int piece, int arg) {
        for (int s = 0; s < 2; ++s) {
            Side& side = sides[s];
            SkeletonAnimation* anim = side.pieces[static_cast<size_t>(piece)];
            Node& node = anim->node();
            switch (kind) {
                case 0:
                    node.SetActive(!node.activeSelf());
                    break;
                case 1:
                    node.SetParent(side.cells[static_cast<size_t>(arg % 5)]);
                    break;
                case 2:
                    node.sortingOrder = arg;
                    break;
                case 3:
                    node.sortingLayer += 1;
                    break;
                case 4:
                    anim->SetSize({1.f + arg * 0.1f, 1.f});
                    break;
                case 5:
                    anim->AddAnimation(0, arg % 2 ? "blink" : "still", true, 0.f);
                    break;
                case 6:
                    anim->SetAnimation(0, arg % 3 ? "still" : "dance", arg % 3 != 0);
                    break;
                case 7:
                    (void)anim->Current(0);
                    break;  // held for a moment
                case 8:
                    side.cells[static_cast<size_t>(arg % 4)]->SetActive(
                        !side.cells[static_cast<size_t>(arg % 4)]->activeSelf());
                    break;
                case 9: {
                    auto copy = node.Clone();
                    auto* made = copy->GetComponent<SkeletonAnimation>();
                    if (s == 1) made->SetOnComplete([](tb::TrackEntry&) {});
                    side.cells[static_cast<size_t>(arg % 4)]->AddChild(std::move(copy));
                    side.pieces.push_back(made);
                    break;
                }
                case 10:
                    anim->SetPicturePrefix(arg % 2 ? "piece" : "other");
                    break;
            }
        }
    }

    void ExpectAlike(const char* when) {
        ASSERT_EQ(sides[0].pieces.size(), sides[1].pieces.size());
        for (size_t i = 0; i < sides[0].pieces.size(); ++i)
            ASSERT_EQ(Shown(*sides[0].pieces[i]), Shown(*sides[1].pieces[i]))
                << when << " piece " << i;
    }

    void ExpectSameTimes(const char* when) {
        for (size_t i = 0; i < sides[0].pieces.size(); ++i) {
            auto dozer = sides[0].pieces[i]->Current(0);
            auto twin = sides[1].pieces[i]->Current(0);
            ASSERT_EQ(!dozer, !twin) << when << " piece " << i;
            if (!dozer) continue;
            EXPECT_TRUE(SameBits(dozer->time, twin->time))
                << when << " piece " << i << ": " << dozer->time << " vs " << twin->time;
            EXPECT_EQ(dozer->completions, twin->completions) << when << " piece " << i;
            EXPECT_EQ(dozer->animation, twin->animation) << when << " piece " << i;
        }
    }
};

// Random changes between and during frames of uneven length, over more frames than the
// journal of frames holds, with long quiet stretches.
TEST(Dozing, PiecesKeepTheirTwinsTimeThroughEverythingThatHappensToThem) {
    Twins twins(8);
    int mostDozing = 0;
    for (int frame = 0; frame < 20000; ++frame) {
        const bool quiet = (frame / 2500) % 2 == 1;  // whole stretches with nothing happening
        if (!quiet && twins.Pick(6) == 0) {
            const int kind = twins.Pick(11), arg = twins.Pick(20);
            const int piece = twins.Pick(static_cast<int>(twins.sides[0].pieces.size()));
            if (twins.Pick(3) == 0) {
                // During the pass, from a component before or after the pieces.
                twins.duringPass[twins.Pick(2)] = [&twins, kind, piece, arg](int side) {
                    if (side == 0) twins.Change(kind, piece, arg);
                };
            } else {
                twins.Change(kind, piece, arg);
            }
        }
        const float dt = (frame % 7 == 0) ? 1 / 30.f : 1 / 60.f + (frame % 5) * 0.0013f;
        twins.stage.engine->Frame(dt);
        mostDozing = std::max(mostDozing, twins.Dozing());
        if (frame % 50 == 0) twins.ExpectAlike("frame");
        if (frame % 997 == 0) twins.ExpectSameTimes("frame");
        if (HasFatalFailure()) return;
    }
    twins.ExpectSameTimes("the end");
    EXPECT_GT(mostDozing, 4) << "the pieces at rest should have dozed";
}

// Each way of rousing, once, from a piece that has dozed a while: it shows and times alike.
TEST(Dozing, EachChangeRousesAndTheFramesAreHandedBack) {
    for (int kind = 0; kind <= 10; ++kind) {
        Twins twins(2);
        for (int i = 0; i < 90; ++i)
            twins.stage.engine->Frame(1 / 60.f + i * 1e-4f);
        ASSERT_EQ(twins.Dozing(), 2) << kind;
        // Moved into the inactive cell; its own cell deactivated.
        twins.Change(kind, 0, kind == 1 ? 4 : kind == 8 ? 0 : 3);
        EXPECT_FALSE(twins.sides[0].pieces[0]->Dozing()) << "change " << kind;
        for (int i = 0; i < 40; ++i)
            twins.stage.engine->Frame(1 / 50.f);
        twins.ExpectAlike("after the change");
        twins.ExpectSameTimes("after the change");
    }
}

// Moved to another active cell it dozes on: it keeps having its frames there.
TEST(Dozing, MovedBetweenActiveCellsItDozesOn) {
    Twins twins(2);
    for (int i = 0; i < 30; ++i)
        twins.stage.engine->Frame(1 / 60.f);
    twins.Change(1, 0, 2);
    EXPECT_TRUE(twins.sides[0].pieces[0]->Dozing());
    for (int i = 0; i < 30; ++i)
        twins.stage.engine->Frame(1 / 70.f);
    twins.ExpectAlike("moved");
    twins.ExpectSameTimes("moved");
}

// Roused during the pass: before its turn it still has this frame's step, after it not again.
TEST(Dozing, RousedDuringThePassBeforeOrAfterItsTurn) {
    for (int which = 0; which < 2; ++which) {
        Twins twins(1);
        for (int i = 0; i < 30; ++i)
            twins.stage.engine->Frame(1 / 60.f);
        ASSERT_EQ(twins.Dozing(), 1);
        twins.duringPass[which] = [&twins](int side) {
            if (side == 0) twins.Change(2, 0, 9);
        };
        twins.stage.engine->Frame(1 / 45.f);
        twins.ExpectAlike(which ? "roused after its turn" : "roused before its turn");
        twins.ExpectSameTimes(which ? "roused after its turn" : "roused before its turn");
    }
}

// A held entry, a listener or a moving animation keep a piece awake; a dozing one costs the
// frame nothing, not even the journal's room, which is made once.
TEST(Dozing, OnlyUnwatchedStillLoopsDozeAndDozingAllocatesNothing) {
    Stage stage;
    Node& cell = *stage.root().CreateChild("cell");
    SkeletonAnimation* resting = MakePiece(cell, false, 0);
    SkeletonAnimation* listened = MakePiece(cell, true, 1);
    SkeletonAnimation* held = MakePiece(cell, false, 2);
    auto keep = held->Current(0);
    SkeletonAnimation* dancing = MakePiece(cell, false, 3);
    dancing->SetAnimation(0, "dance", true);
    for (int i = 0; i < 10; ++i)
        stage.engine->Frame(1 / 60.f);
    EXPECT_TRUE(resting->Dozing());
    EXPECT_FALSE(listened->Dozing());
    EXPECT_FALSE(held->Dozing());
    EXPECT_FALSE(dancing->Dozing());

    dancing->node().Destroy();
    listened->node().Destroy();
    held->node().Destroy();
    keep.reset();
    stage.engine->Frame(1 / 60.f);
    const int64_t before = alloc_counter::Count();
    for (int i = 0; i < 20000; ++i)
        stage.engine->Frame(1 / 60.f);
    EXPECT_EQ(alloc_counter::Count() - before, 0);
    EXPECT_TRUE(resting->Dozing());
    const float time = resting->CurrentTime(0);
    EXPECT_GE(time, 0.f);
    EXPECT_LT(time, 0.35f);
    EXPECT_EQ(resting->Current(0)->completions, static_cast<int>(20011 / 60.f / 0.35f));
}

}  // namespace
