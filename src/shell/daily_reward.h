#pragma once
// The daily reward: a cycle of five days, each with a gift of coins or a booster drawn when the
// cycle begins. A day can be claimed once a whole day has passed since the last claim (or at
// once before the first), on the wall clock. The reminder badge on the map's reward tab shows
// while a claim is due.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/node.h"

namespace tb {
class Button;
class Preferences;
}  // namespace tb

// The table and the claim rule, on the saved preferences alone (the driver and the badge ask).
namespace DailyReward {

inline constexpr int kDays = 5;
inline constexpr int64_t kSecondsPerDay = 86400;

// A day's stored value: the decimal digits of its type (0 coins, 1..3 a booster) followed by
// its quantity.
struct Gift {
    int type = 0;
    int quantity = 0;
};
Gift Decode(int value);
int Encode(Gift gift);

// The last claim's time, read from "PlayDate"; nothing when none was made. A stored text that
// cannot be read is logged once per call and counts as no claim.
std::optional<int64_t> LastClaim(const tb::Preferences& prefs);
// A day can be claimed now.
bool ClaimDue(const tb::Preferences& prefs, int64_t now);

}  // namespace DailyReward

class DailyRewardedController : public tb::Component {
  public:
    // Pictures by reward type: coins, row breaker, column breaker, breaker.
    std::array<std::string, 4> iReward{"ui_coin", "piece_red_row", "piece_blue_column",
                                       "booster_hammer"};
    std::array<tb::Node*, 5> smallIreward{};
    std::array<tb::TextRenderer*, 5> textReward{};
    std::string doneReward = "ui_check";
    std::array<tb::Button*, 5> allBT{};
    std::array<int32_t, 5> Itype{};
    std::array<int32_t, 5> IQuantity{};
    int type = 0;
    int quantity = 0;
    int dateCount = 0;
    std::string newDates;
    static bool isOverDay;
    bool isSetReward = false;
    std::array<tb::Node*, 5> rewarded{};
    std::array<tb::Node*, 5> bg{};
    std::string cReward = "button_gold";
    std::string disableImage = "popup_panel";
    std::string normalImage = "button_buy";
    std::array<tb::Node*, 5> lockImage{};
    tb::TextRenderer* timeText = nullptr;
    std::array<tb::Node*, 5> starsEffect{};
    int64_t countTime = 0;  // seconds since the last claim
    int64_t oldDate = 0;
    static int setReward;
    class NotifyRwd* notifyRwd = nullptr;
    std::array<tb::TextRenderer*, 5> rewardNumber{};
    bool isSetPanel = false;
    tb::TextRenderer* _coins = nullptr;

    void Awake() override;
    void Start() override;
    void Update(float dt) override;

    void dayCheck();
    void SetReward();
    void SetPanel();
    void GetReward(int numberbutton);

    // The countdown to the next claim as shown: "Time: 23h 59m 60s".
    std::string TimeText() const;
    std::string Caption(int day) const;

  private:
    int64_t Now() const;
};

class NotifyRwd : public tb::Component {
  public:
    static constexpr float kCheckSeconds = 10.f;
    tb::Node* badge = nullptr;
    tb::Node* circle = nullptr;
    int dateCount = 0;

    void Awake() override;
    void Start() override;
    void dayCheck();
    void Hide();
    bool Shown() const;

  private:
    bool pulsing_ = false;
};

// Fills the side panel's reward page: five day buttons "reward_day1" to "reward_day5", the
// countdown and the balance.
DailyRewardedController* BuildDailyRewardPage(tb::Node& page, int order);
// Puts the reminder badge on the tab button `button`.
NotifyRwd* BuildRewardBadge(tb::Node& button, int order);
