#pragma once
// The level popups of the gameplay scene: win, lose, buy-moves and pause, with the stars, best
// score and progress they save, the pause dialog's audio switches and the back key. Also the
// touch handling that presses the interface's buttons, and the scene assembly of the popups,
// the star meter and the win celebration.
#include <functional>
#include <string>
#include <string_view>

#include "platform/node.h"
#include "platform/routine.h"

class CountStarLevel;
class GamePlayController;
class MapController;
namespace tb {
class Button;
class Engine;
class Toggle;
}  // namespace tb

class PopupGame : public tb::Component {
  public:
    // Extra moves offered once per level when the moves run out.
    static constexpr int kBuyMovesPrice = 20;
    static constexpr int kBuyMovesCount = 5;
    // Dialogs slide in and out over these times; they rest at the centre and wait above or
    // below the screen.
    static constexpr float kDialogSlideTime = 0.55f;
    static constexpr float kPauseSlideTime = 0.25f;
    static constexpr float kOffScreenY = 11.f;
    // A new level state check runs this long after the buy-moves offer is refused.
    static constexpr float kRecheckAfterRefusal = 0.65f;
    // The win dialog's stars appear one after another.
    static constexpr float kStarDelays[3] = {1.f, 1.5f, 2.f};
    // Turning the sound off waits for the switch's own click to be heard.
    static constexpr float kSoundOffDelay = 0.2f;

    tb::Node* panelPopup = nullptr;
    tb::Node* dialogPause = nullptr;
    tb::Node* dialogWin = nullptr;
    tb::Node* dialogLose = nullptr;
    tb::Node* dialogBuyMove = nullptr;
    tb::Toggle* tgSound = nullptr;
    tb::Toggle* tgMusic = nullptr;
    tb::TextRenderer* coint = nullptr;
    tb::TextRenderer* textCoins_dialogBuyMove = nullptr;
    tb::Button* dialogBuyMoveBT = nullptr;
    tb::Button* getFreeCoinsBT = nullptr;
    tb::TextRenderer* content_dialogBuyMove = nullptr;
    tb::Node* coinPanle = nullptr;
    tb::Node* bg_2 = nullptr;
    // How the back key closes the coin panel and the second background, set by the screen that
    // built them (without one they are simply put away).
    std::function<void()> closeCoinPanel;
    std::function<void()> closeBg2;
    tb::Node* star1 = nullptr;
    tb::Node* star2 = nullptr;
    tb::Node* star3 = nullptr;
    tb::TextRenderer* title = nullptr;
    tb::TextRenderer* score = nullptr;
    tb::TextRenderer* bestScore = nullptr;

    // The flow whose level this is, and the HUD's pause button (kept unpressable while a
    // popup is up or the level is over).
    GamePlayController* gamePlayController = nullptr;
    tb::Button* pauseButton = nullptr;

    void Start() override;

    void Win();
    void Lose();
    // A line of words on a dialog, made on its first use.
    void ShowLine(tb::Node* dialog, std::string_view name, std::string_view words, float y);
    // The dialog's line of that name, made when missing.
    tb::Node* LineOf(tb::Node* dialog, std::string_view name, float y);
    void BeforeLose();
    void Button_Yes_BuyMove();
    void Button_Close_BuyMove();
    void ButtonPause();
    void Button_Continue();
    void Reset();
    void Button_Replay();
    void Button_Next();
    void Button_Home();
    void Button_No();
    void Button_Menu();
    void Button_Yes();
    void Button_Reset();
    void Toggle_Music(bool on);
    void Toggle_Sound(bool on);
    void FinishMove();
    void Hide_BuyMove();
    // The device's back key: pause or continue while the level is playing; nothing once it is
    // won or lost.
    void BackKey();

    // Which popup waits for the player: "win", "lose", "buymove", "pause", or empty for none.
    std::string ShownPopup() const;
    // Whether the dialog is up (shown and not sliding away).
    bool IsOpen(const tb::Node* dialog) const;
    // Whether a dialog is still sliding away (the backdrop still covers the board).
    bool IsClosing() const;

  private:
    void Open(tb::Node* dialog, float seconds, bool outBack);
    void Close(tb::Node* dialog, float targetY, float seconds, bool linear);
    void CheckTitleAndScore();
    void CheckStars();
    void ApplyMusic(bool on);
    void ApplySound(bool on);
    void RefreshPauseButton();
    void Click();
    void OpenScene(const std::string& name);

    tb::Node* closing_[4] = {nullptr, nullptr, nullptr, nullptr};
    bool winShown_ = false;
};

// Presses interface buttons by touch: a touch that begins on a button's collider on the UI
// layer presses it when it ends there. It runs whatever the board is doing, so the popups work
// while the board takes no input.
class UiTouch : public tb::Component {
  public:
    void Update(float dt) override;

  private:
    tb::Node* pressed_ = nullptr;
};

// The back key in a window: the gameplay scene's popups take it first. False when no level is
// open to take it (the caller then quits).
bool HandleGameBackKey(tb::Engine& engine);

// Adds the score meter, the win ribbon and caption, the dancing girl and the four popups to the
// gameplay scene, with the popup component and the interface touch handler, and wires them to
// the flow and the score counter.
void BuildLevelEnd(tb::Node& root, GamePlayController& flow, CountStarLevel& countStar,
                   MapController& map);
