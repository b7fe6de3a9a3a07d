/*
 * Draws an engine's frames into a surface in memory. The constructor starts SDL without
 * subsystems, makes the canvas, puts a renderer on it and hands that to the engine; if SDL or the
 * canvas fails, it stops there and leaves a message. A capture takes two steps: CaptureNextFrame
 * stores the file name, and the engine's next frame writes the picture, after which Written tells
 * the result.
 */
#include "app/offscreen_picture.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <optional>

#include "app/sdl_renderer.h"
#include "platform/engine.h"
#include "platform/resources.h"

namespace tb::app {

SoftwareCanvas::SoftwareCanvas(int width, int height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) error_ = std::string("no offscreen renderer: ") + SDL_GetError();
}

SoftwareCanvas::~SoftwareCanvas() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

struct OffscreenPicture::Parts {
    bool sdlStarted = false;
    std::optional<SoftwareCanvas> canvas;
    std::unique_ptr<SdlRenderer> renderer;

    // The order matters: the renderer draws through the canvas's SDL renderer, so it goes first,
    // and both must be gone before SDL shuts down.
    ~Parts() {
        renderer.reset();
        canvas.reset();
        if (sdlStarted) {
            TTF_Quit();
            IMG_Quit();
            SDL_Quit();
        }
    }
};

OffscreenPicture::OffscreenPicture(Engine& engine, int width, int height)
    : engine_(engine), parts_(std::make_unique<Parts>()) {
    // No video subsystem: the picture is drawn in memory, the same whatever display there is.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(0) != 0) {
        error_ = std::string("SDL could not start: ") + SDL_GetError();
        return;
    }
    parts_->sdlStarted = true;
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    parts_->canvas.emplace(width, height);
    if (!parts_->canvas->renderer()) {
        error_ = parts_->canvas->error();
        return;
    }
    parts_->renderer =
        std::make_unique<SdlRenderer>(parts_->canvas->renderer(), engine.resources());
    parts_->renderer->KeepUnchangedStart(SDL_PIXELFORMAT_RGB888);
    engine.SetRenderer(parts_->renderer.get());
    ok_ = true;
}

OffscreenPicture::~OffscreenPicture() {
    // Runs before parts_ is destroyed, so the engine lets go of the renderer while it still
    // exists.
    if (ok_) engine_.SetRenderer(nullptr);
}

void OffscreenPicture::CaptureNextFrame(const std::filesystem::path& file) {
    if (parts_->renderer) parts_->renderer->RequestCapture(file);
}

bool OffscreenPicture::Written() const {
    return parts_->renderer && parts_->renderer->CaptureWritten();
}

}  // namespace tb::app
