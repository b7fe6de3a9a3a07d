/*
 * Scene changes behind a loading bar are driven frame by frame on the virtual clock, at 60 frames
 * a second. HandleLoading shows the overlay, empties the bar and starts the load; later frames
 * raise the bar, log "Done" when it is full and then switch scenes. The tests follow this through
 * the active scene's name, the bar's fill and the captured log. The handler is reached through the
 * static LoadingHandler::loading, which is set while a scene loads and cleared when that scene
 * ends, so a pointer to it must not be used after the switch.
 */
#include "shell/loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "shell/scenes.h"

namespace {

constexpr float kStep = 1.f / 60.f;

// Gives an empty name when no scene is active, so the frame loops can compare names without a null
// check.
std::string ActiveName(tb::Engine& engine) {
    tb::Scene* scene = engine.scenes().Active();
    return scene ? scene->name() : std::string();
}

// A scene with a handler whose bar sits two levels below the overlay, and a fade cover.
void BuildSource(tb::Scene& scene) {
    tb::Node* holder = scene.root().CreateChild("Holder");
    auto* handler = holder->AddComponent<LoadingHandler>();
    tb::Node* overlay = holder->CreateChild("Overlay");
    // Hidden at first, so that the test can see HandleLoading show it. The handler is given only
    // the bar and has to find this node from there.
    overlay->SetActive(false);
    tb::Node* bar = overlay->CreateChild("Frame")->CreateChild("Bar");
    // Starts half full, so that a fill of 0 after HandleLoading proves a reset.
    bar->AddImage("bar").fillAmount = 0.5f;
    handler->processbar = bar;
    tb::Node* cover = scene.root().CreateChild("Fade");
    // Starts see-through, so that a high alpha later can only come from the fade being restarted.
    cover->AddSprite("").color.a = 0;
    cover->AddComponent<FadeAnimation>()->duration = 0.5f;
    handler->fade = cover;
}

void BuildTarget(tb::Scene& scene) {
    scene.root().CreateChild("TargetMarker");
}

// Loads Source for each test and keeps its handler. The handler belongs to that scene, so tests
// may use the pointer only while Source is active.
class LoadingHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.scenes().Register("Source", BuildSource);
        engine.scenes().Register("Target", BuildTarget);
        ASSERT_TRUE(engine.scenes().LoadScene("Source"));
        handler = LoadingHandler::loading;
        ASSERT_NE(handler, nullptr);
    }

    tb::Engine engine;
    LoadingHandler* handler = nullptr;
};

TEST_F(LoadingHandlerTest, BarFollowsTheLoadThenFillsAndTheSceneOpensAFrameAfterDone) {
    tb::log::Capture log;
    handler->HandleLoading("Target", 0.2f);
    EXPECT_TRUE(log.contains("HandleLoading...."));
    EXPECT_TRUE(handler->Overlay()->activeSelf()) << "the overlay is shown";
    EXPECT_EQ(handler->Fill(), 0.f) << "the bar starts empty";

    std::vector<float> fills;
    // Stays -1 until "Done" is logged, so a switch that comes too early fails the check below.
    int doneFrame = -1;
    for (int frame = 0; frame < 30 && ActiveName(engine) == "Source"; ++frame) {
        engine.Frame(kStep);
        // The scene is checked before the bar is read, because the handler is gone once Target has
        // opened.
        if (ActiveName(engine) != "Source") {
            ASSERT_GE(doneFrame, 0) << "the scene opened before the bar was full";
            EXPECT_EQ(frame, doneFrame + 1) << "one frame passes between Done and the switch";
            break;
        }
        fills.push_back(handler->Fill());
        if (doneFrame < 0 && log.contains("Done")) {
            doneFrame = frame;
            EXPECT_EQ(handler->Fill(), 1.f) << "Done comes with the full bar";
        }
    }
    ASSERT_EQ(ActiveName(engine), "Target");
    EXPECT_NE(engine.scenes().Active()->root().Find("TargetMarker"), nullptr);

    ASSERT_GE(fills.size(), 3u);
    // Samples are taken after a frame has run, so the bar is still empty at the end of the first
    // one.
    EXPECT_EQ(fills.front(), 0.f);
    EXPECT_EQ(fills.back(), 1.f);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end())) << "the bar never goes back";
    // Before it is full the bar shows the load's own progress, which stays below 0.89.
    bool partway =
        std::any_of(fills.begin(), fills.end(), [](float f) { return f > 0 && f < 0.89f; });
    EXPECT_TRUE(partway);
    EXPECT_EQ(LoadingHandler::loading, nullptr) << "the handler ended with its scene";
}

TEST_F(LoadingHandlerTest, RestartsTheFadeFromCovered) {
    tb::Node* cover = engine.scenes().Active()->root().Find("Fade");
    handler->HandleLoading("Target");
    auto* fade = cover->GetComponent<FadeAnimation>();
    EXPECT_TRUE(fade->GetBool("isFadeOut"));
    engine.Frame(kStep);
    // One frame is a thirtieth of the 0.5 s fade, so the cover must still be nearly opaque here.
    float early = cover->sprite->color.a;
    EXPECT_GT(early, 0.8f) << "the cover is shown at once, then fades";
    engine.Frame(kStep);
    EXPECT_LT(cover->sprite->color.a, early);
}

TEST_F(LoadingHandlerTest, MinimumDurationHoldsTheBarBackOnTheVirtualClock) {
    handler->minimumDuration = 1.f;
    tb::log::Capture log;
    handler->HandleLoading("Target");
    // Keeps -1 if Target never opens, which then fails the lower bound at the end.
    double opened = -1;
    for (int frame = 0; frame < 200; ++frame) {
        engine.Frame(kStep);
        if (ActiveName(engine) == "Target") {
            opened = engine.clock().time();
            break;
        }
        // With a minimum of 1 s, the bar may not run ahead of the time: before 0.5 s it must be
        // less than half full, however quickly the scene itself loads.
        if (engine.clock().time() < 0.5) {
            EXPECT_LT(handler->Fill(), 0.5f) << "at " << engine.clock().time() << " s";
        }
    }
    EXPECT_GT(opened, 0.95);
    EXPECT_LT(opened, 1.1);
}

TEST_F(LoadingHandlerTest, SecondCallWhileLoadingIsIgnored) {
    tb::log::Capture log;
    handler->HandleLoading("Target");
    engine.Frame(kStep);
    handler->HandleLoading("Source");
    for (int frame = 0; frame < 30 && ActiveName(engine) == "Source"; ++frame)
        engine.Frame(kStep);
    EXPECT_EQ(ActiveName(engine), "Target");
    // A single line shows that the second call turned back before it logged or restarted anything.
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "HandleLoading...."), 1);
}

TEST_F(LoadingHandlerTest, UnknownSceneLeavesTheCurrentSceneRunning) {
    tb::log::Capture log;
    handler->HandleLoading("Nowhere");
    // The refusal is known as soon as the call returns, without waiting for a frame.
    EXPECT_FALSE(handler->IsLoading());
    for (int frame = 0; frame < 10; ++frame)
        engine.Frame(kStep);
    EXPECT_EQ(ActiveName(engine), "Source");
    EXPECT_FALSE(log.contains("Done"));
    // The handler is free again for a scene that exists.
    handler->HandleLoading("Target");
    for (int frame = 0; frame < 30 && ActiveName(engine) == "Source"; ++frame)
        engine.Frame(kStep);
    EXPECT_EQ(ActiveName(engine), "Target");
}

// --- one handler per scene ---------------------------------------------------------------

void BuildTwoHandlers(tb::Scene& scene) {
    scene.root().CreateChild("First")->AddComponent<LoadingHandler>();
    scene.root().CreateChild("Second")->AddComponent<LoadingHandler>();
}

TEST(LoadingHandlerRegistration, FirstHandlerRegistersAndASecondRemovesItself) {
    tb::Engine engine;
    engine.scenes().Register("Two", BuildTwoHandlers);
    engine.scenes().Register("Again", BuildTwoHandlers);
    engine.scenes().LoadScene("Two");
    tb::Node& root = engine.scenes().Active()->root();
    tb::Node* first = root.Find("First");
    ASSERT_NE(LoadingHandler::loading, nullptr);
    EXPECT_EQ(&LoadingHandler::loading->node(), first);
    // Removal takes two steps: the node is marked destroyed during the load but can still be
    // found, and the next frame takes it out of the tree.
    EXPECT_TRUE(root.Find("Second")->IsDestroyed());
    engine.Frame(kStep);
    EXPECT_EQ(root.Find("Second"), nullptr);
    EXPECT_EQ(&LoadingHandler::loading->node(), first);

    // The next scene's handler takes over from the one that ended with its scene.
    engine.scenes().LoadScene("Again");
    engine.Frame(kStep);
    ASSERT_EQ(ActiveName(engine), "Again");
    ASSERT_NE(LoadingHandler::loading, nullptr);
    // Both scenes have a node named First, so the nodes' addresses are compared with the new
    // scene's tree, not just their names.
    EXPECT_EQ(&LoadingHandler::loading->node(), engine.scenes().Active()->root().Find("First"));
}

// --- the start-up scene's component ------------------------------------------------------

void BuildStartUp(tb::Scene& scene) {
    tb::Node* holder = scene.root().CreateChild("Handler");
    auto* handler = holder->AddComponent<LoadingHandler>();
    handler->processbar = holder->CreateChild("Overlay")->CreateChild("Frame")->CreateChild("Bar");
    handler->processbar->AddImage("bar");
    scene.root().CreateChild("Start")->AddComponent<LoadingScene>()->sceneLoading = "Next";
}

// Index 2 is tried as well as 0 and 1, to show that index 1 alone is the exception and not every
// index above 0.
TEST(LoadingSceneStart, LoadsItsSceneUnlessOpenedAsSceneOne) {
    struct Case {
        int buildIndex;
        bool loads;
    };
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE("start-up scene at build index " + std::to_string(c.buildIndex));
        tb::Engine engine;
        // Build indices follow the order of registration, so two fillers put StartUp at index 2.
        for (int i = 0; i < c.buildIndex; ++i)
            engine.scenes().Register("Filler" + std::to_string(i), [](tb::Scene&) {});
        engine.scenes().Register("StartUp", BuildStartUp);
        engine.scenes().Register("Next", BuildTarget);
        ASSERT_EQ(engine.scenes().BuildIndex("StartUp"), c.buildIndex);
        tb::log::Capture log;
        engine.scenes().LoadScene("StartUp");
        for (int frame = 0; frame < 30; ++frame)
            engine.Frame(kStep);
        EXPECT_EQ(log.contains("HandleLoading...."), c.loads);
        EXPECT_EQ(ActiveName(engine), c.loads ? "Next" : "StartUp");
    }
}

// --- the spinner ------------------------------------------------------------------------

TEST(LoadingEffectSpin, TurnsAtItsSpeedInTheScreenCentreAndHidesWhenOff) {
    tb::Engine engine;
    // The builder fills this in when LoadScene runs it, so it is null until then.
    LoadingEffect* effect = nullptr;
    engine.scenes().Register("Spin", [&](tb::Scene& scene) {
        scene.camera.center = {1, 2};
        effect = scene.root().CreateChild("Spinner")->AddComponent<LoadingEffect>();
    });
    engine.scenes().LoadScene("Spin");
    for (int frame = 0; frame < 60; ++frame)
        engine.Frame(kStep);
    // Sixty frames make one second, so the speed is 300 degrees a second, with negative angles.
    EXPECT_NEAR(effect->rotAngle, -300.f, 0.01f);
    tb::Node& node = effect->node();
    EXPECT_NEAR(node.localEulerAngles.z, -300.f, 0.01f);
    // The builder adds no sprite, so the component must have made its own.
    ASSERT_TRUE(node.sprite);
    EXPECT_TRUE(node.sprite->visible);
    EXPECT_EQ(node.sprite->picture, "loading_spinner");
    const tb::Camera& camera = engine.camera();
    // The sprite's size is in world units; multiplied by the pixels per unit it comes to 100
    // pixels on screen.
    EXPECT_NEAR(node.sprite->size.x * camera.PixelsPerUnit(), 100.f, 1e-3f);
    EXPECT_EQ(node.WorldPosition().xy(), camera.center);

    // The drawn angle stays within one turn however long it spins.
    for (int frame = 0; frame < 60; ++frame)
        engine.Frame(kStep);
    // The running angle keeps adding up while the drawn one drops whole turns: -600 + 360 = -240.
    EXPECT_NEAR(effect->rotAngle, -600.f, 0.02f);
    EXPECT_NEAR(node.localEulerAngles.z, -240.f, 0.02f);

    effect->loading = false;
    engine.Frame(kStep);
    EXPECT_FALSE(node.sprite->visible);
    EXPECT_NEAR(effect->rotAngle, -600.f, 0.02f) << "a hidden spinner does not turn";
}

// --- the game's own start-up --------------------------------------------------------------

TEST(StartUpScene, ShowsTheBarForAboutTwoSecondsThenOpensHome) {
    tb::Engine engine;
    RegisterScenes(engine.scenes());
    // The start-up scene must not be at index 1, where its component would not load anything.
    EXPECT_EQ(engine.scenes().BuildIndex(GameConstants::LOADING_SCENE_NAME), 0);
    EXPECT_EQ(engine.scenes().BuildIndex(GameConstants::HOME_SCENE_NAME), 1);
    EXPECT_EQ(engine.scenes().BuildIndex(GameConstants::LEVEL_SELECT_SCENE_NAME), 2);
    EXPECT_EQ(engine.scenes().BuildIndex(GameConstants::GAMEPLAY_SCENE_NAME), 3);

    tb::log::Capture log;
    engine.scenes().LoadScene(GameConstants::LOADING_SCENE_NAME);
    std::vector<float> fills;
    double opened = -1;
    // At most 10 s of virtual time, so a load that never ends fails the test instead of hanging
    // it.
    for (int frame = 0; frame < 600; ++frame) {
        engine.Frame(kStep);
        if (ActiveName(engine) != GameConstants::LOADING_SCENE_NAME) {
            opened = engine.clock().time();
            break;
        }
        ASSERT_NE(LoadingHandler::loading, nullptr);
        fills.push_back(LoadingHandler::loading->Fill());
    }
    EXPECT_EQ(ActiveName(engine), GameConstants::HOME_SCENE_NAME);
    EXPECT_GT(opened, 2.0);
    EXPECT_LT(opened, 3.0);

    // At 60 samples a second, 120 samples mean that the bar was on show for two seconds.
    ASSERT_GE(fills.size(), 120u);
    EXPECT_EQ(fills.front(), 0.f);
    EXPECT_EQ(fills.back(), 1.f);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    // Two seconds in, the bar is visibly part-way.
    EXPECT_GT(fills[119], 0.3f);
    EXPECT_LT(fills[119], 0.89f);

    // Gives the index of the first matching line, or the number of lines if there is none.
    auto at = [&](const char* line) {
        return std::find(log.lines().begin(), log.lines().end(), line) - log.lines().begin();
    };
    // Both lines must be present before their order is compared: a missing "Done" would give the
    // largest index and pass the last check.
    ASSERT_LT(at("HandleLoading...."), static_cast<long>(log.lines().size()));
    ASSERT_LT(at("Done"), static_cast<long>(log.lines().size()));
    EXPECT_LT(at("HandleLoading...."), at("Done"));
}

}  // namespace
