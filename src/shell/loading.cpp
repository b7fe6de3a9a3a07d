/*
 * Carries the game from one scene to the next behind a progress bar, and builds the start-up
 * screen as well as a smaller overlay for other screens. LoadingScene asks the handler registered
 * in the static `loading` to begin a load; the handler's Update then steps from Filling to Done to
 * Activating and writes the bar's fill, which LoadingPercent reads back as text. The spinner, the
 * dots and the tweens run by themselves and know nothing of the load. The builders join the parts
 * by plain node pointers and by depth in the tree, so the nesting of overlay, frame and bar
 * matters.
 */
#include "shell/loading.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "board/game_constants.h"
#include "board/layers.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "shell/shell_ui.h"

// --- FadeAnimation ---------------------------------------------------------------------------

void FadeAnimation::SetBool(std::string_view parameter, bool value) {
    if (parameter != kIsFadeOut) return;
    // The value is kept even before the component is awake, so GetBool reports it, but the picture
    // is left alone until a later call.
    isFadeOut_ = value;
    if (!IsAwake()) return;
    tb::TweenManager& tweens = engine().tweens();
    // Stops a fade that is still running, so that it does not go on writing the alpha that the
    // lines below set or animate.
    tweens.CancelTarget(node());
    if (value) {
        // Starts from alpha 1 whatever the sprite has now; the start-up cover is built with alpha
        // 0 and would otherwise have nothing to fade. InQuad is slow at first: halfway through the
        // default 0.45 seconds the alpha is still 1 - 0.5 * 0.5 = 0.75.
        tweens.Fade(node(), 0.f, duration).SetFrom({1, 0, 0}).SetEase(tb::Ease::InQuad);
    } else if (node().sprite) {
        node().sprite->color.a = 1;
    }
}

bool FadeAnimation::GetBool(std::string_view parameter) const {
    return parameter == kIsFadeOut && isFadeOut_;
}

// --- LoadingHandler --------------------------------------------------------------------------

LoadingHandler* LoadingHandler::loading = nullptr;

void LoadingHandler::Awake() {
    // The first handler of a scene is the scene's; a second one would compete for the same
    // loads, so it removes itself.
    if (loading == nullptr || loading->node().IsDestroyed()) {
        // A handler whose node is already destroyed no longer counts, so a new scene's handler can
        // take its place before the old one's OnDestroy has run.
        loading = this;
    } else if (loading != this) {
        node().Destroy();
    }
}

void LoadingHandler::OnDestroy() {
    // A duplicate removed by Awake also ends here, and so may an old handler after a new one has
    // registered; neither may clear the pointer to the handler in use.
    if (loading == this) loading = nullptr;
}

tb::Node* LoadingHandler::Overlay() const {
    if (processbar == nullptr || processbar->parent() == nullptr) return nullptr;
    // From the bar up to its frame, then up to the overlay. Putting another node between them
    // would make HandleLoading show the wrong one.
    return processbar->parent()->parent();
}

float LoadingHandler::Fill() const {
    return processbar != nullptr && processbar->image ? processbar->image->fillAmount : 0.f;
}

void LoadingHandler::SetFill(float amount) {
    if (processbar != nullptr && processbar->image) processbar->image->fillAmount = amount;
}

void LoadingHandler::HandleLoading(std::string_view sceneName, float /*waitTime*/) {
    // From the first accepted call on, the step never returns to Idle, so this handler performs
    // one load in its life.
    if (step_ != Step::Idle) return;
    tb::log::info("HandleLoading....");
    if (tb::Node* overlay = Overlay()) overlay->SetActive(true);
    if (fade != nullptr) {
        if (auto* animation = fade->GetComponent<FadeAnimation>()) {
            // False cancels the old fade and makes the cover opaque; true then starts the new one.
            animation->SetBool(FadeAnimation::kIsFadeOut, false);
            animation->SetBool(FadeAnimation::kIsFadeOut, true);
        }
    }
    SetFill(0);
    load_ = engine().scenes().LoadSceneAsync(sceneName);
    // The step is still Idle here, so Update never touches the empty load_ and a later call may
    // try again.
    if (!load_) return;  // the scene loader has said why
    // The scene waits for the bar: it replaces this one only once the bar is full.
    load_->allowSceneActivation = false;
    elapsed_ = 0;
    step_ = Step::Filling;
}

void LoadingHandler::Update(float dt) {
    switch (step_) {
        case Step::Idle:
        case Step::Activating:
            return;
        case Step::Filling: {
            // Time counts from the accepted call, not from the start of the scene, as
            // HandleLoading resets it.
            elapsed_ += dt;
            float progress = load_->progress;
            // The bar shows the slower of the real load and a steady climb to 0.9 over
            // minimumDuration. With 2.6 seconds, a load that is ready at once still shows 0.9 *
            // 1.3 / 2.6 = 0.45 after 1.3 seconds, and passes 0.89 after about 2.57. A load slower
            // than that is shown as it is.
            if (minimumDuration > 0)
                progress = std::min(progress, 0.9f * elapsed_ / minimumDuration);
            // From 0.89 on the load counts as ready, and the bar jumps from there to full.
            if (progress < 0.89f) {
                SetFill(progress);
                return;
            }
            SetFill(1);
            tb::log::info("Done");
            step_ = Step::Done;  // one more frame with the full bar
            return;
        }
        case Step::Done:
            // Lifts the hold set in HandleLoading. The handler has nothing more to do after this
            // and waits to go away with its scene.
            load_->allowSceneActivation = true;
            step_ = Step::Activating;
            return;
    }
}

// --- LoadingScene ----------------------------------------------------------------------------

void LoadingScene::Start() {
    tb::SceneManager& scenes = engine().scenes();
    tb::Scene* open = scenes.Active();
    // In a scene with build index 1 this component starts no load.
    if (open != nullptr && scenes.BuildIndex(open->name()) == 1) return;
    // Needs the handler's Awake to have run, since that is what sets `loading`; without a handler
    // nothing is loaded.
    if (LoadingHandler::loading != nullptr) LoadingHandler::loading->HandleLoading(sceneLoading);
}

// --- LoadingEffect ---------------------------------------------------------------------------

void LoadingEffect::Update(float dt) {
    tb::Node& self = node();
    // The builders add only this component to the spinner's node, so the sprite is made on the
    // first update.
    if (!self.sprite) self.AddSprite(texture);
    self.sprite->visible = loading;
    // While hidden, the angle stands still and the turn later goes on from where it stopped.
    if (!loading) return;
    // At the default 300 degrees a second a full turn takes 1.2 seconds.
    rotAngle -= rotSpeed * dt;
    const tb::Camera& camera = engine().camera();
    // Turns pixels into world units: 100 pixels at 50 pixels per unit give a side of 2. It is
    // worked out again each frame, so the size on screen holds when the camera's scale changes.
    float side = size / camera.PixelsPerUnit();
    self.sprite->picture = texture;
    self.sprite->size = {side, side};
    // Follows the camera's centre but keeps the node's own depth.
    self.SetWorldPosition({camera.center.x, camera.center.y, self.localPosition.z});
    // Only the angle given to the node is wrapped; rotAngle itself runs on. fmod keeps the sign,
    // so -725 becomes -5.
    self.localEulerAngles.z = std::fmod(rotAngle, 360.f);
}

// --- the start-up scene ----------------------------------------------------------------------

namespace {

constexpr float kOrthographicSize = 8.f;  // 16 units tall, 9 across on a 9:16 screen
// Becomes the start-up handler's minimumDuration, which sets the pace of the bar when the load
// itself is quicker.
constexpr float kSplashSeconds = 2.6f;
constexpr float kBarY = -4.7f;

// The bar's fill as a percentage.
class LoadingPercent : public tb::Component {
  public:
    LoadingHandler* handler = nullptr;
    void Update(float) override {
        if (handler == nullptr || !node().text) return;
        // Reads the bar's fill and not the load's progress, so the number agrees with what the bar
        // shows: 0.447 gives 45%. The last value before the jump to 100% is at most 89%.
        int percent = static_cast<int>(std::lround(handler->Fill() * 100.f));
        node().text->text = std::to_string(percent) + "%";
    }
};

// "Loading", then one, two and three dots, over and over.
class LoadingDots : public tb::Component {
  public:
    float period = 0.35f;
    void Update(float dt) override {
        if (!node().text) return;
        clock_ += dt;
        // The remainder runs 0, 1, 2, 3 and starts again, 1.4 seconds a round: at 1.2 seconds 1.2
        // / 0.35 is 3.4, so three dots; at 1.5 it is 4.3, whose 4 wraps to none.
        int dots = static_cast<int>(clock_ / period) % 4;
        node().text->text = "Loading" + std::string(static_cast<size_t>(dots), '.');
    }

  private:
    float clock_ = 0;
};

tb::Node* AddSpriteNode(tb::Node& parent, const std::string& name, const std::string& picture,
                        tb::Vec3 position, tb::Vec2 size, int layer, int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = position;
    node->sortingLayer = layer;
    node->sortingOrder = order;
    node->AddSprite(picture).size = size;
    return node;
}

tb::Node* AddTextNode(tb::Node& parent, const std::string& name, const std::string& value,
                      tb::Vec3 position, float size, tb::Color color, tb::Color outline, int layer,
                      int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = position;
    node->sortingLayer = layer;
    node->sortingOrder = order;
    tb::TextRenderer& text = node->AddText(value);
    text.size = size;
    text.color = color;
    text.outline = outline;
    return node;
}

tb::ParticleEmitter& AddSparkles(tb::Node& parent, const std::string& name, tb::Vec3 position,
                                 int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = position;
    node->sortingLayer = SortingLayer::Background;
    node->sortingOrder = order;
    tb::ParticleEmitter& emitter = node->AddParticles();
    emitter.emitting = true;
    // Leaves room for both uses below: the glow has about 9 * 2.2 = 20 particles alive at once,
    // and a bubble emitter about 1.4 * 8 = 11 besides its first three.
    emitter.capacity = 48;
    return emitter;
}

// The fruit bob, spin and pulse while the bar fills.
void AnimateFruit(tb::TweenManager& tweens, tb::Node& bob, tb::Node& spin, tb::Node& pulse,
                  tb::Node& sway, tb::Node& hop) {
    // The target is a place and not an offset, so it is built from the fruit's current position;
    // place the fruit before calling this.
    tweens.MoveLocal(bob, bob.localPosition + tb::Vec3{0, 0.35f, 0}, 1.1f)
        .SetEase(tb::Ease::InOutSine)
        .SetLoops(-1, tb::LoopType::PingPong);
    tweens.MoveLocal(hop, hop.localPosition + tb::Vec3{0, 0.45f, 0}, 0.9f)
        .SetEase(tb::Ease::OutQuad)
        .SetDelay(0.35f)
        .SetLoops(-1, tb::LoopType::PingPong);
    // Each loop is one whole turn at even speed, so the jump back to the start angle cannot be
    // seen.
    tweens.Rotate(spin, {0, 0, -360}, 3.2f).SetEase(tb::Ease::Linear).SetLoops(-1);
    tweens.Scale(pulse, {1.14f, 1.14f, 1}, 0.7f)
        .SetEase(tb::Ease::InOutQuad)
        .SetLoops(-1, tb::LoopType::PingPong);
    // The swing starts at its left or right end, so going back and forth to 12 passes through
    // upright instead of leaning to one side.
    sway.localEulerAngles.z = -12;
    tweens.Rotate(sway, {0, 0, 12}, 1.3f)
        .SetEase(tb::Ease::InOutSine)
        .SetLoops(-1, tb::LoopType::PingPong);
}

// Keep the declared size equal to the number of tips: with fewer strings the remaining elements
// would be null, and a null tip cannot be made into a std::string.
constexpr std::array<const char*, 5> kTips = {
    "Tip: line up four to make a breaker!",     "Tip: a square of four launches a rocket!",
    "Tip: match five for a rainbow!",           "Tip: swap two specials for a big combo!",
    "Tip: meet two lines of three for a bomb!",
};

}  // namespace

LoadingHandler* BuildLoadingOverlay(tb::Node& parent, float halfWidth, float halfHeight) {
    tb::Node* handlerNode = parent.CreateChild("LoadingHandler");
    // The handler sits above the overlay and not inside it, so hiding the overlay does not switch
    // off the handler too.
    auto* handler = handlerNode->AddComponent<LoadingHandler>();
    tb::Node* overlay = handlerNode->CreateChild("Overlay");
    overlay->SetActive(false);
    // The dimmed screen also keeps touches off what is behind it while the next screen loads.
    tb::Node* dim =
        AddSpriteNode(*overlay, "Dim", "", {0, 0, 0},
                      ShellUi::FullScreen(halfWidth, halfHeight, 0.4f), SortingLayer::Popup, 40);
    dim->sprite->color = tb::Color{0.12f, 0.03f, 0.1f, 0.55f};
    // Takes the sprite's size so that the touch area and the dimmed area stay the same.
    dim->AddCollider(dim->sprite->size, TouchLayer::UI);
    tb::Node* spinner = overlay->CreateChild("Spinner");
    spinner->sortingLayer = SortingLayer::Popup;
    spinner->sortingOrder = 41;
    spinner->AddComponent<LoadingEffect>();
    tb::Node* frame =
        AddSpriteNode(*overlay, "BarFrame", "loading_bar_frame", {0, -halfHeight + 2.6f, 0},
                      {6.4f, 1.0f}, SortingLayer::Popup, 42);
    // Has to be a direct child of the frame, itself a direct child of the overlay, because
    // Overlay() climbs exactly two levels from here.
    tb::Node* bar = frame->CreateChild("Bar");
    bar->sortingLayer = SortingLayer::Popup;
    bar->sortingOrder = 43;
    tb::ImageRenderer& fill = bar->AddImage("loading_bar_fill");
    fill.size = {5.92f, 0.55f};
    fill.fill = tb::FillMethod::Horizontal;
    fill.fillAmount = 0;
    // `fade` and `minimumDuration` keep their defaults, so this overlay plays no fade and its bar
    // follows the load alone.
    handler->processbar = bar;
    AddTextNode(*overlay, "Label", "Loading...", {0, -halfHeight + 1.55f, 0}, 0.5f,
                tb::Color::Rgb(0xfff7e0), tb::Color::Rgb(0xa3174f), SortingLayer::Popup, 44);
    return handler;
}

void BuildLoadingScene(tb::Scene& scene) {
    tb::Engine& engine = scene.engine();
    tb::TweenManager& tweens = engine.tweens();
    // Set before HalfWidth() is read below, since the visible width follows from this height.
    scene.camera.orthographicSize = kOrthographicSize;
    scene.camera.background = tb::Color::Rgb(0xff8f5e);
    tb::Node& root = scene.root();
    const float halfW = scene.camera.HalfWidth();

    // Background, with a slowly turning burst of light behind the title.
    AddSpriteNode(root, "Background", "loading_bg", {0, 0, 0},
                  {2 * halfW + 0.2f, 2 * kOrthographicSize + 0.2f}, SortingLayer::Background, 0)
        ->AddComponent<ShellUi::CoverTheScreen>()
        ->margin = 0.2f;
    tb::Node* rays = AddSpriteNode(root, "Rays", "loading_rays", {0, 4.9f, 0}, {13.f, 13.f},
                                   SortingLayer::Background, 1);
    rays->sprite->color.a = 0.55f;
    tweens.Rotate(*rays, {0, 0, -360}, 40.f).SetEase(tb::Ease::Linear).SetLoops(-1);

    tb::ParticleEmitter& glow = AddSparkles(root, "Sparkles", {0, 4.9f, 0}, 2);
    glow.startColor = tb::Color::Rgb(0xfff6b0, 0.9f);
    glow.endColor = tb::Color::Rgb(0xffd166, 0.f);
    glow.lifeMin = 1.2f;
    glow.lifeMax = 2.2f;
    glow.speedMin = 0.6f;
    glow.speedMax = 1.8f;
    glow.sizeStart = 0.32f;
    glow.sizeEnd = 0.06f;
    glow.ratePerSecond = 9.f;
    // The three emitters sit 0.3 units below the bottom edge, at y = -8.3, so bubbles rise into
    // view instead of appearing on screen.
    for (float x : {-3.2f, 0.4f, 3.0f}) {
        tb::ParticleEmitter& bubbles =
            AddSparkles(root, "Bubbles", {x, -kOrthographicSize - 0.3f, 0}, 3);
        bubbles.startColor = tb::Color::Rgb(0xffffff, 0.45f);
        bubbles.endColor = tb::Color::Rgb(0xffe3f0, 0.f);
        bubbles.directionDegrees = 90;
        bubbles.spreadDegrees = 24;
        bubbles.lifeMin = 5.f;
        bubbles.lifeMax = 8.f;
        bubbles.speedMin = 0.8f;
        bubbles.speedMax = 1.6f;
        bubbles.sizeStart = 0.42f;
        bubbles.sizeEnd = 0.22f;
        bubbles.ratePerSecond = 1.4f;
        // The screen already has bubbles when it first shows.
        bubbles.Burst(3, engine.random());
        for (tb::Particle& p : bubbles.particles) {
            // The list also holds free slots, which have no bubble to move.
            if (!p.alive) continue;
            float lead = engine.random().Range(1.5f, 6.f);
            // Puts the bubble where steady flight would have brought it, measured from the
            // emitter: at 1.2 units a second and a lead of 4 seconds it is 4.8 units away. The age
            // gets the same lead, so its fading and shrinking match the distance.
            p.position = p.velocity * lead;
            p.age = lead;
        }
    }

    // The title on its plaque, breathing gently.
    tb::Node* title = root.CreateChild("Title");
    title->localPosition = {0, 4.9f, 0};
    // The plaque's art has room above it for the leaves and cherries.
    AddSpriteNode(*title, "Plaque", "loading_logo", {0, 0.336f, 0}, {8.4f, 4.032f},
                  SortingLayer::Background, 5);
    tb::Node* name =
        AddTextNode(*title, "Name", "Tangberry", {0, 0.12f, 0}, 1.55f, tb::Color::Rgb(0xfff7e0),
                    tb::Color::Rgb(0xa3174f), SortingLayer::Background, 6);
    // Only the lettering is scaled; the plaque and the tagline are its siblings and keep still.
    tweens.Scale(*name, {1.05f, 1.05f, 1}, 1.2f)
        .SetEase(tb::Ease::InOutSine)
        .SetLoops(-1, tb::LoopType::PingPong);
    AddTextNode(*title, "Tagline", "fruit  \xE2\x80\xA2  juice  \xE2\x80\xA2  sweets",
                {0, -1.72f, 0}, 0.42f, tb::Color::Rgb(0x7a1f3d), tb::Color{0, 0, 0, 0},
                SortingLayer::Background, 6);

    // Fruit and sweets around the spinner.
    tb::Node* fruit = root.CreateChild("Fruit");
    tb::Node* lollipop = AddSpriteNode(*fruit, "Lollipop", "loading_lollipop", {0, 1.85f, 0},
                                       {1.25f, 1.7f}, SortingLayer::Background, 10);
    tb::Node* strawberry =
        AddSpriteNode(*fruit, "Strawberry", "loading_strawberry", {-2.75f, 0.45f, 0}, {1.9f, 2.1f},
                      SortingLayer::Background, 10);
    tb::Node* orange = AddSpriteNode(*fruit, "Orange", "loading_orange", {2.75f, 0.45f, 0},
                                     {2.0f, 2.15f}, SortingLayer::Background, 10);
    tb::Node* candy = AddSpriteNode(*fruit, "Candy", "loading_candy", {-1.85f, -2.15f, 0},
                                    {2.1f, 1.25f}, SortingLayer::Background, 10);
    tb::Node* cherry = AddSpriteNode(*fruit, "Cherry", "loading_cherry", {1.85f, -2.2f, 0},
                                     {1.7f, 1.85f}, SortingLayer::Background, 10);
    // The order says which motion each fruit gets: bob, spin, pulse, sway, hop. All five
    // parameters have one type, so the compiler will not notice a swap.
    AnimateFruit(tweens, *strawberry, *candy, *cherry, *lollipop, *orange);

    // The spinner in the middle of the screen.
    tb::Node* spinner = root.CreateChild("Spinner");
    spinner->sortingLayer = SortingLayer::Background;
    spinner->sortingOrder = 12;
    spinner->AddComponent<LoadingEffect>();

    // The loading overlay: the handler, and under it the bar's frame and fill.
    tb::Node* handlerNode = root.CreateChild("LoadingHandler");
    auto* handler = handlerNode->AddComponent<LoadingHandler>();
    handler->minimumDuration = kSplashSeconds;
    // Left active, unlike the one in BuildLoadingOverlay, so the empty bar is part of the screen
    // before the load begins.
    tb::Node* overlay = handlerNode->CreateChild("Overlay");
    tb::Node* frame = AddSpriteNode(*overlay, "BarFrame", "loading_bar_frame", {0, kBarY, 0},
                                    {7.6f, 1.2f}, SortingLayer::UI, 0);
    tb::Node* bar = frame->CreateChild("Bar");
    bar->sortingLayer = SortingLayer::UI;
    bar->sortingOrder = 1;
    tb::ImageRenderer& fill = bar->AddImage("loading_bar_fill");
    fill.size = {7.04f, 0.66f};
    fill.fill = tb::FillMethod::Horizontal;
    fill.fillAmount = 0;
    handler->processbar = bar;
    // Hangs from the frame next to the bar, so it stays centred on the frame however far the bar
    // is filled.
    tb::Node* percent = AddTextNode(*frame, "Percent", "0%", {0, 0.0f, 0}, 0.5f, tb::Color::White(),
                                    tb::Color::Rgb(0x8c1d47), SortingLayer::UI, 3);
    percent->AddComponent<LoadingPercent>()->handler = handler;
    tb::Node* label =
        AddTextNode(*overlay, "Label", "Loading", {-1.05f, kBarY - 1.05f, 0}, 0.55f,
                    tb::Color::Rgb(0xfff7e0), tb::Color::Rgb(0xa3174f), SortingLayer::UI, 3);
    // With the left end fixed, the word does not shift as LoadingDots adds and removes dots.
    label->text->align = tb::TextAlign::Left;
    label->AddComponent<LoadingDots>();

    const char* tip =
        kTips[static_cast<size_t>(engine.random().Range(static_cast<int>(kTips.size())))];
    AddTextNode(*overlay, "Tip", tip, {0, -kOrthographicSize + 0.9f, 0}, 0.4f,
                tb::Color::Rgb(0xffffff, 0.92f), tb::Color::Rgb(0x7a1f3d, 0.55f), SortingLayer::UI,
                3);

    // A soft cover that fades away as the screen appears.
    tb::Node* cover =
        AddSpriteNode(root, "Fade", "", {0, 0, 0},
                      ShellUi::FullScreen(halfW, kOrthographicSize, 0.2f), SortingLayer::Popup, 50);
    // Alpha 0 keeps the cover unseen until HandleLoading makes it opaque and fades it out.
    cover->sprite->color = tb::Color::Rgb(0xfff1e0, 0.f);
    cover->AddComponent<FadeAnimation>();
    handler->fade = cover;

    tb::Node* start = root.CreateChild("LoadingScene");
    // Start reads the name just once, so it has to be in place before then.
    start->AddComponent<LoadingScene>()->sceneLoading = std::string(GameConstants::HOME_SCENE_NAME);
}
