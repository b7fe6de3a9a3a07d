// The match finder on small boards: which special piece each shape leaves and where, which
// pieces are cleared and how many points the match adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/layers.h"
#include "engine/match_board.h"
#include "engine/touch_input.h"

namespace matchtest {
namespace {

// Every started clear scores this on its own, on top of the match's points.
constexpr int kClearPoints = 15;

struct Cell {
    int column = 0;
    int row = 0;
    bool operator<(const Cell& o) const {
        return std::pair(column, row) < std::pair(o.column, o.row);
    }
    bool operator==(const Cell&) const = default;
};

struct ShapeCase {
    const char* name;
    std::vector<std::string> rows;  // the board as the swap left it (top row first)
    bool cascade;                   // a cascade check over the board instead of a swap
    Cell swapped;                   // the cell the player's piece moved into
    Cell partner;                   // the cell it came from
    Cell upgrade;                   // where the special piece appears
    TileType special;               // match_object: no special piece
    std::vector<Cell> cleared;      // the pieces executed by the match
    int matchPoints;                // what the match adds besides the clears
    bool rocket = false;            // a square: a rocket turns a random piece into a cross rainbow
    std::vector<std::pair<Cell, TileType>> specialsBefore = {};  // blue specials placed first
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, LeavesItsSpecialPieceAndClearsTheRest) {
    const ShapeCase& c = GetParam();
    MatchBoard board(c.rows);
    for (const auto& [cell, type] : c.specialsBefore)
        board.MakeSpecial(cell.column, cell.row, type, TileColor::blue);

    std::vector<Tile*> before;
    std::vector<TileColor> colorsBefore;
    for (Grid* grid : board.map->gridList) {
        before.push_back(grid->tile);
        colorsBefore.push_back(grid->tile ? grid->tile->Color() : TileColor::blue);
    }
    const TileColor upgradeColor = board.PieceAt(c.upgrade.column, c.upgrade.row)->Color();
    const int scoreBefore = Contance::SCORE;

    bool processed = false;
    if (c.cascade) {
        processed =
            board.processor->ProcessInput(board.map->gridList, GameEnum::ProcessType::CASCADE);
    } else {
        Grid* swapped = board.At(c.swapped.column, c.swapped.row);
        Grid* partner = board.At(c.partner.column, c.partner.row);
        processed = board.processor->ProcessInput({swapped, partner}, GameEnum::ProcessType::SWAP);
    }
    EXPECT_TRUE(processed);

    // A rocket's target is drawn at random among the plain pieces; it turns into a cross rainbow
    // of its own colour and is not cleared.
    Tile* rocketTarget = nullptr;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] && before[i]->Type() == TileType::x_rainbow) {
            EXPECT_EQ(rocketTarget, nullptr) << "only one rocket flies";
            rocketTarget = before[i];
            EXPECT_EQ(rocketTarget->Color(), colorsBefore[i]);
        }
    }
    EXPECT_EQ(rocketTarget != nullptr, c.rocket);

    const std::set<Cell> cleared(c.cleared.begin(), c.cleared.end());
    int clears = 0;
    for (int r = 0; r < board.height; ++r) {
        for (int col = 0; col < board.width; ++col) {
            const Tile* piece = before[static_cast<size_t>(r * board.width + col)];
            if (!piece || piece == rocketTarget) continue;
            const bool expectCleared = cleared.count(Cell{col, r}) > 0;
            EXPECT_EQ(piece->isOnClearingProcess, expectCleared)
                << "piece at column " << col << ", row " << r;
            if (piece->isOnClearingProcess) ++clears;
        }
    }

    Tile* upgraded = board.PieceAt(c.upgrade.column, c.upgrade.row);
    ASSERT_NE(upgraded, nullptr);
    if (c.special != TileType::match_object) {
        EXPECT_EQ(upgraded->Type(), c.special);
        EXPECT_EQ(upgraded->Color(), upgradeColor);
        EXPECT_FALSE(upgraded->isOnClearingProcess) << "the new special piece stays";
    }
    EXPECT_EQ(Contance::SCORE - scoreBefore, c.matchPoints + kClearPoints * clears);
}

// Columns count from the left, rows from the bottom.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        // The middle piece of a row of three was swapped down into it.
        ShapeCase{"LineOfThreeFromMiddleSwap",
                  {"GRG",  //
                   "BBB",  //
                   "RGR"},
                  false,
                  {1, 1},
                  {1, 2},
                  {1, 1},
                  TileType::match_object,
                  {{0, 1}, {1, 1}, {2, 1}},
                  65},
        // A vertical swap completing a row of four: a column breaker.
        ShapeCase{"LineOfFourFromVerticalSwap",
                  {"GRGY",  //
                   "BBBB",  //
                   "RGRG"},
                  false,
                  {1, 1},
                  {1, 2},
                  {1, 1},
                  TileType::column_breaker,
                  {{0, 1}, {2, 1}, {3, 1}},
                  75},
        // A horizontal swap completing a column of four: a row breaker.
        ShapeCase{"LineOfFourFromHorizontalSwap",
                  {"GBR",  //
                   "RBG",  //
                   "GBR",  //
                   "RBG"},
                  false,
                  {1, 2},
                  {0, 2},
                  {1, 2},
                  TileType::row_breaker,
                  {{1, 0}, {1, 1}, {1, 3}},
                  75},
        // A row of four made by falling pieces: a column breaker on its first cell.
        ShapeCase{"CascadeRowOfFour",
                  {"GRGR",  //
                   "RGRG",  //
                   "BBBB"},
                  true,
                  {},
                  {},
                  {0, 0},
                  TileType::column_breaker,
                  {{1, 0}, {2, 0}, {3, 0}},
                  75},
        // A column of four made by falling pieces: a row breaker on its lowest cell.
        ShapeCase{"CascadeColumnOfFour",
                  {"GBR",  //
                   "RBG",  //
                   "GBR",  //
                   "RBG"},
                  true,
                  {},
                  {},
                  {1, 0},
                  TileType::row_breaker,
                  {{1, 1}, {1, 2}, {1, 3}},
                  75},
        // Two lines of three meeting at the swapped corner: a bomb.
        ShapeCase{"LShape",
                  {"GBRG",  //
                   "RBGR",  //
                   "GBBB",  //
                   "RYGR"},
                  false,
                  {1, 1},
                  {1, 0},
                  {1, 1},
                  TileType::bomb_breaker,
                  {{1, 2}, {1, 3}, {2, 1}, {3, 1}},
                  75},
        // A row of three with its middle swapped in, crossed by a column: a cross breaker.
        ShapeCase{"TShape",
                  {"GBGR",  //
                   "RBGY",  //
                   "BBBG",  //
                   "GYRY"},
                  false,
                  {1, 1},
                  {1, 0},
                  {1, 1},
                  TileType::x_breaker,
                  {{0, 1}, {2, 1}, {1, 2}, {1, 3}},
                  75},
        // A plus made by falling pieces: found from its lowest cell, upgraded at its centre.
        ShapeCase{"PlusShapeInCascade",
                  {"GBG",  //
                   "BBB",  //
                   "RBR"},
                  true,
                  {},
                  {},
                  {1, 1},
                  TileType::x_breaker,
                  {{1, 0}, {1, 2}, {0, 1}, {2, 1}},
                  75},
        ShapeCase{"FiveInARow",
                  {"GRGRG",  //
                   "BBBBB",  //
                   "RGYGR"},
                  false,
                  {2, 1},
                  {2, 0},
                  {2, 1},
                  TileType::rainbow,
                  {{0, 1}, {1, 1}, {3, 1}, {4, 1}},
                  75},
        // Five in a row and a piece of the same colour beside the upgrade cell: a magnet, and
        // that piece goes too.
        ShapeCase{"FivePlusSidePiece",
                  {"GRBRG",  //
                   "BBBBB",  //
                   "RGYGR"},
                  false,
                  {2, 1},
                  {2, 0},
                  {2, 1},
                  TileType::magnet,
                  {{0, 1}, {1, 1}, {3, 1}, {4, 1}, {2, 2}},
                  75},
        // A swap completing a 2x2 square: the square is cleared and a rocket flies.
        ShapeCase{"SquareFromSwap",
                  {"GRGY",  //
                   "BBRG",  //
                   "BBGY"},
                  false,
                  {1, 1},
                  {2, 1},
                  {1, 1},
                  TileType::match_object,
                  {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
                  75,
                  true},
        // A column of three beside a square in a cascade: the square's cell wins the upgrade
        // and the square's other cells are cleared with the line.
        ShapeCase{"SquareNextToLineInCascade",
                  {"GRBB",  //
                   "RGBB",  //
                   "GRBY"},
                  true,
                  {},
                  {},
                  {2, 1},
                  TileType::match_object,
                  {{2, 0}, {2, 1}, {2, 2}, {3, 1}, {3, 2}},
                  85,
                  true},
        // The corner of this L holds a row breaker: the bomb goes to the first cell instead,
        // and the breaker is executed (115 points) and sweeps the rest of its row.
        ShapeCase{"SpecialPieceNeverReceivesTheUpgrade",
                  {"BBB",  //
                   "BRG",  //
                   "BGR"},
                  true,
                  {},
                  {},
                  {0, 0},
                  TileType::bomb_breaker,
                  {{0, 1}, {0, 2}, {1, 2}, {2, 2}},
                  75 + 115,
                  false,
                  {{{0, 2}, TileType::row_breaker}}},
        // Coconuts match by type; the second stage does not match the first. The upgrade
        // coconut grows into the second stage and stays.
        ShapeCase{"CoconutsMatchByType",
                  {"GRGR",  //
                   "RGRG",  //
                   "ccck"},
                  true,
                  {},
                  {},
                  {0, 0},
                  TileType::coconut_2,
                  {{1, 0}, {2, 0}},
                  75}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// What the measure of a match through one cell reports, with its peculiar counting: the origin
// in the middle of a short line counts as a crossing, a short match always reports one
// direction, and cells met through both axes of a magnet are listed twice.
struct MeasureCase {
    const char* name;
    std::vector<std::string> rows;
    Cell origin;
    int lengthCount;
    int dirCount;
    Grid::Direction matchDirection;
    bool square;
    size_t listed;
};

void PrintTo(const MeasureCase& c, std::ostream* os) {
    *os << c.name;
}

class MeasureTest : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MeasureTest, ReportsLengthDirectionsAndSquare) {
    const MeasureCase& c = GetParam();
    MatchBoard board(c.rows);
    std::vector<Grid*> matched;
    int lengthCount = -1;
    int dirCount = -1;
    Grid::Direction matchDirection = Grid::CENTER;
    bool square = true;
    board.processor->FindMatchInfoAt(board.At(c.origin.column, c.origin.row), matched, lengthCount,
                                     dirCount, matchDirection, square);
    EXPECT_EQ(lengthCount, c.lengthCount);
    EXPECT_EQ(dirCount, c.dirCount);
    EXPECT_EQ(matchDirection, c.matchDirection);
    EXPECT_EQ(square, c.square);
    EXPECT_EQ(matched.size(), c.listed);
    EXPECT_EQ(std::count(matched.begin(), matched.end(), board.At(c.origin.column, c.origin.row)),
              0)
        << "the origin is never listed";
}

INSTANTIATE_TEST_SUITE_P(
    Measures, MeasureTest,
    ::testing::Values(
        MeasureCase{"NoPiece", {"B.B"}, {1, 0}, 0, 0, Grid::UNKNOWN, false, 0},
        MeasureCase{"NoMatch", {"BGB"}, {1, 0}, 0, 1, Grid::UNKNOWN, false, 0},
        MeasureCase{"MiddleOfThree", {"BBB"}, {1, 0}, 2, 1, Grid::LEFT, false, 2},
        MeasureCase{"MiddleOfFour", {"B", "B", "B", "B"}, {0, 1}, 3, 1, Grid::TOP, false, 3},
        MeasureCase{"CornerOfL", {"B..", "B..", "BBB"}, {0, 0}, 2, 2, Grid::LEFT, false, 4},
        // A row of four crossed by a column: the origin between the row's ends still counts
        // as a crossing.
        MeasureCase{
            "RowOfFourCrossed", {".B..", ".B..", "BBBB"}, {1, 0}, 3, 3, Grid::LEFT, false, 5},
        MeasureCase{"CentreOfPlus", {".B.", "BBB", ".B."}, {1, 1}, 2, 4, Grid::LEFT, false, 4},
        // A row whose first cell also completes a square: still a square match while the row
        // holds only two other cells; with three, the row wins and the square's cells are
        // merely listed.
        MeasureCase{"RowOfThreeWithSquare", {"BB.", "BBB"}, {0, 0}, 2, 1, Grid::LEFT, true, 4},
        MeasureCase{"RowOfFourWithSquare", {"BB..", "BBBB"}, {0, 0}, 3, 1, Grid::LEFT, false, 5},
        MeasureCase{"SquareAlone", {"BB", "BB"}, {0, 0}, 0, 1, Grid::UNKNOWN, true, 3},
        // A column of five with one piece beside its middle: the column is listed twice.
        MeasureCase{
            "MagnetColumn", {"B.", "B.", "BB", "B.", "B."}, {0, 2}, 4, 2, Grid::TOP, false, 9}),
    [](const ::testing::TestParamInfo<MeasureCase>& info) { return std::string(info.param.name); });

// A swap of two special pieces goes to the combinations and opens no phase here.
TEST(MatchSwapTest, TwoSpecialPiecesGoToTheCombination) {
    MatchBoard board({"GR", "BY"});
    board.MakeSpecial(0, 0, TileType::row_breaker, TileColor::blue);
    board.MakeSpecial(1, 0, TileType::bomb_breaker, TileColor::yellow);
    EXPECT_TRUE(board.processor->ProcessInput({board.At(0, 0), board.At(1, 0)},
                                              GameEnum::ProcessType::SWAP));
    EXPECT_FALSE(board.map->canRunFinishTurn);
    EXPECT_FALSE(board.flow->executeFlag);
}

// A swap that matches nothing keeps the pieces swapped and still opens the turn's phase; the
// board counts as swapping for 0.29 s.
TEST(MatchSwapTest, SwapWithoutMatchOpensThePhaseAndHoldsSwapping) {
    MatchBoard board({"GRG", "BYB"});
    EXPECT_FALSE(board.processor->ProcessInput({board.At(1, 0), board.At(1, 1)},
                                               GameEnum::ProcessType::SWAP));
    EXPECT_TRUE(board.map->isProcessing);
    EXPECT_TRUE(board.map->canRunFinishTurn);
    EXPECT_TRUE(board.flow->executeFlag);
    EXPECT_TRUE(board.map->isSwapping);
    board.Run(0.28f);
    EXPECT_TRUE(board.map->isSwapping);
    board.Run(0.02f);
    EXPECT_FALSE(board.map->isSwapping);
    for (Grid* grid : board.map->gridList)
        EXPECT_FALSE(grid->tile->isOnClearingProcess);
}

// A piece still falling is never the origin of a cascade match, but the swapped piece is matched
// even while it slides into place.
TEST(MatchSwapTest, MovingPieceIsOnlyMatchedWhenSwapped) {
    {
        MatchBoard board({"RBBB"});
        board.PieceAt(1, 0)->isMoving = true;
        board.PieceAt(2, 0)->isMoving = true;
        board.PieceAt(3, 0)->isMoving = true;
        EXPECT_FALSE(
            board.processor->ProcessInput(board.map->gridList, GameEnum::ProcessType::CASCADE));
    }
    {
        MatchBoard board({"RBBB", "GRGR"});
        board.PieceAt(1, 1)->isMoving = true;
        EXPECT_TRUE(board.processor->ProcessInput({board.At(1, 1), board.At(1, 0)},
                                                  GameEnum::ProcessType::SWAP));
        EXPECT_TRUE(board.PieceAt(2, 1)->isOnClearingProcess);
    }
}

// Cascade matches far apart are each processed, once, in one pass.
TEST(MatchCascadeTest, EveryMatchOfTheBoardInOnePass) {
    MatchBoard board({"RRRG",  //
                      "GBGB",  //
                      "BBBG"});
    const int scoreBefore = Contance::SCORE;
    EXPECT_TRUE(board.processor->ProcessInput(board.map->gridList, GameEnum::ProcessType::CASCADE));
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(board.PieceAt(c, 0)->isOnClearingProcess);
        EXPECT_TRUE(board.PieceAt(c, 2)->isOnClearingProcess);
    }
    EXPECT_EQ(Contance::SCORE - scoreBefore, 2 * (65 + 3 * kClearPoints));
    EXPECT_FALSE(board.processor->ProcessInput({}, GameEnum::ProcessType::CHAIN));
}

// The first line matched on an introduction level tells the introduction, once; other levels
// have none to tell.
struct CountingIntroduction : IIntroduction {
    int told = 0;
    void OnFirstMatch() override { ++told; }
};

TEST(TutorialHookTest, FirstMatchOfAnIntroductionLevelTellsItsIntroductionOnce) {
    for (int level : {GamePlayController::kOrderIntroductionLevel,
                      GamePlayController::kBossIntroductionLevel, 4, 57}) {
        MatchBoard board({"GRYG",  //
                          "RYGR",  //
                          "BBBY"});
        Contance::NUMBER_LEVEL = level;
        CountingIntroduction intro;
        board.flow->introduction = &intro;
        ASSERT_TRUE(
            board.processor->ProcessInput(board.map->gridList, GameEnum::ProcessType::CASCADE));
        const bool order = level == GamePlayController::kOrderIntroductionLevel;
        const bool boss = level == GamePlayController::kBossIntroductionLevel;
        EXPECT_EQ(intro.told, order || boss ? 1 : 0) << "level " << level;
        EXPECT_EQ(board.processor->isSet, order) << "level " << level;
        EXPECT_EQ(board.processor->isSet_3, boss) << "level " << level;

        // The cleared row refilled with another line: the introduction is not told again.
        board.Run(0.5f);
        for (int c = 0; c < 3; ++c)
            board.Put(board.At(c, 0), TileType::match_object, TileColor::red);
        ASSERT_TRUE(
            board.processor->ProcessInput(board.map->gridList, GameEnum::ProcessType::CASCADE));
        EXPECT_EQ(intro.told, order || boss ? 1 : 0) << "level " << level;
        board.flow->introduction = nullptr;
    }
}

}  // namespace
}  // namespace matchtest
