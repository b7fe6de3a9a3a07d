#pragma once
// Draws the scene's renderables with an SDL renderer. The game always sees the camera's logical
// pixel size (540x960 by default); this back end fits that picture into whatever the window's
// output size is, keeping its aspect and filling the rest with bars, and rasterises vector art
// at the size it takes on the real screen so that it stays sharp in a big window.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/renderer.h"
#include "platform/viewport.h"

namespace tb {
class Resources;
}

namespace tb::app {

struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct SdlSurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct TtfFontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, TtfFontDeleter>;

class SdlRenderer : public Renderer {
  public:
    SdlRenderer(SDL_Renderer* renderer, const Resources& resources);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void BeginFrame(const Camera& camera) override;
    void Draw(const DrawCommand& command) override;
    void EndFrame() override;

    // The next EndFrame saves its picture to this PNG file before presenting it.
    void RequestCapture(std::filesystem::path file);
    // Whether the last requested capture was written.
    bool CaptureWritten() const { return captureWritten_; }

    // For a software renderer drawing into pixels of `pixelFormat`: what a frame draws first and
    // the frame before drew the same (the background, the board's cells and frame, anything
    // that stands still below what moves) is kept as a picture and copied in one go, and drawn
    // again only when part of it changes. The picture is the same as when it is drawn piece by
    // piece, since it is drawn the same way into pixels of the same kind.
    void KeepUnchangedStart(Uint32 pixelFormat);
    // The pixels of vector art rasterised and kept, at most a few screens' worth.
    size_t RasterPixels() const;
    // How many of the last frame's commands came from the kept picture.
    size_t KeptCommandsLastFrame() const { return keptDrawn_; }

    // A point in window coordinates (as mouse events give them) to the camera's pixel space,
    // through the letterboxing of the last frame.
    Vec2 WindowToCamera(Vec2 windowPoint) const;

  private:
    struct PictureSource;
    struct CachedTexture {
        TexturePtr texture;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
        bool exact = false;   // rasterised at the size it is drawn, not at a bucket's
        uint64_t serial = 0;  // which raster of a picture this is, unique for the run
    };
    struct SizeSeen {
        uint64_t first = 0, last = 0;  // the frames of an unbroken run of use at one size
    };
    struct TextKey {
        std::string text, font;
        int pixelSize = 0;
        uint32_t color = 0, outline = 0;
        bool hasOutline = false;
        TextAlign align = TextAlign::Center;
        auto operator<=>(const TextKey&) const = default;
    };

    // The texture for a picture drawn about `pixelW` x `pixelH` output pixels; nullptr when the
    // picture is missing or cannot be read (logged once per name).
    const CachedTexture* PictureTexture(const std::string& name, float pixelW, float pixelH);
    const CachedTexture* TextTexture(const TextRenderer& text, int pixelSize);
    TTF_Font* Font(const std::string& name, int pointSize, int outline);
    int PointSizeFor(const std::string& font, int linePixels);
    const CachedTexture& Placeholder();
    const CachedTexture& SoftDot();
    void EvictUnused();

    void DrawSprite(const DrawCommand& command);
    void DrawText(const DrawCommand& command);
    void DrawImage(const DrawCommand& command);
    void DrawParticles(const DrawCommand& command);
    void DrawSolid(const DrawCommand& command, Vec2 worldSize, Color color);
    // Draws `texture` centred at `center` (output pixels), w x h, rotated counter-clockwise by
    // `degrees`, tinted.
    void Blit(const CachedTexture& texture, Vec2 center, float w, float h, float degrees,
              bool flipX, bool flipY, Color tint);

    // Narrows drawing to a command's clip (and always to the picture's own area); false when
    // nothing of it can show.
    bool ApplyClip(const std::optional<ClipRect>& clip);
    Vec2 WorldToOutput(Vec2 world) const;
    float WorldToOutputLength(float units) const;
    void Capture();

    // The black bars and the camera's background, clipped to the picture from then on.
    void DrawBackground();
    void DrawCommandNow(const DrawCommand& command);
    // A digest of what a command puts on the screen, so that two frames can be compared.
    uint64_t CommandKey(const DrawCommand& command) const;
    uint64_t FrameKey() const;
    uint64_t RasterOf(const DrawCommand& command);
    // Draws the frame's commands, the unchanged start from the kept picture where it can.
    void DrawFrame();

    SDL_Renderer* renderer_;
    const Resources& resources_;
    Camera camera_;
    Viewport viewport_;
    int outputW_ = 0, outputH_ = 0;
    uint64_t frame_ = 0;

    std::unordered_map<std::string, std::unique_ptr<PictureSource>> sources_;
    std::map<std::pair<std::string, int>, CachedTexture> pictures_;
    // When a picture has been asked for at a size it has no raster of.
    std::map<std::pair<std::string, int>, SizeSeen> sizesSeen_;
    uint64_t rasters_ = 0;
    std::map<TextKey, CachedTexture> texts_;
    struct OpenFont {
        FontPtr font;
        uint64_t lastUsed = 0;
    };
    std::map<std::tuple<std::string, int, int>, OpenFont> fonts_;
    std::map<std::string, float> lineSkipPerPoint_;
    std::set<std::string> reportedMissing_;
    std::optional<CachedTexture> placeholder_;
    std::optional<CachedTexture> softDot_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Rect pictureClip_{};

    // This frame's commands, drawn at its end; their keys, and the previous frame's.
    std::vector<DrawCommand> commands_;
    std::vector<uint64_t> keys_, previousKeys_;
    uint64_t previousFrameKey_ = 0;
    // The kept start of the frame: its picture, the keys of the commands in it, and the frame
    // key (camera and output) it was drawn for.
    bool keepStart_ = false;
    Uint32 keptFormat_ = 0;
    TexturePtr kept_;
    int keptW_ = 0, keptH_ = 0;
    std::vector<uint64_t> keptKeys_;
    uint64_t keptFrameKey_ = 0;
    size_t keptDrawn_ = 0;

    std::optional<ClipRect> activeClip_;
    bool clipEmpty_ = false;

    std::optional<std::filesystem::path> captureFile_;
    bool captureWritten_ = false;
};

}  // namespace tb::app
