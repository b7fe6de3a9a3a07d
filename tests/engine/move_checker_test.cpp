// The move checkers on small boards: which swaps are allowed, which would do something, and which
// move is offered as the hint.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/match_board.h"

namespace matchtest {
namespace {

struct Cell {
    int column = 0;
    int row = 0;
};

struct HintCase {
    const char* name;
    std::vector<std::string> rows;  // top row first
    bool squares;                   // ask the square checker instead of the line checker
    std::vector<std::pair<Cell, TileType>> specials;  // green specials placed first
    std::vector<Cell> cages;
    bool found;
    Cell hint1;  // the hinted pair: the piece to move and its partner
    Cell hint2;
};

void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class HintSearchTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(HintSearchTest, FindsTheFirstMoveAsTheHint) {
    const HintCase& c = GetParam();
    MatchBoard board(c.rows);
    for (const auto& [cell, type] : c.specials)
        board.MakeSpecial(cell.column, cell.row, type, TileColor::green);
    for (const Cell& cell : c.cages)
        board.Cage(cell.column, cell.row);

    IMapConditionChecker* checker =
        c.squares ? static_cast<IMapConditionChecker*>(board.squareChecker) : board.lineChecker;
    EXPECT_EQ(checker->CheckAvailableMove(), c.found);
    if (c.found) {
        EXPECT_EQ(board.map->helpTile1, board.PieceAt(c.hint1.column, c.hint1.row));
        EXPECT_EQ(board.map->helpTile2, board.PieceAt(c.hint2.column, c.hint2.row));
    } else {
        EXPECT_EQ(board.map->helpTile1, nullptr);
        EXPECT_EQ(board.map->helpTile2, nullptr);
    }
}

// Columns count from the left, rows from the bottom.
INSTANTIATE_TEST_SUITE_P(
    Hints, HintSearchTest,
    ::testing::Values(
        // X X Y X: the window of Y and the two X to its left finds Y's swap with the X to its
        // right.
        HintCase{"GapInRow", {"BBRB"}, false, {}, {}, true, {2, 0}, {3, 0}},
        // The same row, but two special pieces side by side further up the board: their swap is
        // offered first.
        HintCase{"SpecialPairBeforeLineMove",
                 {"RGGY",  //
                  "GRYR",  //
                  "BBRB"},
                 false,
                 {{{2, 2}, TileType::row_breaker}, {{3, 2}, TileType::bomb_breaker}},
                 {},
                 true,
                 {2, 2},
                 {3, 2}},
        // A rainbow's caged neighbour above is passed over for the free one on its right.
        HintCase{"RainbowSkipsCagedNeighbour",
                 {"GBR",  //
                  "#*Y",  //
                  "P#O"},
                 false,
                 {},
                 {{1, 2}},
                 true,
                 {1, 1},
                 {2, 1}},
        HintCase{"RainbowBesideOnlyACage",
                 {"GBR",  //
                  "#*#",  //
                  "P#O"},
                 false,
                 {},
                 {{1, 2}},
                 false,
                 {},
                 {}},
        // The odd piece is caged, so it cannot be swapped into the row.
        HintCase{"CagedOddPiece", {"BBRB"}, false, {}, {{2, 0}}, false, {}, {}},
        // Three of a square and the odd piece at its top-left: found, with the partner above.
        HintCase{"SquareOddTopLeft",
                 {"BG",  //
                  "RB",  //
                  "BB"},
                 true,
                 {},
                 {},
                 true,
                 {0, 1},
                 {0, 2}},
        // The same square with the odd piece at its bottom-right corner is never found.
        HintCase{"SquareOddBottomRight",
                 {"BB",  //
                  "BR",  //
                  "GB"},
                 true,
                 {},
                 {},
                 false,
                 {},
                 {}}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// The square the checker cannot offer is still a move the player may make.
TEST(SquareCheckerTest, UnofferedSquareSwapIsStillExecutable) {
    MatchBoard board({"BB",  //
                      "BR",  //
                      "GB"});
    EXPECT_TRUE(board.squareChecker->CheckSwapExecutable(board.At(1, 1), board.At(1, 0)));
    EXPECT_FALSE(board.lineChecker->CheckSwapExecutable(board.At(1, 1), board.At(1, 0)));
}

struct MatchSwapCase {
    const char* name;
    std::vector<std::string> rows;
    Cell piece;   // the piece that moves
    Cell target;  // the cell it moves to
    Grid::Direction comeDir;
    bool expected;
};

void PrintTo(const MatchSwapCase& c, std::ostream* os) {
    *os << c.name;
}

class MatchSwapTest : public ::testing::TestWithParam<MatchSwapCase> {};

TEST_P(MatchSwapTest, CountsTheLineThePieceWouldComplete) {
    const MatchSwapCase& c = GetParam();
    MatchBoard board(c.rows);
    EXPECT_EQ(board.lineChecker->CheckMatchSwap(board.PieceAt(c.piece.column, c.piece.row),
                                                board.At(c.target.column, c.target.row), c.comeDir),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    MatchSwaps, MatchSwapTest,
    ::testing::Values(
        // The cell the piece leaves is not walked: its own blue there does not count.
        MatchSwapCase{"ComeFromCellSkipped", {"BRB"}, {0, 0}, {1, 0}, Grid::LEFT, false},
        // From above, both sides of the row count.
        MatchSwapCase{"FromAboveBothSides", {".B.", "BRB"}, {1, 1}, {1, 0}, Grid::TOP, true},
        // From the side, the column through the target counts in both directions.
        MatchSwapCase{"FromSideColumn", {".B", "BR", ".B"}, {0, 1}, {1, 1}, Grid::LEFT, true},
        // One matching piece is not a line.
        MatchSwapCase{"SingleNeighbour", {".B.", "GRB"}, {1, 1}, {1, 0}, Grid::TOP, false},
        // A hole breaks the run.
        MatchSwapCase{"HoleBreaksRun", {"B...", "R#BB"}, {0, 1}, {0, 0}, Grid::TOP, false}),
    [](const ::testing::TestParamInfo<MatchSwapCase>& info) {
        return std::string(info.param.name);
    });

// Which pairs may be swapped at all, and which swaps would do something.
TEST(SwapRulesTest, SwappableNeedsStraightNeighboursWithFreePieces) {
    MatchBoard board({"BGR",  //
                      "GRB",  //
                      "#BG"});
    MapConditionCheckerMatch3& lines = *board.lineChecker;
    EXPECT_TRUE(lines.CheckSwappable(board.At(1, 1), board.At(1, 2)));
    EXPECT_TRUE(lines.CheckSwappable(board.At(1, 1), board.At(0, 1)));
    EXPECT_FALSE(lines.CheckSwappable(board.At(1, 1), board.At(2, 2))) << "diagonal";
    EXPECT_FALSE(lines.CheckSwappable(board.At(1, 1), board.At(1, 1))) << "itself";
    EXPECT_FALSE(lines.CheckSwappable(board.At(0, 0), board.At(1, 0))) << "hole";
    EXPECT_FALSE(lines.CheckSwappable(board.At(0, 2), board.At(2, 2))) << "not neighbours";
    board.Cage(2, 1);
    EXPECT_FALSE(lines.CheckSwappable(board.At(1, 1), board.At(2, 1))) << "caged";
    board.PieceAt(1, 0)->isMoving = true;
    EXPECT_FALSE(lines.CheckSwappable(board.At(1, 1), board.At(1, 0))) << "moving";
    board.PieceAt(1, 2)->isOnClearingProcess = true;
    EXPECT_FALSE(lines.CheckSwappable(board.At(1, 1), board.At(1, 2))) << "clearing";
    EXPECT_FALSE(board.squareChecker->CheckSwappable(board.At(1, 1), board.At(0, 1)));
}

TEST(SwapRulesTest, ExecutableForLinesSpecialPairsAndRainbows) {
    MatchBoard board({"BGRY",  //
                      "GRBO",  //
                      "RBGP"});
    MapConditionCheckerMatch3& lines = *board.lineChecker;
    // Nothing lines up.
    EXPECT_FALSE(lines.CheckSwapExecutable(board.At(0, 0), board.At(1, 0)));
    // With a second green on the right, the green above (1,1) moving down between the greens
    // at (0,1) and (2,1) makes a row.
    board.MakeSpecial(2, 1, TileType::match_object, TileColor::green);
    EXPECT_TRUE(lines.CheckSwapExecutable(board.At(1, 2), board.At(1, 1)));
    EXPECT_TRUE(lines.CheckSwapExecutable(board.At(1, 1), board.At(1, 2))) << "either order";
    // Two special pieces.
    board.MakeSpecial(3, 0, TileType::row_breaker, TileColor::purple);
    board.MakeSpecial(3, 1, TileType::x_breaker, TileColor::orange);
    EXPECT_TRUE(lines.CheckSwapExecutable(board.At(3, 0), board.At(3, 1)));
    // A rainbow with any coloured piece.
    board.MakeSpecial(0, 0, TileType::rainbow, TileColor::blue);
    EXPECT_TRUE(lines.CheckSwapExecutable(board.At(0, 0), board.At(1, 0)));
    EXPECT_TRUE(lines.CheckSwapExecutable(board.At(1, 0), board.At(0, 0)));
}

// A ready-made match: the line checker looks up the column and left along the row, the square
// checker at the square to the left and above.
TEST(ReadyMadeMatchTest, FoundFromTheLastCellOfALineOrSquare) {
    MatchBoard board({"BBG",  //
                      "BBG",  //
                      "RYG"});
    EXPECT_TRUE(board.lineChecker->CheckHitInGrid(board.At(2, 0)));
    EXPECT_FALSE(board.lineChecker->CheckHitInGrid(board.At(2, 2))) << "looks up and left only";
    EXPECT_FALSE(board.lineChecker->CheckHitInGrid(board.At(1, 2)));
    EXPECT_TRUE(board.squareChecker->CheckHitInGrid(board.At(1, 1)));
    EXPECT_FALSE(board.squareChecker->CheckHitInGrid(board.At(0, 1)));
    EXPECT_FALSE(board.squareChecker->CheckHitInGrid(board.At(1, 2))) << "no row above";
}

}  // namespace
}  // namespace matchtest
