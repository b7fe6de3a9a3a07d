#pragma once
// Shared helpers for the boss, popsicle and clear-juice games.
#include <string>
#include <vector>

#include "board/grid.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "platform/scene.h"
#include "support/game_fixture.h"

namespace mode_support {

// The scene's single component of a kind, or nullptr.
template <class T>
T* Find(GameSession& session) {
    tb::Scene* scene = session.engine().scenes().Active();
    return scene ? scene->root().GetComponentInChildren<T>() : nullptr;
}

// Plays the move the hint offers (the board's first available move). False without one.
inline bool SwapHinted(GameSession& session) {
    MapController* map = session.map();
    if (!map || !map->helpTile1 || !map->helpTile2) return false;
    const Grid* a = map->helpTile1->grid;
    const Grid* b = map->helpTile2->grid;
    if (!a || !b) return false;
    const Grid::Direction dir = a->GetDirOfGrid(b);
    if (dir == Grid::UNKNOWN) return false;
    session.Swap(a->Column(), a->Row(), dir);
    return true;
}

// Runs frames until the condition holds, at most `seconds`; false if it never did.
template <class Condition>
bool RunUntil(GameSession& session, float seconds, Condition condition) {
    const double until = session.Time() + seconds;
    while (!condition()) {
        if (session.Time() > until) return false;
        session.Frame();
    }
    return true;
}

// A board of five columns and rows with no match on it; swapping (1, 0) up lines up three blue
// pieces in row 0 (columns 0 to 2), nothing else.
inline std::vector<std::string> BlueLineBoard() {
    return {"BGRYB", "GRYBG", "RYBGR", "YBGRY", "BRBGY"};
}

}  // namespace mode_support
