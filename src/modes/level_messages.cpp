/*
 * Turns the game mode and its numbers into the words and picture names the player sees. GoalWords
 * reads the level's targets from the shared settings, while GoalLeftWords asks the running mode's
 * objects what remains. Both switch on the current game mode and treat any mode without its own
 * case as orders. Nothing is stored here, so each call reflects the values of that moment.
 */
#include "modes/level_messages.h"

#include <algorithm>
#include <cmath>

#include "board/game_constants.h"
#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/load_mode_game.h"
#include "modes/popsicle_controller.h"

namespace {

// Only exactly 1 takes the singular, so 0 reads "0 orders".
std::string Counted(int n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string GoalWords() {
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::BOSS_BATTLE: {
            // Rounded up and floored at zero: 120.2 reads as 121 and a negative value as 0.
            const int health = static_cast<int>(std::ceil(std::max(0.f, Contance::bossMaxHealth)));
            return "Beat the boss: " + std::to_string(health) + " health";
        }
        case ManagerGame::GameMode::POPSICLE:
            return "Free " + Counted(Contance::popsiclesToCollect, "popsicle", "popsicles");
        case ManagerGame::GameMode::CLEAR_JUICE:
            return "Clear the juice: " + Counted(Contance::CRACK, "cracker", "crackers");
        default:
            // Counts list entries, not pieces: one goal of 10 and one of 15 read "2 orders".
            return "Serve " +
                   Counted(static_cast<int>(Contance::LIST_GOAL_OBJECT.size()), "order", "orders");
    }
}

// Returns an empty string when the mode's object is missing or no order is still wanted, so
// callers must cope with having no line to show.
std::string GoalLeftWords(const LoadModeGame* modes) {
    if (!modes) return "";
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::BOSS_BATTLE: {
            if (!modes->bossScript) return "";
            // Rounding up keeps a boss with 0.4 health from being reported as having 0 left.
            const int health =
                static_cast<int>(std::ceil(std::max(0.f, modes->bossScript->CurrentHealth())));
            return "The boss had " + std::to_string(health) + " health left";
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
            // Orders still wanted, counting the pieces each still needs.
            int orders = 0;
            int pieces = 0;
            for (const LoadModeGame::OrderState& order : modes->OrderStates()) {
                // Filled orders are skipped: wanted values of 12, 0 and 1 give "2 orders left: 13
                // pieces".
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

// The views point at string literals, so they stay valid for the whole run. Any count outside 1 to
// 3 gets the neutral line.
std::string_view WinHeadline(int stars) {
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

// No mode yields an empty name, so a banner without goal pieces has a picture to show.
std::string ModeIcon() {
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::BOSS_BATTLE:
            return "map_mode_boss";
        case ManagerGame::GameMode::POPSICLE:
            return "map_mode_popsicle";
        case ManagerGame::GameMode::CLEAR_JUICE:
            return "map_mode_juice";
        default:
            return "map_mode_order";
    }
}

// Colour matters only for the first two types: "match_object" with "blue" gives "piece_blue", and
// without a colour falls back to red, while candy has its own any-colour picture.
std::string GoalPicture(const std::string& objectType, const std::string& color) {
    if (objectType == "match_object") return color.empty() ? "piece_red" : "piece_" + color;
    if (objectType == "candy")
        return color.empty() ? "order_icon_candy_any" : "order_icon_candy_" + color;
    if (objectType == "honey") return "order_icon_honey";
    if (objectType == "muffin") return "obstacle_muffin_1";
    if (objectType == "sugar") return "obstacle_sugar_1";
    if (objectType == "coconut") return "obstacle_coconut_1";
    // These type names double as the picture's ending, so "cow" becomes "obstacle_cow"; renaming
    // either side breaks the match.
    if (objectType == "cow" || objectType == "hatde" || objectType == "yogurt" ||
        objectType == "ice_cage")
        return "obstacle_" + objectType;
    // An unknown type still gets a general goal picture instead of an empty name.
    return "map_goal";
}
