// The daily reward's stored gifts and its claim rule on the saved preferences alone.
#include <gtest/gtest.h>

#include "platform/preferences.h"
#include "platform/wall_clock.h"
#include "shell/daily_reward.h"

namespace {

TEST(DailyRewardTable, StoredValuesDecodeToTheirGift) {
    struct Case {
        int value, type, quantity;
    };
    // The rows fit blocks of ten counted from 1: type (value - 1) / 10, quantity (value - 1) % 10
    // + 1. So 10 is still type 0 with quantity 10, and 11 is type 1 with quantity 1.
    const Case cases[] = {{5, 0, 5}, {9, 0, 9}, {10, 0, 10}, {11, 1, 1}, {21, 2, 1}, {31, 3, 1}};
    for (const Case& c : cases) {
        const DailyReward::Gift gift = DailyReward::Decode(c.value);
        EXPECT_EQ(gift.type, c.type) << c.value;
        EXPECT_EQ(gift.quantity, c.quantity) << c.value;
        EXPECT_EQ(DailyReward::Encode(gift), c.value) << c.value;
    }
}

TEST(DailyRewardClaim, DueAfterAWholeDayOrWithoutAClaim) {
    tb::Preferences prefs(":memory:");
    const int64_t ten = *tb::ParseIso8601("2026-12-24T10:00:00Z");
    EXPECT_TRUE(DailyReward::ClaimDue(prefs, ten)) << "nothing claimed yet";
    prefs.SetString("PlayDate", tb::FormatIso8601(ten));
    struct Case {
        int64_t later;
        bool due;
    };
    // The rule counts 86400 elapsed seconds, not calendar days: 14 hours after 10:00 is a new date
    // but not yet due, and 86399 is one second short. A negative difference is not due either.
    const Case cases[] = {{0, false},        {14 * 3600, false},  // midnight
                          {86399, false},    {86400, true},
                          {3 * 86400, true}, {-3600, false}};  // a clock turned back
    for (const Case& c : cases)
        EXPECT_EQ(DailyReward::ClaimDue(prefs, ten + c.later), c.due) << c.later;
    prefs.SetString("PlayDate", "not a date");
    EXPECT_TRUE(DailyReward::ClaimDue(prefs, ten)) << "an unreadable date counts as no claim";
}

}  // namespace
