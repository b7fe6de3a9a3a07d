#pragma once
// The drawing interface between the scene and a back end. The window front end implements it;
// headless runs use NullRenderer. Each frame the scene hands over its visible renderables in
// drawing order (sorting layer, then order, then tree order).
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/particles.h"
#include "platform/renderables.h"

namespace tb {

class Node;

// The main camera: orthographic, one world unit is one board cell. `orthographicSize` is half
// the visible height in world units; the visible width follows from the screen's aspect.
struct Camera {
    Vec2 center{0, 0};
    float orthographicSize = 8.f;
    int pixelWidth = 540;
    int pixelHeight = 960;
    Color background = Color::Rgb(0x2b1d3a);

    float Aspect() const {
        return pixelHeight > 0 ? static_cast<float>(pixelWidth) / pixelHeight : 1.f;
    }
    float PixelsPerUnit() const { return pixelHeight / (2.f * orthographicSize); }
    float HalfWidth() const { return orthographicSize * Aspect(); }
    // Screen pixels (origin top-left, y down) to world units (y up), and back.
    Vec2 ScreenToWorld(Vec2 px) const {
        float ppu = PixelsPerUnit();
        return {center.x + (px.x - pixelWidth / 2.f) / ppu,
                center.y - (px.y - pixelHeight / 2.f) / ppu};
    }
    Vec2 WorldToScreen(Vec2 w) const {
        float ppu = PixelsPerUnit();
        return {pixelWidth / 2.f + (w.x - center.x) * ppu,
                pixelHeight / 2.f - (w.y - center.y) * ppu};
    }
};

enum class DrawKind { Sprite, Text, Image, Particles };

// One renderable to draw, with its node's world transform resolved.
struct DrawCommand {
    DrawKind kind = DrawKind::Sprite;
    const Node* node = nullptr;
    Vec2 position;       // world
    Vec2 scale{1, 1};    // world scale, flips and foreshortening included
    float rotation = 0;  // degrees, counter-clockwise
    int layer = 0;
    int order = 0;
    const SpriteRenderer* sprite = nullptr;
    const TextRenderer* text = nullptr;
    const ImageRenderer* image = nullptr;
    const ParticleEmitter* particles = nullptr;
    std::optional<ClipRect> clip;  // world units; drawn only inside it when set
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void BeginFrame(const Camera& camera) = 0;
    virtual void Draw(const DrawCommand& command) = 0;
    virtual void EndFrame() = 0;
};

// Draws nothing; counts what it was given so headless tests can check a frame.
class NullRenderer : public Renderer {
  public:
    void BeginFrame(const Camera&) override { lastFrame.clear(); }
    void Draw(const DrawCommand& command) override { lastFrame.push_back(command); }
    void EndFrame() override { ++frames; }
    int frames = 0;
    std::vector<DrawCommand> lastFrame;
};

}  // namespace tb
