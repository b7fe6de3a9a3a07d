// Where a cleared piece is counted, by kind of piece and game mode: the orders in the order
// mode, the boss in the boss mode, the plate in the clear-juice mode, and nothing else. Each case
// puts one piece (and maybe a layer under it) on the top row of a quiet board, clears it the way
// the game does (or, for obstacles whose own behaviour lives elsewhere, reports it through the
// effect controller's entry point that behaviour uses) and compares every counter before and
// after.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "board/game_constants.h"
#include "effects/effect_controller.h"
#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/order_support.h"
#include "pieces/tile.h"

using namespace ordertest;
using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

namespace {

// The top row's middle cell: a piece dropped in there can never make a match on this board,
// so the clear under test starts no cascade that could touch the cell again.
constexpr int kColumn = 2;
constexpr int kRow = 4;

enum class Clear {
    Execute,       // cleared through the board, as a match would
    Transform,     // turned into a red row breaker
    ReportType,    // reported by type, as the obstacle's own clear does
    ReportYogurt,  // reported as a yogurt
};

enum class Layer { None, Honey, Cracker2, Ice };

struct Route {
    const char* name;
    TileData piece;
    Layer layer;
    Clear clear;
    std::vector<GoalSpec> orders;  // the order level's goals
    std::vector<int> orderTaken;   // pieces each of them takes in the order mode
    float bossDamage;              // taken from the boss in the boss mode
    int crackers;                  // collected in the clear-juice mode
    bool otherBossTable = false;   // the boss panel shows six goals: some kinds need the other
};

// The boss's damage tables: every kind hurts by its own amount, so the damage names the kind.
const std::vector<GoalSpec> kBossTable = {
    {"match_object", "red", 5}, {"match_object", "yellow", 7}, {"honey", "", 11}, {"cow", "", 13},
    {"muffin", "", 17},         {"coconut_2", "", 19},
};
const std::vector<GoalSpec> kOtherBossTable = {
    {"match_object", "red", 5},
    {"match_object", "yellow", 7},
    {"yogurt", "", 23},
    {"hatde", "", 29},
};
constexpr int kBossHealth = 1000;

TileData Piece(TileType type, TileColor color = TileColor::green, int data = 0) {
    return TileData(type, TileData::TileModifierType::none, color, data);
}

const std::vector<Route>& Routes() {
    static const std::vector<Route> routes = {
        {"PlainRed",
         Piece(TileType::match_object, TileColor::red),
         Layer::None,
         Clear::Execute,
         {{"match_object", "red", 5}, {"candy", "any", 5}},
         {1, 0},
         5,
         0},
        {"PlainYellow",
         Piece(TileType::match_object, TileColor::yellow),
         Layer::None,
         Clear::Execute,
         {{"match_object", "red", 5}, {"match_object", "yellow", 5}},
         {0, 1},
         7,
         0},
        {"RedCandy",
         Piece(TileType::candy, TileColor::red),
         Layer::None,
         Clear::Execute,
         {{"candy", "any", 5}, {"candy", "red", 5}, {"match_object", "red", 5}},
         {1, 1, 0},
         7,
         0},
        {"BlueCandy",
         Piece(TileType::candy, TileColor::blue),
         Layer::None,
         Clear::Execute,
         {{"candy", "red", 5}, {"candy", "blue", 5}},
         {0, 1},
         7,
         0},
        {"RedRowBreaker",
         Piece(TileType::row_breaker, TileColor::red),
         Layer::None,
         Clear::Execute,
         {{"match_object", "red", 5}, {"candy", "any", 5}},
         {1, 0},
         0,
         0},
        {"RedTurnedSpecial",
         Piece(TileType::match_object, TileColor::red),
         Layer::None,
         Clear::Transform,
         {{"match_object", "red", 5}},
         {1},
         0,
         0},
        {"Chestnut",
         Piece(TileType::hatde),
         Layer::None,
         Clear::Execute,
         {{"hatde", "", 5}, {"coconut_2", "", 5}},
         {1, 0},
         29,
         0,
         true},
        {"BigCoconut",
         Piece(TileType::coconut_2),
         Layer::None,
         Clear::Execute,
         {{"coconut_2", "", 5}, {"hatde", "", 5}},
         {1, 0},
         19,
         0},
        {"Muffin",
         Piece(TileType::muffin, TileColor::green, 1),
         Layer::None,
         Clear::ReportType,
         {{"muffin", "", 5}, {"cow", "", 5}},
         {1, 0},
         17,
         0},
        {"Cow",
         Piece(TileType::cow),
         Layer::None,
         Clear::ReportType,
         {{"cow", "", 5}, {"muffin", "", 5}},
         {1, 0},
         13,
         0},
        {"Yogurt",
         Piece(TileType::yogurt, TileColor::green, 1),
         Layer::None,
         Clear::ReportYogurt,
         {{"yogurt", "", 5}, {"match_object", "purple", 5}},
         {1, 0},
         23,
         0,
         true},
        {"MuffinWornOut",
         Piece(TileType::muffin, TileColor::green, 1),
         Layer::None,
         Clear::Execute,
         {{"muffin", "", 5}, {"cow", "", 5}},
         {1, 0},
         17,
         0},
        {"CowReached",
         Piece(TileType::cow),
         Layer::None,
         Clear::Execute,
         {{"cow", "", 5}, {"muffin", "", 5}},
         {1, 0},
         13,
         0},
        {"YogurtCleared",
         Piece(TileType::yogurt, TileColor::blue, 0),
         Layer::None,
         Clear::Execute,
         {{"yogurt", "", 5}, {"match_object", "blue", 5}},
         {1, 0},
         23,
         0,
         true},
        {"IceCubeIsNoGoal",
         Piece(TileType::ice_cube, TileColor::green, 1),
         Layer::None,
         Clear::ReportType,
         {{"match_object", "green", 5}, {"yogurt", "", 5}},
         {0, 0},
         0,
         0},
        {"GreenOnHoney",
         Piece(TileType::match_object, TileColor::green),
         Layer::Honey,
         Clear::Execute,
         {{"honey", "", 5}, {"match_object", "red", 5}},
         {1, 0},
         11,
         0},
        {"GreenOnCracker",
         Piece(TileType::match_object, TileColor::green),
         Layer::Cracker2,
         Clear::Execute,
         {{"match_object", "red", 5}, {"honey", "", 5}},
         {0, 0},
         0,
         1},
        {"GreenOnIce",
         Piece(TileType::match_object, TileColor::green),
         Layer::Ice,
         Clear::Execute,
         {{"match_object", "red", 5}, {"honey", "", 5}},
         {0, 0},
         0,
         0},
    };
    return routes;
}

const std::vector<std::string> kModes = {"order_fulfillment", "boss_battle", "popsicle",
                                         "clear_juice"};

std::string LayerMember(Layer layer) {
    const std::string cell = "\"" + std::to_string(kColumn) + "_" + std::to_string(kRow) + "\"";
    switch (layer) {
        case Layer::Honey:
            return "\"layers\": {\"12\": {" + cell +
                   ": {\"type\": \"honey\", \"data\": 1, \"color\": \"\"}}}";
        case Layer::Cracker2:
            return "\"layers\": {\"10\": {" + cell +
                   ": {\"type\": \"cracker\", \"data\": 2, \"color\": \"white\"}}}";
        case Layer::Ice:
            return "\"layers\": {\"8\": {" + cell +
                   ": {\"type\": \"ice\", \"data\": 1, \"color\": \"\"}}}";
        case Layer::None:
            break;
    }
    return {};
}

// Every counter a cleared piece could reach.
struct Counters {
    std::vector<int> orders;
    float bossHealth = 0;
    int crackers = 0;
};

Counters Read(GameSession& session) {
    Counters counters;
    LoadModeGame& modes = Modes(session);
    counters.orders = Wanted(modes);
    if (modes.bossScript) counters.bossHealth = modes.bossScript->CurrentHealth();
    if (modes.clearJuiceScript) counters.crackers = modes.clearJuiceScript->CrackersLeft();
    return counters;
}

class ClearedPieceRouting : public ::testing::TestWithParam<std::tuple<size_t, std::string>> {};

TEST_P(ClearedPieceRouting, ReachesExactlyTheCountersOfItsMode) {
    const Route& route = Routes()[std::get<0>(GetParam())];
    const std::string& mode = std::get<1>(GetParam());
    const bool orderMode = mode == "order_fulfillment";
    const bool bossMode = mode == "boss_battle";

    const std::vector<GoalSpec>& bossTable = route.otherBossTable ? kOtherBossTable : kBossTable;
    LevelSpec spec = QuietLevel(bossMode ? bossTable : route.orders, mode);
    if (bossMode) spec.extraMembers.push_back("\"bossMaxHealth\": " + std::to_string(kBossHealth));
    if (route.layer != Layer::None) spec.extraMembers.push_back(LayerMember(route.layer));
    GameFixture fx(spec, 30);
    ASSERT_TRUE(fx.opened()) << fx.error;
    GameSession& session = fx.session();
    if (orderMode) {
        ASSERT_TRUE(WaitForCounter(session, route.orders.size()));
    } else {
        session.Wait(1.f);
    }

    Grid* cell = session.GridAt(kColumn, kRow);
    ASSERT_NE(cell, nullptr);
    Tile* tile = cell->tile;
    ASSERT_NE(tile, nullptr);
    tile->SetTileData(route.piece);
    tile->UpdateTileDisplay("");
    const Counters before = Read(session);

    switch (route.clear) {
        case Clear::Execute:
            session.map()->ExecuteTile(tile, cell, false, false);
            break;
        case Clear::Transform:
            tile->TransformInto(Piece(TileType::row_breaker, TileColor::red));
            break;
        case Clear::ReportType:
            EffectController::effectController->CreateEffectTileType(tile);
            break;
        case Clear::ReportYogurt:
            EffectController::effectController->CreateEffectYogurt(tile);
            break;
    }
    // Orders count at once; the boss is hurt a second later, crackers land after a second.
    session.Wait(2.f);
    const Counters after = Read(session);

    ASSERT_EQ(after.orders.size(), before.orders.size());
    for (size_t i = 0; i < before.orders.size(); ++i) {
        const int taken = orderMode ? route.orderTaken[i] : 0;
        EXPECT_EQ(before.orders[i] - after.orders[i], taken) << "order " << i;
    }
    EXPECT_FLOAT_EQ(before.bossHealth - after.bossHealth, bossMode ? route.bossDamage : 0.f);
    EXPECT_EQ(before.crackers - after.crackers, mode == "clear_juice" ? route.crackers : 0);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, std::string>>& info) {
    std::string mode = std::get<1>(info.param);
    std::erase(mode, '_');
    return std::string(Routes()[std::get<0>(info.param)].name) + "_" + mode;
}

std::vector<size_t> RouteIndexes() {
    std::vector<size_t> indexes;
    for (size_t i = 0; i < Routes().size(); ++i)
        indexes.push_back(i);
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(AllKindsAllModes, ClearedPieceRouting,
                         ::testing::Combine(::testing::ValuesIn(RouteIndexes()),
                                            ::testing::ValuesIn(kModes)),
                         CaseName);

}  // namespace
