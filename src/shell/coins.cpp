#include "shell/coins.h"

#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/tween.h"
#include "platform/ui.h"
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

void BuyCoinsController::ShowBalance() {
    const std::string coins = std::to_string(engine().prefs().GetInt(SavedKeys::kCoins, 0));
    if (coinsText) coinsText->text = coins;
    if (coinsText2) coinsText2->text = coins;
}

bool BuyCoinsController::Shown() const {
    return node().activeSelf() && !leaving_;
}

void BuyCoinsController::Show_BuyCoinsPanel() {
    if (!IsAwake()) return;
    ShowBalance();
    Click();
    firstPos = node().localPosition;
    if (Shown()) firstPos = panel::kUp;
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
    const tb::Vec3 mirrored{firstPos.x, -firstPos.y, firstPos.z};
    engine().tweens().CancelTarget(node());
    engine().tweens().MoveLocal(node(), mirrored, 0.25f).OnComplete([this] { MoveFirstPost(); });
}

void BuyCoinsController::MoveFirstPost() {
    node().localPosition = firstPos;
    node().SetActive(false);
    leaving_ = false;
}

BuyCoinsController* BuildBuyCoinsPanel(tb::Node& parent, int order) {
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
