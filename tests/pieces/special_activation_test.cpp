// Special pieces going off on small boards: which cells each one hits, at the edges, across
// holes, with another special in the way, and what it scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "effects/effect_controller.h"
#include "engine/map_controller.h"
#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "special_board.h"

namespace {

using special_board::Board;

// A 7 by 5 board without lines: each colour steps two along per row. `specials` replace single
// cells ("c_r" from the bottom left, then the token).
struct Put {
    int column, row;
    std::string token;
};

std::vector<std::string> Draw(const std::vector<Put>& puts, int width = 7, int height = 5) {
    static const char* kColors[] = {"B", "G", "O", "P", "R", "Y"};
    std::vector<std::vector<std::string>> cells(static_cast<size_t>(height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            cells[static_cast<size_t>(r)].push_back(kColors[(c + 2 * r) % 6]);
    for (const Put& put : puts)
        cells[static_cast<size_t>(put.row)][static_cast<size_t>(put.column)] = put.token;
    std::vector<std::string> rows;
    for (int r = height - 1; r >= 0; --r) {
        std::string line;
        for (const std::string& token : cells[static_cast<size_t>(r)])
            line += (line.empty() ? "" : " ") + token;
        rows.push_back(line);
    }
    return rows;
}

struct ActivationCase {
    const char* name;
    std::vector<Put> board;
    int column, row;                    // the special that goes off
    std::vector<std::string> expected;  // cells cleared at once, top row first
    int points;                         // score added at once
};

class SpecialActivationTest : public ::testing::TestWithParam<ActivationCase> {};

// Points: 115 for every special that goes off, 15 for every piece that starts to clear.
const ActivationCase kCases[] = {
    {"RowBreakerClearsItsRow",
     {{3, 2, "Or"}},
     3,
     2,
     {"ooooooo", "ooooooo", "xxxxxxx", "ooooooo", "ooooooo"},
     115 + 7 * 15},
    {"RowBreakerOnTheLeftEdge",
     {{0, 2, "Rr"}},
     0,
     2,
     {"ooooooo", "ooooooo", "xxxxxxx", "ooooooo", "ooooooo"},
     115 + 7 * 15},
    {"ColumnBreakerOnTheBottomEdge",
     {{3, 0, "Pc"}},
     3,
     0,
     {"oooxooo", "oooxooo", "oooxooo", "oooxooo", "oooxooo"},
     115 + 5 * 15},
    {"RowBreakerCrossesHoles",
     {{3, 2, "Or"}, {1, 2, "#"}, {5, 2, "#"}},
     3,
     2,
     {"ooooooo", "ooooooo", "x#xxx#x", "ooooooo", "ooooooo"},
     115 + 5 * 15},
    {"CrossBreakerClearsBothDiagonals",
     {{3, 2, "Ox"}},
     3,
     2,
     {"oxoooxo", "ooxoxoo", "oooxooo", "ooxoxoo", "oxoooxo"},
     115 + 9 * 15},
    {"BombInACornerHitsOnlyCellsOnTheBoard",
     {{0, 0, "Bb"}},
     0,
     0,
     {"ooooooo", "ooooooo", "xoooooo", "xxooooo", "xxxoooo"},
     115 + 6 * 15},
    {"BombInTheMiddleHitsTwelveCells",
     {{3, 2, "Ob"}},
     3,
     2,
     {"oooxooo", "ooxxxoo", "oxxxxxo", "ooxxxoo", "oooxooo"},
     115 + 13 * 15},
    {"CrossRainbowHitsItsFourDiagonalNeighbours",
     {{3, 2, "Os"}},
     3,
     2,
     {"ooooooo", "ooxoxoo", "oooxooo", "ooxoxoo", "ooooooo"},
     115 + 5 * 15},
    {"ColumnBreakerInTheRowFiresInTurn",
     {{1, 2, "Gr"}, {5, 2, "Pc"}},
     1,
     2,
     {"oooooxo", "oooooxo", "xxxxxxx", "oooooxo", "oooooxo"},
     2 * 115 + 11 * 15},
    {"BombOnTheDiagonalExplodesInTurn",
     {{3, 2, "Ox"}, {5, 0, "Bb"}},
     3,
     2,
     {"oxoooxo", "ooxoxoo", "oooxoxo", "ooxoxxx", "oxoxxxx"},
     2 * 115 + 15 * 15},
    {"MagnetInTheRowIsOnlyCleared",
     {{1, 2, "Gr"}, {5, 2, "Rm"}},
     1,
     2,
     {"ooooooo", "ooooooo", "xxxxxxx", "ooooooo", "ooooooo"},
     115 + 7 * 15},
    {"CowInTheRowTakesTheHitAndStays",
     {{1, 2, "Gr"}, {4, 2, "K"}},
     1,
     2,
     {"ooooooo", "ooooooo", "xxxxoxx", "ooooooo", "ooooooo"},
     115 + 6 * 15},
};

TEST_P(SpecialActivationTest, HitsItsCellsAtOnceAndScores) {
    const ActivationCase& c = GetParam();
    Board board(Draw(c.board));
    ASSERT_TRUE(board.opened());
    const int before = Contance::SCORE;

    board.Fire(c.column, c.row);

    EXPECT_EQ(board.Cleared(), c.expected);
    EXPECT_EQ(Contance::SCORE - before, c.points);
    EXPECT_EQ(board.busy(), 0) << "a single activation is not a long effect";
    EXPECT_TRUE(board->RunUntilRest(20.f));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialActivationTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row breaker made by a swap goes off when a later match takes it: the whole game path.
TEST(SpecialActivationPlay, MatchedRowBreakerClearsItsRowThroughASwap) {
    // The orange under the gap in the top row goes up and lines up with two oranges and the
    // orange row breaker.
    Board board({"O O Y Or Y P G",  //
                 "P R O B B G O",   //
                 "Y B G P R Y B",   //
                 "O P R Y B G O",   //
                 "B G O P R Y B"});
    ASSERT_TRUE(board.opened());
    ASSERT_EQ(board.At(3, 4)->Type(), TileData::TileType::row_breaker);
    // The orange below the yellow at (2,4) goes up: O O O Or in the top row.
    board.SwapAndSettleSwap(2, 3, Grid::TOP);
    // The sweep takes the top row but spares the column breaker the match has just made.
    EXPECT_EQ(board.Cleared(),
              (std::vector<std::string>{"xxoxxxx", "ooooooo", "ooooooo", "ooooooo", "ooooooo"}));
    ASSERT_NE(board.At(2, 4), nullptr);
    EXPECT_EQ(board.At(2, 4)->Type(), TileData::TileType::column_breaker);
    EXPECT_TRUE(board->RunUntilRest(20.f));
}

// A colour sugar takes one extra layer off for a line or a bomb, not for a cross rainbow.
struct SugarCase {
    const char* name;
    const char* special;
    int layersLeft;
};

class ColourSugarTest : public ::testing::TestWithParam<SugarCase> {};

TEST_P(ColourSugarTest, LosesTheBlastsExtraLayer) {
    const SugarCase& c = GetParam();
    // The special at (3,2), the sugar diagonally next to it at (2,3): on the cross breaker's and
    // cross rainbow's diagonal and in the bomb's reach; for the column breaker, two cells up its
    // column (not beside it, where its own clear would touch the sugar too).
    const bool column = std::string(c.special).back() == 'c';
    const int sugarColumn = column ? 3 : 2, sugarRow = column ? 4 : 3;
    Board board(Draw({{3, 2, c.special}, {sugarColumn, sugarRow, "S"}}));
    ASSERT_TRUE(board.opened());
    Tile* sugar = board.At(sugarColumn, sugarRow);
    ASSERT_NE(sugar, nullptr);
    ASSERT_EQ(sugar->tileData.data, 4);
    board.Fire(3, 2);
    EXPECT_EQ(sugar->tileData.data, c.layersLeft);
    EXPECT_FALSE(sugar->isOnClearingProcess) << "a colour sugar is never cleared by a hit";
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourSugarTest,
                         ::testing::Values(SugarCase{"ColumnBreaker", "Oc", 2},
                                           SugarCase{"CrossBreaker", "Ox", 2},
                                           SugarCase{"Bomb", "Ob", 2},
                                           SugarCase{"CrossRainbow", "Os", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The streak of a row breaker lasts by the cells to its left and never outlives its time.
TEST(SpecialActivationEffects, StreaksAndBurstsEndOnTheClock) {
    Board board(Draw({{0, 2, "Rr"}, {3, 0, "Pb"}}));
    ASSERT_TRUE(board.opened());
    EffectController* fx = EffectController::effectController;
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->SpecialEffectCount(), 0);

    board.Fire(0, 2);
    EXPECT_EQ(fx->SpecialEffectCount(), 1) << "one row streak";
    board.Fire(3, 0);
    EXPECT_EQ(fx->SpecialEffectCount(), 2) << "and one bomb burst";

    // The longest, the row streak from the left edge, lasts 0.25 + 0.07 s and its last sparks
    // fade within 0.3 s more.
    board->Wait(0.25f + 0.07f + 0.3f + 0.05f);
    EXPECT_EQ(fx->SpecialEffectCount(), 0);
}

TEST(SpecialActivationEffects, SpecialsGoingOffTogetherPlayOneBlastOfEachKind) {
    Board board(Draw({{3, 2, "Or"}, {3, 4, "Or"}, {0, 0, "Bb"}}));
    ASSERT_TRUE(board.opened());
    board.Fire(3, 2);
    board.Fire(3, 4);
    board.Fire(0, 0);
    auto* audio = dynamic_cast<tb::NullAudio*>(&board->engine().audio());
    ASSERT_NE(audio, nullptr);
    std::vector<std::string> names;
    for (const auto& shot : audio->OneShots())
        names.push_back(shot.clip);
    EXPECT_EQ(std::count(names.begin(), names.end(), "explode_thunder"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "explode_boom"), 1);
}

}  // namespace
