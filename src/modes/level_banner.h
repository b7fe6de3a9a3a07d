#pragma once
// The banner that opens a level: its number, its title and its goal in words with the mode's
// icon. It stays while the board does not yet take swaps and goes as soon as it does.
#include <cstddef>

#include "platform/node.h"

class GamePlayController;

class LevelBanner : public tb::Component {
  public:
    static constexpr float kPopTime = 0.25f;  // growing in and shrinking away

    GamePlayController* flow = nullptr;
    tb::TextRenderer* levelText = nullptr;
    tb::TextRenderer* titleText = nullptr;
    tb::TextRenderer* goalText = nullptr;
    tb::SpriteRenderer* goalIcon = nullptr;  // the mode's icon, beside the goal's words
    tb::Node* goalRow = nullptr;             // the goal's pieces with their counts
    tb::TextRenderer* hudLevel = nullptr;    // the HUD's level number, filled with the banner's

    void Update(float dt) override;
    // Whether the banner is on screen (growing, held or shrinking).
    bool Showing() const;

  private:
    static constexpr size_t kMostGoalIcons = 4;
    void FillGoalRow();

    bool filled_ = false;
    bool leaving_ = false;
};

// Builds the banner over the board under `root`, wired to the game flow.
void BuildLevelBanner(tb::Node& root, GamePlayController& flow);
