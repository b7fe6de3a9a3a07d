// Whole games played through the headless driver: small boards drawn as text, a script of
// player actions, and the driver's JSON dumps read back.
#include "tools/sim.h"
#include "support/sim_run.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/game_constants.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/tween.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"
#include "tools/game_session.h"
#include "tools/level_tool.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using tbtest::TempDir;

using tbtest::SimRun;

// Plays `levelDocument` with the script given on standard input.
SimRun RunSim(const TempDir& dir, const std::string& levelDocument, const std::string& script,
              std::vector<std::string> extraArgs = {}) {
    fs::path level = dir.Write("level.json", levelDocument);
    std::vector<std::string> args = {"--level", level.string()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return tbtest::RunSimScript(args, script);
}

std::string Level(std::vector<std::string> rows, std::vector<std::string> extra = {},
                  std::vector<std::string> colors = {"blue", "green", "orange", "purple", "red",
                                                     "yellow"}) {
    LevelSpec spec;
    spec.rows = std::move(rows);
    spec.extraMembers = std::move(extra);
    spec.colors = std::move(colors);
    return MakeLevel(spec);
}

// A forced spawn queue of plain pieces, first to arrive first.
std::string Queue(const std::vector<std::string>& colors) {
    std::string entries;
    for (const std::string& color : colors) {
        if (!entries.empty()) entries += ", ";
        entries += R"({"type": "match_object", "color": ")" + color + "\"}";
    }
    return "\"forced_spawn_queue\": [" + entries + "]";
}

const Json& CellAt(const Json& dump, int column, int row) {
    const int width = dump["width"].get<int>();
    return dump["cells"][static_cast<size_t>(row * width + column)];
}

char Letter(const Json& cell) {
    if (cell["grid"] == "NULL_GRID") return '#';
    const Json& tile = cell["tile"];
    if (tile.is_null()) return '.';
    if (tile["type"] != "match_object") return '?';
    const std::string color = tile["color"];
    static const std::array<std::pair<const char*, char>, 6> kLetters = {{{"blue", 'B'},
                                                                          {"green", 'G'},
                                                                          {"orange", 'O'},
                                                                          {"purple", 'P'},
                                                                          {"red", 'R'},
                                                                          {"yellow", 'Y'}}};
    for (const auto& [name, letter] : kLetters)
        if (color == name) return letter;
    return '?';
}

// The dumped board as rows of letters, top row first (as the level pictures are drawn).
std::vector<std::string> Picture(const Json& dump) {
    std::vector<std::string> rows;
    const int width = dump["width"].get<int>(), height = dump["height"].get<int>();
    for (int r = height - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < width; ++c)
            line += Letter(CellAt(dump, c, r));
        rows.push_back(line);
    }
    return rows;
}

int CountType(const Json& dump, const std::string& type) {
    int count = 0;
    for (const Json& cell : dump["cells"])
        if (!cell["tile"].is_null() && cell["tile"]["type"] == type) ++count;
    return count;
}

// --- a plain match and a refused swap
// -------------------------------------------------------------

// Five colours laid out so that nothing matches; the one move is red at (2,1) down into row 0.
const std::vector<std::string> kPlainBoard = {"BGOPR", "GOPRB", "OPRBG", "BBGRO", "PRBGY"};

TEST(SimGame, PlainLineOfThreeScoresTheMatchAndEachStartedClear) {
    TempDir dir;
    SimRun run =
        RunSim(dir, Level(kPlainBoard), "dump\nswap 2 1 down\nwait 0.4\ndump\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 3u);
    EXPECT_EQ(run.dumps[0]["score"], 0);
    EXPECT_EQ(run.dumps[0]["moves"], 20);
    // One match of three: 65 for the match, 15 for each of the three clears it starts.
    EXPECT_EQ(run.dumps[1]["score"], 65 + 3 * 15);
    EXPECT_EQ(run.dumps[1]["moves"], 19);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(CellAt(run.dumps[1], c, 1)["tile"]["clearing"]) << c;
    // The gap is refilled and the turn ends with a move to make.
    const Json& rest = run.dumps[2];
    EXPECT_FALSE(rest["processing"]);
    EXPECT_FALSE(rest["hint"].is_null());
    for (const std::string& row : Picture(rest))
        EXPECT_EQ(row.find('.'), std::string::npos);
}

TEST(SimGame, SwapThatMatchesNothingSwingsBackWithoutTakingAMove) {
    TempDir dir;
    SimRun run = RunSim(dir, Level(kPlainBoard), "swap 2 1 left\nframes 3\ndump\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    // Halfway the two pieces have traded cells...
    EXPECT_EQ(Picture(run.dumps[0])[3], "BGBRO");
    // ...and then they are back where they were, the move not spent and nothing scored.
    EXPECT_EQ(Picture(run.dumps[1]), kPlainBoard);
    EXPECT_EQ(run.dumps[1]["moves"], 20);
    EXPECT_EQ(run.dumps[1]["score"], 0);
}

// --- shapes and the special pieces they leave --------------------------------------------------

struct ShapeCase {
    const char* name;
    std::vector<std::string> rows;
    const char* swap;
    const char* special;  // type left at the upgrade cell
    int column, row;      // the upgrade cell
    int score;            // right after the match
    friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class ShapeCases : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeCases, SwapLeavesItsSpecialPieceAtTheSwappedCell) {
    const ShapeCase& shape = GetParam();
    TempDir dir;
    SimRun run = RunSim(dir, Level(shape.rows), std::string(shape.swap) + "\nwait 0.4\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    const Json& tile = CellAt(run.dumps[0], shape.column, shape.row)["tile"];
    ASSERT_FALSE(tile.is_null());
    EXPECT_EQ(tile["type"], shape.special);
    EXPECT_EQ(tile["color"], "red");
    EXPECT_FALSE(tile["clearing"]);
    EXPECT_EQ(run.dumps[0]["score"], shape.score);
    EXPECT_EQ(CountType(run.dumps[0], shape.special), 1);
}

// An upgrade is worth 75 and each other matched piece starts a clear worth 15.
INSTANTIATE_TEST_SUITE_P(SimGame, ShapeCases,
                         ::testing::Values(
                             // A vertical swap completes a row of four: a column breaker.
                             ShapeCase{"FourFromVerticalSwap",
                                       {"GOPBY", "OPBYG", "BGROP", "RRYRB", "PBGYO"},
                                       "swap 2 2 down",
                                       "column_breaker",
                                       2,
                                       1,
                                       75 + 3 * 15},
                             // A horizontal swap completes a column of four: a row breaker.
                             ShapeCase{"FourFromHorizontalSwap",
                                       {"GOPBY", "OPRYG", "BRYOP", "YGRBO", "PBRYG"},
                                       "swap 1 2 right",
                                       "row_breaker",
                                       2,
                                       2,
                                       75 + 3 * 15},
                             // Two lines of three meeting at their ends: a bomb at the corner.
                             ShapeCase{"L",
                                       {"GORBY", "OPRYG", "BRYRR", "YGBOP", "PBOYG"},
                                       "swap 1 2 right",
                                       "bomb_breaker",
                                       2,
                                       2,
                                       75 + 4 * 15},
                             // A line crossed through its middle: a cross breaker.
                             ShapeCase{"T",
                                       {"GORBY", "OPRYG", "BRYRO", "YGROP", "PBOYG"},
                                       "swap 2 1 up",
                                       "x_breaker",
                                       2,
                                       2,
                                       75 + 4 * 15},
                             // Five in a row: a rainbow.
                             ShapeCase{"FiveInARow",
                                       {"GOPBY", "OPBYG", "RRYRR", "YGROP", "PBOYG"},
                                       "swap 2 1 up",
                                       "rainbow",
                                       2,
                                       2,
                                       75 + 4 * 15}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SimGame, SquareFromASwapTurnsARandomPieceIntoACrossRainbow) {
    TempDir dir;
    // Red at (3,1) moves left and closes the square (1,1) (2,1) (1,2) (2,2); no line of three.
    SimRun run = RunSim(dir, Level({"GOPBY", "OPBYG", "BRROP", "YRGRO", "PBOYG"}),
                        "swap 3 1 left\nwait 0.4\ndump\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    for (auto [c, r] : {std::pair{1, 1}, {2, 1}, {1, 2}, {2, 2}})
        EXPECT_TRUE(CellAt(run.dumps[0], c, r)["tile"]["clearing"]) << c << "," << r;
    // The square is worth 75 and its four pieces 15 each; no special piece stays in it.
    EXPECT_EQ(run.dumps[0]["score"], 75 + 4 * 15);
    EXPECT_EQ(CountType(run.dumps[1], "x_rainbow"), 1);
}

TEST(SimGame, SquareFromACascadeTurnsARandomPieceIntoACrossRainbow) {
    TempDir dir;
    // The blue line in the top row clears; the queue drops two reds onto the two reds below.
    SimRun run = RunSim(
        dir,
        Level({"BBGBY", "RROPG", "OPYGB", "GYPOR", "YOBRP"}, {Queue({"red", "red", "orange"})}),
        "swap 2 4 right\nwait 0.4\ndump\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_EQ(run.dumps[0]["score"], 65 + 3 * 15);
    EXPECT_EQ(CountType(run.dumps[0], "x_rainbow"), 0);
    // The square made by the falling pieces is worth as much as one made by a swap.
    EXPECT_EQ(run.dumps[1]["score"], 65 + 3 * 15 + 75 + 4 * 15);
    EXPECT_EQ(CountType(run.dumps[1], "x_rainbow"), 1);
}

// --- gravity and refill ---------------------------------------------------------------------

TEST(SimGame, PiecesFallThroughAHoleAndTheQueueRefillsInOrder) {
    TempDir dir;
    // Red moves up into row 0 and clears it. Column 1 has a hole at row 2: the red at (1,3)
    // falls through it to (1,1). The queue's pieces enter first, column by column.
    SimRun run = RunSim(
        dir, Level({"GOP", "BRY", "O#G", "YRB", "RBR"}, {Queue({"purple", "purple", "green"})}),
        "swap 1 0 up\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(Picture(run.dumps[0]), (std::vector<std::string>{"PPG", "GOP", "B#Y", "ORG", "YBB"}));
    EXPECT_EQ(run.dumps[0]["score"], 65 + 3 * 15);
}

TEST(SimGame, ColumnWithoutASpawnerIsFilledByADiagonalSlide) {
    TempDir dir;
    // Only columns 0 and 2 have spawners; column 1's top is a hole. After row 0 clears, the
    // gap left at (1,2) can only be filled from the upper left.
    const std::string spawners =
        R"("layers": {"18": {"0_3": {"type": "spawner", "data": {"name": "empty"}},
                             "2_3": {"type": "spawner", "data": {"name": "empty"}}}})";
    SimRun run = RunSim(
        dir, Level({"G#O", "BPY", "ORG", "RYR"}, {Queue({"green", "green", "purple"}), spawners}),
        "swap 1 0 up\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    EXPECT_EQ(Picture(run.dumps[0]), (std::vector<std::string>{"P#G", "GGO", "BPY", "OYG"}));
}

TEST(SimGame, SpawnTableDecidesWhatEntersAfterTheQueue) {
    TempDir dir;
    // Nearly every spawn-table draw gives a candy (a table that always wins is refused); the
    // queue's one red piece still comes first.
    SimRun run =
        RunSim(dir,
               Level(kPlainBoard,
                     {Queue({"red"}), R"("spawn_table": [{"type": "candy", "percent": 0.99}])"}),
               "swap 2 1 down\nwait 1.2\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    const Json& dump = run.dumps[0];
    // Row 1 cleared; columns 0 to 2 each took one new piece at the top.
    const Json& first = CellAt(dump, 0, 4)["tile"];
    ASSERT_FALSE(first.is_null());
    EXPECT_EQ(first["type"], "match_object");
    EXPECT_EQ(first["color"], "red");
    for (int c = 1; c < 3; ++c) {
        const Json& later = CellAt(dump, c, 4)["tile"];
        ASSERT_FALSE(later.is_null()) << c;
        EXPECT_EQ(later["type"], "candy") << c;
    }
}

// --- hints and reshuffles -----------------------------------------------------------------------

TEST(SimGame, IdleBoardShowsItsHintAfterSevenSeconds) {
    LevelSpec spec;
    spec.rows = kPlainBoard;
    GameFixture game(spec);
    ASSERT_TRUE(game.opened());
    MapController* map = game->map();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->helpTile1, nullptr);
    ASSERT_NE(map->helpTile2, nullptr);
    Tile* first = map->helpTile1;
    Tile* second = map->helpTile2;
    const tb::Vec3 from = first->node().WorldPosition();
    const tb::Vec3 toward = second->node().WorldPosition();

    game->Wait(6.8f);
    EXPECT_EQ(map->helpTile1ID, 0u);
    EXPECT_EQ(first->node().localPosition, tb::Vec3{});

    game->Wait(0.5f);
    ASSERT_NE(map->helpTile1ID, 0u);
    EXPECT_TRUE(game->engine().tweens().IsAlive(map->helpTile1ID));
    EXPECT_TRUE(game->engine().tweens().IsAlive(map->helpTile2ID));
    // Each piece sways toward the other, never more than a tenth of the way.
    game->Wait(0.2f);
    const tb::Vec3 now = first->node().WorldPosition();
    const float gone = tb::Distance(from, now);
    EXPECT_GT(gone, 0.01f);
    EXPECT_LE(gone, 0.1f * tb::Distance(from, toward) + 1e-4f);
    EXPECT_LT(tb::Distance(now, toward), tb::Distance(from, toward));
}

TEST(SimGame, HintInTheDumpNamesASwapThatMatches) {
    TempDir dir;
    SimRun run = RunSim(dir, Level(kPlainBoard), "wait 7.5\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 1u);
    const Json& hint = run.dumps[0]["hint"];
    ASSERT_TRUE(hint.is_array());
    const int c1 = hint[0][0], r1 = hint[0][1], c2 = hint[1][0], r2 = hint[1][1];
    EXPECT_EQ(std::abs(c1 - c2) + std::abs(r1 - r2), 1);
    // Playing it scores.
    const char* direction = c2 > c1 ? "right" : c2 < c1 ? "left" : r2 > r1 ? "up" : "down";
    SimRun played = RunSim(dir, Level(kPlainBoard),
                           "swap " + std::to_string(c1) + " " + std::to_string(r1) + " " +
                               direction + "\nrest\ndump\n");
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_GT(played.dumps.at(0)["score"].get<int>(), 0);
}

TEST(SimGame, BoardLeftWithoutAMoveIsReshuffled) {
    TempDir dir;
    // The one move clears the top row; the queue refills it so that no move is left.
    SimRun run = RunSim(dir,
                        Level({"BBRB", "BRGB", "GBRG"}, {Queue({"red", "green", "blue"})},
                              {"blue", "green", "red"}),
                        "swap 2 2 right\nwait 1.0\ndump\nrest\ndump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 2u);
    const Json& during = run.dumps[0];
    EXPECT_EQ(Picture(during), (std::vector<std::string>{"RGBR", "BRGB", "GBRG"}));
    EXPECT_GT(during["busy"].get<int>(), 0);
    EXPECT_TRUE(during["hint"].is_null());
    const Json& after = run.dumps[1];
    EXPECT_EQ(after["busy"], 0);
    EXPECT_FALSE(after["hint"].is_null());
    EXPECT_NE(Picture(after), Picture(during));
    // The same pieces, dealt again.
    auto counts = [](const std::vector<std::string>& rows) {
        std::string all;
        for (const std::string& row : rows)
            all += row;
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(counts(Picture(after)), counts(Picture(during)));
    EXPECT_EQ(after["moves"], 19);
}

// --- the driver's own errors --------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    const char* script;
    const char* message;  // part of the error
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptErrors, StopWithStatusTwoNamingTheLine) {
    const ErrorCase& error = GetParam();
    TempDir dir;
    SimRun run = RunSim(dir, Level(kPlainBoard),
                        std::string("dump\n# a comment\n\n") + error.script + "\ndump\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, ::testing::HasSubstr("line 4"));
    EXPECT_THAT(run.err, ::testing::HasSubstr(error.message));
    // The lines before the bad one ran; nothing after it did.
    EXPECT_EQ(run.dumps.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SimGame, ScriptErrors,
    ::testing::Values(
        ErrorCase{"UnknownCommand", "jump 2 3", "unknown command 'jump'"},
        ErrorCase{"SwapOffTheBoard", "swap 9 1 up", "not on the board"},
        ErrorCase{"SwapBadDirection", "swap 1 1 sideways", "unknown direction"},
        ErrorCase{"SwapMissingArgument", "swap 1 1", "usage: swap"},
        ErrorCase{"TapNotANumber", "tap one 1", "two whole numbers"},
        ErrorCase{"NegativeFrames", "frames -3", "frames needs a count"},
        ErrorCase{"WaitNotANumber", "wait soon", "wait needs seconds"},
        // Arguments past a day of game time are refused: seconds that overflow a
        // float would never end, and huge ones run for hours.
        ErrorCase{"WaitPastADay", "wait 86400.5", "wait needs seconds from 0 to 86400"},
        ErrorCase{"WaitHuge", "wait 1e30", "wait needs seconds"},
        ErrorCase{"WaitPastAFloat", "wait 3.5e38", "wait needs seconds"},
        ErrorCase{"WaitPastADouble", "wait 1e400", "wait needs seconds"},
        ErrorCase{"WaitNotFinite", "wait inf", "wait needs seconds"},
        ErrorCase{"WaitNaN", "wait nan", "wait needs seconds"},
        ErrorCase{"WaitNegative", "wait -0.5", "wait needs seconds"},
        ErrorCase{"FramesPastADay", "frames 5184001", "frames needs a count from 0 to 5184000"},
        ErrorCase{"FramesLargestInt", "frames 2147483647", "frames needs a count"},
        ErrorCase{"RestPastADay", "rest 1e300", "rest needs seconds from 0 to 86400"},
        ErrorCase{"RestNaN", "rest nan", "rest needs seconds"},
        ErrorCase{"DumpWithArgument", "dump all", "usage: dump"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(SimGame, LevelThatCannotBeReadStopsWithStatusTwo) {
    TempDir dir;
    std::istringstream script("dump\n");
    std::ostringstream out, err;
    const fs::path missing = dir.path() / "no_such_level.json";
    EXPECT_EQ(RunSimCommand({"--level", missing.string()}, script, out, err), 2);
    EXPECT_THAT(err.str(), ::testing::HasSubstr("no_such_level.json"));
    EXPECT_TRUE(out.str().empty());

    SimRun broken = RunSim(dir, "{\"data\": {\"level\": [{\"width\": 3,", "dump\n");
    EXPECT_EQ(broken.status, 2);
    EXPECT_FALSE(broken.err.empty());
    EXPECT_TRUE(broken.dumps.empty());
}

TEST(SimGame, AFolderOrMissingFileAsScriptOrLevelStopsWithStatusTwo) {
    TempDir dir;
    const fs::path folder = dir.path() / "scripts";
    fs::create_directory(folder);
    const fs::path level = dir.Write("level.json", Level(kPlainBoard));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--level", level.string(), folder.string()}, "cannot read script"},
        {{"--level", level.string(), (dir.path() / "none.txt").string()}, "cannot read script"},
        {{"--level", folder.string()}, "cannot read level file"},
    };
    for (const Case& c : cases) {
        std::istringstream in("dump\n");
        std::ostringstream out, err;
        EXPECT_EQ(RunSimCommand(c.args, in, out, err), 2) << c.args.back();
        EXPECT_THAT(err.str(), ::testing::HasSubstr(c.message));
        EXPECT_THAT(err.str(), ::testing::HasSubstr(c.args.back()));
        EXPECT_TRUE(out.str().empty()) << "nothing ran";
    }
}

TEST(SimGame, ABareRestThatFailsSaysHowLongItWaited) {
    TempDir dir;
    // Won on the first swap with hundreds of moves left: the moves-left bonus, 0.3 s a move,
    // runs far past the two minutes a bare rest waits for.
    LevelSpec spec;
    spec.rows = {"BGOPY", "GOPYB", "OPYBG", "RRGYO", "PYRBG"};
    spec.limit = 400;
    spec.extraMembers = {R"("goals": [{"type": "order", "object_type": "match_object", )"
                         R"("color": "red", "value": 3}])"};
    SimRun run = RunSim(dir, MakeLevel(spec), "wait 4\nswap 2 1 down\ndump\nrest\ndump\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err,
                ::testing::HasSubstr("line 4: the board did not come to rest within 120 s"));
    EXPECT_EQ(run.dumps.size(), 1u);
}

// --- reproducibility ----------------------------------------------------------------------------

TEST(SimGame, SameLevelSeedAndScriptPrintTheSameBytes) {
    TempDir dir;
    const std::string level = Level(kPlainBoard);
    const std::string script =
        "swap 2 1 down\nwait 0.3\ndump\nrest\ndump\nwait 8\ndump\nswap 0 0 up\nrest\ndump\n";
    SimRun first = RunSim(dir, level, script, {"--seed", "42"});
    SimRun second = RunSim(dir, level, script, {"--seed", "42"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.dumps.size(), 4u);
    EXPECT_EQ(first.out, second.out);
    SimRun other = RunSim(dir, level, script, {"--seed", "43"});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(first.out, other.out);
}

// --- the real program ----------------------------------------------------------------------------

TEST(SimGame, ProgramRunsTheDriverFromTheCommandLine) {
    TempDir dir;
    const fs::path level = dir.Write("level.json", Level(kPlainBoard));
    const fs::path script = dir.Write("script.txt", "swap 2 1 down\nrest\ndump\n");
    const fs::path output = dir.path() / "out.txt";
    const std::string command = std::string("\"") + TANGBERRY_BINARY + "\" sim --level \"" +
                                level.string() + "\" \"" + script.string() + "\" > \"" +
                                output.string() + "\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(output);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    Json dump = Json::parse(line);
    EXPECT_EQ(dump["score"], 65 + 3 * 15);
    EXPECT_EQ(dump["moves"], 19);

    // The same run in-process prints the same line.
    std::ifstream scriptIn(script);
    std::ostringstream out, err;
    ASSERT_EQ(RunSimCommand({"--level", level.string(), script.string()}, scriptIn, out, err), 0);
    EXPECT_EQ(out.str(), line + "\n");
}

// --- saved progress when the game is killed
// -------------------------------------------------------

// The driver as a separate process, fed a script through a pipe that stays open, so that it waits
// for more once the script has run. Killed with SIGKILL after its first dump: nothing it has not
// already written to its preferences file survives.
struct KilledRun {
    std::string dump;  // the first dump line, empty if none came
    bool killed = false;
};

KilledRun RunSimThenKill(const TempDir& dir, std::vector<std::string> args,
                         const std::string& script) {
    args.insert(args.begin(), {TANGBERRY_BINARY, "sim"});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string errFile = (dir.path() / "stderr.txt").string();

    int toChild[2], fromChild[2];
    KilledRun run;
    if (pipe(toChild) != 0) return run;
    if (pipe(fromChild) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errFd >= 0) dup2(errFd, STDERR_FILENO);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1], errFd})
            if (fd > STDERR_FILENO) close(fd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (write(toChild[1], script.data(), script.size()) != static_cast<ssize_t>(script.size()))
        ADD_FAILURE() << "the script could not be written";
    char c = 0;
    while (read(fromChild[0], &c, 1) == 1 && c != '\n')
        run.dump.push_back(c);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    close(toChild[1]);
    close(fromChild[0]);
    if (run.dump.empty()) {
        std::ifstream err(errFile);
        ADD_FAILURE() << "no dump; stderr: "
                      << std::string(std::istreambuf_iterator<char>(err), {});
    }
    return run;
}

// A 5x5 board won by its first swap (three reds for the order), three stars at 100 points.
std::string WinOnTheFirstSwap(int limit) {
    LevelSpec spec;
    spec.rows = {"BGOPY", "GOPYB", "OPYBG", "RRGYO", "PYRBG"};
    spec.limit = limit;
    spec.extraMembers = {R"("goals": [{"type": "order", "object_type": "match_object", )"
                         R"("color": "red", "value": 3}])"};
    std::string level = MakeLevel(spec);
    const std::string thresholds = "[1000, 2000, 3000]";
    level.replace(level.find(thresholds), thresholds.size(), "[40, 70, 100]");
    return level;
}

std::vector<std::string> KillTestArgs(const TempDir& dir, const fs::path& prefs) {
    return {"--level", dir.Write("level.json", WinOnTheFirstSwap(1)).string(), "--prefs",
            prefs.string()};
}

TEST(SavedProgress, TheWinPopupsResultsSurviveAKill) {
    TempDir dir;
    const fs::path prefs = dir.path() / "prefs.sqlite";
    KilledRun run =
        RunSimThenKill(dir, KillTestArgs(dir, prefs), "wait 4\nswap 2 1 down\nrest\ndump\n");
    ASSERT_TRUE(run.killed);
    ASSERT_FALSE(run.dump.empty());
    const Json dump = Json::parse(run.dump);
    ASSERT_EQ(dump["popup"], "win");
    ASSERT_EQ(dump["stars"], 3);
    tb::Preferences saved(prefs.string());
    EXPECT_EQ(saved.GetInt("NumberStar1"), 3);
    EXPECT_EQ(saved.GetInt("BestScore1"), dump["score"].get<int>());
    EXPECT_EQ(saved.GetString("Level1"), "Finish");
}

TEST(SavedProgress, SwitchesAndTheBalanceSurviveAKill) {
    struct Case {
        const char* name;
        std::vector<std::string> extraArgs;
        const char* script;
        std::vector<std::pair<std::string, std::string>> texts;
        int coins;  // -1: not looked at
    };
    const Case cases[] = {
        {"AudioSwitchedOff",
         {},
         "press pause\npress music\npress sound\nwait 1\n",
         {{"MUSIC", "OFF"}, {"SOUND", "OFF"}},
         -1},
        {"AudioSwitchedOffAndOnAgain",
         {},
         "press pause\npress music\npress sound\nwait 1\npress music\npress sound\nwait 1\n",
         {{"MUSIC", "ON"}, {"SOUND", "ON"}},
         -1},
        {"BalanceSetForTheRun", {"--coins", "30"}, "", {}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path prefs = dir.path() / "prefs.sqlite";
        std::vector<std::string> args = KillTestArgs(dir, prefs);
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        KilledRun run = RunSimThenKill(dir, args, std::string(c.script) + "dump\n");
        ASSERT_TRUE(run.killed);
        ASSERT_FALSE(run.dump.empty());
        tb::Preferences saved(prefs.string());
        for (const auto& [key, value] : c.texts)
            EXPECT_EQ(saved.GetString(key, "missing"), value) << key;
        if (c.coins >= 0) {
            EXPECT_EQ(saved.GetInt("coins", -1), c.coins);
        }
    }
}

TEST(SavedProgress, AStoreThatCannotSaveIsToldOnStderrOnce) {
    TempDir dir;
    const fs::path full = dir.path() / "full.sqlite";
    fs::create_directories(full / "someone's files");
    const fs::path blocker = dir.Write("blocker", "a file where a folder should be");
    for (const fs::path& prefs : {full, blocker / "tangberry" / "prefs.sqlite"}) {
        SCOPED_TRACE(prefs.string());
        SimRun run =
            RunSim(dir, Level(kPlainBoard), "dump\n", {"--prefs", prefs.string(), "--coins", "5"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string notice = "progress cannot be saved to " + prefs.string();
        const size_t at = run.err.find(notice);
        ASSERT_NE(at, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find(notice, at + 1), std::string::npos) << "told once";
        // The play itself goes on, the balance kept for the run.
        ASSERT_EQ(run.dumps.size(), 1u);
        EXPECT_EQ(run.dumps[0]["coins"], 5);
    }
    EXPECT_TRUE(fs::is_directory(full / "someone's files"));
}

// --- the shipped levels ------------------------------------------------------------------------

std::vector<int> ShippedLevelNumbers() {
    std::vector<int> numbers;
    const fs::path folder = fs::path(TANGBERRY_SOURCE_ASSETS) / "levels";
    // Levels come in numbered blocks, which need not follow on without a gap.
    for (int n = 1; n < 1000; ++n)
        if (fs::exists(folder / ("MapTangberry" + std::to_string(n) + ".json")))
            numbers.push_back(n);
    return numbers;
}

TEST(ShippedLevels, ThereAreAtLeastSixInOrder) {
    EXPECT_GE(ShippedLevelNumbers().size(), 6u);
}

class ShippedLevel : public ::testing::TestWithParam<int> {
  protected:
    fs::path File() const {
        return fs::path(TANGBERRY_SOURCE_ASSETS) / "levels" /
               ("MapTangberry" + std::to_string(GetParam()) + ".json");
    }
};

TEST_P(ShippedLevel, ReadsAsAPlayableLevelWithReachableLooks) {
    std::ostringstream out, err;
    ASSERT_EQ(RunLevelTool(File().string(), out, err), 0) << err.str();
    std::ifstream in(File());
    const Json level = Json::parse(in)["data"]["level"][0];
    const std::string mode = level["mode"];
    EXPECT_THAT(mode,
                ::testing::AnyOf("order_fulfillment", "boss_battle", "popsicle", "clear_juice"));
    EXPECT_GT(level["limit"][0]["value"].get<int>(), 0);
    const Json& scores = level["scores"];
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_LT(scores[0].get<int>(), scores[1].get<int>());
    EXPECT_LT(scores[1].get<int>(), scores[2].get<int>());
    if (mode != "order_fulfillment") return;  // the other modes' goals are checked with them
    const Json& colors = level["colors"];
    ASSERT_FALSE(level["goals"].empty());
    for (const Json& goal : level["goals"]) {
        EXPECT_GT(goal["value"].get<int>(), 0);
        const std::string kind = goal["object_type"];
        EXPECT_THAT(kind, ::testing::AnyOf("match_object", "candy", "honey", "hatde", "muffin",
                                           "cow", "yogurt", "coconut_2"));
        // A colour order asks for a colour that can turn up.
        if (kind == "match_object") {
            EXPECT_TRUE(colors.contains(goal["color"].get<std::string>()));
        }
    }
    // Every cell is dealt, so the board starts full and without a ready-made match.
    EXPECT_EQ(level["objects"].size(),
              static_cast<size_t>(level["width"].get<int>() * level["height"].get<int>()));
}

// Up to thirty hinted swaps, or to the end of the level if that comes first.
TEST_P(ShippedLevel, HintedSwapsPlayToTheEndWithoutAHitch) {
    SessionOptions options;
    options.level = GetParam();
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    int lastScore = 0;
    for (int swap = 0; swap < 30; ++swap) {
        SCOPED_TRACE("swap " + std::to_string(swap));
        MapController* map = session.map();
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(map->helpTile1 && map->helpTile2 && map->helpTile1->grid &&
                    map->helpTile2->grid);
        const Grid* from = map->helpTile1->grid;
        const Grid* to = map->helpTile2->grid;
        const int dc = to->Column() - from->Column(), dr = to->Row() - from->Row();
        ASSERT_EQ(std::abs(dc) + std::abs(dr), 1);
        const Grid::Direction direction = dc > 0   ? Grid::RIGHT
                                          : dc < 0 ? Grid::LEFT
                                          : dr > 0 ? Grid::TOP
                                                   : Grid::BOTTOM;
        session.Swap(from->Column(), from->Row(), direction);
        ASSERT_TRUE(session.RunUntilRest(60.f));
        // The last move can end the level while its pieces are still clearing (the offer of
        // moves opens during a rainbow's sweep, for one); its points land a few seconds later.
        for (int frame = 0; session.LevelOver() && Contance::SCORE <= lastScore && frame < 300;
             ++frame)
            session.Frame();
        // A hinted swap always matches something.
        EXPECT_GT(Contance::SCORE, lastScore);
        lastScore = Contance::SCORE;
        // A won level, or one with its moves used up, takes no more swaps.
        if (session.LevelOver() || Contance::GAME_WIN || ManagerGame::MOVE <= 0) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, ShippedLevel, ::testing::ValuesIn(ShippedLevelNumbers()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "MapTangberry" + std::to_string(info.param);
                         });

}  // namespace
