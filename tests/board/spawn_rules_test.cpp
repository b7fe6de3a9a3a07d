// What enters the board at a spawner: forced queues, spawn tables and colour weights, level-wide
// and per spawner; and the random pickers over cells.
#include <gtest/gtest.h>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/map_utilities.h"
#include "board/tile_manager.h"
#include "pieces/tile.h"
#include "platform/random.h"

namespace {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

// The loaded level's spawn data, emptied for each test.
class SpawnRules : public ::testing::Test {
  protected:
    void SetUp() override {
        Contance::ClearLists();
        grid.SetGridPosition(GridPosition(2, 1));
        spawnerCell.SetGridPosition(GridPosition(4, 0));
    }
    void TearDown() override { Contance::ClearLists(); }

    Grid grid;         // a cell with no layer-18 entry
    Grid spawnerCell;  // the cell of the layer-18 spawner, when there is one
};

TEST_F(SpawnRules, TypeAndColourNames) {
    tb::Random random(1);
    TileManagerMatch3 manager(nullptr, &random);
    const std::vector<std::pair<std::string, TileType>> types = {
        {"hatde", TileType::hatde},
        {" candy ", TileType::candy},
        {"muff", TileType::muffin},
        {"muffs", TileType::muffin},
        {"muffins", TileType::muffin},
        {"muffin", TileType::muffin},
        {"bee", TileType::bee},
        {"coconut_1", TileType::coconut_1},
        {"coconut_2", TileType::coconut_2},
        {"ice_cube", TileType::ice_cube},
        {"row_breaker", TileType::match_object},
        {"sugar", TileType::match_object},
        {"", TileType::match_object},
        {"Bee", TileType::match_object},
    };
    for (const auto& [name, type] : types)
        EXPECT_EQ(manager.GetTileType(name), type) << name;
    const std::vector<std::pair<std::string, TileColor>> colors = {
        {"blue", TileColor::blue},     {" green", TileColor::green}, {"orange", TileColor::orange},
        {"purple", TileColor::purple}, {"red ", TileColor::red},     {"yellow", TileColor::yellow},
        {"", TileColor::blue},
    };
    for (const auto& [name, color] : colors)
        EXPECT_EQ(manager.GetTileColor(name), color) << name;
    // An unknown word takes a colour by the level's weights.
    Contance::LIST_COLOR = {{"purple", 1}};
    EXPECT_EQ(manager.GetTileColor("teal"), TileColor::purple);
    // Weights that name no colour cannot send the draw round for ever.
    Contance::LIST_COLOR = {{"pink", 1}};
    EXPECT_EQ(manager.GetTileColor("teal"), TileColor::blue);
}

TEST_F(SpawnRules, ColourWeightsSplitTheDrawsInListOrder) {
    const std::vector<P_Color> weights = {{"red", 0.5f}, {"blue", 0.5f}};
    tb::Random random(99), mirror(99);
    TileManagerMatch3 manager(nullptr, &random);
    for (int i = 0; i < 300; ++i) {
        const int r = mirror.Range(100);
        EXPECT_EQ(manager.GetTileColorFromSpawnTable(&weights),
                  r < 50 ? TileColor::red : TileColor::blue)
            << "draw " << r;
    }
    EXPECT_EQ(manager.GetTileColorFromSpawnTable(nullptr), TileColor::blue);
    const std::vector<P_Color> none;
    EXPECT_EQ(manager.GetTileColorFromSpawnTable(&none), TileColor::blue);
    const std::vector<P_Color> zero = {{"red", 0}};
    EXPECT_EQ(manager.GetTileColorFromSpawnTable(&zero), TileColor::blue);
}

TEST_F(SpawnRules, ASpawnTableEntryWinsItsShareOfDraws) {
    Contance::LIST_SPAWNTABLE = {{"bee", 0.25f, 0}};
    Contance::LIST_COLOR = {{"green", 1}};
    tb::Random random(7), mirror(7);
    TileManagerMatch3 manager(nullptr, &random);
    manager.InitData();
    int bees = 0;
    const int spawns = 4000;
    for (int i = 0; i < spawns; ++i) {
        const TileData data = manager.GetTileData(&grid);
        mirror.Range(1);  // which entry of the one-entry table
        const bool bee = mirror.Range(100) < 25;
        if (!bee) mirror.Range(100);  // the colour weight draw
        ASSERT_EQ(data.tileType, bee ? TileType::bee : TileType::match_object) << "spawn " << i;
        if (bee) {
            ++bees;
            EXPECT_EQ(data.data, 1);
        } else {
            EXPECT_EQ(data.tileColor, TileColor::green);
        }
    }
    EXPECT_NEAR(static_cast<double>(bees) / spawns, 0.25, 0.02);
}

TEST_F(SpawnRules, SpecialPiecesInASpawnTableArrivePlainAndDataIsAtLeastOne) {
    Contance::LIST_SPAWNTABLE = {{"row_breaker", 1.0f, 0}};
    tb::Random random(3);
    TileManagerMatch3 manager(nullptr, &random);
    manager.InitData();
    const TileData data = manager.GetTileData(&grid);
    EXPECT_EQ(data.tileType, TileType::match_object);
    EXPECT_EQ(data.data, 1);

    TileData muffin(TileType::match_object, TileColor::red);
    manager.GetTileDataBySpawnTable({"muffins", 1.0f, 3}, muffin, nullptr);
    EXPECT_EQ(muffin.tileType, TileType::muffin);
    EXPECT_EQ(muffin.data, 3);
    EXPECT_EQ(muffin.tileColor, TileColor::red);  // a winning entry keeps the colour
}

TEST_F(SpawnRules, TheForcedQueueComesFirstInOrderThenTheTable) {
    Contance::LIST_FORCEDSPAWNQUEUE = {{"candy", "red"}, {"bee", ""}, {"match_object", "yellow"}};
    Contance::LIST_SPAWNTABLE = {{"coconut_1", 1.0f, 0}};
    tb::Random random(5);
    TileManagerMatch3 manager(nullptr, &random);
    manager.InitData();
    const std::vector<std::pair<TileType, TileColor>> expected = {
        {TileType::candy, TileColor::red},           {TileType::bee, TileColor::blue},
        {TileType::match_object, TileColor::yellow}, {TileType::coconut_1, TileColor::blue},
        {TileType::coconut_1, TileColor::blue},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        const TileData data = manager.GetTileData(&grid);
        EXPECT_EQ(data.tileType, expected[i].first) << "spawn " << i;
        EXPECT_EQ(data.tileColor, expected[i].second) << "spawn " << i;
    }
    // The level's own record is left whole.
    EXPECT_EQ(Contance::LIST_FORCEDSPAWNQUEUE.size(), 3u);
}

TEST_F(SpawnRules, ASpawnersOwnRulesComeBeforeTheLevels) {
    P_Object_18 spawner;
    spawner.row = 4;
    spawner.column = 0;
    spawner.type = "spawner";
    spawner.listForcedSpawn = std::vector<P_ForcedSpawnQueue>{{"hatde", ""}, {"ice_cube", ""}};
    spawner.listSpawnTable = std::vector<P_SpawnTable>{{"bee", 1.0f, 2}};
    spawner.listColor = std::vector<P_Color>{{"orange", 1}};
    Contance::LIST_OBJECT_18 = {spawner};
    Contance::LIST_FORCEDSPAWNQUEUE = {{"candy", "purple"}};
    Contance::LIST_COLOR = {{"red", 1}};
    tb::Random random(11);
    TileManagerMatch3 manager(nullptr, &random);
    manager.InitData();

    // Its own queue first; what it hands out is gone for the rest of the level.
    EXPECT_EQ(manager.GetTileData(&spawnerCell).tileType, TileType::hatde);
    EXPECT_EQ(manager.GetTileData(&spawnerCell).tileType, TileType::ice_cube);
    EXPECT_TRUE(Contance::LIST_OBJECT_18[0].listForcedSpawn->empty());
    // Then the level's queue, then its own table (a bee with the entry's data).
    const TileData queued = manager.GetTileData(&spawnerCell);
    EXPECT_EQ(queued.tileType, TileType::candy);
    EXPECT_EQ(queued.tileColor, TileColor::purple);
    const TileData tabled = manager.GetTileData(&spawnerCell);
    EXPECT_EQ(tabled.tileType, TileType::bee);
    EXPECT_EQ(tabled.data, 2);

    // A spawner with only colours of its own gives plain pieces of those colours; a cell that
    // is not a spawner uses the level's.
    Contance::LIST_OBJECT_18[0].listSpawnTable.reset();
    const TileData coloured = manager.GetTileData(&spawnerCell);
    EXPECT_EQ(coloured.tileType, TileType::match_object);
    EXPECT_EQ(coloured.tileColor, TileColor::orange);
    EXPECT_EQ(manager.GetTileData(&grid).tileColor, TileColor::red);

    P_Object_18* found = nullptr;
    EXPECT_TRUE(manager.CheckInLayer18(&spawnerCell, found));
    EXPECT_EQ(found, &Contance::LIST_OBJECT_18[0]);
    EXPECT_FALSE(manager.CheckInLayer18(&grid, found));
    EXPECT_EQ(found, nullptr);
    spawnerCell.gridData.gridType = GridData::GridType::NULL_GRID;
    EXPECT_FALSE(manager.CheckInLayer18(&spawnerCell, found));
    EXPECT_FALSE(manager.CheckInLayer18(nullptr, found));
}

// --- random pickers --------------------------------------------------------------------

struct PickerBoard {
    // Four cells: a plain red piece, a bee, a caged red piece, and a hole holding a plain piece.
    PickerBoard() {
        for (int i = 0; i < 4; ++i) {
            tiles[i].tileData = TileData(TileType::match_object, TileColor::red);
            tiles[i].isHit = tiles[i].isColored = tiles[i].isSwappable = true;
            grids[i].tile = &tiles[i];
            cells.push_back(&grids[i]);
        }
        tiles[1].tileData.tileType = TileType::bee;
        tiles[1].isColored = false;
        tiles[2].tileData.tileModifierType = TileData::TileModifierType::ice_cage;
        grids[3].gridData.gridType = GridData::GridType::NULL_GRID;
    }
    Grid grids[4];
    Tile tiles[4];
    std::vector<Grid*> cells;
};

TEST(MapUtilitiesPickers, PlainPiecesArePickedAndOthersPassedOver) {
    PickerBoard b;
    tb::Random random(1);
    EXPECT_EQ(
        MapUtilities::ChiLayMatchObject({b.cells[0], nullptr, b.cells[1], b.cells[2], b.cells[3]}),
        std::vector<Grid*>{b.cells[0]});
    for (int i = 0; i < 20; ++i) {
        Tile* any = MapUtilities::GetRandomTile(b.cells, random);
        EXPECT_TRUE(any == &b.tiles[0] || any == &b.tiles[2]);  // caged pieces count here
        EXPECT_EQ(MapUtilities::GetRandomTileFromList(b.cells, random), &b.tiles[0]);
    }
    EXPECT_EQ(MapUtilities::GetRandomTile({b.cells[1], b.cells[3]}, random), nullptr);
    EXPECT_EQ(MapUtilities::GetRandomTile({}, random), nullptr);
    b.tiles[0].isMoving = true;
    EXPECT_EQ(MapUtilities::GetRandomTileFromList(b.cells, random), nullptr);
}

TEST(MapUtilitiesPickers, ACellIsPickedOutsideTheExceptListAndOnlyWithAFreePiece) {
    PickerBoard b;
    tb::Random random(2);
    // Bee (not coloured), caged (not swappable) and the hole never qualify.
    b.tiles[2].isSwappable = false;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(MapUtilities::GetRandomGridFromList(b.cells, {}, random), b.cells[0]);
    EXPECT_EQ(MapUtilities::GetRandomGridFromList(b.cells, {b.cells[0]}, random), nullptr);
    b.grids[1].tile = nullptr;  // an empty cell is fine
    EXPECT_EQ(MapUtilities::GetRandomGridFromList(b.cells, {b.cells[0]}, random), b.cells[1]);
    b.tiles[0].isSpecialActivable = true;
    EXPECT_EQ(MapUtilities::GetRandomGridFromList({b.cells[0]}, {}, random), nullptr);
    EXPECT_EQ(MapUtilities::GetRandomGridFromList({}, {}, random), nullptr);
}

}  // namespace
