#pragma once
// The free-coins page of the side panel: watch a video for coins, rate the game once for coins.
// The social login of the page belongs to the friends' part of the game.
#include <string>

#include "platform/node.h"

class GetCoinController : public tb::Component {
  public:
    tb::TextRenderer* videoLabel = nullptr;  // coins shown on the watch-video button
    tb::TextRenderer* rateLabel = nullptr;
    tb::TextRenderer* coinsText = nullptr;
    tb::Node* rateButton = nullptr;
    tb::Node* loginButton = nullptr;

    // Where the rate button would send the player: the store's page address followed by the
    // application's identifier. A setting (TANGBERRY_STORE_PAGE overrides it); the local store
    // opens nothing and the address is only logged.
    static std::string StorePage();

    void Update(float dt) override;
    // Sets the page up each time it is shown.
    void OnShown();
    void RateButton();

  private:
    bool shown_ = false;
    int64_t lastFrame_ = -2;
};

// Fills the page: "watch_video" and "rate".
GetCoinController* BuildFreeCoinsPage(tb::Node& page, int order);
