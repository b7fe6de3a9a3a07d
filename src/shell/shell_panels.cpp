#include "shell/shell_panels.h"

#include <string_view>
#include <vector>

#include "modes/popup_game.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/ads.h"
#include "shell/all_button.h"
#include "shell/all_panel.h"
#include "shell/audio_setting.h"
#include "shell/coins.h"
#include "shell/level_map.h"
#include "shell/music_controller.h"
#include "shell/panel_widgets.h"
#include "shell/popup_start.h"
#include "shell/spins.h"

namespace {

// One touch dispatcher a scene: a second would press every button twice.
void EnsureUiTouch(tb::Scene& scene) {
    if (!scene.root().GetComponentInChildren<UiTouch>())
        scene.root().CreateChild("UiTouch")->AddComponent<UiTouch>();
}

void AddMusic(tb::Scene& scene, SceneMusic::Track track) {
    CreateAudioControllers(scene.engine());
    scene.root().CreateChild("SceneMusic")->AddComponent<SceneMusic>()->track = track;
}

// The scene's node of that name (the builders leave slots for the panels), else the root.
tb::Node& Slot(tb::Scene& scene, std::string_view name) {
    std::vector<tb::Node*> stack = {&scene.root()};
    while (!stack.empty()) {
        tb::Node* node = stack.back();
        stack.pop_back();
        if (node->name() == name) return *node;
        for (const auto& child : node->children())
            stack.push_back(child.get());
    }
    return scene.root();
}

}  // namespace

void AddHomePanels(tb::Scene& scene) {
    AddMusic(scene, SceneMusic::Track::Home);
    EnsureUiTouch(scene);
    tb::Node& panels = Slot(scene, "Panels");
    // The switches in the top corner of the home screen, and the quit popup for the back key.
    BuildAudioSwitches(Slot(scene, "SideButtonSlot"), {1.f, 0, 0}, 20, 1.25f);
    tb::Node* dimmer = panel::Dimmer(panels, "FirstPanel", 100);
    BuildQuitPopup(panels, dimmer);
}

void AddMapPanels(tb::Scene& scene) {
    // The map's scroll view presses the buttons under a touch that stays put, the panels' too.
    AddMusic(scene, SceneMusic::Track::Map);
    SizeScroll* map = scene.root().GetComponentInChildren<SizeScroll>();
    SidePanelParts parts = BuildSidePanel(
        Slot(scene, "Panels"), Slot(scene, "SideButtonSlot"), scene.camera.HalfWidth(),
        [map] { return map && (map->PopupShowing() || map->Leaving()); },
        [map](bool covered) {
            if (map) map->SetCovered(covered);
        });
    if (map) parts.allButton->closePlayPopup = [map] { map->BackKey(); };
    // The lucky wheel's icon beside the tab buttons, and the coins panel it opens when a spin
    // cannot be paid.
    tb::Node& panels = Slot(scene, "Panels");
    BuyCoinsController* buyCoins = BuildBuyCoinsPanel(panels, 150);
    buyCoins->allPanel = parts.allPanel;
    // The back key closes the coins panel first.
    parts.allButton->coinPanle = &buyCoins->node();
    parts.allButton->closeCoinPanel = [buyCoins] { buyCoins->Hide_BuyCoinsPanel(); };
    // The shop and coins panels slide over the purchase dialog; its "get coins" opens the coins
    // panel.
    CoinController* coinPanels =
        BuildCoinPanels(panels, parts.bg2 ? &parts.bg2->node() : nullptr, 160);
    if (parts.bg2 && parts.bg2->buyCoinsBT)
        if (auto* more = parts.bg2->buyCoinsBT->GetComponent<tb::Button>())
            more->onClick = [coinPanels] { coinPanels->MoveDown(0); };
    tb::Node* bar = Slot(scene, "SideButtonSlot").Find("SideButtons");
    // The wheel and the coins panel share the side panel's shade, so that the map's buttons
    // stand back while they are up.
    tb::Node* dimmer = parts.allPanel ? parts.allPanel->firstPanel : nullptr;
    if (dimmer) {
        buyCoins->backdrop->Destroy();
        buyCoins->backdrop = dimmer;
    }
    Spins* wheel = BuildWheel(panels, bar ? *bar : Slot(scene, "SideButtonSlot"), {6.0f, 0, 0},
                              dimmer, buyCoins);
    wheel->allpanel = parts.allPanel;
    // The map shows coins: an interstitial is asked for as it opens.
    panels.AddComponent<AddCoins>();
}
