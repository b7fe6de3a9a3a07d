// Conveyor belts and portals on small boards, on the game's clock: the shapes and pictures a
// belt gets from its neighbours, the belt move that carries pieces, layers and paint one step,
// links that wrap a run round, runs that lead nowhere, and the turn that finds a line a belt made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/map_building.h"
#include "pieces/conveyor.h"
#include "pieces/drawn_board.h"

namespace {

using drawn_board::Board;
using drawn_board::Conveyor;
using drawn_board::Layer;
using drawn_board::Layers;
using Shape = ::Conveyor::ConveyorType;
using Dynamic = GridData::GridDynamicType;
using Paint = GridData::GridColorType;

struct Cell {
    int column, row;
};

// A ring of eight around the centre of a 3x3 block at the bottom left, turning clockwise (up the
// left side, right along the top, down the right side, left along the bottom).
std::vector<std::string> ClockwiseRing() {
    return {Conveyor(0, 0, "up"),    Conveyor(0, 1, "up"),   Conveyor(0, 2, "right"),
            Conveyor(1, 2, "right"), Conveyor(2, 2, "down"), Conveyor(2, 1, "down"),
            Conveyor(2, 0, "left"),  Conveyor(1, 0, "left")};
}

std::vector<std::string> CounterClockwiseRing() {
    return {Conveyor(0, 0, "right"), Conveyor(1, 0, "right"), Conveyor(2, 0, "up"),
            Conveyor(2, 1, "up"),    Conveyor(2, 2, "left"),  Conveyor(1, 2, "left"),
            Conveyor(0, 2, "down"),  Conveyor(0, 1, "down")};
}

// No match on it; swapping (4, 2) right lines up three blues in column 5. After one clockwise
// turn of the ring, the yellow at (2, 2) comes down beside the two yellows of row 1.
const std::vector<std::string> kRingBoard = {"R G Y P B R", "G O P Y Y B", "B R O G P B"};

// --- shapes ------------------------------------------------------------------------------------

TEST(ConveyorShape, CornersAndLinesFollowTheBeltsAroundThem) {
    struct Case {
        const char* name;
        std::vector<std::string> ring;
        std::vector<std::pair<Cell, Shape>> shapes;
        std::vector<std::pair<Cell, tb::Vec3>> turns;
    };
    const std::vector<Case> cases = {
        {"clockwise",
         ClockwiseRing(),
         {{{0, 0}, Shape::BOTTOM_LEFT_CORNER},
          {{0, 2}, Shape::TOP_LEFT_CORNER},
          {{2, 2}, Shape::TOP_RIGHT_CORNER},
          {{2, 0}, Shape::BOTTOM_RIGHT_CORNER},
          {{0, 1}, Shape::LINE},
          {{1, 2}, Shape::LINE},
          {{2, 1}, Shape::LINE},
          {{1, 0}, Shape::LINE}},
         // Travelling clockwise mirrors the corner picture (the mirror comes first on screen,
         // so it turns the other way round); lines turn to their direction.
         {{{0, 0}, {180, 0, 0}},
          {{0, 2}, {180, 0, 270}},
          {{2, 2}, {180, 0, 180}},
          {{2, 0}, {180, 0, 90}},
          {{0, 1}, {0, 0, 90}},
          {{1, 2}, {0, 0, 0}},
          {{2, 1}, {0, 0, 270}},
          {{1, 0}, {0, 0, 180}}}},
        {"counter-clockwise",
         CounterClockwiseRing(),
         // A belt running right with belts above and to the right, the one above running
         // down, is a bottom-left corner.
         {{{0, 0}, Shape::BOTTOM_LEFT_CORNER},
          {{2, 0}, Shape::BOTTOM_RIGHT_CORNER},
          {{2, 2}, Shape::TOP_RIGHT_CORNER},
          {{0, 2}, Shape::TOP_LEFT_CORNER}},
         {{{0, 0}, {0, 0, 90}}, {{2, 0}, {0, 0, 180}}, {{2, 2}, {0, 0, 270}}, {{0, 2}, {0, 0, 0}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board board(kRingBoard, {Layers({Layer("2", k.ring)})});
        ASSERT_TRUE(board.opened());
        for (const auto& [at, shape] : k.shapes) {
            const ::Conveyor* belt = board.GridAt(at.column, at.row)->conveyor;
            ASSERT_NE(belt, nullptr);
            EXPECT_EQ(belt->conveyorType, shape) << at.column << "_" << at.row;
            EXPECT_EQ(belt->render->picture,
                      shape == Shape::LINE ? "conveyor_line" : "conveyor_corner");
        }
        for (const auto& [at, turn] : k.turns)
            EXPECT_EQ(board.GridAt(at.column, at.row)->conveyor->node().localEulerAngles, turn)
                << at.column << "_" << at.row;
        EXPECT_EQ(board.GridAt(1, 1)->conveyor, nullptr);
    }
}

TEST(ConveyorShape, ABeltWithoutOneAboveIsALineUnlessItTurnsDown) {
    // A lone pair: (0,0) right into (1,0), which runs up into nothing.
    Board board(kRingBoard,
                {Layers({Layer("2", {Conveyor(0, 0, "right"), Conveyor(1, 0, "up"),
                                     Conveyor(1, 1, "left"), Conveyor(0, 1, "down")})})});
    ASSERT_TRUE(board.opened());
    EXPECT_EQ(board.GridAt(1, 0)->GetConveyorType(), Shape::BOTTOM_RIGHT_CORNER);
    EXPECT_EQ(board.GridAt(0, 1)->GetConveyorType(), Shape::TOP_LEFT_CORNER);
    EXPECT_EQ(board.GridAt(3, 0)->GetConveyorType(), Shape::NONE);
}

// --- the belt move -----------------------------------------------------------------------------

TEST(BeltMove, ARingShiftsPiecesLayersAndPaintOneCellAndLeavesTheCentre) {
    Board board(
        kRingBoard,
        {Layers({Layer("2", ClockwiseRing()),
                 Layer("8", {drawn_board::Cell(0, 0, R"({"type": "ice", "data": 2})")}),
                 Layer("12", {drawn_board::Cell(0, 1, R"({"type": "honey"})")}),
                 Layer("10", {drawn_board::Cell(
                                 1, 2, R"({"type": "cracker", "data": 1, "color": "white"})")}),
                 Layer("19", {drawn_board::Cell(2, 2, R"({"color": "red"})")})})});
    ASSERT_TRUE(board.opened());
    ConveyorBeltController* belts = board.map()->conveyorBeltController;
    const std::vector<Cell> ring = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}};
    std::vector<Tile*> before;
    for (Cell c : ring)
        before.push_back(board.At(c.column, c.row));
    Tile* centre = board.At(1, 1);
    const tb::Vec3 wasAt = before[0]->node().WorldPosition();

    float time = 0;
    ASSERT_TRUE(belts->HandleConvey(time));
    EXPECT_EQ(board.busy(), 1);
    for (size_t i = 0; i < ring.size(); ++i) {
        const Cell to = ring[(i + 1) % ring.size()];
        EXPECT_EQ(board.At(to.column, to.row), before[i]) << "piece " << i;
        EXPECT_EQ(before[i]->grid, board.GridAt(to.column, to.row));
        EXPECT_TRUE(before[i]->isMoving);
    }
    EXPECT_EQ(board.At(1, 1), centre);
    // The piece starts where it was and slides onto its new cell.
    EXPECT_EQ(before[0]->node().WorldPosition(), wasAt);

    auto layer = [&](int c, int r) { return board.GridAt(c, r)->gridData.gridDynamicType; };
    EXPECT_EQ(layer(0, 1), Dynamic::ICE_GRID);
    EXPECT_EQ(board.GridAt(0, 1)->gridData.gridDynamicData, 2);
    EXPECT_EQ(board.GridAt(0, 1)->dynamicRender->picture, "layer_ice_2");
    EXPECT_EQ(layer(0, 2), Dynamic::HONEY_GRID);
    EXPECT_EQ(layer(2, 2), Dynamic::CRACKER_GRID);
    EXPECT_EQ(layer(0, 0), Dynamic::NORMAL_GRID);
    EXPECT_EQ(board.GridAt(2, 1)->gridData.gridColorType, Paint::RED_GRID);
    EXPECT_EQ(board.GridAt(2, 2)->gridData.gridColorType, Paint::NONE);
    EXPECT_EQ(board.map()->mapBuilding->listColorGrid, std::vector<Grid*>{board.GridAt(2, 1)});

    // The move holds the flow for 0.06 s; the pieces slide for 0.26 s.
    board->Wait(0.07f);
    EXPECT_EQ(board.busy(), 0);
    board->Wait(0.12f);
    EXPECT_TRUE(before[0]->isMoving);
    board->Wait(0.06f);
    for (Tile* piece : before)
        EXPECT_FALSE(piece->isMoving);
    EXPECT_EQ(board.GridAt(0, 1)->dynamicComponents->localPosition, (tb::Vec3{0, 0, 0}));
    EXPECT_EQ(before[0]->node().WorldPosition(), board.GridAt(0, 1)->node().WorldPosition());
    EXPECT_GE(time, 0.26f) << "the flow waits for the slides";
}

TEST(BeltMove, ALinkCarriesTheEndOfARunOutAndInAtTheStart) {
    // The top row runs right and its end is linked back to its start.
    Board board({"R G B Y P", "G R Y B G", "R Y B G R", "Y B G R Y", "B R B G Y"},
                {Layers({Layer("2", {Conveyor(0, 4, "right"), Conveyor(1, 4, "right"),
                                     Conveyor(2, 4, "right")})}),
                 R"("data": [)" + drawn_board::Belt(2, 4, 0, 4) + "]"});
    ASSERT_TRUE(board.opened());
    Tile* last = board.At(2, 4);
    Tile* first = board.At(0, 4);
    float time = 0;
    ASSERT_TRUE(board.map()->conveyorBeltController->HandleConvey(time));
    EXPECT_EQ(board.At(0, 4), last);
    EXPECT_EQ(board.At(1, 4), first);
    const tb::Node* holder = board.GridAt(0, 4)->dynamicComponents;
    // On past the end of the run (from two cells right of the start to three) in 0.14 s...
    EXPECT_NEAR(holder->localPosition.x, 2.f, 1e-4);
    board->Wait(0.1f);
    EXPECT_GT(holder->localPosition.x, 2.5f);
    EXPECT_LE(holder->localPosition.x, 3.f);
    // ... then in from one cell before the start in 0.09 s.
    board->Wait(0.07f);
    EXPECT_LT(holder->localPosition.x, 0.f);
    EXPECT_GT(holder->localPosition.x, -1.f);
    EXPECT_TRUE(last->isMoving);
    board->Wait(0.07f);
    EXPECT_EQ(holder->localPosition, (tb::Vec3{0, 0, 0}));
    EXPECT_FALSE(last->isMoving);
}

TEST(BeltMove, WithoutBeltsNothingMovesAndTheFlowIsNotHeld) {
    Board board(kRingBoard);
    ASSERT_TRUE(board.opened());
    float time = -1;
    EXPECT_FALSE(board.map()->conveyorBeltController->HandleConvey(time));
    EXPECT_EQ(time, 0.f);
    EXPECT_EQ(board.busy(), 0);
}

TEST(BeltMove, ARunThatEndsOnAPlainCellStaysStill) {
    Board board(kRingBoard,
                {Layers({Layer("2", {Conveyor(0, 2, "right"), Conveyor(1, 2, "right")})})});
    ASSERT_TRUE(board.opened());
    Tile* a = board.At(0, 2);
    Tile* b = board.At(1, 2);
    Tile* beyond = board.At(2, 2);
    float time = 0;
    board.map()->conveyorBeltController->HandleConvey(time);
    EXPECT_EQ(board.At(0, 2), a);
    EXPECT_EQ(board.At(1, 2), b);
    EXPECT_EQ(board.At(2, 2), beyond) << "nothing is dropped on the cell the run points at";
}

// --- in play -----------------------------------------------------------------------------------

TEST(BeltInPlay, ATurnMovesTheBeltsOnceAndTheLineTheyMakeGoesThatTurn) {
    Board board(kRingBoard, {Layers({Layer("2", ClockwiseRing())})});
    ASSERT_TRUE(board.opened());
    Tile* carried = board.At(0, 0);
    Tile* yellow1 = board.At(3, 1);
    Tile* yellow2 = board.At(4, 1);
    const int moves = ManagerGame::MOVE;
    board->Swap(4, 2, Grid::RIGHT);
    ASSERT_TRUE(board->RunUntilRest(20.f));
    EXPECT_EQ(ManagerGame::MOVE, moves - 1);
    EXPECT_EQ(board.At(0, 1), carried) << "one step per turn";
    // The yellow the belt brought down beside two yellows made a line, cleared in the same turn.
    EXPECT_NE(board.At(3, 1), yellow1);
    EXPECT_NE(board.At(4, 1), yellow2);
}

// --- portals -----------------------------------------------------------------------------------

TEST(PortalPairs, AnInletAndAnOutletOfOneNumberArePartners) {
    struct Case {
        const char* name;
        bool secondIsInlet;
        int secondNumber;
        bool paired;
    };
    const std::vector<Case> cases = {
        {"inlet 3 and outlet 3", false, 3, true},
        {"two inlets 3", true, 3, false},
        {"inlet 3 and outlet 4", false, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Board board(
            kRingBoard,
            {Layers({Layer("18", {drawn_board::Portal(0, 0, true, 3),
                                  drawn_board::Portal(5, 2, k.secondIsInlet, k.secondNumber)})})});
        ASSERT_TRUE(board.opened());
        const Portal* in = board.GridAt(0, 0)->portal;
        const Portal* out = board.GridAt(5, 2)->portal;
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(in->portalMatched, k.paired ? out : nullptr);
        EXPECT_EQ(out->portalMatched, k.paired ? in : nullptr);
        EXPECT_EQ(in->render->picture, "portal_inlet");
        // An inlet sits low in its cell, an outlet high.
        EXPECT_FLOAT_EQ(in->node().Find("render")->localPosition.y, -0.36f);
        EXPECT_FLOAT_EQ(in->node().localPosition.y, 0.3f);
    }
}

}  // namespace
