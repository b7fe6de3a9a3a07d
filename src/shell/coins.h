#pragma once
// The coins panel: the balance, and the way to the free coins. It slides in from above when a
// purchase or a spin finds too few coins.
#include <cstdint>

#include "platform/node.h"

class AllPanel;

class BuyCoinsController : public tb::Component {
  public:
    tb::TextRenderer* coinsText = nullptr;
    tb::TextRenderer* coinsText2 = nullptr;
    tb::Node* backdrop = nullptr;
    tb::Node* levelPopup = nullptr;  // while it is up, it stands in for the backdrop
    AllPanel* allPanel = nullptr;
    tb::Vec3 firstPos{0, 11, 0};

    void Awake() override;
    void Show_BuyCoinsPanel();
    void Hide_BuyCoinsPanel();
    void MoveFirstPost();
    bool Shown() const;

  private:
    void ShowBalance();
    bool leaving_ = false;
};

// Builds the coins panel ("buycoins_free", "buycoins_close") under `parent`, hidden.
BuyCoinsController* BuildBuyCoinsPanel(tb::Node& parent, int order);

class PopupGame;

// The coin panels that slide over a screen: the coins panel (the balance and a video for coins)
// and, where there is one, the shop.
class CoinController : public tb::Component {
  public:
    PopupGame* popupGame = nullptr;  // set in a level
    tb::Node* target = nullptr;      // the panel shown
    tb::Node* Shopsss = nullptr;
    tb::Node* Coinsss = nullptr;
    tb::Node* Bg2 = nullptr;     // the purchase dialog, where there is one
    tb::Node* coinBg = nullptr;  // the coin panel's shade
    tb::TextRenderer* coinsText = nullptr;

    void Update(float dt) override;
    // Shows the shop (1) or the coins panel (anything else), sliding in from above.
    void MoveDown(int chooseObject);
    // Puts the panel shown away: in a level back to the offer of moves.
    void MoveDown();
    void MoveUp();
    void HideOnjectTarget();

  private:
    int64_t lastFrame_ = -2;
};

// The shop panel over a screen: the balance, and the way to the coins panel.
class ShopController : public tb::Component {
  public:
    static constexpr float kSlide = 0.35f;  // the shop leaves more slowly than the other panels
    tb::TextRenderer* coinsText = nullptr;
    CoinController* coinController = nullptr;

    void Update(float dt) override;
    // Sets the panel up each time it is shown.
    void OnShown();
    // Slides the panel up out of sight, then puts it away.
    void Close();
    void SetActive();
    // Opens the coins panel above the shop.
    void GetCoin();

  private:
    int64_t lastFrame_ = -2;
};

// Builds the shop panel ("shop_getcoin", "shop_close") and the coins panel ("coinpanel_video",
// "coinpanel_close") under `parent`, hidden, with the controller that slides them in over `bg2`
// (may be null).
CoinController* BuildCoinPanels(tb::Node& parent, tb::Node* bg2, int order);

// Builds the coins panel of a level ("coins_video", "coins_close") under `parent`, hidden, with
// its controller; the level's popups open it.
CoinController* BuildLevelCoinPanel(tb::Node& parent, PopupGame* popup, int order);
