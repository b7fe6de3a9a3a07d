#include "shell/shell_ui.h"

#include "board/layers.h"
#include "platform/node.h"
#include "platform/ui.h"

namespace ShellUi {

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
