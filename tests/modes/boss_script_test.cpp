// The boss: damage from goal pieces a second after the clear, the health bar, the defeat below
// 1 %, and the blockers it throws every few swaps onto the cells the level lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/game_constants.h"
#include "mode_support.h"
#include "modes/boss_script.h"
#include "pieces/tile.h"
#include "platform/skeleton.h"

namespace {

using mode_support::Find;
using TileType = TileData::TileType;
using Modifier = TileData::TileModifierType;

// The defaults describe a boss with 115 health that throws two sugar blockers after every second
// swap. The keys of blockerCells are column_row, so "1_3" is column 1, row 3. A test changes just
// the fields it is about.
struct BossLevel {
    int health = 115;
    std::string goals = R"([{"type": "boss", "object_type": "match_object", "color": "red",
                            "value": 5},
                           {"type": "boss", "object_type": "cow", "value": 10},
                           {"type": "boss", "object_type": "match_object", "color": "red",
                            "value": 7}])";
    int quantity = 2;
    int every = 2;
    std::string kind = "sugar";
    std::string blockerCells = R"("0_4": {}, "2_4": {}, "4_4": {}, "1_3": {})";
    int limit = 20;
};

// Pastes the fields into raw JSON members, so goals and blockerCells must already be valid JSON
// text. The data value of 1 ends up in the thrown pieces, where a later test looks for it.
LevelSpec BossSpec(const BossLevel& level) {
    LevelSpec spec;
    spec.rows = mode_support::BlueLineBoard();
    spec.mode = "boss_battle";
    spec.limit = level.limit;
    spec.colors = {"blue", "green", "red", "yellow"};
    spec.extraMembers = {
        "\"bossMaxHealth\": " + std::to_string(level.health),
        "\"goals\": " + level.goals,
        "\"bossScripts\": [{\"quantity\": " + std::to_string(level.quantity) +
            ", \"data\": 1, \"object_type\": \"" + level.kind +
            "\", \"delay\": 0, \"type\": \"\", \"spawn_time\": " + std::to_string(level.every) +
            ", \"color\": \"\"}]",
        "\"layers\": {\"16\": {" + level.blockerCells + "}}",
    };
    return spec;
}

BossScript* BossOf(GameFixture& game) {
    return Find<BossScript>(game.session());
}

// --- damage --------------------------------------------------------------------------------

TEST(BossDamage, EachKindHitsForItsFirstGoalOneSecondAfterTheClear) {
    struct Case {
        const char* type;
        float damage;
    };
    // Red is listed twice: only the first red goal counts. Green and honey are no goal.
    const Case cases[] = {{"red", 5}, {"cow", 10}, {"green", 0}, {"honey", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new game for each row, so that the damage of one kind does not carry over to the next.
        GameFixture game(BossSpec({}));
        BossScript* boss = BossOf(game);
        ASSERT_NE(boss, nullptr);
        ASSERT_FLOAT_EQ(boss->MaxHealth(), 115);
        boss->HandleEffectGoal(c.type, game->GridAt(2, 2)->tile);
        // The hit is due one second after the call. At 0.95 s the health must be untouched and at
        // 1.05 s reduced, for red from 115 to 110.
        game->Wait(0.95f);
        EXPECT_FLOAT_EQ(boss->CurrentHealth(), 115) << "the hit lands when its item arrives";
        game->Wait(0.1f);
        EXPECT_FLOAT_EQ(boss->CurrentHealth(), 115 - c.damage);
    }
}

TEST(BossDamage, TheBarShowsTheRoundedPercentAndShrinksByTheDamage) {
    struct Case {
        int health;
        float damage;
        const char* shown;
    };
    // The two rows with 200 health belong together. Rounding halves up would show 99% for 98.5,
    // and rounding them down would show 97% for 97.5; only rounding to the even neighbour gives
    // 98% for both.
    const Case cases[] = {
        {115, 30, "74%"},  // 73.91 rounds up
        {200, 3, "98%"},   // 98.5 goes to the even neighbour
        {200, 5, "98%"},   // 97.5 goes to the even neighbour
        {100, 99, "1%"},   // exactly 1 % still stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        BossLevel level;
        level.health = c.health;
        GameFixture game(BossSpec(level));
        BossScript* boss = BossOf(game);
        ASSERT_NE(boss, nullptr);
        // Applies the damage at once, without the one second flight that HandleEffectGoal adds, so
        // the text can be checked straight away.
        boss->HandleHealth(c.damage);
        ASSERT_NE(boss->textPercent, nullptr);
        EXPECT_EQ(boss->textPercent->text, c.shown);
        // The bar uses the exact share and not the rounded text: 30 off 115 leaves about 0.739,
        // not 0.74.
        EXPECT_NEAR(boss->forground_healthBar->fillAmount, 1 - c.damage / c.health, 1e-5);
        EXPECT_FALSE(Contance::GAME_WIN);
        EXPECT_EQ(boss->bossAnimation->CurrentAnimationName(), "trungdan");
        game->Wait(1.0f);
        EXPECT_EQ(boss->bossAnimation->CurrentAnimationName(), "idle") << "back to idling";
    }
}

TEST(BossDamage, BelowOnePercentTheBossIsBeatenAndLaterHitsDoNothing) {
    BossLevel level;
    level.goals = R"([{"type": "boss", "object_type": "match_object", "color": "red",
                       "value": 120}])";
    GameFixture game(BossSpec(level));
    BossScript* boss = BossOf(game);
    ASSERT_NE(boss, nullptr);
    Tile* red = game->GridAt(2, 4)->tile;
    boss->HandleEffectGoal("red", red);
    // The second hit leaves at 0.5 s and lands at 1.5 s. The first lands at 1.0 s and takes 120
    // from 115, so the checks at 1.05 s see a beaten boss with one item still in the air.
    game->Wait(0.5f);
    boss->HandleEffectGoal("red", red);  // already on its way when the first one lands
    game->Wait(0.55f);

    EXPECT_TRUE(Contance::GAME_WIN);
    EXPECT_EQ(boss->textPercent->text, "0%");
    EXPECT_FLOAT_EQ(boss->currentPercent, 0);
    EXPECT_FLOAT_EQ(boss->CurrentHealth(), 0);
    EXPECT_EQ(boss->bossAnimation->CurrentAnimationName(), "die");
    EXPECT_TRUE(boss->healthBar->activeSelf());

    game->Wait(0.6f);  // the second item lands
    EXPECT_FLOAT_EQ(boss->CurrentHealth(), 0);
    // Sent at 1.65 s, after the defeat. By 2.75 s it would have landed, and the bar, due to go at
    // 2.0 s, is hidden.
    boss->HandleEffectGoal("red", red);  // a clear after the win sends nothing
    game->Wait(1.1f);
    EXPECT_FLOAT_EQ(boss->CurrentHealth(), 0);
    EXPECT_FALSE(boss->healthBar->activeSelf()) << "the bar goes a second after the defeat";

    // Three seconds after the defeat the boss falls over, for three seconds.
    game->Wait(1.5f);
    // The clock is at 4.25 s and the fall began at 4.0 s, so the boss has only started to tilt. At
    // 7.25 s the three seconds of falling are over and the angle is final.
    EXPECT_LT(boss->boss->localEulerAngles.z, -1.f);
    game->Wait(3.0f);
    EXPECT_NEAR(boss->boss->localEulerAngles.z, -115.f, 0.01f);
}

TEST(BossDamage, HealthNeverGoesBelowZero) {
    struct Case {
        int health;
        std::vector<float> hits;
    };
    // The last row leaves 0.5 of 100 after the first hit, which already counts as beaten. The
    // second hit of 20 must not take the health to -19.5.
    const std::vector<Case> cases = {
        {115, {120}},        // one hit past the end
        {100, {100, 30}},    // exactly to 0, then another
        {100, {99.5f, 20}},  // beaten below 1 %, then a hit that would pass 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        BossLevel level;
        level.health = c.health;
        GameFixture game(BossSpec(level));
        BossScript* boss = BossOf(game);
        ASSERT_NE(boss, nullptr);
        for (float hit : c.hits)
            boss->HandleHealth(hit);
        EXPECT_TRUE(Contance::GAME_WIN);
        // A range and not an exact 0, because a boss beaten below 1 % may keep its fraction of a
        // point.
        EXPECT_GE(boss->CurrentHealth(), 0.f);
        EXPECT_LT(boss->CurrentHealth(), 1.f);
        EXPECT_EQ(boss->textPercent->text, "0%");
    }
}

// --- blockers ------------------------------------------------------------------------------

int PiecesOfType(GameSession& session, TileType type) {
    int count = 0;
    // Entries without a cell and cells without a piece are skipped, so the count can be taken
    // while the board has gaps.
    for (Grid* grid : session.map()->gridList)
        if (grid && grid->tile && grid->tile->Type() == type) ++count;
    return count;
}

// The level throws after two swaps. The first brings SPAW_TIME to 1 and leaves the board alone,
// and the second triggers the drop, which puts the counter back to 0.
TEST(BossBlockers, EveryFewSwapsTheBossThrowsBlockersOntoListedCellsWhileTheTurnWaits) {
    GameFixture game(BossSpec({}));
    ASSERT_TRUE(game.opened());
    GamePlayController* flow = game->flow();

    ASSERT_TRUE(mode_support::SwapHinted(game.session()));
    ASSERT_TRUE(game->RunUntilRest(30));
    EXPECT_EQ(ManagerGame::SPAW_TIME, 1);
    EXPECT_EQ(PiecesOfType(game.session(), TileType::sugar), 0) << "one swap is not enough";

    ASSERT_TRUE(mode_support::SwapHinted(game.session()));
    // Stops in the first frame in which a blocker is in flight, since waiting for rest would run
    // past the holds this test is about.
    ASSERT_TRUE(
        mode_support::RunUntil(game.session(), 30, [&] { return flow->gameInterceptorCount > 0; }));
    EXPECT_EQ(ManagerGame::SPAW_TIME, 0);
    EXPECT_EQ(flow->gameInterceptorCount, 2) << "one hold per blocker in flight";
    // While they fly the board stands still.
    game->Wait(0.95f);
    // The flight lasts a second. Both holds must still stand at 0.95 s and be gone at 1.05 s, or
    // the board would move under the blockers or stay locked.
    EXPECT_EQ(flow->gameInterceptorCount, 2);
    EXPECT_FALSE(game->map()->isProcessing);
    game->Wait(0.1f);
    EXPECT_EQ(flow->gameInterceptorCount, 0);
    ASSERT_TRUE(game->RunUntilRest(30));

    const std::set<std::pair<int, int>> listed = {{0, 4}, {2, 4}, {4, 4}, {1, 3}};
    int sugars = 0;
    for (Grid* grid : game->map()->gridList) {
        if (!grid->tile || grid->tile->Type() != TileType::sugar) continue;
        ++sugars;
        EXPECT_TRUE(listed.count({grid->Column(), grid->Row()}))
            << "sugar at " << grid->Column() << "_" << grid->Row();
        // The cell and its piece must point at each other, and the piece must sit at the cell's
        // own origin once it has landed.
        EXPECT_EQ(grid->tile->grid, grid);
        EXPECT_EQ(grid->tile->tileData.data, 1);
        EXPECT_EQ(grid->tile->node().localPosition, tb::Vec3(0, 0, 0));
    }
    // Landing twice on one cell would leave a single sugar, so the count also shows that the two
    // targets differ.
    EXPECT_EQ(sugars, 2) << "two blockers on two different cells";
}

TEST(BossBlockers, NoDropWithoutMovesLeft) {
    GameFixture game(BossSpec({}));
    BossScript* boss = BossOf(game);
    ASSERT_NE(boss, nullptr);
    ManagerGame::MOVE = 0;
    boss->BossDropObstacle_Blocker();
    EXPECT_EQ(game->flow()->gameInterceptorCount, 0);
    // Waits past the flight time, so a blocker thrown in spite of the empty move count would have
    // landed and be counted.
    game->Wait(1.1f);
    EXPECT_EQ(PiecesOfType(game.session(), TileType::sugar), 0);
}

TEST(BossBlockers, OnlyPlainPiecesAreReplacedAndEachCellOnce) {
    GameFixture game(BossSpec({}));
    BossScript* boss = BossOf(game);
    ASSERT_NE(boss, nullptr);
    // (0, 4) is caged and (2, 4) is a special piece; only (4, 4) can take a blocker.
    game->GridAt(0, 4)->tile->tileData.tileModifierType = Modifier::ice_cage;
    game->GridAt(2, 4)->tile->tileData.tileType = TileType::row_breaker;
    // Index takes the row first, so {4, 0} is column 0, row 4, the caged cell. The last two
    // entries name places that cannot be used and must be passed over without failing.
    const std::vector<Index> cells = {{4, 0}, {4, 2}, {4, 4}, {-1, 2}, {4, 7}};
    // This list remembers the cells already taken in a drop. It is emptied here so that the first
    // call may pick (4, 4); the second call then finds it taken and returns null.
    boss->listGridTemp.clear();
    EXPECT_EQ(boss->GetRandomGrid(cells), game->GridAt(4, 4));
    EXPECT_EQ(boss->GetRandomGrid(cells), nullptr) << "a cell is taken once per drop";
    EXPECT_EQ(boss->GetRandomGrid({}), nullptr);
}

// An absurd quantity (set in play, past whatever the reader accepts) throws one blocker per
// usable listed cell and returns at once: on a small board, and in level 25 played to its first
// drop.
TEST(BossBlockers, ADropNeverThrowsMoreBlockersThanThereAreListedCells) {
    constexpr int32_t kAbsurd = 2147483647;
    GameFixture game(BossSpec({}));
    ASSERT_TRUE(game.opened()) << game.error;
    BossScript* boss = BossOf(game);
    ASSERT_NE(boss, nullptr);
    // Overwrites the quantity of 2 that came with the level. A loop that ran until that many
    // blockers were thrown would not finish in any useful time, so the number of listed cells has
    // to end it.
    Contance::bossScripts.quantity_B = kAbsurd;
    boss->BossDropObstacle_Blocker();
    EXPECT_EQ(game->flow()->gameInterceptorCount, 4) << "one blocker on each of the four cells";
    ASSERT_TRUE(game->RunUntilRest(30));
    EXPECT_EQ(PiecesOfType(game.session(), TileType::sugar), 4);

    SessionOptions options;
    options.level = 25;
    options.assetsDir = TANGBERRY_SOURCE_ASSETS;
    GameSession session(options);
    std::string error;
    ASSERT_TRUE(session.Open(&error)) << error;
    // The settings are static and shared between sessions, so the value is written again once the
    // second level is open.
    Contance::bossScripts.quantity_B = kAbsurd;
    // With a spawn time of 0 the loop below would make no swap, and the drop would not be put to
    // the test.
    ASSERT_GT(Contance::bossScripts.spawn_time_B, 0);
    for (int swap = 0; swap < Contance::bossScripts.spawn_time_B; ++swap) {
        ASSERT_TRUE(mode_support::SwapHinted(session));
        ASSERT_TRUE(session.RunUntilRest(60));
    }
    EXPECT_EQ(ManagerGame::SPAW_TIME, 0) << "the drop came";
    const int muffins = PiecesOfType(session, TileType::muffin);
    EXPECT_GT(muffins, 0);
    // An upper bound and not an exact count, because some listed cells may not hold a plain piece
    // when the drop comes.
    EXPECT_LE(muffins, static_cast<int>(Contance::LIST_INDEX_BLOCKER.size()));
}

TEST(BossBlockers, EachKindMakesItsPiece) {
    struct Case {
        const char* kind;
        TileType type;
        Modifier modifier;
        int data;
    };
    const Case cases[] = {
        {"sugar", TileType::sugar, Modifier::none, 3},
        {"ice_cage", TileType::match_object, Modifier::ice_cage, 3},
        {"muffin", TileType::muffin, Modifier::none, 3},
        {"yogurt", TileType::yogurt, Modifier::none, 3},
        {"bee", TileType::match_object, Modifier::none, 0},  // unknown kind: unchanged
    };
    // One game serves all rows, so the piece is set back to a plain green one in each pass.
    // Without that, the cage or type of one kind would leak into the next.
    GameFixture game(BossSpec({}));
    BossScript* boss = BossOf(game);
    ASSERT_NE(boss, nullptr);
    // The known kinds take this value as their data. The unknown kind keeps the 0 it was reset to,
    // which shows that it was left alone entirely.
    Contance::bossScripts.data_B = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Tile* piece = game->GridAt(3, 3)->tile;
        piece->SetTileData(
            TileData(TileType::match_object, Modifier::none, TileData::TileColor::green, 0));
        boss->SetDataTile(piece, c.kind);
        EXPECT_EQ(piece->Type(), c.type);
        EXPECT_EQ(piece->Modifier(), c.modifier);
        EXPECT_EQ(piece->tileData.data, c.data);
        EXPECT_EQ(piece->Color(), TileData::TileColor::green) << "the colour is kept";
    }
}

// --- whole games -----------------------------------------------------------------------------

TEST(BossGame, BeatingTheBossWinsTheLevel) {
    // Swapping (1, 0) up clears three blue pieces: 3 x 5 of the boss's 12.
    BossLevel level;
    level.health = 12;
    level.goals = R"([{"type": "boss", "object_type": "match_object", "color": "blue",
                       "value": 5}])";
    GameFixture game(BossSpec(level));
    ASSERT_TRUE(game.opened());
    BossScript* boss = BossOf(game);
    game->Swap(1, 0, Grid::TOP);
    // Ends in the frame the win is set, before anything that follows it can change the move count
    // or the boss.
    ASSERT_TRUE(mode_support::RunUntil(game.session(), 5, [] { return Contance::GAME_WIN; }));
    EXPECT_EQ(boss->CurrentHealth(), 0);  // 15 points of damage on 12 of health
    EXPECT_EQ(boss->textPercent->text, "0%");
    EXPECT_EQ(ManagerGame::MOVE, level.limit - 1);
    EXPECT_FALSE(Contance::GAME_LOSE);
}

// The single swap cannot beat 1000 health: red pays 5 a piece, and even 198 of them would leave
// exactly 1 %, at which the boss still stands. The level is therefore lost by running out of
// moves.
TEST(BossGame, MovesRunOutWhileTheBossStandsAndItCelebrates) {
    BossLevel level;
    level.limit = 1;
    level.health = 1000;
    GameFixture game(BossSpec(level));
    ASSERT_TRUE(game.opened());
    BossScript* boss = BossOf(game);
    game->Swap(1, 0, Grid::TOP);
    ASSERT_TRUE(mode_support::RunUntil(game.session(), 10, [] { return Contance::GAME_LOSE; }));
    EXPECT_FALSE(Contance::GAME_WIN);
    EXPECT_EQ(ManagerGame::MOVE, 0);
    EXPECT_GT(boss->CurrentHealth(), 0);
    // Losing the level plays the boss's own "win" animation, so the name here does not contradict
    // the GAME_LOSE flag.
    EXPECT_EQ(boss->bossAnimation->CurrentAnimationName(), "win");
    EXPECT_EQ(game->flow()->gameInterceptorCount, 0) << "no blockers without moves left";
}

}  // namespace
