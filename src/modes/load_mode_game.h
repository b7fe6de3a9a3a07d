#pragma once
// The mode loader of a level: picks the backdrop, switches on the panel of the level's mode and
// runs the order mode, where customers at a counter ask for counts of given pieces.
#include <string>
#include <string_view>
#include <vector>

#include "platform/node.h"

class Tile;
class BossScript;
class PopsicleController;
class Clear_JuiceScript;

class LoadModeGame : public tb::Component {
  public:
    // The other modes' controllers; the scene sets them (any may be missing).
    BossScript* bossScript = nullptr;
    PopsicleController* popsicleController = nullptr;
    Clear_JuiceScript* clearJuiceScript = nullptr;

    // One order as the player sees it: the piece kind wanted ("red", "candy", "candy_red",
    // "candy_any", "muffin", "honey", "cow", "yogurt", "coconut", "hatde"), how many are still
    // wanted, and whether its customer stands at the counter taking pieces.
    struct OrderState {
        std::string kind;
        int wanted = 0;
        bool atCounter = false;
    };
    // Customers at or walking to the counter first, then the waiting ones, then the orders not
    // yet given to a customer, in the level's order.
    std::vector<OrderState> OrderStates() const;

    // A cleared piece of the named kind reaches the orders.
    void CheckHaveOrder(std::string_view kind, Tile* tile);
};
