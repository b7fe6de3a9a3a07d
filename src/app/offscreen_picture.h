#pragma once
// Pictures of the game without a display: an offscreen SDL window and software renderer that an
// engine draws into, for the tools that save PNGs (level pictures, replay screenshots).
#include <filesystem>
#include <memory>
#include <string>

namespace tb {
class Engine;
}

namespace tb::app {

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
