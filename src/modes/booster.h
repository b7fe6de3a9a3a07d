#pragma once
// The boosters beside the board: the breaker (a hammer that knocks out one piece), the column
// breaker and the row breaker. The player drags a booster's picture from its slot onto a cell
// and lets go; the booster strikes there, one of that kind is used up, and the board settles as
// after any clear. The counts are the saved ones, bought in the shop and won as rewards.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/math.h"
#include "platform/node.h"

class Grid;
namespace tb {
class Button;
class SkeletonAnimation;
}  // namespace tb

// What any usable item does: press, drag, release, and show its count.
class UsableItem : public tb::Component {
  public:
    enum class ItemTrigger { AUTO = 0, TARGETED = 1, RANDOM_TARGETED = 2, AOE = 3 };
    enum class ItemFillerType { INSTANT = 0, COOLDOWN = 1, KILL = 2 };

    ItemTrigger trigger = ItemTrigger::TARGETED;
    ItemFillerType fillerType = ItemFillerType::INSTANT;
    float fillerRate = 1;
    uint32_t touchInputMask = 0;
    tb::Node* hit = nullptr;
    tb::Node* itemSprite = nullptr;
    tb::SkeletonAnimation* skeleton = nullptr;
    tb::TextRenderer* txtNumber = nullptr;
    bool isSelected = false;
    Grid* selectedGrid = nullptr;
    tb::Vec3 lastPosition{};
    int counter = 0;
    float filler = 1;

    // The slot's own collider takes presses and releases as well as the scene's bindings.
    void Update(float dt) override;

    void OnTouch();
    void OnRelease();
    void Deselect();
    void UpdateDisplay();
    void SetFiller(float value) { filler = value; }

    virtual bool IsUsable() { return counter != 0; }
    virtual void OnFailedToUse() {}
    virtual void ShowTutorialCombo(Grid* /*cell*/) {}
    virtual bool Activate(Grid* /*cell*/) { return false; }
    virtual void MoveSpriteBackToRoot();

  protected:
    virtual Grid* CurrentGrid();
    bool OwnsHit(const tb::Node* node) const;
};

class Booster : public UsableItem {
  public:
    enum class BoosterType { BREAKER = 0, COLUMN_BREAKER = 1, ROW_BREAKER = 2 };
    // Declared prices in coins; the shop charges its own.
    enum class BoosterPrice { BREAKER = 50, COLUMN_BREAKER = 100, ROW_BREAKER = 100 };

    // Told of every count change, so that a shop on screen can show it.
    std::function<void(BoosterType, int)> popupStartController;
    BoosterType type = BoosterType::BREAKER;
    tb::Node* hand = nullptr;
    tb::Node* dest = nullptr;
    tb::Button* button = nullptr;  // the slot's button: it acts when the booster is empty

    static bool instructing;
    static constexpr float timeMoveHand = 8;
    static constexpr float zGemBasePos = -0.2f;
    static constexpr float zGemPos = -1;
    static constexpr float zMoveItemPos = -3;
    static constexpr float zHandPos = -4;

    // The saved count of each kind: "numberitem3", "numberitem2", "numberitem1".
    static std::string CountKey(BoosterType type);
    // "hammer", "column", "row".
    static std::string KindName(BoosterType type);

    void Awake() override;

    bool IsUsable() override;
    void OnFailedToUse() override;
    void ShowTutorialCombo(Grid* cell) override;
    bool Activate(Grid* cell) override;
    void MoveSpriteBackToRoot() override;

    Grid* GetCurrentGrid() { return CurrentGrid(); }
};

// Builds the three slots ("hammer", "column", "row" boosters) under `parent`, centred on `at`.
void BuildBoosterSlots(tb::Node& parent, tb::Vec3 at);
