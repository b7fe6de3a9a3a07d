/*
 * Builds the home screen as a node tree and carries out its main action, opening the level select
 * scene. BuildHomeScene creates the HomeController first, then gives it the backdrop and the
 * decorations, which Start() scales by the screen's aspect. The Play button calls back into
 * HandlePlay(), which shows the loading overlay and asks the loading handler for the next scene.
 * The overlay is built last, under the scene's own root, so the controller's pointer to it is
 * filled in at the very end.
 */
#include "shell/home.h"

#include <cmath>

#include "board/game_constants.h"
#include "board/layers.h"
#include "modes/popup_game.h"
#include "platform/engine.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/level_map.h"
#include "shell/loading.h"
#include "shell/shell_ui.h"
#include "shell/social.h"
#include "shell/sound_controller.h"

float HomeController::BackgroundScale(float aspect) {
    // Rounded to two decimals, halves to even (the default rounding mode).
    const float raw = (aspect - 0.5625f) * 1.2f;
    // An aspect of 0.4615 gives a raw value of about -0.1212, or -12.12 hundredths, which rounds
    // to -12 and returns 0.88.
    return static_cast<float>(std::nearbyint(static_cast<double>(raw) * 100.0) / 100.0) + 1.f;
}

void HomeController::Start() {
    // Without bg nothing is scaled, not even bg3. Both get the same factor, so the decorations
    // keep their place against the backdrop.
    if (!bg) return;
    const float s = BackgroundScale(engine().camera().Aspect());
    bg->localScale = {s, s, 1};
    if (bg3) bg3->localScale = {s, s, 1};
}

void HomeController::HandlePlay() {
    if (SoundController::sound) SoundController::sound->Click();
    // A tap while a load is running still clicks but goes no further, so HandleLoading() is not
    // called again on top of it.
    if (LoadingHandler::loading && LoadingHandler::loading->IsLoading()) return;
    if (loading) loading->SetActive(true);
    if (LoadingHandler::loading)
        LoadingHandler::loading->HandleLoading(GameConstants::LEVEL_SELECT_SCENE_NAME, 0.2f);
}

namespace {

constexpr float kOrthographicSize = 8.f;

// The backdrop: the candy-pink sky, the turning light behind the title and rising bubbles.
tb::Node* BuildHomeBackdrop(tb::Node& root, float halfW) {
    tb::Node* bg = root.CreateChild("Background");
    tb::Node* sky = ShellUi::Sprite(*bg, "Sky", "home_bg", {0, 0, 0},
                                    {2 * halfW + 0.3f, 2 * kOrthographicSize + 0.3f},
                                    SortingLayer::Background, 0);
    // Reaches every edge of a tall screen, even while the backdrop is scaled to the screen.
    sky->AddComponent<ShellUi::CoverTheScreen>();
    return bg;
}

// The decorations: light rays, the title plaque, and the fruit around the Play button.
tb::Node* BuildHomeDecor(tb::Node& root, tb::TweenManager& tweens) {
    tb::Node* decor = root.CreateChild("Decor");
    tb::Node* rays = ShellUi::Sprite(*decor, "Rays", "loading_rays", {0, 3.9f, 0}, {14.f, 14.f},
                                     SortingLayer::Background, 1);
    rays->sprite->color.a = 0.5f;
    // The linear ease keeps the turn at one speed; a curved one would change pace at the seam of
    // each 40-second round.
    tweens.Rotate(*rays, {0, 0, -360}, 40.f).SetEase(tb::Ease::Linear).SetLoops(-1);

    tb::Node* title = decor->CreateChild("Title");
    title->localPosition = {0, 4.1f, 0};
    ShellUi::Sprite(*title, "Plaque", "loading_logo", {0, 0.336f, 0}, {8.4f, 4.032f},
                    SortingLayer::Background, 5);
    // The name hangs from the title, not from the plaque, and is the only part tweened, so plaque
    // and tagline hold still while it swells by 5 percent and back.
    tb::Node* name =
        ShellUi::Text(*title, "Name", "Tangberry", {0, 0.12f, 0}, 1.55f, SortingLayer::Background,
                      6, tb::Color::Rgb(0xfff7e0), tb::Color::Rgb(0xa3174f));
    tweens.Scale(*name, {1.05f, 1.05f, 1}, 1.2f)
        .SetEase(tb::Ease::InOutSine)
        .SetLoops(-1, tb::LoopType::PingPong);
    ShellUi::Text(*title, "Tagline", "fruit  \xE2\x80\xA2  juice  \xE2\x80\xA2  sweets",
                  {0, -1.72f, 0}, 0.42f, SortingLayer::Background, 6, tb::Color::Rgb(0x7a1f3d),
                  tb::Color{0, 0, 0, 0});

    struct Fruit {
        const char* name;
        const char* picture;
        tb::Vec3 at;
        tb::Vec2 size;
        // How far the fruit rises above its place: the strawberry moves between y -0.6 and -0.3.
        float bob;
    };
    const Fruit fruit[] = {
        {"Strawberry", "loading_strawberry", {-3.0f, -0.6f, 0}, {1.9f, 2.1f}, 0.30f},
        {"Orange", "loading_orange", {3.0f, -0.4f, 0}, {2.0f, 2.15f}, 0.36f},
        {"Candy", "loading_candy", {-2.6f, -5.3f, 0}, {2.1f, 1.25f}, 0.24f},
        {"Cherry", "loading_cherry", {2.7f, -5.4f, 0}, {1.7f, 1.85f}, 0.28f},
        {"Lollipop", "loading_lollipop", {0, 0.9f, 0}, {1.25f, 1.7f}, 0.22f},
    };
    float delay = 0;
    for (const Fruit& f : fruit) {
        tb::Node* node =
            ShellUi::Sprite(*decor, f.name, f.picture, f.at, f.size, SortingLayer::Background, 8);
        tweens.MoveLocal(*node, f.at + tb::Vec3{0, f.bob, 0}, 1.2f)
            .SetEase(tb::Ease::InOutSine)
            .SetDelay(delay)
            .SetLoops(-1, tb::LoopType::PingPong);
        // Staggers the starts at 0, 0.23, 0.46, 0.69 and 0.92 seconds, all within the first
        // 1.2-second move, so the pieces don't bob in step.
        delay += 0.23f;
    }

    tb::Node* sparkles = decor->CreateChild("Sparkles");
    sparkles->localPosition = {0, 3.9f, 0};
    sparkles->sortingLayer = SortingLayer::Background;
    sparkles->sortingOrder = 2;
    tb::ParticleEmitter& glow = sparkles->AddParticles();
    glow.emitting = true;
    // At 8 particles a second, each living at most 2.2 seconds, about 18 exist at once, well under
    // this limit. Check it again when raising the rate or the lifetime.
    glow.capacity = 40;
    glow.startColor = tb::Color::Rgb(0xfff6b0, 0.9f);
    glow.endColor = tb::Color::Rgb(0xffd166, 0.f);
    glow.lifeMin = 1.2f;
    glow.lifeMax = 2.2f;
    glow.speedMin = 0.6f;
    glow.speedMax = 1.8f;
    glow.sizeStart = 0.3f;
    glow.sizeEnd = 0.06f;
    glow.ratePerSecond = 8.f;
    return decor;
}

// The click callback holds home by reference, so the controller must live as long as the button;
// both belong to the HomeRoot tree. The pulse scales the button's node and with it the label, its
// child.
void BuildPlayButton(tb::Node& root, HomeController& home, tb::TweenManager& tweens) {
    tb::Button* play = ShellUi::MakeButton(root, "play", "button_play", {0, -2.6f, 0}, {5.2f, 2.0f},
                                           SortingLayer::UI, 2, [&home] { home.HandlePlay(); });
    ShellUi::Text(play->node(), "Label", "PLAY", {0.35f, 0.02f, 0}, 0.95f, SortingLayer::UI, 3,
                  tb::Color::White(), tb::Color::Rgb(0x145a14));
    tweens.Scale(play->node(), {1.06f, 1.06f, 1}, 0.8f)
        .SetEase(tb::Ease::InOutSine)
        .SetLoops(-1, tb::LoopType::PingPong);
}

}  // namespace

void BuildHomeScene(tb::Scene& scene) {
    scene.camera.orthographicSize = kOrthographicSize;
    scene.camera.background = tb::Color::Rgb(0xf7a8c4);
    tb::TweenManager& tweens = scene.engine().tweens();
    const float halfW = scene.camera.HalfWidth();

    // The tree is filled while still detached and owned here. The raw home pointer stays good
    // after the move into the scene, since only ownership changes hands, but root itself is null
    // from then on.
    auto root = std::make_unique<tb::Node>("HomeRoot");
    auto* home = root->AddComponent<HomeController>();
    root->AddComponent<UiTouch>();
    home->bg = BuildHomeBackdrop(*root, halfW);
    home->bg3 = BuildHomeDecor(*root, tweens);
    BuildPlayButton(*root, *home, tweens);
    BuildLoginButton(*root, "login", {0, -5.0f, 0}, SortingLayer::UI, 2);

    ShellUi::Slot(*root, "SideButtonSlot", {-halfW + 0.9f, kOrthographicSize - 0.9f, 0},
                  SortingLayer::UI);
    ShellUi::Slot(*root, "Panels", {0, 0, 0}, SortingLayer::Popup);
    scene.root().AddChild(std::move(root));

    LoadingHandler* handler = BuildLoadingOverlay(scene.root(), halfW, kOrthographicSize);
    // HandlePlay() reads this field at the tap, not when the button is made, so it can be set
    // after the callback was created.
    home->loading = handler->Overlay();
}
