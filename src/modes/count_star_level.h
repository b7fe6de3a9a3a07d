#pragma once
// The level's score: points added by clears and matches, shown on the score meter.
#include "platform/node.h"

class CountStarLevel : public tb::Component {
  public:
    // Adds points to the level's score and refreshes the score display.
    void CountStar(int points);

    tb::TextRenderer* scoreText = nullptr;
};
