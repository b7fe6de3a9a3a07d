#pragma once
// Moving between scenes behind a progress bar: the loading handler of each scene, the start-up
// scene's component that loads the home screen, the spinner, and the start-up scene itself.
#include <memory>
#include <string>
#include <string_view>

#include "platform/node.h"

namespace tb {
class Scene;
struct SceneLoad;
}  // namespace tb

// A full-screen cover that fades away. Its one parameter "isFadeOut": set to false the cover is
// shown at once, set to true it fades out over `duration` seconds; false then true replays it.
class FadeAnimation : public tb::CloneableComponent<FadeAnimation> {
  public:
    static constexpr std::string_view kIsFadeOut = "isFadeOut";

    float duration = 0.45f;

    // Sets a parameter of the animation; unknown names are ignored.
    void SetBool(std::string_view parameter, bool value);
    bool GetBool(std::string_view parameter) const;

  private:
    bool isFadeOut_ = false;
};

// Opens the next scene in the background while the progress bar fills. One per scene; the
// handler of the open scene is reached through `loading`.
class LoadingHandler : public tb::Component {
  public:
    static LoadingHandler* loading;

    tb::Node* fade = nullptr;  // has a FadeAnimation, or is left empty
    tb::Node* processbar =
        nullptr;  // its image's fill amount is the bar; two levels up is the overlay
    // The bar takes at least this long to fill, however soon the scene is ready (a splash
    // screen that would otherwise only flash). 0: the bar follows the load alone.
    float minimumDuration = 0;

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // Shows the overlay, restarts the fade and opens `sceneName` in the background; the bar
    // follows the load's progress, then fills, "Done" is logged and, a frame later, the scene
    // replaces this one. `waitTime` is not used. A call while a load is under way is ignored.
    void HandleLoading(std::string_view sceneName, float waitTime = 0);

    bool IsLoading() const { return step_ != Step::Idle; }
    // The object two levels above the progress bar, or nullptr.
    tb::Node* Overlay() const;
    // The bar's fill amount (0 when there is no bar).
    float Fill() const;

  private:
    enum class Step { Idle, Filling, Done, Activating };
    void SetFill(float amount);

    std::shared_ptr<tb::SceneLoad> load_;
    Step step_ = Step::Idle;
    float elapsed_ = 0;
};

// The start-up scene's component: loads the home screen when the scene starts.
class LoadingScene : public tb::Component {
  public:
    std::string sceneLoading = "Home";
    float delayTime = 1;  // not used

    void Start() override;
};

// The spinner: a `size` x `size` pixel picture in the centre of the screen, turning at
// `rotSpeed` degrees a second while `loading` is true. Its node's sprite is the picture; the
// node should hang from the scene's root so that its pixel size is not scaled.
class LoadingEffect : public tb::Component {
  public:
    bool loading = true;
    std::string texture = "loading_spinner";
    float size = 100;
    float rotAngle = 0;
    float rotSpeed = 300;

    void Update(float dt) override;
};

// The loading overlay of the home screen and the map: a dimmed screen with the spinner and the
// progress bar, hidden until a load starts, and its handler. Hangs from `parent` (the scene's
// root, so that the spinner's pixel size is kept); returns the handler.
LoadingHandler* BuildLoadingOverlay(tb::Node& parent, float halfWidth, float halfHeight);

// Builds the start-up scene: background, title, tweened fruit, the progress bar and spinner.
void BuildLoadingScene(tb::Scene& scene);
