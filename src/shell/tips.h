#pragma once
// The tips browser of the gameplay screen: fourteen illustrated tips, each with a title, a
// line of text and a looping demonstration played by a few pieces on a small demo board. The
// player pages through them with "next"; after the last the browser closes. While it is open
// the board ignores touches.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/routine.h"

class TouchInputHandler;
namespace tb {
class Button;
}

class TipController : public tb::Component {
  public:
    static constexpr int kTips = 14;
    static constexpr float kSlideTime = 0.55f;
    static constexpr float kDemoStartWait = 0.65f;
    static constexpr float kBurstLife = 0.25f;
    static constexpr float kOffScreenY = 915.f / 100.f;  // the card waits above or below the screen

    // The tip texts, by case number − 1.
    static const std::array<const char*, kTips> kTexts;
    // The demo board cells of each tip's pieces, (column, row), in piece order.
    static const std::array<std::vector<tb::Vec2>, kTips> kCases;

    std::vector<tb::Node*> items;  // the demo pieces
    tb::Node* rocket_red = nullptr;
    tb::Node* ice_cream = nullptr;
    tb::Node* row = nullptr;
    tb::Node* column = nullptr;
    tb::Node* contents = nullptr;
    std::vector<tb::Node*> cow;
    std::string milk1 = "order_item_milk";
    tb::Node* sugar = nullptr;
    std::vector<tb::Node*> sugarPieces;
    tb::Node* sugarColorEff = nullptr;
    tb::Node* itemeffs = nullptr;  // template of the burst where a demo piece is cleared
    tb::Node* transformColor = nullptr;
    tb::TextRenderer* texts = nullptr;
    tb::TextRenderer* title = nullptr;
    std::array<std::string, kTips> titles;
    tb::Vec3 OriginPos{-1.2f, -0.15f, 0};
    float distance = 0.48f;
    static inline int CaseNumber = 1;
    tb::Node* panel = nullptr;

    // Scene wiring: the browser itself (shown while open), where bursts go, and the board's
    // touch handler whose mask the browser switches.
    tb::Node* browser = nullptr;
    tb::Node* demoBoard = nullptr;
    TouchInputHandler* touch = nullptr;
    // The button that opens the browser; it can be pressed when the pause button can.
    tb::Button* openButton = nullptr;
    tb::Button* pauseButton = nullptr;

    void Start() override;
    void Update(float dt) override;

    void Show();
    void Next();
    void Hide();
    void TitleAndText(int caseNumber);
    void ShowAnm();
    void Reset();

    bool IsOpen() const { return browser && browser->activeSelf(); }
    // The demonstrations running now (at most one).
    int RunningDemos() const;
    // Where demo cell (x, y) is drawn on the demo board.
    tb::Vec3 CellPosition(tb::Vec2 cell) const;

  private:
    tb::Routine OpenSequence();
    tb::Routine Demo(int caseNumber);
    void Place(int caseNumber);
    void StopAll();
    void Burst(tb::Node* piece);

    std::vector<uint64_t> routines_;  // the opening sequences
    std::vector<uint64_t> demos_;     // the demonstrations
};

// Builds the tips browser (closed) and the button that opens it under the gameplay screen.
TipController* BuildTips(tb::Node& root, TouchInputHandler& touch, tb::Button* pauseButton);
