#pragma once
// The guided introduction of the first order level and the first boss level: a tap-through
// overlay that points at the goal, then leaves only a few cells touchable and blinks a highlight
// between the two cells of the swap the player should make. The level's first match ends it.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/game_play_controller.h"
#include "platform/node.h"

class LoadModeGame;
class MapController;
namespace tb {
class Button;
}

class Lv1Introduce : public tb::Component, public IIntroduction {
  public:
    // The blink of the highlight between the two cells, and the pulses of what is pointed at.
    static constexpr float kSquareBlink = 0.75f;
    static constexpr float kPulseTime = 0.35f;
    static constexpr float kBubblePulse = 1.35f;
    static constexpr float kGoalPulse = 1.15f;
    // Where the boss script's card goes while the board is shown beneath it.
    static constexpr float kCardLoweredY = -7.6f;

    std::vector<tb::Node*> panel;  // the overlay's pages 0..3
    int number = 1;                // step of the order level's script
    int number_3 = 1;              // step of the boss level's script
    tb::TextRenderer* content = nullptr;
    tb::Node* square = nullptr;
    std::array<tb::Node*, 2> _play{};
    tb::Node* panel1 = nullptr;
    tb::Node* panel3 = nullptr;
    MapController* _mapControl = nullptr;

    // Scene wiring: the overlay switched on by the gameplay controller, the card holding
    // `content`, the mode loader (for the first customer's glass and the boss's goal panel) and
    // the two tap buttons.
    tb::Node* overlay = nullptr;
    tb::Node* card = nullptr;
    LoadModeGame* loadMode = nullptr;
    GamePlayController* flow = nullptr;
    tb::Button* tapOrder = nullptr;
    tb::Button* tapBoss = nullptr;

    void Start() override;
    void OnDestroy() override;

    // The overlay has been switched on: its first page.
    void OnCreated();
    void Click();
    void Click_3();
    // Shows the highlight on the cell at index a of the board and blinks it between a and b.
    void showSquare(int a, int b);
    void OnFirstMatch() override;

    // The cells each script leaves touchable and the two of the swap it shows, as board
    // indices of the open board (row × width + column).
    std::vector<int> OrderCells() const;
    std::vector<int> BossCells() const;
    bool Running() const { return running_; }

  private:
    void SetCellsLayer(const std::vector<int>& cells, int layer);
    tb::Node* CellNode(int index) const;
    int Index(int column, int row) const;
    void StopPulse(uint64_t& tween, tb::Node* node, tb::Vec3 scale);
    uint64_t Pulse(tb::Node* node, float factor, tb::Vec3& keep);

    bool running_ = false;
    uint64_t squareTimer_ = 0;
    uint64_t bubblePulse_ = 0;
    uint64_t goalPulse_ = 0;
    tb::Vec3 bubbleScale_{1, 1, 1};
    tb::Vec3 goalScale_{1, 1, 1};
    tb::Vec3 cardHome_{0, 0, 0};
    std::vector<int> touchable_;
};

// Builds the introduction overlay (hidden) under `root` and wires it to the gameplay controller.
void BuildIntroduction(tb::Node& root, GamePlayController& flow, MapController& map,
                       LoadModeGame& loadMode);
