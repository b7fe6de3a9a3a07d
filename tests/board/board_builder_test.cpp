// The board as the builder makes it from a level document: cells and their links, holes,
// layers, spawners, portals, the frame, and levels that cannot be built.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/board_harness.h"
#include "board/border_painter.h"
#include "board/game_constants.h"
#include "board/grid.h"
#include "board/map_building.h"
#include "board/tile_manager.h"
#include "engine/map_controller.h"
#include "pieces/conveyor.h"
#include "platform/log.h"

namespace {

using Dir = Grid::Direction;
using GridType = GridData::GridType;
using StaticType = GridData::GridStaticType;
using DynamicType = GridData::GridDynamicType;

// Writes one member keyed column first, then row: Cell(2, 1, kHole) gives "2_1": {"type":
// "empty"}. The value is pasted in as it is, so it has to be valid JSON already.
std::string Cell(int column, int row, const std::string& value) {
    return "\"" + std::to_string(column) + "_" + std::to_string(row) + "\": " + value;
}

// Gives an "objects" member without outer braces, so that a test can join it to other members with
// ", " before handing the text to Level. An empty list gives an empty object.
std::string Objects(const std::vector<std::string>& cells) {
    std::string out = "\"objects\": {";
    for (size_t i = 0; i < cells.size(); ++i)
        out += (i ? ", " : "") + cells[i];
    return out + "}";
}

// One numbered entry for Layers. The number is a JSON key and therefore a string; the tests below
// use "8" for ice, "10" for crackers, "12" for honey and "19" for paint.
std::string Layer(const std::string& number, const std::vector<std::string>& cells) {
    std::string out = "\"" + number + "\": {";
    for (size_t i = 0; i < cells.size(); ++i)
        out += (i ? ", " : "") + cells[i];
    return out + "}";
}

// Wraps the entries made by Layer into one "layers" member. Like Objects it adds no comma around
// itself, so callers put ", " between the two.
std::string Layers(const std::vector<std::string>& layers) {
    std::string out = "\"layers\": {";
    for (size_t i = 0; i < layers.size(); ++i)
        out += (i ? ", " : "") + layers[i];
    return out + "}";
}

// The object that makes a cell a hole, shared by the tests that shape the board.
const std::string kHole = R"({"type": "empty"})";

// --- cells and links -------------------------------------------------------------------

TEST(BoardBuilderCells, ThreeByThreeIsCentredCheckeredAndInBoardOrder) {
    BoardHarness h(Level(3, 3));
    // Checked before Build because the harness loads the level when it is constructed; a failure
    // here prints the loader's own message instead of a missing cell later.
    ASSERT_TRUE(h.building->levelLoaded) << h.building->loadError;
    h.Build();
    ASSERT_EQ(h.map->gridList.size(), 9u);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE("cell " + std::to_string(c) + "_" + std::to_string(r));
            // The list runs row by row from the bottom, so the cell at column 1, row 2 has index 2
            // * 3 + 1 = 7.
            Grid* grid = h.map->gridList[static_cast<size_t>(r * 3 + c)];
            ASSERT_NE(grid, nullptr);
            EXPECT_EQ(grid->Row(), r);
            EXPECT_EQ(grid->Column(), c);
            EXPECT_EQ(grid->node().parent(), h.container);
            // Cells are one unit apart and the board is centred on its container: columns 0, 1 and
            // 2 lie at x = -1, 0 and 1, and the rows likewise in y.
            EXPECT_EQ(grid->node().localPosition, tb::Vec3(c - 1.f, r - 1.f, 0));
            ASSERT_NE(grid->mainRender, nullptr);
            // The parity of row plus column gives the checkering: 0_0 is even and takes cell_0,
            // 1_0 is odd and takes cell_1.
            EXPECT_EQ(grid->mainRender->picture, (r + c) % 2 ? "cell_1" : "cell_0");
            EXPECT_TRUE(grid->mainRender->visible);
            // Each cell has parts of its own, not its template's.
            EXPECT_EQ(grid->mainRender, grid->node().Find("main")->sprite.get());
            ASSERT_NE(grid->dynamicComponents, nullptr);
            EXPECT_TRUE(grid->dynamicComponents->parent() == &grid->node());
        }
    }
}

TEST(BoardBuilderCells, EveryCellKnowsItsNeighboursInAllEightDirections) {
    BoardHarness h(Level(3, 3));
    h.Build();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Grid* grid = h.At(c, r);
            // The list has one slot per direction value, also for directions that lead off the
            // board, so a direction can serve as an index without a range check.
            ASSERT_EQ(grid->connectedList.size(), static_cast<size_t>(Grid::DIR_NUM));
            EXPECT_EQ(grid->GetGridInDir(Grid::UNKNOWN), nullptr);
            for (int d = 1; d < Grid::DIR_NUM; ++d) {
                const auto dir = static_cast<Dir>(d);
                const tb::Vec2 step = Grid::GetMapStepWithDirection(dir);
                const int nc = c + static_cast<int>(step.x), nr = r + static_cast<int>(step.y);
                // The expected neighbour comes from the step alone: from 2_1 a step of (1, 0)
                // reaches column 3, which is off the board, so null is expected.
                Grid* expected = (nc >= 0 && nc < 3 && nr >= 0 && nr < 3) ? h.At(nc, nr) : nullptr;
                SCOPED_TRACE("cell " + std::to_string(c) + "_" + std::to_string(r) + " dir " +
                             std::to_string(d));
                EXPECT_EQ(grid->GetGridInDir(dir), expected);
                // Links have to work both ways: the neighbour reports the same direction when
                // asked about, and its opposite direction leads back. CENTER is left out because
                // it has no other cell to come back from.
                if (expected && dir != Grid::CENTER) {
                    EXPECT_EQ(grid->GetDirOfGrid(expected), dir);
                    EXPECT_EQ(expected->GetGridInDir(Grid::GetOpposedDir(dir)), grid);
                }
            }
            // A cell counts as adjacent to itself, in direction CENTER; code that wants true
            // neighbours has to exclude the cell itself.
            EXPECT_EQ(grid->GetDirOfGrid(grid), Grid::CENTER);
            EXPECT_TRUE(grid->CheckIsAdjacent(grid));
        }
    }
    // The top row looks out of the board upwards.
    for (int c = 0; c < 3; ++c)
        for (Dir dir : {Grid::TOP, Grid::TOP_LEFT, Grid::TOP_RIGHT})
            EXPECT_EQ(h.At(c, 2)->GetGridInDir(dir), nullptr);
    // Far cells are neither adjacent nor in any direction; nothing is never adjacent.
    EXPECT_FALSE(h.At(0, 0)->CheckIsAdjacent(h.At(2, 2)));
    // Cell 2_0 is in the same row but two columns away, and a direction is given for the next cell
    // only, not for a whole line.
    EXPECT_EQ(h.At(0, 0)->GetDirOfGrid(h.At(2, 0)), Grid::UNKNOWN);
    EXPECT_FALSE(h.At(0, 0)->CheckIsAdjacent(nullptr));
    EXPECT_EQ(h.At(0, 0)->GetDirOfGrid(nullptr), Grid::UNKNOWN);
}

TEST(BoardBuilderCells, SizesOutsideOneToNineBecomeNine) {
    struct Case {
        int width, height, builtWidth, builtHeight;
    };
    // Each side is corrected by itself: 0x2 becomes 9x2 and 3x-4 becomes 3x9, so the valid side
    // keeps its value, while 12x10 becomes 9x9. Too small and too large both give 9; nothing is
    // clamped to the nearer limit.
    for (const Case& k : {Case{0, 2, 9, 2}, Case{3, -4, 3, 9}, Case{12, 10, 9, 9}}) {
        SCOPED_TRACE(std::to_string(k.width) + "x" + std::to_string(k.height));
        BoardHarness h(Level(k.width, k.height));
        h.Build();
        EXPECT_EQ(h.map->gridList.size(), static_cast<size_t>(k.builtWidth * k.builtHeight));
        // The level's size is the board's, so that row * width + column finds the cell.
        EXPECT_EQ(Contance::width, k.builtWidth);
        EXPECT_EQ(Contance::height, k.builtHeight);
        // The list ends with the top right cell. Finding the same cell by column and row shows
        // that the lookup and the list agree on the corrected width.
        Grid* last = h.map->gridList.back();
        EXPECT_EQ(last->Row(), k.builtHeight - 1);
        EXPECT_EQ(last->Column(), k.builtWidth - 1);
        EXPECT_EQ(h.At(k.builtWidth - 1, k.builtHeight - 1), last);
    }
}

TEST(BoardBuilderCells, EmptyAndInvisibleBrickMakeHolesThatNeighboursSeeThrough) {
    struct Case {
        std::string object;
        bool hole;
    };
    // The type is compared without its surrounding spaces, so " invisible_brick " still makes a
    // hole. An object that has only a colour makes one too, while an ordinary piece leaves the
    // cell playable.
    const std::vector<Case> cases = {
        {R"({"type": "empty"})", true},
        {R"({"type": " invisible_brick "})", true},
        {R"({"color": "red"})", true},  // no type at all
        {R"({"type": "match_object", "color": "red"})", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.object);
        BoardHarness h(Level(3, 3, Objects({Cell(1, 1, k.object)})));
        h.Build();
        Grid* centre = h.At(1, 1);
        EXPECT_EQ(centre->IsNull(), k.hole);
        // A hole keeps its Grid object and its place in the list; only its picture and its mask
        // are switched off.
        EXPECT_EQ(centre->mainRender->visible, !k.hole);
        EXPECT_EQ(centre->mask->activeSelf(), !k.hole);
        // -1 stands for a cell without layer strength, whether it is a hole or not.
        EXPECT_EQ(centre->gridData.gridDynamicData, -1);
        if (k.hole) {
            EXPECT_EQ(centre->tile, nullptr);
        }
        // A hole is still linked, but does not count as a neighbour.
        EXPECT_EQ(h.At(1, 0)->GetGridInDir(Grid::TOP), centre);
        // GetGridInDir returns the hole itself while HasGridInDir denies it, so code that asks for
        // a usable neighbour needs the second call.
        EXPECT_EQ(h.At(1, 0)->HasGridInDir(Grid::TOP), !k.hole);
    }
}

// --- layers ----------------------------------------------------------------------------

TEST(BoardBuilderLayers, LayersTakeTheirTypeStrengthAndPicture) {
    struct Case {
        std::string name;
        std::string layer;
        DynamicType type;
        int strength;         // expected gridDynamicData
        std::string picture;  // of the layer renderer; empty when hidden
        bool crackerOverlay;
    };
    // A strength of 0 is raised to 1 for white crackers and ice. Coloured crackers and honey keep
    // -1 whatever their data says, here 2. Spaces around "ice" are ignored, but "ices" is no match
    // and leaves the cell normal.
    const std::vector<Case> cases = {
        {"white cracker without strength",
         Layer("10", {Cell(1, 1, R"({"type": "cracker", "data": 0, "color": "white"})")}),
         DynamicType::CRACKER_GRID, 1, "layer_cracker_1", false},
        {"white cracker of 3",
         Layer("10", {Cell(1, 1, R"({"type": "cracker", "data": 3, "color": "white"})")}),
         DynamicType::CRACKER_GRID, 3, "layer_cracker_3", false},
        {"coloured cracker",
         Layer("10", {Cell(1, 1, R"({"type": "cracker", "data": 2, "color": "blue"})")}),
         DynamicType::ICE_CRACKER_GRID, -1, "", true},
        {"ice of 2", Layer("8", {Cell(1, 1, R"({"type": "ice", "data": 2})")}),
         DynamicType::ICE_GRID, 2, "layer_ice_2", false},
        {"ice without strength", Layer("8", {Cell(1, 1, R"({"type": " ice ", "data": 0})")}),
         DynamicType::ICE_GRID, 1, "layer_ice_1", false},
        {"honey", Layer("12", {Cell(1, 1, R"({"type": "honey", "data": 2})")}),
         DynamicType::HONEY_GRID, -1, "layer_honey", false},
        {"misnamed ice", Layer("8", {Cell(1, 1, R"({"type": "ices", "data": 2})")}),
         DynamicType::NORMAL_GRID, -1, "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The layered cell also holds a red piece, so the layer is tested on an occupied cell.
        BoardHarness h(Level(3, 3,
                             Objects({Cell(1, 1, R"({"type": "match_object", "color": "red"})")}) +
                                 ", " + Layers({k.layer})));
        h.Build();
        Grid* grid = h.At(1, 1);
        EXPECT_EQ(grid->gridData.gridDynamicType, k.type);
        EXPECT_EQ(grid->gridData.gridDynamicData, k.strength);
        ASSERT_NE(grid->dynamicRender, nullptr);
        // The renderer exists on cells without a visible layer too and is only hidden, which is
        // why its picture is compared just for the visible cases.
        EXPECT_EQ(grid->dynamicRender->visible, !k.picture.empty());
        if (!k.picture.empty()) {
            EXPECT_EQ(grid->dynamicRender->picture, k.picture);
        }
        tb::Node* layerNode = grid->DynamicRenderNode();
        ASSERT_NE(layerNode, nullptr);
        // Only a coloured cracker gets a child node with an overlay picture; its own layer
        // renderer stays hidden. The other layers draw with that renderer and add no child.
        EXPECT_EQ(layerNode->ChildCount(), k.crackerOverlay ? 1u : 0u);
        if (k.crackerOverlay) {
            EXPECT_EQ(layerNode->Child(0)->sprite->picture, "layer_ice_cracker");
        }
    }
}

TEST(BoardBuilderLayers, PaintIsShownSmallerAndListedOnce) {
    BoardHarness h(Level(
        3, 2,
        Layers({Layer("19", {Cell(0, 0, R"({"color": "red"})"), Cell(1, 0, R"({"color": "Red"})"),
                             Cell(2, 1, R"({"color": "purple"})")})})));
    h.Build();
    Grid* red = h.At(0, 0);
    EXPECT_EQ(red->gridData.gridColorType, GridData::GridColorType::RED_GRID);
    EXPECT_TRUE(red->staticRender->visible);
    EXPECT_EQ(red->staticRender->picture, "paint_red");
    // Paint is drawn at 0.8 of the cell in x and y; z keeps its scale of 1.
    EXPECT_EQ(red->StaticRenderNode()->localScale, tb::Vec3(0.8f, 0.8f, 1));
    // Colour names are exact.
    EXPECT_EQ(h.At(1, 0)->gridData.gridColorType, GridData::GridColorType::NONE);
    EXPECT_FALSE(h.At(1, 0)->staticRender->visible);
    EXPECT_EQ(h.At(2, 1)->staticRender->picture, "paint_purple");
    // Only cells that really took a colour are listed, in board order: the "Red" cell at 1_0 is
    // absent, so the list has two entries and not three.
    EXPECT_EQ(h.building->listColorGrid, (std::vector<Grid*>{red, h.At(2, 1)}));
    h.building->FillColorForGrids();  // a second pass adds nobody twice
    EXPECT_EQ(h.building->listColorGrid.size(), 2u);
}

TEST(BoardBuilderLayers, HolesAndCellsOffTheBoardTakeNoLayers) {
    // Cell 0_0 is a hole that is given both ice and honey, so each of those passes has to skip it.
    BoardHarness h(Level(2, 2,
                         Objects({Cell(0, 0, kHole)}) + ", " +
                             Layers({Layer("8", {Cell(0, 0, R"({"type": "ice", "data": 1})")}),
                                     Layer("12", {Cell(0, 0, R"({"type": "honey"})")})})));
    h.Build();
    EXPECT_EQ(h.At(0, 0)->gridData.gridDynamicType, DynamicType::NORMAL_GRID);
    EXPECT_FALSE(h.At(0, 0)->dynamicRender->visible);
    // The reader drops entries outside the board; entries put there anyway are skipped too.
    Contance::LIST_OBJECT_ICE.push_back(P_Object{"ice", "", 2, "", 7, 1});
    Contance::LIST_OBJECT_HONEY.push_back(P_Object{"honey", "", 0, "", 0, -1});
    Contance::LIST_OBJECT_CRACKER.push_back(P_Object{"cracker", "blue", 1, "", 1, 2});
    Contance::LIST_OBJECT_GRID_COLOR.push_back(P_Color_Grid{-1, 0, "red"});
    h.building->FillIcesForGrids();
    h.building->FillHoneyForGrids();
    h.building->FillCrackersForGrids();
    h.building->FillColorForGrids();
    // Checking all cells, not only the hole, also catches an entry that was written to a wrong
    // cell because its index was computed without a range check.
    for (Grid* grid : h.map->gridList)
        EXPECT_EQ(grid->gridData.gridDynamicType, DynamicType::NORMAL_GRID);
    EXPECT_TRUE(h.building->listColorGrid.empty());
}

// --- spawners, portals, chestnut cells, conveyors --------------------------------------

std::vector<std::pair<int, int>> Spawners(const BoardHarness& h) {
    // Reads the spawners back from the cells' static type. The pairs come in gridList order, lower
    // rows first, so the expected lists have to be written in that order as well.
    std::vector<std::pair<int, int>> found;
    for (Grid* grid : h.map->gridList)
        if (grid->gridData.gridStaticType == StaticType::SPAWNER_GRID)
            found.emplace_back(grid->Column(), grid->Row());
    return found;
}

TEST(BoardBuilderSpawners, DefaultSpawnersTopEachColumnUnlessLayer18NamesThem) {
    struct Case {
        std::string name;
        std::string members;
        std::vector<std::pair<int, int>> spawners;  // (column, row), board order
    };
    // Both portals stand in column 2, the outlet on its top cell and the inlet on its bottom cell.
    const std::string portalOnTop =
        Layer("18", {Cell(2, 2, R"({"type": "portal_outlet", "data": 1})"),
                     Cell(2, 0, R"({"type": "portal_inlet", "data": 1})")});
    // By default the topmost playable cell of each column becomes a spawner: with 0_2 a hole it is
    // 0_1, and column 1, all holes, has none. One spawner entry in layer 18 turns this default off
    // for the whole board, even when its own cell is a hole and no spawner results.
    const std::vector<Case> cases = {
        {"plain 3x3", "", {{0, 2}, {1, 2}, {2, 2}}},
        {"a hole on top moves the spawner down; an empty column has none",
         Objects({Cell(0, 2, kHole), Cell(1, 2, kHole), Cell(1, 1, kHole), Cell(1, 0, kHole)}),
         {{0, 1}, {2, 2}}},
        {"a portal on top of a column gives it no spawner",
         Layers({portalOnTop}),
         {{0, 2}, {1, 2}}},
        {"one layer-18 spawner is the only one",
         Layers({Layer("18", {Cell(1, 0, R"({"type": "spawner", "data": {"name": "empty"}})")})}),
         {{1, 0}}},
        {"a layer-18 spawner on a hole makes no spawner at all",
         Objects({Cell(1, 0, kHole)}) + ", " +
             Layers(
                 {Layer("18", {Cell(1, 0, R"({"type": "spawner", "data": {"name": "empty"}})")})}),
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoardHarness h(Level(3, 3, k.members));
        h.Build();
        EXPECT_EQ(Spawners(h), k.spawners);
    }
}

TEST(BoardBuilderPortals, InletsAndOutletsPairByNumber) {
    struct Case {
        std::string name;
        std::vector<std::string> entries;        // layer-18 cells
        std::vector<std::pair<int, int>> pairs;  // portal list indexes, partners
    };
    // The number is written without quotes, as a JSON number; it is what ties an inlet to its
    // outlet.
    auto portal = [](int c, int r, const char* type, int number) {
        return Cell(
            c, r,
            std::string(R"({"type": ")") + type + R"(", "data": )" + std::to_string(number) + "}");
    };
    // Pairing needs the same number and opposite types. In the last case indexes 0 and 3 and
    // indexes 1 and 2 belong together whether the list is read in the order written here or row by
    // row from the bottom.
    const std::vector<Case> cases = {
        {"inlet and outlet of one pair",
         {portal(0, 2, "portal_inlet", 1), portal(2, 0, "portal_outlet", 1)},
         {{0, 1}}},
        {"two inlets never pair",
         {portal(0, 2, "portal_inlet", 1), portal(2, 0, "portal_inlet", 1)},
         {}},
        {"different numbers never pair",
         {portal(0, 2, "portal_inlet", 1), portal(2, 0, "portal_outlet", 2)},
         {}},
        {"two pairs",
         {portal(0, 2, "portal_inlet", 1), portal(1, 2, "portal_inlet", 2),
          portal(0, 0, "portal_outlet", 2), portal(1, 0, "portal_outlet", 1)},
         {{0, 3}, {1, 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoardHarness h(Level(3, 3, Layers({Layer("18", k.entries)})));
        h.Build();
        const std::vector<Portal*>& portals = h.portals->portalList;
        // An assertion that stops the case, since the indexes below would read past the end of a
        // shorter list.
        ASSERT_EQ(portals.size(), k.entries.size());
        // Collects the portals that have a partner, so the loop below can require that the
        // remaining ones have none.
        std::set<size_t> paired;
        for (auto [a, b] : k.pairs) {
            // The partners point at each other, so both directions are compared; a link set on one
            // side only would fail.
            EXPECT_EQ(portals[static_cast<size_t>(a)]->portalMatched,
                      portals[static_cast<size_t>(b)]);
            EXPECT_EQ(portals[static_cast<size_t>(b)]->portalMatched,
                      portals[static_cast<size_t>(a)]);
            paired.insert(static_cast<size_t>(a));
            paired.insert(static_cast<size_t>(b));
        }
        for (size_t i = 0; i < portals.size(); ++i) {
            Portal* p = portals[i];
            if (!paired.count(i)) {
                EXPECT_EQ(p->portalMatched, nullptr) << "portal " << i;
            }
            ASSERT_NE(p->grid, nullptr);
            // Cell and portal know each other, the cell's static type says PORTAL_GRID, and the
            // portal's node hangs under the cell's static components.
            EXPECT_EQ(p->grid->portal, p);
            EXPECT_EQ(p->grid->gridData.gridStaticType, StaticType::PORTAL_GRID);
            EXPECT_EQ(p->node().parent(), p->grid->staticComponents);
            const tb::Node* picture = p->node().Find("render");
            ASSERT_NE(picture, nullptr);
            const bool inlet = p->portalType == Portal::INTLET;
            EXPECT_EQ(picture->sprite->picture, inlet ? "portal_inlet" : "portal_outlet");
            // The picture sits off the cell's centre, 0.36 below it for an inlet and 0.36 above it
            // for an outlet.
            EXPECT_FLOAT_EQ(picture->localPosition.y, inlet ? -0.36f : 0.36f);
        }
    }
}

TEST(BoardBuilderObjects, ChestnutCellsAndConveyorsAreLaidOnPlayableCells) {
    // Cell 2_2 is a hole that is given both a conveyor and a "hatde_grid" entry, and neither may
    // take effect. The first belt joins the conveyors on 1_0 and 0_0; the second leads to 2_1,
    // which has no conveyor.
    BoardHarness h(Level(
        3, 3,
        Objects({Cell(2, 2, kHole)}) + ", " +
            Layers(
                {Layer("2", {Cell(0, 0, R"({"type": "conveyor_belt", "data": " right "})"),
                             Cell(1, 0, R"({"type": "conveyor_belt", "data": "up"})"),
                             Cell(2, 2, R"({"type": "conveyor_belt", "data": "up"})"),
                             Cell(2, 0, R"({"type": "conveyor_belt", "data": ""})")}),
                 Layer("18", {Cell(0, 1, R"({"type": "hatde_grid"})"),
                              Cell(2, 2, R"({"type": "hatde_grid"})"),
                              Cell(0, 2, R"({"type": "spawner", "data": {"name": "empty"}})")})}) +
            R"(, "data": [{"type": "belt", "from_column": 1, "from_row": 0, "to_column": 0, "to_row": 0},
                          {"type": "belt", "from_column": 1, "from_row": 0, "to_column": 2, "to_row": 1}])"));
    h.Build();
    EXPECT_EQ(h.building->listHatDeGrid, std::vector<Grid*>{h.At(0, 1)});
    EXPECT_EQ(h.At(0, 1)->gridData.gridStaticType, StaticType::HATDE_GRID);
    // The exit is marked on its cell, and only there.
    EXPECT_NE(h.At(0, 1)->node().Find("hatde_grid"), nullptr);
    EXPECT_EQ(h.At(2, 2)->node().Find("hatde_grid"), nullptr);

    // Four conveyor entries leave two conveyors, since the one on the hole and the one with no
    // direction are dropped. The count is asserted before the list is indexed.
    ASSERT_EQ(h.belts->conveyorList.size(), 2u);
    EXPECT_TRUE(h.belts->hasConveyor);
    Conveyor* first = h.belts->conveyorList[0];
    Conveyor* second = h.belts->conveyorList[1];
    EXPECT_EQ(first->grid, h.At(0, 0));
    EXPECT_EQ(h.At(0, 0)->conveyor, first);
    EXPECT_TRUE(h.At(0, 0)->hasConveyor);
    // The data was " right " with spaces, so the direction is read without them.
    EXPECT_EQ(first->conveyorDirection, Conveyor::ConveyorDirection::RIGHT);
    EXPECT_EQ(second->conveyorDirection, Conveyor::ConveyorDirection::UP);
    // UP is shown by turning the conveyor's node 90 degrees about z, so the picture needs no
    // variant of its own for it.
    EXPECT_FLOAT_EQ(second->node().localEulerAngles.z, 90.f);
    EXPECT_EQ(first->node().parent(), &h.At(0, 0)->node());
    EXPECT_FALSE(h.At(2, 2)->hasConveyor);     // a hole
    EXPECT_EQ(h.At(2, 0)->conveyor, nullptr);  // no direction
    // Only the link between two conveyors is kept.
    ASSERT_EQ(h.belts->conveyorBeltList.size(), 1u);
    // The link keeps the direction of the level's entry, from 1_0 to 0_0, which is from the second
    // conveyor in the list to the first.
    EXPECT_EQ(h.belts->conveyorBeltList[0].fromConveyor, second);
    EXPECT_EQ(h.belts->conveyorBeltList[0].toConveyor, first);
}

// --- the frame -------------------------------------------------------------------------

using BT = BorderData::BorderType;

// Collects the types of a cell's frame pieces without regard to their order. A multiset keeps
// duplicates, so a piece laid twice makes the comparison fail. Children without a Border component
// are passed over.
std::multiset<BT> BorderTypes(const Grid* grid) {
    std::multiset<BT> types;
    for (const auto& child : grid->borders->children())
        if (const Border* border = child->GetComponent<Border>()) types.insert(border->borderType);
    return types;
}

TEST(BoardBuilderBorders, BoardShapeDecidesTheFramePiecesOfEachCell) {
    // The exact set of pieces one cell should carry; an empty set demands that it has none.
    struct Expect {
        int column, row;
        std::multiset<BT> types;
    };
    struct Case {
        std::string name;
        std::vector<std::string> holes;
        std::vector<Expect> cells;
    };
    // What a cell with no neighbour at all gets: four corners and four straight sides.
    const std::multiset<BT> allOuter = {BT::BORDER_CORNER_TOP_LEFT,
                                        BT::BORDER_CORNER_TOP_RIGHT,
                                        BT::BORDER_CORNER_BOTTOM_RIGHT,
                                        BT::BORDER_CORNER_BOTTOM_LEFT,
                                        BT::BORDER_TOP,
                                        BT::BORDER_RIGHT,
                                        BT::BORDER_BOTTOM,
                                        BT::BORDER_LEFT};
    // A playable cell gets a side piece towards each hole or board edge and an outer corner where
    // two such sides meet: 1_0 below the middle hole is open above and below, so it has two sides
    // and no corner. Inner corners belong to the hole, where two neighbouring sides both have
    // cells: the middle hole has four, the notch at 2_2 only the bottom left one.
    const std::vector<Case> cases = {
        {"a lone cell among holes",
         {Cell(0, 0, kHole), Cell(1, 0, kHole), Cell(2, 0, kHole), Cell(0, 1, kHole),
          Cell(2, 1, kHole), Cell(0, 2, kHole), Cell(1, 2, kHole), Cell(2, 2, kHole)},
         {{1, 1, allOuter}, {1, 0, {}}, {0, 0, {}}}},
        {"a hole in the middle of a full board",
         {Cell(1, 1, kHole)},
         {{1,
           1,
           {BT::INNER_CORNER_TOP_LEFT, BT::INNER_CORNER_TOP_RIGHT, BT::INNER_CORNER_BOTTOM_RIGHT,
            BT::INNER_CORNER_BOTTOM_LEFT}},
          {0, 0, {BT::BORDER_CORNER_BOTTOM_LEFT, BT::BORDER_BOTTOM, BT::BORDER_LEFT}},
          {1, 0, {BT::BORDER_TOP, BT::BORDER_BOTTOM}},
          {2, 1, {BT::BORDER_LEFT, BT::BORDER_RIGHT}},
          {2, 2, {BT::BORDER_CORNER_TOP_RIGHT, BT::BORDER_TOP, BT::BORDER_RIGHT}}}},
        {"a notch cut from a corner",
         {Cell(2, 2, kHole)},
         {{2, 2, {BT::INNER_CORNER_BOTTOM_LEFT}},
          {1, 2, {BT::BORDER_CORNER_TOP_RIGHT, BT::BORDER_TOP, BT::BORDER_RIGHT}},
          {2, 1, {BT::BORDER_CORNER_TOP_RIGHT, BT::BORDER_TOP, BT::BORDER_RIGHT}},
          {1, 1, {}}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BoardHarness h(Level(3, 3, Objects(k.holes)));
        h.Build();
        for (const Expect& e : k.cells) {
            SCOPED_TRACE("cell " + std::to_string(e.column) + "_" + std::to_string(e.row));
            EXPECT_EQ(BorderTypes(h.At(e.column, e.row)), e.types);
        }
    }
}

TEST(BoardBuilderBorders, EachPieceIsPlacedScaledAndOrderedByItsType) {
    struct Case {
        BT type;
        tb::Vec3 position, scale;
        int order;
        const char* picture;
    };
    // Corners keep their size and draw at order 20, above the straight sides at 19. A side is
    // stretched by 1.73 along its own length, in x for the top and in y for the left. The offsets
    // differ too: 0.28 for the outer corner, 0.26 for the inner one and 0.53 for the sides.
    const std::vector<Case> cases = {
        {BT::BORDER_CORNER_TOP_LEFT, {-0.28f, 0.28f, 0}, {1, 1, 1}, 20, "border_corner_top_left"},
        {BT::INNER_CORNER_BOTTOM_RIGHT,
         {0.26f, -0.26f, 0},
         {1, 1, 1},
         20,
         "inner_corner_bottom_right"},
        {BT::BORDER_TOP, {0, 0.53f, 0}, {1.73f, 1, 1}, 19, "border_top"},
        {BT::BORDER_LEFT, {-0.53f, 0, 0}, {1, 1.73f, 1}, 19, "border_left"},
    };
    BoardHarness h(Level(1, 1));
    h.Build();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.picture);
        // The new piece comes back as a node the test owns, attached to no cell, so each case is
        // free of what Build has already laid.
        std::unique_ptr<tb::Node> made = h.borders->CreateNewBorder();
        ASSERT_NE(made, nullptr);
        Border* border = made->GetComponent<Border>();
        // The type alone decides position, scale and order; the picture name is passed separately
        // and is not derived from the type.
        border->SetProperties(k.type, k.picture);
        EXPECT_EQ(border->borderType, k.type);
        EXPECT_EQ(made->localPosition, k.position);
        EXPECT_EQ(made->localScale, k.scale);
        EXPECT_EQ(made->sortingOrder, k.order);
        EXPECT_EQ(made->sortingLayer, SortingLayer::Border);
        // The copy draws with its own picture; the template stays untouched.
        EXPECT_EQ(border->render, made->sprite.get());
        EXPECT_EQ(made->sprite->picture, k.picture);
        EXPECT_EQ(h.borders->borderTemplate->sprite->picture, "");
    }
    // The one cell of a 1x1 board is framed all round, with the painter's pictures.
    Grid* only = h.At(0, 0);
    // Four corners and four sides, the same eight pieces as for a lone cell among holes, because
    // the board's edge counts like a hole.
    ASSERT_EQ(only->borders->ChildCount(), 8u);
    for (const auto& child : only->borders->children()) {
        const Border* border = child->GetComponent<Border>();
        // The painter's picture list is indexed by border type, so its order has to follow the
        // enum.
        EXPECT_EQ(child->sprite->picture,
                  h.borders->borderSprite[static_cast<size_t>(border->borderType)]);
    }
}

// --- levels that cannot be built -------------------------------------------------------

TEST(BoardBuilderLoading, AMissingOrRefusedLevelIsLoggedAndBuildsNothing) {
    struct Case {
        std::string name;
        std::string document;  // empty: no such resource
    };
    // Three ways to fail: no resource at all, text that does not parse, and valid JSON that lacks
    // the level array. All three have to end in the same state.
    const std::vector<Case> cases = {
        {"missing", ""},
        {"not JSON", "{ this is not json"},
        {"no level array", R"({"data": {}})"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A previous level's data must not leak into the next build.
        Contance::LIST_OBJECT = {P_Object{"match_object", "red", 0, "", 0, 0}};
        Contance::width = 5;
        // Capturing has to begin before the harness is made, because the load and its error
        // message happen in the harness's constructor.
        tb::log::Capture log;
        BoardHarness h(k.document, 9797);
        EXPECT_FALSE(h.building->levelLoaded);
        EXPECT_FALSE(h.building->loadError.empty());
        EXPECT_TRUE(log.contains("Got Errors..."));
        // The failed load still clears the object list filled above; otherwise the old red piece
        // would remain for the next build.
        EXPECT_TRUE(Contance::LIST_OBJECT.empty());
        // Start is called on purpose after the failure: it has to leave the cell list and the
        // container empty and create no tile manager.
        h.building->Start();
        EXPECT_TRUE(h.map->gridList.empty());
        EXPECT_EQ(h.map->tileManager, nullptr);
        EXPECT_EQ(h.container->ChildCount(), 0u);
    }
    {
        // The same level number with a valid document loads without error, so the failures above
        // come from the documents and not from the number.
        BoardHarness h(Level(2, 2), 9797);
        EXPECT_TRUE(h.building->levelLoaded);
        EXPECT_EQ(h.building->level, 9797);
        EXPECT_TRUE(h.building->loadError.empty());
    }
}

TEST(BoardBuilderProcessing, TheMapControllerGetsItsProcessingObjects) {
    BoardHarness h(Level(2, 2));
    // Called directly, without Build, so the objects have to come from this one call and need no
    // cells laid beforehand.
    h.building->CreateProcessingComponents();
    EXPECT_NE(h.map->tileManager, nullptr);
    EXPECT_NE(h.map->mapConditionChecker, nullptr);
    EXPECT_NE(h.map->mapConditionCheckerMatch2x2, nullptr);
    EXPECT_NE(h.map->gameInputProcessor, nullptr);
    EXPECT_NE(h.map->gameInputControl, nullptr);
}

}  // namespace
