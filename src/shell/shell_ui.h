#pragma once
// Small builders for the shell's screens: pictures, texts and pressable buttons on a node.
#include <functional>
#include <string>

#include "platform/math.h"

namespace tb {
class Button;
class Node;
}  // namespace tb

namespace ShellUi {

tb::Node* Sprite(tb::Node& parent, const std::string& name, const std::string& picture, tb::Vec3 at,
                 tb::Vec2 size, int layer, int order);

tb::Node* Text(tb::Node& parent, const std::string& name, const std::string& text, tb::Vec3 at,
               float size, int layer, int order, tb::Color color = tb::Color::White(),
               tb::Color outline = tb::Color::Rgb(0x7a1f3d));

// A picture that presses as `buttonName` (the name the tools use) when tapped.
tb::Button* MakeButton(tb::Node& parent, const std::string& buttonName, const std::string& picture,
                       tb::Vec3 at, tb::Vec2 size, int layer, int order,
                       std::function<void()> onClick);

// An empty node where another screen element (the side panel's button, the panels) is placed.
tb::Node* Slot(tb::Node& parent, const std::string& name, tb::Vec3 at, int layer);

}  // namespace ShellUi
