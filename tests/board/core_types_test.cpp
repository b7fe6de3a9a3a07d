/*
 * Pins down the small value types and constant tables that the board relies on: mode names, grid
 * positions, cell and piece data, directions and the level statics. The direction helpers are
 * checked first, and the corner and bomb tables are then measured with those same helpers, so a
 * wrong step can show up in several tests at once. ManagerGame and Contance keep their state in
 * statics shared by the whole test program, so the tests on them set what they need before
 * checking it.
 */
#include "board/game_constants.h"
#include "board/grid.h"
#include "board/grid_data.h"
#include "board/tile_data.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <utility>

namespace {

struct ModeCase {
    const char* text;
    // Set before the call, and different from the expected mode in each row except the two that
    // check an unchanged mode, so a call that does nothing is noticed.
    ManagerGame::GameMode before;
    ManagerGame::GameMode expected;
};

TEST(ManagerGame, SetGameModeParsesTrimmedExactNames) {
    using M = ManagerGame::GameMode;
    // An unknown name does not keep the old mode but falls back to ORDER_FULFILLMENT, and a name
    // in the wrong case counts as unknown.
    const ModeCase cases[] = {
        {"order_fulfillment", M::CLEAR_JUICE, M::ORDER_FULFILLMENT},
        {"boss_battle", M::ORDER_FULFILLMENT, M::BOSS_BATTLE},
        {"popsicle", M::ORDER_FULFILLMENT, M::POPSICLE},
        {"clear_juice", M::ORDER_FULFILLMENT, M::CLEAR_JUICE},
        {"  popsicle \t", M::ORDER_FULFILLMENT, M::POPSICLE},
        {"\nclear_juice\r\n", M::BOSS_BATTLE, M::CLEAR_JUICE},
        {"Popsicle", M::BOSS_BATTLE, M::ORDER_FULFILLMENT},
        {"unknown", M::POPSICLE, M::ORDER_FULFILLMENT},
        {"boss battle", M::POPSICLE, M::ORDER_FULFILLMENT},
        {"   ", M::POPSICLE, M::ORDER_FULFILLMENT},  // only blanks: no known name
        {"", M::BOSS_BATTLE, M::BOSS_BATTLE},        // empty keeps the previous mode
        {"", M::CLEAR_JUICE, M::CLEAR_JUICE},
    };
    for (const ModeCase& c : cases) {
        ManagerGame::gameMode = c.before;
        ManagerGame::SetGameMode(c.text);
        EXPECT_EQ(ManagerGame::gameMode, c.expected) << '"' << c.text << '"';
    }
    ManagerGame::gameMode = M::ORDER_FULFILLMENT;
}

TEST(GridPosition, RefusesNegativeValuesAndLogs) {
    tb::log::Capture capture;
    // The refused row falls back to 0, while the valid column is still taken; one line is logged
    // for the one bad value.
    GridPosition built(-1, 4);
    EXPECT_EQ(built.Row(), 0);
    EXPECT_EQ(built.Column(), 4);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "ZORB Debug: Value is not valid");

    capture.clear();
    GridPosition position(3, 5);
    // A setter refuses by keeping the old value, and each refusal logs its own line, hence two.
    position.SetRow(-7);
    position.SetColumn(-1);
    EXPECT_EQ(position, GridPosition(3, 5));  // previous values kept
    EXPECT_EQ(capture.lines().size(), 2u);

    capture.clear();
    position.SetRow(0);
    position.SetColumn(8);
    EXPECT_EQ(position, GridPosition(0, 8));
    EXPECT_TRUE(capture.lines().empty());
}

TEST(GridData, SetGridDataSetsAllFiveFields) {
    GridData data;
    EXPECT_EQ(data.gridColorType, GridData::GridColorType::NONE);
    data.SetGridData(GridData::GridType::NULL_GRID, GridData::GridStaticType::PORTAL_GRID,
                     GridData::GridDynamicType::ICE_CRACKER_GRID, GridData::GRID_DYNAMIC_DATA_3X,
                     GridData::GridColorType::RED_GRID);
    EXPECT_EQ(data.gridType, GridData::GridType::NULL_GRID);
    EXPECT_EQ(data.gridStaticType, GridData::GridStaticType::PORTAL_GRID);
    EXPECT_EQ(data.gridDynamicType, GridData::GridDynamicType::ICE_CRACKER_GRID);
    EXPECT_EQ(data.gridDynamicData, 3);
    EXPECT_EQ(data.gridColorType, GridData::GridColorType::RED_GRID);
}

TEST(GridData, ColourLayersMatchTileColoursByValue) {
    // The two enums must list the colours in the same order from 0 to MAX_COLOR - 1, so that a
    // number means the same colour in both. Inserting a colour in only one of them fails here.
    for (int c = 0; c < GameConstants::MAX_COLOR; ++c) {
        const auto tile = TileColorName(static_cast<TileData::TileColor>(c));
        const auto grid = GridColorTypeName(static_cast<GridData::GridColorType>(c));
        // "red" and "RED_GRID" are the same colour.
        std::string upper(tile);
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(std::string(grid), upper + "_GRID");
    }
}

TEST(Direction, OppositesPairUpAndStayInRange) {
    const std::pair<Grid::Direction, Grid::Direction> pairs[] = {
        {Grid::BOTTOM_LEFT, Grid::TOP_RIGHT}, {Grid::BOTTOM, Grid::TOP},
        {Grid::BOTTOM_RIGHT, Grid::TOP_LEFT}, {Grid::LEFT, Grid::RIGHT},
        {Grid::CENTER, Grid::CENTER},         {Grid::UNKNOWN, Grid::UNKNOWN},
    };
    // Checked both ways, so a direction cannot name an opposite that does not point back; CENTER
    // and UNKNOWN are their own opposites.
    for (auto [dir, opposite] : pairs) {
        EXPECT_EQ(Grid::GetOpposedDir(dir), opposite) << dir;
        EXPECT_EQ(Grid::GetOpposedDir(opposite), dir) << opposite;
    }
    // Whatever comes in, the result indexes a neighbour list of DIR_NUM slots.
    for (int d = -2; d < Grid::DIR_NUM + 3; ++d) {
        // The loop covers two negative values and three from DIR_NUM upwards, so even a bad cast
        // has to give a slot that can be indexed.
        const int opposite = Grid::GetOpposedDir(static_cast<Grid::Direction>(d));
        EXPECT_GE(opposite, 0) << d;
        EXPECT_LT(opposite, Grid::DIR_NUM) << d;
    }
}

TEST(Direction, StepsFollowTheKeypadAndOppositesCancel) {
    struct StepCase {
        Grid::Direction dir;
        float x, y;
    };
    const StepCase cases[] = {
        {Grid::UNKNOWN, 0, 0},       {Grid::BOTTOM_LEFT, -1, -1}, {Grid::BOTTOM, 0, -1},
        {Grid::BOTTOM_RIGHT, 1, -1}, {Grid::LEFT, -1, 0},         {Grid::CENTER, 0, 0},
        {Grid::RIGHT, 1, 0},         {Grid::TOP_LEFT, -1, 1},     {Grid::TOP, 0, 1},
        {Grid::TOP_RIGHT, 1, 1},
    };
    for (const StepCase& c : cases) {
        const tb::Vec2 step = Grid::GetMapStepWithDirection(c.dir);
        EXPECT_EQ(step, tb::Vec2(c.x, c.y)) << c.dir;
        // A step and its opposite have to add up to nothing: (-1, -1) for BOTTOM_LEFT and (1, 1)
        // for TOP_RIGHT give (0, 0).
        const tb::Vec2 back = Grid::GetMapStepWithDirection(Grid::GetOpposedDir(c.dir));
        EXPECT_EQ(step + back, tb::Vec2(0, 0)) << c.dir;
    }
}

TEST(Direction, DiagonalMovesTakeSqrt2Longer) {
    for (int d = 0; d < Grid::DIR_NUM; ++d) {
        const auto dir = static_cast<Grid::Direction>(d);
        const tb::Vec2 step = Grid::GetMapStepWithDirection(dir);
        // Diagonal means movement on both axes, a distance of the square root of 1 + 1, about
        // 1.414. CENTER and UNKNOWN do not move and so keep the factor 1.
        const bool diagonal = step.x != 0 && step.y != 0;
        EXPECT_FLOAT_EQ(Grid::GetDropTimeModifierWithDirection(dir), diagonal ? 1.4142135f : 1.0f)
            << d;
    }
}

// The offsets of `dirs` from a cell, plus the cell itself.
std::set<std::pair<float, float>> Cells(const std::array<Grid::Direction, 3>& dirs) {
    // A set ignores the order of the directions and drops repeats, so two tables are equal when
    // they cover the same cells, and a table with a repeat or CENTER gives fewer than four.
    std::set<std::pair<float, float>> cells = {{0.f, 0.f}};
    for (Grid::Direction d : dirs) {
        const tb::Vec2 s = Grid::GetMapStepWithDirection(d);
        cells.insert({s.x, s.y});
    }
    return cells;
}

TEST(DirectionTables, CornersAreTheFourSquaresAroundACell) {
    std::set<std::set<std::pair<float, float>>> squares;
    for (const auto& corner : GameConstants::CORNER_ARRAY) {
        const auto cells = Cells(corner);
        ASSERT_EQ(cells.size(), 4u);
        float minX = 9, maxX = -9, minY = 9, maxY = -9;
        for (auto [x, y] : cells) {
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // Four different cells that span exactly one step each way can only be a 2x2 square.
        EXPECT_EQ(maxX - minX, 1.f);
        EXPECT_EQ(maxY - minY, 1.f);
        squares.insert(cells);
    }
    // A corner listed twice would shrink the set below four.
    EXPECT_EQ(squares.size(), 4u);
    // Corner 1 has the cell at its bottom-right, which is the square the 2x2 check looks at.
    EXPECT_EQ(Cells(GameConstants::DIRECTIONS_CORNER1),
              Cells(GameConstants::DIRECTIONS_CHECK_MATCHABLE_2X2));
    EXPECT_EQ(Cells(GameConstants::DIRECTIONS_CORNER1),
              (std::set<std::pair<float, float>>{{0, 0}, {-1, 0}, {0, 1}, {-1, 1}}));
}

TEST(DirectionTables, BombReachesTwoStraightAndOneDiagonal) {
    // The arrays run in parallel: entry i of the second is the reach along direction i of the
    // first. With unequal lengths the loop could read past the end of the shorter one.
    ASSERT_EQ(GameConstants::DIRECTIONS_TILE_CLEAR_BOMB.size(),
              GameConstants::NUMBER_TILE_CLEAR_BOMB.size());
    std::set<int> seen;
    for (std::size_t i = 0; i < GameConstants::DIRECTIONS_TILE_CLEAR_BOMB.size(); ++i) {
        const auto dir = GameConstants::DIRECTIONS_TILE_CLEAR_BOMB[i];
        seen.insert(dir);
        const bool diagonal = Grid::GetDropTimeModifierWithDirection(dir) > 1.f;
        EXPECT_EQ(GameConstants::NUMBER_TILE_CLEAR_BOMB[i], diagonal ? 1 : 2) << dir;
    }
    EXPECT_EQ(seen.size(), 8u);  // every direction but UNKNOWN and CENTER, once
}

TEST(Contance, ResetDataClearsTheLevelButNotListsOrProgress) {
    // Each value is set away from its empty state, so a field that ResetData forgets still shows
    // its old value below.
    Contance::width = 7;
    Contance::height = 8;
    Contance::SCORES = {100, 200, 300};
    Contance::SCORE = 1234;
    Contance::TITLE = "Old";
    Contance::MODE = "boss_battle";
    Contance::bossScripts.quantity_B = 3;
    Contance::bossScripts.color_B = "red";
    Contance::bossMaxHealth = 250;
    Contance::popsiclesToCollect = 2;
    Contance::LIMIT = 30;
    Contance::EPISODE = 4;
    Contance::CRACK = 9;
    Contance::NUMBER_LEVEL = 12;
    Contance::CURRENT_LEVEL = 11;
    Contance::GAME_WIN = true;
    Contance::LIST_OBJECT = {P_Object{"candy", "red", 0, "", 1, 2}};

    Contance::ResetData();

    EXPECT_EQ(Contance::width, 0);
    EXPECT_EQ(Contance::height, 0);
    EXPECT_EQ(Contance::SCORES, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(Contance::SCORE, 0);
    EXPECT_EQ(Contance::TITLE, "");
    EXPECT_EQ(Contance::MODE, "");
    EXPECT_EQ(Contance::bossScripts, P_BossScripts{});
    EXPECT_EQ(Contance::bossMaxHealth, 0.f);
    EXPECT_EQ(Contance::popsiclesToCollect, 0);
    EXPECT_EQ(Contance::LIMIT, 0);
    EXPECT_EQ(Contance::EPISODE, 0);
    EXPECT_EQ(Contance::CRACK, 0);
    // Not the reset's business.
    EXPECT_EQ(Contance::NUMBER_LEVEL, 12);
    EXPECT_EQ(Contance::CURRENT_LEVEL, 11);
    EXPECT_TRUE(Contance::GAME_WIN);
    EXPECT_EQ(Contance::LIST_OBJECT.size(), 1u);

    // The lists outlive ResetData and need this separate call.
    Contance::ClearLists();
    EXPECT_TRUE(Contance::LIST_OBJECT.empty());
    Contance::GAME_WIN = false;
}

TEST(TileData, NamesRoundTripForEveryValue) {
    // The loops run up to the count constants, so a value added to an enum is covered once its
    // constant grows; a name missing on either side breaks the round trip.
    for (int t = 0; t < TileData::TILE_TYPE_COUNT; ++t) {
        const auto type = static_cast<TileData::TileType>(t);
        EXPECT_EQ(ParseTileType(TileTypeName(type)), type) << t;
    }
    for (int m = 0; m < TileData::TILE_MODIFIER_TYPE_COUNT; ++m) {
        const auto modifier = static_cast<TileData::TileModifierType>(m);
        EXPECT_EQ(ParseTileModifierType(TileModifierTypeName(modifier)), modifier) << m;
    }
    // Honey has a name but does not parse, so its value has to lie outside this range.
    for (int c = 0; c < GameConstants::MAX_COLOR; ++c) {
        const auto color = static_cast<TileData::TileColor>(c);
        EXPECT_EQ(ParseTileColor(TileColorName(color)), color) << c;
    }
}

TEST(TileData, LevelFileNamesAndTheirExceptions) {
    using T = TileData::TileType;
    EXPECT_EQ(TileTypeName(T::match_object), "match_object");
    EXPECT_EQ(TileTypeName(T::bomb_rainbow), "bomb_rainbow");
    for (const char* alias : {"muffin", "muffins", "muff", "muffs"}) {
        EXPECT_EQ(ParseTileType(alias), T::muffin) << alias;
    }
    EXPECT_EQ(ParseTileType("Muffin"), std::nullopt);
    EXPECT_EQ(ParseTileType(""), std::nullopt);
    EXPECT_EQ(ParseTileModifierType(""), TileData::TileModifierType::none);
    // An unknown modifier gives no value, which is not the same as none: a caller can tell a
    // misspelt modifier from a piece that was given an empty one.
    EXPECT_EQ(ParseTileModifierType("watermelon_o"), std::nullopt);
    // Honey is a colour pieces can have, but a level file cannot ask for it.
    EXPECT_EQ(TileColorName(TileData::TileColor::honey), "honey");
    EXPECT_EQ(ParseTileColor("honey"), std::nullopt);
    // Group names such as random are not colours to this parser, even though levels write them in
    // the colour field.
    EXPECT_EQ(ParseTileColor("random"), std::nullopt);

    const TileData piece(T::candy, TileData::TileColor::red);
    EXPECT_EQ(piece.tileModifierType, TileData::TileModifierType::none);
    EXPECT_EQ(piece.data, 0);
}

}  // namespace
