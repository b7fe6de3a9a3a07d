/*
 * Builds the map's side panel and runs it. A tab button calls OnClickButton, which swaps page,
 * title and highlight and slides the panel in if isShow is false; CloseButton and CloseButtonbg2
 * send it out through SlideAway. BuildSidePanel creates the nodes first and then joins panel,
 * pages, purchase dialog and quit popup by plain pointers, because they refer to one another.
 * SideButtons polls that shared state in its Update and hides the row of opening buttons while
 * something covers the map.
 */
#include "shell/all_panel.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/all_button.h"
#include "shell/audio_setting.h"
#include "shell/daily_reward.h"
#include "shell/free_coins.h"
#include "shell/panel_widgets.h"
#include "shell/popup_start.h"
#include "shell/social.h"
#include "shell/sound_controller.h"

namespace {

// Does nothing while no SoundController exists, so the handlers below can call it without a check
// of their own.
void Click() {
    if (SoundController::sound) SoundController::sound->Click();
}

// The map's level list is laid out in canvas pixels of this many to a world unit.
constexpr float kCanvasPixelsPerUnit = 120.f;

}  // namespace

void AllPanel::Start() {
    Fit();
}

// Scales are set outright but positions are multiplied by s, so a second call would shrink the
// positions again. Nodes that were not assigned are skipped.
void AllPanel::Fit() {
    const tb::Scene* scene = node().scene();
    const float aspect = scene ? scene->camera.Aspect() : engine().camera().Aspect();
    // The camera keeps the screen's width in world units and only grows taller, so a panel
    // scaled past 1 on a tall phone would be cut off at both sides.
    const float s = std::min(panel::ScreenScale(aspect), 1.f);
    for (tb::Node* scaled : {&node(), getCoin, bg, _start})
        if (scaled) scaled->localScale = {s, s, 1};
    node().localPosition = node().localPosition * s;
    posSidePanel = posSidePanel * s;
    if (sidePPos) sidePPos->localPosition = sidePPos->localPosition * s;
    // Moves the list up by the share of 450 canvas pixels that the shrinking frees: at s = 0.8
    // that is 0.2 * 450 / 120 = 0.75 world units, and at s = 1 nothing.
    if (levelList) levelList->localPosition.y += (1 - s) * 450.f / kCanvasPixelsPerUnit;
}

// Turns the old glow off before looking at i, so an index outside the array, such as the -1 from
// CloseButton, leaves no tab highlighted.
void AllPanel::ShowHighlight(int i) {
    if (switchButtonBg) switchButtonBg->SetActive(false);
    switchButtonBg = nullptr;
    if (i < 0 || i >= static_cast<int>(allButtongBg.size())) return;
    switchButtonBg = allButtongBg[static_cast<size_t>(i)];
    if (switchButtonBg) switchButtonBg->SetActive(true);
}

// The page shown before is hidden first, which also works when the same tab is asked for twice.
// The highlight numbers must match the slots BuildSidePanel fills in allButtongBg.
void AllPanel::OnClickButton(std::string_view name) {
    savedName = std::string(name);
    Click();
    if (CurrentObjActive) CurrentObjActive->SetActive(false);
    tb::Node* page = nullptr;
    std::string heading;
    int highlight = 3;
    if (name == kTabGetCoin) {
        page = getCoinFree;
        heading = "Free Coins";
        highlight = 1;
    } else if (name == kTabShop) {
        page = shop;
        heading = "Shop";
        highlight = 2;
    } else if (name == kTabReward) {
        page = dailyReward;
        heading = "Daily Reward";
        highlight = 0;
    } else {
        page = Setting;
        heading = "Setting";
        // The social buttons follow the login: once logged in the invitation takes the login
        // button's place.
        const bool loggedIn = IsAwake() && engine().prefs().GetInt("loginfb", 0) == 1;
        if (loginfb) loginfb->SetActive(!loggedIn);
        // Asking for "invite" while logged in swaps the invite button for hideInvitefb; a later
        // request for the settings tab swaps them back.
        if (loggedIn && name == "invite") {
            if (invitefb) invitefb->SetActive(false);
            if (hideInvitefb) hideInvitefb->SetActive(true);
        } else {
            if (invitefb) invitefb->SetActive(loggedIn);
            if (hideInvitefb) hideInvitefb->SetActive(false);
        }
    }
    if (title) title->text = heading;
    ShowHighlight(highlight);
    CurrentObjActive = page;
    if (page) page->SetActive(true);
    // Runs after the page is active, so the shop prepares itself on each request for its tab, even
    // when the panel was already open.
    if (page && page == shop && shopController) shopController->OnShown();
    // With the panel already open only the page changes. Before the component is awake the page is
    // still chosen, but nothing slides and isShow stays false, so a later call can open the panel.
    if (!isShow && IsAwake()) {
        panel::SetDimmer(firstPanel, true);
        if (body) body->SetActive(true);
        const tb::Vec3 open = sidePPos ? sidePPos->localPosition : tb::Vec3{0, 0, 0};
        tb::TweenManager& tweens = engine().tweens();
        // A slide-out may still be running when a tab is pressed; without the cancel two tweens
        // would pull the panel in opposite directions.
        tweens.CancelTarget(node());
        tweens.MoveLocal(node(), open, panel::kSlideSeconds).SetEase(tb::Ease::InBack);
        isShow = true;
    }
}

void AllPanel::SButtonBG(int i) {
    Click();
    ShowHighlight(i);
}

// With panelStays true the dimmer's image remains, so SideButtons keeps the tab row hidden
// although isShow is now false. Clearing CurrentObjActive means the next OnClickButton has no old
// page to hide.
void AllPanel::CloseButton(bool panelStays) {
    Click();
    panel::SetDimmer(firstPanel, panelStays);
    SlideAway(posSidePanel);
    ShowHighlight(-1);
    if (CurrentObjActive) CurrentObjActive->SetActive(false);
    CurrentObjActive = nullptr;
    if (popupStart && popupStart->activeSelf()) popupStart->SetActive(false);
    isShow = false;
}

// Leaves the dimmer, the highlight and the current page as they are, unlike CloseButton; the next
// OnClickButton replaces the page.
void AllPanel::CloseButtonbg2() {
    SlideAway(posBG);
    isShow = false;
}

// The body is put away at the end of the slide, so the panel is seen leaving. isShow is read at
// that moment and not at the start: if the panel was reopened meanwhile, its body must stay on.
void AllPanel::SlideAway(tb::Vec3 to) {
    if (!IsAwake()) return;
    panel::Slide(engine(), node(), to, [this] {
        if (!isShow && body) body->SetActive(false);
    });
}

void AllPanel::CloseButtonOther(tb::Node* obj) {
    if (obj && IsAwake()) panel::Slide(engine(), *obj, panel::kUp);
}

std::string AllPanel::Title() const {
    return title ? title->text : std::string();
}

// Compares the glow nodes instead of storing an index, and also asks for the glow to be active.
// Empty slots are passed over, so a null switchButtonBg never matches one.
int AllPanel::Highlighted() const {
    for (size_t i = 0; i < allButtongBg.size(); ++i)
        if (allButtongBg[i] && allButtongBg[i] == switchButtonBg && switchButtonBg->activeSelf())
            return static_cast<int>(i);
    return -1;
}

// --- building the panel --------------------------------------------------------------------

namespace {

// Layers are spaced so that the parts of one fit below the next: the panel uses 110 to 113 here,
// the dialog starts at 140, and the tab row sits at 98 and 99, under the dimmer.
constexpr int kOrderDimmer = 100;
constexpr int kOrderPanel = 110;
constexpr int kOrderDialog = 140;

// The tab buttons beside the map hide while anything of the panel's covers the map.
class SideButtons : public tb::Component {
  public:
    tb::Node* bar = nullptr;
    AllPanel* allPanel = nullptr;
    Bg2Controller* dialog = nullptr;
    AllButton* quit = nullptr;
    tb::Node* dimmer = nullptr;
    std::function<bool()> alsoCovered;
    std::function<void(bool)> onCovered;

    // Two conditions are kept apart: the bar hides for the panels or for alsoCovered, but
    // onCovered hears only about the panels. It is called on a change from reported_, which starts
    // false, so an uncovered map reports nothing at first. The dimmer's image counts too, which
    // covers the time after CloseButton(true).
    void Update(float) override {
        const bool panels = (allPanel && allPanel->isShow) || panel::DimmerImageOn(dimmer) ||
                            (dialog && dialog->Shown()) || (quit && quit->QuitShown());
        const bool covered = panels || (alsoCovered && alsoCovered());
        if (bar) bar->SetActive(!covered);
        if (onCovered && panels != reported_) onCovered(panels);
        reported_ = panels;
    }

  private:
    bool reported_ = false;
};

// One tab as both loops in BuildSidePanel use it; highlight is its slot in allButtongBg, and name
// is what OnClickButton compares.
struct TabInfo {
    std::string_view name;
    const char* label;
    int highlight;
};
constexpr TabInfo kTabs[] = {{AllPanel::kTabReward, "Gift", 0},
                             {AllPanel::kTabGetCoin, "Coins", 1},
                             {AllPanel::kTabShop, "Shop", 2},
                             {AllPanel::kTabSetting, "Setup", 3}};

}  // namespace

SidePanelParts BuildSidePanel(tb::Node& panels, tb::Node& buttons, float halfWidth,
                              std::function<bool()> alsoCovered,
                              std::function<void(bool)> onCovered) {
    SidePanelParts parts;
    tb::Node* holder = panels.CreateChild("SidePanels");
    tb::Node* dimmer = panel::Dimmer(*holder, "FirstPanel", kOrderDimmer);

    // The panel, waiting off the left edge.
    const tb::Vec3 closed{-(halfWidth + 4.6f), 0, 0};
    // A sibling of the panel, so its local position can serve directly as the target of the
    // panel's opening slide.
    tb::Node* marker = holder->CreateChild("SidePPos");
    tb::Node* sidePanel = holder->CreateChild("AllPanel");
    // Half the board's width is 4.2, so at full scale and a halfWidth of 5 the centre waits at
    // -9.6 and the right edge at -5.4, 0.4 outside the view.
    sidePanel->localPosition = closed;
    tb::Node* body = sidePanel->CreateChild("Body");
    body->SetActive(false);
    panel::Picture(*body, "Board", "ui_panel", {0, 0, 0}, {8.4f, 13.6f}, kOrderPanel);
    panel::Picture(*body, "Ribbon", "popup_ribbon", {0, 6.3f, 0}, {6.4f, 1.5f}, kOrderPanel + 1);
    tb::TextRenderer* title =
        panel::Label(*body, "Title", "", {0, 6.35f, 0}, 0.7f, kOrderPanel + 2);

    tb::Node* tabs = body->CreateChild("Tabs");
    tabs->localPosition = {0, 4.7f, 0};
    auto* allPanel = sidePanel->AddComponent<AllPanel>();
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        const TabInfo& tab = kTabs[i];
        // Centres fall at -2.85, -0.95, 0.95 and 2.85, symmetric about the title. The glow is 0.2
        // larger than the button each way and one order lower, so it shows as a rim of 0.1.
        const tb::Vec3 at{-2.85f + 1.9f * static_cast<float>(i), 0, 0};
        tb::Node* glow = panel::Picture(*tabs, "Highlight" + std::to_string(i), "fx_select", at,
                                        {1.95f, 1.3f}, kOrderPanel + 1);
        glow->SetActive(false);
        allPanel->allButtongBg[static_cast<size_t>(tab.highlight)] = glow;
        tb::Button* button = panel::MakeButton(
            *tabs, "tab_" + std::string(tab.name), "popup_panel", at, {1.75f, 1.1f},
            kOrderPanel + 2,
            [allPanel, name = std::string(tab.name)] { allPanel->OnClickButton(name); });
        panel::Label(button->node(), "Label", tab.label, {0, 0, 0}, 0.4f, kOrderPanel + 3);
    }
    panel::MakeButton(*body, "panel_close", "button_close", {3.55f, 6.45f, 0}, {1.2f, 1.2f},
                      kOrderPanel + 3, [allPanel] { allPanel->CloseButton(false); });

    // The pages.
    auto page = [&](const char* name) {
        tb::Node* node = body->CreateChild(name);
        node->localPosition = {0, -0.6f, 0};
        node->SetActive(false);
        return node;
    };
    tb::Node* reward = page("DailyReward");
    DailyRewardedController* daily = BuildDailyRewardPage(*reward, kOrderPanel + 2);
    tb::Node* freeCoins = page("GetCoinFree");
    GetCoinController* freeCoinsPage = BuildFreeCoinsPage(*freeCoins, kOrderPanel + 2);
    tb::Node* shopPage = page("Shop");
    PopupStartController* shop = BuildShopPage(*shopPage, kOrderPanel + 2);
    tb::Node* settings = page("Setting");
    BuildAudioSwitches(*settings, {0, 1.2f, 0}, kOrderPanel + 2);
    BuildSocialSettings(*settings, *allPanel, kOrderPanel + 2);
    freeCoinsPage->allPanel = allPanel;
    // The lookup has to follow BuildSocialSettings, which fills the settings page.
    freeCoinsPage->friends = settings->GetComponentInChildren<FriendPanel>();

    allPanel->body = body;
    allPanel->getCoinFree = freeCoins;
    allPanel->shop = shopPage;
    allPanel->dailyReward = reward;
    allPanel->Setting = settings;
    allPanel->title = title;
    allPanel->sidePPos = marker;
    allPanel->posSidePanel = closed;
    allPanel->posBG = closed;
    allPanel->firstPanel = dimmer;
    allPanel->shopController = shop;
    shop->allPanel = allPanel;

    // The purchase dialog above the panel, and the quit popup above everything.
    Bg2Controller* dialog = BuildPurchaseDialog(*holder, kOrderDialog);
    dialog->allPanel = allPanel;
    allPanel->bg2 = &dialog->node();
    shop->bg2 = &dialog->node();
    shop->bg2Panel = dialog->panel;
    // The quit popup shares the panel's dimmer instead of getting a second one.
    AllButton* quit = BuildQuitPopup(*holder, dimmer);
    quit->allPanel = allPanel;
    quit->bg2Controller = dialog;
    quit->bg_2 = &dialog->node();

    // The buttons that open the panel, in a row.
    tb::Node* bar = buttons.CreateChild("SideButtons");
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        const TabInfo& tab = kTabs[i];
        const tb::Vec3 at{1.5f * static_cast<float>(i), 0, 0};
        tb::Button* button = panel::MakeButton(
            *bar, std::string(tab.name), "popup_panel", at, {1.4f, 1.1f}, kOrderDimmer - 2,
            [allPanel, name = std::string(tab.name)] { allPanel->OnClickButton(name); });
        panel::Label(button->node(), "Label", tab.label, {0, 0, 0}, 0.36f, kOrderDimmer - 1);
        // The badge hangs on the map's button, outside the panel, while the reward page inside the
        // panel holds the pointer to it.
        if (tab.name == AllPanel::kTabReward)
            daily->notifyRwd = BuildRewardBadge(button->node(), kOrderDimmer);
    }
    // Sits on the holder and not on the bar: a component on the bar would stop updating once it
    // had hidden its own node, and the buttons would not come back.
    auto* watcher = holder->AddComponent<SideButtons>();
    watcher->bar = bar;
    watcher->allPanel = allPanel;
    watcher->dialog = dialog;
    watcher->quit = quit;
    watcher->dimmer = dimmer;
    watcher->alsoCovered = std::move(alsoCovered);
    watcher->onCovered = std::move(onCovered);

    parts.allPanel = allPanel;
    parts.allButton = quit;
    parts.bg2 = dialog;
    parts.shop = shop;
    return parts;
}
