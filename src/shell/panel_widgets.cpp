/*
 * Creates the pictures, texts, buttons and shades of popups as child nodes on the popup layer,
 * then shows, hides and slides them. Buttons and shades start as pictures and gain a collider of
 * the same size, so the touch area matches what is drawn. The returned pointers are for reaching
 * the parts later; they hand over no ownership.
 */
#include "shell/panel_widgets.h"

#include <cmath>

#include "board/layers.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace panel {

namespace {
// The shade reaches past every screen shape the window allows.
constexpr tb::Vec2 kShadeSize{40, 40};
constexpr float kShadeAlpha = 0.55f;
}  // namespace

tb::Node* Picture(tb::Node& parent, const std::string& name, const std::string& picture,
                  tb::Vec3 at, tb::Vec2 size, int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = at;
    node->sortingLayer = SortingLayer::Popup;
    node->sortingOrder = order;
    node->AddSprite(picture).size = size;
    return node;
}

// The returned pointer is borrowed from the node, which holds the text renderer, so it must not be
// deleted or used after the node is gone.
tb::TextRenderer* Label(tb::Node& parent, const std::string& name, const std::string& text,
                        tb::Vec3 at, float size, int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = at;
    node->sortingLayer = SortingLayer::Popup;
    node->sortingOrder = order;
    tb::TextRenderer& label = node->AddText(text);
    label.size = size;
    label.color = tb::Color::White();
    label.outline = tb::Color::Rgb(0x7a1f3d, 0.9f);
    return node->text.get();
}

// The node is called "Button_" plus the name, while the button component keeps the bare name:
// "buy_row1" sits on node "Button_buy_row1".
tb::Button* MakeButton(tb::Node& parent, const std::string& buttonName, const std::string& picture,
                       tb::Vec3 at, tb::Vec2 size, int order, std::function<void()> onClick) {
    tb::Node* node = Picture(parent, "Button_" + buttonName, picture, at, size, order);
    node->AddCollider(size, TouchLayer::UI);
    auto* button = node->AddComponent<tb::Button>();
    button->buttonName = buttonName;
    button->onClick = std::move(onClick);
    return button;
}

tb::Node* Dimmer(tb::Node& parent, const std::string& name, int order) {
    tb::Node* shade = Picture(parent, name, "", {0, 0, 0}, kShadeSize, order);
    shade->sprite->color = tb::Color::Rgb(0x2a0f1e, kShadeAlpha);
    shade->AddCollider(kShadeSize, TouchLayer::UI);
    shade->SetActive(false);
    return shade;
}

// The node becomes active even when the image is off. Sprite and collider switch together, so an
// unseen shade does not swallow touches.
void SetDimmer(tb::Node* dimmer, bool imageOn) {
    if (!dimmer) return;
    dimmer->SetActive(true);
    if (dimmer->sprite) dimmer->sprite->visible = imageOn;
    if (dimmer->collider) dimmer->collider->enabled = imageOn;
}

bool DimmerImageOn(const tb::Node* dimmer) {
    return dimmer && dimmer->ActiveInHierarchy() && dimmer->sprite && dimmer->sprite->visible;
}

void Slide(tb::Engine& engine, tb::Node& node, tb::Vec3 to, std::function<void()> then,
           float seconds) {
    tb::TweenManager& tweens = engine.tweens();
    // Earlier tweens on the node are cancelled first, so two movements never pull it towards
    // different places.
    tweens.CancelTarget(node);
    tb::Tween tween = tweens.MoveLocal(node, to, seconds).SetEase(tb::Ease::OutBack);
    if (then) tween.OnComplete(std::move(then));
}

float ScreenScale(float aspect) {
    // The factor is worked in single precision and rounded in double: 1.2f lies a hair above
    // 1.2, so a 3:4 screen's 0.775 falls just short of the half and rounds to 0.77.
    const float raw = 1.f - 1.2f * (aspect - 0.5625f);
    // An aspect of 0.46 gives 1.123 and so 1.12. In the default rounding mode nearbyint sends
    // exact halves to the even neighbour.
    return static_cast<float>(std::nearbyint(static_cast<double>(raw) * 100.0) / 100.0);
}

}  // namespace panel
