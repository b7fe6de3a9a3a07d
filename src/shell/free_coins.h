#pragma once
// The free-coins page of the side panel: watch a video for coins, rate the game once for coins.
// Its login button opens the invitation of friends once the player has logged in.
#include <string>

#include "platform/node.h"

class AllPanel;
class FriendPanel;
namespace tb {
struct SocialResult;
}

class GetCoinController : public tb::Component {
  public:
    tb::TextRenderer* videoLabel = nullptr;  // coins shown on the watch-video button
    tb::TextRenderer* rateLabel = nullptr;
    tb::TextRenderer* coinsText = nullptr;
    tb::Node* rateButton = nullptr;
    tb::Node* loginButton = nullptr;
    tb::Node* inviteButton = nullptr;  // may be absent
    AllPanel* allPanel = nullptr;      // the side panel, opened on the invitation after a login
    FriendPanel* friends = nullptr;    // the invitation panel and its friend list

    // Where the rate button would send the player: the store's page address followed by the
    // application's identifier. A setting (TANGBERRY_STORE_PAGE overrides it); the local store
    // opens nothing and the address is only logged.
    static std::string StorePage();

    void Update(float dt) override;
    // Sets the page up each time it is shown.
    void OnShown();
    void RateButton();
    void LoginFacebook();
    void AuthCallback(const tb::SocialResult& result);

  private:
    int64_t lastFrame_ = -2;
};

// Fills the page: "watch_video", "rate" and "login_freecoins".
GetCoinController* BuildFreeCoinsPage(tb::Node& page, int order);
