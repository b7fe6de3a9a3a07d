/*
 * Answers the back key and runs the quit popup. HandleShellBackKey finds the AllButton of the
 * active scene, whose BackKey closes what is open and then slides Popup_Quit in; the popup's
 * buttons lead to Quit_Yes or MoveOut_Popup. Moving in disables the other buttons through
 * heldBack_, and moving out enables them again as the slide starts.
 */
#include "shell/all_button.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/all_panel.h"
#include "shell/panel_widgets.h"
#include "shell/popup_start.h"
#include "shell/sound_controller.h"

void AllButton::BackKey() {
    // Whatever is open closes, from the top down; then the game asks whether to quit.
    if (coinPanle && coinPanle->activeSelf() && closeCoinPanel) closeCoinPanel();
    if (bg2Controller && bg2Controller->Shown()) bg2Controller->CloseButton(true);
    // Without playPopup the closer is called on each press, so it has to cope with a popup that is
    // not up.
    if (closePlayPopup && (!playPopup || playPopup->activeSelf())) closePlayPopup();
    if (allPanel && allPanel->isShow) allPanel->CloseButton(false);
    panel::SetDimmer(firstPanel, true);
    MoveIn_Popup(Popup_Quit);
}

void AllButton::MoveIn_Popup(tb::Node* obj) {
    if (!obj || !IsAwake()) return;
    obj->SetActive(true);
    if (obj == Popup_Quit) {
        quitLeaving_ = false;
        HoldBackOthers();
    }
    panel::Slide(engine(), *obj, panel::kCentre);
}

void AllButton::MoveOut_Popup(tb::Node* obj) {
    if (SoundController::sound) SoundController::sound->Click();
    if (firstPanel && firstPanel->activeSelf()) panel::SetDimmer(firstPanel, false);
    if (obj == Popup_Quit) {
        // Set as the slide out begins, so that QuitShown is false while the node is still active
        // and moving.
        quitLeaving_ = true;
        ReleaseOthers();
    }
    if (!obj || !IsAwake()) return;
    // Out of sight it is put away too, so that its buttons are no longer offered.
    panel::Slide(engine(), *obj, posUp, [obj] { obj->SetActive(false); });
}

void AllButton::Quit_Yes() {
    if (SoundController::sound) SoundController::sound->Click();
    if (IsAwake()) engine().RequestQuit();
}

bool AllButton::QuitShown() const {
    return Popup_Quit && Popup_Quit->activeSelf() && !quitLeaving_;
}

void AllButton::HoldBackOthers() {
    // A filled list means the buttons are already held, as when back is pressed again with the
    // popup up.
    if (!heldBack_.empty() || !Popup_Quit) return;
    tb::Scene* scene = node().scene();
    if (!scene) return;
    for (tb::Button* button : tb::PressableButtons(scene->root())) {
        bool inPopup = false;
        // Walks up the parents to spare the popup's own buttons, or Yes and No would stop working
        // too.
        for (const tb::Node* n = &button->node(); n && !inPopup; n = n->parent())
            inPopup = n == Popup_Quit;
        if (inPopup) continue;
        button->interactable = false;
        // Just the buttons switched off here are remembered, so that release does not enable one
        // that was left out.
        heldBack_.push_back(button);
    }
}

void AllButton::ReleaseOthers() {
    for (tb::Button* button : heldBack_)
        button->interactable = true;
    heldBack_.clear();
}

bool HandleShellBackKey(tb::Engine& engine) {
    tb::Scene* scene = engine.scenes().Active();
    AllButton* handler = scene ? scene->root().GetComponentInChildren<AllButton>() : nullptr;
    if (!handler) return false;
    handler->BackKey();
    return true;
}

AllButton* BuildQuitPopup(tb::Node& parent, tb::Node* dimmer) {
    constexpr int kOrder = 160;
    tb::Node* holder = parent.CreateChild("QuitPopup");
    auto* allButton = holder->AddComponent<AllButton>();
    tb::Node* popup = holder->CreateChild("Popup_Quit");
    // Starts hidden at posUp, so the first slide brings it down from above. The AllButton sits on
    // the holder, which is not switched off with the popup.
    popup->localPosition = allButton->posUp;
    popup->SetActive(false);
    panel::Picture(*popup, "Board", "ui_panel", {0, 0, 0}, {7.4f, 5.2f}, kOrder);
    panel::Picture(*popup, "Ribbon", "popup_ribbon", {0, 2.5f, 0}, {5.6f, 1.4f}, kOrder + 1);
    panel::Label(*popup, "Title", "Quit", {0, 2.55f, 0}, 0.65f, kOrder + 2);
    panel::Label(*popup, "Question", "Do you want to leave\nTangberry?", {0, 0.55f, 0}, 0.55f,
                 kOrder + 2);
    tb::Button* yes =
        panel::MakeButton(*popup, "quit_yes", "popup_panel", {-1.6f, -1.4f, 0}, {2.6f, 1.2f},
                          kOrder + 2, [allButton] { allButton->Quit_Yes(); });
    panel::Label(yes->node(), "Label", "Yes", {0, 0, 0}, 0.5f, kOrder + 3);
    tb::Button* no =
        panel::MakeButton(*popup, "quit_no", "popup_panel", {1.6f, -1.4f, 0}, {2.6f, 1.2f},
                          kOrder + 2, [allButton, popup] { allButton->MoveOut_Popup(popup); });
    panel::Label(no->node(), "Label", "No", {0, 0, 0}, 0.5f, kOrder + 3);
    // The panels that BackKey closes are left for the caller to fill in; while unset they are
    // passed over.
    allButton->Popup_Quit = popup;
    allButton->firstPanel = dimmer;
    return allButton;
}
