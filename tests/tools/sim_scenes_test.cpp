// The whole game through the headless driver, screen to screen: launch, home, the map and its
// popup, a level won and the map it leads back to, with the progress kept in a preferences file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "platform/preferences.h"
#include "support/game_fixture.h"
#include "support/sim_run.h"
#include "support/temp_dir.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;
using tbtest::TempDir;

using tbtest::SimRun;

SimRun RunSim(std::vector<std::string> args, const std::string& script) {
    return tbtest::RunSimScript(args, script);
}

// A 5x5 order level won by its one ready move, the green at (2,1) down onto the reds; with
// moves to spare the bonus lifts the score to the stars.
std::string WinnableLevel(int limit) {
    LevelSpec spec;
    spec.rows = {"BGOPY", "GOPYB", "OPYBG", "RRGYO", "PYRBG"};
    // The limit decides the bonus: with 5, the win leaves four moves over; with 1, it leaves none
    // and the score stays low.
    spec.limit = limit;
    spec.extraMembers = {R"("goals": [{"type": "order", "object_type": "match_object", )"
                         R"("color": "red", "value": 3}])"};
    return MakeLevel(spec);
}

// The customer reaches the counter about 4.5 s after the level opens.
const char* kWinLevel = "wait 4\nswap 2 1 down\nrest\n";

// Level numbers start at 1 and the array at 0, so level 15 is read from index 14. The number must
// lie between 1 and the size of the array: 0 would wrap to a huge index, and nothing checks the
// range.
const Json& Level(const Json& dump, int number) {
    return dump["levels"][static_cast<size_t>(number - 1)];
}

TEST(SimScenes, AFreshInstallOpensTheMapWithOnlyLevelOneOpenAndNext) {
    TempDir dir;
    const std::string prefs = dir.Path("prefs.sqlite").string();
    SimRun run = RunSim({"--scene", "MapLevel", "--prefs", prefs}, "rest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& map = run.dumps.at(0);
    EXPECT_EQ(map["scene"], "MapLevel");
    EXPECT_EQ(map["popup"], nullptr);
    EXPECT_EQ(map["coins"], 0);
    // Guards the lookups below, such as level 15, which would otherwise read outside a short list.
    ASSERT_GE(map["levels"].size(), 26u);
    // The whole object is compared, so a member added to or dropped from a level's dump fails here
    // as well.
    EXPECT_EQ(Level(map, 1), (Json{{"number", 1},
                                   {"mode", "order_fulfillment"},
                                   {"stars", 0},
                                   {"medal", false},
                                   {"open", true},
                                   {"next", true}}));
    // Starts at index 1 to skip level one, and k + 1 in the message turns the index back into the
    // level's number.
    for (size_t k = 1; k < map["levels"].size(); ++k) {
        EXPECT_FALSE(map["levels"][k]["open"]) << k + 1;
        EXPECT_FALSE(map["levels"][k]["next"]) << k + 1;
    }
    EXPECT_EQ(Level(map, 15)["mode"], "boss_battle");
    EXPECT_EQ(map["buttons"],
              Json::array({"level1", "reward", "getcoin", "shop", "setting", "spins"}));

    // The file is opened only after the run has returned, so it shows what the game really stored.
    tb::Preferences saved(prefs);
    // The key of the level before goes with an open level: "Level0" is finished where level 1 is
    // open, and a win on level 1 later stores "Level1", which goes with level 2. A fresh file
    // therefore has the first key and not the second.
    EXPECT_EQ(saved.GetString("Level0"), "Finish");
    EXPECT_FALSE(saved.HasKey("Level1"));
    EXPECT_FALSE(saved.HasKey("Level200"));
    EXPECT_EQ(saved.GetString("SOUND"), "ON");
    EXPECT_EQ(saved.GetString("MUSIC"), "ON");
}

// The six dumps are, in order: loading, home, map, popup, the quit question after the back key,
// and the level in play. Button names belong to the screen that shows them, so the first "press
// play" leaves the home screen and the last one starts the level from the popup.
TEST(SimScenes, LaunchHomeMapPopupAndPlayReachTheLevel) {
    SimRun run = RunSim({"--scene", "Loading"},
                        "dump\nrest\ndump\npress play\nrest\ndump\npress level1\nrest\ndump\n"
                        "back\nrest\ndump\npress quit_no\nrest\npress level1\nrest\n"
                        "press play\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 6u);
    EXPECT_EQ(run.dumps[0]["scene"], "Loading");
    // The first dump is taken before any time passes, so the loading screen is seen with nothing
    // to press; the `rest` after it carries the run on to the home screen.
    EXPECT_EQ(run.dumps[0]["buttons"], Json::array());
    EXPECT_EQ(run.dumps[1]["scene"], "Home");
    EXPECT_EQ(run.dumps[1]["buttons"], Json::array({"play", "login", "music", "sound"}));
    EXPECT_EQ(run.dumps[2]["scene"], "MapLevel");
    EXPECT_EQ(run.dumps[3]["popup"], (Json{{"level", 1},
                                           {"stars", 0},
                                           {"mode", "order_fulfillment"},
                                           {"goal", "Complete Order!"}}));
    EXPECT_EQ(run.dumps[3]["buttons"], Json::array({"play", "close"}));
    EXPECT_EQ(run.dumps[4]["popup"], nullptr) << "the back key closed the popup";
    EXPECT_EQ(run.dumps[4]["buttons"], Json::array({"quit_yes", "quit_no"})) << "and asks to quit";
    const Json& level = run.dumps[5];
    EXPECT_EQ(level["scene"], "GamePlay");
    EXPECT_EQ(level["level"], 1);
    EXPECT_EQ(level["state"], "PLAYING");
    EXPECT_FALSE(level["cells"].empty());
}

// A level given by file is credited as level 1, so its win shows up in the map's first entry and
// opens the second.
TEST(SimScenes, WinningLevelOneOpensLevelTwoAndTheMapKeepsItAcrossRuns) {
    TempDir dir;
    const std::string prefs = dir.Path("prefs.sqlite").string();
    const std::string level = dir.Write("level.json", WinnableLevel(5)).string();
    SimRun won = RunSim({"--level", level, "--prefs", prefs},
                        std::string(kWinLevel) + "dump\npress home\nrest\ndump\n");
    ASSERT_EQ(won.status, 0) << won.err;
    ASSERT_EQ(won.dumps.size(), 2u);
    EXPECT_EQ(won.dumps[0]["popup"], "win");
    const int stars = won.dumps[0]["stars"];
    // Stops at 0 stars, because the comparison with the map below would then also hold for a win
    // that was never stored.
    ASSERT_GE(stars, 1) << "the bonus of the moves left reaches a star";
    const Json& map = won.dumps[1];
    EXPECT_EQ(map["scene"], "MapLevel");
    EXPECT_EQ(Level(map, 1)["stars"], stars);
    // The medal goes with the full three stars only, so the expected value follows from whatever
    // the bonus gave.
    EXPECT_EQ(Level(map, 1)["medal"], stars == 3);
    EXPECT_FALSE(Level(map, 1)["next"]);
    EXPECT_TRUE(Level(map, 2)["open"]);
    EXPECT_TRUE(Level(map, 2)["next"]);
    EXPECT_FALSE(Level(map, 3)["open"]);

    // The next day: the map opens on the same progress.
    SimRun later = RunSim({"--scene", "MapLevel", "--prefs", prefs}, "rest\ndump\n");
    ASSERT_EQ(later.status, 0) << later.err;
    // Compares the complete list, so every level's stars, medal, open and next flags must come
    // back from the file unchanged.
    EXPECT_EQ(later.dumps[0]["levels"], map["levels"]);
    tb::Preferences saved(prefs);
    EXPECT_EQ(saved.GetInt("hlevel"), 1);
    EXPECT_EQ(saved.GetString("Level1"), "Finish");
}

// The limit of 1 is used up by the winning swap, so the win and the last move fall together. The
// win has to be stored even with no moves left over.
TEST(SimScenes, AWinOnTheLastMoveStillCountsAsTheHighestLevelWon) {
    TempDir dir;
    const std::string prefs = dir.Path("prefs.sqlite").string();
    const std::string level = dir.Write("level.json", WinnableLevel(1)).string();
    SimRun won = RunSim({"--level", level, "--prefs", prefs},
                        std::string(kWinLevel) + "press home\nrest\ndump\n");
    ASSERT_EQ(won.status, 0) << won.err;
    EXPECT_TRUE(Level(won.dumps[0], 2)["next"]) << "the map moves on to level 2";
    tb::Preferences saved(prefs);
    EXPECT_EQ(saved.GetInt("hlevel"), 1);
}

TEST(SimScenes, AReplayWithALowerScoreKeepsTheStarsAndTheBestScore) {
    TempDir dir;
    const std::string prefs = dir.Path("prefs.sqlite").string();
    {
        tb::Preferences earlier(prefs);
        earlier.SetString("Level0", "Finish");
        earlier.SetString("Level1", "Finish");
        earlier.SetInt("NumberStar1", 3);
        earlier.SetInt("BestScore1", 99999);
        // Set higher than the level being replayed: winning level 1 must leave 4 in place, which
        // the map shows as level 5 being next (4 + 1).
        earlier.SetInt("hlevel", 4);
    }
    // One move means no moves left for the bonus, which keeps the replay below the stored three
    // stars.
    const std::string level = dir.Write("level.json", WinnableLevel(1)).string();
    SimRun replay = RunSim({"--level", level, "--prefs", prefs},
                           std::string(kWinLevel) + "dump\npress home\nrest\ndump\n");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.dumps[0]["popup"], "win");
    // These two checks confirm that the replay really was worse. Without them, the unchanged
    // values below would prove nothing.
    EXPECT_LT(replay.dumps[0]["score"].get<int>(), 99999);
    EXPECT_LT(replay.dumps[0]["stars"].get<int>(), 3);
    const Json& map = replay.dumps[1];
    EXPECT_EQ(Level(map, 1)["stars"], 3);
    EXPECT_TRUE(Level(map, 1)["medal"]);
    EXPECT_TRUE(Level(map, 5)["next"]) << "a replay never lowers the highest level won";
    tb::Preferences saved(prefs);
    EXPECT_EQ(saved.GetInt("NumberStar1"), 3);
    EXPECT_EQ(saved.GetInt("BestScore1"), 99999);
    EXPECT_EQ(saved.GetInt("hlevel"), 4);
}

// After a replay, `rest` waits for the new level's entrance: the board is dealt, play has
// started and the same winning move wins again.
TEST(SimScenes, RestAfterAReplayWaitsUntilTheNewLevelIsInPlay) {
    TempDir dir;
    const std::string level = dir.Write("level.json", WinnableLevel(5)).string();
    struct Case {
        const char* name;
        std::string before;  // up to a screen offering `replay`
    };
    // Each `before` must end on a screen with a `replay` button, since the shared script presses
    // it right after one dump.
    const std::vector<Case> cases = {
        {"from the pause dialog", "wait 1\npress pause\n"},
        {"from the win popup", kWinLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimRun run = RunSim({"--level", level},
                            c.before + "dump\npress replay\nrest\ndump\n" + kWinLevel + "dump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 3u);
        const Json& replayed = run.dumps[1];
        EXPECT_EQ(replayed["state"], "PLAYING");
        // From the win popup, one of the five moves had been spent, so a full count shows that the
        // level was reset and not resumed.
        EXPECT_EQ(replayed["moves"], 5);
        EXPECT_EQ(replayed["win"], false);
        EXPECT_TRUE(replayed["popup"].is_null());
        EXPECT_EQ(replayed["buttons"], Json::array({"pause"}));
        // The game clock runs on through a replay, so the two times can be compared: a dump at 6.0
        // needs the next one beyond 7.0. A `rest` that returned at once would give nearly equal
        // times.
        EXPECT_GT(replayed["time"].get<double>(), run.dumps[0]["time"].get<double>() + 1.0)
            << "rest returned before the new level's entrance";
        for (const Json& cell : replayed["cells"])
            EXPECT_FALSE(cell["tile"].is_null()) << "an empty cell at rest";
        EXPECT_EQ(run.dumps[2]["popup"], "win");
    }
}

// Without --all-levels, level 20 would have no button on a fresh map, just as level 2 has none in
// the test below.
TEST(SimScenes, EveryLevelOpensForTestersAndNothingIsSaved) {
    TempDir dir;
    const std::string prefs = dir.Path("prefs.sqlite").string();
    SimRun run = RunSim({"--scene", "MapLevel", "--prefs", prefs, "--all-levels"},
                        "press level20\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const Json& level : run.dumps[0]["levels"])
        EXPECT_TRUE(level["open"]) << level["number"];
    EXPECT_EQ(run.dumps[0]["popup"]["level"], 20);
    EXPECT_EQ(run.dumps[0]["popup"]["goal"], "Find all the popsicles!");
    tb::Preferences saved(prefs);
    // An ordinary start writes "Level0" into a fresh file, so its absence shows that the testers'
    // run left the progress alone.
    EXPECT_FALSE(saved.HasKey("Level0"));
    EXPECT_FALSE(saved.HasKey("ModeLevel2"));
}

TEST(SimScenes, ScreenCommandsAndABrokenMapAreReported) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string says;
    };
    // Valid JSON whose single entry has an id but no mode, so the failure comes from checking the
    // entry and not from parsing. The message counts entries from 1.
    dir.Write("map.json", R"({"data": {"level": [{"numericId": 1}]}})");
    const Case cases[] = {
        {{"--scene", "Nowhere"}, "", "--scene"},
        {{"--scene", "MapLevel"}, "press level2\n", "no button 'level2'"},
        {{"--scene", "Home"}, "back extra\n", "usage: back"},
        {{"--scene", "MapLevel", "--assets", dir.path().string()},
         "dump\n",
         "the level map could not be read: level entry 1 needs a \"mode\""},
    };
    // Bad arguments, a missing button, a misused command and an unreadable map all end alike:
    // status 2, a message naming the cause and no dump. The last case does ask for a dump, so
    // there the empty list shows that the script never got that far.
    for (const Case& c : cases) {
        SimRun run = RunSim(c.args, c.script);
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_TRUE(run.dumps.empty()) << c.says;
    }
    // With nothing to close, the back key asks whether to quit; Yes quits and the script ends.
    SimRun quit = RunSim({"--scene", "Home"}, "back\ndump\npress quit_yes\ndump\n");
    EXPECT_EQ(quit.status, 0) << quit.err;
    // The script asks for two dumps and only the one before quit_yes is recorded.
    EXPECT_EQ(quit.dumps.size(), 1u);
}

}  // namespace
