#pragma once
// The map screen's side panel: four tabs (daily reward, free coins, shop, settings), each a
// page under one title, with a highlight on the tab shown. It slides in from the left when a
// tab is asked for and out again when closed.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/node.h"

class PopupStartController;

class AllPanel : public tb::Component {
  public:
    // The four pages.
    tb::Node* getCoinFree = nullptr;
    tb::Node* shop = nullptr;
    tb::Node* dailyReward = nullptr;
    tb::Node* Setting = nullptr;
    // The social buttons of the settings page (login, invite and its stand-in).
    tb::Node* loginfb = nullptr;
    tb::Node* bg2 = nullptr;
    tb::Node* invitefb = nullptr;
    tb::Node* hideInvitefb = nullptr;
    tb::TextRenderer* title = nullptr;
    tb::Node* CurrentObjActive = nullptr;
    bool isShow = false;
    // Where the panel stands when open; where it waits when closed.
    tb::Node* sidePPos = nullptr;
    tb::Vec3 posSidePanel{-10, 0, 0};
    // Where the panel goes while the purchase dialog is up (CloseButtonbg2).
    tb::Vec3 posBG{-10, 0, 0};
    tb::Node* firstPanel = nullptr;  // the dimmer behind the panel
    // Tab highlights: 0 reward, 1 free coins, 2 shop, 3 settings.
    std::array<tb::Node*, 4> allButtongBg{};
    tb::Node* switchButtonBg = nullptr;
    std::string savedName;
    // Objects fitted to the screen when the panel is created.
    tb::Node* getCoin = nullptr;
    tb::Node* bg = nullptr;
    tb::Node* _start = nullptr;
    tb::Node* levelList = nullptr;  // the map's level container, moved to make room
    tb::Node* popupStart = nullptr;
    PopupStartController* shopController = nullptr;
    // Everything the panel shows; put away once the panel has slid out, so that nothing of it
    // can be pressed while it is closed.
    tb::Node* body = nullptr;

    static constexpr std::string_view kTabGetCoin = "getcoin";
    static constexpr std::string_view kTabShop = "shop";
    static constexpr std::string_view kTabReward = "reward";
    static constexpr std::string_view kTabSetting = "setting";

    // Fits the panel to the screen's shape.
    void Start() override;

    // Shows the page of tab `name` ("getcoin", "shop", "reward", anything else the settings),
    // opening the panel when it is closed.
    void OnClickButton(std::string_view name);
    // Moves the highlight to tab i.
    void SButtonBG(int i);
    // Slides the panel away; the dimmer's image stays on when `panel` is true (a dialog follows).
    void CloseButton(bool panel);
    void CloseButtonbg2();
    void CloseButtonOther(tb::Node* obj);

    // The title shown, and the tab index highlighted (-1 for none).
    std::string Title() const;
    int Highlighted() const;

  private:
    void ShowHighlight(int i);
    void Fit();
    void SlideAway(tb::Vec3 to);
};

class AllButton;
class Bg2Controller;

// What the map scene's builder gets back from BuildSidePanel.
struct SidePanelParts {
    AllPanel* allPanel = nullptr;
    AllButton* allButton = nullptr;
    Bg2Controller* bg2 = nullptr;
    PopupStartController* shop = nullptr;
};

// Builds the side panel with its pages, the purchase dialog and the quit popup under `panels`,
// in a scene whose camera shows `halfWidth` units either side of the centre, and the tab buttons
// that open it ("reward", "getcoin", "shop", "setting") in a row to the right of `buttons`. The
// tab buttons hide while anything of the panels covers the screen, or while `alsoCovered` says
// something else does; `onCovered` hears each change.
SidePanelParts BuildSidePanel(tb::Node& panels, tb::Node& buttons, float halfWidth,
                              std::function<bool()> alsoCovered = {},
                              std::function<void(bool)> onCovered = {});
