// The per-frame game flow on a small board: phase steps, waits, the end of a turn, the idle hint
// and the busy counter, all on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "board/map_building.h"
#include "board/tile_manager.h"
#include "board/tile_spawner.h"
#include "engine/flow_board.h"
#include "engine/no_more_move_bottle.h"
#include "pieces/tile_hooks.h"
#include "platform/log.h"
#include "platform/tween.h"
#include "platform/ui.h"

using flowtest::BoardOptions;
using flowtest::FlowBoard;
using PT = GameEnum::ProcessType;

namespace {

// A phase opened by a clear (no swap), as a piece leaving the board does.
void OpenPhaseByClear(FlowBoard& b) {
    // The call marks the board as processing and raises dropFlag unless a diagonal pass is already
    // pending. It leaves canRunFinishTurn unset, and that is what separates this phase from a
    // swap's: nothing is owed, so the first rest can close it.
    b.flow->OnTileCleared({0, 0, 0});
}

// A swap's phase, opened the way a processed swap opens it.
void OpenPhaseBySwap(FlowBoard& b) {
    // The processed swap opens the phase, sets canRunFinishTurn and starts a settling wait of 0.3
    // s. Tests that use this helper therefore need to run past the wait and through two rests
    // before the turn is over.
    b.finder->ProcessInput({b.At(0, 0), b.At(1, 0)}, PT::SWAP);
}

}  // namespace

TEST(GameFlow, FirstFrameOfAPhaseRunsItsStepAtOnce) {
    FlowBoard b;
    // A negative delay means that no wait is pending. Were one left over from the board's start,
    // the single frame below would only count it down and the check would not run.
    ASSERT_LT(b.flow->executionDelay, 0.f);
    OpenPhaseByClear(b);
    ASSERT_TRUE(b.map->isProcessing);
    b.Frame();
    // Drop passes found nothing to move, so the cascade check ran in the same frame.
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 1);
}

// With canRunFinishTurn unset, one frame carries the phase from drop passes through a cascade
// check that finds nothing to the turn's end. The single availability check is the proof that the
// end was reached, since the turn-ended pass does not make one.
TEST(GameFlow, PhaseWithoutASwapEndsAtFirstRestWithoutTheTurnEndedPass) {
    FlowBoard b;
    OpenPhaseByClear(b);
    b.Frame();
    EXPECT_FALSE(b.map->isProcessing);
    EXPECT_FALSE(b.map->canRunFinishTurn);
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 1);
    EXPECT_EQ(b.checker->availableChecks, 1);  // the turn's end looked for a move
}

TEST(GameFlow, SwapPhaseRunsTheTurnEndedPassThenEndsAtTheNextRest) {
    FlowBoard b;
    OpenPhaseBySwap(b);
    ASSERT_TRUE(b.map->canRunFinishTurn);
    // Taken before any frame has run, so the measured wait covers the whole settling time.
    const double opened = b.Now();

    // The swap's settling wait (0.15 s + 0.15 s) comes first; a wait runs out in the frame
    // that takes it below zero, and the step runs in the frame after.
    b.Run(0.29f);
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 0);
    // The one-second bound keeps a flow that never reaches the check from looping forever; the
    // assertion after the loop then reports it.
    while (b.finder->Count(PT::CASCADE) == 0 && b.Now() - opened < 1.0)
        b.Frame();
    ASSERT_EQ(b.finder->Count(PT::CASCADE), 1);
    const double waited = b.finder->Times(PT::CASCADE)[0] - opened;
    EXPECT_GE(waited, 0.3);
    // Two frames of slack: one in which the countdown crosses zero and one in which the step runs.
    // The 1e-6 absorbs rounding in the summed clock.
    EXPECT_LE(waited, 0.3 + 2 * FlowBoard::kDt + 1e-6);
    // That rest ran the turn-ended pass: the phase stays open and owes nothing more.
    EXPECT_TRUE(b.map->isProcessing);
    EXPECT_FALSE(b.map->canRunFinishTurn);
    EXPECT_EQ(b.checker->availableChecks, 0);

    // The next rest ends the turn.
    b.Frame();
    // The turn-ended pass asks for another cascade check without starting a new wait, so a single
    // frame is enough to reach the second rest.
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 2);
    EXPECT_FALSE(b.map->isProcessing);
    EXPECT_EQ(b.checker->availableChecks, 1);
}

TEST(GameFlow, CascadeRestartsTheCycleAfterAFullWait) {
    FlowBoard b;
    // Two checks report a match and the third finds none, which gives three recorded times with
    // two waits between them. The 1.5 s run leaves ample room for about 0.6 s of waiting.
    b.finder->cascadesToFind = 2;
    OpenPhaseByClear(b);
    b.Run(1.5f);
    const auto times = b.finder->Times(PT::CASCADE);
    ASSERT_EQ(times.size(), 3u);
    // Each match found waits 0.15 s + 0.15 s before the next drop and check (the step runs
    // in the frame after the wait has gone below zero).
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 0.3);
        EXPECT_LE(times[i] - times[i - 1], 0.3 + 2 * FlowBoard::kDt + 1e-6);
    }
    EXPECT_FALSE(b.map->isProcessing);
}

// The 0.3 s wait has about 0.2 s left when the 0.05 s request arrives, so the request is refused.
// Had it replaced the wait, the second check would have come about 0.2 s after the first and been
// counted at 0.27 s. It must still be missing there and present at 0.33 s. The clear shows that a
// new drop request does not cut the wait short either.
TEST(GameFlow, ShorterWaitRequestsDuringAWaitDoNotShortenIt) {
    FlowBoard b;
    b.finder->cascadesToFind = 1;
    OpenPhaseByClear(b);
    b.Frame();  // the first check finds a match: a 0.3 s wait
    ASSERT_EQ(b.finder->Count(PT::CASCADE), 1);
    b.Run(0.1f);
    // A clear and a short request arrive while waiting.
    b.flow->OnTileCleared({0, 0, 0});
    b.flow->SetExecutionDelay(0.05f, 0.05f);
    b.Run(0.17f);
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 1);
    b.Run(0.06f);
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 2);
}

// The flow counts down executionDelay first and executionDelayTime after it, and the second
// countdown holds the cascade back only while the map lists colour cells. One match found gives
// 0.3 s + 0.45 s = 0.75 s between the two checks.
TEST(GameFlow, ColourCellsLengthenEveryCascadeWait) {
    FlowBoard b;
    MapBuilding building;  // only its list of colour cells is read
    b.map->mapBuilding = &building;
    building.listColorGrid.push_back(b.At(1, 1));
    b.finder->cascadesToFind = 1;
    OpenPhaseByClear(b);
    // Before any wait was set, the second countdown is already spent.
    b.Frame();
    ASSERT_EQ(b.finder->Count(PT::CASCADE), 1);
    b.Run(1.2f);
    const auto times = b.finder->Times(PT::CASCADE);
    ASSERT_EQ(times.size(), 2u);
    // The 0.3 s wait runs out, then the colour wait of 0.3 s + 0.15 s.
    EXPECT_GE(times[1] - times[0], 0.75);
    // Three frames of slack instead of two, because each of the two countdowns can overshoot zero
    // by a frame before the step gets its own.
    EXPECT_LE(times[1] - times[0], 0.75 + 3 * FlowBoard::kDt + 1e-6);
}

struct DelayCase {
    const char* name;
    // Loaded straight into executionDelay; a negative value stands for no wait pending.
    float pending;
    float time, extra;
    bool colourCells;
    // The two fields after the request. An expectDelayTime of -7 says that the request was refused
    // and wrote nothing.
    float expectDelay, expectDelayTime;
};

class SetExecutionDelayCases : public ::testing::TestWithParam<DelayCase> {};

// Sets the pending wait directly, without running a frame, so each row sees just the arithmetic
// and the comparison inside SetExecutionDelay.
TEST_P(SetExecutionDelayCases, OnlyLengthensThePendingWait) {
    const DelayCase& c = GetParam();
    FlowBoard b;
    MapBuilding building;  // only its list of colour cells is read
    if (c.colourCells) {
        b.map->mapBuilding = &building;
        building.listColorGrid.push_back(b.At(0, 0));
    }
    b.flow->executionDelay = c.pending;
    b.flow->executionDelayTime = -7.f;  // a marker: unchanged when the request is refused
    b.flow->SetExecutionDelay(c.time, c.extra);
    EXPECT_FLOAT_EQ(b.flow->executionDelay, c.expectDelay);
    EXPECT_FLOAT_EQ(b.flow->executionDelayTime, c.expectDelayTime);
}

// Only time is compared with the pending wait, and it must be strictly greater. With 0.2 pending,
// 0.15 + 0.15 is refused although the sum is 0.3, and an equal 0.15 is refused too. An accepted
// request stores time + extra in executionDelay, and that sum plus 0.1, or plus 0.15 with colour
// cells, in executionDelayTime: 0.5 + 0.15 gives 0.65 and 0.75.
INSTANTIATE_TEST_SUITE_P(
    GameFlow, SetExecutionDelayCases,
    ::testing::Values(DelayCase{"NoWaitPending", -1.f, 0.15f, 0.15f, false, 0.3f, 0.4f},
                      DelayCase{"LongerWaitPending", 0.2f, 0.15f, 0.15f, false, 0.2f, -7.f},
                      DelayCase{"EqualTimeRefused", 0.15f, 0.15f, 0.15f, false, 0.15f, -7.f},
                      DelayCase{"LongerRequest", 0.2f, 0.5f, 0.15f, false, 0.65f, 0.75f},
                      DelayCase{"ColourCells", -1.f, 0.15f, 0.15f, true, 0.3f, 0.45f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameFlow, ClearsAndLandingsAskForOneDropPass) {
    FlowBoard b;
    b.flow->dropDiagonalFlag = true;
    b.flow->OnTileCleared({0, 0, 0});
    EXPECT_TRUE(b.map->isProcessing);
    EXPECT_FALSE(b.flow->dropFlag) << "a pending diagonal pass already covers it";

    b.flow->dropDiagonalFlag = false;
    b.flow->OnTileCleared({0, 0, 0});
    EXPECT_TRUE(b.flow->dropFlag);

    // A landing before play has started opens the phase but asks for no drop.
    b.flow->dropFlag = false;
    // Cleared together with dropFlag, so that whatever is set afterwards can only come from the
    // landing.
    b.map->isProcessing = false;
    ManagerGame::gameState = ManagerGame::GameState::STARTUP;
    b.flow->OnTileFinishedMoving();
    EXPECT_TRUE(b.map->isProcessing);
    EXPECT_FALSE(b.flow->dropFlag);
    ManagerGame::gameState = ManagerGame::GameState::PLAYING;
    b.flow->OnTileFinishedMoving();
    EXPECT_TRUE(b.flow->dropFlag);
}

// The timer counts down from kHelpDelay, and only idle play moves it. The two blocks of 5 s, one
// paused and one suspended, add nothing, so the count stands at 3 + 3.99 = 6.99 s before the last
// step and at 7.01 s after it.
TEST(GameFlow, HintShowsAfterSevenSecondsOfPlayOnlyAndOncePerIdlePeriod) {
    FlowBoard b;
    b.map->helpTile1 = b.At(0, 0)->tile;
    b.map->helpTile2 = b.At(1, 0)->tile;
    b.Run(3.f);
    // Neither a paused game nor a running long effect counts towards the hint.
    ManagerGame::gameState = ManagerGame::GameState::PAUSED;
    b.Run(5.f);
    ManagerGame::gameState = ManagerGame::GameState::PLAYING;
    b.flow->AddInterceptor();
    b.Run(5.f);
    b.flow->RemoveInterceptor();
    b.Run(3.99f);
    EXPECT_EQ(b.map->helpTile1ID, 0u) << "only 6.99 s of idle play so far";
    b.Run(0.02f);
    // A non-zero id means the hint is on display. It is kept so that the later comparison can tell
    // the same showing from a repeated one, which would store another id.
    const uint64_t shown = b.map->helpTile1ID;
    EXPECT_NE(shown, 0u);
    EXPECT_NE(b.map->helpTile2ID, 0u);

    // Waiting on does not show it again.
    b.Run(10.f);
    EXPECT_EQ(b.map->helpTile1ID, shown);

    // A swap hides it and re-arms the timer, which counts again once the turn is over.
    OpenPhaseBySwap(b);
    b.Frame();
    EXPECT_EQ(b.map->helpTile1, nullptr);
    EXPECT_EQ(b.map->helpTile1ID, 0u);
    // Exactly the full delay: the timer was reset by the swap and does not run while the phase is
    // open.
    EXPECT_FLOAT_EQ(b.flow->helpDelay, GamePlayController::kHelpDelay);
    // One second outlasts the 0.3 s settling wait and both rests of the swap's phase, so the
    // remainder is idle time that the timer counts.
    b.Run(1.f);
    ASSERT_FALSE(b.map->isProcessing);
    EXPECT_LT(b.flow->helpDelay, GamePlayController::kHelpDelay);
}

TEST(GameFlow, HintsSwitchedOffDoNotCount) {
    FlowBoard b;
    b.flow->isTurnHelp = false;
    // Longer than the seven seconds a hint needs, so a timer that ran at all would show here.
    b.Run(8.f);
    EXPECT_FLOAT_EQ(b.flow->helpDelay, GamePlayController::kHelpDelay);
}

// The counter nests: two effects were added, so one removal is not enough to resume. The phase
// opened meanwhile stays open and keeps its pending drop, and the first frame after the count
// reaches 0 runs it through to the turn's end.
TEST(GameFlow, BusyCounterSuspendsInputAndPhaseSteps) {
    FlowBoard b;
    b.flow->AddInterceptor();
    b.flow->AddInterceptor();
    OpenPhaseByClear(b);
    // A touch on a cell while suspended is not even polled.
    b.engine.input().PushDown(b.ScreenOf(b.At(0, 0)));
    b.Run(1.f);
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 0);
    EXPECT_EQ(b.input->selectedGrid, nullptr);
    EXPECT_TRUE(b.map->isProcessing);

    b.flow->RemoveInterceptor();
    b.Run(0.5f);
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 0) << "one effect is still running";
    b.flow->RemoveInterceptor();
    // One removal more than was added. If the count could go to -1, the next effect would bring it
    // only to 0 and would no longer suspend the flow.
    b.flow->RemoveInterceptor();  // never below 0
    EXPECT_EQ(b.flow->gameInterceptorCount, 0);
    b.Frame();
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 1);
    EXPECT_FALSE(b.map->isProcessing);
}

TEST(GameFlow, WaitsForTravellingPiecesBeforeTheCascadeCheck) {
    FlowBoard b;
    OpenPhaseByClear(b);
    b.map->processingGrids.push_back(b.At(1, 1));
    // Longer than a full 0.3 s wait, so only the listed cell can be what holds the check back.
    b.Run(0.5f);
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 0);
    b.map->processingGrids.clear();
    b.Frame();
    EXPECT_EQ(b.finder->Count(PT::CASCADE), 1);
}

// Nothing is owed here, since canRunFinishTurn was not set, so a single call at rest goes straight
// to the turn's end. The list and the static flag are filled beforehand because both would
// otherwise carry over into the next turn.
TEST(GameFlow, TurnEndClearsTheTurnsBookkeeping) {
    FlowBoard b;
    b.map->isProcessing = true;
    b.map->processingGrids.push_back(b.At(0, 0));
    Yogurt::convertedThisTurn = true;
    b.map->FinishProcessingPhase(true);
    EXPECT_FALSE(b.map->isProcessing);
    EXPECT_TRUE(b.map->processingGrids.empty());
    EXPECT_FALSE(Yogurt::convertedThisTurn);
    // countFFF goes up by one with each FinishProcessingPhase call shown here, including those
    // that leave the phase open; the next test reaches 2 without ending the turn.
    EXPECT_EQ(b.map->countFFF, 1);
}

// The argument tells whether the board is at rest. With false the pass runs and canRunFinishTurn
// survives; with true the pass runs and clears it, still without closing the phase. Only a later
// call at rest, with nothing owed, would end the turn and look for a move.
TEST(GameFlow, TurnEndedPassRunsForAMoveWithoutClosingThePhase) {
    FlowBoard b;
    b.map->isProcessing = true;
    b.map->canRunFinishTurn = true;
    // Lowered first, so that finding it raised below proves the pass asked for another cascade
    // check.
    b.flow->cascadeFlag = false;
    // Right after a swap's animation: the pass runs but the turn's end stays owed.
    b.map->FinishProcessingPhase(false);
    EXPECT_TRUE(b.map->canRunFinishTurn);
    EXPECT_TRUE(b.map->isProcessing);
    EXPECT_TRUE(b.flow->cascadeFlag);
    // At the first rest the pass runs again and pays what was owed.
    b.map->FinishProcessingPhase(true);
    EXPECT_FALSE(b.map->canRunFinishTurn);
    EXPECT_TRUE(b.map->isProcessing);
    EXPECT_EQ(b.checker->availableChecks, 0);
    EXPECT_EQ(b.map->countFFF, 2);
}

struct ReshuffleCase {
    const char* name;
    int level;
    // Counted by countFFF, from 1.
    int phaseEnd;  // which FinishProcessingPhase call of the scene ends the turn
    bool reshuffles;
};

class ReshuffleCases : public ::testing::TestWithParam<ReshuffleCase> {};

// Both checkers are told to find nothing, which is the condition for a reshuffle at the turn's
// end. Only level 4 at count 4 is exempt; the neighbouring counts 3 and 5, and count 4 on level 5,
// show that both numbers must match.
TEST_P(ReshuffleCases, BoardWithoutMovesIsReshuffledExceptAtLevelFoursScriptedTurn) {
    const ReshuffleCase& c = GetParam();
    FlowBoard b;
    Contance::NUMBER_LEVEL = c.level;
    b.map->noMoreMoveBottle =
        b.scene->root().CreateChild("bottle")->AddComponent<NoMoreMoveBottle>();
    b.checker->availableMove = false;
    b.checker2x2->availableMove = false;
    // The call raises the counter before comparing it, so it is loaded one short: for the fourth
    // end it holds 3 and becomes 4 inside the call.
    b.map->countFFF = c.phaseEnd - 1;
    b.map->FinishProcessingPhase(true);
    EXPECT_EQ(b.map->countFFF, c.phaseEnd);
    // The reshuffle suspends the flow while the bottle plays.
    EXPECT_EQ(b.flow->gameInterceptorCount, c.reshuffles ? 1 : 0);
    EXPECT_EQ(b.map->noMoreMoveBottle->animating, c.reshuffles);
}

INSTANTIATE_TEST_SUITE_P(GameFlow, ReshuffleCases,
                         ::testing::Values(ReshuffleCase{"LevelFourFourthEnd", 4, 4, false},
                                           ReshuffleCase{"LevelFourThirdEnd", 4, 3, true},
                                           ReshuffleCase{"LevelFourFifthEnd", 4, 5, true},
                                           ReshuffleCase{"OtherLevelFourthEnd", 5, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameFlow, BoardWithAMoveLeftIsNotReshuffled) {
    FlowBoard b;
    b.map->noMoreMoveBottle =
        b.scene->root().CreateChild("bottle")->AddComponent<NoMoreMoveBottle>();
    b.checker->availableMove = false;  // the square checker still finds one
    b.map->FinishProcessingPhase(true);
    EXPECT_EQ(b.flow->gameInterceptorCount, 0);
}

// The line checker is asked first and its success ends the search. The counters go from 1 and 0 to
// 2 and 1, because the second call finds no line move and has to ask the square checker.
TEST(GameFlow, AvailableMoveIsAskedOfTheSquareCheckerOnlyWhenLinesFindNone) {
    FlowBoard b;
    b.map->FinishProcessingPhase(true);
    EXPECT_EQ(b.checker->availableChecks, 1);
    EXPECT_EQ(b.checker2x2->availableChecks, 0);
    b.checker->availableMove = false;
    b.map->FinishProcessingPhase(true);
    EXPECT_EQ(b.checker->availableChecks, 2);
    EXPECT_EQ(b.checker2x2->availableChecks, 1);
}

TEST(GameFlow, BossSwapCountIsKeptWhileNoBossIsInTheScene) {
    FlowBoard b;
    ManagerGame::gameMode = ManagerGame::GameMode::BOSS_BATTLE;
    Contance::bossScripts.spawn_time_B = 3;
    // Equal to the script's spawn_time_B, so the count is not short of it; with no boss to act,
    // the call must neither reset nor advance it.
    ManagerGame::SPAW_TIME = 3;
    b.flow->BossDropBlocker();
    EXPECT_EQ(ManagerGame::SPAW_TIME, 3);
}

// Each switch replaces the whole mask instead of adding a bit: after NoTouch only the UI layer
// answers, and after YesTouch only the cells do.
TEST(GameFlow, TouchMaskSwitches) {
    FlowBoard b;
    b.flow->NoTouch();
    EXPECT_EQ(b.touch->touchInputMask, TouchLayer::Mask(TouchLayer::UI));
    b.flow->YesTouch();
    EXPECT_EQ(b.touch->touchInputMask, TouchLayer::Mask(TouchLayer::Grid));
}

TEST(GameFlow, RePlayIsRefusedWithoutTheEditorScene) {
    FlowBoard b;
    tb::log::Capture log;
    b.flow->RePlay();
    // Gives a scene change that waits for the next frame the chance to happen, so the check on the
    // active scene means something.
    b.Frame();
    EXPECT_TRUE(log.contains("ObjectEditor"));
    EXPECT_EQ(b.engine.scenes().Active(), b.scene);
}

TEST(GameFlow, StartResetsTheFlowAndTakesTheMoveLimit) {
    BoardOptions options;
    options.limit = 17;
    FlowBoard b(options);
    EXPECT_EQ(ManagerGame::MOVE, 17);
    EXPECT_TRUE(b.flow->isReceivingInput);
    EXPECT_TRUE(b.flow->cascadeFlag);
    EXPECT_FALSE(b.flow->dropFlag);
    EXPECT_LT(b.flow->executionDelay, 0.f);
    EXPECT_EQ(GamePlayController::gamePlayController, b.flow);
}

// The inner block destroys the board and its scene. The static pointer has to be cleared with
// them, or later code would reach a controller that no longer exists.
TEST(GameFlow, TheInstanceIsClearedWithTheScene) {
    {
        FlowBoard b;
        ASSERT_EQ(GamePlayController::gamePlayController, b.flow);
    }
    EXPECT_EQ(GamePlayController::gamePlayController, nullptr);
}

// The argument is width divided by height, so a smaller number is a taller screen: 9 / 19.5 is
// about 0.46 and gives 1.12, while 0.62 lies above 9 / 16 and gives 0.93.
TEST(GameFlow, ScreenScaleFollowsTheScreensShape) {
    EXPECT_FLOAT_EQ(GamePlayController::ScreenScale(9.f / 16.f), 1.f);
    EXPECT_FLOAT_EQ(GamePlayController::ScreenScale(9.f / 19.5f), 1.12f);  // taller: larger
    EXPECT_FLOAT_EQ(GamePlayController::ScreenScale(0.62f), 0.93f);        // wider: smaller
}

// --- the start of play ---------------------------------------------------------------------

struct EntranceCase {
    const char* name;
    ManagerGame::GameMode mode;
    int scenesBefore;  // 3 puts the board's scene at the gameplay scene's place
    // Seconds before the board starts to slide; the boss mode's is shorter.
    float wait;
    // The furthest x the board reaches past its resting place at 0. Away from the gameplay scene
    // it is 0, yet the bounce's 0.4 s still passes before play starts.
    float bounceX;
};

class EntranceCases : public ::testing::TestWithParam<EntranceCase> {};

// GoPlay shrinks the pieces to nothing and brings the board in from x = -6 to 0, and play starts
// only after the bounce. For the order mode that takes 0.5 + 0.5 + 0.4 = 1.4 s, for the boss mode
// about 1.07 s. Reaching PLAYING opens the phase, asks for a drop and enables the pause button;
// until then the phase must stay closed.
TEST_P(EntranceCases, PiecesGrowBackAndPlayStartsWhenTheBoardHasBounced) {
    const EntranceCase& c = GetParam();
    BoardOptions options;
    options.startPlaying = false;
    options.scenesBefore = c.scenesBefore;
    FlowBoard b(options);
    ManagerGame::gameMode = c.mode;
    b.map->boardNode = b.board;
    b.board->localPosition = {-6, 1, 0};
    auto* pause = b.controllers->CreateChild("pause")->AddComponent<tb::Button>();
    // Disabled beforehand, so that finding it enabled at the end proves the start of play did it.
    pause->interactable = false;
    b.map->pauseBT = pause;

    b.map->GoPlay();
    for (Tile* piece : b.pieces)
        EXPECT_EQ(piece->node().localScale, tb::Vec3(0, 0, 0));

    // Entrance: the wait, the 0.5 s slide, then a 0.2 s bounce there and back.
    const float total = c.wait + 0.5f + 0.4f;
    float maxX = -100.f;
    int frames = 0;
    while (ManagerGame::gameState != ManagerGame::GameState::PLAYING && frames < 500) {
        b.Frame();
        ++frames;
        // Sampled only once the slide is over, so the maximum belongs to the bounce.
        if (b.Now() > c.wait + 0.5f) maxX = std::max(maxX, b.board->localPosition.x);
        if (ManagerGame::gameState != ManagerGame::GameState::PLAYING) {
            EXPECT_FALSE(b.map->isProcessing);
        }
    }
    EXPECT_NEAR(frames * FlowBoard::kDt, total, 0.03);
    EXPECT_NEAR(maxX, c.bounceX, 0.02);
    EXPECT_NEAR(b.board->localPosition.x, 0.f, 1e-4);
    EXPECT_FLOAT_EQ(b.board->localPosition.y, 1.f);
    EXPECT_TRUE(b.map->isProcessing);
    EXPECT_TRUE(b.flow->dropFlag);
    EXPECT_TRUE(pause->interactable);
    for (Tile* piece : b.pieces) {
        EXPECT_EQ(piece->node().localScale, tb::Vec3::One());
        // Compared modulo a full turn, because a piece that spins while growing may stop at a
        // multiple of 360 degrees instead of at 0.
        EXPECT_NEAR(std::fmod(piece->node().localEulerAngles.z, 360.f), 0.f, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    GameFlow, EntranceCases,
    ::testing::Values(
        EntranceCase{"OrderInGamePlayScene", ManagerGame::GameMode::ORDER_FULFILLMENT, 3, 0.5f,
                     0.3f},
        EntranceCase{"BossInGamePlayScene", ManagerGame::GameMode::BOSS_BATTLE, 3, 1.f / 6.f, 0.3f},
        EntranceCase{"OrderElsewhere", ManagerGame::GameMode::ORDER_FULFILLMENT, 0, 0.5f, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

// The entrance shrinks only swappable pieces. The neighbour, left swappable, goes to zero size in
// the same call and shows that the entrance did run.
TEST(GameFlow, EntranceLeavesObstaclesAlone) {
    BoardOptions options;
    options.startPlaying = false;
    FlowBoard b(options);
    Tile* blocker = b.pieces[0];
    blocker->isSwappable = false;  // a blocker that cannot be swapped keeps its size
    b.map->GoPlay();
    EXPECT_EQ(blocker->node().localScale, tb::Vec3::One());
    EXPECT_EQ(b.pieces[1]->node().localScale, tb::Vec3(0, 0, 0));
}

// --- board helpers -------------------------------------------------------------------------

TEST(GameFlow, GetGridAddressesCellsInBoardOrder) {
    FlowBoard b;
    struct Case {
        int column, row;
        int index;  // -1: off the board
    };
    // On this 3 by 3 board the index is row * 3 + column, so (2, 2) is 8. Column 3 of row 0 would
    // compute to 3, which is the valid cell (0, 1), so GetGrid has to check the column itself and
    // not just the resulting index.
    for (const Case& c : {Case{0, 0, 0}, Case{2, 0, 2}, Case{0, 1, 3}, Case{2, 2, 8},
                          Case{-1, 0, -1}, Case{3, 0, -1}, Case{0, 3, -1}, Case{0, -1, -1}}) {
        Grid* expected = c.index < 0 ? nullptr : b.map->gridList[static_cast<size_t>(c.index)];
        EXPECT_EQ(b.map->GetGrid(c.column, c.row), expected) << c.column << "," << c.row;
    }
}

TEST(GameFlow, HasMovingPieceSeesMovingClearingAndTransformingPieces) {
    FlowBoard b;
    EXPECT_FALSE(b.map->HasMovingPiece());
    // Each flag is raised alone and lowered again, so every one of the three has to be enough by
    // itself.
    for (bool Tile::*flag : {&Tile::isMoving, &Tile::isOnClearingProcess, &Tile::isTransforming}) {
        b.pieces[4]->*flag = true;
        EXPECT_TRUE(b.map->HasMovingPiece());
        b.pieces[4]->*flag = false;
    }
}

TEST(GameFlow, CascadeWalkFiresWaitingSpecialsThatHaveLanded) {
    FlowBoard b;
    // The walk reads cascadingTiles from the tile manager, so the test installs one of its own
    // before filling the list.
    b.map->tileManager = std::make_unique<TileManagerMatch3>(b.map, &b.engine.random());
    Tile* moving = b.pieces[0];
    Tile* clearing = b.pieces[1];
    Tile* landed = b.pieces[2];
    moving->isMoving = true;
    clearing->isOnClearingProcess = true;
    b.map->tileManager->cascadingTiles = {moving, clearing, landed};
    EXPECT_TRUE(b.map->Cascade());
    // The landed piece and the one already being cleared have left the list. The moving one stays,
    // so that a later walk can deal with it once it has come to rest.
    EXPECT_EQ(b.map->tileManager->cascadingTiles, std::vector<Tile*>{moving});
    // Only a piece still moving is left: nothing fires, nothing is found.
    EXPECT_FALSE(b.map->Cascade());
    EXPECT_EQ(b.map->tileManager->cascadingTiles.size(), 1u);
}

// --- the settle checks ---------------------------------------------------------------------

TEST(GameFlow, PaintRecoloursPlainAndBreakerPiecesWithTheirPictures) {
    FlowBoard b;
    auto* spawner = b.controllers->AddComponent<TileSpawner>();
    b.map->tileSpawner = spawner;
    // Each name carries its index, so the expected picture shows both the list and the entry used:
    // a row breaker painted yellow takes "row5" and keeps its type.
    spawner->matchObjectSprite = {"mo0", "mo1", "mo2", "mo3", "mo4", "mo5"};
    spawner->rowBreakerSprite = {"row0", "row1", "row2", "row3", "row4", "row5"};
    MapBuilding building;
    b.map->mapBuilding = &building;

    using Color = TileData::TileColor;
    using Paint = GridData::GridColorType;
    struct Case {
        TileData::TileType type;
        Color color;
        Paint paint;
        Color expectColor;
        const char* expectPicture;  // nullptr: unchanged
    };
    const Case cases[] = {
        {TileData::TileType::match_object, Color::blue, Paint::RED_GRID, Color::red, "mo4"},
        {TileData::TileType::row_breaker, Color::green, Paint::YELLOW_GRID, Color::yellow, "row5"},
        {TileData::TileType::match_object, Color::red, Paint::RED_GRID, Color::red, nullptr},
        {TileData::TileType::bee, Color::blue, Paint::RED_GRID, Color::blue, nullptr},
    };
    std::vector<Tile*> pieces;
    for (size_t i = 0; i < std::size(cases); ++i) {
        Grid* grid = b.map->gridList[i];
        grid->gridData.gridColorType = cases[i].paint;
        Tile* piece = grid->tile;
        piece->tileData = TileData(cases[i].type, cases[i].color);
        // A marker: it survives where the piece already has the paint's colour, and on the bee,
        // which paint does not affect.
        piece->mainRender->picture = "before";
        building.listColorGrid.push_back(grid);
        pieces.push_back(piece);
    }
    b.map->CheckColorGrid();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(pieces[i]->Color(), cases[i].expectColor) << i;
        EXPECT_EQ(pieces[i]->mainRender->picture,
                  cases[i].expectPicture ? cases[i].expectPicture : "before")
            << i;
    }
}

TEST(GameFlow, PaintActsFromTheSecondSettleOnAndOncePerTouch) {
    FlowBoard b;
    auto* spawner = b.controllers->AddComponent<TileSpawner>();
    b.map->tileSpawner = spawner;
    MapBuilding building;
    b.map->mapBuilding = &building;
    Grid* painted = b.At(0, 0);
    painted->gridData.gridColorType = GridData::GridColorType::PURPLE_GRID;
    building.listColorGrid.push_back(painted);
    const auto repaint = [&] {
        // Put back to blue before each settle, so that purple afterwards can only come from this
        // call.
        painted->tile->tileData.tileColor = TileData::TileColor::blue;
        b.flow->GridColorEffect();
        return painted->tile->Color() == TileData::TileColor::purple;
    };
    EXPECT_FALSE(repaint()) << "the first settle is the dealt board";
    EXPECT_TRUE(repaint());
    EXPECT_FALSE(repaint()) << "no touch since the last time";
    // The touch lands away from the painted cell, and the frame lets the input be polled. That
    // alone re-arms the paint for one more settle.
    b.engine.input().PushDown(b.ScreenOf(b.At(2, 2)));
    b.Frame();
    EXPECT_TRUE(repaint());
}

// --- scene set-up --------------------------------------------------------------------------

TEST(GameFlow, SceneStartFitsTheScreenFurnitureToATallScreen) {
    FlowBoard b;
    b.scene->camera.pixelWidth = 1080;
    b.scene->camera.pixelHeight = 2340;  // s = 1.12
    // Built outside the scene, so that the controller's fields can be filled before joining the
    // scene starts it.
    auto owned = std::make_unique<tb::Node>("Flow2");
    auto* flow = owned->AddComponent<GamePlayController>();
    flow->mapController = b.map;
    tb::Node* panel = owned->CreateChild("win");
    tb::Node* box = owned->CreateChild("moves");
    tb::Node* bar = owned->CreateChild("top");
    box->localPosition = {1, 5, 0};
    bar->localScale = {2, 1, 1};
    bar->localPosition = {0, 7, 0};
    flow->winPanel = panel;
    flow->movesBox = box;
    flow->topBar = bar;
    b.scene->root().AddChild(std::move(owned));
    b.Frame();
    EXPECT_NEAR(panel->localScale.x, 1.12f, 1e-5);
    EXPECT_NEAR(panel->localScale.y, 1.12f, 1e-5);
    EXPECT_NEAR(box->localScale.x, 1.12f, 1e-5);
    // Heights are multiplied by the scale, 5 * 1.12 = 5.6 and 7 * 1.12 = 7.84, while x positions
    // stay. The top bar also keeps its width of 2 and grows only in height.
    EXPECT_NEAR(box->localPosition.y, 5.6f, 1e-4);
    EXPECT_FLOAT_EQ(box->localPosition.x, 1.f);
    EXPECT_FLOAT_EQ(bar->localScale.x, 2.f);
    EXPECT_NEAR(bar->localScale.y, 1.12f, 1e-5);
    EXPECT_NEAR(bar->localPosition.y, 7.84f, 1e-4);
}

TEST(GameFlow, IntroductionLevelOpensLockedWithoutHints) {
    FlowBoard b;
    GamePlayController::tutorialsEnabled = true;
    Contance::NUMBER_LEVEL = GamePlayController::kOrderIntroductionLevel;
    auto owned = std::make_unique<tb::Node>("Flow2");
    auto* flow = owned->AddComponent<GamePlayController>();
    flow->mapController = b.map;
    tb::Node* introduce = owned->CreateChild("introduce");
    // Hidden first, so that its being active afterwards is the controller's doing.
    introduce->SetActive(false);
    flow->introduce = introduce;
    b.scene->root().AddChild(std::move(owned));
    EXPECT_TRUE(introduce->activeSelf());
    EXPECT_EQ(b.touch->touchInputMask, TouchLayer::Mask(TouchLayer::IgnoreRaycast));
    // Keeps the idle timer from running, so no hint appears over the introduction.
    EXPECT_FALSE(flow->isTurnHelp);
}

// With the teaching material off, the same level opens on a free board.
TEST(GameFlow, IntroductionLevelOpensFreeWithTutorialsOff) {
    FlowBoard b;
    GamePlayController::tutorialsEnabled = false;
    Contance::NUMBER_LEVEL = GamePlayController::kOrderIntroductionLevel;
    auto owned = std::make_unique<tb::Node>("Flow2");
    auto* flow = owned->AddComponent<GamePlayController>();
    flow->mapController = b.map;
    tb::Node* introduce = owned->CreateChild("introduce");
    introduce->SetActive(false);
    flow->introduce = introduce;
    // Read before the second controller joins, so the check is for an untouched mask, whatever the
    // board had set.
    const uint32_t mask = b.touch->touchInputMask;
    b.scene->root().AddChild(std::move(owned));
    // The switch is static and outlives this test, so it is turned on again for those that follow,
    // but only after the controller has read it on joining the scene.
    GamePlayController::tutorialsEnabled = true;
    EXPECT_FALSE(introduce->activeSelf());
    EXPECT_EQ(b.touch->touchInputMask, mask);
    EXPECT_TRUE(flow->isTurnHelp);
}
