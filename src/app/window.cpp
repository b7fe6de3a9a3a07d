#include "app/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

#include "app/offscreen_picture.h"
#include "app/sdl_audio.h"
#include "app/sdl_renderer.h"
#include "board/game_constants.h"
#include "board/grid.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/popup_game.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "shell/gameplay_scene.h"
#include "shell/scenes.h"
#include "tools/replay.h"

namespace tb::app {
namespace {

constexpr float kFrameTime = 1.f / 60.f;

// The screen position (camera pixels) of a board cell, if the board is there.
std::optional<Vec2> CellOnScreen(Engine& engine, int column, int row) {
    GamePlayController* flow = GamePlayController::gamePlayController;
    MapController* map = flow ? flow->mapController : nullptr;
    Grid* grid = map ? map->GetGrid(column, row) : nullptr;
    if (!grid) return std::nullopt;
    return engine.camera().WorldToScreen(grid->node().WorldPosition().xy());
}

// Presses on the swap's cell, slides onto its neighbour and lets go, one phase a frame from the
// swap's frame on, as a finger would.
// False when either cell is not on the board (or no board is open) at the swap's frame.
bool PushScriptedSwap(Engine& engine, const WindowOptions::Swap& swap, int frame) {
    const int step = frame - swap.frame;
    if (step < 0 || step > 2) return true;
    auto from = CellOnScreen(engine, swap.column, swap.row);
    auto to = CellOnScreen(engine, swap.column + swap.stepColumn, swap.row + swap.stepRow);
    if (!from || !to) return false;
    if (step == 0) engine.input().PushDown(*from);
    if (step == 1) engine.input().PushMove(*to);
    if (step == 2) engine.input().PushUp(*to);
    return true;
}
// Told once at start when the player's progress cannot be saved this run: a banner across the
// bottom of the screen over every scene, for a few seconds (the log says why in full).
class NotSavedNotice : public Component {
  public:
    static constexpr float kShownSeconds = 8.f;

    static void ShowIfNeeded(Engine& engine) {
        if (engine.prefs().NotSavedReason().empty()) return;
        Node* banner = engine.scenes().Persistent().root().CreateChild("NotSavedNotice");
        banner->AddComponent<NotSavedNotice>();
        SpriteRenderer& back = banner->AddSprite("");
        back.size = {8.8f, 1.5f};
        back.color = Color{0.45f, 0.05f, 0.1f, 0.9f};
        Node* text = banner->CreateChild("Text");
        text->sortingOrder = 1;
        TextRenderer& line =
            text->AddText("Progress cannot be saved\nStars and settings last until you quit");
        line.size = 0.4f;
        line.color = Color::White();
    }

    void Update(float dt) override {
        shown_ += dt;
        if (shown_ >= kShownSeconds) {
            node().Destroy();
            return;
        }
        // Kept at the bottom of whichever scene is open, whatever its camera.
        const Camera& camera = engine().camera();
        node().localPosition = {camera.center.x, camera.center.y - camera.orthographicSize + 1.2f,
                                0};
    }

  private:
    float shown_ = 0;
};

// Presses a button of the open screen by the name the tools use; a name that cannot be
// pressed now is reported.
void PressByName(Engine& engine, const std::string& name) {
    Scene* scene = engine.scenes().Active();
    if (scene)
        for (Button* button : PressableButtons(scene->root()))
            if (button->buttonName == name) {
                button->Press();
                return;
            }
    log::warn("No button '" + name + "' can be pressed now");
}

// A frame that took longer (a stall, a breakpoint, a dragged window) advances the game by this
// much only, so that nothing jumps across the screen.
constexpr float kLongestFrame = 1.f / 20.f;

// SDL's libraries for the length of the run.
class SdlSession {
  public:
    explicit SdlSession(bool headless) {
        Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
        if (headless) {
            // A screenshot is drawn in memory: no video driver, no window, nothing presented.
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            systems = SDL_INIT_EVENTS;
        } else if (NoDisplay()) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            // The software renderer's picture goes straight to the window's surface, not through
            // a GL texture that nobody sees.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        // Touches and the mouse each speak for themselves; neither imitates the other.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
        if (SDL_Init(systems) != 0) {
            log::error(std::string("SDL could not start: ") + SDL_GetError());
            return;
        }
        IMG_Init(IMG_INIT_PNG);
        if (TTF_Init() != 0) log::warn(std::string("Text disabled: ") + TTF_GetError());
        ok_ = true;
    }
    ~SdlSession() {
        if (!ok_) return;
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// The strawberry from the start-up screen, as the window's icon where the desktop shows one.
void SetWindowIcon(SDL_Window* window, const std::filesystem::path& assetsDir) {
    if (assetsDir.empty()) return;
    Resources resources(assetsDir);
    auto path = resources.PicturePath("loading_strawberry");
    if (!path) return;
    SDL_RWops* rw = SDL_RWFromFile(path->string().c_str(), "rb");
    if (!rw) return;
    SDL_Surface* icon = IMG_LoadSizedSVG_RW(rw, 0, 64);
    SDL_RWclose(rw);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The back key (Escape on a desktop): the open screen closes what it has open (a level pauses
// and continues); with nothing to close it quits the game.
void BackKey(Engine& engine) {
    if (HandleBackKey(engine)) return;
    engine.RequestQuit();
}

// Turns SDL's touch and mouse events into the engine's touch input, in camera pixels.
class InputFeed {
  public:
    InputFeed(Engine& engine, const SdlRenderer& renderer, SDL_Window* window)
        : engine_(engine), renderer_(renderer), window_(window) {}

    void Handle(const SDL_Event& event) {
        Input& input = engine_.input();
        switch (event.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                engine_.RequestQuit();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                // A phone may end a game in the background without warning: save now.
                engine_.prefs().Flush();
                break;
            case SDL_KEYDOWN:
                if (event.key.repeat == 0 &&
                    (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK))
                    BackKey(engine_);
                break;
            case SDL_WINDOWEVENT:
                // A touch that the window loses (another window, a system dialog) is cancelled.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.PushCancel();
                break;
            case SDL_FINGERDOWN:
                input.PushDown(FingerPoint(event.tfinger), FingerId(event.tfinger));
                break;
            case SDL_FINGERMOTION:
                input.PushMove(FingerPoint(event.tfinger), FingerId(event.tfinger));
                break;
            case SDL_FINGERUP:
                input.PushUp(FingerPoint(event.tfinger), FingerId(event.tfinger));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.which != SDL_TOUCH_MOUSEID &&
                    event.button.button == SDL_BUTTON_LEFT)
                    input.PushDown(MousePoint(event.button.x, event.button.y), kMouseFinger);
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which != SDL_TOUCH_MOUSEID &&
                    (event.motion.state & SDL_BUTTON_LMASK))
                    input.PushMove(MousePoint(event.motion.x, event.motion.y), kMouseFinger);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which != SDL_TOUCH_MOUSEID &&
                    event.button.button == SDL_BUTTON_LEFT)
                    input.PushUp(MousePoint(event.button.x, event.button.y), kMouseFinger);
                break;
            case SDL_MOUSEWHEEL: {
                float notches = static_cast<float>(event.wheel.y);
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                input.PushWheel(notches);
                break;
            }
            default:
                break;
        }
    }

  private:
    static constexpr int kMouseFinger = 0;

    static int FingerId(const SDL_TouchFingerEvent& finger) {
        return static_cast<int>(finger.fingerId & 0x3fffffff) + 1;
    }
    Vec2 MousePoint(int x, int y) const {
        return renderer_.WindowToCamera({static_cast<float>(x), static_cast<float>(y)});
    }
    // Finger positions are fractions of the window.
    Vec2 FingerPoint(const SDL_TouchFingerEvent& finger) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return renderer_.WindowToCamera({finger.x * w, finger.y * h});
    }

    Engine& engine_;
    const SdlRenderer& renderer_;
    SDL_Window* window_;
};

// The open scene's camera takes the window's shape before each frame, so that a scene opened
// on a tall screen starts with the camera it is drawn with.
void FitCamera(SDL_Renderer* renderer, Engine& engine) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return;
    ExtendCameraToOutput(engine.camera(), w, h);
}

// A seed no two launches share: the system's entropy mixed with the clock.
uint64_t FreshSeed() {
    std::random_device device;
    const uint64_t entropy = (uint64_t{device()} << 32) ^ device();
    const auto now = static_cast<uint64_t>(SDL_GetPerformanceCounter());
    return entropy ^ (now * 0x9e3779b97f4a7c15ull);
}

}  // namespace

bool NoDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

int RunWindow(const WindowOptions& options, const char* argv0) {
    const bool screenshot = options.screenshot.has_value();
    SdlSession session(screenshot);
    if (!session.ok()) return 1;

    // A screenshot is drawn into a picture in memory; the game otherwise opens its window.
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    std::optional<SoftwareCanvas> canvas;
    std::unique_ptr<SDL_Renderer, RendererDeleter> sdlRenderer;
    const std::filesystem::path assetsDir = Resources::FindAssetsDir(options.assetsDir, argv0);
    if (screenshot) {
        canvas.emplace(options.width, options.height);
        if (!canvas->renderer()) {
            log::error(canvas->error());
            return 1;
        }
    } else {
        Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        window.reset(SDL_CreateWindow("Tangberry", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, windowFlags));
        if (!window) {
            log::error(std::string("No window: ") + SDL_GetError());
            return 1;
        }
        SDL_SetWindowMinimumSize(window.get(), 180, 320);
        SetWindowIcon(window.get(), assetsDir);
        if (!NoDisplay())
            sdlRenderer.reset(SDL_CreateRenderer(
                window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
        if (!sdlRenderer)
            sdlRenderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!sdlRenderer) {
            log::error(std::string("No renderer: ") + SDL_GetError());
            return 1;
        }
    }
    SDL_Renderer* const drawing = canvas ? canvas->renderer() : sdlRenderer.get();

    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(drawing, &info) == 0)
        log::info(std::string("Drawing with ") + info.name +
                  ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " (vsync)" : ""));

    EngineOptions engineOptions;
    engineOptions.assetsDir = assetsDir;
    engineOptions.prefsPath = options.prefsPath;
    // A recorded game keeps one seed from start to end, so that its replay can use it.
    const std::optional<uint64_t> gameSeed =
        options.seed ? options.seed : (options.record ? std::optional(FreshSeed()) : std::nullopt);
    engineOptions.seed = gameSeed.value_or(1);
    Engine engine(engineOptions);
    if (options.now) engine.wallClock().Set(*options.now);
    if (engine.resources().AssetsDir().empty()) log::warn("No assets folder found");
    engine.SetAudio(OpenAudio(engine.resources()));
    NotSavedNotice::ShowIfNeeded(engine);

    SdlRenderer renderer(drawing, engine.resources());
    // Drawn by the processor, the picture's still parts are kept from one frame to the next.
    if (canvas)
        renderer.KeepUnchangedStart(SDL_PIXELFORMAT_RGB888);
    else if (SDL_GetRendererInfo(drawing, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        renderer.KeepUnchangedStart(SDL_GetWindowPixelFormat(window.get()));
    engine.SetRenderer(&renderer);
    InputFeed feed(engine, renderer, window.get());

    RegisterScenes(engine.scenes());
    if (!gameSeed) {
        // Each level opened starts from a fresh seed, which the log records so that a game
        // worth looking at again can be replayed with --seed.
        engine.scenes().Register(std::string(GameConstants::GAMEPLAY_SCENE_NAME),
                                 [&engine](Scene& scene) {
                                     const uint64_t seed = FreshSeed();
                                     log::info("Level seed " + std::to_string(seed));
                                     engine.random().Seed(seed);
                                     BuildGamePlayScene(scene);
                                 });
    }
    std::optional<ReplayRecorder> recorder;
    if (options.record) {
        ReplaySetup setup;
        setup.seed = gameSeed.value_or(1);
        setup.level = options.level.value_or(1);
        setup.scene = options.level || options.levelDocument
                          ? std::string(GameConstants::GAMEPLAY_SCENE_NAME)
                          : options.scene.value_or(std::string(GameConstants::LOADING_SCENE_NAME));
        setup.dt = kFrameTime;
        setup.tutorials = GamePlayController::tutorialsEnabled;
        setup.levelDocument = options.levelDocument
                                  ? *options.levelDocument
                                  : engine.resources()
                                        .LoadText("MapTangberry" + std::to_string(setup.level))
                                        .value_or("");
        setup.wallClock = engine.wallClock().Now();
        engine.wallClock().Set(*setup.wallClock);
        recorder.emplace(*options.record, std::move(setup));
        recorder->Attach(engine);
    }
    if (options.level || options.levelDocument) {
        const int level = options.level.value_or(1);
        Contance::NUMBER_LEVEL = level;
        if (options.levelDocument)
            engine.resources().OverrideText("MapTangberry" + std::to_string(level),
                                            *options.levelDocument);
        engine.scenes().LoadScene(GameConstants::GAMEPLAY_SCENE_NAME);
    } else if (options.scene) {
        if (*options.scene == GameConstants::GAMEPLAY_SCENE_NAME) Contance::NUMBER_LEVEL = 1;
        engine.scenes().LoadScene(*options.scene);
    } else {
        engine.scenes().LoadScene(GameConstants::LOADING_SCENE_NAME);
    }

    int status = 0;
    if (screenshot) {
        // A fixed step, so that the same command gives the same picture.
        for (int i = 0; i < options.frames; ++i) {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            if (options.swap && !PushScriptedSwap(engine, *options.swap, i)) {
                const WindowOptions::Swap& swap = *options.swap;
                log::error("--swap " + std::to_string(swap.column) + " " +
                           std::to_string(swap.row) + ": " +
                           (GamePlayController::gamePlayController
                                ? "that cell or its neighbour is not on the board"
                                : "no board is open at frame " + std::to_string(swap.frame)));
                status = 2;
                break;
            }
            if (options.press && options.press->frame == i)
                PressByName(engine, options.press->name);
            if (i == options.frames - 1) renderer.RequestCapture(*options.screenshot);
            FitCamera(drawing, engine);
            engine.Frame(kFrameTime);
        }
        if (status == 0 && !renderer.CaptureWritten()) status = 1;
    } else {
        const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
        const Uint64 started = SDL_GetPerformanceCounter();
        Uint64 last = started;
        double deadline = static_cast<double>(last) / ticksPerSecond;
        while (!engine.QuitRequested()) {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                feed.Handle(event);
            if (engine.QuitRequested()) break;

            Uint64 now = SDL_GetPerformanceCounter();
            float dt = static_cast<float>((now - last) / ticksPerSecond);
            last = now;
            FitCamera(drawing, engine);
            engine.Frame(recorder ? kFrameTime : std::clamp(dt, 0.f, kLongestFrame));

            // Vsync paces most displays; the limiter covers those without it and never lets a
            // frame start early.
            deadline += kFrameTime;
            double after = SDL_GetPerformanceCounter() / ticksPerSecond;
            if (after < deadline)
                SDL_Delay(static_cast<Uint32>((deadline - after) * 1000.0));
            else if (after > deadline + kFrameTime)
                deadline = after;
        }
        double seconds = (SDL_GetPerformanceCounter() - started) / ticksPerSecond;
        log::debug("Ran " + std::to_string(engine.clock().frame()) + " frames in " +
                   std::to_string(seconds) + " s");
    }

    engine.SetRenderer(nullptr);
    // The game ran on without saving (the player was told at start); the run still ends as a
    // failure, so that a script or launcher sees that the progress was lost.
    if (!engine.prefs().Flush() && !engine.prefs().NotSavedReason().empty()) {
        log::error("Progress was not saved to " + engine.prefs().Path() + ": " +
                   engine.prefs().NotSavedReason());
        if (status == 0) status = 1;
    }
    if (recorder) {
        // Sealed with its final state by the caller, once this game's engine is gone.
        std::string error;
        if (!recorder->Write(engine.clock().frame(), "", &error)) {
            log::error(error);
            status = 1;
        }
    }
    return status;
}

}  // namespace tb::app
