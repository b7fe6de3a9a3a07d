// What the player earns or sets reaches the preferences file when it is written, not only when
// the game ends: a phone may end a game without warning.
#include <gtest/gtest.h>

#include <string>

#include "board/game_constants.h"
#include "modes/popup_game.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"
#include "tools/game_session.h"

namespace {

// Won by its one ready move, the green at (2,1) down onto the reds, with moves to spare.
std::string WinnableLevel() {
    LevelSpec spec;
    spec.rows = {"BGOPY", "GOPYB", "OPYBG", "RRGYO", "PYRBG"};
    spec.limit = 5;
    spec.extraMembers = {R"("goals": [{"type": "order", "object_type": "match_object", )"
                         R"("color": "red", "value": 3}])"};
    return MakeLevel(spec);
}

PopupGame* Popups(GameSession& session) {
    return session.engine().scenes().Active()->root().GetComponentInChildren<PopupGame>();
}

bool Press(GameSession& session, const std::string& name) {
    tb::Node& root = session.engine().scenes().Active()->root();
    for (tb::Button* button : tb::PressableButtons(root))
        if (button->buttonName == name) return button->Press();
    for (tb::Toggle* toggle : tb::PressableToggles(root))
        if (toggle->toggleName == name && toggle->node().ActiveInHierarchy())
            return toggle->Press();
    return false;
}

TEST(ProgressOnDisk, AWinAndTheAudioSwitchesAreOnDiskAtOnce) {
    tbtest::TempDir dir;
    const std::string path = dir.Path("prefs.sqlite").string();
    SessionOptions options;
    options.levelDocument = WinnableLevel();
    options.prefsPath = path;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;

    ASSERT_TRUE(Press(session, "pause"));
    session.Wait(0.3f);
    ASSERT_TRUE(Press(session, "music"));
    ASSERT_TRUE(Press(session, "sound"));
    session.Wait(0.3f);  // sound goes off after its own click
    {
        tb::Preferences disk(path);
        EXPECT_EQ(disk.GetString("MUSIC"), "OFF");
        EXPECT_EQ(disk.GetString("SOUND"), "OFF");
    }
    ASSERT_TRUE(Press(session, "resume"));
    session.Wait(4.f);  // the customer reaches the counter
    session.Swap(2, 1, Grid::BOTTOM);
    for (int i = 0; i < 60 * 60 && Popups(session)->ShownPopup() != "win"; ++i)
        session.Frame();
    ASSERT_EQ(Popups(session)->ShownPopup(), "win");

    tb::Preferences disk(path);
    EXPECT_EQ(disk.GetString("Level1"), "Finish");
    EXPECT_EQ(disk.GetInt("hlevel"), 1);
    EXPECT_EQ(disk.GetInt("BestScore1"), Contance::SCORE);
    EXPECT_GE(disk.GetInt("NumberStar1"), 1);
}

}  // namespace
