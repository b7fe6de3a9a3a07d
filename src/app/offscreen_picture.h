#pragma once
// Pictures of the game without a display: the software renderer drawing straight into a surface
// in memory (no window, no video driver and no presentation on a screen), for the screenshot
// mode and the tools that save PNGs (level pictures, replay screenshots).
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tb {
class Engine;
}

namespace tb::app {

// A width x height picture in memory and a software renderer that draws into it. Its pixels are
// in the layout a window's framebuffer has (8-bit RGB in 32 bits), so that the picture is the
// one a window would show.
class SoftwareCanvas {
  public:
    SoftwareCanvas(int width, int height);
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // Null, with error() saying why, when the canvas could not be made.
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* surface() const { return surface_; }
    const std::string& error() const { return error_; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string error_;
};

class OffscreenPicture {
  public:
    // Draws `engine`'s frames from now on at width x height pixels. ok() says whether it could.
    OffscreenPicture(Engine& engine, int width, int height);
    ~OffscreenPicture();
    OffscreenPicture(const OffscreenPicture&) = delete;
    OffscreenPicture& operator=(const OffscreenPicture&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // The next frame drawn is saved to `file` as PNG.
    void CaptureNextFrame(const std::filesystem::path& file);
    bool Written() const;

  private:
    struct Parts;
    Engine& engine_;
    std::unique_ptr<Parts> parts_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace tb::app
