#pragma once
// Interface widgets: a named button and a toggle. Both are components so that the touch hit
// test (on the UI layer) and the headless driver can press them by name.
#include <functional>
#include <string>
#include <vector>

#include "platform/node.h"

namespace tb {

class Button : public Component {
  public:
    std::string buttonName;  // stable name used by tools and tests ("next", "replay", ...)
    bool interactable = true;
    std::function<void()> onClick;

    // Runs the click handler when the button can be pressed; false otherwise.
    bool Press();
    // Whether a press would do anything now: interactable, enabled and shown.
    bool CanPress() const;
};

class Toggle : public Component {
  public:
    std::string toggleName;
    bool isOn = false;
    bool interactable = true;
    std::function<void(bool)> onValueChanged;

    bool Press();  // flips the value and reports it
    void SetIsOnWithoutNotify(bool on) { isOn = on; }
};

// The buttons and toggles that can be pressed now under a root, in tree order.
std::vector<Button*> PressableButtons(Node& root);
std::vector<Toggle*> PressableToggles(Node& root);

}  // namespace tb
