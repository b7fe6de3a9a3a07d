#pragma once
// Small order levels for the order-mode tests: a quiet board whose colours (green, orange,
// purple) are never asked for, so only the pieces a test hands to the orders count, and helpers
// to reach the mode loader and its customers.
#include <functional>
#include <string>
#include <vector>

#include "engine/map_controller.h"
#include "modes/character_script.h"
#include "modes/load_mode_game.h"
#include "support/game_fixture.h"

namespace ordertest {

struct GoalSpec {
    std::string objectType;  // "match_object", "candy" or an obstacle key
    std::string color;       // for colour and candy orders
    int value = 1;
};

// A 5x5 board with no match on it, refilled in the three quiet colours only.
inline LevelSpec QuietLevel(const std::vector<GoalSpec>& goals,
                            std::string mode = "order_fulfillment") {
    LevelSpec spec;
    spec.rows = {"GOPGO", "OPGOP", "PGOPG", "GOPGO", "OPGOP"};
    spec.colors = {"green", "orange", "purple"};
    spec.mode = std::move(mode);
    spec.limit = 30;
    std::string list;
    for (const GoalSpec& goal : goals) {
        if (!list.empty()) list += ", ";
        list += "{\"type\": \"order\", \"object_type\": \"" + goal.objectType +
                "\", \"color\": \"" + goal.color + "\", \"value\": " + std::to_string(goal.value) +
                "}";
    }
    spec.extraMembers.push_back("\"goals\": [" + list + "]");
    return spec;
}

inline LoadModeGame& Modes(GameSession& session) {
    return *session.map()->loadModeGame;
}

// Runs frames until the condition holds; false when maxSeconds of game time pass first.
inline bool RunUntil(GameSession& session, const std::function<bool()>& condition,
                     float maxSeconds = 20.f) {
    const double until = session.Time() + maxSeconds;
    while (!condition()) {
        if (session.Time() > until) return false;
        session.Frame();
    }
    return true;
}

inline bool AllAtCounter(GameSession& session, size_t count) {
    const LoadModeGame& modes = Modes(session);
    if (modes.listGoalCurrent.size() < count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!modes.listGoalCurrent[i]->actived) return false;
    return true;
}

// Runs until the first `count` customers stand at the counter taking pieces.
inline bool WaitForCounter(GameSession& session, size_t count) {
    return RunUntil(session, [&] { return AllAtCounter(session, count); });
}

inline std::vector<int> Wanted(const LoadModeGame& modes) {
    std::vector<int> wanted;
    for (const LoadModeGame::OrderState& state : modes.OrderStates())
        wanted.push_back(state.wanted);
    return wanted;
}

}  // namespace ordertest
