/*
 * Turns draw commands into SDL calls, one frame at a time between BeginFrame and EndFrame.
 * BeginFrame fits the camera's picture into the output; Draw then either draws a command at once
 * or, after KeepUnchangedStart, stores it until EndFrame. In that mode DrawFrame compares the
 * commands' keys with those of the frame before and copies the unchanged beginning from a texture.
 * Pictures, texts and fonts come from caches stamped with the frame number. EndFrame closes with
 * an optional capture, the presentation and the eviction of stale entries, so nothing is evicted
 * while a frame is being drawn.
 */
#include "app/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "platform/log.h"
#include "platform/node.h"
#include "platform/resources.h"

namespace tb::app {
namespace {

// Textures not drawn for this many frames are dropped: text changes often (counters), pictures
// only when their on-screen size moves to another bucket.
constexpr uint64_t kTextTextureLifetime = 120;
constexpr uint64_t kPictureTextureLifetime = 600;
// Rasters at a drawn size go sooner: a picture that settles at many sizes in turn (a slow
// zoom) leaves one behind at each.
constexpr uint64_t kExactTextureLifetime = 120;
// Frames a picture must be drawn at one size before it gets a raster of that size.
constexpr uint64_t kSteadyFrames = 6;
constexpr size_t kMaxTextTextures = 384;
// Frames a font may go unused before it is closed.
constexpr uint64_t kFontLifetime = 300;
// The rasters of vector art kept at once, in screens of pixels.
constexpr size_t kRasterBudgetScreens = 4;
constexpr int kMaxRasterSize = 4096;

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

SDL_Color ToSdl(Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Red in the top byte, alpha in the lowest. Used in text cache keys, so two colours that round to
// the same bytes share one texture.
uint32_t Pack(Color c) {
    SDL_Color s = ToSdl(c);
    return (uint32_t{s.r} << 24) | (uint32_t{s.g} << 16) | (uint32_t{s.b} << 8) | s.a;
}

Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Raster sizes come in steps of about a quarter, so a picture that is tweened in size does not
// rasterise again every frame, and is never drawn more than a step larger than its raster.
int SizeBucket(float pixels) {
    // Each step is the old size times 5/4, rounded up to a multiple of 16 and at least 16 more:
    // 16, 32, 48, 64, 80, 112, 144, 192. A picture 100 pixels long gets 112. Above the limit the
    // limit itself is returned.
    int bucket = 16;
    while (static_cast<float>(bucket) < pixels && bucket < kMaxRasterSize) {
        int grown = (bucket * 5 / 4 + 15) / 16 * 16;
        bucket = std::min(kMaxRasterSize, std::max(bucket + 16, grown));
    }
    return bucket;
}

// Text line heights: whole pixels for small text, steps of about 6% above.
int TextBucket(float pixels) {
    // Never below 4, so a line of 2 pixels gets a texture for 4 that DrawText shrinks. Above 24
    // the size is rounded to a power of 1.06: 30 pixels lie nearest to the 58th power, 29.4, and
    // give 29, which DrawText stretches back to 30.
    if (pixels <= 24.f) return std::max(4, static_cast<int>(std::lround(pixels)));
    const double step = std::log(1.06);
    return static_cast<int>(std::lround(std::exp(std::round(std::log(pixels) / step) * step)));
}

// Returns one line more than there are line breaks, so empty text is one empty line and a break at
// the end adds an empty one. TextTexture sizes its block by this count and DrawText scales by it,
// so both must split the same way.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Maps offsets in output pixels about a centre (x right, y up, before rotation) to output
// coordinates (y down), turning them counter-clockwise by the given angle.
struct Placement {
    Vec2 center;
    float cosA = 1, sinA = 0;
    Placement(Vec2 c, float degrees)
        : center(c), cosA(std::cos(degrees * kDegToRad)), sinA(std::sin(degrees * kDegToRad)) {}
    // With 90 degrees the point (10, 0), to the right of the centre, turns to (0, 10) and lands 10
    // pixels above it, since y is subtracted on output.
    SDL_FPoint operator()(float x, float y) const {
        float rx = x * cosA - y * sinA;
        float ry = x * sinA + y * cosA;
        return {center.x + rx, center.y - ry};
    }
};

}  // namespace

// What is known about one picture file: its natural size and, for vector art, its text so that
// it can be rasterised again at another size without reading the disk.
struct SdlRenderer::PictureSource {
    bool svg = false;
    // Set when the file is missing, unreadable or cannot be rasterised, and not cleared again.
    // From then on PictureTexture returns null for the name at once, without touching the disk or
    // logging.
    bool broken = false;
    int naturalW = 0, naturalH = 0;
    std::string bytes;
    std::filesystem::path path;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const Resources& resources)
    : renderer_(renderer), resources_(resources) {}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::RequestCapture(std::filesystem::path file) {
    captureFile_ = std::move(file);
    captureWritten_ = false;
}

// From here on Draw stores commands and DrawFrame draws them. A kept picture made earlier may have
// another pixel format, so it is dropped along with its keys.
void SdlRenderer::KeepUnchangedStart(Uint32 pixelFormat) {
    keepStart_ = true;
    keptFormat_ = pixelFormat;
    kept_.reset();
    keptKeys_.clear();
}

void SdlRenderer::BeginFrame(const Camera& camera) {
    ++frame_;
    camera_ = camera;
    if (SDL_GetRendererOutputSize(renderer_, &outputW_, &outputH_) != 0) {
        outputW_ = camera.pixelWidth;
        outputH_ = camera.pixelHeight;
    }
    viewport_ = FitViewport(camera.pixelWidth, camera.pixelHeight, outputW_, outputH_);
    pictureClip_ = {
        static_cast<int>(std::floor(viewport_.x)), static_cast<int>(std::floor(viewport_.y)),
        static_cast<int>(std::ceil(viewport_.w)), static_cast<int>(std::ceil(viewport_.h))};
    commands_.clear();
    if (!keepStart_) DrawBackground();
}

void SdlRenderer::DrawBackground() {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    // Nothing is drawn into the bars around the picture.
    SDL_RenderSetClipRect(renderer_, &pictureClip_);
    // SDL's clip is now the picture's area, which is what an empty activeClip_ stands for.
    // ApplyClip skips SDL when a clip equals the recorded one, so the record has to change along
    // with the rectangle.
    activeClip_.reset();
    clipEmpty_ = false;
    SDL_Color bg = ToSdl(camera_.background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_FRect full{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    SDL_RenderFillRectF(renderer_, &full);
    // Shapes drawn without a texture, such as DrawSolid's rectangles and the soft dots, take their
    // blending from this setting; without it their alpha would have no effect.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Returns whether anything can show through the clip; no clip means the whole picture area. A run
// of commands with the same clip reaches SDL once.
bool SdlRenderer::ApplyClip(const std::optional<ClipRect>& clip) {
    if (clip == activeClip_) return !clipEmpty_;
    activeClip_ = clip;
    SDL_Rect rect = pictureClip_;
    if (clip) {
        // World rectangle to output pixels (y down), inside the picture's own area.
        const Vec2 topLeft = WorldToOutput({clip->min.x, clip->max.y});
        const Vec2 bottomRight = WorldToOutput({clip->max.x, clip->min.y});
        const float left = std::max(topLeft.x, static_cast<float>(pictureClip_.x));
        const float top = std::max(topLeft.y, static_cast<float>(pictureClip_.y));
        const float right =
            std::min(bottomRight.x, static_cast<float>(pictureClip_.x + pictureClip_.w));
        const float bottom =
            std::min(bottomRight.y, static_cast<float>(pictureClip_.y + pictureClip_.h));
        rect.x = static_cast<int>(std::lround(left));
        rect.y = static_cast<int>(std::lround(top));
        // Both edges are rounded before subtracting, so neighbouring clips that share an edge meet
        // without a gap: edges 10.4 and 20.6 give x 10 and width 11. A clip outside the picture
        // comes out negative and becomes 0.
        rect.w = std::max(0, static_cast<int>(std::lround(right)) - rect.x);
        rect.h = std::max(0, static_cast<int>(std::lround(bottom)) - rect.y);
    }
    clipEmpty_ = rect.w <= 0 || rect.h <= 0;
    // For an empty clip SDL keeps its former rectangle, and the false result makes DrawCommandNow
    // skip the command. The next clip with an area sets the rectangle again.
    if (!clipEmpty_) SDL_RenderSetClipRect(renderer_, &rect);
    return !clipEmpty_;
}

// A stored command keeps its pointers to sprites, texts and images, which are read only in
// EndFrame, so these must stay alive and unchanged until then.
void SdlRenderer::Draw(const DrawCommand& command) {
    if (keepStart_)
        commands_.push_back(command);
    else
        DrawCommandNow(command);
}

void SdlRenderer::DrawCommandNow(const DrawCommand& command) {
    if (!ApplyClip(command.clip)) return;
    switch (command.kind) {
        case DrawKind::Sprite:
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

void SdlRenderer::EndFrame() {
    if (keepStart_) DrawFrame();
    // Read back before presenting, since the contents of the back buffer are undefined afterwards.
    // Eviction comes last, when this frame needs no texture any more.
    if (captureFile_) Capture();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
    EvictUnused();
}

// --- the unchanged start of the frame ---------------------------------------------------------

namespace {

// FNV-1a over the bytes of plain values and strings.
struct Digest {
    uint64_t value = 0xcbf29ce484222325ull;
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ bytes[i]) * 0x100000001b3ull;
    }
    template <typename T>
    void Add(const T& plain) {
        // Vec2, Color and strings have overloads of their own, which win over this template. Only
        // the bytes of the value itself count, so a pointer is added as its address.
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&plain, sizeof plain);
    }
    void Add(const std::string& text) {
        // The length goes first, so that "ab" followed by "c" does not give the same bytes as "a"
        // followed by "bc".
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    void Add(Vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(Color c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
};

}  // namespace

// Covers what the drawing methods read from a command, so that equal keys stand for equal pixels,
// apart from the picture's raster, which RasterOf adds. A new property that changes how something
// is drawn has to be added here, or a kept picture would go on showing its old value.
uint64_t SdlRenderer::CommandKey(const DrawCommand& command) const {
    Digest d;
    d.Add(command.kind);
    d.Add(command.position);
    d.Add(command.scale);
    d.Add(command.rotation);
    d.Add(command.clip.has_value());
    if (command.clip) {
        d.Add(command.clip->min);
        d.Add(command.clip->max);
    }
    switch (command.kind) {
        case DrawKind::Sprite:
            if (const SpriteRenderer* s = command.sprite) {
                d.Add(s->picture);
                d.Add(s->color);
                d.Add(s->size);
                d.Add(s->flipX);
                d.Add(s->flipY);
            }
            break;
        case DrawKind::Text:
            if (const TextRenderer* t = command.text) {
                d.Add(t->text);
                d.Add(t->font);
                d.Add(t->size);
                d.Add(t->color);
                d.Add(t->outline);
                d.Add(t->align);
            }
            break;
        case DrawKind::Image:
            if (const ImageRenderer* i = command.image) {
                d.Add(i->picture);
                d.Add(i->color);
                d.Add(i->size);
                d.Add(i->fillAmount);
                d.Add(i->fill);
            }
            break;
        case DrawKind::Particles:
            // Live particles move every frame: never the same as the frame before.
            d.Add(frame_);
            d.Add(command.particles);
            break;
    }
    return d.value;
}

// A picture that gets a sharper raster (its size has settled) changes the pixels of a command
// that is otherwise the same, so the raster is part of what a command draws. Asking for it also
// keeps a kept command's raster from being dropped as unused.
uint64_t SdlRenderer::RasterOf(const DrawCommand& command) {
    const std::string* picture = nullptr;
    Vec2 size;
    if (command.kind == DrawKind::Sprite && command.sprite) {
        picture = &command.sprite->picture;
        size = command.sprite->size;
    } else if (command.kind == DrawKind::Image && command.image) {
        picture = &command.image->picture;
        size = command.image->size;
    }
    if (!picture || picture->empty()) return 0;
    const float w = WorldToOutputLength(size.x * std::fabs(command.scale.x));
    const float h = WorldToOutputLength(size.y * std::fabs(command.scale.y));
    if (w < 0.5f || h < 0.5f) return 0;
    const CachedTexture* texture = PictureTexture(*picture, w, h);
    // Serials are small numbers; the multiplication spreads them over the 64 bits before the XOR,
    // and as the factor is odd, two different serials do not give the same product.
    return texture ? texture->serial * 0x9e3779b97f4a7c15ull : 0;
}

// What all commands depend on. When the camera or the output size changes, the whole frame is
// drawn anew even if each command stayed the same.
uint64_t SdlRenderer::FrameKey() const {
    Digest d;
    d.Add(camera_.center);
    d.Add(camera_.orthographicSize);
    d.Add(camera_.pixelWidth);
    d.Add(camera_.pixelHeight);
    d.Add(camera_.background);
    d.Add(outputW_);
    d.Add(outputH_);
    return d.value;
}

// Take 10 commands of which the 7th changes each frame. The first frame has nothing to compare
// with and draws all. The second finds 6 equal keys, draws those 6 into the kept picture, copies
// it and draws 4 more. From the third on, the 6 are copied straight away. If everything then holds
// still, all 10 keys match and the kept picture is made again with 10 commands.
void SdlRenderer::DrawFrame() {
    const size_t count = commands_.size();
    keys_.resize(count);
    for (size_t i = 0; i < count; ++i)
        keys_[i] = CommandKey(commands_[i]) ^ RasterOf(commands_[i]);
    const uint64_t frameKey = FrameKey();

    // How much of the start of this frame the frame before drew the same.
    size_t same = 0;
    if (frameKey == previousFrameKey_)
        while (same < count && same < previousKeys_.size() && keys_[same] == previousKeys_[same])
            ++same;
    // The size test has to come before the comparison, which reads as many entries of keys_ as
    // there are kept keys.
    const bool keptStillFits = kept_ && frameKey == keptFrameKey_ && keptKeys_.size() <= count &&
                               std::equal(keptKeys_.begin(), keptKeys_.end(), keys_.begin());

    size_t start = 0;
    // A kept picture that covers at least the unchanged start is used as it is. If more commands
    // have settled than it holds, the next branch makes a longer one.
    if (keptStillFits && same <= keptKeys_.size()) {
        start = keptKeys_.size();
    } else if (same > 0) {
        // Draw the unchanged start into the kept picture, then use it.
        if (!kept_ || keptW_ != outputW_ || keptH_ != outputH_) {
            kept_.reset(SDL_CreateTexture(renderer_, keptFormat_, SDL_TEXTUREACCESS_TARGET,
                                          outputW_, outputH_));
            keptW_ = outputW_;
            keptH_ = outputH_;
        }
        // Cleared before drawing, so that a texture or target that fails leaves no keys vouching
        // for the picture. In that case start stays 0 and the whole frame is drawn directly.
        keptKeys_.clear();
        if (kept_ && SDL_SetRenderTarget(renderer_, kept_.get()) == 0) {
            DrawBackground();
            for (size_t i = 0; i < same; ++i)
                DrawCommandNow(commands_[i]);
            SDL_SetRenderTarget(renderer_, nullptr);
            keptKeys_.assign(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(same));
            keptFrameKey_ = frameKey;
            start = same;
        } else {
            kept_.reset();
        }
    } else {
        keptKeys_.clear();
    }

    if (start > 0) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetTextureBlendMode(kept_.get(), SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, kept_.get(), nullptr, nullptr);
        // Drawing into the kept picture may have changed the recorded clip and the render target,
        // so the clip is set and recorded afresh before the remaining commands.
        SDL_RenderSetClipRect(renderer_, &pictureClip_);
        activeClip_.reset();
        clipEmpty_ = false;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    } else {
        DrawBackground();
    }
    for (size_t i = start; i < count; ++i)
        DrawCommandNow(commands_[i]);
    keptDrawn_ = start;
    previousKeys_.swap(keys_);
    previousFrameKey_ = frameKey;
    // The commands point into this frame's scene, which may change before the next.
    commands_.clear();
}

// Goes from window points to output pixels to camera pixels. With a window 540 wide and an output
// 1080 wide the ratio is 2; at a viewport scale of 2 and no bars, x = 100 becomes 200 and then
// 100. A point in the bars gives a position outside the camera's picture. Without a window the
// ratios stay 1.
Vec2 SdlRenderer::WindowToCamera(Vec2 windowPoint) const {
    float ratioX = 1, ratioY = 1;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        if (ww > 0 && wh > 0 && outputW_ > 0 && outputH_ > 0) {
            ratioX = static_cast<float>(outputW_) / ww;
            ratioY = static_cast<float>(outputH_) / wh;
        }
    }
    float scale = viewport_.scale > 0 ? viewport_.scale : 1.f;
    return {(windowPoint.x * ratioX - viewport_.x) / scale,
            (windowPoint.y * ratioY - viewport_.y) / scale};
}

Vec2 SdlRenderer::WorldToOutput(Vec2 world) const {
    Vec2 px = camera_.WorldToScreen(world);
    return {viewport_.x + px.x * viewport_.scale, viewport_.y + px.y * viewport_.scale};
}

float SdlRenderer::WorldToOutputLength(float units) const {
    return units * camera_.PixelsPerUnit() * viewport_.scale;
}

// --- pictures --------------------------------------------------------------------------------

const SdlRenderer::CachedTexture* SdlRenderer::PictureTexture(const std::string& name, float pixelW,
                                                              float pixelH) {
    // The entry is made on the first request, even if loading fails, so a missing file is looked
    // up and logged once. Later requests go on to the choice of size below. Null tells DrawSprite,
    // DrawImage and DrawParticles to use the placeholder.
    auto& source = sources_[name];
    if (!source) {
        source = std::make_unique<PictureSource>();
        auto path = resources_.PicturePath(name);
        if (!path) {
            source->broken = true;
            log::warn("Missing picture \"" + name + "\": drawing a placeholder");
            return nullptr;
        }
        source->path = *path;
        source->svg = path->extension() == ".svg";
        if (source->svg) {
            std::ifstream in(*path, std::ios::binary);
            source->bytes.assign(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
            SDL_RWops* rw =
                SDL_RWFromConstMem(source->bytes.data(), static_cast<int>(source->bytes.size()));
            SurfacePtr natural(rw ? IMG_LoadSVG_RW(rw) : nullptr);
            if (rw) SDL_RWclose(rw);
            if (natural) {
                source->naturalW = natural->w;
                source->naturalH = natural->h;
            }
        } else {
            SurfacePtr image(IMG_Load(path->string().c_str()));
            if (image) {
                source->naturalW = image->w;
                source->naturalH = image->h;
                CachedTexture made;
                made.texture.reset(SDL_CreateTextureFromSurface(renderer_, image.get()));
                made.width = image->w;
                made.height = image->h;
                made.serial = ++rasters_;
                if (made.texture) {
                    SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
                    // Size 0 marks the one texture of a bitmap. Vector rasters cannot collide with
                    // it, as their sizes start at 1.
                    pictures_[{name, 0}] = std::move(made);
                }
            }
        }
        if (source->naturalW <= 0 || source->naturalH <= 0) {
            source->broken = true;
            log::warn("Picture \"" + name + "\" could not be read (" + path->string() +
                      "): " + SDL_GetError());
            return nullptr;
        }
    }
    if (source->broken) return nullptr;

    // Bitmaps have one texture. Vector art is rasterised at the size it is drawn, once that
    // size has held for a few frames; a size in motion (a picture growing, shrinking or
    // pulsing) borrows the raster of the bucket above it meanwhile, so that a tween does not
    // rasterise every frame.
    int bucket = 0;
    bool steady = false;
    if (source->svg) {
        // Scales by whichever side needs more, so the raster is not too coarse on either. Art of
        // 200x100 drawn at 100x80 has k = 0.8 and a longer side of 160; in motion it borrows the
        // bucket 192.
        const float k = std::max(pixelW / source->naturalW, pixelH / source->naturalH);
        const bool wide = source->naturalW >= source->naturalH;
        const float major = (wide ? source->naturalW : source->naturalH) * std::max(k, 0.01f);
        const int exact = std::clamp(static_cast<int>(std::lround(major)), 1, kMaxRasterSize);
        auto found = pictures_.find({name, exact});
        if (found != pictures_.end()) {
            found->second.lastUsed = frame_;
            return &found->second;
        }
        SizeSeen& seen = sizesSeen_[{name, exact}];
        // A size missed for a frame starts counting again, while a second request in the same
        // frame changes nothing. A size first seen in frame 100 and asked for in each frame after
        // it is steady in frame 106 and gets its own raster.
        if (seen.last + 1 < frame_) seen.first = frame_;
        seen.last = frame_;
        steady = frame_ - seen.first >= kSteadyFrames;
        bucket = steady ? exact : SizeBucket(major);
    }
    auto found = pictures_.find({name, bucket});
    if (found != pictures_.end()) {
        found->second.lastUsed = frame_;
        return &found->second;
    }
    if (!source->svg) return nullptr;

    bool wide = source->naturalW >= source->naturalH;
    SDL_RWops* rw =
        SDL_RWFromConstMem(source->bytes.data(), static_cast<int>(source->bytes.size()));
    SurfacePtr raster(rw ? IMG_LoadSizedSVG_RW(rw, wide ? bucket : 0, wide ? 0 : bucket) : nullptr);
    if (rw) SDL_RWclose(rw);
    if (!raster) {
        source->broken = true;
        log::warn("Picture \"" + name + "\" could not be rasterised: " + SDL_GetError());
        return nullptr;
    }
    CachedTexture made;
    made.texture.reset(SDL_CreateTextureFromSurface(renderer_, raster.get()));
    if (!made.texture) return nullptr;
    SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
    made.width = raster->w;
    made.height = raster->h;
    made.lastUsed = frame_;
    // Rasters of a steady size expire sooner than the shared buckets. The serial is new for each
    // raster, which is how RasterOf notices that a sharper one has taken the place of a borrowed
    // one.
    made.exact = steady;
    made.serial = ++rasters_;
    auto [it, inserted] = pictures_.emplace(std::make_pair(name, bucket), std::move(made));
    return &it->second;
}

const SdlRenderer::CachedTexture& SdlRenderer::Placeholder() {
    if (placeholder_) return *placeholder_;
    // A magenta rounded square with a dark rim: impossible to mistake for real art.
    constexpr int kSide = 64;
    constexpr float kRadius = 14.f;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32));
    // Set before the surface is checked, so a failure is not tried again. The texture then stays
    // null: Blit draws nothing and DrawImage fills the shape with its colour.
    placeholder_ = CachedTexture{};
    if (!surface) return *placeholder_;
    SDL_LockSurface(surface.get());
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < kSide; ++x) {
            // The nearest point of the inner square on whose corners the rounding circles are
            // centred. Pixel (0, 0) is about 19.1 from it, beyond the radius of 14, and gets
            // coverage 0; in the middle of the left edge the distance is 13.5 and the coverage 1.
            float cx = std::clamp(x + 0.5f, kRadius, kSide - kRadius);
            float cy = std::clamp(y + 0.5f, kRadius, kSide - kRadius);
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float coverage = std::clamp(kRadius - d + 0.5f, 0.f, 1.f);
            bool rim = d > kRadius - 5.f || x < 5 || y < 5 || x >= kSide - 5 || y >= kSide - 5;
            uint8_t* p = row + x * 4;
            p[0] = rim ? 0x70 : 0xff;
            p[1] = 0x00;
            p[2] = rim ? 0x70 : 0xff;
            p[3] = static_cast<uint8_t>(coverage * 255.f);
        }
    }
    SDL_UnlockSurface(surface.get());
    placeholder_->texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (placeholder_->texture)
        SDL_SetTextureBlendMode(placeholder_->texture.get(), SDL_BLENDMODE_BLEND);
    placeholder_->width = placeholder_->height = kSide;
    return *placeholder_;
}

// Draws the texture about its centre, in output pixels. Textures are shared between commands, so
// tint and alpha are set anew on each call instead of relying on what the last one left.
void SdlRenderer::Blit(const CachedTexture& texture, Vec2 center, float w, float h, float degrees,
                       bool flipX, bool flipY, Color tint) {
    if (!texture.texture || w <= 0 || h <= 0) return;
    SDL_Color c = ToSdl(tint);
    SDL_SetTextureColorMod(texture.texture.get(), c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture.texture.get(), c.a);
    // Art rasterised at its drawn size is copied pixel for pixel rather than resampled by a
    // fraction of a pixel.
    if (std::fabs(w - texture.width) < 1.f && std::fabs(h - texture.height) < 1.f) {
        w = static_cast<float>(texture.width);
        h = static_cast<float>(texture.height);
    }
    SDL_FRect dst{center.x - w / 2, center.y - h / 2, w, h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (flip == 0 && degrees == 0) {
        SDL_RenderCopyF(renderer_, texture.texture.get(), nullptr, &dst);
        return;
    }
    // SDL turns clockwise, the scene counter-clockwise, hence the minus sign. The null point means
    // the centre of the destination.
    SDL_RenderCopyExF(renderer_, texture.texture.get(), nullptr, &dst, -degrees, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderer::DrawSolid(const DrawCommand& command, Vec2 worldSize, Color color) {
    float w = WorldToOutputLength(worldSize.x * std::fabs(command.scale.x));
    float h = WorldToOutputLength(worldSize.y * std::fabs(command.scale.y));
    Placement at(WorldToOutput(command.position), command.rotation);
    SDL_Color c = ToSdl(color);
    SDL_Vertex v[4];
    const float xs[4] = {-w / 2, w / 2, w / 2, -w / 2};
    const float ys[4] = {h / 2, h / 2, -h / 2, -h / 2};
    for (int i = 0; i < 4; ++i)
        v[i] = {at(xs[i], ys[i]), c, {0, 0}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
}

void SdlRenderer::DrawSprite(const DrawCommand& command) {
    const SpriteRenderer& sprite = *command.sprite;
    // A sprite without a picture is a plain coloured rectangle (fades, dimming panels).
    if (sprite.picture.empty()) {
        DrawSolid(command, sprite.size, sprite.color);
        return;
    }
    float w = WorldToOutputLength(sprite.size.x * std::fabs(command.scale.x));
    float h = WorldToOutputLength(sprite.size.y * std::fabs(command.scale.y));
    if (w < 0.5f || h < 0.5f) return;
    const CachedTexture* texture = PictureTexture(sprite.picture, w, h);
    if (!texture) texture = &Placeholder();
    // A negative scale mirrors the sprite. Compared with !=, it cancels against a flip instead of
    // adding to it; the sizes above were taken from the absolute scale.
    Blit(*texture, WorldToOutput(command.position), w, h, command.rotation,
         sprite.flipX != (command.scale.x < 0), sprite.flipY != (command.scale.y < 0),
         sprite.color);
}

// --- text ------------------------------------------------------------------------------------

TTF_Font* SdlRenderer::Font(const std::string& name, int pointSize, int outline) {
    // The outline is a setting of the opened font, so plain and outlined text need separate
    // entries. A font that could not be opened is stored as null and is not tried again until its
    // entry expires.
    auto key = std::make_tuple(name, pointSize, outline);
    if (auto found = fonts_.find(key); found != fonts_.end()) {
        found->second.lastUsed = frame_;
        return found->second.font.get();
    }
    TTF_Font* font = nullptr;
    if (auto path = resources_.FontPath(name)) {
        font = TTF_OpenFont(path->string().c_str(), pointSize);
    } else if (reportedMissing_.insert("font:" + name).second) {
        log::warn("Missing font \"" + name + "\"");
    }
    if (font && outline > 0) TTF_SetFontOutline(font, outline);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    OpenFont& opened = fonts_[key];
    opened.font.reset(font);
    opened.lastUsed = frame_;
    return font;
}

// Finds the point size whose line height is the wanted number of pixels, from one measurement at
// 64 points for each font. A height of 75 there gives 1.17 pixels a point, so a line of 48 pixels
// takes 41 points.
int SdlRenderer::PointSizeFor(const std::string& font, int linePixels) {
    auto found = lineSkipPerPoint_.find(font);
    if (found == lineSkipPerPoint_.end()) {
        constexpr int kProbe = 64;
        float ratio = 1.17f;  // a typical sans font when the font cannot be opened
        if (TTF_Font* probe = Font(font, kProbe, 0)) ratio = TTF_FontHeight(probe) / float(kProbe);
        found = lineSkipPerPoint_.emplace(font, ratio > 0 ? ratio : 1.17f).first;
    }
    return std::max(1, static_cast<int>(std::lround(linePixels / found->second)));
}

const SdlRenderer::CachedTexture* SdlRenderer::TextTexture(const TextRenderer& text,
                                                           int pixelSize) {
    // The colour goes into the key as opaque, because DrawText applies the alpha when it draws.
    // Text that fades therefore keeps one texture instead of getting one for each alpha.
    TextKey key{text.text,          text.font,
                pixelSize,          Pack({text.color.r, text.color.g, text.color.b, 1}),
                Pack(text.outline), text.outline.a > 0,
                text.align};
    if (auto found = texts_.find(key); found != texts_.end()) {
        found->second.lastUsed = frame_;
        return &found->second;
    }

    int points = PointSizeFor(text.font, pixelSize);
    TTF_Font* font = Font(text.font, points, 0);
    if (!font) return nullptr;
    // About 9% of the point size and at least one pixel: 40 points give 3.6, rounded to 4. The
    // outline surrounds the glyphs, so a line grows by it at the top and at the bottom.
    int outline = key.hasOutline ? std::max(1, static_cast<int>(std::lround(points * 0.09f))) : 0;
    TTF_Font* outlineFont = outline > 0 ? Font(text.font, points, outline) : nullptr;

    SDL_Color fg = ToSdl({text.color.r, text.color.g, text.color.b, 1});
    SDL_Color edge = ToSdl(text.outline);
    std::vector<SurfacePtr> lines;
    int lineSkip = TTF_FontHeight(font) + 2 * outline;
    int width = 0;
    for (const std::string& line : SplitLines(text.text)) {
        // An empty line, or one that failed to render, keeps its place as a null surface, so that
        // the lines below it stay in their rows.
        if (line.empty()) {
            lines.emplace_back();
            continue;
        }
        SurfacePtr inner(TTF_RenderUTF8_Blended(font, line.c_str(), fg));
        if (!inner) {
            lines.emplace_back();
            continue;
        }
        if (outlineFont) {
            SurfacePtr back(TTF_RenderUTF8_Blended(outlineFont, line.c_str(), edge));
            if (back) {
                // The outlined rendering is larger by the outline on each side, so the filled text
                // is blended onto it shifted by that much. If it could not be made, the plain text
                // is used.
                SDL_SetSurfaceBlendMode(inner.get(), SDL_BLENDMODE_BLEND);
                SDL_Rect at{outline, outline, inner->w, inner->h};
                SDL_BlitSurface(inner.get(), nullptr, back.get(), &at);
                inner = std::move(back);
            }
        }
        width = std::max(width, inner->w);
        lines.push_back(std::move(inner));
    }
    if (width == 0) return nullptr;

    int height = lineSkip * static_cast<int>(lines.size());
    SurfacePtr block(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) return nullptr;
    // Transparent, but in the colour of the text, so that smoothing while scaling does not mix
    // black into the glyphs' edges.
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, fg.r, fg.g, fg.b, 0));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i]) continue;
        int x = 0;
        if (text.align == TextAlign::Center) x = (width - lines[i]->w) / 2;
        if (text.align == TextAlign::Right) x = width - lines[i]->w;
        SDL_Rect at{x, static_cast<int>(i) * lineSkip, lines[i]->w, lines[i]->h};
        SDL_SetSurfaceBlendMode(lines[i].get(), SDL_BLENDMODE_NONE);
        SDL_BlitSurface(lines[i].get(), nullptr, block.get(), &at);
    }

    CachedTexture made;
    made.texture.reset(SDL_CreateTextureFromSurface(renderer_, block.get()));
    if (!made.texture) return nullptr;
    SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
    made.width = width;
    made.height = height;
    made.lastUsed = frame_;
    auto [it, inserted] = texts_.emplace(std::move(key), std::move(made));
    return &it->second;
}

void SdlRenderer::DrawText(const DrawCommand& command) {
    const TextRenderer& text = *command.text;
    float linePixels = WorldToOutputLength(text.size * std::fabs(command.scale.y));
    if (linePixels < 2.f) return;
    int bucket = TextBucket(linePixels);
    const CachedTexture* texture = TextTexture(text, bucket);
    if (!texture) return;

    size_t lineCount = SplitLines(text.text).size();
    // The texture's height covers all lines with their outlines, so this brings each line to
    // exactly linePixels: two lines of 30 pixels from a texture 58 high need a factor of 60 / 58.
    // The width follows the same factor and then any difference between the x and y scale.
    float k = linePixels * lineCount / texture->height;
    float stretch = command.scale.y != 0 ? std::fabs(command.scale.x / command.scale.y) : 1.f;
    float w = texture->width * k * stretch;
    float h = texture->height * k;
    // The node is the anchor: the block's left edge, centre or right edge, centred vertically.
    float offset = 0;
    if (text.align == TextAlign::Left) offset = w / 2;
    if (text.align == TextAlign::Right) offset = -w / 2;
    Placement at(WorldToOutput(command.position), command.rotation);
    SDL_FPoint c = at(offset, 0);
    Blit(*texture, {c.x, c.y}, w, h, command.rotation, false, false, {1, 1, 1, text.color.a});
}

// --- images with a fill amount --------------------------------------------------------------

void SdlRenderer::DrawImage(const DrawCommand& command) {
    const ImageRenderer& image = *command.image;
    float fill = std::clamp(image.fillAmount, 0.f, 1.f);
    if (fill <= 0) return;
    float w = WorldToOutputLength(image.size.x * std::fabs(command.scale.x));
    float h = WorldToOutputLength(image.size.y * std::fabs(command.scale.y));
    if (w < 0.5f || h < 0.5f) return;
    const CachedTexture* texture =
        image.picture.empty() ? nullptr : PictureTexture(image.picture, w, h);
    if (!image.picture.empty() && !texture) texture = &Placeholder();
    SDL_Texture* tex = texture ? texture->texture.get() : nullptr;
    if (tex) {
        // The tint goes into the vertices here. The texture may still carry the one Blit set for
        // another command, which would multiply with it.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
    }
    SDL_Color color = ToSdl(image.color);
    Placement at(WorldToOutput(command.position), command.rotation);

    // Every fill is drawn as triangles over the shown part, so that clipping and rotation
    // combine without special cases. Local coordinates run from (-w/2, -h/2) to (w/2, h/2), y up;
    // texture coordinates follow them (v down).
    vertices_.clear();
    indices_.clear();
    auto add = [&](float x, float y) {
        // Texture coordinates come from the position, so a partial fill crops the picture rather
        // than squeezing it. At width 80 a horizontal fill of 0.25 runs from x = -40 to -20 and
        // from u = 0 to 0.25.
        vertices_.push_back({at(x, y), color, {x / w + 0.5f, 0.5f - y / h}});
        return static_cast<int>(vertices_.size()) - 1;
    };
    auto quad = [&](float x0, float y0, float x1, float y1) {
        int a = add(x0, y0), b = add(x1, y0), c = add(x1, y1), d = add(x0, y1);
        indices_.insert(indices_.end(), {a, b, c, a, c, d});
    };
    switch (image.fill) {
        case FillMethod::Horizontal:
            quad(-w / 2, -h / 2, -w / 2 + w * fill, h / 2);
            break;
        case FillMethod::Vertical:
            quad(-w / 2, -h / 2, w / 2, -h / 2 + h * fill);
            break;
        case FillMethod::Radial: {
            // Clockwise from the top: a fan from the centre through the rectangle's edge, with a
            // point at every corner passed so that each triangle's outer side is straight.
            float hw = w / 2, hh = h / 2;
            float end = fill * 2 * kPi;
            // The angle from the top to the top right corner; the others follow by symmetry. For a
            // square it is 45 degrees. A fill of 0.25 ends at 90, which leaves the angles 0, 45
            // and 90 and thus two triangles.
            float corner = std::atan2(hw, hh);
            std::vector<float> angles{0.f};
            for (float a : {corner, kPi - corner, kPi + corner, 2 * kPi - corner})
                if (a < end) angles.push_back(a);
            angles.push_back(end);
            int center = add(0, 0);
            int previous = -1;
            for (float a : angles) {
                float dx = std::sin(a), dy = std::cos(a);
                // The ray ends at whichever side it meets first. With half sides of 40 and an
                // angle of 45 degrees both are 56.6 away, which gives the corner (40, 40). The
                // large number is for a side the ray runs parallel to and does not meet.
                float t = std::min(std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e9f,
                                   std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e9f);
                int here = add(dx * t, dy * t);
                if (previous >= 0) indices_.insert(indices_.end(), {center, previous, here});
                previous = here;
            }
            break;
        }
    }
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

// --- particles -------------------------------------------------------------------------------

void SdlRenderer::DrawParticles(const DrawCommand& command) {
    const ParticleEmitter& emitter = *command.particles;
    Placement node(WorldToOutput(command.position), command.rotation);
    float unit = WorldToOutputLength(1.f);
    float sx = command.scale.x, sy = command.scale.y;
    float sizeScale = std::fabs(sx);

    if (!emitter.picture.empty()) {
        for (const Particle& p : emitter.particles) {
            if (!p.alive) continue;
            float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
            float side = p.size * sizeScale * unit;
            if (side < 0.5f) continue;
            const CachedTexture* texture = PictureTexture(emitter.picture, side, side);
            if (!texture) texture = &Placeholder();
            SDL_FPoint c = node(p.position.x * sx * unit, p.position.y * sy * unit);
            Blit(*texture, {c.x, c.y}, side, side, p.rotation + command.rotation, false, false,
                 LerpColor(emitter.startColor, emitter.endColor, t));
        }
        return;
    }

    // Soft dots: a solid core that fades to nothing at the rim, all of an emitter in one batch.
    constexpr int kSegments = 12;
    vertices_.clear();
    indices_.clear();
    for (const Particle& p : emitter.particles) {
        if (!p.alive) continue;
        float t = p.life > 0 ? std::clamp(p.age / p.life, 0.f, 1.f) : 1.f;
        float radius = p.size * sizeScale * unit / 2;
        if (radius < 0.25f) continue;
        SDL_Color core = ToSdl(LerpColor(emitter.startColor, emitter.endColor, t));
        SDL_Color rim = core;
        rim.a = 0;
        SDL_FPoint c = node(p.position.x * sx * unit, p.position.y * sy * unit);
        int base = static_cast<int>(vertices_.size());
        // Each dot has 25 vertices: its centre, then 12 pairs of a core point at 45% of the radius
        // and a rim point.
        vertices_.push_back({c, core, {0, 0}});
        for (int i = 0; i < kSegments; ++i) {
            float a = i * 2 * kPi / kSegments;
            float cx = std::cos(a), cy = std::sin(a);
            vertices_.push_back(
                {{c.x + cx * radius * 0.45f, c.y + cy * radius * 0.45f}, core, {0, 0}});
            vertices_.push_back({{c.x + cx * radius, c.y + cy * radius}, rim, {0, 0}});
        }
        for (int i = 0; i < kSegments; ++i) {
            int inner = base + 1 + 2 * i, outer = inner + 1;
            // The remainder closes the circle: for the last segment of a dot with base 0, inner is
            // 23 and outer 24, and the next pair is 1 and 2. A segment takes three triangles, one
            // for the core and two for the fading ring.
            int nextInner = base + 1 + 2 * ((i + 1) % kSegments), nextOuter = nextInner + 1;
            indices_.insert(indices_.end(), {base, inner, nextInner, inner, outer, nextOuter, inner,
                                             nextOuter, nextInner});
        }
    }
    if (!indices_.empty())
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
}

// --- housekeeping ----------------------------------------------------------------------------

size_t SdlRenderer::RasterPixels() const {
    size_t pixels = 0;
    for (const auto& [key, raster] : pictures_)
        if (key.second != 0) pixels += static_cast<size_t>(raster.width) * raster.height;
    return pixels;
}

void SdlRenderer::EvictUnused() {
    auto expire = [this](auto& cache, uint64_t lifetime) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (frame_ - it->second.lastUsed > lifetime)
                it = cache.erase(it);
            else
                ++it;
        }
    };
    if (frame_ % 30 == 0) {
        // A size not asked for in this frame or the one before would restart its count anyway, so
        // forgetting it changes nothing.
        std::erase_if(sizesSeen_,
                      [this](const auto& entry) { return entry.second.last + 1 < frame_; });
        expire(texts_, kTextTextureLifetime);
        // Bitmaps (bucket 0) are loaded once and kept.
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            const uint64_t lifetime =
                it->second.exact ? kExactTextureLifetime : kPictureTextureLifetime;
            if (it->first.second != 0 && frame_ - it->second.lastUsed > lifetime)
                it = pictures_.erase(it);
            else
                ++it;
        }
    }
    // Rasters of vector art are kept within a budget of a few screens' worth of pixels: a burst
    // of effects or a popup zooming in leaves large rasters behind that may never be drawn
    // again. The least recently drawn go first; none that this frame drew.
    const size_t budget = static_cast<size_t>(std::max(outputW_, 1)) *
                          static_cast<size_t>(std::max(outputH_, 1)) * kRasterBudgetScreens;
    // With an output of 540x960 the budget is 2,073,600 pixels. The total is counted once and then
    // reduced with each raster erased.
    size_t pixels = RasterPixels();
    while (pixels > budget) {
        auto oldest = pictures_.end();
        for (auto it = pictures_.begin(); it != pictures_.end(); ++it)
            if (it->first.second != 0 && it->second.lastUsed != frame_ &&
                (oldest == pictures_.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        // What remains was drawn in this frame, so the budget may stay exceeded until a later one.
        if (oldest == pictures_.end()) break;
        pixels -= static_cast<size_t>(oldest->second.width) * oldest->second.height;
        pictures_.erase(oldest);
    }
    // Fonts are opened at each size text is drawn at; text that zooms opens many, each with its
    // glyphs. Those not used for a while are closed (one that is asked for again is reopened).
    if (frame_ % 30 == 0)
        std::erase_if(fonts_, [this](const auto& entry) {
            return frame_ - entry.second.lastUsed > kFontLifetime;
        });
    // A burst of changing texts within one second drops the oldest first.
    while (texts_.size() > kMaxTextTextures) {
        auto oldest = std::min_element(
            texts_.begin(), texts_.end(),
            [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
        texts_.erase(oldest);
    }
}

void SdlRenderer::Capture() {
    // The request is taken out first, so a capture that fails is not repeated on the next frame.
    // The flag at the end is set only once the file is saved.
    std::filesystem::path file = std::move(*captureFile_);
    captureFile_.reset();
    // Opaque RGB: the screen has no meaningful alpha.
    SurfacePtr shot(
        SDL_CreateRGBSurfaceWithFormat(0, outputW_, outputH_, 24, SDL_PIXELFORMAT_RGB24));
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (!shot || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels,
                                      shot->pitch) != 0) {
        log::error(std::string("Could not read the frame back: ") + SDL_GetError());
        return;
    }
    if (IMG_SavePNG(shot.get(), file.string().c_str()) != 0) {
        log::error("Could not write " + file.string() + ": " + SDL_GetError());
        return;
    }
    captureWritten_ = true;
}

}  // namespace tb::app
