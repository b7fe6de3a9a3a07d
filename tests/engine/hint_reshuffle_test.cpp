// The idle hint's sway and the reshuffle of a board without moves, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/match_board.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace matchtest {
namespace {

void ExpectNear(tb::Vec3 actual, tb::Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// --- hint ------------------------------------------------------------------------------------

TEST(HintTest, PiecesSwayATenthTowardEachOtherEveryPointFourSeconds) {
    MatchBoard board({"GB.",  //
                      "RYG"});
    Tile* first = board.PieceAt(0, 0);
    Tile* second = board.PieceAt(0, 1);  // one cell above
    const tb::Vec3 p1 = first->node().WorldPosition();
    const tb::Vec3 p2 = second->node().WorldPosition();
    board.map->SetHelpGrid(board.At(0, 0), board.At(0, 1));
    board.map->ShowHelp();

    ExpectNear(board.map->moveForwardTileHelp1, Lerp(p1, p2, 0.1f), "first target");
    ExpectNear(board.map->moveForwardTileHelp2, Lerp(p2, p1, 0.1f), "second target");
    ASSERT_NE(board.map->helpTile1ID, 0u);
    ASSERT_NE(board.map->helpTile2ID, 0u);

    board.Run(0.2f);
    EXPECT_GT(first->node().WorldPosition().y, p1.y);
    EXPECT_LT(first->node().WorldPosition().y, p1.y + 0.1f);
    board.Run(0.2f);
    ExpectNear(first->node().WorldPosition(), Lerp(p1, p2, 0.1f), "there after 0.4 s");
    ExpectNear(second->node().WorldPosition(), Lerp(p2, p1, 0.1f), "there after 0.4 s");
    board.Run(0.4f);
    ExpectNear(first->node().WorldPosition(), p1, "back after 0.8 s");
    ExpectNear(second->node().WorldPosition(), p2, "back after 0.8 s");
    board.Run(4.0f);
    ExpectNear(first->node().WorldPosition(), p1, "still swaying after ten plays");
    board.Run(0.4f);
    ExpectNear(first->node().WorldPosition(), Lerp(p1, p2, 0.1f), "and again");

    // Hiding stops both tweens, puts the pieces back on their cells and forgets the pair.
    const uint64_t id1 = board.map->helpTile1ID;
    const uint64_t id2 = board.map->helpTile2ID;
    board.map->HideHelp();
    EXPECT_FALSE(board.engine.tweens().IsAlive(id1));
    EXPECT_FALSE(board.engine.tweens().IsAlive(id2));
    EXPECT_EQ(board.map->helpTile1ID, 0u);
    EXPECT_EQ(board.map->helpTile2ID, 0u);
    EXPECT_EQ(board.map->helpTile1, nullptr);
    EXPECT_EQ(board.map->helpTile2, nullptr);
    board.Run(0.2f);
    ExpectNear(first->node().WorldPosition(), p1, "settled on its cell");
    ExpectNear(second->node().WorldPosition(), p2, "settled on its cell");

    // Without a recorded pair there is nothing to show.
    const int live = board.engine.tweens().LiveCount();
    board.map->ShowHelp();
    EXPECT_EQ(board.engine.tweens().LiveCount(), live);
}

TEST(HintTest, NothingShownWhenAPieceHasLeftItsCell) {
    MatchBoard board({"GB",  //
                      "RY"});
    board.map->SetHelpGrid(board.At(0, 0), board.At(1, 0));
    board.PieceAt(1, 0)->grid = nullptr;
    const int live = board.engine.tweens().LiveCount();
    board.map->ShowHelp();
    EXPECT_EQ(board.engine.tweens().LiveCount(), live);
    EXPECT_EQ(board.map->helpTile1ID, 0u);
}

// --- reshuffle -------------------------------------------------------------------------------

// The bottle as the scene lays it out: a base with its middle, cap and rest parts and the
// mouth and bottom points, and the two places it moves between.
struct Bottle {
    explicit Bottle(MatchBoard& board) {
        tb::Node* root = board.scene->root().CreateChild("bottle");
        bottle = root->AddComponent<NoMoreMoveBottle>();
        tb::Node* base = root->CreateChild("base");
        bottle->bottleBase = base;
        bottle->midleBottle = base->CreateChild("middle");
        bottle->bottleCap = base->CreateChild("cap");
        bottle->bottleRest = base->CreateChild("rest");
        bottle->topPoint = base->CreateChild("top");
        bottle->topPoint->localPosition = {0, 1.5f, 0};
        bottle->bottomPoint = base->CreateChild("bottom");
        bottle->bottomPoint->localPosition = {0, -1, 0};
        bottle->originPoint = root->CreateChild("origin");
        bottle->originPoint->localPosition = {12, 2, 0};
        bottle->showupPoint = root->CreateChild("showup");
        bottle->showupPoint->localPosition = {8, 2, 0};
        base->localPosition = bottle->originPoint->localPosition;
        bottle->tileLayerName = 30;
        bottle->effectLayerName = 50;
        board.map->noMoreMoveBottle = bottle;
        board.Frame();
    }
    NoMoreMoveBottle* bottle = nullptr;
};

// Each bottle step returns its own duration at once and animates after its delay.
TEST(BottleTest, StepsAnimateAfterTheirDelayAndReportTheirDurations) {
    MatchBoard board({"BG"});
    Bottle parts(board);
    NoMoreMoveBottle& bottle = *parts.bottle;
    tb::Node& base = *bottle.bottleBase;
    tb::Node& cap = *bottle.bottleCap;
    bottle.changeLayerToTileTime = 0.1f;
    bottle.changeLayerToEffectTime = 0.3f;
    const tb::Vec3 origin = bottle.originPoint->WorldPosition();
    const tb::Vec3 showup = bottle.showupPoint->WorldPosition();

    EXPECT_FLOAT_EQ(bottle.ShowBottle(0.f), 0.5f);
    EXPECT_TRUE(bottle.animating);
    board.Run(0.5f);
    ExpectNear(base.WorldPosition(), showup, "shown");
    EXPECT_NE(bottle.midleBottle->sortingLayer, bottle.tileLayerName);
    board.Run(0.1f);
    EXPECT_EQ(bottle.midleBottle->sortingLayer, bottle.tileLayerName);

    // The cap swings aside and turns, then comes back.
    EXPECT_FLOAT_EQ(bottle.OpenCap(0.1f), 0.2f);
    board.Run(0.09f);
    ExpectNear(cap.localPosition, {0, 0, 0}, "not yet open");
    board.Run(0.21f);
    ExpectNear(cap.localPosition, {1.5f, 0.5f, 0}, "open");
    EXPECT_NEAR(cap.localEulerAngles.z, -60.f, 1e-3f);
    EXPECT_FLOAT_EQ(bottle.CloseCap(0.f), 0.2f);
    board.Run(0.2f);
    ExpectNear(cap.localPosition, {0, 0, 0}, "closed");
    EXPECT_NEAR(cap.localEulerAngles.z, 0.f, 1e-3f);

    // A piece flies 0.15 s per unit of distance to the bottle's bottom and ends there, drawn
    // inside the bottle.
    Tile* piece = board.PieceAt(1, 0);
    const tb::Vec3 bottom = bottle.bottomPoint->WorldPosition();
    const tb::Vec3 from = piece->node().WorldPosition();
    const float flight = 0.15f * std::hypot(bottom.x - from.x, bottom.y - from.y);
    EXPECT_NEAR(bottle.PutTileInBottle(piece, 0.2f), 0.2f + flight, 1e-5f);
    EXPECT_EQ(bottle.tileList, std::vector<Tile*>{piece});
    board.Run(0.2f);
    EXPECT_EQ(piece->node().Child(0)->sortingOrder, 2);
    board.Run(flight + 0.01f);
    ExpectNear(piece->node().WorldPosition(), bottom, "inside");

    // Shaking tilts the bottle and stands it up again within its second.
    EXPECT_FLOAT_EQ(bottle.ActiveSwapping(0.f), 1.0f);
    board.Run(0.2f);
    EXPECT_NEAR(base.localEulerAngles.z, -30.f, 1e-3f);
    board.Run(0.8f);
    EXPECT_NEAR(base.localEulerAngles.z, 0.f, 1e-3f);

    // Pouring out: the piece flies back through the mouth and lands on its cell.
    EXPECT_FLOAT_EQ(bottle.ReturnAllTilesToGrids(0.f), 1.0f);
    EXPECT_TRUE(bottle.tileList.empty());
    board.Run(0.3f);
    EXPECT_EQ(bottle.midleBottle->sortingLayer, bottle.effectLayerName);
    board.Run(0.9f);
    ExpectNear(piece->node().WorldPosition(), board.At(1, 0)->node().WorldPosition(), "landed");
    EXPECT_EQ(piece->node().Child(0)->sortingOrder, 0);

    EXPECT_FLOAT_EQ(bottle.HideBottle(0.f), 0.5f);
    board.Run(0.49f);
    EXPECT_TRUE(bottle.animating);
    board.Run(0.02f);
    EXPECT_FALSE(bottle.animating);
    ExpectNear(base.WorldPosition(), origin, "hidden");
}

// A piece taken while it is in the bottle (the win's firing pass does not wait for the
// reshuffle) is not poured back: the other piece lands, and under the sanitizer build nothing
// touches the destroyed one.
TEST(BottleTest, APieceTakenWhileInTheBottleIsNotPouredBack) {
    MatchBoard board({"BG"});
    Bottle parts(board);
    NoMoreMoveBottle& bottle = *parts.bottle;
    Tile* kept = board.PieceAt(0, 0);
    Tile* taken = board.PieceAt(1, 0);
    bottle.PutTileInBottle(kept, 0.f);
    bottle.PutTileInBottle(taken, 0.1f);  // taken before its own flight starts
    board.At(1, 0)->SetTile(nullptr, false);
    taken->grid = nullptr;
    taken->node().Destroy();
    board.Run(1.f);
    bottle.ReturnAllTilesToGrids(0.f);
    board.Run(1.5f);
    ExpectNear(kept->node().WorldPosition(), board.At(0, 0)->node().WorldPosition(), "landed");
    EXPECT_TRUE(bottle.tileList.empty());
}

// Thirty plain pieces of six colours, five of each, with no ready-made match.
const std::vector<std::string> kThirtyPieces = {"BGROPY",  //
                                                "ROPYBG",  //
                                                "PYBGRO",  //
                                                "BGROPY",  //
                                                "ROPYBG"};

TEST(ReshuffleTest, TimelineOnTheVirtualClock) {
    MatchBoard board(kThirtyPieces);
    Bottle bottle(board);
    constexpr float kStep = 0.005f;

    std::vector<Tile*> pieces;
    std::map<Tile*, tb::Vec3> startPositions;
    for (Grid* grid : board.map->gridList) {
        pieces.push_back(grid->tile);
        startPositions[grid->tile] = grid->tile->node().WorldPosition();
    }
    ASSERT_EQ(pieces.size(), 30u);

    board.flow->cascadeFlag = false;
    const double called = board.Now();
    board.map->NoMoreMove();
    EXPECT_EQ(board.flow->gameInterceptorCount, 1);
    EXPECT_TRUE(bottle.bottle->animating);

    // Each piece starts its flight in the first frame it leaves its place.
    std::map<Tile*, double> flightStart;
    const auto watch = [&] {
        for (Tile* piece : pieces) {
            if (flightStart.count(piece)) continue;
            const tb::Vec3 now = piece->node().WorldPosition();
            if (Distance(now, startPositions[piece]) > 1e-5f) flightStart[piece] = board.Now();
        }
    };

    // A second request while the bottle is busy changes nothing.
    for (int i = 0; i < 100; ++i) {
        board.Frame(kStep);
        watch();
    }
    board.map->NoMoreMove();
    EXPECT_EQ(board.flow->gameInterceptorCount, 1);

    while (flightStart.size() < pieces.size() && board.Now() - called < 2.0) {
        board.Frame(kStep);
        watch();
    }
    ASSERT_EQ(flightStart.size(), pieces.size());

    // Pieces enter in board order, 0.005 s apart, starting 0.7 s after the request.
    const double first = flightStart[pieces.front()];
    EXPECT_NEAR(first - called, 0.7 + kStep, kStep + 1e-6);
    for (size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_NEAR(flightStart[pieces[k]] - first, kStep * static_cast<double>(k), 1e-6)
            << "piece " << k;
    }
    EXPECT_NEAR(flightStart[pieces.back()] - first, 0.145, 1e-6);

    // The last piece is inside when the slowest flight ends: 0.15 s per unit of distance to the
    // bottle's bottom.
    const tb::Vec3 bottom = bottle.bottle->bottomPoint->WorldPosition();
    double inside = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const tb::Vec3 p = startPositions[pieces[k]];
        const double flight = 0.15 * std::hypot(bottom.x - p.x, bottom.y - p.y);
        inside = std::max(inside, kStep * static_cast<double>(k + 1) + flight);
    }
    const double resume = called + 0.7 + inside + 3.29;

    while (board.Now() < resume - 2 * kStep)
        board.Frame(kStep);
    EXPECT_EQ(board.flow->gameInterceptorCount, 1) << "the flow stays suspended";
    EXPECT_FALSE(board.flow->cascadeFlag);
    while (board.Now() < resume + 2 * kStep)
        board.Frame(kStep);
    EXPECT_EQ(board.flow->gameInterceptorCount, 0);
    EXPECT_TRUE(board.flow->cascadeFlag);
    EXPECT_FALSE(bottle.bottle->animating);

    // Every piece is back on the board, each on the cell the re-deal gave it.
    std::vector<Tile*> after;
    for (Grid* grid : board.map->gridList) {
        ASSERT_NE(grid->tile, nullptr);
        EXPECT_EQ(grid->tile->grid, grid);
        ExpectNear(grid->tile->node().WorldPosition(), grid->node().WorldPosition(), "landed");
        after.push_back(grid->tile);
    }
    std::sort(after.begin(), after.end());
    std::sort(pieces.begin(), pieces.end());
    EXPECT_EQ(after, pieces);
    EXPECT_FALSE(board.spawner->CheckInitialMatch());

    // With the bottle idle again, the next request runs.
    board.map->NoMoreMove();
    EXPECT_EQ(board.flow->gameInterceptorCount, 1);
}

// Special pieces, blockers and caged pieces stay where they are.
TEST(ReshuffleTest, OnlyPlainPiecesTakePart) {
    MatchBoard board({"BGROP",  //
                      "ROPYB",  //
                      "PYOGR"});
    Bottle bottle(board);
    board.MakeSpecial(0, 2, TileType::row_breaker, TileColor::blue);
    board.Cage(4, 1);
    Tile* special = board.PieceAt(0, 2);
    Tile* caged = board.PieceAt(4, 1);
    board.map->NoMoreMove();
    board.Run(6.f);
    EXPECT_EQ(board.PieceAt(0, 2), special);
    EXPECT_EQ(board.PieceAt(4, 1), caged);
    EXPECT_EQ(board.flow->gameInterceptorCount, 0);
}

// The re-deal moves pieces between the cells in the model only and accepts a deal only when it
// holds no ready-made match and at least one move.
class RedealTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RedealTest, AcceptsOnlyBoardsWithoutMatchAndWithAMove) {
    // A board that must be dealt again: it holds a ready-made row.
    MatchBoard board({"GRYB",  //
                      "RYBG",  //
                      "YBGR",  //
                      "BBBO"},
                     GetParam());
    ASSERT_TRUE(board.spawner->CheckInitialMatch());
    std::map<Tile*, tb::Vec3> positions;
    for (Grid* grid : board.map->gridList)
        positions[grid->tile] = grid->tile->node().WorldPosition();

    tb::log::Capture log;
    board.spawner->ResetBoard(board.map->gridList);
    EXPECT_FALSE(log.contains("No any move"));
    EXPECT_FALSE(board.spawner->CheckInitialMatch());
    for (Grid* grid : board.map->gridList) {
        ASSERT_NE(grid->tile, nullptr);
        EXPECT_EQ(grid->tile->grid, grid);
        ExpectNear(grid->tile->node().WorldPosition(), positions[grid->tile],
                   "the piece has not moved on screen");
    }
    EXPECT_EQ(positions.size(), board.map->gridList.size());
    EXPECT_NE(board.map->helpTile1, nullptr) << "the accepted deal records its hint";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RedealTest, ::testing::Values(1u, 2u, 3u, 17u, 1234u));

// A checker that counts how often the whole board is judged.
struct CountingChecker : MapConditionCheckerMatch3 {
    using MapConditionCheckerMatch3::MapConditionCheckerMatch3;
    const Grid* firstCell = nullptr;
    int deals = 0;
    bool CheckHitInGrid(Grid* grid) override {
        if (grid == firstCell) ++deals;
        return MapConditionCheckerMatch3::CheckHitInGrid(grid);
    }
};

TEST(RedealTest, GivesUpAfterTwoHundredRepeatsAndKeepsTheLastDeal) {
    MatchBoard board({"BBB"});
    auto counting = std::make_unique<CountingChecker>(board.map);
    counting->firstCell = board.At(0, 0);
    CountingChecker* checker = counting.get();
    board.map->mapConditionChecker = std::move(counting);

    tb::log::Capture log;
    board.spawner->ResetBoard(board.map->gridList);
    EXPECT_EQ(checker->deals, 1 + GameConstants::MAX_RESET);
    EXPECT_TRUE(log.contains("ZORB Debug: ResetBoard:::::::: No any move"));
    EXPECT_TRUE(board.flow->noAnyMove);
    for (Grid* grid : board.map->gridList)
        EXPECT_NE(grid->tile, nullptr);
}

}  // namespace
}  // namespace matchtest
