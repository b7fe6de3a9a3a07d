#include "app/offscreen_picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "app/sdl_renderer.h"
#include "platform/engine.h"
#include "platform/resources.h"

namespace tb::app {

struct OffscreenPicture::Parts {
    bool sdlStarted = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> renderer;

    ~Parts() {
        renderer.reset();
        if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
        if (window) SDL_DestroyWindow(window);
        if (sdlStarted) {
            TTF_Quit();
            IMG_Quit();
            SDL_Quit();
        }
    }
};

OffscreenPicture::OffscreenPicture(Engine& engine, int width, int height)
    : engine_(engine), parts_(std::make_unique<Parts>()) {
    // Never a window on the screen, whatever display there is: the picture is the same anywhere.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("SDL could not start: ") + SDL_GetError();
        return;
    }
    parts_->sdlStarted = true;
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    parts_->window = SDL_CreateWindow("Tangberry", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    if (parts_->window)
        parts_->sdlRenderer = SDL_CreateRenderer(parts_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!parts_->sdlRenderer) {
        error_ = std::string("no offscreen renderer: ") + SDL_GetError();
        return;
    }
    parts_->renderer = std::make_unique<SdlRenderer>(parts_->sdlRenderer, engine.resources());
    engine.SetRenderer(parts_->renderer.get());
    ok_ = true;
}

OffscreenPicture::~OffscreenPicture() {
    if (ok_) engine_.SetRenderer(nullptr);
}

void OffscreenPicture::CaptureNextFrame(const std::filesystem::path& file) {
    if (parts_->renderer) parts_->renderer->RequestCapture(file);
}

bool OffscreenPicture::Written() const {
    return parts_->renderer && parts_->renderer->CaptureWritten();
}

}  // namespace tb::app
