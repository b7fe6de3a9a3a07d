// The game in a web page: the same engine, scenes and frame as the desktop window, with the
// page's canvas, touch and mouse, Web Audio and local storage in place of SDL's. The page's
// script (web.js) calls the exported functions below; the main loop runs on the browser's
// animation frames.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "board/grid.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "shell/gameplay_scene.h"
#include "shell/scenes.h"
#include "tools/game_session.h"
#include "tools/sim.h"
#include "web/web_audio.h"
#include "web/web_renderer.h"

// clang-format off
EM_JS(void, tb_page_quit, (), { TB.quit(); });
// clang-format on

namespace tb::web {
namespace {

constexpr float kFrameTime = 1.f / 60.f;
// A frame that took longer (a stall, a tab in the background) advances the game by this much
// only, so that nothing jumps across the screen.
constexpr float kLongestFrame = 1.f / 20.f;
// Where the page keeps the player's progress (a key of its local storage).
constexpr const char* kStoreKey = "tangberry.prefs";

// A seed no two visits share.
uint64_t FreshSeed() {
    std::random_device device;
    const uint64_t entropy = (uint64_t{device()} << 32) ^ device();
    const auto now = static_cast<uint64_t>(emscripten_get_now() * 1000.0);
    return entropy ^ (now * 0x9e3779b97f4a7c15ull);
}

// Told once at start when the player's progress cannot be kept this visit: a banner across the
// bottom of the screen over every scene, for a few seconds.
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
            text->AddText("Progress cannot be saved\nStars and settings last until you leave");
        line.size = 0.4f;
        line.color = Color::White();
    }

    void Update(float dt) override {
        shown_ += dt;
        if (shown_ >= kShownSeconds) {
            node().Destroy();
            return;
        }
        const Camera& camera = engine().camera();
        node().localPosition = {camera.center.x, camera.center.y - camera.orthographicSize + 1.2f,
                                0};
    }

  private:
    float shown_ = 0;
};

// Frame times, for the page's test hook and the README's figures.
struct FrameStats {
    int frames = 0;
    double workMs = 0, workMaxMs = 0;  // the game's frame and the drawing calls it makes
    double intervalMs = 0;             // between animation frames
    int intervals = 0;
    double last = 0;
    std::vector<float> recentWork;  // the last few hundred, for a percentile

    void Add(double started, double ended) {
        const double work = ended - started;
        ++frames;
        workMs += work;
        workMaxMs = std::max(workMaxMs, work);
        if (last > 0) {
            intervalMs += started - last;
            ++intervals;
        }
        last = started;
        if (recentWork.size() >= 600) recentWork.erase(recentWork.begin());
        recentWork.push_back(static_cast<float>(work));
    }
    void Reset() { *this = FrameStats{}; }
};

class WebApp {
  public:
    explicit WebApp(std::optional<uint64_t> seed) {
        SessionOptions options;
        options.assetsDir = "/assets";
        options.prefsPath = kStoreKey;
        options.scene = std::string(GameConstants::LOADING_SCENE_NAME);
        options.seed = seed.value_or(FreshSeed());
        // The teaching material is on, as in the window.
        options.tutorials = GamePlayController::tutorialsEnabled;
        session_ = std::make_unique<GameSession>(options);
        Engine& engine = session_->engine();
        renderer_ = std::make_unique<WebRenderer>(engine.resources());
        engine.SetAudio(std::make_unique<WebAudio>(engine.resources()));
        engine.SetRenderer(renderer_.get());
        NotSavedNotice::ShowIfNeeded(engine);
        // Each level opened deals from a fresh seed, as in the window; with the address's seed
        // every level deals from that one, whatever was played before it.
        engine.scenes().Register(std::string(GameConstants::GAMEPLAY_SCENE_NAME),
                                 [&engine, seed](Scene& scene) {
                                     const uint64_t level = seed.value_or(FreshSeed());
                                     log::info("Level seed " + std::to_string(level));
                                     engine.random().Seed(level);
                                     BuildGamePlayScene(scene);
                                 });
        std::string error;
        if (!session_->Open(&error)) log::error("The game could not start: " + error);
    }

    ~WebApp() { session_->engine().SetRenderer(nullptr); }

    void Tick() {
        Engine& engine = session_->engine();
        if (quit_) return;
        const double now = emscripten_get_now();
        const float dt =
            last_ > 0 ? std::clamp(static_cast<float>((now - last_) / 1000.0), 0.f, kLongestFrame)
                      : kFrameTime;
        last_ = now;
        ExtendCameraToOutput(engine.camera(), CanvasWidth(), CanvasHeight());
        engine.Frame(dt);
        stats_.Add(now, emscripten_get_now());
        if (engine.QuitRequested()) Quit();
    }

    void Pointer(int phase, float x, float y, int finger) {
        Input& input = session_->engine().input();
        const Vec2 at = renderer_->CanvasToCamera({x, y});
        switch (phase) {
            case 0:
                input.PushDown(at, finger);
                break;
            case 1:
                input.PushMove(at, finger);
                break;
            case 2:
                input.PushUp(at, finger);
                break;
            default:
                input.PushCancel();
                break;
        }
    }

    void Wheel(float notches) { session_->engine().input().PushWheel(notches); }

    // The back key (Escape, the page's back button): the open screen closes what it has open;
    // with nothing to close the game ends.
    void Back() {
        if (quit_) return;
        Engine& engine = session_->engine();
        if (!HandleBackKey(engine)) engine.RequestQuit();
    }

    void Flush() { session_->engine().prefs().Flush(); }

    const std::string& Dump() {
        text_ = DumpText(*session_);
        return text_;
    }

    bool Settled() const { return session_->LevelSettled(); }

    // Where a camera-space point is on the canvas, as the page's JSON {"x":..,"y":..}.
    const std::string& Locate(std::optional<Vec2> world) {
        text_.clear();
        if (!world) return text_;
        const Vec2 canvas =
            renderer_->CameraToCanvas(session_->engine().camera().WorldToScreen(*world));
        text_ = "{\"x\":" + std::to_string(canvas.x) + ",\"y\":" + std::to_string(canvas.y) + "}";
        return text_;
    }

    std::optional<Vec2> ButtonAt(const std::string& name) {
        Scene* scene = session_->engine().scenes().Active();
        if (!scene) return std::nullopt;
        for (Button* button : PressableButtons(scene->root())) {
            if (button->buttonName != name) continue;
            const Node& node = button->node();
            const Vec2 offset = node.collider ? node.collider->offset : Vec2{0, 0};
            return node.TransformPoint(Vec3(offset)).xy();
        }
        return std::nullopt;
    }

    std::optional<Vec2> CellAt(int column, int row) {
        Grid* grid = session_->GridAt(column, row);
        if (!grid) return std::nullopt;
        return grid->node().WorldPosition().xy();
    }

    const std::string& Stats() {
        std::vector<float> sorted = stats_.recentWork;
        std::sort(sorted.begin(), sorted.end());
        const double p95 = sorted.empty() ? 0 : sorted[sorted.size() * 95 / 100];
        const auto mean = [](double sum, int n) { return n > 0 ? sum / n : 0.0; };
        text_ = "{\"frames\":" + std::to_string(stats_.frames) +
                ",\"workMs\":" + std::to_string(mean(stats_.workMs, stats_.frames)) +
                ",\"workP95Ms\":" + std::to_string(p95) +
                ",\"workMaxMs\":" + std::to_string(stats_.workMaxMs) +
                ",\"intervalMs\":" + std::to_string(mean(stats_.intervalMs, stats_.intervals)) +
                "}";
        return text_;
    }

    void ResetStats() { stats_.Reset(); }

  private:
    static int CanvasWidth() {
        return EM_ASM_INT({ return TB.canvasWidth(); });
    }
    static int CanvasHeight() {
        return EM_ASM_INT({ return TB.canvasHeight(); });
    }

    void Quit() {
        quit_ = true;
        Flush();
        emscripten_cancel_main_loop();
        tb_page_quit();
    }

    std::unique_ptr<GameSession> session_;
    std::unique_ptr<WebRenderer> renderer_;
    FrameStats stats_;
    double last_ = 0;
    bool quit_ = false;
    std::string text_;
};

// The page's one game; the exported functions below reach it.
std::unique_ptr<WebApp> app;

void Tick() {
    if (app) app->Tick();
}

}  // namespace
}  // namespace tb::web

using tb::web::app;

extern "C" {

EMSCRIPTEN_KEEPALIVE void tb_web_pointer(int phase, float x, float y, int finger) {
    if (app) app->Pointer(phase, x, y, finger);
}
EMSCRIPTEN_KEEPALIVE void tb_web_wheel(float notches) {
    if (app) app->Wheel(notches);
}
EMSCRIPTEN_KEEPALIVE void tb_web_back() {
    if (app) app->Back();
}
EMSCRIPTEN_KEEPALIVE void tb_web_flush() {
    if (app) app->Flush();
}
// The test hook: the headless driver's dump, whether the level has settled, where a button or a
// board cell is on the canvas, and the frame times.
EMSCRIPTEN_KEEPALIVE const char* tb_web_dump() {
    return app ? app->Dump().c_str() : "";
}
EMSCRIPTEN_KEEPALIVE int tb_web_settled() {
    return app && app->Settled() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* tb_web_button(const char* name) {
    return app ? app->Locate(app->ButtonAt(name)).c_str() : "";
}
EMSCRIPTEN_KEEPALIVE const char* tb_web_cell(int column, int row) {
    return app ? app->Locate(app->CellAt(column, row)).c_str() : "";
}
EMSCRIPTEN_KEEPALIVE const char* tb_web_stats() {
    return app ? app->Stats().c_str() : "";
}
EMSCRIPTEN_KEEPALIVE void tb_web_reset_stats() {
    if (app) app->ResetStats();
}

}  // extern "C"

int main(int argc, char** argv) {
    // The page passes "--seed N" from its address (?seed=N) for a game that replays exactly.
    std::optional<uint64_t> seed;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--seed") {
            char* end = nullptr;
            const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
            if (end && *end == '\0' && end != argv[i + 1]) seed = value;
        }
    app = std::make_unique<tb::web::WebApp>(seed);
    emscripten_set_main_loop(tb::web::Tick, 0, 0);
    return 0;
}
