#pragma once
// What a node can show. Plain data: the scene collects them each frame and hands them to the
// renderer, which decides how a picture name becomes pixels.
#include <algorithm>
#include <string>

#include "platform/block_shelf.h"
#include "platform/math.h"

namespace tb {

// A named picture drawn centred on its node, `size` world units across before the node's scale.
struct SpriteRenderer {
    TB_KEPT_BLOCKS
    std::string picture;
    Color color = Color::White();
    bool visible = true;
    Vec2 size{1, 1};
    bool flipX = false;
    bool flipY = false;
};

enum class TextAlign { Left, Center, Right };

// A line (or lines, split at '\n') of text; `size` is the line height in world units.
struct TextRenderer {
    TB_KEPT_BLOCKS
    std::string text;
    std::string font = "DejaVuSans-Bold";
    float size = 0.5f;
    Color color = Color::White();
    Color outline{0, 0, 0, 0};  // drawn behind the text when its alpha is above 0
    TextAlign align = TextAlign::Center;
    bool visible = true;
};

enum class FillMethod { Horizontal, Vertical, Radial };

// A picture that can be partly shown: fillAmount 0 shows nothing, 1 all of it (progress bars,
// meters). Horizontal fills from the left, vertical from the bottom, radial clockwise from the top.
struct ImageRenderer {
    TB_KEPT_BLOCKS
    std::string picture;
    Color color = Color::White();
    Vec2 size{1, 1};
    float fillAmount = 1;
    FillMethod fill = FillMethod::Horizontal;
    bool visible = true;
};

// A rectangle in world units outside which a node and everything under it are not drawn (pieces
// entering the board are hidden until they pass under its frame). Unbounded sides use a far value.
struct ClipRect {
    static constexpr float kFar = 1e6f;
    Vec2 min{-kFar, -kFar};
    Vec2 max{kFar, kFar};

    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    ClipRect Intersect(const ClipRect& o) const {
        return {{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
                {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    }
    // Everything below (or above) a height.
    static ClipRect Below(float y) { return {{-kFar, -kFar}, {kFar, y}}; }
    static ClipRect Above(float y) { return {{-kFar, y}, {kFar, kFar}}; }
    constexpr bool operator==(const ClipRect&) const = default;
};

// A box that the touch hit test finds; `layer` is matched against the test's layer mask.
struct Collider2D {
    TB_KEPT_BLOCKS
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    int layer = 0;
    bool enabled = true;
};

}  // namespace tb
