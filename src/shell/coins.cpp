/*
 * Shows the coin balance in panels that slide over a level or the map, and offers ways to get more
 * coins. BuyCoinsController is the notice of too few coins, whose button leads to the side panel's
 * free coins tab. CoinController slides a shop or coins panel in with MoveDown(int) and out with
 * MoveDown() or MoveUp(), and remembers the one on screen in target until HideOnjectTarget clears
 * it. ShopController closes itself and asks its CoinController for the coins panel. The balance is
 * read from the preferences, so the panels need not tell one another about changes.
 */
#include "shell/coins.h"

#include "modes/popup_game.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/ads.h"
#include "shell/all_panel.h"
#include "shell/panel_widgets.h"
#include "shell/saved_progress.h"
#include "shell/sound_controller.h"

namespace {
void Click() {
    if (SoundController::sound) SoundController::sound->Click();
}
}  // namespace

void BuyCoinsController::Awake() {
    ShowBalance();
}

// A missing balance reads as 0. Either text may be absent.
void BuyCoinsController::ShowBalance() {
    const std::string coins = std::to_string(engine().prefs().GetInt(SavedKeys::kCoins, 0));
    if (coinsText) coinsText->text = coins;
    if (coinsText2) coinsText2->text = coins;
}

// A panel sliding out is still active but already counts as hidden, so leaving_ has to be checked
// as well.
bool BuyCoinsController::Shown() const {
    return node().activeSelf() && !leaving_;
}

// Remembers in firstPos where the panel stood, which Hide_BuyCoinsPanel uses for the way out, then
// starts the slide from above.
void BuyCoinsController::Show_BuyCoinsPanel() {
    if (!IsAwake()) return;
    ShowBalance();
    Click();
    firstPos = node().localPosition;
    // A panel already on screen has left its waiting place, so kUp stands in for it. This test
    // must come before leaving_ is cleared and the node activated, after which Shown() would be
    // true in any case.
    if (Shown()) firstPos = panel::kUp;
    // The backdrop is not lit when a level popup is on screen; with no levelPopup assigned it is.
    if (backdrop && !(levelPopup && levelPopup->ActiveInHierarchy()))
        panel::SetDimmer(backdrop, true);
    leaving_ = false;
    node().SetActive(true);
    node().localPosition = panel::kUp;
    engine().tweens().CancelTarget(node());
    engine().tweens().MoveLocal(node(), panel::kCentre, 0.25f);
}

void BuyCoinsController::Hide_BuyCoinsPanel() {
    Click();
    if (!IsAwake()) return;
    if (backdrop) backdrop->SetActive(false);
    leaving_ = true;
    // Flips only the height, so the panel goes on through the centre and out on the opposite side:
    // from a firstPos with y = 12 it would leave towards y = -12.
    const tb::Vec3 mirrored{firstPos.x, -firstPos.y, firstPos.z};
    engine().tweens().CancelTarget(node());
    engine().tweens().MoveLocal(node(), mirrored, 0.25f).OnComplete([this] { MoveFirstPost(); });
}

// Ends the slide-out by returning the panel to its waiting place, so the next showing reads a
// proper firstPos. Clearing leaving_ is harmless to Shown() because the node is inactive by then.
void BuyCoinsController::MoveFirstPost() {
    node().localPosition = firstPos;
    node().SetActive(false);
    leaving_ = false;
}

BuyCoinsController* BuildBuyCoinsPanel(tb::Node& parent, int order) {
    // The shade is a sibling of the panel, not a child, so it stays in place while the panel
    // slides.
    tb::Node* shade = panel::Dimmer(parent, "BuyCoinsShade", order - 2);
    tb::Node* node = parent.CreateChild("BuyCoins");
    node->localPosition = panel::kUp;
    node->SetActive(false);
    auto* coins = node->AddComponent<BuyCoinsController>();
    coins->backdrop = shade;
    panel::Picture(*node, "Board", "ui_panel", {0, 0, 0}, {7.6f, 6.4f}, order);
    panel::Picture(*node, "Ribbon", "popup_ribbon", {0, 3.1f, 0}, {5.6f, 1.4f}, order + 1);
    panel::Label(*node, "Title", "Coins", {0, 3.15f, 0}, 0.65f, order + 2);
    panel::Label(*node, "Message", "Not enough coins!", {0, 1.6f, 0}, 0.48f, order + 2);
    panel::Picture(*node, "CoinIcon", "ui_coin", {-0.5f, 0.4f, 0}, {0.9f, 0.9f}, order + 2);
    coins->coinsText = panel::Label(*node, "Coins", "0", {0.5f, 0.4f, 0}, 0.6f, order + 2);
    // Hides this panel before opening the free coins tab. allPanel is not set here; it is read
    // when the button is pressed, so the caller can assign it afterwards, and without it the
    // button just closes the panel.
    tb::Button* free = panel::MakeButton(
        *node, "buycoins_free", "button_gold", {0, -1.5f, 0}, {3.4f, 1.4f}, order + 2, [coins] {
            coins->Hide_BuyCoinsPanel();
            if (coins->allPanel) coins->allPanel->OnClickButton(AllPanel::kTabGetCoin);
        });
    panel::Label(free->node(), "Label", "Free coins", {0, 0.05f, 0}, 0.45f, order + 3);
    panel::MakeButton(*node, "buycoins_close", "button_close", {3.4f, 2.8f, 0}, {1.1f, 1.1f},
                      order + 3, [coins] { coins->Hide_BuyCoinsPanel(); });
    return coins;
}

// --- the coin panels over a screen ---------------------------------------------------------

void CoinController::Update(float) {
    // Shown by someone else (the offer of moves turns the panel on): slide in as if asked.
    const int64_t frame = engine().clock().frame();
    // Update does not run while the node is inactive, so a gap in frame numbers means a new
    // showing: after frame 100, frame 101 is a continuation but frame 140 is not.
    const bool justShown = frame != lastFrame_ + 1 && frame != lastFrame_;
    lastFrame_ = frame;
    // Applies only when the controller sits on the coins panel itself, as in BuildLevelCoinPanel.
    // A target already set means MoveDown(int) has started the slide, and a second start would
    // throw the panel back to the top.
    if (justShown && Coinsss && &node() == Coinsss && !target) {
        target = Coinsss;
        if (coinBg) panel::SetDimmer(coinBg, true);
        node().localPosition = panel::kUp;
        engine().tweens().CancelTarget(node());
        engine().tweens().MoveLocal(node(), panel::kCentre, 0.25f).SetEase(tb::Ease::OutBack);
    }
    // Read anew in each update, so coins earned while the panel is open appear without any notice.
    if (coinsText) coinsText->text = std::to_string(engine().prefs().GetInt(SavedKeys::kCoins, 0));
}

// 1 picks the shop and any other number the coins panel. The choice stays in target, which the
// closing methods act on; if that panel was not assigned, target becomes null and nothing opens.
void CoinController::MoveDown(int chooseObject) {
    Click();
    if (!IsAwake()) return;
    target = chooseObject == 1 ? Shopsss : Coinsss;
    if (!target) return;
    target->SetActive(true);
    target->localPosition = panel::kUp;
    engine().tweens().CancelTarget(*target);
    engine().tweens().MoveLocal(*target, panel::kCentre, 0.25f).SetEase(tb::Ease::OutBack);
}

// Closes the panel in target. In a level it leaves downwards, or upwards when the "buymove" popup
// is waiting, whose own coin text is refreshed first because the balance may have changed. Over
// the map, where popupGame is null, Bg2 is brought back to the centre instead.
void CoinController::MoveDown() {
    Click();
    if (!IsAwake() || !target) return;
    tb::Node* shown = target;
    tb::Vec3 to = panel::kDown;
    if (popupGame) {
        // The shade stays on while Bg2 is active, since that dialog still needs it.
        if (!(Bg2 && Bg2->activeSelf()) && coinBg) coinBg->SetActive(false);
        if (popupGame->ShownPopup() == "buymove") {
            if (popupGame->textCoins_dialogBuyMove)
                popupGame->textCoins_dialogBuyMove->text =
                    std::to_string(engine().prefs().GetInt(SavedKeys::kCoins, 0));
            to = panel::kUp;
        }
    } else {
        if (coinBg) coinBg->SetActive(false);
        if (Bg2) panel::Slide(engine(), *Bg2, panel::kCentre);
    }
    engine().tweens().CancelTarget(*shown);
    engine().tweens().MoveLocal(*shown, to, 0.25f).SetEase(tb::Ease::OutBack).OnComplete([this] {
        HideOnjectTarget();
    });
}

// Closes upwards whether or not a level is running, and recentres Bg2 only if it is active.
void CoinController::MoveUp() {
    Click();
    if (!IsAwake() || !target) return;
    if (Bg2 && Bg2->activeSelf()) panel::Slide(engine(), *Bg2, panel::kCentre);
    if (coinBg) coinBg->SetActive(false);
    engine().tweens().CancelTarget(*target);
    engine()
        .tweens()
        .MoveLocal(*target, panel::kUp, 0.25f)
        .SetEase(tb::Ease::OutBack)
        .OnComplete([this] { HideOnjectTarget(); });
}

// Runs when the slide has ended, so the panel is visible on its way out. Resetting target is also
// what lets Update slide the panel in at the next showing.
void CoinController::HideOnjectTarget() {
    if (target) target->SetActive(false);
    target = nullptr;
}

CoinController* BuildLevelCoinPanel(tb::Node& parent, PopupGame* popup, int order) {
    tb::Node* shade = panel::Dimmer(parent, "CoinShade", order - 2);
    tb::Node* node = parent.CreateChild("Coinsss");
    node->localPosition = panel::kUp;
    node->SetActive(false);
    // The controller is placed on the panel node itself, unlike in BuildCoinPanels, so its Update
    // pauses while the panel is hidden; the detection of a new showing depends on that.
    auto* coins = node->AddComponent<CoinController>();
    coins->popupGame = popup;
    coins->Coinsss = node;
    coins->coinBg = shade;
    panel::Picture(*node, "Board", "ui_panel", {0, 0, 0}, {7.6f, 6.4f}, order);
    panel::Picture(*node, "Ribbon", "popup_ribbon", {0, 3.1f, 0}, {5.6f, 1.4f}, order + 1);
    panel::Label(*node, "Title", "Free Coins", {0, 3.15f, 0}, 0.6f, order + 2);
    panel::Picture(*node, "CoinIcon", "ui_coin", {-0.5f, 1.5f, 0}, {0.9f, 0.9f}, order + 2);
    coins->coinsText = panel::Label(*node, "Coins", "0", {0.5f, 1.5f, 0}, 0.6f, order + 2);
    panel::Label(*node, "VideoText", "Watch a video", {0, 0.3f, 0}, 0.46f, order + 2);
    // The button only starts the video. The new balance reaches the panel through Update, which
    // reads the preferences.
    tb::Button* video =
        panel::MakeButton(*node, "coins_video", "button_gold", {0, -1.3f, 0}, {3.4f, 1.4f},
                          order + 2, [] { showVideoAds::ShowVideoAds11(); });
    panel::Label(video->node(), "Label", "+" + std::to_string(AddCoins::rewardAds),
                 {-0.3f, 0.05f, 0}, 0.5f, order + 3);
    panel::Picture(video->node(), "Coin", "ui_coin", {0.5f, 0.05f, 0}, {0.6f, 0.6f}, order + 3);
    panel::MakeButton(*node, "coins_close", "button_close", {3.4f, 2.8f, 0}, {1.1f, 1.1f},
                      order + 3, [coins] { coins->MoveDown(); });
    return coins;
}

// --- the shop panel and the coins panel over the map ---------------------------------------

void ShopController::Update(float) {
    // Update runs only while the panel is shown: a gap since the last frame means it was shown
    // again.
    const int64_t frame = engine().clock().frame();
    // A same or following frame number is a continuation, so the balance is read once per showing
    // and not in each update.
    if (frame != lastFrame_ + 1 && frame != lastFrame_) OnShown();
    lastFrame_ = frame;
}

void ShopController::OnShown() {
    if (coinsText) coinsText->text = std::to_string(engine().prefs().GetInt(SavedKeys::kCoins, 0));
}

// The node is switched off only when the slide has finished; turning it off now would make the
// shop vanish without moving.
void ShopController::Close() {
    if (!IsAwake()) return;
    engine().tweens().CancelTarget(node());
    engine()
        .tweens()
        .MoveLocal(node(), panel::kUp, kSlide)
        .SetEase(tb::Ease::OutBack)
        .OnComplete([this] { SetActive(); });
}

// Takes no flag: it can only hide the shop, as the last step of Close.
void ShopController::SetActive() {
    node().SetActive(false);
}

// 0 selects the coins panel. The shop stays active underneath and is there again when the coins
// panel closes.
void ShopController::GetCoin() {
    if (coinController) coinController->MoveDown(0);
}

// Puts the controller on a holder above both panels, so it keeps updating while they are hidden.
// Since the holder is not Coinsss, Update starts no slide here, and the panels come in through
// MoveDown(int).
CoinController* BuildCoinPanels(tb::Node& parent, tb::Node* bg2, int order) {
    tb::Node* holder = parent.CreateChild("CoinPanels");
    auto* coins = holder->AddComponent<CoinController>();
    coins->Bg2 = bg2;

    // The shop, below the coins panel it opens.
    tb::Node* shopNode = holder->CreateChild("Shopsss");
    shopNode->localPosition = panel::kUp;
    shopNode->SetActive(false);
    // Shop and controller point at each other: the shop needs the controller for GetCoin, the
    // controller needs Shopsss for MoveDown(1).
    auto* shop = shopNode->AddComponent<ShopController>();
    shop->coinController = coins;
    panel::Picture(*shopNode, "Board", "ui_panel", {0, 0, 0}, {7.6f, 6.4f}, order);
    panel::Picture(*shopNode, "Ribbon", "popup_ribbon", {0, 3.1f, 0}, {5.6f, 1.4f}, order + 1);
    panel::Label(*shopNode, "Title", "Shop", {0, 3.15f, 0}, 0.65f, order + 2);
    panel::Picture(*shopNode, "CoinIcon", "ui_coin", {-0.5f, 1.2f, 0}, {0.9f, 0.9f}, order + 2);
    shop->coinsText = panel::Label(*shopNode, "Coins", "0", {0.5f, 1.2f, 0}, 0.6f, order + 2);
    tb::Button* get = panel::MakeButton(*shopNode, "shop_getcoin", "button_gold", {0, -1.3f, 0},
                                        {3.4f, 1.4f}, order + 2, [shop] { shop->GetCoin(); });
    panel::Label(get->node(), "Label", "Get coins", {0, 0.05f, 0}, 0.45f, order + 3);
    panel::MakeButton(*shopNode, "shop_close", "button_close", {3.4f, 2.8f, 0}, {1.1f, 1.1f},
                      order + 3, [shop] { shop->Close(); });
    coins->Shopsss = shopNode;

    // The coins panel: the balance and a video for coins.
    const int top = order + 10;
    tb::Node* coinNode = holder->CreateChild("Coinsss");
    coinNode->localPosition = panel::kUp;
    coinNode->SetActive(false);
    panel::Picture(*coinNode, "Board", "ui_panel", {0, 0, 0}, {7.6f, 6.4f}, top);
    panel::Picture(*coinNode, "Ribbon", "popup_ribbon", {0, 3.1f, 0}, {5.6f, 1.4f}, top + 1);
    panel::Label(*coinNode, "Title", "Free Coins", {0, 3.15f, 0}, 0.6f, top + 2);
    panel::Picture(*coinNode, "CoinIcon", "ui_coin", {-0.5f, 1.5f, 0}, {0.9f, 0.9f}, top + 2);
    coins->coinsText = panel::Label(*coinNode, "Coins", "0", {0.5f, 1.5f, 0}, 0.6f, top + 2);
    panel::Label(*coinNode, "VideoText", "Watch a video", {0, 0.3f, 0}, 0.46f, top + 2);
    tb::Button* video =
        panel::MakeButton(*coinNode, "coinpanel_video", "button_gold", {0, -1.3f, 0}, {3.4f, 1.4f},
                          top + 2, [] { showVideoAds::ShowVideoAds11(); });
    panel::Label(video->node(), "Label", "+" + std::to_string(AddCoins::rewardAds),
                 {-0.3f, 0.05f, 0}, 0.5f, top + 3);
    panel::Picture(video->node(), "Coin", "ui_coin", {0.5f, 0.05f, 0}, {0.6f, 0.6f}, top + 3);
    // Closes through MoveUp, so the panel returns the way it came, while the level's coins panel
    // closes through MoveDown().
    panel::MakeButton(*coinNode, "coinpanel_close", "button_close", {3.4f, 2.8f, 0}, {1.1f, 1.1f},
                      top + 3, [coins] { coins->MoveUp(); });
    coins->Coinsss = coinNode;
    return coins;
}
