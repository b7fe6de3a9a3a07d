// The way in: the start-up scene leads to the home screen by itself, and Play on the home
// screen opens the map behind the loading bar. The backdrop fits the screen's shape.
#include "shell/home.h"

#include <gtest/gtest.h>

#include <string>

#include "board/game_constants.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/loading.h"
#include "shell/scenes.h"

namespace {

constexpr float kStep = 1.f / 60.f;

TEST(HomeController, TheBackdropScaleFollowsTheScreenShapeInHundredths) {
    struct Case {
        float aspect;
        float scale;
    };
    const Case cases[] = {
        {9.f / 16.f, 1.f},     // the shape the art is drawn for
        {0.5f, 0.92f},         // 9:18, -0.075 rounds half to even
        {9.f / 19.5f, 0.88f},  // a tall phone
        {0.72f, 1.19f},        // a wider tablet
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HomeController::BackgroundScale(c.aspect), c.scale, 1e-5f) << c.aspect;
}

std::string Open(tb::Engine& engine) {
    tb::Scene* scene = engine.scenes().Active();
    return scene ? scene->name() : "";
}

TEST(HomeController, LaunchLeadsHomeAndPlayOpensTheMap) {
    tb::Engine engine;
    RegisterScenes(engine.scenes());
    engine.scenes().LoadScene(GameConstants::LOADING_SCENE_NAME);
    double homeAt = -1;
    for (int i = 0; i < 600 && homeAt < 0; ++i) {
        engine.Frame(kStep);
        if (Open(engine) == "Home") homeAt = engine.clock().time();
    }
    ASSERT_GT(homeAt, 2.5) << "the start-up screen shows for its splash time";
    ASSERT_LT(homeAt, 3.5);
    engine.Frame(kStep);

    tb::Node& root = engine.scenes().Active()->root();
    ASSERT_NE(root.Find("HomeRoot/SideButtonSlot"), nullptr);
    ASSERT_NE(root.Find("HomeRoot/Panels"), nullptr);
    auto* home = root.GetComponentInChildren<HomeController>();
    ASSERT_NE(home, nullptr);
    EXPECT_FLOAT_EQ(home->bg->localScale.x, 1.f) << "a 9:16 screen";
    // Play, the login, and the music and sound switches in the corner.
    std::vector<tb::Button*> buttons = tb::PressableButtons(root);
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0]->buttonName, "play");
    EXPECT_EQ(buttons[1]->buttonName, "login");
    EXPECT_EQ(buttons[2]->buttonName, "music");
    EXPECT_EQ(buttons[3]->buttonName, "sound");
    EXPECT_FALSE(home->loading->activeSelf());

    buttons[0]->Press();
    EXPECT_TRUE(home->loading->activeSelf()) << "the loading overlay covers the screen";
    ASSERT_NE(LoadingHandler::loading, nullptr);
    EXPECT_TRUE(LoadingHandler::loading->IsLoading());
    for (int i = 0; i < 60 && Open(engine) == "Home"; ++i)
        engine.Frame(kStep);
    EXPECT_EQ(Open(engine), "MapLevel");
}

}  // namespace
