// The shell's panels played through the headless driver: the booster shop, the music and sound
// switches across a restart, and the back key on the map and the home screen.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "support/sim_run.h"
#include "support/temp_dir.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;

using PanelRun = tbtest::SimRun;

PanelRun Sim(std::vector<std::string> args, const std::string& script) {
    return tbtest::RunSimScript(args, script);
}

// Names are compared whole, so "level1" does not match "level10". The dump must carry a "buttons"
// member, because reading a missing key through a const Json is undefined in nlohmann.
bool Has(const Json& dump, const std::string& button) {
    for (const Json& name : dump["buttons"])
        if (name == button) return true;
    return false;
}

// The pack costs 45 coins, so 45 - 45 leaves exactly 0 and the third booster count goes from 0 to
// 5. Together with the 44-coin test below, this fixes the boundary from both sides.
TEST(SimPanels, AFivePackBoughtWithExactlyEnoughCoins) {
    PanelRun run = Sim({"--scene", "MapLevel", "--coins", "45"},
                       "press shop\nwait 0.3\ndump\npress buy_breaker5\nwait 0.3\ndump\n"
                       "press bg2_buy\ndump\npress bg2_close\nwait 0.3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // ASSERT rather than EXPECT, because the indexing below would read past the end of the vector
    // if the script had stopped early.
    ASSERT_EQ(run.dumps.size(), 4u);
    const Json& shop = run.dumps[0];
    EXPECT_EQ(shop["panel"]["open"], true);
    EXPECT_EQ(shop["panel"]["title"], "Shop");
    EXPECT_TRUE(Has(shop, "buy_breaker5"));
    EXPECT_FALSE(Has(shop, "level1")) << "the panel covers the map";

    const Json& asked = run.dumps[1];
    EXPECT_EQ(asked["panel"]["dialog"], "Are you sure to buy a item?");
    // Comparing the whole array also proves that nothing behind the dialog can be pressed: any
    // shop button still listed would break the equality, and so would a different order.
    EXPECT_EQ(asked["buttons"], Json::array({"bg2_buy", "bg2_close"}));

    const Json& bought = run.dumps[2];
    // No wait stands between bg2_buy and this dump, so the coins and boosters have to change
    // within the press itself.
    EXPECT_EQ(bought["coins"], 0);
    EXPECT_EQ(bought["boosters"], Json::array({0, 0, 5}));
    // The dialog stays open after the purchase and is judged again against the new balance: with 0
    // coins left it turns from the question into the refusal.
    EXPECT_EQ(bought["panel"]["dialog"], "You don't have enough coins!");

    // Closing the dialog brings the shop back.
    EXPECT_EQ(run.dumps[3]["panel"]["title"], "Shop");
    EXPECT_EQ(run.dumps[3]["panel"]["dialog"], nullptr);
}

// 44 coins are one short of the 45 the pack costs, so the dialog opens straight on the refusal,
// with bg2_freecoins offered in place of bg2_buy.
TEST(SimPanels, OneCoinTooFewBuysNothingAndPointsToTheFreeCoins) {
    PanelRun run = Sim({"--scene", "MapLevel", "--coins", "44"},
                       "press shop\nwait 0.3\npress buy_breaker5\nwait 0.3\ndump\n"
                       "press bg2_freecoins\nwait 0.3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    const Json& refused = run.dumps[0];
    EXPECT_EQ(refused["panel"]["dialog"], "You don't have enough coins!");
    EXPECT_FALSE(Has(refused, "bg2_buy"));
    EXPECT_TRUE(Has(refused, "bg2_freecoins"));
    EXPECT_EQ(refused["coins"], 44);
    EXPECT_EQ(refused["boosters"], Json::array({0, 0, 0}));

    const Json& coins = run.dumps[1];
    // The free coins page takes the place of the shop in the same panel, so the panel is still
    // open and only its title differs. Going there costs and grants nothing.
    EXPECT_EQ(coins["panel"]["open"], true);
    EXPECT_EQ(coins["panel"]["title"], "Free Coins");
    EXPECT_EQ(coins["coins"], 44);
    EXPECT_EQ(coins["boosters"], Json::array({0, 0, 0}));

    // The buy button cannot be reached while the coins fall short.
    PanelRun pressed = Sim({"--scene", "MapLevel", "--coins", "44"},
                           "press shop\nwait 0.3\npress buy_breaker5\nwait 0.3\npress bg2_buy\n");
    // Pressing a button that is not on the screen ends the run with status 2. The error names the
    // place in the script: bg2_buy is the fifth command, after two presses and two waits.
    EXPECT_EQ(pressed.status, 2);
    EXPECT_NE(pressed.err.find("line 5"), std::string::npos) << pressed.err;
}

// Each run starts the game afresh, and the preferences file is the only thing they share. The
// temporary directory therefore has to outlive them all, and the runs must keep their order: off,
// check, on again.
TEST(SimPanels, TheAudioSwitchesSurviveARestart) {
    tbtest::TempDir dir("tangberry_sim_audio");
    const std::string prefs = dir.Path("prefs.sqlite").string();
    PanelRun first =
        Sim({"--scene", "MapLevel", "--prefs", prefs},
            "press setting\nwait 0.3\ndump\npress music\npress sound\nwait 0.3\ndump\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.dumps.size(), 2u);
    EXPECT_EQ(first.dumps[0]["audio"], (Json{{"music", "ON"},
                                             {"sound", "ON"},
                                             {"track", "music_map"},
                                             {"musicMuted", false},
                                             {"effectsMuted", false}}));
    // The track is still music_map when the switch is off: the switch mutes the music and leaves
    // the track selected, which is why it can be heard again without a change of screen.
    EXPECT_EQ(first.dumps[1]["audio"], (Json{{"music", "OFF"},
                                             {"sound", "OFF"},
                                             {"track", "music_map"},
                                             {"musicMuted", true},
                                             {"effectsMuted", true}}));

    // The next run starts quiet on every screen, and the switches show it.
    for (const char* scene : {"Home", "MapLevel", "GamePlay"}) {
        SCOPED_TRACE(scene);
        PanelRun again = Sim({"--scene", scene, "--prefs", prefs}, "dump\n");
        ASSERT_EQ(again.status, 0) << again.err;
        // The reference points into `again`, which lives until the end of this pass. at(0) throws
        // if there is no dump, as the count is not asserted here.
        const Json& audio = again.dumps.at(0)["audio"];
        EXPECT_EQ(audio["music"], "OFF");
        EXPECT_EQ(audio["sound"], "OFF");
        EXPECT_EQ(audio["musicMuted"], true);
        EXPECT_EQ(audio["effectsMuted"], true);
    }

    // Switched on again, the music is heard at once.
    PanelRun on = Sim({"--scene", "MapLevel", "--prefs", prefs},
                      "press setting\nwait 0.3\npress music\ndump\n");
    ASSERT_EQ(on.status, 0) << on.err;
    // The dump follows the press with no wait, so the change must already show in the same moment.
    EXPECT_EQ(on.dumps.at(0)["audio"]["music"], "ON");
    EXPECT_EQ(on.dumps.at(0)["audio"]["musicMuted"], false);
    // Only music was pressed, so the effects stay muted as the first run saved them: the two
    // switches are independent.
    EXPECT_EQ(on.dumps.at(0)["audio"]["effectsMuted"], true);
}

// One back press does two things here: it closes the settings panel and raises the quit question.
// The script answers No first, to see the map return, then presses back again and answers Yes.
TEST(SimPanels, BackWithThePanelOpenClosesItAndAsksToQuit) {
    PanelRun run = Sim({"--scene", "MapLevel"},
                       "press setting\nwait 0.3\nback\nwait 0.3\ndump\n"
                       "press quit_no\nwait 0.3\ndump\nback\nwait 0.3\npress quit_yes\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The last dump never runs: Yes closes the game, which ends the script.
    ASSERT_EQ(run.dumps.size(), 2u);
    const Json& asked = run.dumps[0];
    EXPECT_EQ(asked["panel"]["open"], false);
    EXPECT_EQ(asked["panel"]["quit"], true);
    // While the question is up, its two answers are the only buttons, so neither the map nor the
    // closed panel can be pressed behind it.
    EXPECT_EQ(asked["buttons"], Json::array({"quit_yes", "quit_no"}));
    const Json& stayed = run.dumps[1];
    EXPECT_EQ(stayed["panel"]["quit"], false);
    EXPECT_TRUE(Has(stayed, "setting"));
    EXPECT_TRUE(Has(stayed, "level1"));
}

TEST(SimPanels, BackOnTheHomeScreenAsksToQuit) {
    PanelRun run = Sim({"--scene", "Home"}, "back\nwait 0.3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(run.dumps[0]["panel"]["quit"], true);
    EXPECT_EQ(run.dumps[0]["buttons"], Json::array({"quit_yes", "quit_no"}));
}

}  // namespace
