/*
 * Runs a five-day cycle of gifts kept in the saved preferences, and shows it on a page and as a
 * reminder badge. SetReward draws the table and stores one number for each day, SetPanel decodes
 * these into Itype and IQuantity, and GetReward pays out from those two arrays. On each Update
 * dayCheck compares the clock with the stored date of the last claim and opens the current day
 * once 86400 seconds have gone by. The badge asks ClaimDue on its own timer, so it needs the
 * stored date but nothing from the page in order to appear.
 */
#include "shell/daily_reward.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/wall_clock.h"
#include "shell/panel_widgets.h"
#include "shell/saved_progress.h"
#include "shell/sound_controller.h"

namespace DailyReward {

// Splits the number back into its digits: 21 gives type 2 and quantity 1, 7 gives type 0 and
// quantity 7. Ten coins are stored as 10, which the division alone would read as booster 1, so
// that value is singled out. A last digit of 0 reads as a quantity of 10.
Gift Decode(int value) {
    Gift gift;
    gift.type = value == 10 ? 0 : value / 10;
    gift.quantity = value % 10 == 0 ? 10 : value % 10;
    return gift;
}

// Joins the two numbers as text and reads the result as one number, so the leading 0 of a coin
// gift drops out: type 0 with 10 gives "010" and then 10. Decode gets the same gift back for 1 to
// 10 coins and for 1 to 9 of a booster.
int Encode(Gift gift) {
    return std::stoi(std::to_string(gift.type) + std::to_string(gift.quantity));
}

// An absent date and a damaged one both end as no value, so callers have a single test for "no
// claim yet".
std::optional<int64_t> LastClaim(const tb::Preferences& prefs) {
    const std::string stored = prefs.GetString(SavedKeys::kPlayDate, "");
    if (stored.empty()) return std::nullopt;
    if (std::optional<int64_t> at = tb::ParseIso8601(stored)) return at;
    // A damaged date must not lock the player out of the gifts: it counts as no claim.
    tb::log::warn("PlayDate cannot be read as a date and time: '" + stored +
                  "'; the next day can be claimed now");
    return std::nullopt;
}

// The wait runs from the moment of the last claim, not from midnight: after 86399 seconds the
// answer is no, after 86400 it is yes. A stored date later than now gives a negative difference
// and is not due.
bool ClaimDue(const tb::Preferences& prefs, int64_t now) {
    const std::optional<int64_t> last = LastClaim(prefs);
    return !last || now - *last >= kSecondsPerDay;
}

}  // namespace DailyReward

// These two statics outlive any one controller, so Awake sets both again instead of relying on the
// initial values here.
bool DailyRewardedController::isOverDay = false;
int DailyRewardedController::setReward = 0;

namespace {

constexpr tb::Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr tb::Color kWhite{1, 1, 1, 1};

// Like the three helpers after it, skips a null part, so callers can pass array slots that were
// not filled.
void Tint(tb::Node* node, tb::Color color) {
    if (node && node->sprite) node->sprite->color = color;
}

void Picture(tb::Node* node, const std::string& picture) {
    if (node && node->sprite) node->sprite->picture = picture;
}

void Show(tb::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

void ShowLabel(tb::TextRenderer* label, bool shown, int value) {
    if (!label) return;
    label->visible = shown;
    label->text = "x" + std::to_string(value);
}

}  // namespace

int64_t DailyRewardedController::Now() const {
    return engine().wallClock().Now();
}

void DailyRewardedController::Awake() {
    const tb::Preferences& prefs = engine().prefs();
    setReward = prefs.GetInt(SavedKeys::kSetReward, 0);
    // The day indexes five-element arrays, so a stored value outside 0 to 4 is pulled into range:
    // 7 becomes 4, -1 becomes 0.
    dateCount = std::clamp(prefs.GetInt(SavedKeys::kDateCount, 0), 0, DailyReward::kDays - 1);
    // Worked out again from the stored date every frame the page is shown.
    isOverDay = false;
}

void DailyRewardedController::Start() {
    tb::Preferences& prefs = engine().prefs();
    // The first start changes just this mark and leaves without a table. With no claim stored, the
    // first Update then draws the gifts in dayCheck and lays the page out through SetPanel.
    if (prefs.GetString(SavedKeys::kIsFtSetReward, "first") == "first") {
        prefs.SetString(SavedKeys::kIsFtSetReward, "count");
        prefs.Flush();
        return;
    }
    if (dateCount == 0 && prefs.GetString(SavedKeys::kSetRd, "false") == "false") {
        SetReward();
        prefs.SetString(SavedKeys::kSetRd, "true");
    } else {
        prefs.SetString(SavedKeys::kSetRd, "false");
    }
    prefs.Flush();
    // The panel's captions say whether today's gift is waiting, so that is known first.
    isOverDay = DailyReward::ClaimDue(prefs, Now());
    SetPanel();
}

// The static is copied first because dayCheck reads isSetReward to decide whether a table is still
// to be drawn, and may set it. Testing isSetPanel afterwards lets a freshly drawn table reach the
// page in the same frame.
void DailyRewardedController::Update(float) {
    isSetReward = setReward == 1;
    dayCheck();
    if (isSetReward && isOverDay && !isSetPanel) SetPanel();
}

// Turns isOverDay on when the wait is over but never off; that is left to GetReward, and to Awake
// and Start for a new controller. It also leaves the current time in newDates, which GetReward
// stores as the date of the claim.
void DailyRewardedController::dayCheck() {
    tb::Preferences& prefs = engine().prefs();
    const int64_t now = Now();
    const std::optional<int64_t> last = DailyReward::LastClaim(prefs);
    // Without a claim to count from, the present moment stands in, so countTime is 0 and the test
    // below has to look at last as well.
    oldDate = last.value_or(now);
    newDates = tb::FormatIso8601(now);
    countTime = now - oldDate;
    if (!last || countTime >= DailyReward::kSecondsPerDay) {
        isOverDay = true;
        // A table is drawn here just at the head of a cycle. Setting setReward to 1 stops the next
        // frame from drawing again and replacing gifts the player has already seen.
        if (dateCount == 0 && !isSetReward) {
            tb::log::info("setReward");
            SetReward();
            isSetReward = true;
            prefs.SetInt(SavedKeys::kSetReward, 1);
            prefs.Flush();
            setReward = 1;
        }
        // Repeated on each frame while the day is due. This step makes the day's button pressable;
        // SetPanel leaves the button, lock and glow of a due day to it.
        const size_t d = static_cast<size_t>(dateCount);
        Show(starsEffect[d], true);
        if (allBT[d]) {
            Picture(&allBT[d]->node(), cReward);
            allBT[d]->interactable = true;
        }
        Show(lockImage[d], false);
        Tint(bg[d], kWhite);
        ShowLabel(rewardNumber[d], Itype[d] == 0, IQuantity[d]);
        // A day that falls due while the page is shown says so.
        if (textReward[d]) textReward[d]->text = "Today's Bonus";
    }
    if (timeText) timeText->text = TimeText();
}

// Shows zeros while a claim is due, otherwise the time left. After 3661 seconds it reads 22h 58m
// 59s, which is 86400 - 3661 = 82739 seconds. The seconds run from 60 down to 1 instead of 59 to
// 0, which is why the hours and minutes are taken from 23 and 59.
std::string DailyRewardedController::TimeText() const {
    int h = 0, m = 0, s = 0;
    // countTime dates from the last dayCheck and can still be longer than a day right after a
    // claim; the remainder keeps the three numbers in range until it is worked out again.
    if (!isOverDay) {
        // A clock turned back reads as a claim just made: the whole day is still to wait.
        const int64_t span = std::max<int64_t>(0, countTime) % DailyReward::kSecondsPerDay;
        h = 23 - static_cast<int>(span / 3600);
        m = 59 - static_cast<int>(span / 60 % 60);
        s = 60 - static_cast<int>(span % 60);
    }
    char text[48];
    std::snprintf(text, sizeof text, "Time: %02dh %02dm %02ds", h, m, s);
    return text;
}

// Draws five gifts, stores them under the day key followed by 0 to 4, and takes the check marks
// and grey icons of the last cycle away. Itype and IQuantity are not touched here; SetPanel reads
// the stored values into them.
void DailyRewardedController::SetReward() {
    tb::Preferences& prefs = engine().prefs();
    tb::Random& random = engine().random();
    std::string digits;
    for (int i = 0; i < DailyReward::kDays; ++i) {
        const size_t d = static_cast<size_t>(i);
        Show(rewarded[d], false);
        Tint(smallIreward[d], kWhite);
        DailyReward::Gift gift;
        // Three outcomes in four give coins, from 5 to 10 of them, and the fourth gives one
        // booster of type 1 to 3. The storage depends on Range leaving out its upper bound: 11
        // coins would be read back as one booster of type 1.
        if (random.Range(0, 4) < 3) {
            gift.type = 0;
            gift.quantity = random.Range(5, 11);
        } else {
            gift.type = random.Range(1, 4);
            gift.quantity = 1;
        }
        // Makes the same digits as Encode: type 3 with quantity 1 is stored as 31, type 0 with
        // quantity 8 as 8.
        const std::string value = std::to_string(gift.type) + std::to_string(gift.quantity);
        digits += value + " ";
        prefs.SetInt(std::string(SavedKeys::kDay) + std::to_string(i), std::stoi(value));
    }
    tb::log::info(digits);
    prefs.Flush();
}

std::string DailyRewardedController::Caption(int day) const {
    const size_t d = static_cast<size_t>(day);
    return textReward[d] ? textReward[d]->text : std::string();
}

// Puts each day into one of three states: received before dateCount, waiting at dateCount if a
// claim is due, locked otherwise. With dateCount 2 and nothing due, days 1 and 2 are received and
// day 3 is locked like the days after it, until dayCheck opens it.
void DailyRewardedController::SetPanel() {
    // Keeps Update from laying the page out again on each frame; GetReward clears it after the
    // fifth day.
    isSetPanel = true;
    const tb::Preferences& prefs = engine().prefs();
    for (int i = 0; i < DailyReward::kDays; ++i) {
        const size_t d = static_cast<size_t>(i);
        const DailyReward::Gift gift = DailyReward::Decode(
            SavedKeys::ReadInt(prefs, std::string(SavedKeys::kDay) + std::to_string(i)));
        // A stored value from elsewhere than the table is shown as coins rather than indexing
        // past the pictures.
        Itype[d] = gift.type >= 0 && gift.type <= 3 ? gift.type : 0;
        // The quantity is kept even when the type was replaced: a stored 57 decodes to type 5 and
        // quantity 7, and is shown and paid as 7 coins.
        IQuantity[d] = gift.quantity;
        type = Itype[d];
        quantity = IQuantity[d];
        Picture(smallIreward[d], iReward[static_cast<size_t>(Itype[d])]);
        const std::string dayCaption = "Day " + std::to_string(i + 1);
        tb::Button* button = allBT[d];
        if (i < dateCount) {
            if (button) button->interactable = false;
            Tint(smallIreward[d], kGrey);
            Tint(bg[d], kGrey);
            Show(rewarded[d], true);
            Show(lockImage[d], false);
            ShowLabel(rewardNumber[d], Itype[d] == 0, IQuantity[d]);
            if (textReward[d]) textReward[d]->text = "Received";
        } else if (i == dateCount && isOverDay) {
            if (textReward[d]) textReward[d]->text = "Today's Bonus";
            Tint(smallIreward[d], kWhite);
            Show(rewarded[d], false);
            if (Itype[d] == 0) Tint(bg[d], kWhite);
            ShowLabel(rewardNumber[d], Itype[d] == 0, IQuantity[d]);
        } else {
            if (textReward[d]) textReward[d]->text = dayCaption;
            if (button) {
                button->interactable = false;
                Picture(&button->node(), disableImage);
            }
            Tint(smallIreward[d], kWhite);
            Show(rewarded[d], false);
            Show(lockImage[d], true);
            Show(starsEffect[d], false);
            ShowLabel(rewardNumber[d], false, IQuantity[d]);
        }
    }
    if (_coins) _coins->text = std::to_string(prefs.GetInt(SavedKeys::kCoins, 0));
}

// Pays the gift of day numberbutton, counted from 0, out of the arrays SetPanel filled. A press
// counts just for the current day and while it is due. Clearing isOverDay at the end makes a
// second press pay nothing, even before the next dayCheck.
void DailyRewardedController::GetReward(int numberbutton) {
    if (!isOverDay || numberbutton != dateCount || !IsAwake()) return;
    if (SoundController::sound) SoundController::sound->rewardedPlay();
    tb::Preferences& prefs = engine().prefs();
    const size_t d = static_cast<size_t>(dateCount);
    // Storing the date starts the next wait. newDates is empty until dayCheck has run once, and
    // then the clock is asked directly.
    prefs.SetString(SavedKeys::kPlayDate, newDates.empty() ? tb::FormatIso8601(Now()) : newDates);
    if (Itype[d] == 0) {
        const int coins = prefs.GetInt(SavedKeys::kCoins, 0) + IQuantity[d];
        prefs.SetInt(SavedKeys::kCoins, coins);
        prefs.Flush();
        if (_coins) _coins->text = std::to_string(coins);
    } else {
        // Boosters are counted under "numberitem1" to "numberitem3". The new count is written out
        // by the Flush that follows the day counter.
        const std::string key = "numberitem" + std::to_string(Itype[d]);
        prefs.SetInt(key, prefs.GetInt(key, 0) + IQuantity[d]);
    }
    Tint(smallIreward[d], kGrey);
    Tint(bg[d], kGrey);
    Show(rewarded[d], true);
    tb::Button* button = allBT[d];
    if (button) Picture(&button->node(), normalImage);
    if (textReward[d]) textReward[d]->text = "Received";
    Show(starsEffect[d], false);
    ++dateCount;
    tb::log::info("dateCount" + std::to_string(dateCount));
    // After the fifth claim the cycle wraps to day 0. With isSetPanel cleared, Update lays the
    // page out again once the next table is drawn; until then the page keeps showing five received
    // days.
    if (dateCount == DailyReward::kDays) {
        dateCount = 0;
        isSetPanel = false;
        isSetReward = false;
    }
    prefs.SetInt(SavedKeys::kDateCount, dateCount);
    prefs.Flush();
    if (button) button->interactable = false;
    setReward = 0;
    // Without this the badge would stay up until its next timed check.
    if (notifyRwd) notifyRwd->Hide();
    isOverDay = false;
}

// --- the reminder badge --------------------------------------------------------------------

void NotifyRwd::Awake() {
    dateCount = engine().prefs().GetInt(SavedKeys::kDateCount, 0);
    Hide();
}

// The badge is checked at intervals and not on each frame, so it can appear some seconds after a
// claim falls due. The timer is tied to this component's node.
void NotifyRwd::Start() {
    engine().timers().Every(
        kCheckSeconds, [this] { dayCheck(); }, -1, &node());
}

// Shows or hides the badge from the stored date alone; its own dateCount plays no part.
void NotifyRwd::dayCheck() {
    const bool due = DailyReward::ClaimDue(engine().prefs(), engine().wallClock().Now());
    if (!due) {
        Hide();
        return;
    }
    Show(badge, true);
    Show(circle, true);
    // This runs again at each check, so pulsing_ lets a single endless tween run. A second one
    // would take its size from a circle caught in mid-pulse and shrink it further.
    if (circle && !pulsing_) {
        pulsing_ = true;
        const tb::Vec3 size = circle->localScale;
        engine().tweens().Scale(*circle, size * 0.55f, 0.25f).SetLoops(-1, tb::LoopType::PingPong);
    }
}

// The tween can be stopped at any point between full size and 0.55, so the scale is put back to 1;
// the next pulse would otherwise start from the smaller size.
void NotifyRwd::Hide() {
    if (circle && pulsing_ && IsAwake()) {
        engine().tweens().CancelTarget(*circle);
        circle->localScale = {1, 1, 1};
    }
    pulsing_ = false;
    Show(badge, false);
    Show(circle, false);
}

bool NotifyRwd::Shown() const {
    return badge && badge->activeSelf();
}

// --- building ------------------------------------------------------------------------------

DailyRewardedController* BuildDailyRewardPage(tb::Node& page, int order) {
    auto* daily = page.AddComponent<DailyRewardedController>();
    panel::Picture(page, "CoinIcon", "ui_coin", {-0.7f, 4.0f, 0}, {0.8f, 0.8f}, order);
    daily->_coins = panel::Label(page, "Coins", "0", {0.3f, 4.0f, 0}, 0.55f, order + 1);
    // Days 1 to 4 in two rows of two, day 5 the big one below.
    const tb::Vec3 at[DailyReward::kDays] = {
        {-1.9f, 2.1f, 0}, {1.9f, 2.1f, 0}, {-1.9f, -0.5f, 0}, {1.9f, -0.5f, 0}, {0, -3.1f, 0}};
    // Within a day the frame lies lowest, then the glow, the button and icon, the button's
    // caption, the quantity, and the check mark or lock on top. Those last two share a spot
    // because they are shown by turns.
    for (int i = 0; i < DailyReward::kDays; ++i) {
        const size_t d = static_cast<size_t>(i);
        const tb::Vec2 size = i == 4 ? tb::Vec2{5.6f, 2.4f} : tb::Vec2{3.4f, 2.4f};
        tb::Node* back =
            panel::Picture(page, "Bg" + std::to_string(i + 1), "ui_panel", at[i], size, order);
        daily->bg[d] = back;
        tb::Node* glow = panel::Picture(page, "Effect" + std::to_string(i + 1), "fx_select", at[i],
                                        {size.x + 0.3f, size.y + 0.3f}, order + 1);
        glow->SetActive(false);
        daily->starsEffect[d] = glow;
        tb::Button* button =
            panel::MakeButton(page, "reward_day" + std::to_string(i + 1), daily->disableImage,
                              at[i] + tb::Vec3{0, -0.55f, 0}, {size.x - 0.5f, 0.8f}, order + 2,
                              [daily, i] { daily->GetReward(i); });
        // Stays this way until dayCheck finds the day due.
        button->interactable = false;
        daily->allBT[d] = button;
        daily->textReward[d] = panel::Label(
            button->node(), "Caption", "Day " + std::to_string(i + 1), {0, 0, 0}, 0.34f, order + 3);
        daily->smallIreward[d] =
            panel::Picture(page, "Icon" + std::to_string(i + 1), "ui_coin",
                           at[i] + tb::Vec3{0, 0.4f, 0}, {1.2f, 1.2f}, order + 2);
        daily->rewardNumber[d] = panel::Label(page, "Quantity" + std::to_string(i + 1), "",
                                              at[i] + tb::Vec3{0.85f, 0.05f, 0}, 0.4f, order + 4);
        daily->rewardNumber[d]->visible = false;
        tb::Node* taken = panel::Picture(page, "Taken" + std::to_string(i + 1), daily->doneReward,
                                         at[i] + tb::Vec3{-1.0f, 0.6f, 0}, {0.9f, 0.9f}, order + 5);
        taken->SetActive(false);
        daily->rewarded[d] = taken;
        daily->lockImage[d] =
            panel::Picture(page, "Lock" + std::to_string(i + 1), "ui_lock",
                           at[i] + tb::Vec3{-1.0f, 0.6f, 0}, {0.7f, 0.8f}, order + 5);
    }
    daily->timeText = panel::Label(page, "Time", "", {0, -5.0f, 0}, 0.45f, order + 1);
    return daily;
}

NotifyRwd* BuildRewardBadge(tb::Node& button, int order) {
    // The component sits on the button and not on the badge, so hiding the badge does not switch
    // off the node its timer is tied to.
    auto* notify = button.AddComponent<NotifyRwd>();
    tb::Node* badge = button.CreateChild("Badge");
    badge->localPosition = {0.55f, 0.45f, 0};
    notify->circle = panel::Picture(*badge, "Circle", "ui_badge", {0, 0, 0}, {0.55f, 0.55f}, order);
    panel::Label(*badge, "Mark", "!", {0, 0, 0}, 0.36f, order + 1);
    badge->SetActive(false);
    notify->badge = badge;
    return notify;
}
