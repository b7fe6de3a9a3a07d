// Coins outside a level played through the headless driver: the daily reward on a set wall
// clock, the lucky wheel's payment rules, the rewarded video's endings and the rate button.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "platform/preferences.h"
#include "platform/wall_clock.h"
#include "shell/daily_reward.h"
#include "shell/spins.h"
#include "support/game_fixture.h"
#include "support/sim_run.h"
#include "support/temp_dir.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;

using tbtest::SimRun;

// A game lasts for one call. Tests that need progress to carry over give the same --prefs file to
// the next call, or write to that file beforehand.
SimRun Sim(std::vector<std::string> args, const std::string& script) {
    return tbtest::RunSimScript(args, script);
}

// The day to claim and whether it is due, without the badge.
Json DayOf(const Json& dump) {
    // The badge is left out because it is refreshed on a timer of its own, so comparing the whole
    // dailyReward object would make these checks depend on when the dump is taken.
    return {{"day", dump["dailyReward"]["day"]}, {"due", dump["dailyReward"]["due"]}};
}

// The names are compared whole, so "spin" does not match "spins". The tests also use a false
// result as proof that a button is gone or covered.
bool Has(const Json& dump, const std::string& button) {
    for (const Json& name : dump["buttons"])
        if (name == button) return true;
    return false;
}

// What a day's gift adds: coins, and row, column and breaker boosters.
struct Gained {
    int coins = 0;
    // Indexed by gift type minus one: type 1 counts in boosters[0], type 3 in boosters[2].
    int boosters[3] = {0, 0, 0};
};

// Adds up a whole table of encoded gifts, so the result can be compared with a balance after every
// day has been claimed. Decoded types must lie in 0 to 3, since anything above 0 is used as an
// index after subtracting one.
Gained GiftsOf(const std::vector<int>& table) {
    Gained gained;
    for (int value : table) {
        const DailyReward::Gift gift = DailyReward::Decode(value);
        if (gift.type == 0)
            gained.coins += gift.quantity;
        else
            gained.boosters[gift.type - 1] += gift.quantity;
    }
    return gained;
}

// Reads the five gifts under the keys day0 to day4, so day 1 of the dialog is entry 0 here. A key
// that was not saved comes back as -1. The result reflects the file at the moment of the call, so
// it has to be read before a later run draws a new table.
std::vector<int> TableIn(const std::filesystem::path& file) {
    tb::Preferences prefs(file.string());
    std::vector<int> table;
    for (int i = 0; i < 5; ++i)
        table.push_back(prefs.GetInt("day" + std::to_string(i), -1));
    return table;
}

TEST(SimDailyReward, AClaimAtTenIsDueAgainAtTenTheNextDayNotAtMidnight) {
    SimRun run = Sim({"--scene", "MapLevel", "--now", "2026-12-24T10:00:00Z"},
                     "press reward\nwait 0.3\ndump\npress reward_day1\ndump\n"
                     "advance 14\nwait 0.3\ndump\n"      // just past midnight
                     "advance 9.99\nwait 0.3\ndump\n"    // 09:59
                     "advance 0.01\nwait 0.3\ndump\n");  // 10:00
    ASSERT_EQ(run.status, 0) << run.err;
    // The dumps are indexed below, so a wrong count has to stop the test here rather than read
    // past the end.
    ASSERT_EQ(run.dumps.size(), 5u);
    const Json& first = run.dumps[0];
    EXPECT_EQ(DayOf(first), Json({{"day", 1}, {"due", true}}));
    EXPECT_TRUE(Has(first, "reward_day1"));
    EXPECT_FALSE(Has(first, "reward_day2")) << "only the day to claim can be pressed";

    const Json& claimed = run.dumps[1];
    EXPECT_EQ(DayOf(claimed), Json({{"day", 2}, {"due", false}}));
    EXPECT_FALSE(Has(claimed, "reward_day1"));
    // The day's gift is drawn at random and may be coins or a booster. Summing the balance and all
    // three booster counts gives a number that rises whichever kind was drawn.
    const int before = first["coins"].get<int>() + first["boosters"][0].get<int>() +
                       first["boosters"][1].get<int>() + first["boosters"][2].get<int>();
    const int after = claimed["coins"].get<int>() + claimed["boosters"][0].get<int>() +
                      claimed["boosters"][1].get<int>() + claimed["boosters"][2].get<int>();
    EXPECT_GT(after, before) << "the day's gift arrived";

    const Json& midnight = run.dumps[2];
    // The first 13 characters cover the date and the hour, so the check does not depend on the
    // minutes and seconds reached by then.
    EXPECT_EQ(midnight["now"].get<std::string>().substr(0, 13), "2026-12-25T00");
    EXPECT_EQ(midnight["dailyReward"]["due"], false);
    EXPECT_FALSE(Has(midnight, "reward_day2"));

    const Json& almost = run.dumps[3];
    EXPECT_EQ(almost["now"].get<std::string>().substr(0, 16), "2026-12-25T09:59");
    EXPECT_EQ(almost["dailyReward"]["due"], false);
    EXPECT_FALSE(Has(almost, "reward_day2"));

    const Json& due = run.dumps[4];
    // The day is the same one the claim moved on to. Waiting changes whether it is due, not which
    // day it is.
    EXPECT_EQ(DayOf(due), Json({{"day", 2}, {"due", true}}));
    EXPECT_TRUE(Has(due, "reward_day2"));
}

TEST(SimDailyReward, FiveClaimsCompleteTheCycleAndTheNextDueDayDrawsANewTable) {
    tbtest::TempDir dir("economy");
    const std::string prefs = dir.Path("prefs.sqlite").string();
    // This script is for the second run and starts at day 2, as day 1 is claimed in the first.
    // Each claim is followed by 24 hours, so the advance after day 5 makes day 1 due again, which
    // is the moment the new table is drawn.
    std::string script = "press reward\nwait 0.3\n";
    for (int day = 2; day <= 5; ++day)
        script += "press reward_day" + std::to_string(day) + "\nadvance 24\nwait 0.3\n";
    script += "dump\n";
    // The first day is claimed at 10:00, which fixes the cycle's table; it is read from the
    // saved file. The other four days are claimed a day apart in a later run.
    SimRun claims = Sim({"--scene", "MapLevel", "--prefs", prefs, "--now", "2026-12-24T10:00:00Z"},
                        "press reward\nwait 0.3\npress reward_day1\ndump\n");
    ASSERT_EQ(claims.status, 0) << claims.err;
    // Has to be read between the two runs: the second run ends by saving a new table under the
    // same keys.
    const std::vector<int> table = TableIn(dir.Path("prefs.sqlite"));
    for (int value : table) {
        const DailyReward::Gift gift = DailyReward::Decode(value);
        // A gift is either 5 to 10 coins or a single booster of one of three kinds.
        const bool coins = gift.type == 0 && gift.quantity >= 5 && gift.quantity <= 10;
        const bool booster = gift.type >= 1 && gift.type <= 3 && gift.quantity == 1;
        EXPECT_TRUE(coins || booster) << value;
    }

    // The start is one second past 24 hours after the first claim, so day 2 is already due when
    // the dialog opens. The fixed seed makes the draw of the next table repeatable, which the
    // comparison of the two tables at the end relies on.
    SimRun cycle = Sim(
        {"--scene", "MapLevel", "--prefs", prefs, "--now", "2026-12-25T10:00:01Z", "--seed", "7"},
        script);
    ASSERT_EQ(cycle.status, 0) << cycle.err;
    ASSERT_EQ(cycle.dumps.size(), 1u);
    const Json& done = cycle.dumps[0];
    const Gained gained = GiftsOf(table);
    // The saved balance already holds the first run's gift, so the total has to match all five
    // entries of the table and not just the four claimed here.
    EXPECT_EQ(done["coins"], gained.coins) << "each day paid its own gift";
    EXPECT_EQ(done["boosters"],
              Json::array({gained.boosters[0], gained.boosters[1], gained.boosters[2]}));
    EXPECT_EQ(DayOf(done), Json({{"day", 1}, {"due", true}}))
        << "after day 5 the cycle starts again";
    const std::vector<int> next = TableIn(dir.Path("prefs.sqlite"));
    EXPECT_NE(next, table) << "the new cycle has a table of its own";
    tb::Preferences saved(dir.Path("prefs.sqlite").string());
    // The saved count starts from 0 while the dialog's days start from 1, so 0 here is the same
    // state as day 1 above.
    EXPECT_EQ(saved.GetInt("datecount", -1), 0);
    EXPECT_TRUE(tb::ParseIso8601(saved.GetString("PlayDate", "")).has_value())
        << saved.GetString("PlayDate", "");
}

TEST(SimDailyReward, AStoredDateThatCannotBeReadLetsTheDayBeClaimed) {
    tbtest::TempDir dir("economy");
    const std::string prefs = dir.Path("prefs.sqlite").string();
    {
        // The inner block closes this Preferences object before the run opens the same file.
        tb::Preferences saved(prefs);
        saved.SetString("PlayDate", "24/12/2026 10:00:00 nonsense");
        saved.SetString("isFTSetReward", "count");
        // Two days already claimed, so the next one is day 3.
        saved.SetInt("datecount", 2);
    }
    SimRun run = Sim({"--scene", "MapLevel", "--prefs", prefs, "--now", "2026-12-24T10:00:00Z"},
                     "dump\npress reward\nwait 0.3\npress reward_day3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(DayOf(run.dumps[0]), Json({{"day", 3}, {"due", true}}));
    // The claim moves on to day 4 and is no longer due, so the unreadable date lets one claim
    // through and does not leave the reward open.
    EXPECT_EQ(DayOf(run.dumps[1]), Json({{"day", 4}, {"due", false}}));
    tb::Preferences saved(prefs);
    EXPECT_EQ(saved.GetString("PlayDate", ""), "2026-12-24T10:00:00Z")
        << "the claim writes a date that reads back";
}

// The waits put the dumps at about 5, 10.1, 10.4, 20.4 and 30.4 seconds, on either side of the
// looks at 10, 20 and 30. The advance of a day is followed by another 10 seconds because the badge
// does not change until the next look.
TEST(SimDailyReward, TheBadgeOnTheRewardTabShowsWhileAClaimIsDue) {
    // The badge looks every 10 s: first at 10 s, after the claim at 20 s, then a day later.
    SimRun run = Sim({"--scene", "MapLevel", "--now", "2026-12-24T10:00:00Z"},
                     "wait 5\ndump\nwait 5.1\ndump\npress reward\nwait 0.3\npress reward_day1\n"
                     "dump\npress panel_close\nwait 10\ndump\nadvance 24\nwait 10\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 5u);
    EXPECT_EQ(run.dumps[0]["dailyReward"]["badge"], false) << "not looked yet";
    EXPECT_EQ(run.dumps[1]["dailyReward"]["badge"], true);
    // No look falls between 10.1 and 10.4 seconds, so it must be the claim itself that clears the
    // badge.
    EXPECT_EQ(run.dumps[2]["dailyReward"]["badge"], false) << "a claim puts it away at once";
    EXPECT_EQ(run.dumps[3]["dailyReward"]["badge"], false);
    EXPECT_EQ(run.dumps[4]["dailyReward"]["badge"], true);
}

// --- the wheel -----------------------------------------------------------------------------

std::string SpinScript() {
    // Takes three dumps: the open dialog, the state 0.3 s after pressing spin, and the state after
    // the wheel has had 10 s to stop. The tests index them in this order, and a dump in an
    // appended script becomes number 3.
    return "press spins\nwait 0.3\ndump\npress spin\nwait 0.3\ndump\nwait 10\ndump\n";
}

// Together with the test for 16 coins this fixes the limit: a spin costs 15, but the balance must
// be above 15, so exactly 15 is turned away.
TEST(SimWheel, FifteenCoinsAndFewStarsAreRefusedAndOpenTheCoinsPanel) {
    SimRun run = Sim({"--scene", "MapLevel", "--coins", "15"}, SpinScript());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["wheel"]["open"], true);
    EXPECT_EQ(run.dumps[0]["wheel"]["pay"], "coins");
    const Json& refused = run.dumps[1];
    EXPECT_EQ(refused["coins"], 15);
    EXPECT_EQ(refused["wheel"]["open"], false);
    EXPECT_EQ(refused["wheel"]["turning"], false);
    EXPECT_TRUE(Has(refused, "buycoins_close")) << "the coins panel is up";
    EXPECT_FALSE(Has(refused, "level1")) << "and covers the map";
    // Still untouched ten seconds later, so a refused spin does not charge afterwards either.
    EXPECT_EQ(run.dumps[2]["coins"], 15);
}

// One back press is checked for both results: the coins panel's close button is gone and the quit
// panel is open.
TEST(SimWheel, TheBackKeyClosesTheCoinsPanelFirst) {
    SimRun run = Sim({"--scene", "MapLevel", "--coins", "3"},
                     "press spins\nwait 0.3\npress spin\nwait 0.3\nback\nwait 0.3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_FALSE(Has(run.dumps[0], "buycoins_close"));
    EXPECT_EQ(run.dumps[0]["panel"]["quit"], true);
}

TEST(SimWheel, SixteenCoinsPayForASpinAndLeaveOne) {
    SimRun run =
        Sim({"--scene", "MapLevel", "--coins", "16"}, SpinScript() + "press spins_claim\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 4u);
    const Json& turning = run.dumps[1];
    // 16 less the price of 15. The coins leave when the spin is pressed, while the wheel is still
    // turning and before the prize is added.
    EXPECT_EQ(turning["coins"], 1);
    EXPECT_EQ(turning["wheel"]["turning"], true);
    EXPECT_EQ(turning["buttons"], Json::array()) << "nothing can be pressed while it turns";

    const Json& stopped = run.dumps[2];
    const int slot = stopped["wheel"]["slot"].get<int>();
    // These two have to be ASSERTs, because the slot is used as an index into kPrizes right after.
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, Wheel::kSlots);
    const Wheel::Prize prize = Wheel::kPrizes[static_cast<size_t>(slot)];
    EXPECT_EQ(stopped["wheel"]["turning"], false);
    EXPECT_EQ(stopped["wheel"]["pointer"], slot) << "the wheel stops on the prize it gives";
    EXPECT_EQ(stopped["wheel"]["result"], Wheel::ResultText(slot));
    // For a slot whose prize is boosters the coins part is 0, and the balance stays at 1.
    EXPECT_EQ(stopped["coins"], 1 + prize.coins);
    int boosters = 0;
    for (const Json& count : stopped["boosters"])
        boosters += count.get<int>();
    // A booster value of 4 pays three boosters, 0 pays none, and the other values pay one. Just
    // the total is compared, not which kind went up.
    EXPECT_EQ(boosters, prize.booster == 4 ? 3 : prize.booster == 0 ? 0 : 1);
    EXPECT_EQ(run.dumps[3]["wheel"]["result"], nullptr) << "Claim puts the result away";
    EXPECT_TRUE(Has(run.dumps[3], "spin"));
}

// Both balances would cover a spin, which shows that stars are taken first. Exactly 15 stars are
// enough, unlike coins, where 15 is refused.
TEST(SimWheel, FifteenStarsPayInsteadOfCoins) {
    tbtest::TempDir dir("economy");
    const std::string prefs = dir.Path("prefs.sqlite").string();
    {
        tb::Preferences saved(prefs);
        saved.SetInt("totalStars", 15);
        saved.SetInt("coins", 100);
    }
    SimRun run = Sim({"--scene", "MapLevel", "--prefs", prefs, "--seed", "3"},
                     SpinScript() + "press spins_claim\npress spin\nwait 10.3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 4u);
    EXPECT_EQ(run.dumps[0]["wheel"]["pay"], "stars");
    EXPECT_EQ(run.dumps[1]["totalStars"], 0);
    EXPECT_EQ(run.dumps[1]["coins"], 100) << "stars paid, no coins";
    EXPECT_EQ(run.dumps[2]["wheel"]["pay"], "coins") << "too few stars left for the next spin";
    // The second spin of the dialog starts from where the first stopped.
    const Json& second = run.dumps[3];
    EXPECT_EQ(second["wheel"]["pointer"], second["wheel"]["slot"]);
    // The second spin is paid in coins because the first used up the stars. From at least 100
    // coins the balance drops by 15 and rises by the coins of the new slot, which is 0 for a
    // booster slot.
    EXPECT_EQ(second["coins"].get<int>(),
              run.dumps[2]["coins"].get<int>() - 15 +
                  Wheel::kPrizes[second["wheel"]["slot"].get<size_t>()].coins);
}

// Checks the draw without a run. The pairs 19 and 20, 34 and 35, and 84 and 85 sit on either side
// of a border between slots. The texts are compared exactly, including the space after "Coins" and
// the double space in "+3  items".
TEST(Wheel, TheDrawAndTheResultLines) {
    struct Case {
        int r;
        int slot;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Check it out! You've received +5 Coins "},
        {19, 0, "Check it out! You've received +5 Coins "},
        {20, 1, "Check it out! You've received +1 Column Breaker item"},
        {34, 2, "Check it out! You've received +50 Coins "},
        {35, 3, "Check it out! You've received +1 Row Breaker item"},
        {64, 4, "Check it out! You've received +10 Coins "},
        {84, 5, "Check it out! You've received +1 Breaker item"},
        {85, 6, "Check it out! You've received +3  items"},
        {89, 6, "Check it out! You've received +3  items"},
        {99, 7, "Check it out! You've received +20 Coins "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Wheel::SlotFor(c.r), c.slot) << c.r;
        EXPECT_EQ(Wheel::ResultText(c.slot), c.text) << c.slot;
    }
}

// --- adverts and the rate button -----------------------------------------------------------

// Opens the free-coins page and lets any interstitial it brings end first.
const char* kVideo = "press getcoin\nwait 3.5\npress watch_video\nwait 1\ndump\nwait 4.5\ndump\n";

// The first dump comes 1 s into the video and the second 5.5 s in, after it has ended. "skipped"
// is the case that separates showing from paying: its card appears but brings no coins, while
// "failed" and "notready" do not bring up a card at all.
TEST(SimAdverts, AVideoGivesFourCoinsOnlyWhenFinished) {
    struct Case {
        const char* mode;
        bool card;
        int coins;
    };
    const Case cases[] = {{"finished", true, 4},
                          {"player", true, 4},
                          {"skipped", true, 0},
                          {"failed", false, 0},
                          {"notready", false, 0}};
    for (const Case& c : cases) {
        // Each outcome gets a game of its own, so the coins start from 0 every time and one case
        // cannot pay for another.
        SimRun run = Sim({"--scene", "MapLevel", "--ads", c.mode}, kVideo);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 2u);
        EXPECT_EQ(!run.dumps[0]["advert"].is_null(), c.card) << c.mode;
        EXPECT_EQ(run.dumps[0]["coins"], 0) << c.mode << ": nothing before the end";
        EXPECT_EQ(run.dumps[1]["advert"], nullptr) << c.mode;
        EXPECT_EQ(run.dumps[1]["coins"], c.coins) << c.mode;
    }
}

// The card is closed 2 s in and the script then waits 5 s more. That passes the 5.5 s by which a
// finished video has paid in the test above, so a late payment would show in the second dump.
TEST(SimAdverts, AVideoClosedEarlyIsSkippedAndGivesNothing) {
    SimRun run = Sim({"--scene", "MapLevel"},
                     "press getcoin\nwait 3.5\npress watch_video\nwait 2\ndump\npress ad_close\n"
                     "wait 5\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    // Confirms that the card on screen is the rewarded video and not an interstitial, which would
    // make the missing coins meaningless.
    EXPECT_EQ(run.dumps[0]["advert"]["rewarded"], true);
    EXPECT_EQ(run.dumps[1]["advert"], nullptr);
    EXPECT_EQ(run.dumps[1]["coins"], 0);
}

// The page is closed and a level opened while the video is still running. The extra 6 s after the
// level has settled outlast the video, so a reward that survived the change of scene would be
// caught.
TEST(SimAdverts, AScreenThatEndsUnderTheCardEndsTheVideoUnwatched) {
    SimRun run = Sim({"--scene", "MapLevel"},
                     "press getcoin\nwait 3.5\npress watch_video\npress panel_close\nwait 0.5\n"
                     "press level1\nwait 0.5\npress play\nrest\ndump\nwait 6\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["scene"], "GamePlay");
    EXPECT_EQ(run.dumps[0]["advert"], nullptr);
    EXPECT_EQ(run.dumps[1]["coins"], 0);
}

TEST(SimAdverts, TheAdvertOutcomeCanChangeMidScript) {
    // The first video fails and leaves the free-coins page open, so watch_video can be pressed
    // again right after the outcome is changed, without reopening the page.
    SimRun run = Sim({"--scene", "MapLevel", "--ads", "failed"},
                     std::string(kVideo) + "ads finished\npress watch_video\nwait 5.5\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[1]["coins"], 0);
    EXPECT_EQ(run.dumps[2]["coins"], 4);
    SimRun bad = Sim({"--scene", "MapLevel"}, "ads sometimes\n");
    // An outcome word the driver does not know ends the run with status 2 and a message, instead
    // of being ignored.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unknown advert outcome"), std::string::npos) << bad.err;
}

TEST(SimAdverts, TheOfferOfMovesOpensTheCoinsPanelWhoseVideoPays) {
    // A one-move level that cannot be won: the offer of moves comes after the first swap.
    tbtest::TempDir dir("economy");
    LevelSpec spec;
    // Rows are written from the top, so row 0 is the last string. Swapping the green at (2, 1)
    // down with the red at (2, 0) completes three reds in row 1 and uses the single move.
    spec.rows = {"BGOPY", "GOPYB", "OPYBG", "RRGYO", "PYRBG"};
    spec.limit = 1;
    // The board cannot supply 99 reds in one move, so the level is certain to run out of moves.
    spec.extraMembers = {R"("goals": [{"type": "order", "object_type": "match_object", )"
                         R"("color": "red", "value": 99}])"};
    const std::string level = dir.Write("level.json", MakeLevel(spec)).string();
    // 17 coins are too few to buy moves, which is why the offer shows freecoins. The video's 4
    // coins bring the balance to the 21 checked at the end.
    SimRun run = Sim({"--level", level, "--coins", "17", "--ads", "finished"},
                     "wait 4\nswap 2 1 down\nrest\ndump\npress freecoins\nwait 0.3\ndump\n"
                     "press coins_video\nwait 5.5\npress coins_close\nwait 0.3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["popup"], "buymove");
    EXPECT_TRUE(Has(run.dumps[1], "coins_video"));
    EXPECT_EQ(run.dumps[2]["coins"], 21);
    EXPECT_FALSE(Has(run.dumps[2], "coins_video")) << "the panel has gone";
    EXPECT_EQ(run.dumps[2]["popup"], "buymove") << "back to the offer";
}

TEST(SimAdverts, TheRateButtonPaysTenOnceAndGoes) {
    // With no advert ready, opening the page does not bring up an interstitial, so 0.3 s is enough
    // here where the video script waits 3.5 s.
    SimRun run =
        Sim({"--scene", "MapLevel", "--ads", "notready"},
            "press getcoin\nwait 0.3\ndump\npress rate\ndump\npress panel_close\nwait 0.5\n"
            "press getcoin\nwait 0.3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_TRUE(Has(run.dumps[0], "rate"));
    // The dump follows the press without any wait, so the coins and the removal of the button must
    // both be immediate.
    EXPECT_EQ(run.dumps[1]["coins"], 10);
    EXPECT_FALSE(Has(run.dumps[1], "rate"));
    EXPECT_FALSE(Has(run.dumps[2], "rate")) << "still gone when the page is shown again";
    EXPECT_EQ(run.dumps[2]["coins"], 10);
}

TEST(SimDriver, TheWallClockOptionAndAdvanceAreChecked) {
    SimRun bad = Sim({"--scene", "MapLevel", "--now", "tomorrow"}, "dump\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--now"), std::string::npos) << bad.err;
    // A bad script argument is reported by its line in the script, whereas a bad option above is
    // reported by the option's name.
    SimRun words = Sim({"--scene", "MapLevel", "--now", "2026-12-24T10:00:00Z"}, "advance soon\n");
    EXPECT_EQ(words.status, 2);
    EXPECT_NE(words.err.find("line 1"), std::string::npos) << words.err;
    // The offset is applied and negative hours are accepted: 10:00 at +02:00 is 08:00 UTC, and an
    // hour and a half back is 06:30.
    SimRun back =
        Sim({"--scene", "MapLevel", "--now", "2026-12-24T10:00:00+02:00"}, "advance -1.5\ndump\n");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.dumps[0]["now"].get<std::string>().substr(0, 16), "2026-12-24T06:30");
}

}  // namespace

// The first start sets the balance to 0 once; a balance saved by an earlier build, from before
// the first-start marker existed, is the player's and survives it.
TEST(SimFirstStart, StartsAtZeroCoinsOnceAndKeepsASavedBalance) {
    struct Case {
        const char* name;
        bool savedCoins;
        int expected;
    };
    for (const Case& c : {Case{"fresh install", false, 0}, Case{"balance from before", true, 37}}) {
        SCOPED_TRACE(c.name);
        tbtest::TempDir dir("first_start");
        const std::string prefs = dir.Path("prefs.sqlite").string();
        // Saves coins without the firstCoins marker, which is how a file from before the marker
        // looks to the game.
        if (c.savedCoins) {
            tb::Preferences saved(prefs);
            saved.SetInt("coins", 37);
        }
        SimRun run = Sim({"--scene", "Home", "--prefs", prefs}, "dump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 1u);
        EXPECT_EQ(run.dumps[0]["coins"], c.expected);
        // Opened after the run has returned, to check what was written to the file and not just
        // what the dump showed.
        tb::Preferences after(prefs);
        EXPECT_EQ(after.GetInt("firstCoins", 0), 1);
        // The default of -1 tells a saved balance of 0 from one that was not saved at all.
        EXPECT_EQ(after.GetInt("coins", -1), c.expected);
    }
}
