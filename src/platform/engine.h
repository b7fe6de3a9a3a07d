#pragma once
// The engine: owns the clock, the one random generator, the tweens, timers and routines, touch
// input, resources, saved preferences, audio and the scenes, and runs one frame at a time in a
// fixed order:
//
//   1. the clock advances by the frame time;
//   2. input: this frame's touch phase is taken from the queue (one phase per frame);
//   3. components: Start for new ones, then Update, persistent objects first, then the scene;
//   4. timers, routines, then tweens advance (their callbacks run here), then particles;
//   5. destroyed nodes are removed, and a pending scene change is carried out;
//   6. the scene is drawn (when a renderer is attached).
//
// The window and the headless tools run the same frames; only the renderer, the audio back end
// and where the touches come from differ.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/renderer.h"
#include "platform/scene.h"
#include "platform/wall_clock.h"

namespace tb {

class AudioBackend;
class Input;
class Preferences;
class Random;
class Resources;
class SocialClient;
class Routines;
class Timers;
class TweenManager;
class AnimationLibrary;

struct EngineOptions {
    std::filesystem::path assetsDir;  // empty: found the usual way
    std::string prefsPath = ":memory:";
    uint64_t seed = 1;
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void Frame(float dt);

    Clock& clock() { return clock_; }
    // The date and time of day; it moves with every frame once it has been set.
    WallClock& wallClock() { return wallClock_; }
    Random& random() { return *random_; }
    TweenManager& tweens() { return *tweens_; }
    Timers& timers() { return *timers_; }
    Routines& routines() { return *routines_; }
    Input& input() { return *input_; }
    Resources& resources() { return *resources_; }
    Preferences& prefs() { return *prefs_; }
    AudioBackend& audio() { return *audio_; }
    // The social stand-in reads "social/profile.json" in the assets and writes its outbox,
    // "social_outbox.jsonl", beside the preferences file (none kept when they are in memory).
    SocialClient& social() { return *social_; }
    AnimationLibrary& animations() { return *animations_; }
    SceneManager& scenes() { return *scenes_; }
    const EngineOptions& options() const { return options_; }

    void SetAudio(std::unique_ptr<AudioBackend> audio);
    void SetSocial(std::unique_ptr<SocialClient> social);
    void SetRenderer(Renderer* renderer) { renderer_ = renderer; }
    // The camera of the open scene (a default one when none is open).
    Camera& camera();

    // The back key or closing the window asks to quit; the front end ends its loop.
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

  private:
    EngineOptions options_;
    Clock clock_;
    WallClock wallClock_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Preferences> prefs_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<SocialClient> social_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Timers> timers_;
    std::unique_ptr<Routines> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<AnimationLibrary> animations_;
    std::unique_ptr<SceneManager> scenes_;
    Renderer* renderer_ = nullptr;
    Camera fallbackCamera_;
    std::vector<DrawCommand> drawList_;
    bool quitRequested_ = false;
};

}  // namespace tb
