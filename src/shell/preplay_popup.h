#pragma once
// The pre-level popup's part that, when the popup is hidden, takes the level number it shows
// as the current level.
#include <string_view>

#include "platform/node.h"

class PreplayPopup : public tb::Component {
  public:
    tb::TextRenderer* Number_Level = nullptr;

    void Awake() override;
    // The popup has been hidden: its number (decimal) becomes the current level. A text that
    // is not a whole positive number changes nothing.
    void OnHidden();
    static bool ParseLevel(std::string_view text, int& level);
};
