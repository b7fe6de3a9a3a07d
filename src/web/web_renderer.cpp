/*
 * Turns each draw command from world units into canvas pixels and passes it to the page's script
 * through the small JavaScript bridges below. BeginFrame stores the camera and the fitted
 * viewport, and the conversions afterwards read those two, so it has to run before Draw; EndFrame
 * closes the frame. Draw picks a method by the command's kind, and each of these drops what is too
 * small to see before it calls its bridge. Picture ids are cached by name across frames.
 */
#include "web/web_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/node.h"
#include "platform/particles.h"
#include "platform/resources.h"

// The page's side of drawing (web.js); every position is in canvas pixels, angles in degrees
// counter-clockwise, colours 0..1.
// clang-format off
EM_JS(int, tb_canvas_width, (), { return TB.canvasWidth(); });
EM_JS(int, tb_canvas_height, (), { return TB.canvasHeight(); });
EM_JS(void, tb_draw_begin, (float r, float g, float b, float x, float y, float w, float h), {
    TB.begin(r, g, b, x, y, w, h);
});
EM_JS(void, tb_draw_end, (), { TB.end(); });
// UTF8ToString builds a JavaScript string during the call, so the C string need not outlive it.
EM_JS(int, tb_picture, (const char* path), { return TB.picture(UTF8ToString(path)); });
EM_JS(void, tb_draw_sprite, (int id, float x, float y, float w, float h, float degrees,
                             int flipX, int flipY, float r, float g, float b, float a), {
    TB.sprite(id, x, y, w, h, degrees, flipX, flipY, r, g, b, a);
});
EM_JS(void, tb_draw_solid, (float x, float y, float w, float h, float degrees, float r, float g,
                            float b, float a), {
    TB.solid(x, y, w, h, degrees, r, g, b, a);
});
// linePixels is the line height on the canvas, stretch the extra horizontal factor; align is 0 for
// left, 1 for centre and 2 for right.
EM_JS(void, tb_draw_text, (const char* text, const char* font, float linePixels, float x, float y,
                           float degrees, float stretch, int align, float r, float g, float b,
                           float a, float outR, float outG, float outB, float outA), {
    TB.text(UTF8ToString(text), UTF8ToString(font), linePixels, x, y, degrees, stretch, align,
            r, g, b, a, outR, outG, outB, outA);
});
EM_JS(void, tb_draw_image, (int id, float x, float y, float w, float h, float degrees,
                            float fill, int method, float r, float g, float b, float a), {
    TB.image(id, x, y, w, h, degrees, fill, method, r, g, b, a);
});
EM_JS(void, tb_draw_dot, (float x, float y, float radius, float r, float g, float b, float a), {
    TB.dot(x, y, radius, r, g, b, a);
});
// clang-format on

namespace tb::web {
namespace {

Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// A point given in a node's frame (output pixels, x right, y up) turned counter-clockwise by the
// node's angle about its centre, in canvas coordinates (y down).
Vec2 Turned(Vec2 center, float degrees, float x, float y) {
    // With 90 degrees and the point (10, 0), c is 0 and s is 1, so the result lies 10 pixels above
    // the centre: y is subtracted because canvas y grows downwards.
    const float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
    return {center.x + x * c - y * s, center.y - (x * s + y * c)};
}

}  // namespace

void WebRenderer::BeginFrame(const Camera& camera) {
    camera_ = camera;
    // The canvas size is read again each frame, so a resized page gets a new fit from its next
    // frame on.
    viewport_ =
        FitViewport(camera.pixelWidth, camera.pixelHeight, tb_canvas_width(), tb_canvas_height());
    tb_draw_begin(camera.background.r, camera.background.g, camera.background.b, viewport_.x,
                  viewport_.y, viewport_.w, viewport_.h);
}

void WebRenderer::Draw(const DrawCommand& command) {
    switch (command.kind) {
        case DrawKind::Sprite:
            // A command whose pointer for its kind is null draws nothing; the same check guards
            // the other kinds.
            if (command.sprite) DrawSprite(command);
            break;
        case DrawKind::Text:
            if (command.text) DrawText(command);
            break;
        case DrawKind::Image:
            if (command.image) DrawImage(command);
            break;
        case DrawKind::Particles:
            if (command.particles) DrawParticles(command);
            break;
    }
}

void WebRenderer::EndFrame() {
    tb_draw_end();
}

Vec2 WebRenderer::CanvasToCamera(Vec2 p) const {
    // The fallback to 1 keeps the division defined while the scale is not positive.
    const float scale = viewport_.scale > 0 ? viewport_.scale : 1.f;
    return {(p.x - viewport_.x) / scale, (p.y - viewport_.y) / scale};
}

// Exact inverse of CanvasToCamera for a positive scale: with offset 20 and scale 0.5, camera pixel
// 100 lands on 70, and (70 - 20) / 0.5 gives 100 again.
Vec2 WebRenderer::CameraToCanvas(Vec2 p) const {
    return {viewport_.x + p.x * viewport_.scale, viewport_.y + p.y * viewport_.scale};
}

Vec2 WebRenderer::WorldToCanvas(Vec2 world) const {
    return CameraToCanvas(camera_.WorldToScreen(world));
}

// Lengths take both scales but not the viewport's offset, which applies to points only.
float WebRenderer::WorldToCanvasLength(float units) const {
    return units * camera_.PixelsPerUnit() * viewport_.scale;
}

int WebRenderer::Picture(const std::string& name) {
    if (auto found = pictures_.find(name); found != pictures_.end()) return found->second;
    int id = -1;
    if (auto path = resources_.PicturePath(name))
        id = tb_picture(path->string().c_str());
    else
        log::warn("Missing picture \"" + name + "\": drawing a placeholder");
    // A missing picture is stored as -1 too, so later draws find it at the top and neither search
    // nor warn again.
    pictures_.emplace(name, id);
    return id;
}

void WebRenderer::DrawSprite(const DrawCommand& command) {
    const SpriteRenderer& sprite = *command.sprite;
    // Sizes use the absolute scale, since a negative one means mirroring; its sign goes into the
    // flip flags below.
    const float w = WorldToCanvasLength(sprite.size.x * std::fabs(command.scale.x));
    const float h = WorldToCanvasLength(sprite.size.y * std::fabs(command.scale.y));
    if (w < 0.5f || h < 0.5f) return;
    const Vec2 at = WorldToCanvas(command.position);
    const Color c = sprite.color;
    // A sprite without a picture is a plain coloured rectangle (fades, dimming panels).
    if (sprite.picture.empty()) {
        tb_draw_solid(at.x, at.y, w, h, command.rotation, c.r, c.g, c.b, c.a);
        return;
    }
    // A flip and a negative scale on the same axis cancel out: flipX with scale.x of -1 compares
    // true with true and gives no mirroring.
    tb_draw_sprite(Picture(sprite.picture), at.x, at.y, w, h, command.rotation,
                   sprite.flipX != (command.scale.x < 0), sprite.flipY != (command.scale.y < 0),
                   c.r, c.g, c.b, c.a);
}

void WebRenderer::DrawText(const DrawCommand& command) {
    const TextRenderer& text = *command.text;
    if (text.text.empty()) return;
    // The line height follows the vertical scale alone and stretch adds the rest of the width: a
    // scale of (3, 2) doubles the height and stretches by 1.5. Signs are dropped, so text is not
    // mirrored.
    const float linePixels = WorldToCanvasLength(text.size * std::fabs(command.scale.y));
    if (linePixels < 2.f) return;
    const float stretch = command.scale.y != 0 ? std::fabs(command.scale.x / command.scale.y) : 1.f;
    const Vec2 at = WorldToCanvas(command.position);
    const int align = text.align == TextAlign::Left ? 0 : text.align == TextAlign::Right ? 2 : 1;
    const Color c = text.color, o = text.outline;
    tb_draw_text(text.text.c_str(), text.font.c_str(), linePixels, at.x, at.y, command.rotation,
                 stretch, align, c.r, c.g, c.b, c.a, o.r, o.g, o.b, o.a);
}

void WebRenderer::DrawImage(const DrawCommand& command) {
    const ImageRenderer& image = *command.image;
    // Clamped first, so an amount above 1 draws the whole image and one at or below 0 draws
    // nothing.
    const float fill = std::clamp(image.fillAmount, 0.f, 1.f);
    if (fill <= 0) return;
    const float w = WorldToCanvasLength(image.size.x * std::fabs(command.scale.x));
    const float h = WorldToCanvasLength(image.size.y * std::fabs(command.scale.y));
    if (w < 0.5f || h < 0.5f) return;
    // -2: no picture, a plain colour; -1: a missing one, the placeholder.
    const int id = image.picture.empty() ? -2 : Picture(image.picture);
    const int method = image.fill == FillMethod::Horizontal ? 0
                       : image.fill == FillMethod::Vertical ? 1
                                                            : 2;
    const Vec2 at = WorldToCanvas(command.position);
    const Color c = image.color;
    tb_draw_image(id, at.x, at.y, w, h, command.rotation, fill, method, c.r, c.g, c.b, c.a);
}

void WebRenderer::DrawParticles(const DrawCommand& command) {
    const ParticleEmitter& emitter = *command.particles;
    const Vec2 center = WorldToCanvas(command.position);
    const float unit = WorldToCanvasLength(1.f);
    const float sx = command.scale.x, sy = command.scale.y;
    // Particle size follows the horizontal scale only, which keeps each particle square even when
    // the node is scaled unevenly.
    const float sizeScale = std::fabs(sx);
    const int id = emitter.picture.empty() ? -2 : Picture(emitter.picture);
    for (const Particle& p : emitter.particles) {
        if (!p.alive) continue;
        // Share of the life used up, 0.25 at age 1 of 4. A life of zero or less counts as
        // finished, which avoids the division and gives the end colour.
        const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
        const Color c = LerpColor(emitter.startColor, emitter.endColor, t);
        // The offset is scaled before it is turned, so a negative scale mirrors the cloud within
        // the node's own frame.
        const Vec2 at =
            Turned(center, command.rotation, p.position.x * sx * unit, p.position.y * sy * unit);
        const float side = p.size * sizeScale * unit;
        if (id == -2) {
            // Soft dots: a solid core that fades to nothing at the rim.
            if (side / 2 >= 0.25f) tb_draw_dot(at.x, at.y, side / 2, c.r, c.g, c.b, c.a);
        } else if (side >= 0.5f) {
            // A missing picture, id -1, comes here as well; only an emitter without a picture name
            // draws dots.
            tb_draw_sprite(id, at.x, at.y, side, side, p.rotation + command.rotation, 0, 0, c.r,
                           c.g, c.b, c.a);
        }
    }
}

}  // namespace tb::web
