// The social features played through `tangberry sim` against the local stand-in: logins that
// succeed or are cancelled, friend replies good, long and broken, invitations and sharing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/preferences.h"
#include "support/sim_run.h"
#include "support/temp_dir.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;
using tbtest::TempDir;

using SocialRun = tbtest::SimRun;

// Runs start on the map unless the caller names a scene: {"--login", "cancel"} becomes {"--scene",
// "MapLevel", "--login", "cancel"}. The arguments are taken by value, so the caller's list is not
// changed.
SocialRun Sim(std::vector<std::string> args, const std::string& script) {
    if (std::find(args.begin(), args.end(), "--scene") == args.end())
        args.insert(args.begin(), {"--scene", "MapLevel"});
    return tbtest::RunSimScript(args, script);
}

// Starts from a screen with the setting button, and ends in a line break so that further commands
// can be appended. The last wait gives the login time to be answered before the script goes on.
constexpr const char* kLogIn = "press setting\nwait 0.5\npress login_friends\nwait 1\n";

// Keeps the order of the rows, which the tests compare. A name that is not a string would throw in
// the conversion, so rows without a usable name have to be dumped as "".
std::vector<std::string> Names(const Json& dump) {
    std::vector<std::string> names;
    for (const Json& row : dump["social"]["friends"])
        names.push_back(row["name"]);
    return names;
}

TEST(SimSocial, ACancelledLoginStoresNothingAndKeepsTheButton) {
    // Declared before the run, so that it is already collecting when the game writes its lines.
    tb::log::Capture log;
    SocialRun run = Sim({"--login", "cancel"}, std::string(kLogIn) + "dump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& dump = run.dumps.at(0);
    EXPECT_FALSE(dump["social"]["loggedIn"]);
    EXPECT_TRUE(dump["social"]["friends"].empty());
    bool loginShown = false;
    for (const Json& name : dump["buttons"])
        loginShown = loginShown || name == "login_friends";
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(log.contains("User cancelled login"));
}

// The friend buttons count from 1 in the order of the list: friend1 is Kiwi and friend3 is Peach.
// Plum, the second, stays unticked and must be missing from the recipients.
TEST(SimSocial, LoginListsTheProfilesFriendsAndSendsToTheTickedOnesInOrder) {
    tb::log::Capture log;
    SocialRun run = Sim({}, std::string(kLogIn) +
                                "dump\npress invite_friends\npress friend1\npress friend3\n"
                                "press send_invites\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.dumps[0]["social"]["loggedIn"]);
    EXPECT_EQ(Names(run.dumps[0]), (std::vector<std::string>{"Kiwi", "Plum", "Peach"}));
    const Json& outbox = run.dumps[1]["social"]["outbox"];
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0]["to"], Json::parse(R"(["invite-token-kiwi","invite-token-peach"])"));
    EXPECT_EQ(outbox[0]["message"], "Best game is here. Check it out!");
    EXPECT_EQ(outbox[0]["title"], "Match 3 Game!");
    EXPECT_TRUE(log.contains("Request sent True"));
    // Neither the player's id nor a friend's token reaches the log.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("local-player-0001"), std::string::npos) << line;
        EXPECT_EQ(line.find("invite-token"), std::string::npos) << line;
    }
}

// Both sends end up in the outbox in order, so a single dump at the end shows them: first the one
// with nothing ticked, then the one to all three friends.
TEST(SimSocial, SelectAllThenSendAndAnEmptySelectionStillSends) {
    SocialRun run = Sim({}, std::string(kLogIn) +
                                "press invite_friends\npress send_invites\npress select_all\n"
                                "press send_invites\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& outbox = run.dumps[0]["social"]["outbox"];
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0]["to"], Json::array());
    EXPECT_EQ(outbox[1]["to"].size(), 3u);
}

// Thirty entries meet 26 rows: indexes 0 to 25 are shown, so Friend25 is the last, and Friend26 to
// Friend29 are dropped.
TEST(SimSocial, ALongReplyFillsThePanelsRowsAndNoMore) {
    TempDir dir;
    Json entries = Json::array();
    for (int i = 0; i < 30; ++i)
        entries.push_back({{"id", "t" + std::to_string(i)},
                           {"first_name", "Friend" + std::to_string(i)},
                           {"picture", {{"data", {{"url", "missing.svg"}}}}}});
    // Entries with members missing or of the wrong type show empty names.
    entries[1] = {{"id", 7}, {"first_name", Json::array()}};
    entries[2] = "not an entry";
    tb::log::Capture log;
    SocialRun run =
        Sim({"--friends-reply", dir.Write("reply.json", Json{{"data", entries}}.dump()).string()},
            std::string(kLogIn) +
                "press invite_friends\npress select_all\n"
                "press send_invites\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> names = Names(run.dumps[0]);
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names[0], "Friend0");
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(names[25], "Friend25");
    const Json& to = run.dumps[0]["social"]["outbox"][0]["to"];
    // Select all covers the rows shown and not the whole reply, so there are 26 recipients out of
    // 30. A bad entry still takes its place, with "" for its id.
    ASSERT_EQ(to.size(), 26u);
    EXPECT_EQ(to[0], "t0");
    EXPECT_EQ(to[1], "");
    EXPECT_EQ(to[25], "t25");
    // The log counts the full reply, before it is cut to the rows that fit.
    EXPECT_TRUE(log.contains("_friendCount ... 30"));
    EXPECT_TRUE(log.contains("the first 26 are shown"));
}

TEST(SimSocial, BrokenRepliesShowNoRows) {
    // In turn: text that does not parse, an array at the top level, "data" of the wrong type, and
    // an empty file. None of them may fail the run; the list just stays empty and the log says so.
    for (const char* reply : {"this is not JSON {", "[1, 2, 3]", R"({"data": "none"})", ""}) {
        TempDir dir;
        tb::log::Capture log;
        SocialRun run = Sim({"--friends-reply", dir.Write("reply.json", reply).string()},
                            std::string(kLogIn) + "press invite_friends\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.dumps[0]["social"]["friends"].empty()) << reply;
        EXPECT_TRUE(log.contains("no friends shown")) << reply;
    }
}

TEST(SimSocial, ClosingThePanelReloadsOnlyTheNewRows) {
    SocialRun run = Sim({}, std::string(kLogIn) +
                                "press invite_friends\npress close_invites\nframes 2\n"
                                "press invite_friends\nframes 5\npress friend2\n"
                                "press send_invites\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Three names and not six: opening the panel a second time must not add the friends to the
    // rows already there.
    EXPECT_EQ(Names(run.dumps[0]), (std::vector<std::string>{"Kiwi", "Plum", "Peach"}));
    // After the reload, friend2 still stands for Plum, and no tick is left over from before, so
    // there is one recipient.
    EXPECT_EQ(run.dumps[0]["social"]["outbox"][0]["to"], Json::parse(R"(["invite-token-plum"])"));
}

// The login is set to be cancelled and the dump follows the press without a wait, so a share in
// the outbox cannot have depended on the login's outcome.
TEST(SimSocial, SharingWhileLoggedOutLogsInAndSharesWithoutWaiting) {
    SocialRun run = Sim({"--login", "cancel"}, "press setting\nwait 0.5\npress share\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& outbox = run.dumps[0]["social"]["outbox"];
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0]["kind"], "share");
    EXPECT_EQ(outbox[0]["link"], "https://store.example/app/tangberry.match3");
}

bool HasButton(const Json& dump, const std::string& button) {
    for (const Json& name : dump["buttons"])
        if (name == button) return true;
    return false;
}

// Logging in from this page leads straight on to the invitation, so send_invites appears without
// invite_friends being pressed.
TEST(SimSocial, LoginFromTheFreeCoinsPageOpensTheInvitation) {
    constexpr const char* kFromFreeCoins =
        "press getcoin\nwait 0.5\ndump\npress login_freecoins\nwait 1\ndump\n";
    SocialRun run = Sim({}, kFromFreeCoins);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(HasButton(run.dumps[0], "login_freecoins"));
    const Json& after = run.dumps[1];
    EXPECT_TRUE(after["social"]["loggedIn"]);
    EXPECT_FALSE(HasButton(after, "login_freecoins"));
    EXPECT_TRUE(HasButton(after, "send_invites"));
    EXPECT_EQ(Names(after), (std::vector<std::string>{"Kiwi", "Plum", "Peach"}));
    // No coins for logging in here.
    EXPECT_EQ(after["coins"], run.dumps[0]["coins"]);

    // Once logged in, the page no longer offers the login.
    TempDir dir;
    const std::string prefs = (dir.path() / "prefs.sqlite").string();
    {
        tb::Preferences store(prefs);
        store.SetInt("loginfb", 1);
    }
    SocialRun again = Sim({"--prefs", prefs}, "press getcoin\nwait 0.5\ndump\n");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(HasButton(again.dumps[0], "login_freecoins"));
}

// Counterpart of the test above: after a cancelled login the page stays as it was, so the player
// can try again.
TEST(SimSocial, ACancelledLoginFromTheFreeCoinsPageKeepsItsButton) {
    tb::log::Capture log;
    SocialRun run = Sim({"--login", "cancel"},
                        "press getcoin\nwait 0.5\npress login_freecoins\nwait 1\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(run.dumps[0]["social"]["loggedIn"]);
    EXPECT_TRUE(HasButton(run.dumps[0], "login_freecoins"));
    EXPECT_TRUE(log.contains("User cancelled login"));
}

TEST(SimSocial, TheFirstStartSetsTheCoinsAndASavedBalanceStays) {
    // Each pass gets its own directory, so the coins and the first-start mark of one pass cannot
    // reach the other.
    for (bool saved : {false, true}) {
        TempDir dir;
        const std::string prefs = (dir.path() / "prefs.sqlite").string();
        {
            tb::Preferences store(prefs);
            // The saved pass has a balance but no "firstCoins" mark, so the first-start step does
            // run and must still leave the 40 coins alone.
            if (saved) store.SetInt("coins", 40);
        }
        SocialRun run = Sim({"--scene", "Home", "--prefs", prefs}, "dump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.dumps[0]["coins"], saved ? 40 : 0);
        tb::Preferences store(prefs);
        EXPECT_EQ(store.GetInt("firstCoins", 0), 1);
        // A balance of 0 reads the same as a missing one, so the key itself is checked to prove
        // that the first start wrote it.
        EXPECT_TRUE(store.HasKey("coins"));
    }
}

}  // namespace
