#pragma once
// The home screen: the game's title over its backdrop and the Play button that opens the map.
#include "platform/node.h"

namespace tb {
class Scene;
}

class HomeController : public tb::Component {
  public:
    tb::Node* loading = nullptr;  // the loading overlay
    tb::Node* bg = nullptr;       // the backdrop and the decorations, fitted to the screen
    tb::Node* bg3 = nullptr;

    void Start() override;
    void HandlePlay();

    // The backdrop's scale for a screen of this aspect (width / height): 1 on a 9:16 screen,
    // less on taller ones, in steps of 0.01.
    static float BackgroundScale(float aspect);
};

// Builds the "Home" scene. Nodes other screens' parts hang from:
//   "SideButtonSlot"  where the side panel's opening button goes (top left),
//   "Panels"          the side panels and popups, drawn above everything but the loading overlay.
void BuildHomeScene(tb::Scene& scene);
