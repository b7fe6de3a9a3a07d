#pragma once
// The mode loader of a level: switches on the panel of the level's mode and counts collected
// pieces against the level's orders.
#include <string_view>

#include "platform/node.h"

class Tile;

class LoadModeGame : public tb::Component {
  public:
    // A cleared piece of the named kind reaches the orders.
    void CheckHaveOrder(std::string_view kind, Tile* tile);
};
