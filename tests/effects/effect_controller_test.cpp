// The board's effects on a bare scene: what they show, for how long, and that their nodes are
// reused instead of piling up.
#include "effects/effect_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "board/grid.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace {

// One frame at 60 frames a second. The time checks below count whole frames of this length, so a
// duration such as 0.4 s is 24 frames.
constexpr float kDt = 1.f / 60.f;

// A scene holding an "Effects" node and the controller, as the game's scene does, plus one
// cell and one piece to report on.
class EffectScene : public ::testing::Test {
  protected:
    // Runs before each test body. The fixture without an "Effects" node overrides this to open the
    // same scene with false.
    void SetUp() override { Open(true); }

    void Open(bool withEffectsNode) {
        // The builder fills the fixture's pointers as it makes the nodes. The scene owns what they
        // point to, so they hold only as long as those nodes do. Without the flag effects_ stays
        // null.
        engine_.scenes().Register("Fx", [this, withEffectsNode](tb::Scene& scene) {
            tb::Node& root = *scene.root().CreateChild("Root");
            if (withEffectsNode) effects_ = root.CreateChild("Effects");
            controllerNode_ = root.CreateChild("Controllers");
            controller_ = controllerNode_->AddComponent<EffectController>();
            tb::Node* cell = root.CreateChild("Cell");
            // The cell and the piece stand at different places, so an effect played at the wrong
            // one of them shows up in a position check.
            cell->localPosition = {2, -1, 0};
            grid_ = cell->AddComponent<Grid>();
            tb::Node* piece = root.CreateChild("Piece");
            piece->localPosition = {-1, 3, 0};
            piece->CreateChild("main");
            tile_ = piece->AddComponent<Tile>();
        });
        // A failed load is a fatal failure in SetUp, and GoogleTest then skips the test body, so
        // no test runs on null pointers.
        ASSERT_TRUE(engine_.scenes().LoadScene("Fx"));
    }

    void RunFor(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest frame instead of cutting off: 0.2 s
        // gives 12 frames even if the float division lands just under 12.
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine_.Frame(kDt);
    }

    // The effect node most recently put to work.
    tb::Node* Effect(int index = 0) const {
        // The index is the place among the children of the "Effects" node, so 0 is the first
        // child. In a scene without that node the result is null.
        return effects_ ? effects_->Child(static_cast<size_t>(index)) : nullptr;
    }

    tb::Engine engine_;
    tb::Node* effects_ = nullptr;
    tb::Node* controllerNode_ = nullptr;
    EffectController* controller_ = nullptr;
    Grid* grid_ = nullptr;
    Tile* tile_ = nullptr;
};

TEST_F(EffectScene, ControllerIsTheSingleInstanceWhileItsSceneLives) {
    EXPECT_EQ(EffectController::effectController, controller_);
    engine_.scenes().Register("Other", [](tb::Scene&) {});
    engine_.scenes().LoadScene("Other");
    // A frame is run after the second scene is loaded, and only then must the static pointer be
    // back to null.
    engine_.Frame(kDt);
    EXPECT_EQ(EffectController::effectController, nullptr);
}

TEST_F(EffectScene, BurstShowsParticlesAndASplashThenFreesItsNode) {
    controller_->ClearBurst({1, 2, 0}, TileData::TileColor::red);
    tb::Node* effect = Effect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->WorldPosition(), (tb::Vec3{1, 2, 0}));
    ASSERT_NE(effect->particles, nullptr);
    EXPECT_GT(effect->particles->AliveCount(), 0);
    // The particles sit on the effect node itself and the splash is a sprite on its first child,
    // so the two are checked separately.
    tb::Node* splash = effect->Child(0);
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->sprite, nullptr);
    EXPECT_TRUE(splash->sprite->visible);
    EXPECT_EQ(splash->sprite->picture, "fx_burst");
    EXPECT_EQ(controller_->BusyEffectCount(), 1);

    // The splash grows and fades while it plays.
    const float scaleAtStart = splash->localScale.x;
    RunFor(0.2f);
    EXPECT_GT(splash->localScale.x, scaleAtStart);
    EXPECT_LT(splash->sprite->color.a, 1.f);

    // Together with the 0.2 s above this makes 12 + 15 = 27 frames, three more than the 24 a burst
    // of 0.4 s takes.
    RunFor(0.25f);
    EXPECT_EQ(controller_->BusyEffectCount(), 0);
    EXPECT_EQ(effect->particles->AliveCount(), 0);
    EXPECT_FALSE(effect->activeSelf());

    // The next effect takes the same node.
    controller_->Twinkle({0, 0, 0});
    // One node in the controller's count and one child in the tree: the twinkle made no second
    // node, and the node that the burst had switched off is active again.
    EXPECT_EQ(controller_->EffectNodeCount(), 1);
    EXPECT_EQ(effects_->ChildCount(), 1u);
    EXPECT_TRUE(effect->activeSelf());
}

TEST_F(EffectScene, BurstTakesThePiecesColour) {
    // No frame runs between the three calls, so the first burst is still playing when the next
    // ones start and each has a child of its own, in call order.
    controller_->ClearBurst({0, 0, 0}, TileData::TileColor::red);
    controller_->ClearBurst({0, 0, 0}, TileData::TileColor::blue);
    controller_->ClearBurst({0, 0, 0}, TileData::TileColor::red);
    const tb::Color red = Effect(0)->particles->startColor;
    const tb::Color blue = Effect(1)->particles->startColor;
    EXPECT_EQ(Effect(2)->particles->startColor, red);
    EXPECT_NE(red, blue);
    // Only the stronger channel is compared, so the exact shades can be changed without touching
    // this test.
    EXPECT_GT(red.r, red.b);
    EXPECT_GT(blue.b, blue.r);
}

TEST_F(EffectScene, ColourReportBurstsAtThePieceInItsColour) {
    tile_->tileData = TileData(TileData::TileType::match_object, TileData::TileColor::green);
    controller_->CreateEffectTileColor(tile_);
    // A direct burst in the same colour serves as the reference: the reported effect must have the
    // same start colour, whatever green is set to.
    controller_->ClearBurst({5, 5, 0}, TileData::TileColor::green);
    ASSERT_EQ(controller_->BusyEffectCount(), 2);
    EXPECT_EQ(Effect(0)->WorldPosition(), tile_->node().WorldPosition());
    EXPECT_EQ(Effect(0)->particles->startColor, Effect(1)->particles->startColor);
}

// How long each effect keeps its node; an effect that shows nothing takes none.
struct DurationCase {
    const char* name;
    std::function<void(EffectController&, Grid&, Tile&)> play;
    float seconds;  // 0: nothing is shown
    // GoogleTest finds this friend by argument lookup and prints the case's name on a failure.
    // Without it the parameter would be shown as raw bytes.
    friend void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.name; }
};

// Every case gets a fresh fixture, and with it a new engine and scene, so no effect node carries
// over from one duration to the next.
class EffectDurations : public EffectScene, public ::testing::WithParamInterface<DurationCase> {};

void LayerEffect(Grid& grid, GridData::GridDynamicType type, EffectController& effects) {
    // The controller is handed only the cell, so the layer type has to be on it before the call.
    // The cases differ in that type alone; the data is 1 for each.
    grid.gridData.gridDynamicType = type;
    grid.gridData.gridDynamicData = 1;
    effects.CreateEffectDynamic(&grid);
}

TEST_P(EffectDurations, EffectEndsOnTime) {
    const DurationCase& effect = GetParam();
    effect.play(*controller_, *grid_, *tile_);
    // Zero is written as a literal in the table and never computed, so the exact float comparison
    // holds. For such a case even the node count must stay at zero, not just the busy count.
    if (effect.seconds == 0) {
        EXPECT_EQ(controller_->BusyEffectCount(), 0);
        EXPECT_EQ(controller_->EffectNodeCount(), 0);
        return;
    }
    ASSERT_EQ(controller_->BusyEffectCount(), 1);
    // The end is pinned to a window of two frames. For 0.4 s, 22 frames run and the effect must
    // still be busy; after two more, 24 in all, it must be over. An effect that is shorter or
    // longer by more than that fails one of the two checks.
    RunFor(effect.seconds - 2 * kDt);
    EXPECT_EQ(controller_->BusyEffectCount(), 1);
    RunFor(2 * kDt);
    EXPECT_EQ(controller_->BusyEffectCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectDurations,
    ::testing::Values(
        DurationCase{"ClearBurst",
                     [](EffectController& e, Grid&, Tile&) {
                         e.ClearBurst({}, TileData::TileColor::yellow);
                     },
                     0.4f},
        DurationCase{"Twinkle", [](EffectController& e, Grid&, Tile&) { e.Twinkle({}); }, 0.6f},
        DurationCase{"IceCage", [](EffectController& e, Grid&, Tile&) { e.IceCageBreak({}); },
                     0.5f},
        DurationCase{"IceLayer",
                     [](EffectController& e, Grid& g, Tile&) {
                         LayerEffect(g, GridData::GridDynamicType::ICE_GRID, e);
                     },
                     EffectController::kIceEffectSeconds},
        DurationCase{"Honey",
                     [](EffectController& e, Grid& g, Tile&) {
                         LayerEffect(g, GridData::GridDynamicType::HONEY_GRID, e);
                     },
                     0.5f},
        DurationCase{"Cracker",
                     [](EffectController& e, Grid& g, Tile&) {
                         LayerEffect(g, GridData::GridDynamicType::CRACKER_GRID, e);
                     },
                     0.5f},
        DurationCase{"NoLayer",
                     [](EffectController& e, Grid& g, Tile&) {
                         LayerEffect(g, GridData::GridDynamicType::NORMAL_GRID, e);
                     },
                     0.f},
        DurationCase{"Candy",
                     [](EffectController& e, Grid&, Tile& t) {
                         t.tileData = TileData(TileData::TileType::candy, TileData::TileColor::red);
                         e.CreateEffectTileType(&t);
                     },
                     0.4f},
        DurationCase{"Yogurt",
                     [](EffectController& e, Grid&, Tile& t) {
                         t.tileData =
                             TileData(TileData::TileType::yogurt, TileData::TileColor::blue);
                         e.CreateEffectYogurt(&t);
                     },
                     0.4f},
        DurationCase{"NoPiece",
                     [](EffectController& e, Grid&, Tile&) {
                         // All four reports are made in one case, so a single one that took a node
                         // for a null argument would break the zero counts.
                         e.CreateEffectTileColor(nullptr);
                         e.CreateEffectTileType(nullptr);
                         e.CreateEffectYogurt(nullptr);
                         e.CreateEffectDynamic(nullptr);
                     },
                     0.f}),
    [](const ::testing::TestParamInfo<DurationCase>& info) {
        // GoogleTest uses this as the suffix of the test's name, so each case name must be unique
        // and made of letters and digits, without spaces.
        return std::string(info.param.name);
    });

TEST_F(EffectScene, ABigCascadeReusesAFewNodes) {
    for (int i = 0; i < 100; ++i)
        controller_->ClearBurst({static_cast<float>(i % 9), 0, 0}, TileData::TileColor::orange);
    // The cap is read from the controller, so the counts follow a change of it. The 100 bursts
    // must exceed it for the test to force any reuse of busy nodes.
    const int cap = static_cast<int>(EffectController::kMaxSlots);
    EXPECT_EQ(controller_->EffectNodeCount(), cap);
    EXPECT_EQ(controller_->BusyEffectCount(), cap);
    EXPECT_EQ(effects_->ChildCount(), EffectController::kMaxSlots);
    // The newest bursts are the ones showing.
    EXPECT_EQ(effects_->Child(3)->WorldPosition().x, static_cast<float>(99 % 9));

    RunFor(1.f);
    EXPECT_EQ(controller_->BusyEffectCount(), 0);
    // Waves start 0.2 s apart while a twinkle lasts 0.6 s, so new ones are asked for before the
    // earlier ones have run out. After 150 of them the tree must hold no more nodes than before.
    for (int wave = 0; wave < 5; ++wave) {
        for (int i = 0; i < 30; ++i)
            controller_->Twinkle({0, static_cast<float>(i), 0});
        RunFor(0.2f);
    }
    EXPECT_EQ(effects_->ChildCount(), EffectController::kMaxSlots);
}

TEST_F(EffectScene, EffectsOutliveTheirNodesEndingQuietly) {
    controller_->ClearBurst({}, TileData::TileColor::purple);
    // The effects node goes away (the scene's content is torn down around the controller).
    effects_->Destroy();
    // The fixture's pointer is cleared before the frame in which the destroyed node goes, so that
    // Effect() cannot reach it afterwards.
    effects_ = nullptr;
    engine_.Frame(kDt);
    // Longer than the burst's 0.4 s, so its slot must come free even though its node is gone.
    RunFor(0.5f);
    EXPECT_EQ(controller_->BusyEffectCount(), 0);
    // A new effect finds somewhere to play.
    controller_->IceCageBreak({});
    EXPECT_EQ(controller_->BusyEffectCount(), 1);
    RunFor(0.6f);
    EXPECT_EQ(controller_->BusyEffectCount(), 0);
}

class EffectSceneWithoutEffectsNode : public EffectScene {
  protected:
    void SetUp() override { Open(false); }
};

TEST_F(EffectSceneWithoutEffectsNode, EffectsPlayUnderTheController) {
    controller_->ClearBurst({3, 0, 0}, TileData::TileColor::green);
    // With no "Effects" node in the scene the controller makes a parent of its own, looked up here
    // by name under the node that carries the controller.
    tb::Node* own = controllerNode_->Find(EffectController::kEffectsNodeName);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->ChildCount(), 1u);
    EXPECT_EQ(own->Child(0)->WorldPosition(), (tb::Vec3{3, 0, 0}));
}

}  // namespace
