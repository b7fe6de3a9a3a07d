// Two pieces swapped together on a small board: every pair the dispatcher knows, what each clears
// and when, the score it adds, and how long it keeps the turn from ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game_constants.h"
#include "effects/effect_controller.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "special_board.h"

namespace {

using special_board::Board;
using TileType = TileData::TileType;

// A 7 by 5 board without lines (each colour steps two along per row) with the pair at (3,2) and
// (4,2), a green piece left of an orange one. The oranges elsewhere are at (0,4) (6,4) (2,3)
// (0,1) (6,1) (2,0).
std::vector<std::string> Pair(const std::string& left, const std::string& right) {
    static const char* kColors[] = {"B", "G", "O", "P", "R", "Y"};
    std::vector<std::string> rows;
    for (int r = 4; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < 7; ++c) {
            std::string token = kColors[(c + 2 * r) % 6];
            if (r == 2 && c == 3) token = left;
            if (r == 2 && c == 4) token = right;
            line += (line.empty() ? "" : " ") + token;
        }
        rows.push_back(line);
    }
    return rows;
}

// Runs frames until `seconds` after the swap was handed on; the frame in which the effect's
// step is due is the last one run, before the game flow has refilled anything.
void RunTo(Board& board, double handedOn, float seconds) {
    while (board->Time() < handedOn + seconds - 1e-4)
        board->Frame();
}

struct ComboCase {
    const char* name;
    const char* left;                   // swapped right onto
    const char* right;                  // this one
    int busyAtStart;                    // long effects hold the turn from the swap on
    float at;                           // when the effect has gone off
    std::vector<std::string> expected;  // top row first: 'x' clearing or gone, 'o' stays
    int points;                         // score added by then
    int busyAfter;                      // still held then (the rainbow's own pull goes on)
};

class SpecialCombinationTest : public ::testing::TestWithParam<ComboCase> {};

// After the swap the left piece stands at (4,2) and the right one at (3,2). Points: 115 for a
// special going off, 15 for every piece starting to clear (a special hit twice scores twice).
const ComboCase kCombos[] = {
    // A rainbow and a plain orange: the oranges spin and go 0.5 s later; the rainbow leaves.
    {"RainbowAndPlainClearsTheColour",
     "Gw",
     "O",
     1,
     0.5f,
     {"xooooox", "ooxoooo", "oooxxoo", "xooooox", "ooxoooo"},
     8 * 15,
     0},
    // A rainbow and a line breaker: every plain orange turns into a line breaker; with the new
    // breaker in the rainbow's place they sweep the whole board.
    {"RainbowAndRowBreakerSweepsWithLines",
     "Gw",
     "Or",
     1,
     0.8f,
     {"xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx"},
     1445,
     0},
    // A rainbow and a bomb: plain oranges become bomb rainbows; the rainbow then pulls its own
    // greens, which keeps the turn for 0.8 s more.
    {"RainbowAndBombMakesBombRainbows",
     "Gw",
     "Ob",
     1,
     0.8f,
     {"xxxooxx", "xxxxoox", "xoxoxox", "xxxooxx", "xxxxoox"},
     1165,
     1},
    {"RainbowAndCrossBreakerMakesCrossRainbows",
     "Gw",
     "Ox",
     1,
     0.8f,
     {"xxoxoxx", "oxxoxxo", "oxoxxxo", "xxxxxox", "oxxooxo"},
     1250,
     1},
    {"RainbowAndCrossRainbowMakesCrossRainbows",
     "Gw",
     "Os",
     1,
     0.8f,
     {"xxoxoxx", "oxxoxxo", "oxoxxxo", "xxxxxox", "oxxooxo"},
     1235,
     1},
    // Two rainbows: the whole board but its last cell; both rainbows then pull their colours.
    {"TwoRainbowsClearTheBoard",
     "Gw",
     "Ow",
     1,
     0.5f,
     {"xxxxxxo", "xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx"},
     740,
     2},
    {"RainbowAndMagnetClearTheBoardAndOnlyTheRainbowPulls",
     "Gw",
     "Om",
     1,
     0.5f,
     {"xxxxxxo", "xxxxxxx", "xxxxxxx", "xxxxxxx", "xxxxxxx"},
     625,
     1},
    // A magnet and a plain orange: the far oranges fly into the ring round the magnet (their
    // cells stay empty), then all go; the magnet itself scores as a plain piece.
    {"MagnetAndPlainPullsTheColourIn",
     "Gm",
     "O",
     1,
     0.8f,
     {"xooooox", "ooxxxoo", "oooxxxo", "xooxxxx", "ooxoooo"},
     8 * 15,
     0},
    {"MagnetAndRowBreakerPullsInLineBreakers",
     "Gm",
     "Or",
     1,
     1.1f,
     {"xooxoxx", "xxxxxxx", "xxxxxxx", "xxxxxxx", "ooxxoxo"},
     1135,
     0},
    {"MagnetAndBombPullsInBombRainbows",
     "Gm",
     "Ob",
     1,
     1.1f,
     {"xooxxox", "ooxxxxo", "ooxxxxx", "xoxxxxx", "ooxxxxo"},
     1060,
     0},
    {"MagnetAndCrossBreakerPullsInCrossRainbows",
     "Gm",
     "Ox",
     1,
     1.1f,
     {"xoxxxxx", "ooxxxox", "ooxxxxx", "xoxxxxx", "ooxxxxx"},
     1105,
     0},
    {"MagnetAndCrossRainbowPullsInCrossRainbows",
     "Gm",
     "Os",
     1,
     1.1f,
     {"xoxxxxx", "ooxxxox", "ooxxxxx", "xoxxxxx", "ooxxxxx"},
     1105,
     0},
    // Pairs that go off at once.
    {"CrossRainbowAndRowBreakerBothFire",
     "Gs",
     "Or",
     0,
     0.f,
     {"ooooooo", "oooxoxo", "xxxxxxx", "oooxoxo", "ooooooo"},
     2 * 115 + 11 * 15,
     0},
    {"BombAndRowBreakerClearThreeRows",
     "Gb",
     "Or",
     0,
     0.f,
     {"ooooooo", "xxxxxxx", "xxxxxxx", "xxxxxxx", "ooooooo"},
     21 * 15,
     0},
    {"BombAndColumnBreakerClearThreeColumns",
     "Gb",
     "Oc",
     0,
     0.f,
     {"ooxxxoo", "ooxxxoo", "ooxxxoo", "ooxxxoo", "ooxxxoo"},
     15 * 15,
     0},
    {"TwoBombsBlastTogether",
     "Gb",
     "Ob",
     0,
     0.f,
     {"oooxxoo", "ooxxxxo", "oxxxxxx", "ooxxxxo", "oooxxoo"},
     3 * 115 + 18 * 15,
     0},
    {"BombAndCrossRainbowBothFire",
     "Gb",
     "Os",
     0,
     0.f,
     {"ooooxoo", "ooxxxxo", "ooxxxxx", "ooxxxxo", "ooooxoo"},
     455,
     0},
    {"TwoRowBreakersMakeACross",
     "Gr",
     "Or",
     0,
     0.f,
     {"ooooxoo", "ooooxoo", "xxxxxxx", "ooooxoo", "ooooxoo"},
     3 * 115 + 11 * 15,
     0},
    {"RowAndColumnBreakerMakeACross",
     "Gr",
     "Oc",
     0,
     0.f,
     {"oooxooo", "oooxooo", "xxxxxxx", "oooxooo", "oooxooo"},
     2 * 115 + 11 * 15,
     0},
    {"TwoCrossRainbowsBothFire",
     "Gs",
     "Os",
     0,
     0.f,
     {"ooooooo", "ooxxxxo", "oooxxoo", "ooxxxxo", "ooooooo"},
     2 * 115 + 10 * 15,
     0},
    // The star: both diagonals, the row and the column of the cross breaker; the bomb beside it
    // is on the row and explodes too.
    {"CrossBreakerAndBombMakeAStar",
     "Gx",
     "Ob",
     0,
     0.f,
     {"ooxxxox", "ooxxxxo", "xxxxxxx", "ooxxxxo", "ooxxxox"},
     115 + 23 * 15,
     0},
};

TEST_P(SpecialCombinationTest, ClearsItsCellsOnTimeAndScores) {
    const ComboCase& c = GetParam();
    Board board(Pair(c.left, c.right));
    ASSERT_TRUE(board.opened());
    const int before = Contance::SCORE;

    board.SwapAndSettleSwap(3, 2, Grid::RIGHT);
    const double handedOn = board->Time();
    EXPECT_EQ(board.busy(), c.busyAtStart);
    if (c.at > 0.f) {
        // Nothing goes before its time.
        RunTo(board, handedOn, c.at - 0.05f);
        EXPECT_EQ(Contance::SCORE - before, 0) << "nothing may go before " << c.at << " s";
        EXPECT_GE(board.busy(), 1) << "the effect holds the turn while it runs";
    }
    RunTo(board, handedOn, c.at);

    EXPECT_EQ(board.Cleared(), c.expected);
    EXPECT_EQ(Contance::SCORE - before, c.points);
    EXPECT_EQ(board.busy(), c.busyAfter);
    EXPECT_TRUE(board->RunUntilRest(30.f));
    EXPECT_EQ(board.busy(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialCombinationTest, ::testing::ValuesIn(kCombos),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what the dispatcher reports ---------------------------------------------------------------

struct DispatchCase {
    const char* name;
    const char* left;
    const char* right;
    bool result;
};

class CombineDispatchTest : public ::testing::TestWithParam<DispatchCase> {};

const DispatchCase kDispatch[] = {
    {"RainbowAndPlain", "Gw", "O", true},
    {"PlainAndRainbow", "G", "Ow", true},
    {"MagnetAndPlain", "Gm", "O", true},
    {"RainbowAndCrossRainbow", "Gs", "Ow", true},
    {"TwoMagnets", "Gm", "Om", true},
    {"TwoBombs", "Gb", "Ob", true},
    {"TwoCrossBreakers", "Gx", "Ox", true},
    {"CrossBreakerAndCrossRainbow", "Gx", "Os", true},
    // These fire both pieces but report that no combination decided the swap.
    {"CrossRainbowAndRowBreaker", "Gs", "Or", false},
    {"ColumnBreakerAndBomb", "Gc", "Ob", false},
    {"TwoPlainPieces", "G", "O", false},
};

TEST_P(CombineDispatchTest, ReportsWhetherACombinationRan) {
    const DispatchCase& c = GetParam();
    Board board(Pair(c.left, c.right));
    ASSERT_TRUE(board.opened());
    EXPECT_EQ(CombineBooster::Active(board.map(), board.At(3, 2), board.At(4, 2)), c.result);
    EXPECT_TRUE(board->RunUntilRest(30.f));
}

INSTANTIATE_TEST_SUITE_P(Cases, CombineDispatchTest, ::testing::ValuesIn(kDispatch),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CombineDispatch, BombRainbowWithABombIsNoCombination) {
    Board board(Pair("Gs", "Ob"));
    ASSERT_TRUE(board.opened());
    Tile* bombRainbow = board.At(3, 2);
    bombRainbow->SetTileType(TileType::bomb_rainbow);
    const int before = Contance::SCORE;
    EXPECT_FALSE(CombineBooster::Active(board.map(), bombRainbow, board.At(4, 2)));
    EXPECT_EQ(Contance::SCORE, before);
    EXPECT_EQ(board.Cleared(), (std::vector<std::string>(5, "ooooooo")));
}

TEST(CombineDispatch, AMissingPieceDoesNothing) {
    Board board(Pair("Gw", "O"));
    ASSERT_TRUE(board.opened());
    EXPECT_FALSE(CombineBooster::Active(board.map(), board.At(3, 2), nullptr));
    EXPECT_FALSE(CombineBooster::Active(board.map(), nullptr, board.At(4, 2)));
    EXPECT_EQ(board.busy(), 0);
    CombineBooster::MagnetXNormal(board.map(), nullptr, board.At(4, 2));
    EXPECT_TRUE(CombineBooster::nearMagnetGridList.empty());
    EXPECT_EQ(board.busy(), 0);
}

// --- the magnet's ring -------------------------------------------------------------------------

TEST(MagnetRing, FarPiecesFillTheNearestRingAndTheDisplacedScoreNothing) {
    Board board(Pair("Gm", "O"));
    ASSERT_TRUE(board.opened());
    Tile* magnet = board.At(3, 2);
    Tile* farOrange = board.At(2, 0);
    Tile* displaced = board.At(3, 1);  // the first ring cell, below-left of the magnet's new cell
    const int before = Contance::SCORE;

    board.SwapAndSettleSwap(3, 2, Grid::RIGHT);
    const double handedOn = board->Time();
    // The magnet now stands at (4,2); the first orange in board order flew to its lower left.
    ASSERT_EQ(board.At(4, 2), magnet);
    EXPECT_EQ(board.At(3, 1), farOrange);
    EXPECT_EQ(board.At(2, 0), nullptr) << "its old cell is left empty";
    EXPECT_EQ(displaced->grid, nullptr) << "the piece it pushed away left the board";
    ASSERT_FALSE(CombineBooster::nearMagnetGridList.empty());
    EXPECT_EQ(CombineBooster::nearMagnetGridList.front(), magnet->grid);
    // The orange already beside the magnet is never claimed nor pushed away.
    for (Grid* claimed : CombineBooster::nearMagnetGridList)
        EXPECT_NE(claimed, board.map()->GetGrid(3, 2));

    RunTo(board, handedOn, 0.75f);
    EXPECT_EQ(Contance::SCORE, before) << "a pushed-away piece scores nothing";
}

// --- a rainbow hit by a blast ------------------------------------------------------------------

TEST(RainbowHit, PullsItsOwnColourAndHoldsTheTurnWhileItRuns) {
    // A row breaker at the left sweeps row 2 and hits a green rainbow; the greens elsewhere are
    // pulled in and go 0.8 s later.
    Board board(Pair("Gw", "Or"));
    ASSERT_TRUE(board.opened());
    Tile* breaker = board.At(4, 2);
    const double start = board->Time();
    board.map()->ExecuteTile(breaker, breaker->grid, false, true);
    EXPECT_EQ(board.busy(), 1) << "the rainbow's pull holds the turn";
    // The row goes, but for the cell the rainbow's pull has just claimed: a green flew in and is
    // still on its way, so the sweep passed it.
    const std::vector<std::string> first = board.Cleared();
    EXPECT_EQ(first[2], "xxoxxxx");
    ASSERT_NE(board.At(2, 2), nullptr);
    EXPECT_EQ(board.At(2, 2)->Color(), TileData::TileColor::green);
    EXPECT_TRUE(board.At(2, 2)->isMoving);

    RunTo(board, start, 0.8f);
    // The greens at (1,0) (5,1) (1,3) (5,4) were pulled in and are going now.
    int greensLeft = 0;
    for (Grid* grid : board.map()->gridList) {
        const Tile* piece = grid->tile;
        greensLeft += piece && piece->Color() == TileData::TileColor::green &&
                      piece->Type() == TileType::match_object && !piece->isOnClearingProcess;
    }
    EXPECT_EQ(greensLeft, 0);
    EXPECT_EQ(board.busy(), 0);
    EXPECT_FALSE(board->AtRest()) << "the turn goes on after the pull";
    EXPECT_TRUE(board->RunUntilRest(30.f));
}

// --- the rocket --------------------------------------------------------------------------------

// A square of four reds launches a rocket to a random plain piece, which turns into a cross
// rainbow of its own colour: the flight takes a quarter second per unit of distance, the turn
// 0.2 s more, and the turn of play waits for both.
TEST(Rocket, FliesForItsDistanceAndTurnsItsTargetIntoACrossRainbow) {
    Board board({"B G O P R Y",  //
                 "O P R R G B",  //
                 "Y B R Y O G",  //
                 "G O B R R P",  //
                 "P Y O G B Y"});
    ASSERT_TRUE(board.opened());
    // Swapping the yellow at (3,2) with the red below it completes the square (2..3, 2..3).
    MapController* map = board.map();
    Tile* source = nullptr;
    board->Swap(3, 2, Grid::BOTTOM);
    EffectController* fx = EffectController::effectController;
    ASSERT_NE(fx, nullptr);
    for (int i = 0; i < 60 && board.busy() == 0; ++i)
        board->Frame();
    ASSERT_EQ(board.busy(), 1) << "the rocket holds the turn from its launch";
    const double launched = board->Time();
    source = board.At(3, 2);

    // The one piece marked as the rocket's target.
    Tile* target = nullptr;
    for (Grid* grid : map->gridList)
        if (grid->tile && grid->tile->isRocket) target = grid->tile;
    ASSERT_NE(target, nullptr);
    ASSERT_NE(source, nullptr);
    // The rocket flies between the two cells' centres.
    const float distance =
        tb::Distance(target->grid->node().WorldPosition(), source->grid->node().WorldPosition());
    const float flight = distance * EffectController::kRocketSecondsPerUnit;

    if (flight > 0.05f) {
        RunTo(board, launched, flight - 0.03f);
        EXPECT_EQ(target->Type(), TileType::match_object) << "not before the rocket lands";
    }
    RunTo(board, launched, flight);
    EXPECT_EQ(target->Type(), TileType::x_rainbow) << "the descriptor turns on arrival";
    EXPECT_TRUE(target->isTransforming);
    EXPECT_EQ(board.busy(), 1);

    RunTo(board, launched, flight + EffectController::kRocketTurnSeconds);
    EXPECT_FALSE(target->isTransforming);
    EXPECT_TRUE(target->isSpecialActivable) << "a cross rainbow now, ready to fire";
    EXPECT_FALSE(target->isRocket);
    EXPECT_EQ(board.busy(), 0);
    EXPECT_TRUE(board->RunUntilRest(30.f));
    board->Wait(1.5f);
    EXPECT_EQ(fx->SpecialEffectCount(), 0) << "rocket and smoke are gone";
}

TEST(Rocket, LaunchWaitsItsFlightTimeAndFourUnitsTakeOneSecond) {
    Board board(Pair("G", "O"));
    ASSERT_TRUE(board.opened());
    Tile* source = board.At(0, 2);
    Tile* target = board.At(4, 2);  // four units to the right
    const TileData::TileColor color = target->Color();
    const double start = board->Time();
    EXPECT_FLOAT_EQ(Rocket::TransformProcess(source, target, TileType::x_rainbow),
                    Rocket::kFlightWait);
    EXPECT_EQ(board.busy(), 1);
    RunTo(board, start, 0.98f);
    EXPECT_EQ(target->Type(), TileType::match_object);
    RunTo(board, start, 1.0f);
    EXPECT_EQ(target->Type(), TileType::x_rainbow);
    RunTo(board, start, 1.2f);
    EXPECT_EQ(board.busy(), 0);
    EXPECT_EQ(target->Color(), color) << "it keeps its own colour";
    EXPECT_TRUE(target->isSpecialActivable);
}

TEST(Rocket, ATargetClearedInFlightIsReplacedByAnotherPiece) {
    Board board(Pair("G", "O"));
    ASSERT_TRUE(board.opened());
    Tile* source = board.At(0, 2);
    Tile* target = board.At(4, 2);
    Rocket::TransformProcess(source, target, TileType::x_rainbow);
    board.map()->ExecuteTile(target, target->grid, false, true);  // cleared under the rocket
    EXPECT_TRUE(board->RunUntilRest(30.f));
    EXPECT_EQ(board.busy(), 0) << "the flight always ends";
    int crossRainbows = 0;
    for (Grid* grid : board.map()->gridList)
        crossRainbows += grid->tile && grid->tile->Type() == TileType::x_rainbow;
    EXPECT_EQ(crossRainbows, 1) << "it flew on to another piece";
}

}  // namespace
