#pragma once
// The booster shop: row breakers, column breakers and breakers, one or five at a time, for
// coins; and its confirmation dialog, which says whether the coins suffice and buys.
#include <string>

#include "platform/node.h"

class AllPanel;
class Bg2Controller;

class PopupStartController : public tb::Component {
  public:
    tb::Node* bg2 = nullptr;       // the confirmation dialog
    tb::Node* bg2Panel = nullptr;  // its dimmer
    tb::TextRenderer* numberItem1 = nullptr;
    tb::TextRenderer* numberItem2 = nullptr;
    tb::TextRenderer* numberItem3 = nullptr;
    tb::TextRenderer* ownCoins = nullptr;
    tb::TextRenderer* textCoins = nullptr;
    AllPanel* allPanel = nullptr;
    // The purchase under way: its price, the count text and count of its booster, which booster
    // (1 row, 2 column, 3 breaker) and how many it adds.
    int priceItem = 0;
    tb::TextRenderer* numberItem = nullptr;
    int numberI1 = 0;
    int numberI2 = 0;
    int numberI3 = 0;
    int numberI = 0;
    int count = 0;
    int itemTypeValue = 0;
    int itemNumberAdded = 0;
    tb::Node* inviteButton = nullptr;
    tb::Node* PopupStart = nullptr;  // a start popup this shop sits in, if any
    tb::TextRenderer* row1Price = nullptr;
    tb::TextRenderer* column1Price = nullptr;
    tb::TextRenderer* breaker1Price = nullptr;
    tb::TextRenderer* row5Price = nullptr;
    tb::TextRenderer* column5Price = nullptr;
    tb::TextRenderer* breaker5Price = nullptr;

    // Prices in coins, one and five of each booster.
    static constexpr int row1price = 20;
    static constexpr int column1price = 20;
    static constexpr int breaker1price = 10;
    static constexpr int row5price = 90;
    static constexpr int column5price = 90;
    static constexpr int breaker5price = 45;

    void Start() override;

    // Fills in the prices, the boosters owned and the coins (each time the shop is shown).
    void OnShown();
    // Asks to buy: itemType 1..3 one row breaker, column breaker, breaker; 4..6 five of them.
    void ShowBg2(int itemType);
    void BuyButtonClick();
    void ButtonExitBg2();

  private:
    bool StartPopupShown() const;
    Bg2Controller* Dialog() const;
};

class Bg2Controller : public tb::Component {
  public:
    tb::TextRenderer* ownCoins = nullptr;
    tb::Node* StartPopup = nullptr;
    AllPanel* allPanel = nullptr;
    tb::Node* panel = nullptr;  // dimmer
    tb::TextRenderer* testtt = nullptr;
    tb::Node* buyButton = nullptr;
    tb::Node* getFreeCoinsBT = nullptr;
    tb::Node* buyCoinsBT = nullptr;
    int priceItem = 0;
    // The shop whose purchase this dialog confirms.
    PopupStartController* buyer = nullptr;

    static constexpr std::string_view kNotEnough = "You don't have enough coins!";
    static constexpr std::string_view kConfirm = "Are you sure to buy a item?";

    void SetPriceItem(int price);
    void checkPriceItem();
    // Closes the dialog; unless `isOtherBT`, what it was opened from comes back.
    void CloseButton(bool isOtherBT);

    // Up, or on its way in (not once it has started to leave).
    bool Shown() const;
    std::string Message() const;

  private:
    bool leaving_ = false;
};

// Builds the shop page (six buy buttons "buy_row1", "buy_column1", "buy_breaker1", "buy_row5",
// "buy_column5", "buy_breaker5") under `page`.
PopupStartController* BuildShopPage(tb::Node& page, int order);
// Builds the confirmation dialog ("bg2_buy", "bg2_freecoins", "bg2_buycoins", "bg2_close") and
// its dimmer under `parent`, hidden.
Bg2Controller* BuildPurchaseDialog(tb::Node& parent, int order);
