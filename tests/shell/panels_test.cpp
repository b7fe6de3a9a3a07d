// The map screen's side panel, booster shop, purchase dialog, back key and quit popup, driven
// through their buttons on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/all_button.h"
#include "shell/all_panel.h"
#include "shell/coins.h"
#include "shell/panel_widgets.h"
#include "shell/popup_start.h"
#include "shell/scenes.h"

namespace {

// Loads the real "MapLevel" scene into an engine, finds its controllers, and presses buttons by
// name while stepping the engine in fixed sixtieths of a second. Each press also runs enough
// frames for most slides to end, so the checks that follow look at settled panels, texts and saved
// preferences. Balances and booster counts travel through the engine's preferences: tests write
// them before an action and read them back after it. CoinPanels builds on the same fixture for the
// two panels that slide over the map, and the closing scale test needs no scene.
constexpr float kDt = 1.f / 60.f;

// GoogleTest builds this fixture anew for each test, so the engine, scene and pointers belong to
// one test. The pointers are borrowed from nodes of the active scene and last only as long as
// those nodes.
class MapPanels : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterScenes(engine_.scenes());
        ASSERT_TRUE(engine_.scenes().LoadScene("MapLevel"));
        engine_.Frame(kDt);
        tb::Node& root = engine_.scenes().Active()->root();
        panel_ = root.GetComponentInChildren<AllPanel>();
        quit_ = root.GetComponentInChildren<AllButton>();
        dialog_ = root.GetComponentInChildren<Bg2Controller>();
        shop_ = root.GetComponentInChildren<PopupStartController>();
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // these pointers without checking them for null.
        ASSERT_TRUE(panel_ && quit_ && dialog_ && shop_);
    }

    // The names keep the order PressableButtons gives, duplicates included; the back key test
    // compares the whole list, so that order matters.
    std::vector<std::string> Buttons() {
        std::vector<std::string> names;
        for (tb::Button* b : tb::PressableButtons(engine_.scenes().Active()->root()))
            names.push_back(b->buttonName);
        return names;
    }
    // Asks the scene afresh on each call, so the answer changes as soon as a panel covers or
    // uncovers a button.
    bool CanPress(const std::string& name) {
        for (const std::string& b : Buttons())
            if (b == name) return true;
        return false;
    }
    // Presses the named button the way the driver does, then lets the slides finish.
    void Press(const std::string& name) {
        // Only the first button of that name is pressed. The function returns straight afterwards
        // rather than going on through a list gathered before the press changed the scene.
        for (tb::Button* b : tb::PressableButtons(engine_.scenes().Active()->root()))
            if (b->buttonName == name) {
                b->Press();
                Run(0.3f);
                return;
            }
        // Marks the test as failed but lets it continue, so a missing button is reported along
        // with whatever goes wrong after it.
        ADD_FAILURE() << "no button " << name << " can be pressed now";
    }
    void Run(float seconds) {
        // Adding a half before the cut rounds to the nearest whole frame: 0.3 s is 18 frames, and
        // a quotient a hair under 18 would otherwise be cut to 17.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i)
            engine_.Frame(kDt);
    }
    // A key that was never saved reads as 0 here, so a check for 0 cannot tell it from a saved
    // zero.
    int Pref(const std::string& key) { return engine_.prefs().GetInt(key, 0); }

    tb::Engine engine_;
    AllPanel* panel_ = nullptr;
    AllButton* quit_ = nullptr;
    Bg2Controller* dialog_ = nullptr;
    PopupStartController* shop_ = nullptr;
};

struct TabCase {
    const char* button;
    const char* title;
    // Also the index of the tab's page in the test's pages array.
    int highlight;
};

TEST_F(MapPanels, EachTabOpensThePanelOnItsPageUnderItsTitle) {
    const TabCase cases[] = {{"reward", "Daily Reward", 0},
                             {"getcoin", "Free Coins", 1},
                             {"shop", "Shop", 2},
                             {"setting", "Setting", 3}};
    // The order must follow the highlight numbers in the cases, since both index the same four
    // tabs.
    tb::Node* pages[] = {panel_->dailyReward, panel_->getCoinFree, panel_->shop, panel_->Setting};
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.button);
        // Holds on later passes only because each pass ends by closing the panel.
        EXPECT_FALSE(panel_->isShow);
        Press(c.button);
        EXPECT_TRUE(panel_->isShow);
        EXPECT_EQ(panel_->Title(), c.title);
        EXPECT_EQ(panel_->Highlighted(), c.highlight);
        // Checks all four pages, so a page left open by an earlier pass shows up as well as one
        // that failed to open.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pages[i]->activeSelf(), i == c.highlight) << "page " << i;
        EXPECT_TRUE(panel::DimmerImageOn(panel_->firstPanel));
        // In place, and the map's own tab buttons are covered.
        EXPECT_NEAR(panel_->node().localPosition.x, panel_->sidePPos->localPosition.x, 1e-4f);
        EXPECT_FALSE(CanPress(c.button));

        Press("panel_close");
        EXPECT_FALSE(panel_->isShow);
        // Minus one stands for no tab highlighted.
        EXPECT_EQ(panel_->Highlighted(), -1);
        EXPECT_FALSE(pages[c.highlight]->activeSelf());
        EXPECT_FALSE(panel::DimmerImageOn(panel_->firstPanel));
        EXPECT_NEAR(panel_->node().localPosition.x, panel_->posSidePanel.x, 1e-4f);
    }
}

TEST_F(MapPanels, TabsSwitchPagesInsideTheOpenPanelAndAnyOtherNameIsTheSettings) {
    Press("shop");
    Press("tab_reward");
    EXPECT_EQ(panel_->Title(), "Daily Reward");
    EXPECT_FALSE(panel_->shop->activeSelf());
    EXPECT_TRUE(panel_->dailyReward->activeSelf());
    // Goes straight to the handler with a name that is no page. The panel falls back to the
    // settings, yet savedName keeps the name as it was given.
    panel_->OnClickButton("invite");
    EXPECT_EQ(panel_->Title(), "Setting");
    EXPECT_EQ(panel_->savedName, "invite");
    EXPECT_TRUE(panel_->Setting->activeSelf());
    EXPECT_FALSE(panel_->dailyReward->activeSelf());
}

TEST_F(MapPanels, TheShopShowsItsPricesAndWhatThePlayerOwns) {
    // Both values are stored before the shop opens, so its texts can take them up. numberitem1 is
    // left unset and has to show as "0".
    engine_.prefs().SetInt("coins", 77);
    engine_.prefs().SetInt("numberitem2", 4);
    Press("shop");
    // The packs of five are cheaper than five singles: 90 against 5 x 20 = 100 for a row or
    // column, and 45 against 5 x 10 = 50 for a breaker.
    EXPECT_EQ(shop_->row1Price->text, "20");
    EXPECT_EQ(shop_->column1Price->text, "20");
    EXPECT_EQ(shop_->breaker1Price->text, "10");
    EXPECT_EQ(shop_->row5Price->text, "90");
    EXPECT_EQ(shop_->column5Price->text, "90");
    EXPECT_EQ(shop_->breaker5Price->text, "45");
    EXPECT_EQ(shop_->textCoins->text, "77");
    EXPECT_EQ(shop_->numberItem1->text, "0");
    EXPECT_EQ(shop_->numberItem2->text, "4");
}

// One purchase: coinsAfter is coins less the price, and ownedAfter is ownedBefore plus 1 or 5. For
// buy_column5 that is 95 - 90 = 5 coins and 1 + 5 = 6 boosters.
struct BuyCase {
    const char* button;
    int coins;
    int booster;  // numberitem key
    int ownedBefore;
    int coinsAfter;
    int ownedAfter;
};

TEST_F(MapPanels, BuyingABoosterTakesItsPriceAndAddsItsCount) {
    // Four of the cases hold exactly the price (45, 20, 10 and 90), so they also prove that a
    // balance equal to the price is enough.
    const BuyCase cases[] = {
        {"buy_breaker5", 45, 3, 0, 0, 5},  {"buy_row1", 20, 1, 2, 0, 3},
        {"buy_column1", 100, 2, 0, 80, 1}, {"buy_breaker1", 10, 3, 7, 0, 8},
        {"buy_row5", 90, 1, 0, 0, 5},      {"buy_column5", 95, 2, 1, 5, 6},
    };
    for (const BuyCase& c : cases) {
        SCOPED_TRACE(c.button);
        const std::string key = "numberitem" + std::to_string(c.booster);
        // All cases share one engine, so the balance and the count are set again on each pass
        // rather than carried over from the last purchase.
        engine_.prefs().SetInt("coins", c.coins);
        engine_.prefs().SetInt(key, c.ownedBefore);
        Press("shop");
        Press(c.button);
        // The panel steps aside for the dialog, which keeps the map dimmed.
        EXPECT_TRUE(dialog_->Shown());
        EXPECT_FALSE(panel_->isShow);
        EXPECT_EQ(dialog_->Message(), "Are you sure to buy a item?");
        EXPECT_TRUE(CanPress("bg2_buy"));
        EXPECT_FALSE(CanPress("bg2_freecoins"));
        Press("bg2_buy");
        EXPECT_EQ(Pref("coins"), c.coinsAfter);
        EXPECT_EQ(Pref(key), c.ownedAfter);
        EXPECT_EQ(dialog_->ownCoins->text, std::to_string(c.coinsAfter));
        // Closing the dialog brings the shop back with the new count.
        Press("bg2_close");
        EXPECT_FALSE(dialog_->Shown());
        EXPECT_TRUE(panel_->isShow);
        EXPECT_EQ(panel_->Title(), "Shop");
        EXPECT_EQ(shop_->textCoins->text, std::to_string(c.coinsAfter));
        // The next pass presses the map's own "shop" button, which cannot be pressed while the
        // panel covers it.
        Press("panel_close");
    }
}

TEST_F(MapPanels, OneCoinTooFewChangesNothingAndBuyLeadsToTheFreeCoins) {
    // One below the 45 that five breakers cost, the closest balance that must be refused.
    engine_.prefs().SetInt("coins", 44);
    engine_.prefs().SetInt("numberitem3", 2);
    Press("shop");
    Press("buy_breaker5");
    EXPECT_EQ(dialog_->Message(), "You don't have enough coins!");
    EXPECT_FALSE(CanPress("bg2_buy"));
    EXPECT_TRUE(CanPress("bg2_freecoins"));
    EXPECT_TRUE(CanPress("bg2_buycoins"));
    // Even a buy that gets through (the balance fell meanwhile) spends nothing.
    shop_->BuyButtonClick();
    Run(0.3f);
    EXPECT_EQ(Pref("coins"), 44);
    EXPECT_EQ(Pref("numberitem3"), 2);
    EXPECT_FALSE(dialog_->node().activeSelf());
    EXPECT_TRUE(panel_->isShow);
    EXPECT_EQ(panel_->Title(), "Free Coins");
}

TEST_F(MapPanels, TheDialogKnowsTheBalanceWhenItOpensNotWhenTheShopDid) {
    engine_.prefs().SetInt("coins", 5);
    Press("shop");
    // Changed while the shop is already open. At 5 coins the row was out of reach; 20 is exactly
    // its price, so a balance remembered from the shop's opening would give the wrong message.
    engine_.prefs().SetInt("coins", 20);
    Press("buy_row1");
    EXPECT_EQ(dialog_->Message(), "Are you sure to buy a item?");
    Press("bg2_buy");
    EXPECT_EQ(Pref("coins"), 0);
    // Bought down to nothing: the dialog now says so.
    EXPECT_EQ(dialog_->Message(), "You don't have enough coins!");
}

TEST_F(MapPanels, AnOfferOutsideTheSixIsIgnored) {
    engine_.prefs().SetInt("coins", 500);
    Press("shop");
    // The highest valid offer. It leaves priceItem at 45, the mark the loop below uses to see that
    // a refused offer changed nothing.
    shop_->ShowBg2(6);
    Run(0.3f);
    // The dialog must be closed first, or Shown() in the loop would be true from this offer.
    Press("bg2_close");
    // 0 and 7 are the nearest values outside 1 to 6, and -3 covers negative numbers.
    for (int itemType : {0, 7, -3}) {
        shop_->ShowBg2(itemType);
        Run(0.3f);
        EXPECT_FALSE(dialog_->Shown()) << itemType;
        EXPECT_EQ(shop_->priceItem, 45) << itemType;
    }
}

TEST_F(MapPanels, BackKeyWithThePanelOpenClosesItAndAsksToQuit) {
    Press("setting");
    ASSERT_TRUE(panel_->isShow);
    // Calls the handler itself instead of sending a key, so the test covers what the key does and
    // not how it is read.
    ASSERT_TRUE(HandleShellBackKey(engine_));
    Run(0.3f);
    EXPECT_FALSE(panel_->isShow);
    EXPECT_FALSE(panel_->Setting->activeSelf());
    EXPECT_TRUE(quit_->QuitShown());
    EXPECT_TRUE(panel::DimmerImageOn(quit_->firstPanel));
    // Comparing the complete list shows that the quit popup blocks every other button on the map,
    // not just the panel's.
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"quit_yes", "quit_no"}));

    Press("quit_no");
    EXPECT_FALSE(quit_->QuitShown());
    EXPECT_FALSE(panel::DimmerImageOn(quit_->firstPanel));
    EXPECT_TRUE(CanPress("setting"));
    EXPECT_FALSE(engine_.QuitRequested());
}

TEST_F(MapPanels, BackKeyClosesThePurchaseDialogToo) {
    engine_.prefs().SetInt("coins", 100);
    Press("shop");
    Press("buy_row5");
    ASSERT_TRUE(dialog_->Shown());
    HandleShellBackKey(engine_);
    Run(0.3f);
    EXPECT_FALSE(dialog_->node().activeSelf());
    // The dialog closed as "other": the shop does not come back behind the quit popup.
    EXPECT_FALSE(panel_->isShow);
    EXPECT_TRUE(quit_->QuitShown());
    // 100 coins would have paid for the 90 coin pack, so an unchanged balance shows that closing
    // this way does not buy.
    EXPECT_EQ(Pref("coins"), 100);
}

TEST_F(MapPanels, YesClosesTheGame) {
    HandleShellBackKey(engine_);
    Run(0.3f);
    Press("quit_yes");
    EXPECT_TRUE(engine_.QuitRequested());
}

TEST_F(MapPanels, ButtonsClick) {
    // A cast to a reference throws std::bad_cast if the engine runs another audio backend, so the
    // test fails instead of reading the wrong type.
    auto& audio = dynamic_cast<tb::NullAudio&>(engine_.audio());
    audio.ClearOneShots();
    Press("shop");
    Press("tab_setting");
    Press("panel_close");
    ASSERT_EQ(audio.OneShots().size(), 3u);
    for (const auto& shot : audio.OneShots())
        EXPECT_EQ(shot.clip, "click");
}

TEST_F(MapPanels, TheSecondShareButtonOnlyClicks) {
    Press("setting");
    auto& audio = dynamic_cast<tb::NullAudio&>(engine_.audio());
    // Cleared after the settings are open, so the click that opened them is not counted.
    audio.ClearOneShots();
    Press("share_more");
    ASSERT_EQ(audio.OneShots().size(), 1u);
    EXPECT_EQ(audio.OneShots()[0].clip, "click");
    // The button is still pressable, so the press opened nothing on top of it.
    EXPECT_TRUE(CanPress("share_more"));
}

// The shop and coins panels over the map, slid in by the coin controller.
class CoinPanels : public MapPanels {
  protected:
    void SetUp() override {
        // The base SetUp loads the scene and has to run before the lookup in it.
        MapPanels::SetUp();
        shop_panel_ = engine_.scenes().Active()->root().GetComponentInChildren<ShopController>();
        ASSERT_NE(shop_panel_, nullptr);
        coins_ = shop_panel_->coinController;
        ASSERT_TRUE(coins_ && coins_->Shopsss == &shop_panel_->node() && coins_->Coinsss);
    }
    CoinController* coins_ = nullptr;
    ShopController* shop_panel_ = nullptr;
};

TEST_F(CoinPanels, MoveDownOpensTheShopForOneAndTheCoinsPanelOtherwise) {
    struct Case {
        int choose;
        bool shop;
    };
    // Only 1 selects the shop. 0, 2 and -1 check that its neighbours and a negative number all
    // lead to the coins panel.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.choose);
        coins_->MoveDown(c.choose);
        tb::Node* shown = c.shop ? coins_->Shopsss : coins_->Coinsss;
        EXPECT_EQ(coins_->target, shown);
        EXPECT_TRUE(shown->activeSelf());
        // Read before any frame runs: the panel is active at once and starts at 11, then slides to
        // 0 within the 0.3 s that follow.
        EXPECT_EQ(shown->localPosition.y, 11.f);
        Run(0.3f);
        EXPECT_EQ(shown->localPosition.y, 0.f);
        coins_->MoveUp();
        // The slide out takes more than 0.2 s and at most 0.3 s. Only at its end is the panel
        // hidden, put back at 11 and dropped as the target.
        Run(0.2f);
        EXPECT_TRUE(shown->activeSelf());
        Run(0.1f);
        EXPECT_FALSE(shown->activeSelf());
        EXPECT_EQ(shown->localPosition.y, 11.f);
        EXPECT_EQ(coins_->target, nullptr);
    }
}

TEST_F(CoinPanels, TheShopShowsTheBalanceAndLeavesOverThirtyFiveHundredths) {
    engine_.prefs().SetInt("coins", 73);
    coins_->MoveDown(1);
    Run(0.3f);
    tb::TextRenderer* balance = shop_panel_->coinsText;
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->text, "73");
    EXPECT_TRUE(CanPress("shop_getcoin"));

    Press("shop_close");  // runs 0.3 s: still on its way up
    EXPECT_TRUE(coins_->Shopsss->activeSelf());
    EXPECT_GT(coins_->Shopsss->localPosition.y, 0.f);
    // Makes 0.4 s since the press, past the 0.35 s this close takes; MoveUp is done within 0.3 s.
    Run(0.1f);
    EXPECT_FALSE(coins_->Shopsss->activeSelf());
    EXPECT_EQ(coins_->Shopsss->localPosition.y, 11.f);

    // Shown again, it reads the balance afresh.
    engine_.prefs().SetInt("coins", 5);
    coins_->MoveDown(1);
    Run(0.3f);
    EXPECT_EQ(balance->text, "5");
}

TEST_F(CoinPanels, GetCoinOpensTheCoinsPanelAboveTheShop) {
    coins_->MoveDown(1);
    Run(0.3f);
    Press("shop_getcoin");
    // The target moves from the shop to the coins panel.
    EXPECT_EQ(coins_->target, coins_->Coinsss);
    EXPECT_EQ(coins_->Coinsss->localPosition.y, 0.f);
    EXPECT_TRUE(CanPress("coinpanel_video"));
    Press("coinpanel_close");
    EXPECT_FALSE(coins_->Coinsss->activeSelf());
}

TEST_F(CoinPanels, TheDialogsGetCoinsOpensTheCoinsPanelOverIt) {
    // Short of the 45 coins the pack costs, so the dialog offers bg2_buycoins instead of bg2_buy.
    engine_.prefs().SetInt("coins", 10);
    Press("shop");
    Press("buy_breaker5");
    ASSERT_TRUE(CanPress("bg2_buycoins"));
    Press("bg2_buycoins");
    EXPECT_TRUE(coins_->Coinsss->activeSelf());
    EXPECT_EQ(coins_->Coinsss->localPosition.y, 0.f);
    EXPECT_TRUE(CanPress("coinpanel_close"));
    Press("coinpanel_close");
    EXPECT_FALSE(coins_->Coinsss->activeSelf());
    // The dialog it covered is back where it was.
    EXPECT_TRUE(dialog_->Shown());
    EXPECT_EQ(dialog_->node().localPosition.y, 0.f);
}

struct ScaleCase {
    // The aspect is width over height: 9/16 is the reference with scale 1, narrower screens (0.5
    // and 9/19.5) scale up, and the wider 0.75 scales down.
    float aspect;
    float scale;
};

TEST(PanelScale, FollowsTheScreensShape) {
    for (const ScaleCase& c : {ScaleCase{9.f / 16.f, 1.f}, ScaleCase{0.5f, 1.08f},
                               ScaleCase{0.75f, 0.77f}, ScaleCase{9.f / 19.5f, 1.12f}})
        EXPECT_FLOAT_EQ(panel::ScreenScale(c.aspect), c.scale) << c.aspect;
}

}  // namespace
