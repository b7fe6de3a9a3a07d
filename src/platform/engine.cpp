/*
 * Builds the engine's services from the options and runs each frame through them in a fixed order.
 * Services that others need come first: resources are ready before the animation table and the
 * social client's profile path are taken from them, and the scene manager gets a reference to the
 * engine last. Game code changes state during the update steps, and drawing reads the result only
 * after purging and scene changes are done.
 */
#include "platform/engine.h"

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/routine.h"
#include "platform/skeleton.h"
#include "platform/social_client.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace tb {

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(std::make_unique<Random>(options_.seed)),
      resources_(std::make_unique<Resources>(
          options_.assetsDir.empty() ? Resources::FindAssetsDir("", nullptr) : options_.assetsDir)),
      prefs_(std::make_unique<Preferences>(options_.prefsPath)),
      audio_(std::make_unique<NullAudio>()),
      input_(std::make_unique<Input>()),
      timers_(std::make_unique<Timers>()),
      routines_(std::make_unique<Routines>()),
      tweens_(std::make_unique<TweenManager>()),
      animations_(std::make_unique<AnimationLibrary>()),
      scenes_(std::make_unique<SceneManager>(*this)) {
    animations_->LoadTable(*resources_);
    const std::filesystem::path profile = resources_->AssetsDir() / "social" / "profile.json";
    std::filesystem::path outbox;
    // With preferences in memory the outbox path stays empty. Otherwise it shares their folder:
    // "save/prefs.db" gives "save/social_outbox.jsonl", and a bare "prefs.db" gives a path
    // relative to the working directory.
    if (options_.prefsPath != ":memory:")
        outbox = std::filesystem::path(options_.prefsPath).parent_path() / "social_outbox.jsonl";
    social_ = std::make_unique<LocalSocialClient>(profile, outbox);
}

void Engine::SetSocial(std::unique_ptr<SocialClient> social) {
    if (social) social_ = std::move(social);
}

Engine::~Engine() {
    // Scenes end first: their components may still cancel tweens or timers while ending.
    scenes_.reset();
}

void Engine::SetAudio(std::unique_ptr<AudioBackend> audio) {
    // A null back end is ignored, so audio() can always dereference its pointer.
    if (audio) audio_ = std::move(audio);
}

Camera& Engine::camera() {
    Scene* scene = scenes_->Active();
    return scene ? scene->camera : fallbackCamera_;
}

void Engine::Frame(float dt) {
    clock_.Advance(dt);
    wallClock_.Tick(dt);
    input_->BeginFrame();

    scenes_->Persistent().UpdateComponents(dt);
    if (Scene* scene = scenes_->Active()) scene->UpdateComponents(dt);

    timers_->Update(dt);
    routines_->Update(dt);
    tweens_->Update(dt);
    scenes_->Persistent().UpdateParticles(dt);
    if (Scene* scene = scenes_->Active()) scene->UpdateParticles(dt);

    // Purging waits until callbacks and particles have run, so nodes destroyed by any of them are
    // gone before drawing.
    scenes_->Persistent().PurgeDestroyed();
    if (Scene* scene = scenes_->Active()) scene->PurgeDestroyed();
    scenes_->EndOfFrame();

    if (renderer_) {
        // Looked up after EndOfFrame, so a scene opened there is drawn with its own camera.
        Camera& cam = camera();
        drawList_.clear();
        if (Scene* scene = scenes_->Active()) scene->CollectDrawCommands(drawList_);
        scenes_->Persistent().CollectDrawCommands(drawList_);
        renderer_->BeginFrame(cam);
        for (const DrawCommand& command : drawList_)
            renderer_->Draw(command);
        renderer_->EndFrame();
    }
}

}  // namespace tb
