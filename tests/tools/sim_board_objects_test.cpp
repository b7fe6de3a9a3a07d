// Whole scripted games through the headless driver with belts, portals and colour sugar: a belt
// loop carrying a piece and its layer one cell per turn, a fall through a portal pair, and a
// colour sugar completed by a chain of breakers that then clears the board.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "pieces/drawn_board.h"
#include "support/sim_run.h"
#include "support/temp_dir.h"
#include "tools/sim.h"

namespace {

using Json = nlohmann::json;
using drawn_board::Conveyor;
using drawn_board::Layer;
using drawn_board::Layers;
using tbtest::TempDir;

using tbtest::SimRun;

SimRun RunSim(const TempDir& dir, const std::string& level, const std::string& script) {
    std::vector<std::string> args = {"--level", dir.Write("level.json", level).string()};
    return tbtest::RunSimScript(args, script);
}

const Json& CellAt(const Json& dump, int column, int row) {
    return dump["cells"][static_cast<size_t>(row * dump["width"].get<int>() + column)];
}

std::string HintSwap(const Json& dump) {
    const Json& hint = dump["hint"];
    if (hint.is_null()) return "";
    const int c = hint[0][0], r = hint[0][1], c2 = hint[1][0], r2 = hint[1][1];
    const char* dir = c2 > c ? "right" : c2 < c ? "left" : r2 > r ? "up" : "down";
    return "swap " + std::to_string(c) + " " + std::to_string(r) + " " + dir + "\n";
}

TEST(SimBelts, ALoopCarriesAPieceAndItsIceOneCellPerTurn) {
    // A clockwise ring in the bottom left corner, all of it sugar (which neither matches nor is
    // moved by a re-deal): the one on ice has four layers, the others nine.
    const std::vector<std::string> rows = {". . . . . .", ". . . . . .", "S9 S9 S9 . . .",
                                           "S9 S9 S9 . . .", "S4 S9 S9 . . ."};
    const std::string level = drawn_board::Level(
        rows, {Layers({Layer("2", {Conveyor(0, 0, "up"), Conveyor(0, 1, "up"),
                                   Conveyor(0, 2, "right"), Conveyor(1, 2, "right"),
                                   Conveyor(2, 2, "down"), Conveyor(2, 1, "down"),
                                   Conveyor(2, 0, "left"), Conveyor(1, 0, "left")}),
                       Layer("8", {drawn_board::Cell(0, 0, R"({"type": "ice", "data": 2})")})})});
    TempDir dir;
    // Each turn takes the hint of the board the previous turn left; the same level, seed and
    // script always play the same game, so the script grows one turn at a time.
    std::string script = "dump\n";
    SimRun run;
    for (int turn = 0; turn < 3; ++turn) {
        run = RunSim(dir, level, script);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string swap = HintSwap(run.dumps.back());
        ASSERT_FALSE(swap.empty()) << "no move after turn " << turn;
        script += swap + "rest\ndump\n";
    }
    run = RunSim(dir, level, script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 4u);

    const Json& start = run.dumps[0];
    EXPECT_EQ(CellAt(start, 0, 0)["conveyor"],
              (Json{{"direction", "UP"}, {"shape", "BOTTOM_LEFT_CORNER"}}));
    EXPECT_EQ(CellAt(start, 1, 2)["conveyor"], (Json{{"direction", "RIGHT"}, {"shape", "LINE"}}));
    EXPECT_TRUE(CellAt(start, 1, 1)["conveyor"].is_null());
    EXPECT_TRUE(CellAt(start, 4, 4)["conveyor"].is_null());

    const std::vector<std::pair<int, int>> path = {{0, 0}, {0, 1}, {0, 2}, {1, 2}};
    for (size_t turn = 0; turn < path.size(); ++turn) {
        SCOPED_TRACE("after turn " + std::to_string(turn));
        const Json& dump = run.dumps[turn];
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                const Json& cell = CellAt(dump, c, r);
                const bool carried = c == path[turn].first && r == path[turn].second;
                ASSERT_EQ(cell["tile"]["type"], "sugar") << c << r;
                EXPECT_EQ(cell["layer"], carried ? "ICE_GRID" : "NORMAL_GRID") << c << r;
                if (carried) {
                    EXPECT_LE(cell["tile"]["sugarLayers"].get<int>(), 4);
                    EXPECT_EQ(cell["layerData"], 2);
                } else {
                    EXPECT_GT(cell["tile"]["sugarLayers"].get<int>(), 4) << c << r;
                }
            }
        }
        if (turn > 0) {
            EXPECT_EQ(dump["moves"].get<int>(), 20 - static_cast<int>(turn));
        }
    }
}

TEST(SimPortals, PiecesFallThroughAnInletAndComeOutOfItsOutlet) {
    // The inlet at the bottom of column 0 feeds the outlet on top of column 4. Swapping (3, 3)
    // right lines up three greens in column 4.
    const std::vector<std::string> rows = {"O B Y G R", "Y R B O G", "O Y R B G", "P G O Y B"};
    const std::string level =
        drawn_board::Level(rows, {Layers({Layer("18", {drawn_board::Portal(0, 0, true, 1),
                                                       drawn_board::Portal(4, 3, false, 1)})})});
    TempDir dir;
    std::string script = "dump\nswap 3 3 right\n";
    for (int i = 0; i < 50; ++i)
        script += "frames 1\ndump\n";
    SimRun run = RunSim(dir, level, script);
    ASSERT_EQ(run.status, 0) << run.err;
    const Json& start = run.dumps.front();
    EXPECT_EQ(CellAt(start, 0, 0)["portal"], (Json{{"type", "inlet"}, {"partner", {4, 3}}}));
    EXPECT_EQ(CellAt(start, 4, 3)["portal"], (Json{{"type", "outlet"}, {"partner", {0, 0}}}));
    EXPECT_TRUE(CellAt(start, 2, 2)["portal"].is_null());
    EXPECT_EQ(CellAt(start, 4, 3)["static"], "PORTAL_GRID");

    // The three pieces of column 0 go through the portal into column 4, the lowest first; the
    // top one of column 0 falls to the bottom of its column.
    const Json& end = run.dumps.back();
    for (int r = 0; r < 4; ++r)
        ASSERT_FALSE(CellAt(end, 4, r)["tile"]["moving"]) << "still falling at row " << r;
    EXPECT_EQ(CellAt(end, 4, 0)["tile"]["color"], "blue");
    EXPECT_EQ(CellAt(end, 4, 1)["tile"]["color"], "purple");
    EXPECT_EQ(CellAt(end, 4, 2)["tile"]["color"], "orange");
    EXPECT_EQ(CellAt(end, 4, 3)["tile"]["color"], "yellow");
    EXPECT_EQ(CellAt(end, 0, 0)["tile"]["color"], "orange");
    // On the way the purple is seen moving in column 4 before it lands.
    bool seenMoving = false;
    for (const Json& dump : run.dumps) {
        for (int r = 1; r < 4; ++r) {
            const Json& tile = CellAt(dump, 4, r)["tile"];
            if (!tile.is_null() && tile["color"] == "purple" && tile["moving"]) seenMoving = true;
        }
    }
    EXPECT_TRUE(seenMoving);
}

TEST(SimColourSugar, AChainOfBreakersLightsEverySegmentAndTheBoardIsSwept) {
    // A five-colour sugar at the left end of a row of five breakers of its five colours.
    // Swapping (0, 2) right lines up red, red row breaker, red in column 1; each breaker's sweep
    // fires the next and lights its own colour on the sugar.
    const std::vector<std::string> rows = {"B G P Y O P", "R G Y P B O", "C5 Rr Or Yr Gr Br",
                                           "Y R G B P Y"};
    TempDir dir;
    std::string script = "dump\nswap 0 2 right\n";
    for (int i = 0; i < 150; ++i)
        script += "frames 1\ndump\n";
    script += "rest\ndump\n";
    SimRun run = RunSim(dir, drawn_board::Level(rows), script);
    ASSERT_EQ(run.status, 0) << run.err;

    const Json& sugar = CellAt(run.dumps.front(), 0, 1)["tile"];
    EXPECT_EQ(sugar["colorSugarSegments"], 5);
    EXPECT_EQ(sugar["colorSugarLit"], Json::array());
    EXPECT_EQ(sugar["data"], 5);

    // The chain goes off in one frame: the neighbouring clear brings red, each breaker's sweep
    // its own colour, and the fifth colour finishes the sugar, which starts the sweep.
    size_t gone = 0;
    for (size_t i = 1; i < run.dumps.size() && !gone; ++i) {
        const Json& tile = CellAt(run.dumps[i], 0, 1)["tile"];
        if (!tile.is_null() && tile["clearing"]) gone = i;
    }
    ASSERT_GT(gone, 0u) << "the sugar was never finished";
    EXPECT_EQ(CellAt(run.dumps[gone], 0, 1)["tile"]["data"], 0);
    EXPECT_EQ(run.dumps[gone]["busy"], 1) << "the sweep holds the flow";
    // Half a second of spinning later every plain piece on the board goes at once.
    const Json& swept = run.dumps[gone + 31];
    int clearing = 0;
    for (const Json& cell : swept["cells"])
        if (!cell["tile"].is_null() && cell["tile"]["clearing"]) ++clearing;
    EXPECT_GE(clearing, 14);
    EXPECT_EQ(swept["busy"], 0);
    EXPECT_EQ(run.dumps[gone + 28]["busy"], 1);

    const Json& end = run.dumps.back();
    EXPECT_EQ(end["busy"], 0);
    for (const Json& cell : end["cells"]) {
        if (!cell["tile"].is_null()) {
            EXPECT_NE(cell["tile"]["type"], "sugar");
        }
    }
    EXPECT_EQ(end["moves"], 19);
}

}  // namespace
