/*
 * Presses buttons and toggles, and gathers those that can be pressed under a node. Both gatherers
 * share one recursive tree walk and differ in the component type and the test they pass it.
 */
#include "platform/ui.h"

namespace tb {

bool Button::CanPress() const {
    return interactable && enabled && node().ActiveInHierarchy() && !node().IsDestroyed();
}

bool Button::Press() {
    if (!CanPress()) return false;
    if (onClick) {
        // Copy first: a click may replace the handler or end the scene.
        auto handler = onClick;
        handler();
    }
    // A press with no handler set still counts as done.
    return true;
}

bool Toggle::Press() {
    if (!interactable || !enabled || !node().ActiveInHierarchy()) return false;
    isOn = !isOn;
    if (onValueChanged) {
        auto handler = onValueChanged;
        // The value was flipped before this call, so the handler already finds the new state in
        // isOn.
        handler(isOn);
    }
    return true;
}

namespace {

template <class T, class Pred>
void Collect(Node& node, std::vector<T*>& out, Pred canPress) {
    // An inactive or destroyed node ends the walk here, so its children are skipped too.
    if (!node.activeSelf() || node.IsDestroyed()) return;
    for (const auto& c : node.components())
        if (auto* typed = dynamic_cast<T*>(c.get()); typed && canPress(*typed))
            out.push_back(typed);
    for (const auto& child : node.children())
        Collect(*child, out, canPress);
}

}  // namespace

std::vector<Button*> PressableButtons(Node& root) {
    std::vector<Button*> out;
    Collect<Button>(root, out, [](const Button& b) { return b.CanPress(); });
    return out;
}

std::vector<Toggle*> PressableToggles(Node& root) {
    std::vector<Toggle*> out;
    Collect<Toggle>(root, out, [](const Toggle& t) { return t.interactable && t.enabled; });
    return out;
}

}  // namespace tb
