/*
 * Makes the nodes the shell's screens are put together from, and sizes backdrops to the camera.
 * The builders place a node under its parent, set its sorting layer and order, and return a
 * pointer while the parent keeps the node. Buttons are built on top of the picture builder. The
 * backdrop component works out its size again on each update, so it follows a change of screen
 * shape.
 */
#include "shell/shell_ui.h"

#include <algorithm>
#include <cmath>

#include "board/layers.h"
#include "platform/node.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ShellUi {

tb::Vec2 FullScreen(float halfW, float halfH, float margin) {
    // With halfW 4.5, halfH 8 and margin 1, the height comes from 4.5 * 21/9 = 10.5, giving 10 by
    // 22.
    return {2 * halfW + margin, 2 * std::max(halfH, halfW * kTallestScreen) + margin};
}

void CoverTheScreen::Fit() {
    const tb::Scene* scene = node().scene();
    if (!scene || !node().sprite || pictureAspect <= 0) return;
    const tb::Camera& camera = scene->camera;
    const float viewW = 2 * camera.HalfWidth() + margin;
    const float viewH = 2 * camera.orthographicSize + margin;
    // The larger width wins, so both directions are covered. At 9:21, a view of 9.3 by 16.3 needs
    // max(9.3, 6.99) = 9.3 wide; one 28 high needs 12.
    const float width = std::max(viewW, viewH * pictureAspect);
    const tb::Vec3 parentScale = node().parent() ? node().parent()->WorldScale() : tb::Vec3::One();
    // A scale near zero counts as 1 to avoid a huge quotient, and the sign is dropped so that a
    // mirrored parent gives no negative size.
    const float sx = std::fabs(parentScale.x) > 1e-4f ? std::fabs(parentScale.x) : 1.f;
    const float sy = std::fabs(parentScale.y) > 1e-4f ? std::fabs(parentScale.y) : 1.f;
    node().sprite->size = {width / sx, width / pictureAspect / sy};
}

tb::Node* Sprite(tb::Node& parent, const std::string& name, const std::string& picture, tb::Vec3 at,
                 tb::Vec2 size, int layer, int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = at;
    node->sortingLayer = layer;
    node->sortingOrder = order;
    node->AddSprite(picture).size = size;
    return node;
}

tb::Node* Text(tb::Node& parent, const std::string& name, const std::string& text, tb::Vec3 at,
               float size, int layer, int order, tb::Color color, tb::Color outline) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = at;
    node->sortingLayer = layer;
    node->sortingOrder = order;
    tb::TextRenderer& renderer = node->AddText(text);
    renderer.size = size;
    renderer.color = color;
    renderer.outline = outline;
    return node;
}

tb::Button* MakeButton(tb::Node& parent, const std::string& buttonName, const std::string& picture,
                       tb::Vec3 at, tb::Vec2 size, int layer, int order,
                       std::function<void()> onClick) {
    tb::Node* node = Sprite(parent, "Button_" + buttonName, picture, at, size, layer, order);
    // The collider has the picture's size, so the area that can be pressed matches what is drawn.
    node->AddCollider(size, TouchLayer::UI);
    auto* button = node->AddComponent<tb::Button>();
    button->buttonName = buttonName;
    button->onClick = std::move(onClick);
    return button;
}

tb::Node* Slot(tb::Node& parent, const std::string& name, tb::Vec3 at, int layer) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = at;
    node->sortingLayer = layer;
    return node;
}

}  // namespace ShellUi
