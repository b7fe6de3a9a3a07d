// The last move of a level whose clear is still on its way to the goal (an order's item in the
// air, a hit flying to the boss, a freed popsicle, a cracker flying to the plate): the level is
// won if that clear meets the goal, and lost only once everything in flight has landed. A flight
// that ends in the air still ends its delivery, so the level's end is never held for ever.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "mode_support.h"
#include "modes/character_script.h"
#include "modes/clear_juice_script.h"
#include "modes/load_mode_game.h"
#include "modes/popup_game.h"
#include "support/game_fixture.h"

namespace {

using mode_support::Find;

// One move on mode_support::BlueLineBoard: swapping (1, 0) up clears three blue pieces in row
// 0, (0, 0) among them. The refill has no blue, so nothing else reaches a blue goal.
LevelSpec OneMove(std::string mode, std::vector<std::string> members) {
    LevelSpec spec;
    spec.rows = mode_support::BlueLineBoard();
    spec.mode = std::move(mode);
    spec.limit = 1;
    spec.colors = {"green", "red", "yellow"};
    spec.extraMembers = std::move(members);
    return spec;
}

LevelSpec Order(int blueWanted) {
    return OneMove("order_fulfillment",
                   {"\"goals\": [{\"type\": \"order\", \"object_type\": \"match_object\", "
                    "\"color\": \"blue\", \"value\": " +
                    std::to_string(blueWanted) + "}]"});
}

LevelSpec Boss(int health) {
    // Each blue piece hits for 5.
    return OneMove("boss_battle",
                   {"\"bossMaxHealth\": " + std::to_string(health),
                    R"("goals": [{"type": "boss", "object_type": "match_object", "color": "blue",
                                  "value": 5}])",
                    R"("bossScripts": [{"quantity": 0, "data": 1, "object_type": "sugar",
                                        "delay": 0, "type": "", "spawn_time": 5, "color": ""}])"});
}

LevelSpec Popsicle(bool anotherFrozen) {
    std::string popsicles = R"("0_0": {"type": "popsicle", "data": "set_1x1"})";
    std::string ice = R"("0_0": {"type": "ice", "data": 1, "color": "white"})";
    if (anotherFrozen) {
        popsicles += R"(, "4_4": {"type": "popsicle", "data": "set_1x1"})";
        ice += R"(, "4_4": {"type": "ice", "data": 3, "color": "white"})";
    }
    return OneMove("popsicle", {"\"layers\": {\"4\": {" + popsicles + "}, \"8\": {" + ice + "}}"});
}

LevelSpec Juice(bool anotherCracker) {
    std::string crackers = R"("0_0": {"type": "cracker", "data": 1, "color": "white"})";
    if (anotherCracker) crackers += R"(, "4_4": {"type": "cracker", "data": 3, "color": "white"})";
    return OneMove("clear_juice", {"\"layers\": {\"10\": {" + crackers + "}}"});
}

struct LastMove {
    const char* name;
    LevelSpec level;
    bool wins;
};

std::vector<LastMove> LastMoves() {
    return {
        {"order served", Order(3), true},
        {"order one short", Order(4), false},
        {"boss beaten", Boss(15), true},
        {"boss standing", Boss(16), false},
        {"last popsicle freed", Popsicle(false), true},
        {"a popsicle still frozen", Popsicle(true), false},
        {"last cracker cleared", Juice(false), true},
        {"a cracker left", Juice(true), false},
    };
}

PopupGame* PopupOf(GameSession& session) {
    return Find<PopupGame>(session);
}

// Plays the level's only move and runs until a popup waits for the player. Watches every frame
// that no loss is declared while a delivery is still in flight, and that the driver does not
// count the board as at rest while a loss waits for one.
struct Outcome {
    std::string popup;
    bool lostWhileInFlight = false;
    bool heldBack = false;       // the end of the level waited for a delivery
    bool restWhileHeld = false;  // ... while the flow said no level end was under way
    bool loseFlagEver = false;
};

// `afterLanding` runs once, in the first frame after the turn's end with nothing in flight.
Outcome PlayLastMove(GameFixture& game, const std::function<void()>& afterLanding = {}) {
    Outcome outcome;
    GameSession& session = game.session();
    LoadModeGame& modes = *session.map()->loadModeGame;
    if (ManagerGame::gameMode == ManagerGame::GameMode::ORDER_FULFILLMENT) {
        // The customer takes pieces only once it stands at the counter.
        EXPECT_TRUE(mode_support::RunUntil(session, 10, [&] {
            return !modes.listGoalCurrent.empty() && modes.listGoalCurrent[0]->actived;
        }));
    }
    session.Swap(1, 0, Grid::TOP);
    PopupGame* popup = PopupOf(session);
    const double until = session.Time() + 30;
    bool turnStarted = false, hookRan = false;
    while (popup && popup->ShownPopup().empty() && session.Time() < until) {
        session.Frame();
        turnStarted = turnStarted || session.map()->isProcessing;
        if (afterLanding && turnStarted && !hookRan && !session.map()->isProcessing &&
            modes.pendingGoalDeliveries == 0) {
            hookRan = true;
            afterLanding();
        }
        const bool inFlight = modes.pendingGoalDeliveries > 0;
        if (Contance::GAME_LOSE) {
            outcome.loseFlagEver = true;
            if (inFlight) outcome.lostWhileInFlight = true;
        }
        // Moves spent, the turn over and no win yet: only the deliveries keep the level open.
        const bool waiting = inFlight && ManagerGame::MOVE <= 0 && !Contance::GAME_WIN &&
                             !Contance::GAME_LOSE && session.AtRest();
        if (waiting) {
            outcome.heldBack = true;
            if (!session.flow()->LevelEndPending()) outcome.restWhileHeld = true;
        }
    }
    if (popup) outcome.popup = popup->ShownPopup();
    return outcome;
}

TEST(GoalInFlight, TheLastMoveWinsIfItsClearMeetsTheGoalAndLosesOnlyOnceItHasLanded) {
    for (const LastMove& c : LastMoves()) {
        SCOPED_TRACE(c.name);
        GameFixture game(c.level);
        ASSERT_TRUE(game.opened()) << game.error;
        const Outcome outcome = PlayLastMove(game);
        EXPECT_FALSE(outcome.lostWhileInFlight);
        EXPECT_FALSE(outcome.restWhileHeld) << "the driver would count this as settled";
        EXPECT_EQ(game->map()->loadModeGame->pendingGoalDeliveries, 0);
        if (c.wins) {
            EXPECT_EQ(outcome.popup, "win");
            EXPECT_TRUE(Contance::GAME_WIN);
            EXPECT_FALSE(outcome.loseFlagEver) << "the lose sequence must not start";
        } else {
            EXPECT_EQ(outcome.popup, "buymove") << "the first loss offers more moves";
            EXPECT_FALSE(Contance::GAME_WIN);
            EXPECT_TRUE(Contance::GAME_LOSE);
        }
    }
}

// The same winning moves with moves still left: the goal is met by a clear that lands after the
// turn's state check, and the win still comes on its own, without the player moving again.
TEST(GoalInFlight, AWinThatLandsAfterTheTurnEndsNeedsNoFurtherMove) {
    for (LastMove c : LastMoves()) {
        if (!c.wins) continue;
        SCOPED_TRACE(c.name);
        c.level.limit = 4;
        GameFixture game(c.level);
        ASSERT_TRUE(game.opened()) << game.error;
        PlayLastMove(game);
        // The bonus of the moves left plays out before the popup.
        PopupGame* popup = PopupOf(game.session());
        ASSERT_NE(popup, nullptr);
        mode_support::RunUntil(game.session(), 60, [&] { return !popup->ShownPopup().empty(); });
        EXPECT_EQ(popup->ShownPopup(), "win");
        EXPECT_TRUE(Contance::GAME_WIN);
        EXPECT_FALSE(Contance::GAME_LOSE);
        EXPECT_EQ(ManagerGame::MOVE, 0) << "the moves left were turned into the bonus";
    }
}

// An order's item sent after the move's own items have landed, while the state check still
// waits, lands after that wait: the check holds the loss for it, and the item decides.
TEST(GoalInFlight, AnOrderItemStillInTheAirAtTheStateCheckDecidesTheLevel) {
    struct Case {
        int wanted;  // the move serves three, the late item a fourth
        bool wins;
    };
    for (const Case c : {Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.wanted);
        GameFixture game(Order(c.wanted));
        ASSERT_TRUE(game.opened()) << game.error;
        LoadModeGame& modes = *game->map()->loadModeGame;
        bool sentDuringTheCheck = false;
        const Outcome outcome = PlayLastMove(game, [&] {
            sentDuringTheCheck =
                game->flow()->LevelEndPending() && !Contance::GAME_LOSE && !Contance::GAME_WIN;
            modes.CheckHaveOrder("blue", nullptr, game->GridAt(2, 2)->node().WorldPosition());
        });
        ASSERT_TRUE(sentDuringTheCheck);
        EXPECT_TRUE(outcome.heldBack);
        EXPECT_FALSE(outcome.lostWhileInFlight);
        EXPECT_FALSE(outcome.restWhileHeld);
        EXPECT_EQ(outcome.popup, c.wins ? "win" : "buymove");
        EXPECT_EQ(Contance::GAME_WIN, c.wins);
        EXPECT_EQ(outcome.loseFlagEver, !c.wins);
    }
}

// Items removed in the air (an order's other items when one lands, crackers whose node goes) end
// their deliveries, so a loss is still declared; the count never drops below none.
TEST(GoalInFlight, FlightsEndedInTheAirEndTheirDeliveries) {
    struct Case {
        const char* name;
        LevelSpec level;
        std::function<void(GameFixture&)> launchAndCut;
    };
    const std::vector<Case> cases = {
        {"order items removed", Order(10),
         [](GameFixture& game) {
             LoadModeGame& modes = *game->map()->loadModeGame;
             ASSERT_TRUE(mode_support::RunUntil(game.session(), 10, [&] {
                 return !modes.listGoalCurrent.empty() && modes.listGoalCurrent[0]->actived;
             }));
             CharacterScript* customer = modes.listGoalCurrent[0];
             for (int i = 0; i < 3; ++i)
                 modes.CheckHaveOrder("blue", nullptr, game->GridAt(i, 0)->node().WorldPosition());
             EXPECT_EQ(modes.pendingGoalDeliveries, 3);
             game->Wait(0.3f);
             customer->DestroyEffects();
         }},
        {"crackers removed", Juice(true),
         [](GameFixture& game) {
             auto* juice = Find<Clear_JuiceScript>(game.session());
             ASSERT_NE(juice, nullptr);
             juice->MoveCrackFinish(game->GridAt(4, 4));
             juice->MoveCrackFinish(game->GridAt(4, 4));
             EXPECT_EQ(game->map()->loadModeGame->pendingGoalDeliveries, 2);
             game->Wait(0.3f);                            // two in the air, ...
             juice->MoveCrackFinish(game->GridAt(4, 4));  // ... one still growing
             for (const auto& child : juice->effectParent->children())
                 child->Destroy();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFixture game(c.level);
        ASSERT_TRUE(game.opened()) << game.error;
        LoadModeGame& modes = *game->map()->loadModeGame;
        c.launchAndCut(game);
        game->Wait(0.2f);
        EXPECT_EQ(modes.pendingGoalDeliveries, 0);
        modes.EndGoalDelivery();
        EXPECT_EQ(modes.pendingGoalDeliveries, 0) << "never below none";
        game->Wait(1.5f);
        EXPECT_EQ(modes.pendingGoalDeliveries, 0);
        // The level's only move, away from the goals' pieces: the loss comes, not held for ever.
        PlayLastMove(game);
        EXPECT_TRUE(Contance::GAME_LOSE);
    }
}

}  // namespace
