/*
 * Builds the level map from the map file and saved progress, then carries a tap on a level through
 * the popup to the loading of the gameplay scene. SizeScroll::Start stacks the backgrounds first,
 * because the buttons are found inside them and the opening scroll position needs both. MapScroll
 * sorts touches into drags and presses; a level press reaches ClickItem::Click, which fills the
 * one popup that the buttons share and reports back to SizeScroll. The popup, leaving and covered
 * states held there decide, through RefreshLevelButtons, what can be pressed or scrolled.
 */
#include "shell/level_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/game_constants.h"
#include "board/layers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/loading.h"
#include "shell/preplay_popup.h"
#include "shell/saved_progress.h"
#include "shell/sound_controller.h"

namespace {

void PlayClick() {
    if (SoundController::sound) SoundController::sound->Click();
}

void SetShown(tb::Node* node, bool on) {
    if (node) node->SetActive(on);
}

// The button or switch a touched node belongs to (its own, or its nearest ancestor's).
tb::Node* PressableOf(tb::Node* node) {
    for (; node; node = node->parent())
        if (node->GetComponent<tb::Button>() || node->GetComponent<tb::Toggle>()) return node;
    return nullptr;
}

void PressNode(tb::Node* node) {
    if (!node) return;
    if (auto* button = node->GetComponent<tb::Button>())
        button->Press();
    else if (auto* toggle = node->GetComponent<tb::Toggle>())
        toggle->Press();
}

// The full-screen panel behind the popup: "image enabled" means it is drawn and takes the
// touches that would otherwise reach the map.
void SetPanelImage(tb::Node* panel, bool enabled) {
    // The node is active after either call; only its drawing and its touch blocking follow the
    // flag.
    if (!panel) return;
    panel->SetActive(true);
    if (panel->sprite) panel->sprite->visible = enabled;
    if (panel->collider) panel->collider->enabled = enabled;
}

// The first node called `name` in the tree (breadth first) that has a child `child`.
tb::Node* FindUnder(tb::Node& root, std::string_view name, std::string_view child) {
    std::vector<tb::Node*> queue = {&root};
    // The queue grows while it is read, so the loop goes by index: an iterator would not survive a
    // push_back that reallocates. A node with the right name but no such child does not end the
    // search.
    for (size_t i = 0; i < queue.size(); ++i) {
        tb::Node* node = queue[i];
        if (node->name() == name)
            if (tb::Node* found = node->Find(child)) return found;
        for (const auto& c : node->children())
            queue.push_back(c.get());
    }
    return nullptr;
}

struct ModeLook {
    std::string_view mode;
    std::string_view goalLine;
};

// ClickItem::ChangeMode reads its icon list with the same index, so the order of these rows must
// match that list.
constexpr ModeLook kModeLooks[] = {
    {"order_fulfillment", "Complete Order!"},
    {"boss_battle", "Splat the Boss!"},
    {"clear_juice", "Clear all the Crackers!"},
    {"popsicle", "Find all the popsicles!"},
};

}  // namespace

// --- PulseAnimation -------------------------------------------------------------------------

void PulseAnimation::SetPlaying(bool on) {
    // A second start must not get past here: it would record a scale from the middle of a swing as
    // the resting one, and the node would not return to its true size.
    if (on == playing_) return;
    if (on) {
        rest_ = node().localScale;
        clock_ = 0;
    } else {
        node().localScale = rest_;
    }
    playing_ = on;
}

void PulseAnimation::Update(float dt) {
    if (!playing_ || period <= 0) return;
    // Wrapping the clock keeps it below one period, so the sine does not lose precision however
    // long the pulse runs.
    clock_ = std::fmod(clock_ + dt, period);
    // With amplitude 0.08 and period 1 the factor is 1.08 at 0.25 s, 1 at 0.5 s and 0.92 at 0.75
    // s.
    const float swing =
        1.f + amplitude * std::sin(2.f * std::numbers::pi_v<float> * clock_ / period);
    node().localScale = {rest_.x * swing, rest_.y * swing, rest_.z};
}

// --- MapScroll ------------------------------------------------------------------------------

float MapScroll::Position() const {
    return content ? content->localPosition.y : 0.f;
}

std::pair<float, float> MapScroll::Extent() const {
    float low = std::min(minY, maxY), high = maxY;
    const tb::Scene* scene = node().scene();
    // Example: with a camera half height of 10 against a layout of 8, extra is 2 and a range of
    // -32 to 0 shrinks to -30 to -2. A single background has the range 0 to 0, which would cross
    // over to 2 and -2, so both ends become 0.
    const float extra = scene ? scene->camera.orthographicSize - layoutHalfHeight : 0.f;
    if (extra > 0) {
        low += extra;
        high -= extra;
        // A map too short to fill a tall screen stays in the middle of its extent.
        if (low > high) low = high = (low + high) / 2;
    }
    return {low, high};
}

// The extent comes from minY and maxY, so BuildBackgrounds has to set those before the opening
// position is chosen.
void MapScroll::SetPosition(float y) {
    velocity_ = 0;
    const auto [low, high] = Extent();
    if (content) content->localPosition.y = std::clamp(y, low, high);
}

void MapScroll::Update(float dt) {
    tb::Scene* scene = node().scene();
    if (!scene || !content) return;
    tb::Input& input = engine().input();
    const auto [low, high] = Extent();
    auto moveBy = [&, low = low, high = high](float dy) {
        content->localPosition.y = std::clamp(content->localPosition.y + dy, low, high);
    };
    // The screen's shape can change under the map (a window resized).
    moveBy(0);

    if (scrollable && input.Wheel() != 0) {
        velocity_ = 0;
        // Turning the wheel away from the player brings the levels above into view.
        moveBy(-input.Wheel() * wheelStep);
    }

    if (!input.HasTouch()) {
        pressed_ = nullptr;
        dragging_ = false;
        // The decay factor is an exponential of dt, so the glide slows at the same rate whatever
        // the frame rate. Clearing the speed at an end stops the content from pressing on against
        // the clamp.
        if (scrollable && velocity_ != 0) {
            moveBy(velocity_ * dt);
            // The glide eases off over about a third of a second, and stops at either end.
            velocity_ *= std::exp(-3.f * dt);
            const float y = content->localPosition.y;
            if (std::abs(velocity_) < 0.05f || y <= low || y >= high) velocity_ = 0;
        }
        return;
    }
    const tb::Touch touch = input.GetTouch(0);
    const tb::Vec2 world = tb::ScreenToWorld(scene->camera, touch.position);
    switch (touch.phase) {
        case tb::TouchPhase::Began:
            velocity_ = 0;
            dragging_ = false;
            startScreen_ = touch.position;
            lastWorldY_ = world.y;
            // The node under the finger is remembered here and compared on release. This happens
            // even when scrolling is off, because the popup's buttons are pressed through the same
            // path.
            pressed_ =
                PressableOf(tb::HitTest(scene->root(), world, TouchLayer::Mask(TouchLayer::UI)));
            return;
        case tb::TouchPhase::Moved:
        case tb::TouchPhase::Stationary: {
            if (!scrollable) return;
            // Only vertical travel counts, measured from where the touch began: with the default
            // of 14 pixels, 13 is still a tap and a sideways slide does not start a drag.
            if (!dragging_ && std::abs(touch.position.y - startScreen_.y) >= dragThresholdPixels) {
                dragging_ = true;
                pressed_ = nullptr;  // a drag presses nothing
            }
            if (dragging_) {
                // lastWorldY_ is also updated below the threshold, so the first step of a drag is
                // one frame's movement and the content does not jump by the distance already
                // travelled.
                const float dy = world.y - lastWorldY_;
                moveBy(dy);
                if (dt > 0) velocity_ = dy / dt;
                // A finger that rests before it lifts leaves no speed behind, so the map stays
                // where it was put.
                if (touch.phase == tb::TouchPhase::Stationary) velocity_ = 0;
            }
            lastWorldY_ = world.y;
            return;
        }
        case tb::TouchPhase::Ended: {
            // A press needs the touch to begin and end on the same button or switch. After a drag,
            // velocity_ is left alone here so that the glide can take over once the touch is gone.
            if (!dragging_) {
                tb::Node* hit = PressableOf(
                    tb::HitTest(scene->root(), world, TouchLayer::Mask(TouchLayer::UI)));
                if (hit && hit == pressed_) PressNode(hit);
            }
            pressed_ = nullptr;
            dragging_ = false;
            return;
        }
        // Unlike a normal release, a cancelled touch also drops the speed, so no glide follows.
        case tb::TouchPhase::Canceled:
            pressed_ = nullptr;
            dragging_ = false;
            velocity_ = 0;
            return;
    }
}

// --- ClickItem ------------------------------------------------------------------------------

void ClickItem::Awake() {
    // The star pointers are null until FillButtons assigns them, and SetShown ignores null; that
    // is why FillButtons calls this itself after setting them.
    SetShown(star1, false);
    SetShown(star2, false);
    SetShown(star3, false);
}

void ClickItem::Start() {
    // The saved stars are looked up by the number in the button's text, so FillButtons must have
    // written that text before this runs.
    ShowStar(SavedKeys::ReadInt(engine().prefs(), SavedKeys::NumberStar(Level())));
    if (tb::Scene* scene = node().scene()) panel1 = FindUnder(scene->root(), "Canvas", "Panel");
}

int ClickItem::Level() const {
    if (!solevel) return 0;
    // std::stoi throws on text that does not start with a number or is too large. Both then give
    // 0, a level that IsOpen refuses.
    try {
        return std::stoi(solevel->text);
    } catch (...) {
        return 0;
    }
}

PulseAnimation* ClickItem::ButtonPulse() const {
    // The marker hangs directly under the level button, so its parent is the node that carries the
    // button's own pulse.
    tb::Node* holder = badge ? badge->parent() : nullptr;
    return holder ? holder->GetComponent<PulseAnimation>() : nullptr;
}

// One to three stars mean the level has been won, so the pulse stops. Any other count leaves the
// button bare unless it is the next level: with level 4 the highest won, only level 5 gets the
// marker.
void ClickItem::ShowStar(int n) {
    SetShown(badge, false);
    if (n >= 1 && n <= 3) {
        SetShown(star1, true);
        SetShown(star2, n >= 2);
        SetShown(star3, n >= 3);
        if (PulseAnimation* pulse = ButtonPulse()) pulse->SetPlaying(false);
        return;
    }
    if (Level() == SavedProgress::HighestLevelWon(engine().prefs()) + 1) showBadge();
}

void ClickItem::showBadge() {
    if (!badge) return;
    badge->SetActive(true);
    if (effect) effect->color.a = 0.5f;
    if (PulseAnimation* pulse = ButtonPulse()) pulse->SetPlaying(true);
    if (animEff) animEff->SetPlaying(true);
}

// Each star is set either way, not just switched on, because the popup is reused and may still
// show the stars of another level.
void ClickItem::ShowP_Star(int n) {
    SetShown(P_star1, n >= 1);
    SetShown(P_star2, n >= 2);
    SetShown(P_star3, n >= 3);
}

void ClickItem::ChangeMode(const std::string& mode) {
    Contance::MODE = mode;
    // The pictures follow the row order of kModeLooks, as one index picks both the icon and the
    // goal line.
    const std::string* icons[] = {&order_fulfillment, &boss_battle, &clear_juice, &popsicle};
    for (size_t i = 0; i < std::size(kModeLooks); ++i) {
        if (kModeLooks[i].mode != mode) continue;
        if (icon_mode) icon_mode->picture = *icons[i];
        if (goal) goal->text = std::string(kModeLooks[i].goalLine);
        return;
    }
}

void ClickItem::Click() {
    const int L = Level();
    // Level 0, locked levels and a popup that is already up all end here, before any shared state
    // is touched.
    if (!sizeScroll || !sizeScroll->IsOpen(L) || sizeScroll->PopupShowing()) return;
    tb::Preferences& prefs = engine().prefs();
    PlayClick();
    Contance::NUMBER_LEVEL = L;
    // The win popup's title shows this number; a level played before must not leave its own.
    Contance::CURRENT_LEVEL = L;
    // From here on the shared popup is filled in for this level: stars, title, then mode icon and
    // goal line.
    SetShown(bg, true);
    ShowP_Star(SavedKeys::ReadInt(prefs, SavedKeys::NumberStar(L)));
    if (title) title->text = std::to_string(L);
    std::string mode = SavedKeys::ReadText(prefs, SavedKeys::ModeLevel(L));
    // With every level opened for testing nothing was saved: the map file has the mode.
    if (mode.empty() && L >= 1 && L <= static_cast<int>(sizeScroll->Map().levels.size()))
        mode = sizeScroll->Map().levels[static_cast<size_t>(L - 1)].mode;
    ChangeMode(mode);
    SetPanelImage(panel1, true);
    if (forground) {
        // The dialog may still be moving from an earlier slide. That move is dropped first, so
        // that two tweens do not pull on the same node, and the dialog starts again from above the
        // screen.
        engine().tweens().CancelTarget(*forground);
        forground->localPosition = {0, SizeScroll::kDialogOffY, 0};
        engine()
            .tweens()
            .MoveLocal(*forground, {0, 0, 0}, SizeScroll::kDialogInTime)
            .SetEase(tb::Ease::OutBack);
    }
    // Reported last, once the popup is filled in: this locks the level buttons and the scrolling
    // and enables the popup's own buttons.
    sizeScroll->PopupOpened(L);
}

// --- SizeScroll -----------------------------------------------------------------------------

void SizeScroll::Click() {
    PlayClick();
}

std::optional<int> SizeScroll::PopupShowing() const {
    // While the dialog slides away there is no showing popup, so Btn_Play, Btn_Exit and BackKey
    // ignore further presses and neither slide can be started twice.
    if (popupClosing_ || leaving_) return std::nullopt;
    return popupLevel_;
}

bool SizeScroll::IsOpen(int L) const {
    // maxLevel is 0 when the map file could not be read, so no level opens then, not even with
    // openAllLevels.
    if (L < 1 || L > maxLevel) return false;
    return openAllLevels || SavedProgress::CanOpen(engine().prefs(), L);
}

ClickItem* SizeScroll::ButtonOf(int L) const {
    // ItemAdd also holds the hidden slots past the last level. FillButtons gives those no
    // ClickItem, so the result can be null for an index within the list.
    if (L < 1 || L > static_cast<int>(ItemAdd.size())) return nullptr;
    return ItemAdd[static_cast<size_t>(L - 1)]->GetComponent<ClickItem>();
}

void SizeScroll::PopupOpened(int L) {
    popupLevel_ = L;
    popupClosing_ = false;
    RefreshLevelButtons();
}

// The test uses popupLevel_ and not PopupShowing, so the map stays locked during the closing slide
// as well, until SetActive clears the level. The popup's buttons use PopupShowing and go dead as
// soon as a slide away begins.
void SizeScroll::RefreshLevelButtons() {
    // Level buttons take presses only while no popup covers the map, and only when open.
    const bool free = !popupLevel_ && !leaving_ && !covered_;
    for (size_t k = 0; k < ItemAdd.size(); ++k)
        if (auto* button = ItemAdd[k]->GetComponent<tb::Button>())
            button->interactable = free && IsOpen(static_cast<int>(k) + 1);
    if (scrollRect) scrollRect->scrollable = free;
    if (PopupLevel) {
        const bool up = PopupShowing().has_value();
        std::vector<tb::Node*> stack = {PopupLevel};
        while (!stack.empty()) {
            tb::Node* n = stack.back();
            stack.pop_back();
            if (auto* button = n->GetComponent<tb::Button>()) button->interactable = up;
            for (const auto& child : n->children())
                stack.push_back(child.get());
        }
    }
}

void SizeScroll::ShowNotice(const std::string& message) {
    tb::log::error("The level map could not be read: " + message);
    if (notice) {
        notice->text = "The level map could not be read.\n" + message;
        notice->visible = true;
    }
}

// Each start of the scene resets the popup and leaving states, so nothing from an earlier visit
// keeps the buttons locked.
void SizeScroll::Start() {
    tb::Preferences& prefs = engine().prefs();
    isload = false;
    leaving_ = false;
    popupLevel_.reset();
    popupClosing_ = false;

    // The popup object is up from the start; its dialog waits above the screen.
    SetShown(PopupLevel, true);
    if (forground) forground->localPosition = {0, kDialogOffY, 0};
    if (panel1) panel1->SetActive(false);
    SetShown(loading, false);

    // Until a level is tapped, this number is the highest level won, which is also the zero-based
    // index of the next level. FillButtons and ScrollToNextLevel rely on that; ClickItem::Click
    // later overwrites it with the tapped level.
    Contance::NUMBER_LEVEL = SavedProgress::HighestLevelWon(prefs);
    level = Contance::NUMBER_LEVEL + 1;
    ZorbDebug::LogDebug("NUMBER_LEVEL" + std::to_string(Contance::NUMBER_LEVEL));
    if (level == 0) level = 1;

    std::optional<std::string> text = engine().resources().LoadText(json);
    std::optional<MapFile> parsed;
    if (!text) {
        loadError_ = "the map file \"" + json + ".json\" is missing or cannot be read";
    } else {
        parsed = ParseMapFile(*text, &loadError_);
    }
    // On failure the map is emptied and the scene still comes up, with the notice in place of the
    // buttons.
    if (!parsed) {
        ShowNotice(loadError_);
        map_ = {};
        maxLevel = 0;
    } else {
        loadError_.clear();
        map_ = std::move(*parsed);
        maxLevel = static_cast<int>(map_.levels.size());
        // Level 1 opens once the map has been seen; every other level opens by winning the one
        // before it. With every level opened for testing, nothing is written.
        if (!openAllLevels) prefs.SetString(SavedKeys::Level(0), SavedKeys::kFinish);
        // The order matters: FillButtons walks the backgrounds made here, and ScrollToNextLevel
        // looks up a button that FillButtons has listed.
        BuildBackgrounds();
        FillButtons();
        ScrollToNextLevel();
    }

    // An empty sound setting marks a first run. Sound and music are then switched on together and
    // saved at once; an existing choice is left alone.
    if (SavedKeys::ReadText(prefs, SavedKeys::kSound).empty()) {
        prefs.SetString(SavedKeys::kSound, SavedKeys::kOn);
        prefs.SetString(SavedKeys::kMusic, SavedKeys::kOn);
        prefs.Flush();
    }
    // Runs after FillButtons because the new buttons get their pressable state here, and on the
    // failure path too.
    RefreshLevelButtons();
}

void SizeScroll::BuildBackgrounds() {
    if (!rt || !itemBG1) return;
    // 20 levels give 20 / 9 + 1 = 3 backgrounds. 18 levels also give 3, and the top one then holds
    // no level.
    count = maxLevel / 9 + 1;
    // The content holds the backgrounds only, bottom one last; each sits one height above the
    // one before it.
    tb::Node* bottom = rt->AddChild(itemBG1->Clone());
    bottom->SetActive(true);
    bottom->localPosition = {0, 0, 0};
    show_Goal = bottom;
    // The templates repeat when the map outgrows them. Counting starts at 1, so itemBG[0] is first
    // used only after the rest of the list.
    if (maxLevel >= 9 && !itemBG.empty()) {
        // Each later background goes in as the first child, so they read top to bottom.
        for (int i = 1; i <= count - 1; ++i) {
            tb::Node* templ = itemBG[static_cast<size_t>(i) % itemBG.size()];
            if (!templ) continue;
            std::unique_ptr<tb::Node> copy = templ->Clone();
            copy->SetActive(true);
            copy->localPosition = {0, i * kBackgroundHeight, 0};
            copy->SetName(copy->name() + "_" + std::to_string(i));
            // AddChild takes ownership and adds at the end, so the existing children are detached,
            // the copy goes in, and they follow in their old order. Detaching does not destroy
            // them, so pointers such as show_Goal stay valid.
            std::vector<std::unique_ptr<tb::Node>> below;
            while (rt->ChildCount() > 0)
                below.push_back(rt->Child(0)->Detach());
            tb::Node* added = rt->AddChild(std::move(copy));
            for (auto& node : below)
                rt->AddChild(std::move(node));
            if (i == count - 1) show_Goal = added;
        }
    }
    if (scrollRect) {
        scrollRect->maxY = 0;
        // With 3 backgrounds the lowest position is -(3 - 1) * 16 = -32, which brings the third
        // one down to where the first began.
        scrollRect->minY = -(count - 1) * kBackgroundHeight;
    }
}

void SizeScroll::FillButtons() {
    if (!rt) return;
    tb::Preferences& prefs = engine().prefs();
    const int won = SavedProgress::HighestLevelWon(prefs);
    ItemAdd.clear();
    // The count runs on across backgrounds. Walking rt's children from last to first starts at the
    // bottom background, so its first button is k = 0, level 1.
    countItem = -1;
    for (size_t b = rt->ChildCount(); b-- > 0;) {
        tb::Node* background = rt->Child(b);
        for (const auto& child : background->children()) {
            tb::Node* button = child.get();
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. It must come before SetName, which replaces the name with the level's id.
            if (button->name().rfind("Button", 0) != 0) continue;
            const int k = countItem + 1;
            const int L = k + 1;
            ItemAdd.push_back(button);
            countItem = k;
            if (k >= maxLevel) {
                // Beyond the last level: no button.
                button->SetActive(false);
                continue;
            }
            const MapLevelEntry& entry = map_.levels[static_cast<size_t>(k)];
            button->SetName(std::to_string(entry.numericId));

            auto* item = button->AddComponent<ClickItem>();
            item->sizeScroll = this;
            tb::Node* played = button->Find("Played");
            tb::Node* number = played ? played->Find("Number") : nullptr;
            item->solevel = number && number->text ? number->text.get() : nullptr;
            if (item->solevel) item->solevel->text = std::to_string(L);
            item->star1 = button->Find("Stars/Star1");
            item->star2 = button->Find("Stars/Star2");
            item->star3 = button->Find("Stars/Star3");
            item->Awake();  // the stars were shown in the template
            item->bg = PopupLevel;
            item->forground = forground;
            item->P_star1 = P_star1;
            item->P_star2 = P_star2;
            item->P_star3 = P_star3;
            // These nodes belong to the one popup, so each button holds pointers to the same icon,
            // title and goal line and writes to them when it is tapped.
            if (forground) {
                tb::Node* icon = forground->Find("ModeIcon");
                item->icon_mode = icon && icon->sprite ? icon->sprite.get() : nullptr;
                tb::Node* titleNode = forground->Find("Ribbon/Number");
                item->title = titleNode && titleNode->text ? titleNode->text.get() : nullptr;
                tb::Node* goalNode = forground->Find("Goal");
                item->goal = goalNode && goalNode->text ? goalNode->text.get() : nullptr;
            }
            item->badge = button->Find("Badge");
            tb::Node* glow = item->badge ? item->badge->Find("Glow") : nullptr;
            item->effect = glow && glow->sprite ? glow->sprite.get() : nullptr;
            item->animEff = item->badge ? item->badge->GetComponent<PulseAnimation>() : nullptr;

            auto* press = button->AddComponent<tb::Button>();
            press->buttonName = "level" + std::to_string(L);
            // The raw pointer is sound here because the tap button and the ClickItem sit on the
            // same node and go away together.
            press->onClick = [item] { item->Click(); };

            ChangeMode(entry.mode, *button, L);

            // This must follow ChangeMode, which sets the ordinary icon and makes the played
            // picture transparent for an unfinished level. The next level shows its mode's played
            // picture through the icon instead. With 4 levels won, k = 4 is level 5.
            if (k == Contance::NUMBER_LEVEL) {
                if (played) played->localScale = {kNextLevelScale, kNextLevelScale, 1};
                tb::Node* icon = button->Find("Icon");
                const std::string* look = nullptr;
                if (entry.mode == "order_fulfillment") look = &it3;
                if (entry.mode == "boss_battle") look = &it5;
                if (entry.mode == "clear_juice") look = &it1;
                if (entry.mode == "popsicle") look = &it7;
                if (icon && icon->sprite && look) icon->sprite->picture = *look;
            }
            if (k == won && animButton)
                if (auto* pulse = button->GetComponent<PulseAnimation>()) pulse->SetPlaying(true);
            if (k == maxLevel - 1 && goal && show_Goal) {
                goal->SetActive(true);
                goal->SetParent(show_Goal);
                goal->localPosition = {0, 0, 0};
            }
        }
    }
    // One save for the modes copied from the map file.
    prefs.Flush();
}

void SizeScroll::ChangeMode(const std::string& mode, tb::Node& button, int L) {
    tb::Preferences& prefs = engine().prefs();
    struct Look {
        std::string_view mode;
        const std::string* icon;
        const std::string* played;
        const std::string* medal;
    };
    const Look looks[] = {{"order_fulfillment", &it4, &it3, &badge[0]},
                          {"boss_battle", &it6, &it5, &badge[1]},
                          {"clear_juice", &it2, &it1, &badge[2]},
                          {"popsicle", &it8, &it7, &badge[3]}};
    const Look* look = nullptr;
    for (const Look& candidate : looks)
        if (candidate.mode == mode) look = &candidate;
    if (!look) return;  // the button keeps the template's pictures; nothing is saved

    const int stars = SavedKeys::ReadInt(prefs, SavedKeys::NumberStar(L));
    // The pictures are found by position, so the button template must keep the icon as its second
    // child and the played picture as its third.
    tb::Node* icon = button.Child(1);
    tb::Node* played = button.Child(2);
    if (icon && icon->sprite) icon->sprite->picture = *look->icon;
    if (played && played->sprite) {
        // A finished level shows the played picture for fewer than three stars and the medal for
        // three. Otherwise only the sprite's alpha goes to 0; the node itself stays active.
        if (SavedProgress::IsFinished(prefs, L)) {
            played->sprite->picture = stars < 3 ? *look->played : *look->medal;
            played->sprite->color.a = 1;
        } else {
            played->sprite->color.a = 0;
        }
    }
    // ClickItem::Click reads the mode back from this key. It is written only when it differs, and
    // FillButtons saves once after the whole loop.
    const std::string key = SavedKeys::ModeLevel(L);
    if (!openAllLevels && prefs.GetString(key) != mode) prefs.SetString(key, mode);
}

void SizeScroll::ScrollToNextLevel() {
    if (!scrollRect) return;
    // No button is found when the next level lies past the last slot; the map then opens at its
    // foot as well.
    ClickItem* next = ButtonOf(level);
    if (Contance::NUMBER_LEVEL < 8 || !next) {
        // The first levels are on the bottom background: the map opens at its foot.
        scrollRect->SetPosition(scrollRect->maxY);
        return;
    }
    // A button's position is relative to its background, so the two heights are added. A button at
    // y = 3 on the second background (16) is at 19, and the content goes to -2.5 - 19 = -21.5,
    // within the limits SetPosition applies.
    tb::Node& button = next->node();
    const float backgroundY = button.parent() ? button.parent()->localPosition.y : 0.f;
    scrollRect->SetPosition(kNextLevelScreenY - (button.localPosition.y + backgroundY));
}

void SizeScroll::Btn_Play() {
    if (!PopupShowing() || !IsAwake()) return;
    Click();
    // Set before the refresh, so that the level buttons, the scrolling and the popup's buttons are
    // all locked while the dialog drops below the screen.
    leaving_ = true;
    RefreshLevelButtons();
    // With no dialog there is no slide whose end could call Play, so it is called directly.
    if (!forground) {
        Play();
        return;
    }
    engine().tweens().CancelTarget(*forground);
    engine()
        .tweens()
        .MoveLocal(*forground, {0, -kDialogOffY, 0}, kDialogInTime)
        .SetEase(tb::Ease::InBack)
        .OnComplete([this] { Play(); });
}

// Puts the level popup and its stars away, and lets the pre-level popup act on its close.
void SizeScroll::HidePopup() {
    SetShown(P_star1, false);
    SetShown(P_star2, false);
    SetShown(P_star3, false);
    SetShown(PopupLevel, false);
    if (auto* preplay = PopupLevel ? PopupLevel->GetComponent<PreplayPopup>() : nullptr)
        preplay->OnHidden();
}

// leaving_ and popupLevel_ are left set, which keeps the map locked while the gameplay scene
// loads; Start clears them on the next visit.
void SizeScroll::Play() {
    HidePopup();
    SetShown(loading, true);
    if (loadingEffect) loadingEffect->loading = true;
    if (LoadingHandler::loading)
        LoadingHandler::loading->HandleLoading(GameConstants::GAMEPLAY_SCENE_NAME, 0.2f);
}

void SizeScroll::Btn_Exit() {
    if (!PopupShowing() || !IsAwake()) return;
    Click();
    SetPanelImage(panel1, false);
    // popupLevel_ keeps its value during the slide, so the map stays locked although the panel
    // behind the popup no longer blocks touches.
    popupClosing_ = true;
    RefreshLevelButtons();
    if (!forground) {
        SetActive();
        return;
    }
    engine().tweens().CancelTarget(*forground);
    engine()
        .tweens()
        .MoveLocal(*forground, {0, kDialogOffY, 0}, kDialogOutTime)
        .SetEase(tb::Ease::OutBack)
        .OnComplete([this] { SetActive(); });
}

// The closing slide ends here: the popup is put away first, and only then does clearing its level
// let the map take presses again.
void SizeScroll::SetActive() {
    HidePopup();
    popupLevel_.reset();
    popupClosing_ = false;
    RefreshLevelButtons();
}

void SizeScroll::SetCovered(bool covered) {
    // The cover has its own flag, so lifting it does not unlock a map that still has a popup up or
    // is on its way out.
    covered_ = covered;
    RefreshLevelButtons();
}

bool SizeScroll::BackKey() {
    // During a closing or leaving slide this also returns false, so the key is left to the caller.
    if (!PopupShowing()) return false;
    Btn_Exit();
    return true;
}
