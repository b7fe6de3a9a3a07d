#include "modes/level_messages.h"

#include <algorithm>
#include <cmath>

#include "board/game_constants.h"
#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/load_mode_game.h"
#include "modes/popsicle_controller.h"

namespace {

std::string Counted(int n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string GoalWords() {
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::BOSS_BATTLE: {
            const int health = static_cast<int>(std::ceil(std::max(0.f, Contance::bossMaxHealth)));
            return "Beat the boss: " + Counted(health, "point", "points") + " of health";
        }
        case ManagerGame::GameMode::POPSICLE:
            return "Free " + Counted(Contance::popsiclesToCollect, "popsicle", "popsicles");
        case ManagerGame::GameMode::CLEAR_JUICE:
            return "Clear the juice: " + Counted(Contance::CRACK, "cracker", "crackers");
        default:
            return "Serve " +
                   Counted(static_cast<int>(Contance::LIST_GOAL_OBJECT.size()), "order", "orders");
    }
}

std::string GoalLeftWords(const LoadModeGame* modes) {
    if (!modes) return "";
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::BOSS_BATTLE: {
            if (!modes->bossScript) return "";
            const int health =
                static_cast<int>(std::ceil(std::max(0.f, modes->bossScript->CurrentHealth())));
            return "The boss had " + Counted(health, "point", "points") + " of health left";
        }
        case ManagerGame::GameMode::POPSICLE:
            if (!modes->popsicleController) return "";
            return Counted(modes->popsicleController->PopsiclesLeft(), "popsicle", "popsicles") +
                   " still to free";
        case ManagerGame::GameMode::CLEAR_JUICE:
            if (!modes->clearJuiceScript) return "";
            return Counted(modes->clearJuiceScript->CrackersLeft(), "cracker", "crackers") +
                   " still to clear";
        default: {
            int orders = 0;
            int pieces = 0;
            for (const LoadModeGame::OrderState& order : modes->OrderStates()) {
                if (order.wanted <= 0) continue;
                ++orders;
                pieces += order.wanted;
            }
            if (orders == 0) return "";
            return Counted(orders, "order", "orders") +
                   " left: " + Counted(pieces, "piece", "pieces");
        }
    }
}

std::string WinHeadline(int stars) {
    switch (stars) {
        case 3:
            return "Sweet perfection!";
        case 2:
            return "Delicious!";
        case 1:
            return "Tasty!";
        default:
            return "Level complete!";
    }
}

std::string ModeIcon() {
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::BOSS_BATTLE:
            return "map_icon_boss";
        case ManagerGame::GameMode::POPSICLE:
            return "map_icon_popsicle";
        case ManagerGame::GameMode::CLEAR_JUICE:
            return "map_icon_juice";
        default:
            return "map_icon_order";
    }
}
