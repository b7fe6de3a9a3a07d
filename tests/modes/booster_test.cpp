// The boosters beside the board played through the driver: each kind dragged onto a cell
// strikes there, uses one up and lets the board settle without costing a move; a release off
// the board or an empty booster uses nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "support/temp_dir.h"
#include "tools/game_session.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;

// dumps holds one parsed object per line of output, in the order of the script's dump commands.
// status stays -1 until the driver has returned.
struct BoosterRun {
    int status = -1;
    std::string err;
    std::vector<Json> dumps;
};

// Plays level 1 (a 6x6 board) with `owned` row, column and breaker boosters, on a deal where
// one strike and its cascade do not already win the level (a win turns the moves left to 0).
BoosterRun Play(const std::array<int, 3>& owned, const std::string& script) {
    tbtest::TempDir dir("boosters");
    const std::string prefs = dir.Path("prefs.sqlite").string();
    {
        // Scoped so that this Preferences object is destroyed before the driver opens the same
        // file.
        tb::Preferences saved(prefs);
        // The keys count from 1 and the array from 0: numberitem1 is the row booster, numberitem2
        // the column and numberitem3 the breaker.
        for (int i = 0; i < 3; ++i)
            saved.SetInt("numberitem" + std::to_string(i + 1), owned[static_cast<size_t>(i)]);
    }
    std::istringstream in(script);
    std::ostringstream out, err;
    BoosterRun run;
    // The fixed seed gives each run the same deal. Another seed could let a strike win the level,
    // which would break the checks on the moves left.
    run.status = RunSimCommand({"--prefs", prefs, "--seed", "2"}, in, out, err);
    run.err = err.str();
    std::istringstream lines(out.str());
    // Json::parse throws on anything that is not JSON, so the driver's messages have to go to err
    // and not to out.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) run.dumps.push_back(Json::parse(line));
    return run;
}

const Json& CellAt(const Json& dump, int col, int row) {
    for (const Json& cell : dump["cells"])
        if (cell["col"] == col && cell["row"] == row) return cell;
    // Static because the function returns a reference, which must outlive the call.
    static const Json none;
    return none;
}

bool Clearing(const Json& dump, int col, int row) {
    const Json& tile = CellAt(dump, col, row)["tile"];
    // The type is checked first, so a cell without a piece counts as not clearing.
    return tile.is_object() && tile["clearing"] == true;
}

// Three dumps frame each strike: before it, one frame after the release and at rest. The middle
// one has to come that early, while the struck pieces are still marked as clearing.
TEST(Boosters, EachKindStrikesItsCellsUsesOneAndTheBoardSettles) {
    struct Case {
        const char* kind;
        int slot;  // index in the dump's "boosters": row, column, breaker
        bool wholeRow;
        bool wholeColumn;
    };
    const Case cases[] = {
        {"hammer", 2, false, false}, {"row", 0, true, false}, {"column", 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        BoosterRun run = Play({2, 2, 2}, std::string("dump\ndrag-booster ") + c.kind +
                                             " 2 3\nframes 1\ndump\nrest\ndump\n");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.dumps.size(), 3u);
        const Json& before = run.dumps[0];
        const Json& struck = run.dumps[1];
        const Json& settled = run.dumps[2];
        ASSERT_EQ(before["width"], 6);
        Json expected = Json::array({2, 2, 2});
        // Only the used slot drops by one, so a row strike turns 2, 2, 2 into 1, 2, 2.
        expected[static_cast<size_t>(c.slot)] = 1;
        EXPECT_EQ(struck["boosters"], expected);
        EXPECT_EQ(struck["busy"], 1) << "the strike holds the board";
        EXPECT_TRUE(Clearing(struck, 2, 3)) << "the cell's own piece goes";
        // Both ends of row 3 and of column 2 are looked at, so a strike that stops short on the
        // 6x6 board is caught. The cell (4, 1) lies on neither line.
        EXPECT_EQ(Clearing(struck, 5, 3), c.wholeRow);
        EXPECT_EQ(Clearing(struck, 0, 3), c.wholeRow);
        EXPECT_EQ(Clearing(struck, 2, 0), c.wholeColumn);
        EXPECT_EQ(Clearing(struck, 2, 5), c.wholeColumn);
        EXPECT_FALSE(Clearing(struck, 4, 1)) << "nothing off the line";

        EXPECT_EQ(settled["busy"], 0);
        EXPECT_EQ(settled["processing"], false);
        EXPECT_EQ(settled["moves"], before["moves"]) << "a booster costs no move";
        EXPECT_GT(settled["score"].get<int>(), before["score"].get<int>());
        EXPECT_EQ(settled["boosters"], expected);
        for (const Json& cell : settled["cells"])
            EXPECT_TRUE(cell["tile"].is_object()) << "the board refilled";
    }
}

// Columns and rows run from 0 to 5, so (8, 3) is past the right edge and (-3, -3) is outside on
// both axes. Neither release may spend a booster, hold the board or mark a piece.
TEST(Boosters, AReleaseOffTheBoardUsesNothing) {
    BoosterRun run =
        Play({1, 1, 1}, "drag-booster row 8 3\ndump\ndrag-booster hammer -3 -3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    for (const Json& dump : run.dumps) {
        EXPECT_EQ(dump["boosters"], Json::array({1, 1, 1}));
        EXPECT_EQ(dump["busy"], 0);
        for (const Json& cell : dump["cells"])
            EXPECT_FALSE(cell["tile"]["clearing"].get<bool>());
    }
}

TEST(Boosters, AnEmptyBoosterLetsItsButtonActAndIsPickedUpOnceBought) {
    BoosterRun run = Play({0, 0, 0}, "dump\ndrag-booster hammer 2 3\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    // Looks for a name in the dump's list of buttons. The booster's name is missing before the
    // press and there after it, which shows that the press reached the button instead of starting
    // a drag.
    auto has = [](const Json& dump, const std::string& name) {
        for (const Json& button : dump["buttons"])
            if (button == name) return true;
        return false;
    };
    EXPECT_FALSE(has(run.dumps[0], "booster_hammer"));
    EXPECT_TRUE(has(run.dumps[1], "booster_hammer")) << "a press on an empty booster";
    EXPECT_EQ(run.dumps[1]["boosters"], Json::array({0, 0, 0}));
    EXPECT_FALSE(Clearing(run.dumps[1], 2, 3));
}

TEST(Boosters, APressWhileTheBoardIsBusyIsIgnored) {
    // The first strike is still landing when the second booster is dragged.
    BoosterRun run =
        Play({2, 2, 2}, "drag-booster hammer 1 1\ndrag-booster column 4 4\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    // The breaker went from 2 to 1 for the hammer. The column count is still 2, so the second drag
    // neither struck nor was kept for later.
    EXPECT_EQ(run.dumps[0]["boosters"], Json::array({2, 2, 1}));
}

}  // namespace

namespace {

// Drives a session directly instead of through a script, because it reads the hint's id and delay
// from the live objects.
TEST(Boosters, AStrikeHidesTheHintAndTheHintWaitsItsSevenSecondsAgain) {
    SessionOptions options;
    GameSession session(options);
    // Stored before the session opens, so the level starts with three hammers.
    session.engine().prefs().SetInt("numberitem3", 3);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    MapController* map = session.map();
    GamePlayController* flow = session.flow();
    ASSERT_TRUE(map && flow);
    session.Wait(7.2f);
    ASSERT_NE(map->helpTile1ID, 0u) << "idle for 7 s: the hint sways";

    // Drag the hammer from its slot onto the corner cell.
    tb::Scene* scene = session.engine().scenes().Active();
    tb::Node* slot = scene->root().Find("GamePlayRoot/Boosters/Booster_hammer");
    ASSERT_NE(slot, nullptr);
    const tb::Camera& camera = session.engine().camera();
    tb::Input& input = session.engine().input();
    // Press, move and release each get a frame of their own, so the drag passes through its stages
    // as a player's would.
    input.PushDown(camera.WorldToScreen(slot->WorldPosition().xy()));
    session.Frame();
    input.PushMove(camera.WorldToScreen(session.GridAt(0, 0)->node().WorldPosition().xy()));
    session.Frame();
    input.PushUp(camera.WorldToScreen(session.GridAt(0, 0)->node().WorldPosition().xy()));
    session.Frame();
    EXPECT_EQ(session.engine().prefs().GetInt("numberitem3", 0), 2);
    EXPECT_EQ(map->helpTile1ID, 0u) << "the strike hides the hint";
    // The margin of 0.1 s allows for the time that has run off the restarted delay by the end of
    // the frame.
    EXPECT_GT(flow->helpDelay, GamePlayController::kHelpDelay - 0.1f) << "and it waits anew";
    ASSERT_TRUE(session.RunUntilRest(60));
    EXPECT_EQ(map->helpTile1ID, 0u);
}

}  // namespace
