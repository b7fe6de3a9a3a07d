#pragma once
// Small builders for the shell's screens: pictures, texts and pressable buttons on a node.
#include <functional>
#include <string>

#include "platform/math.h"
#include "platform/node.h"

namespace tb {
class Button;
class Node;
}  // namespace tb

namespace ShellUi {

// The tallest screen shape (height over width) the shell's screens are laid out to fill; the
// camera shows more of the world above and below on screens taller than 9:16, up to this.
inline constexpr float kTallestScreen = 21.f / 9.f;

// The size of a plain full-screen panel (a dim behind a dialog, a fade) for a camera of half
// width `halfW` and half height `halfH`: it reaches every edge up to the tallest screen.
tb::Vec2 FullScreen(float halfW, float halfH, float margin);

// Keeps a backdrop picture reaching every edge of the screen, whatever its shape: as wide as the
// view plus a margin, as tall as the picture's own shape makes it (backdrops are drawn tall
// enough for the tallest screen, their middle part being the 9:16 screen), and evenly larger
// where the view is taller still. Its parents' scale is undone, so that a backdrop in a group
// scaled to the screen still covers it.
class CoverTheScreen : public tb::Component {
  public:
    float pictureAspect = 9.f / 21.f;  // the picture's width over its height
    float margin = 0.3f;
    void Start() override { Fit(); }
    void Update(float /*dt*/) override { Fit(); }

  private:
    void Fit();
};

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
