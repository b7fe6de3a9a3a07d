// Popsicles under the ice: where each shape lies, when it is won (all ice above it gone, checked a
// second after a clear on an ice cell), its flight to the eater, and the level's count and win.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/game_constants.h"
#include "mode_support.h"
#include "modes/popsicle_controller.h"
#include "platform/skeleton.h"

namespace {

using mode_support::Find;
using Cells = std::set<std::pair<int, int>>;  // column, row

// Nine columns and nine rows give the largest shape room: a 4x4 at column 5 fills columns 5 to 8,
// and 8 is the last index on the board.
LevelSpec NineByNine() {
    LevelSpec spec;
    spec.rows = std::vector<std::string>(9, ".........");
    spec.mode = "popsicle";
    return spec;
}

// Going through a set drops the order of gridList, so the tests compare which cells are covered
// and not how the controller lists them.
Cells CellsOf(const Popsicle& popsicle) {
    Cells cells;
    for (const Grid* grid : popsicle.gridList)
        cells.insert({grid->Column(), grid->Row()});
    return cells;
}

// Here column and row name the bottom-left cell and rows count upwards, while a level entry names
// the top-left one. The entry set_3x3 at (4, 4) is therefore Block(4, 2, 3, 3): columns 4 to 6,
// rows 2 to 4.
Cells Block(int column, int row, int width, int height) {
    Cells cells;
    for (int c = column; c < column + width; ++c)
        for (int r = row; r < row + height; ++r)
            cells.insert({c, r});
    return cells;
}

TEST(PopsicleShapes, EachShapeLiesUnderItsCellsReachingDownFromItsTopLeftCell) {
    struct Case {
        const char* data;
        int column, row;  // the entry's cell: the popsicle's top-left cell
        Cells cells;
        int anchorColumn, anchorRow;  // its bottom-left cell, which holds it
    };
    // The anchor row is the entry's row minus the height plus one: set_4x4 at row 3 gives 3 - 4 +
    // 1 = 0. An anchor of -1 marks a case with no anchor to check.
    const Case cases[] = {
        {"set_1x1", 3, 7, Block(3, 7, 1, 1), 3, 7}, {"set_2x2", 0, 8, Block(0, 7, 2, 2), 0, 7},
        {"set_3x3", 4, 4, Block(4, 2, 3, 3), 4, 2}, {"set_4x4", 5, 3, Block(5, 0, 4, 4), 5, 0},
        {"set_1x2", 5, 1, Block(5, 0, 1, 2), 5, 0}, {"set_2x1", 0, 0, Block(0, 0, 2, 1), 0, 0},
        {"set_2x4", 3, 7, Block(3, 4, 2, 4), 3, 4}, {"set_4x2", 2, 5, Block(2, 4, 4, 2), 2, 4},
        {" set_2x2 ", 8, 0, {{8, 0}}, -1, -1},  // reaching off the board: only (8, 0) is there
    };
    // All cases share one board, so popsicles pile up on it. The 4x4 and the 1x2 both anchor at
    // (5, 0), so each case must be checked right after its own creation, before a later one takes
    // the cell over.
    GameFixture game(NineByNine());
    auto* popsicles = Find<PopsicleController>(game.session());
    ASSERT_NE(popsicles, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        Popsicle* popsicle =
            popsicles->CreateNewPopsicle(P_Popsicle{c.column, c.row, c.data, "popsicle"});
        ASSERT_NE(popsicle, nullptr);
        EXPECT_EQ(CellsOf(*popsicle), c.cells);
        // The clipped 2x2 would have its bottom-left cell at (8, -1), which is off the board, so
        // only its cell list is compared.
        if (c.anchorColumn < 0) continue;
        Grid* anchor = game->GridAt(c.anchorColumn, c.anchorRow);
        EXPECT_EQ(anchor->_popsicle, popsicle);
        EXPECT_TRUE(anchor->hasPopsicle);
        EXPECT_EQ(popsicle->node().parent(), &anchor->node());

        // The picture covers exactly its cells: its centre is theirs, its size their extent.
        const tb::SpriteRenderer* picture = popsicle->Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->visible);
        tb::Vec3 middle;
        // Each cell adds its share of the mean, so an even width centres between cells: the 2x1 at
        // (0, 0) centres halfway between columns 0 and 1.
        for (const Grid* grid : popsicle->gridList)
            middle += grid->node().WorldPosition() * (1.f / popsicle->gridList.size());
        const tb::Node* shown = popsicle->picture;
        // substr(4) cuts off "set_", so "set_2x4" expects "popsicle_2x4". The entry padded with
        // spaces would break this, but it has already been skipped.
        EXPECT_EQ(picture->picture, "popsicle_" + std::string(c.data).substr(4));
        // Adding two full turns before the remainder lets a rotation of -360 count as upright too.
        EXPECT_NEAR(std::fmod(shown->WorldRotation() + 720.f, 360.f), 0.f, 1e-3) << "upright";
        EXPECT_NEAR(shown->WorldPosition().x, middle.x, 1e-4);
        EXPECT_NEAR(shown->WorldPosition().y, middle.y, 1e-4);
        // The shapes are full rectangles, so the cells in the anchor's row give the width and the
        // total divided by it the height: 4x2 has 4 cells in row 4, and 8 / 4 = 2.
        const int width = std::count_if(c.cells.begin(), c.cells.end(),
                                        [&](auto cell) { return cell.second == c.anchorRow; });
        const int height = static_cast<int>(c.cells.size()) / width;
        // Taking a corner through the node's transform makes its scale count as well as the
        // sprite's size. Twice the corner's distance from the middle is compared directly with a
        // cell count, so this relies on a cell being one world unit wide.
        const tb::Vec3 corner = shown->TransformPoint({picture->size.x / 2, picture->size.y / 2});
        EXPECT_NEAR(std::abs(corner.x - middle.x) * 2, width, 1e-4);
        EXPECT_NEAR(std::abs(corner.y - middle.y) * 2, height, 1e-4);
    }
}

TEST(PopsicleShapes, EntriesThatMakeNoPopsicle) {
    GameFixture game(NineByNine());
    auto* popsicles = Find<PopsicleController>(game.session());
    ASSERT_NE(popsicles, nullptr);
    for (const P_Popsicle& entry :
         {P_Popsicle{1, 1, "", "popsicle"}, P_Popsicle{1, 1, "set_1x1", ""},
          P_Popsicle{1, 1, "set_5x5", "popsicle"}, P_Popsicle{1, 1, "popsicle", "popsicle"}}) {
        SCOPED_TRACE(entry.data_Popsicle);
        EXPECT_EQ(popsicles->CreateNewPopsicle(entry), nullptr);
    }
    // All four entries name (1, 1), so one look after the loop shows that none of them claimed the
    // cell.
    EXPECT_EQ(game->GridAt(1, 1)->_popsicle, nullptr);
}

// A malformed word falls back to 1x1 as a whole: "set_2" does not keep its 2, nor does "set_ax2".
TEST(PopsicleShapes, SizesReadFromTheShapeWord) {
    struct Case {
        const char* data;
        int width, height;
    };
    const Case cases[] = {{"set_2x4", 2, 4}, {" set_4x2 ", 4, 2}, {"set_1x1", 1, 1},
                          {"set", 1, 1},     {"set_2", 1, 1},     {"set_ax2", 1, 1}};
    for (const Case& c : cases) {
        // Starting from 0 shows that both outputs are written even when the word cannot be read.
        int width = 0, height = 0;
        PopsicleController::GetPopsicleSize(c.data, width, height);
        EXPECT_EQ(width, c.width) << c.data;
        EXPECT_EQ(height, c.height) << c.data;
    }
}

// --- winning a popsicle ----------------------------------------------------------------------

using Ice = std::vector<std::pair<std::string, int>>;  // cell key, strength

// The popsicles arrive as ready-made JSON members for layer 4, while the ice list is turned into
// layer 8. Both use "column_row" keys, and limit is the number of moves.
LevelSpec PopsicleLevel(const std::string& popsicles, const Ice& ice, int limit = 20) {
    LevelSpec spec;
    spec.rows = mode_support::BlueLineBoard();
    spec.mode = "popsicle";
    spec.limit = limit;
    spec.colors = {"blue", "green", "red", "yellow"};
    std::string layer8;
    for (const auto& [key, strength] : ice) {
        if (!layer8.empty()) layer8 += ", ";
        layer8 += "\"" + key + "\": {\"type\": \"ice\", \"data\": " + std::to_string(strength) +
                  ", \"color\": \"white\"}";
    }
    spec.extraMembers = {"\"layers\": {\"4\": {" + popsicles + "}, \"8\": {" + layer8 + "}}"};
    return spec;
}

TEST(PopsicleWin, ItIsWonOnlyOnceTheLastIceAboveItIsGone) {
    // A two-cell popsicle under ice of strength 2 and 1.
    GameFixture game(PopsicleLevel(R"("3_3": {"type": "popsicle", "data": "set_1x2"})",
                                   {{"3_3", 2}, {"3_2", 1}}));
    auto* popsicles = Find<PopsicleController>(game.session());
    ASSERT_NE(popsicles, nullptr);
    ASSERT_EQ(popsicles->popsicleList.size(), 1u);
    Popsicle* popsicle = popsicles->popsicleList[0];
    EXPECT_EQ(popsicles->PopsiclesLeft(), 1);

    game->GridAt(3, 2)->OnTileCleared();  // its ice goes; the other cell keeps one count
    game->Wait(1.05f);
    // Waiting past the one-second check after each clear keeps the checks apart. One still pending
    // from an earlier clear could win the popsicle too soon after the last clear and upset the
    // timing below.
    EXPECT_FALSE(popsicle->collected);
    game->GridAt(3, 3)->OnTileCleared();  // 2 -> 1
    game->Wait(1.05f);
    EXPECT_FALSE(popsicle->collected);

    game->GridAt(3, 3)->OnTileCleared();  // the last ice above it
    game->Wait(0.95f);
    EXPECT_FALSE(popsicle->collected) << "looked at a second after the clear";
    game->Wait(0.1f);
    EXPECT_TRUE(popsicle->collected);
    // A won popsicle leaves the list at once but stays in the count until its flight ends, so the
    // two differ in between.
    EXPECT_TRUE(popsicles->popsicleList.empty());
    EXPECT_EQ(popsicles->PopsiclesLeft(), 1) << "counted when it reaches the eater";
    EXPECT_FALSE(Contance::GAME_WIN);

    game->Wait(0.8f);  // 1.85 s after the clear
    EXPECT_EQ(popsicles->PopsiclesLeft(), 1);
    game->Wait(0.1f);  // 1.95 s
    EXPECT_EQ(popsicles->PopsiclesLeft(), 0);
    EXPECT_EQ(popsicles->countPopsicle->text, "0");
    EXPECT_TRUE(Contance::GAME_WIN);
    EXPECT_EQ(popsicles->popsicleAnimation->CurrentAnimationName(), "win");
    EXPECT_FALSE(popsicles->item->activeSelf());
    // The eater walks off a second later.
    game->Wait(1.1f);
    EXPECT_EQ(popsicles->popsicleAnimation->CurrentAnimationName(), "walk");
    const float x = popsicles->ObjectPopsicle->WorldPosition().x;
    game->Wait(1.0f);
    EXPECT_NEAR(popsicles->ObjectPopsicle->WorldPosition().x, x - 1.f, 0.05f)
        << "one unit a second";
}

TEST(PopsicleWin, OneCheckWinsEveryUncoveredPopsicleAndOnlyThose) {
    // Two bare popsicles and one still under ice; a clear on any ice cell wins the bare ones.
    GameFixture game(PopsicleLevel(R"("0_4": {"type": "popsicle", "data": "set_1x1"},
                                      "1_4": {"type": "popsicle", "data": "set_2x1"},
                                      "4_4": {"type": "popsicle", "data": "set_1x1"})",
                                   {{"4_4", 1}, {"0_0", 2}}));
    auto* popsicles = Find<PopsicleController>(game.session());
    ASSERT_NE(popsicles, nullptr);
    ASSERT_EQ(popsicles->popsicleList.size(), 3u);
    EXPECT_EQ(popsicles->PopsiclesLeft(), 3);

    // This ice has strength 2 and lies over no popsicle, so the clear only thins it. The check it
    // starts still looks at the whole board.
    game->GridAt(0, 0)->OnTileCleared();
    game->Wait(1.05f);
    ASSERT_EQ(popsicles->popsicleList.size(), 1u);
    EXPECT_EQ(CellsOf(*popsicles->popsicleList[0]), Cells({{4, 4}}));
    // That makes 2.05 s since the clear, enough for both flights to land: 3 - 2 = 1 left.
    game->Wait(1.0f);
    EXPECT_EQ(popsicles->PopsiclesLeft(), 1);
    EXPECT_FALSE(Contance::GAME_WIN);
}

TEST(PopsicleWin, OutsideThePopsicleModeAPopsicleIsNoGoal) {
    // An order level that happens to list a popsicle: freeing it must not win the level.
    LevelSpec spec =
        PopsicleLevel(R"("0_4": {"type": "popsicle", "data": "set_1x1"})", {{"0_0", 1}});
    spec.mode = "order_fulfillment";
    GameFixture game(spec);
    auto* popsicles = Find<PopsicleController>(game.session());
    ASSERT_NE(popsicles, nullptr);
    // In popsicle mode this clear would win the bare popsicle. Here it stays in the list well
    // after the check and a flight would have ended.
    game->GridAt(0, 0)->OnTileCleared();
    game->Wait(2.5f);
    EXPECT_EQ(popsicles->popsicleList.size(), 1u);
    EXPECT_FALSE(Contance::GAME_WIN);
}

TEST(PopsicleGame, FreeingTheLastPopsicleWinsTheLevel) {
    // Swapping (1, 0) up clears row 0's blue line, and with it the ice on (0, 0).
    GameFixture game(
        PopsicleLevel(R"("0_0": {"type": "popsicle", "data": "set_1x1"})", {{"0_0", 1}}));
    ASSERT_TRUE(game.opened());
    game->Swap(1, 0, Grid::TOP);
    ASSERT_TRUE(game->RunUntilRest(30));
    EXPECT_EQ(game->GridAt(0, 0)->gridData.gridDynamicType, GridData::GridDynamicType::NORMAL_GRID);
    // The win is set when the popsicle reaches the eater, nearly two seconds after the clear, so
    // it is waited for and not expected the moment the board rests.
    ASSERT_TRUE(mode_support::RunUntil(game.session(), 5, [] { return Contance::GAME_WIN; }));
    EXPECT_EQ(Find<PopsicleController>(game.session())->PopsiclesLeft(), 0);
}

// The limit of 1 makes the swap the last move. It clears row 0, far from the ice at (4, 4), which
// would need three clears, so the level is lost with list and count untouched and the eater still
// idle.
TEST(PopsicleGame, MovesRunOutWithThePopsicleStillFrozen) {
    GameFixture game(
        PopsicleLevel(R"("4_4": {"type": "popsicle", "data": "set_1x1"})", {{"4_4", 3}}, 1));
    ASSERT_TRUE(game.opened());
    game->Swap(1, 0, Grid::TOP);
    ASSERT_TRUE(mode_support::RunUntil(game.session(), 10, [] { return Contance::GAME_LOSE; }));
    EXPECT_EQ(ManagerGame::MOVE, 0);
    EXPECT_FALSE(Contance::GAME_WIN);
    auto* popsicles = Find<PopsicleController>(game.session());
    EXPECT_EQ(popsicles->PopsiclesLeft(), 1);
    EXPECT_EQ(popsicles->popsicleList.size(), 1u);
    EXPECT_EQ(popsicles->popsicleAnimation->CurrentAnimationName(), "idle");
}

}  // namespace
