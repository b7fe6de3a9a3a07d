#pragma once
// The level-select map: a tall, vertically scrolling map of level buttons, level 1 at the
// bottom, built from the map file and the saved progress each time the scene opens. Tapping an
// open level brings up the level popup; its Play opens the level.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/node.h"
#include "shell/map_file.h"

class ClickItem;
class LoadingEffect;
class SizeScroll;
namespace tb {
class Button;
}

// A gentle, endless grow-and-shrink about the node's scale when started, for the next level's
// button and its marker.
class PulseAnimation : public tb::CloneableComponent<PulseAnimation> {
  public:
    float amplitude = 0.08f;  // scale swing, as a share of the resting scale
    float period = 1.0f;      // seconds for one grow-and-shrink

    void SetPlaying(bool on);
    bool IsPlaying() const { return playing_; }
    void Update(float dt) override;

  private:
    bool playing_ = false;
    float clock_ = 0;
    tb::Vec3 rest_ = tb::Vec3::One();
};

// The map's scroll view: moves the content up and down by a finger's drag (which keeps going
// for a moment after the finger lifts) and by the mouse wheel, within the content's extent.
// A touch that stays put presses the button under it instead.
class MapScroll : public tb::Component {
  public:
    tb::Node* content = nullptr;
    // The content's y at the top and bottom of the map (the bottom one is the higher value:
    // the content moves down to bring the upper backgrounds into view).
    float minY = 0;
    float maxY = 0;
    // Half the height of the view the map's backgrounds are made for (a 9:16 screen). A taller
    // screen shows more above and below; the extent then stops short of either end by the
    // difference, so that the backgrounds still reach the top and bottom of the screen there.
    float layoutHalfHeight = 8.f;
    // World units the content moves per notch of the mouse wheel.
    float wheelStep = 1.6f;
    // Screen pixels a finger travels before a touch counts as a drag rather than a tap.
    float dragThresholdPixels = 14.f;
    // When false (a popup is up) touches only press buttons.
    bool scrollable = true;

    void Update(float dt) override;
    // Puts the content at y, kept within the extent; stops any glide.
    void SetPosition(float y);
    float Position() const;
    bool IsDragging() const { return dragging_; }

  private:
    // The lowest and highest y the content may take on the current screen.
    std::pair<float, float> Extent() const;

    tb::Node* pressed_ = nullptr;
    bool dragging_ = false;
    tb::Vec2 startScreen_;
    float lastWorldY_ = 0;
    float velocity_ = 0;  // world units per second, for the glide after a drag
};

// One level button of the map.
class ClickItem : public tb::Component {
  public:
    tb::TextRenderer* solevel = nullptr;  // the level number
    tb::Node* star1 = nullptr;
    tb::Node* star2 = nullptr;
    tb::Node* star3 = nullptr;
    tb::Node* bg = nullptr;  // the level popup
    tb::Node* forground = nullptr;
    tb::SpriteRenderer* icon_mode = nullptr;  // the popup's mode icon
    std::string order_fulfillment = "map_mode_order";
    std::string boss_battle = "map_mode_boss";
    std::string clear_juice = "map_mode_juice";
    std::string popsicle = "map_mode_popsicle";
    tb::Node* P_star1 = nullptr;
    tb::Node* P_star2 = nullptr;
    tb::Node* P_star3 = nullptr;
    tb::TextRenderer* title = nullptr;
    tb::TextRenderer* goal = nullptr;
    tb::Node* badge = nullptr;  // the next-level marker
    tb::SpriteRenderer* effect = nullptr;
    tb::Node* panel1 = nullptr;
    PulseAnimation* animEff = nullptr;

    // The map this button belongs to (it keeps the popup's state).
    SizeScroll* sizeScroll = nullptr;

    void Awake() override;
    void Start() override;

    void Click();
    void ShowStar(int n);
    void ShowP_Star(int n);
    void ChangeMode(const std::string& mode);
    void showBadge();

    // The level number shown on the button (0 when it shows none).
    int Level() const;

  private:
    PulseAnimation* ButtonPulse() const;
};

// The map scene's one controller.
class SizeScroll : public tb::Component {
  public:
    std::vector<tb::Node*> itemBG;  // the seven background templates, nine buttons each
    tb::Node* itemBG1 = nullptr;    // the bottom background (levels 1 to 9)
    MapScroll* scrollRect = nullptr;
    bool animButton = true;  // the next level's button pulses
    tb::Node* rt = nullptr;  // the map content
    bool load = false;       // not used
    // Mode pictures: icon and "played" picture of each mode.
    std::string it1 = "map_played_juice";
    std::string it2 = "map_icon_juice";
    std::string it3 = "map_played_order";
    std::string it4 = "map_icon_order";
    std::string it5 = "map_played_boss";
    std::string it6 = "map_icon_boss";
    std::string it7 = "map_played_popsicle";
    std::string it8 = "map_icon_popsicle";
    std::string json = std::string(kMapFileResource);
    std::vector<tb::Node*> ItemAdd;
    int level = 0;
    static inline bool isload = false;
    tb::Node* PopupLevel = nullptr;
    tb::Node* forground = nullptr;
    tb::Node* P_star1 = nullptr;
    tb::Node* P_star2 = nullptr;
    tb::Node* P_star3 = nullptr;
    tb::Node* loading = nullptr;
    LoadingEffect* loadingEffect = nullptr;
    tb::Node* panel1 = nullptr;
    // Three-star medals: order fulfilment, boss battle, clear juice, popsicle.
    std::array<std::string, 4> badge = {"map_medal_order", "map_medal_boss", "map_medal_juice",
                                        "map_medal_popsicle"};
    tb::Node* show_Goal = nullptr;
    int maxLevel = 0;
    int count = 0;
    int countItem = -1;
    tb::Node* goal = nullptr;
    // Shown over the map when the map file cannot be read.
    tb::TextRenderer* notice = nullptr;

    // Testers and level designers: every level on the map can be opened, and opening the map
    // writes nothing for it. Set from the command line; lasts for the run.
    static inline bool openAllLevels = false;

    // Where the popup's dialog waits above and below the screen (it rests at the centre).
    static constexpr float kDialogOffY = 16.f;
    static constexpr float kDialogInTime = 0.25f;
    static constexpr float kDialogOutTime = 0.35f;
    // Height of one background in world units, and where the next level's button sits on the
    // screen when the map opens on it (below the centre, so the way ahead shows).
    static constexpr float kBackgroundHeight = 16.f;
    static constexpr float kNextLevelScreenY = -2.5f;
    // The next level's button's played picture is shown this much larger.
    static constexpr float kNextLevelScale = 1.3f;

    void Start() override;

    void Btn_Play();
    void Play();
    void Btn_Exit();
    void SetActive();
    void ChangeMode(const std::string& mode, tb::Node& button, int L);

    // --- state for the tools ----------------------------------------------------------
    // The map file's problem, empty when it was read.
    const std::string& LoadError() const { return loadError_; }
    const MapFile& Map() const { return map_; }
    // The level the popup shows, while it is up (not once it is sliding away).
    std::optional<int> PopupShowing() const;
    bool PopupClosing() const { return popupClosing_; }
    // Play was pressed: the map is on its way to the level.
    bool Leaving() const { return leaving_; }
    // Whether level L can be opened now.
    bool IsOpen(int L) const;
    ClickItem* ButtonOf(int L) const;
    // A level button was tapped and brought up the popup.
    void PopupOpened(int L);
    // The back key: closes the popup if it is up. False when there was nothing to close.
    bool BackKey();
    // A panel of another part of the game covers the map: while it does, the level buttons
    // take no presses and the map does not scroll.
    void SetCovered(bool covered);
    bool IsCovered() const { return covered_; }

  private:
    void BuildBackgrounds();
    void HidePopup();
    void FillButtons();
    void ScrollToNextLevel();
    void RefreshLevelButtons();
    void ShowNotice(const std::string& message);
    void Click();

    MapFile map_;
    std::string loadError_;
    std::optional<int> popupLevel_;
    bool popupClosing_ = false;
    bool leaving_ = false;  // Play was pressed: the scene is on its way out
    bool covered_ = false;
};
