#pragma once
// Building blocks of the shell's panels and popups: pictures, texts, named buttons, the dimmer
// behind a dialog and the slide every popup moves with.
#include <functional>
#include <string>

#include "platform/math.h"

namespace tb {
class Button;
class Engine;
class Node;
struct TextRenderer;
}  // namespace tb

namespace panel {

// Where a popup slides to: the screen's centre, or just outside the top or bottom edge.
inline constexpr tb::Vec3 kCentre{0, 0, 0};
inline constexpr tb::Vec3 kUp{0, 11, 0};
inline constexpr tb::Vec3 kDown{0, -11, 0};
// Every sliding popup takes this long, overshooting and settling.
inline constexpr float kSlideSeconds = 0.25f;

tb::Node* Picture(tb::Node& parent, const std::string& name, const std::string& picture,
                  tb::Vec3 at, tb::Vec2 size, int order);
tb::TextRenderer* Label(tb::Node& parent, const std::string& name, const std::string& text,
                        tb::Vec3 at, float size, int order);
// A picture that can be pressed, known to the driver as `buttonName`.
tb::Button* MakeButton(tb::Node& parent, const std::string& buttonName, const std::string& picture,
                       tb::Vec3 at, tb::Vec2 size, int order, std::function<void()> onClick);
// A full-screen shade that, while its image is on, dims what lies behind and takes the touches
// meant for it. Starts hidden.
tb::Node* Dimmer(tb::Node& parent, const std::string& name, int order);
// Shows the dimmer with its image on or off (off: present, but neither seen nor touched).
void SetDimmer(tb::Node* dimmer, bool imageOn);
bool DimmerImageOn(const tb::Node* dimmer);

// Slides `node` (local position) to `to` with the popups' motion; `then` runs when it arrives.
void Slide(tb::Engine& engine, tb::Node& node, tb::Vec3 to, std::function<void()> then = {},
           float seconds = kSlideSeconds);

// The panels' scale on a screen of this width-to-height ratio: 1 on 9:16, larger on wider
// screens, smaller on taller ones (1 - 1.2 x (aspect - 9/16), to two decimals, halves to even).
float ScreenScale(float aspect);

}  // namespace panel
