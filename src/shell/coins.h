#pragma once
// The coins panel: the balance, and the way to the free coins. It slides in from above when a
// purchase or a spin finds too few coins.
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
