#pragma once
// The shell's back key and quit popup. The back key closes whatever is open, in order (the coin
// panel, the purchase dialog, the level popup, the side panel), and then asks whether to quit.
#include <functional>
#include <vector>

#include "platform/node.h"

class AllPanel;
class Bg2Controller;

namespace tb {
class Button;
class Engine;
}  // namespace tb

class AllButton : public tb::Component {
  public:
    tb::Node* Popup_Quit = nullptr;
    tb::Vec3 posUp{0, 11, 0};
    tb::Vec3 posDown{0, -11, 0};
    tb::Vec3 posLeft{-11, 0, 0};
    tb::Vec3 posRight{11, 0, 0};
    tb::Node* coinPanle = nullptr;
    tb::Node* bg_2 = nullptr;
    tb::Node* playPopup = nullptr;
    // Close the coin panel and the level popup the way their own screens do (without
    // `playPopup` the level popup's closer decides for itself whether it is up).
    std::function<void()> closeCoinPanel;
    std::function<void()> closePlayPopup;
    Bg2Controller* bg2Controller = nullptr;
    AllPanel* allPanel = nullptr;
    tb::Node* firstPanel = nullptr;  // the dimmer

    // The back key went down.
    void BackKey();
    void MoveIn_Popup(tb::Node* obj);
    void MoveOut_Popup(tb::Node* obj);
    // The quit popup's Yes: the game closes.
    void Quit_Yes();

    // The quit popup is up, or on its way in (not once it has started to leave).
    bool QuitShown() const;

  private:
    // While the quit popup is up, the screen's other buttons wait.
    void HoldBackOthers();
    void ReleaseOthers();

    std::vector<tb::Button*> heldBack_;
    bool quitLeaving_ = false;
};

// Gives the back key to the open scene's AllButton; false when the scene has none.
bool HandleShellBackKey(tb::Engine& engine);

// Builds the quit popup ("quit_yes", "quit_no") and its AllButton under `parent`.
AllButton* BuildQuitPopup(tb::Node& parent, tb::Node* dimmer);
