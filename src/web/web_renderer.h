#pragma once
// Draws the scene's renderables on the page's canvas. The drawing itself is done by the page's
// script (web.js) with the canvas 2D context: vector art is rasterised by the browser at the
// size it takes on screen, text is set with the browser's fonts. This side resolves where each
// renderable goes on the canvas and hands it over, one call per renderable.
#include <string>
#include <unordered_map>

#include "platform/renderer.h"
#include "platform/viewport.h"

namespace tb {
class Resources;
}

namespace tb::web {

class WebRenderer : public Renderer {
  public:
    explicit WebRenderer(const Resources& resources) : resources_(resources) {}

    void BeginFrame(const Camera& camera) override;
    void Draw(const DrawCommand& command) override;
    void EndFrame() override;

    // A point in canvas pixels to the camera's pixel space, through the last frame's fit.
    Vec2 CanvasToCamera(Vec2 canvasPoint) const;
    // And back: where a camera pixel is on the canvas.
    Vec2 CameraToCanvas(Vec2 cameraPoint) const;

  private:
    // The page's id of a picture, -1 when it is missing (logged once).
    int Picture(const std::string& name);

    void DrawSprite(const DrawCommand& command);
    void DrawText(const DrawCommand& command);
    void DrawImage(const DrawCommand& command);
    void DrawParticles(const DrawCommand& command);

    Vec2 WorldToCanvas(Vec2 world) const;
    float WorldToCanvasLength(float units) const;

    const Resources& resources_;
    Camera camera_;
    Viewport viewport_;
    std::unordered_map<std::string, int> pictures_;
};

}  // namespace tb::web
