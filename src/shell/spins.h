#pragma once
// The lucky wheel: eight prize sectors, a spin paid with 15 banked stars or, with fewer stars,
// 15 coins (only when more than 15 are owned). The wheel turns for ten seconds and stops with
// the drawn prize under the pointer; a result dialog tells what was won.
#include <array>
#include <string>
#include <vector>

#include "platform/node.h"

namespace tb {
class Button;
}
class AllPanel;
class BuyCoinsController;

// The prizes by slot, and the draw that picks a slot from a number 0..99.
namespace Wheel {
inline constexpr int kSlots = 8;
inline constexpr int kSpinPrice = 15;
struct Prize {
    int coins;    // 0 for a booster slot
    int booster;  // 1 row, 2 column, 3 breaker, 4 one of each; 0 for coins
};
inline constexpr std::array<Prize, kSlots> kPrizes = {
    {{5, 0}, {0, 2}, {50, 0}, {0, 1}, {10, 0}, {0, 3}, {0, 4}, {20, 0}}};
int SlotFor(int r);
// "Check it out! You've received +5 Coins " and the like.
std::string ResultText(int slot);
}  // namespace Wheel

class Spins : public tb::Component {
  public:
    AllPanel* allpanel = nullptr;
    tb::Node* obj = nullptr;  // the wheel
    int count = 10;
    float angle = 360;
    int numberItem = 0;
    int oldnumberitem = 0;
    int rewardCoins = 0;
    tb::Node* panel = nullptr;
    tb::Node* spinsobj = nullptr;  // the dialog
    tb::Button* spinsbtn = nullptr;
    tb::Button* closebtn = nullptr;
    bool isfirst = false;
    tb::TextRenderer* spinsText = nullptr;
    std::array<std::string, 2> texts{"SPIN  15", "SPIN  15"};
    std::array<std::string, 2> textIcons{"ui_star", "ui_coin"};
    tb::Node* spinsIcon = nullptr;  // the star or coin beside the spin label
    static int stateSpins;
    tb::TextRenderer* starsText = nullptr;
    tb::TextRenderer* CoinsText = nullptr;
    tb::Node* EffectPanel = nullptr;
    tb::Node* iconsRewarded = nullptr;
    std::array<std::string, Wheel::kSlots> icons{
        "ui_coin", "piece_blue_column", "ui_coin", "piece_red_row",
        "ui_coin", "booster_hammer",    "ui_gift", "ui_coin"};
    tb::TextRenderer* quantity = nullptr;
    int _quantity = 0;
    std::vector<tb::Node*> spins_effect;
    tb::Node* btn_control_spn = nullptr;  // the pointer
    class SpinsBT* spinsBT = nullptr;
    BuyCoinsController* buyCoins = nullptr;
    tb::Node* dimmer = nullptr;  // the result dialog's shade

    void ShowSpins();
    void spin();
    void HideSpins();
    void Claim();
    void AddRewards();
    void CheckStars();
    void SetTexts();
    void ResetSpins();

    // Where slot k's sector is centred on the wheel at rest: degrees counter-clockwise from the
    // top.
    static float SectorAngle(int slot);
    // The slot whose sector the pointer stands on now.
    int SlotAtPointer() const;

    bool IsOpen() const;
    bool Turning() const { return turning_; }
    bool ResultShown() const;
    std::string ResultMessage() const;

  private:
    void TurnEnded();
    bool turning_ = false;
    bool open_ = false;
};

class SpinsBT : public tb::Component {
  public:
    tb::TextRenderer* starsCount = nullptr;
    int stars = 0;
    tb::Node* spins = nullptr;  // the icon
    AllPanel* allpanel = nullptr;
    Spins* wheel = nullptr;

    void Start() override;
    void ShowSpins();
    // Pays for a spin by the wheel's state; false (nothing taken) when it cannot be paid.
    bool SetStarsCount();
};

// Builds the wheel dialog under `panels` (buttons "spin", "spins_close", "spins_claim") and its
// icon button "spins" under `buttons` at `at`. `dimmer` is the shade shown behind the wheel.
Spins* BuildWheel(tb::Node& panels, tb::Node& buttons, tb::Vec3 at, tb::Node* dimmer,
                  BuyCoinsController* buyCoins);
