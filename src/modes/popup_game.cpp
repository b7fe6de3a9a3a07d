/*
 * Slides a level's dialogs in and out over a shared backdrop and carries out what their buttons
 * ask for. BuildLevelEnd creates the nodes and stores them in PopupGame's fields, Start applies
 * the saved switches and hides the dialogs, and Open and Close move them, with closing_ telling an
 * open dialog from one still leaving. UiTouch turns a touch into a press, whose callback leads
 * back into PopupGame. Level state sits in the static values of Contance and ManagerGame, so the
 * buttons that leave a level call Reset before loading a scene. Scores, stars, coins and switches
 * go to the preferences.
 */
#include "modes/popup_game.h"

#include <string>

#include "board/game_constants.h"
#include "board/layers.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/count_star_level.h"
#include "modes/level_messages.h"
#include "modes/load_mode_game.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/sound_controller.h"

namespace {

constexpr std::string_view kClipWinStar = "win_star";
constexpr std::string_view kOn = "ON";
constexpr std::string_view kOff = "OFF";

// A player with nothing stored has 0 coins. Button_Yes_BuyMove writes the same key.
int Coins(tb::Preferences& prefs) {
    return prefs.GetInt("coins", 0);
}

// Makes one preference key per level: "BestScore" at NUMBER_LEVEL 12 gives "BestScore12". The
// number is read at the time of the call, so a level's results must be saved before Button_Next
// raises it.
std::string LevelKey(std::string_view prefix) {
    return std::string(prefix) + std::to_string(Contance::NUMBER_LEVEL);
}

// Every button and switch inside a dialog takes presses only while the dialog is up.
void SetInteractable(tb::Node& node, bool on) {
    for (const auto& c : node.components()) {
        if (auto* button = dynamic_cast<tb::Button*>(c.get())) button->interactable = on;
        if (auto* toggle = dynamic_cast<tb::Toggle*>(c.get())) toggle->interactable = on;
    }
    // Buttons and switches are child nodes of their dialog, so the walk has to go down the tree.
    for (const auto& child : node.children())
        SetInteractable(*child, on);
}

// Picks the picture from the switch's current state, "toggle_music_on" or "toggle_music_off" for
// example, so isOn must hold its new value before this is called.
void ShowToggle(tb::Toggle* toggle, std::string_view picture) {
    if (!toggle || !toggle->node().sprite) return;
    toggle->node().sprite->picture = std::string(picture) + (toggle->isOn ? "_on" : "_off");
}

}  // namespace

// --- the popup component ------------------------------------------------------------------

void PopupGame::Start() {
    // The flags are static and may still hold the result of the level played before.
    Reset();
    tb::Preferences& prefs = engine().prefs();
    // A switch never set yet counts as on: a new player hears the game.
    const bool music = prefs.GetString("MUSIC", kOn) == kOn;
    const bool sound = prefs.GetString("SOUND", kOn) == kOn;
    // Set without notifying, so that loading a level does not run Toggle_Music or Toggle_Sound
    // with their click. The sound switch must match the saved value: MakeToggle creates it on, and
    // the delayed step in ApplySound gives up when it finds the switch on.
    if (tgMusic) tgMusic->SetIsOnWithoutNotify(music);
    if (tgSound) tgSound->SetIsOnWithoutNotify(sound);
    // Applying also writes the value back, so a music or sound switch never set before is stored
    // as "ON" from here.
    ApplyMusic(music);
    ApplySound(sound);
    ShowToggle(tgMusic, "toggle_music");
    ShowToggle(tgSound, "toggle_sound");
    if (coint) coint->text = std::to_string(Coins(prefs));
    // CURRENT_LEVEL is the number shown in the win title, while NUMBER_LEVEL picks the map and the
    // save keys. Zero or less means no shown number was chosen, so the two start out equal.
    if (Contance::CURRENT_LEVEL <= 0) Contance::CURRENT_LEVEL = Contance::NUMBER_LEVEL;
    for (tb::Node* dialog : {dialogPause, dialogWin, dialogLose, dialogBuyMove})
        if (dialog) {
            dialog->SetActive(false);
            dialog->localPosition = {0, kOffScreenY, 0};
        }
    if (panelPopup) panelPopup->SetActive(false);
    for (tb::Node* star : {star1, star2, star3})
        if (star) star->SetActive(false);
}

void PopupGame::Click() {
    if (SoundController::sound) SoundController::sound->Click();
}

// An active dialog listed in closing_ is still visible but no longer counts as open. This is what
// lets the button handlers ignore a second press during the slide out.
bool PopupGame::IsOpen(const tb::Node* dialog) const {
    if (!dialog || !dialog->activeSelf()) return false;
    for (const tb::Node* closing : closing_)
        if (closing == dialog) return false;
    return true;
}

bool PopupGame::IsClosing() const {
    for (const tb::Node* closing : closing_)
        if (closing) return true;
    return false;
}

// Asks for the dialogs in a fixed order, so if two are open the result of the level is named
// before the offer or the pause. Dialogs sliding away are not reported.
std::string PopupGame::ShownPopup() const {
    if (IsOpen(dialogWin)) return "win";
    if (IsOpen(dialogLose)) return "lose";
    if (IsOpen(dialogBuyMove)) return "buymove";
    if (IsOpen(dialogPause)) return "pause";
    return "";
}

void PopupGame::RefreshPauseButton() {
    if (!pauseButton) return;
    const bool popupUp = !ShownPopup().empty();
    // Worked out at the moment of the call. Open, Close and FinishMove each call this, because
    // each can change what ShownPopup answers.
    pauseButton->interactable = !popupUp && !Contance::GAME_WIN && !Contance::GAME_LOSE &&
                                ManagerGame::gameState == ManagerGame::GameState::PLAYING;
}

// Brings a dialog to the centre from wherever it stands now, which may be above the screen, below
// it or halfway through a closing slide.
void PopupGame::Open(tb::Node* dialog, float seconds, bool outBack) {
    if (!dialog || !IsAwake()) return;
    // A dialog reopened while it leaves must drop out of closing_, or IsOpen would go on answering
    // false and its buttons would do nothing.
    for (tb::Node*& closing : closing_)
        if (closing == dialog) closing = nullptr;
    // The earlier slide has to end first: a closing one would pull the dialog away again and hide
    // it on completion.
    engine().tweens().CancelTarget(*dialog);
    if (panelPopup) panelPopup->SetActive(true);
    dialog->SetActive(true);
    // Close switched the buttons off, so a dialog shown a second time needs them switched on
    // again.
    SetInteractable(*dialog, true);
    engine()
        .tweens()
        .MoveLocal(*dialog, {0, 0, 0}, seconds)
        .SetEase(outBack ? tb::Ease::OutBack : tb::Ease::OutBounce);
    RefreshPauseButton();
}

// Starts the slide out and returns at once; hiding the dialog and the backdrop waits for the slide
// to end. A null dialog, or one that is not open, is left alone, so a repeated call does not start
// a second slide.
void PopupGame::Close(tb::Node* dialog, float targetY, float seconds, bool linear) {
    if (!dialog || !IsAwake() || !IsOpen(dialog)) return;
    // A dialog on its way out takes no more presses, and is hidden when it is gone.
    SetInteractable(*dialog, false);
    // Takes the first free slot. The IsOpen test above keeps a dialog from being listed twice, so
    // four slots are enough for the four dialogs.
    for (tb::Node*& closing : closing_)
        if (!closing) {
            closing = dialog;
            break;
        }
    engine().tweens().CancelTarget(*dialog);
    engine()
        .tweens()
        .MoveLocal(*dialog, {0, targetY, 0}, seconds)
        .SetEase(linear ? tb::Ease::Linear : tb::Ease::OutBounce)
        .OnComplete([this, dialog] {
            // The slot is freed and the dialog hidden before FinishMove asks ShownPopup. If it
            // were still active with its slot already free, it would count as open and the
            // backdrop would stay.
            for (tb::Node*& closing : closing_)
                if (closing == dialog) closing = nullptr;
            dialog->SetActive(false);
            if (dialog == dialogBuyMove) Hide_BuyMove();
            FinishMove();
        });
    // The dialog is in closing_ by now, so the pause button can come back as soon as the slide
    // starts, not only when it ends.
    RefreshPauseButton();
}

// Runs at the end of each closing slide.
void PopupGame::FinishMove() {
    // The backdrop stays while another dialog is up.
    if (panelPopup && ShownPopup().empty()) panelPopup->SetActive(false);
    RefreshPauseButton();
}

void PopupGame::Hide_BuyMove() {
    if (dialogBuyMove) dialogBuyMove->SetActive(false);
}

// Clears only the static flags. winShown_ is left as it is, so Win still opens its dialog just
// once for each PopupGame.
void PopupGame::Reset() {
    Contance::GAME_LOSE = false;
    Contance::GAME_PAUSE = false;
    Contance::GAME_WIN = false;
}

void PopupGame::Win() {
    if (winShown_ || !IsAwake()) return;  // the first settled pass opens it; later ones find it
    winShown_ = true;
    // A level won under the pause dialog ends the pause: the result is what the player sees.
    if (IsOpen(dialogPause)) {
        // The pause dialog leaves in 0.25 s while the win dialog takes 0.55 s to arrive. The win
        // dialog already counts as open when the first slide ends, so FinishMove leaves the
        // backdrop up.
        Contance::GAME_PAUSE = false;
        Close(dialogPause, kOffScreenY, kPauseSlideTime, true);
    }
    // The labels are filled in before the dialog starts to move, so it does not slide in with
    // empty texts.
    CheckTitleAndScore();
    Open(dialogWin, kDialogSlideTime, false);
    CheckStars();
    ShowLine(dialogWin, "Headline",
             WinHeadline(CountStarLevel::StarsFor(Contance::SCORE, Contance::SCORES)), -1.55f);
}

// Finds the line by its node name, so each name must be unique within the dialog. The position and
// style are set only when the line is created; a later call changes the words and ignores y.
void PopupGame::ShowLine(tb::Node* dialog, std::string_view name, const std::string& words,
                         float y) {
    if (!dialog) return;
    tb::Node* line = dialog->Find(name);
    if (!line) {
        line = dialog->CreateChild(std::string(name));
        line->localPosition = {0, y, 0};
        line->sortingLayer = SortingLayer::Popup;
        line->sortingOrder = 3;  // over the dialog, with its other content
        tb::TextRenderer& text = line->AddText("");
        text.size = 0.5f;
        text.color = tb::Color::Rgb(0xffe066);
        text.outline = tb::Color::Rgb(0x5a2a12, 0.95f);
    }
    if (line->text) line->text->text = words;
}

void PopupGame::CheckTitleAndScore() {
    tb::Preferences& prefs = engine().prefs();
    if (title) title->text = std::to_string(Contance::CURRENT_LEVEL);
    const std::string bestKey = LevelKey("BestScore");
    // The record is stored before the label reads it back, so a new best shows at once. With 1200
    // stored, a score of 1500 shows 1500 on both labels, while a score of 900 shows 900 and a best
    // of 1200. An equal score writes nothing.
    if (prefs.GetInt(bestKey, 0) < Contance::SCORE) {
        prefs.SetInt(bestKey, Contance::SCORE);
        prefs.Flush();
    }
    if (score) score->text = "Your score: " + std::to_string(Contance::SCORE);
    if (bestScore) bestScore->text = "Best score: " + std::to_string(prefs.GetInt(bestKey, 0));
}

// Saves the star count, then reveals the stars one at a time. Two stars appear 1 s and 1.5 s after
// this call, both later than the 0.55 s slide, so the dialog is at rest by then. Nothing is
// scheduled for zero stars.
void PopupGame::CheckStars() {
    tb::Preferences& prefs = engine().prefs();
    const int stars = CountStarLevel::StarsFor(Contance::SCORE, Contance::SCORES);
    const std::string key = LevelKey("NumberStar");
    // The stored count is never lowered; what the player earned is saved at once.
    if (stars > prefs.GetInt(key, 0)) {
        prefs.SetInt(key, stars);
        prefs.Flush();
    }
    tb::Node* shown[3] = {star1, star2, star3};
    // The count indexes both shown and kStarDelays, which have three entries each, so StarsFor
    // must not return more than 3.
    for (int i = 0; i < stars; ++i) {
        tb::Node* star = shown[i];
        engine().timers().After(
            kStarDelays[i],
            [star] {
                if (star) star->SetActive(true);
                if (SoundController::sound) SoundController::sound->Play(kClipWinStar);
            },
            &node());
    }
}

// The goals are reached through two links that may be unset; GoalLeftWords then receives a null
// pointer.
void PopupGame::Lose() {
    const LoadModeGame* modes = gamePlayController && gamePlayController->mapController
                                    ? gamePlayController->mapController->loadModeGame
                                    : nullptr;
    ShowLine(dialogLose, "GoalLeft", GoalLeftWords(modes), 0.2f);
    Open(dialogLose, kDialogSlideTime, false);
}

void PopupGame::BeforeLose() {
    if (!IsAwake()) return;
    const int coins = Coins(engine().prefs());
    // Exactly 20 coins is enough. The two buttons stand in the same spot, so one is hidden
    // whenever the other is shown.
    const bool enough = coins >= kBuyMovesPrice;
    if (dialogBuyMoveBT) dialogBuyMoveBT->node().SetActive(enough);
    if (getFreeCoinsBT) getFreeCoinsBT->node().SetActive(!enough);
    // The sentence spells out the numbers of kBuyMovesCount and kBuyMovesPrice, so it has to
    // change together with them.
    if (content_dialogBuyMove)
        content_dialogBuyMove->text =
            enough ? "Buy 5 moves for 20 coins" : "You don't have enough coins.";
    if (textCoins_dialogBuyMove) textCoins_dialogBuyMove->text = std::to_string(coins);
    Open(dialogBuyMove, kDialogSlideTime, false);
}

// Trades coins for moves and lets the level go on: with 27 coins and no moves left, the player
// ends up with 7 coins and 5 moves. The IsOpen test stops a second press during the slide out from
// charging twice.
void PopupGame::Button_Yes_BuyMove() {
    if (!IsAwake() || !IsOpen(dialogBuyMove)) return;
    tb::Preferences& prefs = engine().prefs();
    const int coins = Coins(prefs);
    // The balance is read again at the press and does not rely on what BeforeLose saw. With too
    // few coins nothing happens and the dialog stays open.
    if (coins < kBuyMovesPrice) return;
    Click();
    prefs.SetInt("coins", coins - kBuyMovesPrice);
    prefs.Flush();
    // Moves are added before UpdateMoveDisplay, which would otherwise run with the old count.
    // Input is switched on here and does not wait for the dialog to finish leaving.
    ManagerGame::MOVE += kBuyMovesCount;
    Contance::GAME_LOSE = false;
    if (gamePlayController) {
        gamePlayController->UpdateMoveDisplay();
        gamePlayController->isReceivingInput = true;
        gamePlayController->isShowBuyMove = true;
    }
    // Leaves downward, although its first entrance was from above. Open does not move a dialog
    // back to its starting place, so the next time it would rise from below.
    Close(dialogBuyMove, -kOffScreenY, kDialogSlideTime, false);
    const std::string left = std::to_string(coins - kBuyMovesPrice);
    if (coint) coint->text = left;
    if (textCoins_dialogBuyMove) textCoins_dialogBuyMove->text = left;
}

void PopupGame::Button_Close_BuyMove() {
    if (!IsAwake() || !IsOpen(dialogBuyMove)) return;
    Click();
    Close(dialogBuyMove, -kOffScreenY, kDialogSlideTime, false);
    // The 0.65 s wait is longer than the 0.55 s slide, so the level is checked after the dialog
    // has gone. Unlike the purchase, a refusal does not set isShowBuyMove here.
    if (gamePlayController) gamePlayController->CheckStateGameAfter(kRecheckAfterRefusal);
}

void PopupGame::ButtonPause() {
    // Nothing to pause once the level is decided, or while another dialog is up.
    if (!IsAwake() || Contance::GAME_WIN || Contance::GAME_LOSE || !ShownPopup().empty()) return;
    Click();
    // This flag is what BackKey tests to choose between pausing and continuing.
    Contance::GAME_PAUSE = true;
    Open(dialogPause, kPauseSlideTime, true);
}

void PopupGame::Button_Continue() {
    if (!IsAwake() || !IsOpen(dialogPause)) return;
    Click();
    // Cleared before the check at the end of this method, so that check runs with the level no
    // longer paused.
    Contance::GAME_PAUSE = false;
    Close(dialogPause, kOffScreenY, kPauseSlideTime, true);
    // A turn that ended during the pause could not declare the loss; it is looked at again.
    if (gamePlayController && ManagerGame::MOVE <= 0 && !Contance::GAME_WIN)
        gamePlayController->CheckStateGame();
}

void PopupGame::OpenScene(const std::string& name) {
    if (IsAwake()) engine().scenes().LoadScene(name);
}

// Plays the same level again: NUMBER_LEVEL is not touched, and the results already saved stay.
void PopupGame::Button_Replay() {
    Click();
    Reset();
    OpenScene(std::string(GameConstants::GAMEPLAY_SCENE_NAME));
}

// Goes on only if the next map exists. At NUMBER_LEVEL 7 it looks for "MapTangberry8"; when that
// is found both level numbers go up by one, and when it is not they stay as they are and the level
// select scene opens.
void PopupGame::Button_Next() {
    Click();
    Reset();
    // After the last level there is nothing to play next: back to the map.
    const std::string next = "MapTangberry" + std::to_string(Contance::NUMBER_LEVEL + 1);
    if (!engine().resources().LoadText(next)) {
        OpenScene(std::string(GameConstants::LEVEL_SELECT_SCENE_NAME));
        return;
    }
    ++Contance::NUMBER_LEVEL;
    ++Contance::CURRENT_LEVEL;
    OpenScene(std::string(GameConstants::GAMEPLAY_SCENE_NAME));
}

void PopupGame::Button_Home() {
    Click();
    Reset();
    OpenScene(std::string(GameConstants::LEVEL_SELECT_SCENE_NAME));
}

void PopupGame::Button_No() {
    Button_Home();
}

void PopupGame::Button_Menu() {
    Button_Home();
}

// Restarts by loading the active scene again under its own name, where Button_Replay names the
// gameplay scene directly.
void PopupGame::Button_Yes() {
    Click();
    Reset();
    if (IsAwake())
        if (tb::Scene* scene = engine().scenes().Active()) OpenScene(scene->name());
}

void PopupGame::Button_Reset() {
    Button_Yes();
}

void PopupGame::ApplyMusic(bool on) {
    if (!IsAwake()) return;
    engine().prefs().SetString("MUSIC", on ? kOn : kOff);
    engine().prefs().Flush();
    engine().audio().SetMusicMuted(!on);
}

// Switching on works at once, switching off only after 0.2 s. Both the stored value and the mute
// wait for that moment.
void PopupGame::ApplySound(bool on) {
    if (!IsAwake()) return;
    if (on) {
        engine().prefs().SetString("SOUND", kOn);
        engine().prefs().Flush();
        engine().audio().SetEffectsMuted(false);
        return;
    }
    // A switch turned off and on again within 0.2 s has already been unmuted when this callback
    // runs, so it must look at the switch again or it would mute a game the player wants to hear.
    engine().timers().After(
        kSoundOffDelay,
        [this] {
            // Switched on again meanwhile: stay on.
            if (tgSound && tgSound->isOn) return;
            engine().prefs().SetString("SOUND", kOff);
            engine().prefs().Flush();
            engine().audio().SetEffectsMuted(true);
        },
        &node());
}

void PopupGame::Toggle_Music(bool on) {
    Click();
    ApplyMusic(on);
    if (IsAwake()) engine().prefs().Flush();  // the player's choice is saved at once
    ShowToggle(tgMusic, "toggle_music");
}

void PopupGame::Toggle_Sound(bool on) {
    Click();
    ApplySound(on);
    if (on && IsAwake()) engine().prefs().Flush();  // off is saved when it takes effect
    ShowToggle(tgSound, "toggle_sound");
}

// Does nothing after a win or a loss. During a pause it continues the level; otherwise it puts
// away the panels that are up and then tries to pause, all in one press.
void PopupGame::BackKey() {
    if (Contance::GAME_WIN || Contance::GAME_LOSE) return;
    if (Contance::GAME_PAUSE) {
        Button_Continue();
        return;
    }
    // Whatever covers the level closes the way its own close button does, then the pause.
    if (coinPanle && coinPanle->activeSelf()) {
        if (closeCoinPanel)
            closeCoinPanel();
        else
            coinPanle->SetActive(false);
    }
    if (bg_2 && bg_2->activeSelf()) {
        if (closeBg2)
            closeBg2();
        else
            bg_2->SetActive(false);
    }
    // Makes its own checks, so with a dialog already open this call changes nothing.
    ButtonPause();
}

bool HandleGameBackKey(tb::Engine& engine) {
    tb::Scene* scene = engine.scenes().Active();
    PopupGame* popup = scene ? scene->root().GetComponentInChildren<PopupGame>() : nullptr;
    // Once a popup component is found the key counts as taken, even if BackKey ignored it. After a
    // win, for example, the answer is still true and the caller does not quit.
    if (!popup) return false;
    popup->BackKey();
    return true;
}

// --- pressing buttons by touch ------------------------------------------------------------

namespace {

// The button or switch a touched node belongs to (its own, or its nearest ancestor's).
tb::Node* PressableOf(tb::Node* node) {
    for (; node; node = node->parent())
        if (node->GetComponent<tb::Button>() || node->GetComponent<tb::Toggle>()) return node;
    return nullptr;
}

}  // namespace

// Follows one touch from start to end. pressed_ remembers where it began, and a press counts only
// if it ends on the same button or switch.
void UiTouch::Update(float /*dt*/) {
    tb::Input& input = engine().input();
    if (!input.HasTouch()) {
        // With no touch left the remembered node is dropped, so a touch whose end was not seen
        // cannot complete a press later.
        pressed_ = nullptr;
        return;
    }
    tb::Scene* scene = node().scene();
    if (!scene) return;
    // Only the first touch is followed; further fingers are ignored.
    const tb::Touch touch = input.GetTouch(0);
    const tb::Vec2 world = tb::ScreenToWorld(scene->camera, touch.position);
    tb::Node* hit =
        PressableOf(tb::HitTest(scene->root(), world, TouchLayer::Mask(TouchLayer::UI)));
    switch (touch.phase) {
        case tb::TouchPhase::Began:
            pressed_ = hit;
            return;
        case tb::TouchPhase::Ended:
            if (pressed_ && hit == pressed_) {
                // The node is copied and the member cleared first, so no press is pending while
                // the handler runs.
                tb::Node* target = pressed_;
                pressed_ = nullptr;
                // The button is tried first, so a node carrying both would act only as a button.
                if (auto* button = target->GetComponent<tb::Button>())
                    button->Press();
                else if (auto* toggle = target->GetComponent<tb::Toggle>())
                    toggle->Press();
            }
            pressed_ = nullptr;
            return;
        case tb::TouchPhase::Canceled:
            pressed_ = nullptr;
            return;
        // Moving keeps the remembered node. A finger may slide off a button and back, and the
        // press still counts because only the place where it ends is compared.
        case tb::TouchPhase::Moved:
        case tb::TouchPhase::Stationary:
            return;
    }
}

// --- the scene's objects ------------------------------------------------------------------

namespace {

// Drawing order on the popup layer: backdrop 0, dialog panel 1, ribbon and empty star slots 2,
// content 3.
constexpr int kPopupOrderPanel = 1;
constexpr int kPopupOrderContent = 3;

// Positions are relative to the parent. The new node becomes the parent's child, and callers keep
// only a plain pointer to it.
tb::Node* Sprite(tb::Node& parent, const std::string& name, const std::string& picture, tb::Vec3 at,
                 tb::Vec2 size, int layer, int order) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = at;
    node->sortingLayer = layer;
    node->sortingOrder = order;
    node->AddSprite(picture).size = size;
    return node;
}

// Returns the text renderer, not its node, because callers go on to change the words. The pointer
// is valid only as long as the node keeps its text.
tb::TextRenderer* Text(tb::Node& parent, const std::string& name, const std::string& text,
                       tb::Vec3 at, float size, int layer = SortingLayer::Popup,
                       int order = kPopupOrderContent) {
    tb::Node* node = parent.CreateChild(name);
    node->localPosition = at;
    node->sortingLayer = layer;
    node->sortingOrder = order;
    tb::TextRenderer& renderer = node->AddText(text);
    renderer.size = size;
    renderer.color = tb::Color::White();
    renderer.outline = tb::Color::Rgb(0x5a2a12, 0.9f);
    return node->text.get();
}

// The dialog buttons' art is 8:3; drawn at any other shape its icon reads wrongly.
constexpr tb::Vec2 kButtonSize{2.2f, 0.825f};
// Keeps the same shape as the smaller size: 3.2 / 1.2 and 2.2 / 0.825 both give 8:3.
constexpr tb::Vec2 kWideButtonSize{3.2f, 1.2f};

tb::Button* MakeButton(tb::Node& parent, const std::string& name, const std::string& picture,
                       tb::Vec3 at, std::function<void()> onClick, tb::Vec2 size = kButtonSize) {
    tb::Node* node = Sprite(parent, "Button_" + name, picture, at, size, SortingLayer::Popup,
                            kPopupOrderContent);
    // The collider has the size of the picture and must lie on the UI layer, the only one UiTouch
    // tests.
    node->AddCollider(size, TouchLayer::UI);
    auto* button = node->AddComponent<tb::Button>();
    button->buttonName = name;
    button->onClick = std::move(onClick);
    return button;
}

tb::Toggle* MakeToggle(tb::Node& parent, const std::string& name, const std::string& picture,
                       tb::Vec3 at, std::function<void(bool)> onChange) {
    const tb::Vec2 size{2.0f, 1.2f};
    tb::Node* node = Sprite(parent, "Toggle_" + name, picture + "_on", at, size,
                            SortingLayer::Popup, kPopupOrderContent);
    node->AddCollider(size, TouchLayer::UI);
    auto* toggle = node->AddComponent<tb::Toggle>();
    toggle->toggleName = name;
    // Matches the "_on" picture chosen above until Start puts in the saved value.
    toggle->isOn = true;
    toggle->onValueChanged = std::move(onChange);
    return toggle;
}

// A dialog: its panel and its ribbon with a heading, waiting above the screen.
tb::Node* MakeDialog(tb::Node& parent, const std::string& name, const std::string& heading,
                     float headingX = 0) {
    // Starts hidden at the height Open slides it down from. The heading belongs to the ribbon, so
    // headingX is measured from the ribbon's middle.
    tb::Node* dialog = parent.CreateChild(name);
    dialog->localPosition = {0, PopupGame::kOffScreenY, 0};
    dialog->SetActive(false);
    Sprite(*dialog, "Panel", "popup_panel", {0, 0, 0}, {8.2f, 8.6f}, SortingLayer::Popup,
           kPopupOrderPanel);
    tb::Node* ribbon = Sprite(*dialog, "Ribbon", "popup_ribbon", {0, 3.9f, 0}, {7.6f, 1.7f},
                              SortingLayer::Popup, kPopupOrderPanel + 1);
    Text(*ribbon, "Heading", heading, {headingX, 0.05f, 0}, 0.62f);
    return dialog;
}

// Builds the HUD's score bar with its three stars and hands the moving parts to countStar, which
// gets the fill image and the three full stars.
void BuildStarMeter(tb::Node& hud, CountStarLevel& countStar) {
    constexpr float kWidth = 3.3f;
    tb::Node* meter = hud.CreateChild("StarMeter");
    meter->localPosition = {1.4f, -0.95f, 0};
    meter->sortingLayer = SortingLayer::UI;
    meter->sortingOrder = 2;
    meter->AddSprite("ui_meter_frame").size = {kWidth + 0.15f, 0.42f};
    tb::Node* fill = meter->CreateChild("Fill");
    fill->sortingLayer = SortingLayer::UI;
    fill->sortingOrder = 3;
    tb::ImageRenderer& image = fill->AddImage("ui_meter_fill");
    image.size = {kWidth, 0.3f};
    // The bar starts empty and grows sideways as fillAmount rises.
    image.fillAmount = 0;
    image.fill = tb::FillMethod::Horizontal;
    countStar.ProgressStar = fill->image.get();
    // Each mark is the share of the bar at which a star sits, so the segment lengths are added up:
    // the second mark is the first two segments together, and the third is the full bar.
    const float marks[3] = {CountStarLevel::kSegment1,
                            CountStarLevel::kSegment1 + CountStarLevel::kSegment2, 1.f};
    tb::Node** stars[3] = {&countStar.star1, &countStar.star2, &countStar.star3};
    for (int i = 0; i < 3; ++i) {
        // Turns a share into a place on a bar centred at 0: a share of 0.5 would give -1.65 + 1.65
        // = 0. The last star is pulled back by 0.2, from 1.65 to 1.45, to sit just inside the
        // bar's end.
        const tb::Vec3 at{-kWidth / 2 + kWidth * marks[i] - (i == 2 ? 0.2f : 0.f), 0.05f, 0};
        Sprite(*meter, "StarSlot" + std::to_string(i + 1), "ui_star_empty", at, {0.62f, 0.62f},
               SortingLayer::UI, 4);
        tb::Node* star = Sprite(*meter, "Star" + std::to_string(i + 1), "ui_star", at,
                                {0.62f, 0.62f}, SortingLayer::UI, 5);
        // The full star lies on top of its empty slot, order 5 over 4, so showing it is enough to
        // fill the slot.
        star->SetActive(false);
        *stars[i] = star;
    }
}

}  // namespace

// Assembles the parts and fills in the pointers that flow, countStar and the popup use to reach
// each other. Start skips null fields, so a dialog or switch stored only after it ran would miss
// its set-up.
void BuildLevelEnd(tb::Node& root, GamePlayController& flow, CountStarLevel& countStar,
                   MapController& map) {
    // Without a HUD node there is no meter, and the meter's fields in countStar are left
    // untouched.
    if (tb::Node* hud = root.Find("HUD")) BuildStarMeter(*hud, countStar);

    // The ribbon that counts the score up at the win slides in from the left.
    tb::Node* ribbon = Sprite(root, "ScoreRibbon", "popup_ribbon", {-9.f, 4.3f, 0}, {6.f, 1.4f},
                              SortingLayer::UI, 8);
    ribbon->SetActive(false);
    countStar.ribbonText = Text(*ribbon, "Count", "0", {0, 0.05f, 0}, 0.7f, SortingLayer::UI, 9);
    // Both objects get the same ribbon node, so hiding or moving it through one is seen by the
    // other.
    countStar.scoreRibbon = ribbon;
    flow.scoreRibbon = ribbon;
    flow.countStar = &countStar;

    tb::Node* caption = root.CreateChild("WinCaption");
    caption->localPosition = {0, 1.f, 0};
    caption->sortingLayer = SortingLayer::Effect;
    caption->sortingOrder = 40;
    tb::TextRenderer& captionText = caption->AddText("Level complete!");
    captionText.size = 1.4f;
    captionText.color = tb::Color::Rgb(0xffe066);
    captionText.outline = tb::Color::Rgb(0x8a2b0e, 1.f);
    caption->SetActive(false);
    flow.textWin = caption;

    tb::Node* girl = root.CreateChild("LittleGirl");
    girl->localPosition = {-3.1f, -6.6f, 0};
    girl->sortingLayer = SortingLayer::Effect;
    girl->sortingOrder = 10;
    auto* girlAnimation = girl->AddComponent<tb::SkeletonAnimation>();
    girlAnimation->skeletonName = "girl";
    girlAnimation->SetPicturePrefix("char_girl");
    girlAnimation->SetSize({2.4f, 3.2f});
    girl->SetActive(false);
    flow.littleGirlske = girlAnimation;
    flow.effectParent = root.Find("Effects");
    flow.starStartPoint = {-3.0f, 7.0f, 0};

    // The popups.
    tb::Node* popups = root.CreateChild("Popups");
    // Created before the dialogs because every button callback below captures this pointer.
    auto* popup = popups->AddComponent<PopupGame>();
    popups->AddComponent<UiTouch>();
    flow.popupGame = popup;
    popup->gamePlayController = &flow;
    // May be null; RefreshPauseButton tests for that.
    popup->pauseButton = map.pauseBT;
    if (map.pauseBT) map.pauseBT->onClick = [popup] { popup->ButtonPause(); };

    // The backdrop dims the board and keeps touches from reaching it.
    tb::Node* backdrop = popups->CreateChild("Backdrop");
    backdrop->sortingLayer = SortingLayer::Popup;
    backdrop->sortingOrder = 0;
    // Tall enough for the tallest screens.
    backdrop->AddSprite("").size = {12.f, 26.f};
    backdrop->sprite->color = tb::Color{0.05f, 0.02f, 0.08f, 0.62f};
    // The collider is on the UI layer but has no button, so PressableOf finds nothing there and a
    // touch beside the dialog presses nothing.
    backdrop->AddCollider({12.f, 26.f}, TouchLayer::UI);
    backdrop->SetActive(false);
    popup->panelPopup = backdrop;

    // The ribbon reads "LEVEL" and the level's number, one space apart whatever its digits:
    // the word ends and the number starts either side of the ribbon's middle.
    tb::Node* win = MakeDialog(*popups, "DialogWin", "LEVEL", 0.45f);
    if (tb::Node* heading = win->Find("Ribbon")) {
        if (tb::Node* word = heading->Find("Heading"); word && word->text)
            word->text->align = tb::TextAlign::Right;
    }
    // A child of the dialog, not of the ribbon, so its height is the ribbon's 3.9 plus the
    // heading's 0.05. That puts word and number on one line.
    popup->title = Text(*win, "Title", "", {0.65f, 3.95f, 0}, 0.62f);
    popup->title->align = tb::TextAlign::Left;
    const tb::Vec3 starAt[3] = {{-2.1f, 1.75f, 0}, {0, 2.15f, 0}, {2.1f, 1.75f, 0}};
    tb::Node** winStars[3] = {&popup->star1, &popup->star2, &popup->star3};
    // The empty slots always show and the full stars start hidden over them, so stars not earned
    // remain visible as gaps.
    for (int i = 0; i < 3; ++i) {
        Sprite(*win, "StarSlot" + std::to_string(i + 1), "ui_star_empty", starAt[i], {1.7f, 1.7f},
               SortingLayer::Popup, 2);
        tb::Node* star = Sprite(*win, "Star" + std::to_string(i + 1), "ui_star", starAt[i],
                                {1.7f, 1.7f}, SortingLayer::Popup, kPopupOrderContent);
        star->SetActive(false);
        *winStars[i] = star;
    }
    popup->score = Text(*win, "Score", "", {0, 0.1f, 0}, 0.5f);
    popup->bestScore = Text(*win, "BestScore", "", {0, -0.75f, 0}, 0.42f);
    MakeButton(*win, "home", "button_home", {-2.5f, -2.7f, 0}, [popup] { popup->Button_Home(); });
    MakeButton(*win, "replay", "button_replay", {0, -2.7f, 0}, [popup] { popup->Button_Replay(); });
    MakeButton(*win, "next", "button_next", {2.5f, -2.7f, 0}, [popup] { popup->Button_Next(); });
    popup->dialogWin = win;

    tb::Node* lose = MakeDialog(*popups, "DialogLose", "LEVEL FAILED");
    Text(*lose, "Message", "Out of moves!", {0, 1.2f, 0}, 0.6f);
    MakeButton(*lose, "home", "button_home", {-1.6f, -2.2f, 0}, [popup] { popup->Button_No(); });
    MakeButton(*lose, "replay", "button_replay", {1.6f, -2.2f, 0},
               [popup] { popup->Button_Replay(); });
    popup->dialogLose = lose;

    tb::Node* buy = MakeDialog(*popups, "DialogBuyMove", "OUT OF MOVES");
    popup->content_dialogBuyMove = Text(*buy, "Content", "", {0, 1.6f, 0}, 0.44f);
    Sprite(*buy, "CoinIcon", "ui_coin", {-0.7f, 0.5f, 0}, {0.7f, 0.7f}, SortingLayer::Popup,
           kPopupOrderContent);
    popup->textCoins_dialogBuyMove = Text(*buy, "Coins", "0", {0.4f, 0.5f, 0}, 0.6f);
    // Shares its place and size with the free-coins button; BeforeLose decides which of the two is
    // shown.
    popup->dialogBuyMoveBT = MakeButton(
        *buy, "buy", "button_buy", {0, -1.5f, 0}, [popup] { popup->Button_Yes_BuyMove(); },
        kWideButtonSize);
    popup->getFreeCoinsBT = MakeButton(
        *buy, "freecoins", "button_free_coins", {0, -1.5f, 0},
        [popup] {
            if (SoundController::sound) SoundController::sound->Click();
            // Tested at the press and not while building, since the panel is not set here and may
            // be attached later. The buy-moves dialog stays open under it.
            if (popup->coinPanle) popup->coinPanle->SetActive(true);
        },
        kWideButtonSize);
    MakeButton(*buy, "close", "button_close", {3.55f, 3.9f, 0},
               [popup] { popup->Button_Close_BuyMove(); }, {1.2f, 1.2f});
    popup->dialogBuyMove = buy;

    tb::Node* pause = MakeDialog(*popups, "DialogPause", "PAUSED");
    Text(*pause, "MusicLabel", "Music", {-1.5f, 2.2f, 0}, 0.42f);
    Text(*pause, "SoundLabel", "Sound", {1.5f, 2.2f, 0}, 0.42f);
    // The callback passes on the switch's new value; Start later sets the saved one without
    // running it.
    popup->tgMusic = MakeToggle(*pause, "music", "toggle_music", {-1.5f, 1.2f, 0},
                                [popup](bool on) { popup->Toggle_Music(on); });
    popup->tgSound = MakeToggle(*pause, "sound", "toggle_sound", {1.5f, 1.2f, 0},
                                [popup](bool on) { popup->Toggle_Sound(on); });
    MakeButton(
        *pause, "resume", "button_resume", {0, -0.9f, 0}, [popup] { popup->Button_Continue(); },
        kWideButtonSize);
    MakeButton(*pause, "home", "button_home", {-1.6f, -2.8f, 0}, [popup] { popup->Button_Menu(); });
    MakeButton(*pause, "replay", "button_replay", {1.6f, -2.8f, 0},
               [popup] { popup->Button_Reset(); });
    popup->dialogPause = pause;
}
