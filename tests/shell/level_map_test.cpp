// The level map on the virtual clock: what it shows and saves for a given progress, the popup
// and its Play and close, scrolling by drag and wheel, the back key, and a damaged map file.
#include "shell/level_map.h"

#include <gtest/gtest.h>

#include <string>

#include "board/game_constants.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/saved_progress.h"
#include "shell/scenes.h"
#include "support/global_state.h"

namespace {

constexpr float kStep = 1.f / 60.f;

// Nine order levels, then a boss, a popsicle and a clear-juice level.
const char* kSmallMap = R"({"data": {"level": [
    {"numericId": 1, "mode": "order_fulfillment"}, {"numericId": 2, "mode": "order_fulfillment"},
    {"numericId": 3, "mode": "order_fulfillment"}, {"numericId": 4, "mode": "order_fulfillment"},
    {"numericId": 5, "mode": "boss_battle"}, {"numericId": 6, "mode": "order_fulfillment"},
    {"numericId": 7, "mode": "popsicle"}, {"numericId": 8, "mode": "order_fulfillment"},
    {"numericId": 9, "mode": "order_fulfillment"}, {"numericId": 10, "mode": "boss_battle"},
    {"numericId": 11, "mode": "popsicle"}, {"numericId": 12, "mode": "clear_juice"},
    {"numericId": 13, "mode": "order_fulfillment"}, {"numericId": 14, "mode": "order_fulfillment"}
]}})";

class LevelMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tbtest::ResetBoardGlobals();
        SizeScroll::openAllLevels = false;
        RegisterScenes(engine.scenes());
        engine.resources().OverrideText("map", kSmallMap);
    }
    void TearDown() override {
        SizeScroll::openAllLevels = false;
        Contance::CURRENT_LEVEL = 0;
        tbtest::ResetBoardGlobals();
    }

    // Opens the map and runs until its buttons have started.
    SizeScroll& Open() {
        engine.scenes().LoadScene(GameConstants::LEVEL_SELECT_SCENE_NAME);
        Frames(2);
        map = engine.scenes().Active()->root().GetComponentInChildren<SizeScroll>();
        EXPECT_NE(map, nullptr);
        return *map;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(kStep);
    }
    void Wait(float seconds) { Frames(static_cast<int>(std::ceil(seconds / kStep)) + 1); }
    void Won(int level, int stars) {
        prefs().SetString(SavedKeys::Level(level), "Finish");
        prefs().SetInt(SavedKeys::NumberStar(level), stars);
        if (prefs().GetInt("hlevel") < level) prefs().SetInt("hlevel", level);
    }
    tb::Preferences& prefs() { return engine.prefs(); }
    tb::Node& Button(int L) { return map->ButtonOf(L)->node(); }
    bool Pressable(const std::string& name) {
        for (tb::Button* b : tb::PressableButtons(engine.scenes().Active()->root()))
            if (b->buttonName == name) return true;
        return false;
    }
    bool Press(const std::string& name) {
        for (tb::Button* b : tb::PressableButtons(engine.scenes().Active()->root()))
            if (b->buttonName == name) {
                b->Press();
                engine.Frame(kStep);
                return true;
            }
        return false;
    }
    std::string Picture(int L, size_t child) {
        tb::Node* node = Button(L).Child(child);
        return node && node->sprite ? node->sprite->picture : "";
    }
    float PlayedAlpha(int L) { return Button(L).Child(2)->sprite->color.a; }
    bool Pulsing(int L) { return Button(L).GetComponent<PulseAnimation>()->IsPlaying(); }
    tb::Vec2 OnScreen(int L) {
        return engine.camera().WorldToScreen(Button(L).WorldPosition().xy());
    }

    tb::Engine engine;
    SizeScroll* map = nullptr;
};

TEST_F(LevelMapTest, AFreshInstallOpensOnlyLevelOneAndWritesOnlyTheStartMarker) {
    SizeScroll& levels = Open();
    EXPECT_EQ(levels.maxLevel, 14);
    EXPECT_EQ(levels.level, 1);
    EXPECT_EQ(levels.count, 2);
    EXPECT_EQ(prefs().GetString("Level0"), "Finish");
    for (int i = 1; i <= 201; ++i)
        ASSERT_FALSE(prefs().HasKey("Level" + std::to_string(i))) << i;
    EXPECT_EQ(prefs().GetString("SOUND"), "ON");
    EXPECT_EQ(prefs().GetString("MUSIC"), "ON");
    EXPECT_EQ(prefs().GetString("ModeLevel6"), "boss_battle") << "level 5's mode, one up";
    EXPECT_EQ(prefs().GetString("ModeLevel8"), "popsicle");

    EXPECT_TRUE(levels.IsOpen(1));
    EXPECT_FALSE(levels.IsOpen(2));
    EXPECT_TRUE(Pressable("level1"));
    EXPECT_FALSE(Pressable("level2"));
    // Level 1 is the next: enlarged, its icon in the played look, pulsing, with its marker.
    EXPECT_TRUE(Pulsing(1));
    EXPECT_FALSE(Pulsing(2));
    EXPECT_FLOAT_EQ(Button(1).Child(2)->localScale.x, SizeScroll::kNextLevelScale);
    EXPECT_EQ(Picture(1, 1), "map_played_order");
    EXPECT_EQ(Picture(2, 1), "map_icon_order");
    EXPECT_EQ(Picture(5, 1), "map_icon_boss");
    EXPECT_TRUE(map->ButtonOf(1)->badge->activeSelf());
    EXPECT_FALSE(map->ButtonOf(2)->badge->activeSelf());
    // Nothing is played: the played pictures are see-through, the number still shows.
    EXPECT_EQ(PlayedAlpha(1), 0.f);
    EXPECT_EQ(map->ButtonOf(3)->solevel->text, "3");
    // The map opens at its foot.
    EXPECT_FLOAT_EQ(levels.scrollRect->Position(), levels.scrollRect->maxY);
    EXPECT_GT(OnScreen(1).y, 480.f) << "level 1 is on the lower half of the screen";
    // Buttons beyond the last level are hidden.
    ASSERT_EQ(levels.ItemAdd.size(), 18u);
    EXPECT_FALSE(levels.ItemAdd[14]->activeSelf());
    EXPECT_TRUE(levels.goal->ActiveInHierarchy());

    // Tapping a closed level does nothing.
    map->ButtonOf(2)->Click();
    EXPECT_FALSE(levels.PopupShowing());
}

TEST_F(LevelMapTest, WonLevelsShowTheirStarsOrMedalAndTheNextOneIsInView) {
    for (int level = 1; level <= 11; ++level)
        Won(level, level == 5 || level == 7 ? 3 : level % 2 + 1);
    SizeScroll& levels = Open();
    EXPECT_EQ(levels.level, 12);
    EXPECT_TRUE(levels.IsOpen(12));
    EXPECT_FALSE(levels.IsOpen(13));
    EXPECT_TRUE(Pulsing(12));
    EXPECT_FALSE(Pulsing(11));

    EXPECT_EQ(Picture(4, 2), "map_played_order");
    EXPECT_EQ(PlayedAlpha(4), 1.f);
    EXPECT_EQ(Picture(5, 2), "map_medal_boss");
    EXPECT_EQ(Picture(7, 2), "map_medal_popsicle");
    EXPECT_EQ(Picture(12, 1), "map_played_juice");
    ClickItem& two = *map->ButtonOf(2);  // 1 star
    EXPECT_TRUE(two.star1->activeSelf());
    EXPECT_FALSE(two.star2->activeSelf());
    ClickItem& three = *map->ButtonOf(3);  // 2 stars
    EXPECT_TRUE(three.star2->activeSelf());
    EXPECT_FALSE(three.star3->activeSelf());
    EXPECT_FALSE(map->ButtonOf(13)->star1->activeSelf());

    // Level 12 is scrolled into view, on the lower half of the screen.
    const tb::Vec2 at = OnScreen(12);
    EXPECT_GT(at.y, 480.f);
    EXPECT_LT(at.y, 960.f);
    EXPECT_LT(levels.scrollRect->Position(), levels.scrollRect->maxY);
}

TEST_F(LevelMapTest, ThePopupShowsTheLevelAndPlayOpensItBehindTheLoadingBar) {
    Won(4, 3);
    Won(5, 2);  // played before: its popup shows its stars
    SizeScroll& levels = Open();
    ASSERT_TRUE(levels.IsOpen(5));
    Contance::CURRENT_LEVEL = 1;  // the level played last
    ASSERT_TRUE(Press("level5"));
    ASSERT_EQ(levels.PopupShowing(), 5);
    EXPECT_EQ(Contance::NUMBER_LEVEL, 5);
    EXPECT_EQ(Contance::CURRENT_LEVEL, 5) << "the win popup will show level 5";
    EXPECT_EQ(Contance::MODE, "boss_battle");
    EXPECT_EQ(map->ButtonOf(5)->goal->text, "Splat the Boss!");
    EXPECT_EQ(map->ButtonOf(5)->title->text, "5");
    EXPECT_TRUE(levels.P_star2->activeSelf());
    EXPECT_FALSE(levels.P_star3->activeSelf());
    EXPECT_TRUE(levels.panel1->sprite->visible);
    EXPECT_FALSE(Pressable("level5")) << "the map takes no taps under the popup";
    EXPECT_TRUE(Pressable("play"));
    // The dialog slides in over 0.25 s.
    EXPECT_GT(levels.forground->localPosition.y, 0.f);
    Wait(SizeScroll::kDialogInTime);
    EXPECT_FLOAT_EQ(levels.forground->localPosition.y, 0.f);

    ASSERT_TRUE(Press("play"));
    EXPECT_FALSE(Pressable("play")) << "Play is pressed once";
    EXPECT_FALSE(levels.loading->activeSelf()) << "the dialog slides away first";
    Wait(SizeScroll::kDialogInTime);
    EXPECT_TRUE(levels.loading->activeSelf());
    EXPECT_FALSE(levels.PopupLevel->activeSelf());
    for (int i = 0; i < 120 && engine.scenes().Active()->name() == "MapLevel"; ++i)
        engine.Frame(kStep);
    EXPECT_EQ(engine.scenes().Active()->name(), "GamePlay");
    EXPECT_EQ(Contance::NUMBER_LEVEL, 5);
}

TEST_F(LevelMapTest, CloseAndTheBackKeySlideThePopupAwayAndFreeTheMap) {
    SizeScroll& levels = Open();
    ASSERT_TRUE(Press("level1"));
    EXPECT_EQ(Contance::MODE, "order_fulfillment");
    EXPECT_EQ(map->ButtonOf(1)->goal->text, "Complete Order!");
    EXPECT_FALSE(levels.P_star1->activeSelf()) << "no stars yet";
    ASSERT_TRUE(Press("close"));
    EXPECT_FALSE(levels.PopupShowing());
    EXPECT_FALSE(levels.panel1->sprite->visible) << "the panel lets touches through";
    EXPECT_FALSE(Pressable("level1")) << "not while the dialog slides away";
    Wait(SizeScroll::kDialogOutTime);
    EXPECT_FALSE(levels.PopupLevel->activeSelf());
    EXPECT_TRUE(Pressable("level1"));

    ASSERT_TRUE(Press("level1"));
    EXPECT_TRUE(HandleBackKey(engine)) << "the back key closes the popup";
    Wait(SizeScroll::kDialogOutTime);
    EXPECT_FALSE(levels.PopupShowing());
    // ...and asks whether to quit; No gives the map back.
    EXPECT_FALSE(Pressable("level1"));
    ASSERT_TRUE(Press("quit_no"));
    Wait(SizeScroll::kDialogOutTime);
    EXPECT_TRUE(Pressable("level1"));
}

TEST_F(LevelMapTest, EveryLevelOpensForTestersWithoutWritingAnything) {
    SizeScroll::openAllLevels = true;
    SizeScroll& levels = Open();
    for (int L = 1; L <= 14; ++L)
        EXPECT_TRUE(levels.IsOpen(L)) << L;
    EXPECT_FALSE(prefs().HasKey("Level0"));
    EXPECT_FALSE(prefs().HasKey("ModeLevel2"));
    ASSERT_TRUE(Press("level12"));
    EXPECT_EQ(Contance::MODE, "clear_juice") << "the mode comes from the map file";
    EXPECT_EQ(map->ButtonOf(12)->goal->text, "Clear all the Crackers!");
    EXPECT_EQ(PlayedAlpha(12), 0.f) << "not won, so not shown as played";
}

TEST_F(LevelMapTest, ADragScrollsWithoutPressingAndATapPresses) {
    SizeScroll::openAllLevels = true;  // every button takes presses
    SizeScroll& levels = Open();
    MapScroll& scroll = *levels.scrollRect;
    const float bottom = scroll.Position();
    tb::Input& input = engine.input();
    // A drag that starts on a button and pulls the map down the screen brings the levels
    // above into view.
    const tb::Vec2 start = OnScreen(4);
    ASSERT_LT(start.y, 700.f);
    input.PushDown(start);
    Frames(1);
    for (int i = 1; i <= 10; ++i) {
        input.PushMove(start + tb::Vec2{0, 30.f * i});
        Frames(1);
    }
    input.PushUp(start + tb::Vec2{0, 300.f});
    Frames(1);
    EXPECT_LT(scroll.Position(), bottom - 4.f) << "the content followed the finger";
    EXPECT_FALSE(levels.PopupShowing()) << "a drag presses nothing";
    const float released = scroll.Position();
    Frames(20);
    EXPECT_LT(scroll.Position(), released) << "it glides on after the finger lifts";
    Frames(120);
    const float stopped = scroll.Position();
    Frames(5);
    EXPECT_FLOAT_EQ(scroll.Position(), stopped) << "and comes to rest";
    EXPECT_GE(stopped, scroll.minY);

    // The wheel: away from the player moves up the map, never past its ends.
    scroll.SetPosition(bottom);
    input.PushWheel(2);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll.Position(), bottom - 2 * scroll.wheelStep);
    input.PushWheel(-50);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll.Position(), scroll.maxY);

    // Under another part's panel the map neither scrolls nor takes taps.
    levels.SetCovered(true);
    input.PushWheel(2);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll.Position(), scroll.maxY);
    EXPECT_FALSE(Pressable("level1"));
    levels.SetCovered(false);

    // A tap on level 1 opens its popup.
    const tb::Vec2 tap = OnScreen(1);
    input.PushDown(tap);
    Frames(1);
    input.PushUp(tap);
    Frames(1);
    EXPECT_EQ(levels.PopupShowing(), 1);
    // Under the popup the map does not scroll.
    input.PushWheel(3);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll.Position(), scroll.maxY);
}

// On a screen taller than 9:16 the camera shows more above and below; the map stops scrolling
// where its first and last backgrounds still reach the screen's bottom and top.
TEST_F(LevelMapTest, OnATallScreenTheMapsEndsStayOnTheScreensEdges) {
    SizeScroll& levels = Open();
    MapScroll& scroll = *levels.scrollRect;
    const float top = scroll.minY, bottom = scroll.maxY;
    ASSERT_LT(top, bottom - 10.f);
    tb::Camera& camera = engine.scenes().Active()->camera;
    camera.orthographicSize = 10.f;  // a 20:9 screen at the same width
    Frames(1);
    EXPECT_FLOAT_EQ(scroll.Position(), bottom - 2.f) << "the content moved up off the gap";
    scroll.SetPosition(-1000.f);
    EXPECT_FLOAT_EQ(scroll.Position(), top + 2.f);
    engine.input().PushWheel(-50);
    Frames(1);
    EXPECT_FLOAT_EQ(scroll.Position(), bottom - 2.f);
    // The bottom background (at the content's origin) has its foot at the foot of the screen.
    const float foot = scroll.content->WorldPosition().y - SizeScroll::kBackgroundHeight / 2;
    EXPECT_NEAR(foot, camera.center.y - camera.orthographicSize, 1e-3);
}

TEST_F(LevelMapTest, ADamagedMapFileShowsANoticeAndNoButtons) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"{\"data\": ", "not valid JSON"},
        {R"({"data": {"level": [{"numericId": 2, "mode": "popsicle"}]}})", "numericId"},
    };
    for (const Case& c : cases) {
        engine.resources().OverrideText("map", c.text);
        tb::log::Capture log;
        SizeScroll& levels = Open();
        EXPECT_NE(levels.LoadError().find(c.says), std::string::npos) << levels.LoadError();
        EXPECT_TRUE(log.contains("The level map could not be read"));
        EXPECT_TRUE(levels.notice->visible);
        EXPECT_TRUE(levels.ItemAdd.empty());
        // Only the side panel's tabs are left to press, none of the map's.
        for (tb::Button* b : tb::PressableButtons(engine.scenes().Active()->root()))
            EXPECT_TRUE(b->buttonName == "reward" || b->buttonName == "getcoin" ||
                        b->buttonName == "shop" || b->buttonName == "setting" ||
                        b->buttonName == "spins")
                << b->buttonName;
        EXPECT_FALSE(prefs().HasKey("Level0")) << "nothing is opened by a map not shown";
        Frames(10);
    }
}

}  // namespace
