// Touches on a small board becoming swaps: selection by tap, swapping by tap or slide, the
// invalid swap that swings back, and what a made swap counts, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/flow_board.h"
#include "platform/log.h"

using flowtest::BoardOptions;
using flowtest::FlowBoard;
using tb::Distance;
using IS = GameEnum::InputState;
using PT = GameEnum::ProcessType;

namespace {

// 0.19 s in frames of FlowBoard::kDt.
constexpr int kSwapFrames = 19;

// Hands the controller a touch whose hit object is the cell's node. The position is the same for
// each call, so the node alone tells the cells apart. It skips the input queue and advances no
// time, so a test can check the result right after the call.
void Press(FlowBoard& b, Grid* grid, IS state = IS::BEGIN) {
    b.input->UpdateInput({0, 0}, &grid->node(), state);
}

}  // namespace

// A made swap has two halves. The cells trade their tiles within the second press, while the nodes
// still stand at their old places. The move count and the match pass follow 19 frames later, when
// the slide ends.
TEST(TouchSwap, ValidSwapExchangesAtOnceAndCountsTheMoveAfterTheSwapTime) {
    FlowBoard b;
    tb::TextRenderer moves;
    b.flow->movesText = &moves;
    Grid* a = b.At(0, 0);
    Grid* c = b.At(1, 0);
    Tile* pa = a->tile;
    Tile* pc = c->tile;
    // Has to come before the presses, because the checker's answer decides between a made swap and
    // one that swings back.
    b.checker->AllowSwap(a, c);

    Press(b, a);
    EXPECT_EQ(b.input->selectedGrid, a);
    Press(b, c);
    EXPECT_EQ(b.input->selectedGrid, nullptr);
    EXPECT_EQ(a->tile, pc);
    EXPECT_EQ(c->tile, pa);
    EXPECT_EQ(b.input->pendingSwaps, 1);
    // The pieces start where they were and slide across.
    EXPECT_NEAR(Distance(pa->node().WorldPosition(), a->node().WorldPosition()), 0.f, 1e-4);

    // Stops one frame short, at 18 of 19, so that the checks on both sides of the next frame pin
    // the exact frame in which the move is counted.
    b.Frames(kSwapFrames - 1);
    EXPECT_EQ(ManagerGame::MOVE, 20);
    EXPECT_EQ(b.finder->Count(PT::SWAP), 0);
    b.Frame();
    EXPECT_NEAR(Distance(pa->node().WorldPosition(), c->node().WorldPosition()), 0.f, 1e-4);
    EXPECT_NEAR(Distance(pc->node().WorldPosition(), a->node().WorldPosition()), 0.f, 1e-4);
    EXPECT_EQ(ManagerGame::MOVE, 19);
    EXPECT_EQ(ManagerGame::SPAW_TIME, 1);
    EXPECT_EQ(moves.text, "19");
    EXPECT_EQ(b.input->pendingSwaps, 0);
    // An ASSERT, since calls.back() on an empty vector would be undefined.
    ASSERT_EQ(b.finder->Count(PT::SWAP), 1);
    // The finder gets the cells in touch order, the selected one first and the one swapped with
    // second.
    EXPECT_EQ(b.finder->calls.back().grids, (std::vector<Grid*>{a, c}));
    // The pass for pieces that react to a move ran first, right before the matches.
    EXPECT_EQ(b.map->countFFF, 1);
    EXPECT_TRUE(b.map->isProcessing);
}

// The pair is allowed in checker2x2 and not in the ordinary checker, so this fails if a swap needs
// the consent of both. The move is counted as for any other made swap, 20 to 19.
TEST(TouchSwap, SwapOnlyTheSquareCheckerAcceptsIsMade) {
    FlowBoard b;
    Grid* a = b.At(1, 1);
    Grid* c = b.At(1, 2);
    b.checker2x2->AllowSwap(a, c);
    Press(b, a);
    Press(b, c);
    b.Frames(kSwapFrames);
    EXPECT_EQ(b.finder->Count(PT::SWAP), 1);
    EXPECT_EQ(ManagerGame::MOVE, 19);
}

// The swing takes 19 frames out and 19 back, 38 in all or 0.38 s. isSwapping is set throughout and
// is what refuses other swaps. No move is spent and the finder is not called.
TEST(TouchSwap, InvalidSwapSwingsBackFreeAndBlocksSwapsFor038Seconds) {
    FlowBoard b;
    Grid* a = b.At(0, 0);
    Grid* c = b.At(1, 0);
    Tile* pa = a->tile;
    Tile* pc = c->tile;

    Press(b, a);
    Press(b, c);  // nothing would match
    EXPECT_TRUE(b.map->isSwapping);
    EXPECT_EQ(a->tile, pc);
    EXPECT_EQ(c->tile, pa);
    EXPECT_EQ(b.input->selectedGrid, nullptr);

    b.Frames(kSwapFrames);
    // The cells have their own tiles back at the halfway point, although the nodes are still near
    // the far side. Cell contents and node positions therefore disagree during the second half
    // too.
    EXPECT_EQ(a->tile, pa);
    EXPECT_EQ(c->tile, pc);
    EXPECT_TRUE(b.map->isSwapping);
    // They got there and are now on their way back.
    EXPECT_NEAR(pa->node().WorldPosition().x, c->node().WorldPosition().x, 0.2f);

    // Still swinging back: a valid swap is refused and the selection stays.
    Grid* d = b.At(1, 1);
    Grid* e = b.At(2, 1);
    // This pair is accepted and shares no cell with the swinging one, so a refusal can come only
    // from the swing still in progress.
    b.checker->AllowSwap(d, e);
    Press(b, d);
    Press(b, e);
    EXPECT_EQ(b.input->selectedGrid, d);
    b.input->DisposeInput();

    // The presses took no time, so this reaches frame 37 of 38. The next frame must be the one
    // that releases the board.
    b.Frames(kSwapFrames - 1);
    EXPECT_TRUE(b.map->isSwapping);
    b.Frame();
    EXPECT_FALSE(b.map->isSwapping);
    EXPECT_EQ(b.input->pendingSwaps, 0);
    EXPECT_NEAR(Distance(pa->node().WorldPosition(), a->node().WorldPosition()), 0.f, 1e-4);
    EXPECT_NEAR(Distance(pc->node().WorldPosition(), c->node().WorldPosition()), 0.f, 1e-4);
    EXPECT_EQ(ManagerGame::MOVE, 20);
    EXPECT_EQ(ManagerGame::SPAW_TIME, 0);
    EXPECT_TRUE(b.finder->calls.empty());
    EXPECT_FALSE(b.map->isProcessing);
    EXPECT_EQ(b.map->countFFF, 0);

    // Afterwards swaps are taken again.
    Press(b, d);
    Press(b, e);
    // The pair allowed during the swing is still accepted. The same two presses that were refused
    // then now lead to one match pass.
    b.Frames(kSwapFrames);
    EXPECT_EQ(b.finder->Count(PT::SWAP), 1);
}

TEST(TouchSwap, TapsMoveTheSelection) {
    FlowBoard b;
    Grid* a = b.At(0, 0);
    Press(b, a);
    // The selected cell again: it stays selected.
    Press(b, a);
    EXPECT_EQ(b.input->selectedGrid, a);
    // A cell that is not a neighbour takes the selection.
    Grid* far = b.At(2, 2);
    Press(b, far);
    EXPECT_EQ(b.input->selectedGrid, far);
    // A diagonal neighbour is not a neighbour for swapping either.
    Grid* diagonal = b.At(1, 1);
    Press(b, diagonal);
    EXPECT_EQ(b.input->selectedGrid, diagonal);
    // No pair was allowed on this board, so a tap wrongly taken as a swap would have started a
    // swing and set isSwapping.
    EXPECT_FALSE(b.map->isSwapping);
    EXPECT_EQ(b.input->pendingSwaps, 0);
}

TEST(TouchSwap, SlidingSwapsWhenTheFingerEntersAStraightNeighbour) {
    FlowBoard b;
    Grid* a = b.At(0, 0);
    Grid* corner = b.At(1, 1);
    Grid* up = b.At(0, 1);
    Tile* pa = a->tile;
    b.checker->AllowSwap(a, corner);  // even an accepted pair cannot swap diagonally
    b.checker->AllowSwap(a, up);

    Press(b, a);
    Press(b, a, IS::MOVE);  // still on the selected cell
    Press(b, corner, IS::MOVE);
    // The selection has to survive the diagonal step, because the slide into the straight
    // neighbour below still swaps from it.
    EXPECT_EQ(b.input->selectedGrid, a);
    EXPECT_EQ(a->tile, pa);
    Press(b, up, IS::MOVE);
    EXPECT_EQ(up->tile, pa);
    EXPECT_EQ(b.input->selectedGrid, nullptr);
    // Lifting the finger does nothing more.
    Press(b, up, IS::END);
    EXPECT_EQ(b.input->selectedGrid, nullptr);
}

// A MOVE over a cell does not select it. A slide needs a BEGIN first, and a CANCEL with nothing
// selected leaves things as they are.
TEST(TouchSwap, SlidingWithoutASelectionDoesNothing) {
    FlowBoard b;
    Press(b, b.At(1, 1), IS::MOVE);
    Press(b, b.At(1, 1), IS::CANCEL);
    EXPECT_EQ(b.input->selectedGrid, nullptr);
}

// One row is a limit type and a move count before a single swap, with the expected MOVE and
// SPAW_TIME after it.
struct CountCase {
    const char* name;
    ManagerGame::LimitType limit;
    int movesBefore;
    int movesAfter;
    int swapCountAfter;
};

class SwapCountCases : public ::testing::TestWithParam<CountCase> {};

// Calls SwapTiles directly, so selection plays no part. With 5 moves under a move limit the result
// is 4 moves and a swap count of 1. With 0 moves, or under a time limit, both numbers stay put,
// yet the finder still runs once.
TEST_P(SwapCountCases, MadeSwapIsProcessedAndCountedOnlyUnderAMoveLimitWithMovesLeft) {
    const CountCase& c = GetParam();
    FlowBoard b;
    // Set after the board is built, since a new FlowBoard starts with 20 moves, as the other tests
    // rely on.
    ManagerGame::limitType = c.limit;
    ManagerGame::MOVE = c.movesBefore;
    b.checker->AllowSwap(b.At(0, 0), b.At(0, 1));
    b.input->SwapTiles(b.At(0, 0), b.At(0, 1));
    b.Frames(kSwapFrames);
    EXPECT_EQ(ManagerGame::MOVE, c.movesAfter);
    EXPECT_EQ(ManagerGame::SPAW_TIME, c.swapCountAfter);
    EXPECT_EQ(b.finder->Count(PT::SWAP), 1);
}

// The name of each row becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    TouchSwap, SwapCountCases,
    ::testing::Values(CountCase{"MovesLeft", ManagerGame::LimitType::MOVE_LIMIT, 5, 4, 1},
                      CountCase{"LastMove", ManagerGame::LimitType::MOVE_LIMIT, 1, 0, 1},
                      CountCase{"NoMovesLeft", ManagerGame::LimitType::MOVE_LIMIT, 0, 0, 0},
                      CountCase{"NoMoveLimit", ManagerGame::LimitType::TIME_LIMIT, 5, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TouchSwap, SwapWhileTheBoardIsBusyIsDropped) {
    FlowBoard b;
    Grid* a = b.At(0, 0);
    Grid* c = b.At(1, 0);
    Tile* pa = a->tile;
    b.checker->AllowSwap(a, c);
    b.map->isProcessing = true;
    b.flow->AddInterceptor();  // keeps the phase open while the swap's time passes
    Press(b, a);
    Press(b, c);
    // The second press uses up the selection even though its swap is dropped.
    EXPECT_EQ(b.input->selectedGrid, nullptr);
    EXPECT_EQ(a->tile, pa);
    // Lets a whole swap time pass, so a swap that was merely postponed would show up in the move
    // count or in the finder's calls.
    b.Frames(kSwapFrames);
    EXPECT_EQ(ManagerGame::MOVE, 20);
    EXPECT_EQ(b.input->pendingSwaps, 0);
    EXPECT_TRUE(b.finder->calls.empty());

    // The invalid swap is dropped as well.
    b.checker->executable.clear();
    // With the accepted pairs cleared, these presses would start a swing on an idle board. The
    // busy board must refuse that too.
    Press(b, a);
    Press(b, c);
    EXPECT_FALSE(b.map->isSwapping);
    EXPECT_EQ(a->tile, pa);
}

// The first swap ends at frame 19 and the second, begun 5 frames later, at frame 24, which is
// where 5 + 19 frames stop. Each must be counted on its own, 20 to 18, even though the first one's
// match pass comes while the second is still sliding.
TEST(TouchSwap, TwoSwapsDuringOneAnimationAreEachCounted) {
    BoardOptions options;
    FlowBoard b(options);
    b.checker->AllowSwap(b.At(0, 0), b.At(1, 0));
    b.checker->AllowSwap(b.At(0, 2), b.At(1, 2));
    b.input->SwapTiles(b.At(0, 0), b.At(1, 0));
    b.Frames(5);
    b.input->SwapTiles(b.At(0, 2), b.At(1, 2));
    EXPECT_EQ(b.input->pendingSwaps, 2);
    b.Frames(kSwapFrames);
    EXPECT_EQ(b.input->pendingSwaps, 0);
    EXPECT_EQ(ManagerGame::MOVE, 18);
    EXPECT_EQ(b.finder->Count(PT::SWAP), 2);
}

// prepare is a plain function pointer, so the lambdas in the table cannot capture anything and
// must work through the cell they are given.
struct SelectCase {
    const char* name;
    void (*prepare)(Grid* grid);
    bool selected;
};

class SelectCases : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectCases, OnlyAResolvedSwappablePieceCanBeSelected) {
    const SelectCase& c = GetParam();
    FlowBoard b;
    Grid* grid = b.At(1, 1);
    // Starts with another cell selected, so the test can tell that a refused cell clears the
    // selection instead of leaving the old one.
    b.input->selectedGrid = b.At(0, 0);
    c.prepare(grid);
    b.input->TrySelectGrid(grid);
    EXPECT_EQ(b.input->selectedGrid, c.selected ? grid : nullptr);
}

// Each row after the first spoils one property of an ordinary cell, so a failure points at the
// condition that was missed.
INSTANTIATE_TEST_SUITE_P(
    TouchSwap, SelectCases,
    ::testing::Values(SelectCase{"PlainPiece", [](Grid*) {}, true},
                      SelectCase{"Hole",
                                 [](Grid* g) {
                                     g->SetGridData(GridData::GridType::NULL_GRID,
                                                    GridData::GridStaticType::NORMAL_GRID,
                                                    GridData::GridDynamicType::NORMAL_GRID);
                                 },
                                 false},
                      SelectCase{"NoPiece", [](Grid* g) { g->tile = nullptr; }, false},
                      SelectCase{"Blocker", [](Grid* g) { g->tile->isSwappable = false; }, false},
                      SelectCase{"Moving", [](Grid* g) { g->tile->isMoving = true; }, false},
                      SelectCase{"Clearing", [](Grid* g) { g->tile->isOnClearingProcess = true; },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- touches through the handler -----------------------------------------------------------

TEST(TouchInput, TouchesReachTheCellUnderTheFinger) {
    FlowBoard b;
    Grid* a = b.At(2, 1);
    // Raised beforehand so that the check below proves the touch lowered it.
    b.flow->isCheckColorGrid = true;
    b.engine.input().PushDown(b.ScreenOf(a));
    b.Frame();
    EXPECT_EQ(b.input->selectedGrid, a);
    EXPECT_FALSE(b.flow->isCheckColorGrid) << "a new touch lets paint act again";
    const tb::Vec3 centre = a->node().WorldPosition();
    EXPECT_NEAR(TouchInputHandler::GetLatestTouchPosition().x, centre.x, 1e-3);
    EXPECT_NEAR(TouchInputHandler::GetLatestTouchPosition().y, centre.y, 1e-3);
    EXPECT_EQ(b.touch->hit, &a->node());
}

TEST(TouchInput, DragBetweenNeighboursSwaps) {
    FlowBoard b;
    Grid* a = b.At(0, 0);
    Grid* c = b.At(1, 0);
    Tile* pa = a->tile;
    b.checker->AllowSwap(a, c);
    b.engine.input().PushDown(b.ScreenOf(a));
    b.engine.input().PushMove(b.ScreenOf(c));
    b.engine.input().PushUp(b.ScreenOf(c));
    // The three events were queued before any frame ran. The swap has begun by the third frame at
    // the latest, so a further 19 frames are enough to finish it.
    b.Frames(3);
    EXPECT_EQ(c->tile, pa);
    b.Frames(kSwapFrames);
    EXPECT_EQ(b.finder->Count(PT::SWAP), 1);
}

TEST(TouchInput, SecondFingerIsIgnored) {
    FlowBoard b;
    Grid* a = b.At(0, 0);
    Grid* c = b.At(1, 0);
    Tile* pa = a->tile;
    // The pair is accepted on purpose: if the second finger's press counted as a tap on the
    // neighbour, the pieces would swap.
    b.checker->AllowSwap(a, c);
    b.engine.input().PushDown(b.ScreenOf(a), 0);
    b.engine.input().PushDown(b.ScreenOf(c), 1);
    b.engine.input().PushUp(b.ScreenOf(c), 1);
    b.Frames(3);
    EXPECT_EQ(b.input->selectedGrid, a);
    EXPECT_EQ(a->tile, pa);
    b.Frames(kSwapFrames);
    EXPECT_TRUE(b.finder->calls.empty());
}

TEST(TouchInput, TouchesOutsideTheMaskOrOffTheBoardDoNothing) {
    FlowBoard b;
    b.flow->NoTouch();  // only interface objects
    b.engine.input().PushDown(b.ScreenOf(b.At(1, 1)));
    // Lifts the finger again, so the press after YesTouch is a new touch.
    b.engine.input().PushUp(b.ScreenOf(b.At(1, 1)));
    b.Frames(2);
    EXPECT_EQ(b.input->selectedGrid, nullptr);
    EXPECT_EQ(b.touch->hit, nullptr);

    b.flow->YesTouch();
    b.engine.input().PushDown({1, 1});  // a screen corner, far from the board
    b.Frames(1);
    EXPECT_EQ(b.input->selectedGrid, nullptr);
}

TEST(TouchInput, TouchOnAnObjectWithoutACellIsLogged) {
    FlowBoard b;
    tb::Node* badge = b.scene->root().CreateChild("badge");
    badge->localPosition = {0, 6, 0};
    // The collider lets the touch hit the badge, which belongs to no cell. That leads to the log
    // message, where a touch on empty space would hit nothing.
    badge->AddCollider({1, 1}, TouchLayer::UI);
    tb::log::Capture log;
    b.engine.input().PushDown(b.scene->camera.WorldToScreen({0, 6}));
    b.Frame();
    EXPECT_TRUE(log.contains("Not found grid"));
    EXPECT_EQ(b.input->selectedGrid, nullptr);
}

TEST(TouchInput, TouchesAreNotPolledWhileInputIsOff) {
    FlowBoard b;
    b.flow->isReceivingInput = false;
    b.engine.input().PushDown(b.ScreenOf(b.At(0, 0)));
    b.Frame();
    EXPECT_EQ(b.input->selectedGrid, nullptr);
}
