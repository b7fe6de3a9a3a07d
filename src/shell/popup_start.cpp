/*
 * Sells boosters for coins through a shop page and a confirmation dialog. A buy button calls
 * ShowBg2, which records the pending purchase in the shop and slides the dialog in; the dialog's
 * buy button calls back to BuyButtonClick, which updates the preferences and has the dialog check
 * the price again. Coins and booster counts live in the preferences, and the fields and texts here
 * mirror them. The builders do not connect shop, dialog and tab panel with each other, so bg2,
 * bg2Panel, allPanel and StartPopup must be set by whoever calls them.
 */
#include "shell/popup_start.h"

#include <string>

#include "board/game_constants.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/all_panel.h"
#include "shell/panel_widgets.h"
#include "shell/sound_controller.h"

namespace {

void Click() {
    if (SoundController::sound) SoundController::sound->Click();
}

// Text fields are optional: one that was never connected is skipped, so a page may show only some
// of the numbers.
void SetText(tb::TextRenderer* text, int value) {
    if (text) text->text = std::to_string(value);
}

// The preference key of a booster's owned count, such as "numberitem2" for column breakers. Saved
// counts are found under this exact text, so changing it would lose them.
std::string CountKey(int booster) {
    return "numberitem" + std::to_string(booster);
}

// What each of the six shop buttons sells: the booster, its price and how many come with it.
struct Offer {
    int booster;
    int price;
    int added;
};
// The position is the itemType less one, so the order matters: singles first, then packs of five,
// each in the order row, column, breaker. itemType 5 reads entry 4: booster 2, 90 coins, five
// pieces.
constexpr Offer kOffers[] = {
    {1, PopupStartController::row1price, 1},     {2, PopupStartController::column1price, 1},
    {3, PopupStartController::breaker1price, 1}, {1, PopupStartController::row5price, 5},
    {2, PopupStartController::column5price, 5},  {3, PopupStartController::breaker5price, 5}};

}  // namespace

// --- the shop ------------------------------------------------------------------------------

void PopupStartController::Start() {
    OnShown();
}

// Coins and counts are read from the preferences again at each call, so changes made elsewhere
// since the last showing appear. A missing key counts as 0.
void PopupStartController::OnShown() {
    if (!IsAwake()) return;
    SetText(row1Price, row1price);
    SetText(column1Price, column1price);
    SetText(breaker1Price, breaker1price);
    SetText(row5Price, row5price);
    SetText(column5Price, column5price);
    SetText(breaker5Price, breaker5price);
    tb::Preferences& prefs = engine().prefs();
    numberI1 = prefs.GetInt(CountKey(1), 0);
    numberI2 = prefs.GetInt(CountKey(2), 0);
    numberI3 = prefs.GetInt(CountKey(3), 0);
    SetText(numberItem1, numberI1);
    SetText(numberItem2, numberI2);
    SetText(numberItem3, numberI3);
    const int coins = prefs.GetInt("coins", 0);
    SetText(textCoins, coins);
    SetText(ownCoins, coins);
    // The invite button appears only when "loginfb" is stored as 1.
    if (inviteButton) inviteButton->SetActive(prefs.GetInt("loginfb", 0) == 1);
}

bool PopupStartController::StartPopupShown() const {
    return PopupStart && PopupStart->ActiveInHierarchy();
}

Bg2Controller* PopupStartController::Dialog() const {
    return bg2 ? bg2->GetComponent<Bg2Controller>() : nullptr;
}

// Records the purchase before opening the dialog, because BuyButtonClick later works from these
// fields and receives no item of its own.
void PopupStartController::ShowBg2(int itemType) {
    Click();
    // Only the six offers exist; anything else would sell at a stale price.
    if (itemType < 1 || itemType > static_cast<int>(std::size(kOffers)) || !IsAwake()) return;
    const Offer& offer = kOffers[itemType - 1];
    // Folds the six offers onto three boosters: 1 and 4 give 1, 2 and 5 give 2, 3 and 6 give 3.
    // The result agrees with the offer's booster and later picks the preference key.
    itemTypeValue = itemType % 3 == 0 ? 3 : itemType % 3;
    priceItem = offer.price;
    itemNumberAdded = offer.added;
    numberItem = offer.booster == 1 ? numberItem1 : offer.booster == 2 ? numberItem2 : numberItem3;
    numberI = offer.booster == 1 ? numberI1 : offer.booster == 2 ? numberI2 : numberI3;

    Bg2Controller* dialog = Dialog();
    if (!bg2 || !dialog) return;
    dialog->buyer = this;
    // Placed above the screen before it is activated, so it enters from the top wherever its last
    // slide left it.
    bg2->localPosition = panel::kUp;
    bg2->SetActive(true);
    // Clears the way for the dialog. The start popup slides out below but stays active, which is
    // how Bg2Controller::CloseButton knows to bring it back.
    if (StartPopupShown()) {
        panel::Slide(engine(), *PopupStart, panel::kDown);
    } else if (allPanel) {
        allPanel->CloseButton(true);
    }
    // Set once the node is active, since checkPriceItem does nothing while the dialog is not
    // awake.
    dialog->SetPriceItem(priceItem);
    panel::SetDimmer(bg2Panel, true);
    panel::Slide(engine(), *bg2, panel::kCentre);
}

// Coins are read afresh instead of trusting what the dialog showed. With 100 coins, 2 row breakers
// owned and the pack of five at 90, this leaves 10 coins and 7 row breakers.
void PopupStartController::BuyButtonClick() {
    Click();
    if (!IsAwake()) return;
    tb::Preferences& prefs = engine().prefs();
    int coins = prefs.GetInt("coins", 0);
    tb::log::info("coins: " + std::to_string(coins) + "     price: " + std::to_string(priceItem));
    if (coins < priceItem) {
        // Not enough: off to where coins come from; nothing is spent.
        if (allPanel) allPanel->OnClickButton(AllPanel::kTabGetCoin);
        if (bg2) {
            // The callback holds the node itself and not the bg2 field, so it hides the node that
            // slid even if the field changes meanwhile.
            tb::Node* dialog = bg2;
            panel::Slide(engine(), *dialog, panel::kDown, [dialog] { dialog->SetActive(false); });
        }
        if (bg2Panel) bg2Panel->SetActive(false);
        return;
    }
    tb::log::info("buy");
    coins -= priceItem;
    SetText(textCoins, coins);
    SetText(ownCoins, coins);
    // The new total builds on the stored count, not on the cached numberI.
    const int owned = prefs.GetInt(CountKey(itemTypeValue), 0) + itemNumberAdded;
    prefs.SetInt("coins", coins);
    prefs.Flush();
    prefs.SetInt(CountKey(itemTypeValue), owned);
    if (!prefs.Flush()) tb::log::error("Could not store preference value");
    numberI = owned;
    // The cached count of the booster follows too, because ShowBg2 copies it into numberI at the
    // next purchase.
    if (itemTypeValue == 1) numberI1 = owned;
    if (itemTypeValue == 2) numberI2 = owned;
    if (itemTypeValue == 3) numberI3 = owned;
    SetText(numberItem, owned);
    // The dialog stays open after a purchase. Checking again swaps the buy button for the coin
    // buttons once the remaining coins no longer cover the price.
    if (Bg2Controller* dialog = Dialog()) dialog->checkPriceItem();
}

void PopupStartController::ButtonExitBg2() {
    if (!bg2 || !IsAwake()) return;
    tb::Node* dialog = bg2;
    // The dialog is deactivated only on arrival, so it remains visible while it moves out.
    panel::Slide(engine(), *dialog, panel::kUp, [dialog] { dialog->SetActive(false); });
}

// --- the confirmation dialog ---------------------------------------------------------------

void Bg2Controller::SetPriceItem(int price) {
    // Kept so that checkPriceItem can run again after a purchase without being told the price.
    priceItem = price;
    checkPriceItem();
}

void Bg2Controller::checkPriceItem() {
    if (!IsAwake()) return;
    const int coins = engine().prefs().GetInt("coins", 0);
    SetText(ownCoins, coins);
    // Having exactly the price is enough, matching the test in BuyButtonClick.
    const bool enough = coins >= priceItem;
    if (testtt) testtt->text = std::string(enough ? kConfirm : kNotEnough);
    // Either the buy button or the two coin buttons are active, never both; they share the same
    // space on the board.
    if (buyButton) buyButton->SetActive(enough);
    if (getFreeCoinsBT) getFreeCoinsBT->SetActive(!enough);
    if (buyCoinsBT) buyCoinsBT->SetActive(!enough);
}

bool Bg2Controller::Shown() const {
    // Shown from the moment it starts sliding in until it starts leaving.
    return node().activeSelf() && !leaving_;
}

std::string Bg2Controller::Message() const {
    return testtt ? testtt->text : std::string();
}

void Bg2Controller::CloseButton(bool isOtherBT) {
    Click();
    if (!IsAwake()) return;
    // The start popup counts as shown even while it waits below the screen, because ShowBg2 slides
    // it away without deactivating it.
    const bool startShown = StartPopup && StartPopup->ActiveInHierarchy();
    // With isOtherBT the caller opens something else next, so nothing is restored. Otherwise the
    // start popup slides back, or the panel reopens the tab in savedName.
    if (!isOtherBT) {
        if (startShown) {
            panel::Slide(engine(), *StartPopup, panel::kCentre);
        } else if (allPanel) {
            allPanel->OnClickButton(allPanel->savedName);
        }
    }
    tb::SceneManager& scenes = engine().scenes();
    const tb::Scene* open = scenes.Active();
    // The scene with build index 3 is taken as gameplay, so this number depends on the order of
    // the scenes.
    const bool gameplay = open && scenes.BuildIndex(open->name()) == 3;
    // The shade stays on in one case only: a start popup is up and the scene is not gameplay.
    if (panel && (!startShown || gameplay)) panel->SetActive(false);
    // Set before the slide so that Shown() turns false at once, although the node stays active
    // until it arrives. The callback clears it for the next opening.
    leaving_ = true;
    panel::Slide(engine(), node(), panel::kUp, [this] {
        leaving_ = false;
        node().SetActive(false);
    });
}

// --- building ------------------------------------------------------------------------------

PopupStartController* BuildShopPage(tb::Node& page, int order) {
    auto* shop = page.AddComponent<PopupStartController>();
    panel::Picture(page, "CoinIcon", "ui_coin", {-0.7f, 4.0f, 0}, {0.8f, 0.8f}, order);
    shop->textCoins = panel::Label(page, "Coins", "0", {0.3f, 4.0f, 0}, 0.55f, order + 1);
    struct Row {
        const char* name;
        const char* picture;
        const char* label;
    };
    constexpr Row kRows[] = {{"row", "piece_red_row", "Row Breaker"},
                             {"column", "piece_blue_column", "Column Breaker"},
                             {"breaker", "piece_green_bomb", "Breaker"}};
    // These tables point at the shop's own fields, so the loop can store each new label by row and
    // pack. Their rows must stay in the order of kRows.
    tb::TextRenderer** counts[] = {&shop->numberItem1, &shop->numberItem2, &shop->numberItem3};
    tb::TextRenderer** prices[][2] = {{&shop->row1Price, &shop->row5Price},
                                      {&shop->column1Price, &shop->column5Price},
                                      {&shop->breaker1Price, &shop->breaker5Price}};
    for (size_t i = 0; i < std::size(kRows); ++i) {
        // Rows stand 2.3 apart around the middle: y is 2.3, 0 and -2.3.
        const float y = 2.3f - 2.3f * static_cast<float>(i);
        const Row& row = kRows[i];
        panel::Picture(page, std::string("Icon_") + row.name, row.picture, {-2.9f, y, 0},
                       {1.4f, 1.4f}, order);
        *counts[i] = panel::Label(page, std::string("Owned_") + row.name, "0",
                                  {-2.3f, y - 0.55f, 0}, 0.42f, order + 1);
        panel::Label(page, std::string("Name_") + row.name, row.label, {-2.9f, y + 0.85f, 0}, 0.32f,
                     order + 1);
        for (int pack = 0; pack < 2; ++pack) {
            // Gives the number ShowBg2 expects: the column row (i = 1) with the pack of five (pack
            // = 1) is 1 + 1 + 3 = 5, under the name "buy_column5".
            const int itemType = static_cast<int>(i) + 1 + 3 * pack;
            const std::string name = std::string("buy_") + row.name + (pack ? "5" : "1");
            tb::Button* button = panel::MakeButton(
                page, name, "button_gold", {-0.4f + 2.6f * static_cast<float>(pack), y, 0},
                {2.3f, 1.3f}, order, [shop, itemType] { shop->ShowBg2(itemType); });
            panel::Label(button->node(), "Pack", pack ? "x5" : "x1", {-0.45f, 0.05f, 0}, 0.42f,
                         order + 1);
            panel::Picture(button->node(), "Coin", "ui_coin", {0.25f, 0.05f, 0}, {0.42f, 0.42f},
                           order + 1);
            *prices[i][pack] =
                panel::Label(button->node(), "Price", "0", {0.75f, 0.05f, 0}, 0.4f, order + 1);
        }
    }
    return shop;
}

Bg2Controller* BuildPurchaseDialog(tb::Node& parent, int order) {
    // The shade is a sibling of the dialog and not its child, so it stays put while the dialog
    // slides. Its order of two less keeps it behind the board.
    tb::Node* shade = panel::Dimmer(parent, "Bg2Panel", order - 2);
    tb::Node* node = parent.CreateChild("Bg2");
    node->localPosition = panel::kUp;
    node->SetActive(false);
    auto* dialog = node->AddComponent<Bg2Controller>();
    dialog->panel = shade;
    panel::Picture(*node, "Board", "ui_panel", {0, 0, 0}, {7.6f, 6.2f}, order);
    panel::Picture(*node, "Ribbon", "popup_ribbon", {0, 3.05f, 0}, {5.6f, 1.4f}, order + 1);
    panel::Label(*node, "Title", "Shop", {0, 3.1f, 0}, 0.65f, order + 2);
    dialog->testtt = panel::Label(*node, "Message", "", {0, 1.2f, 0}, 0.48f, order + 2);
    panel::Picture(*node, "CoinIcon", "ui_coin", {-0.5f, 0.1f, 0}, {0.7f, 0.7f}, order + 2);
    dialog->ownCoins = panel::Label(*node, "Coins", "0", {0.4f, 0.1f, 0}, 0.5f, order + 2);
    // The buyer is looked up at the press, since ShowBg2 sets it only when a purchase begins.
    tb::Button* buy = panel::MakeButton(*node, "bg2_buy", "button_gold", {0, -1.6f, 0},
                                        {2.8f, 1.4f}, order + 2, [dialog] {
                                            if (dialog->buyer) dialog->buyer->BuyButtonClick();
                                        });
    panel::Label(buy->node(), "Label", "Buy", {0, 0.05f, 0}, 0.5f, order + 3);
    // Coins come from the free-coins tab; where a screen has a coins panel, it takes over
    // "get coins".
    auto toFreeCoins = [dialog] {
        dialog->CloseButton(true);
        if (dialog->allPanel) dialog->allPanel->OnClickButton(AllPanel::kTabGetCoin);
    };
    // The coin buttons reach from x -3.2 to -0.2 and from 0.2 to 3.2, overlapping the buy button's
    // -1.4 to 1.4. This works because checkPriceItem shows one set at a time.
    tb::Button* free = panel::MakeButton(*node, "bg2_freecoins", "popup_panel", {-1.7f, -1.6f, 0},
                                         {3.0f, 1.3f}, order + 2, toFreeCoins);
    panel::Label(free->node(), "Label", "Free coins", {0, 0, 0}, 0.4f, order + 3);
    tb::Button* more = panel::MakeButton(*node, "bg2_buycoins", "popup_panel", {1.7f, -1.6f, 0},
                                         {3.0f, 1.3f}, order + 2, toFreeCoins);
    panel::Label(more->node(), "Label", "Get coins", {0, 0, 0}, 0.4f, order + 3);
    panel::MakeButton(*node, "bg2_close", "button_close", {3.4f, 2.7f, 0}, {1.1f, 1.1f}, order + 3,
                      [dialog] { dialog->CloseButton(false); });
    dialog->buyButton = &buy->node();
    dialog->getFreeCoinsBT = &free->node();
    dialog->buyCoinsBT = &more->node();
    return dialog;
}
