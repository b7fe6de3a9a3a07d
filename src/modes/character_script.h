#pragma once
// One customer of the order mode: walks in to a counter slot, shows what it wants in a speech
// bubble, takes pieces into its glass while it stands at the counter, celebrates and walks away
// when its order is complete.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace tb {
class SkeletonAnimation;
}

// A piece on its way from the board into a customer's glass.
struct FlyingItem {
    tb::Node* node = nullptr;
    std::weak_ptr<const void> life;  // expires when the node is gone
};

class CharacterScript : public tb::CloneableComponent<CharacterScript> {
  public:
    // Walking speeds (units per second) and how far a customer walks off when it leaves.
    static constexpr float kWalkInSpeed = 2.f;
    static constexpr float kWalkOutSpeed = 5.f;
    static constexpr float kWalkOutDistance = 5.f;
    // The glass appears this long after the customer starts walking in.
    static constexpr float kGlassShowDelay = 0.5f;
    // The bubble's pop when the customer reaches the counter.
    static constexpr float kBubblePopScale = 1.25f;
    static constexpr float kBubblePopTime = 0.1f;
    // Drawing order of the body: behind the others while waiting, behind the bubbles while
    // walking, in front once at the counter.
    static constexpr int kOrderQueued = -1;
    static constexpr int kOrderWalking = 0;
    static constexpr int kOrderActive = 2;

    int _id = 0;
    int _value = 0;
    std::string _type_object;
    std::string _color;
    bool finish = false;
    tb::TextRenderer* txtvalue = nullptr;
    tb::SpriteRenderer* _sprite = nullptr;
    tb::Node* Bg_item = nullptr;
    tb::Node* itemFinish = nullptr;
    tb::Node* textnumber = nullptr;
    tb::SkeletonAnimation* skeAnimation = nullptr;
    CharacterScript* order = nullptr;
    bool actived = false;
    std::vector<FlyingItem> listEffect;
    float timeWin = 0;
    tb::Node* Glass = nullptr;
    int originValue = 0;
    std::vector<std::string> SpriteGlass;
    std::array<std::string, 7> spriteCandy;   // blue, green, orange, purple, red, yellow, any
    std::array<std::string, 6> spriteColor;   // blue, green, orange, purple, red, yellow
    std::array<std::string, 6> spriteObject;  // honey, muffin, cow, coconut_2, yogurt, hatde

    // Finds the template's parts again after a copy and reads the length of "win".
    void Awake() override;

    const std::string& getColor() const { return _color; }
    void SetID(int id) { _id = id; }
    void SetOValue(int value) { originValue = value; }
    // Pieces still wanted, shown in the bubble.
    void SetValue(int value);
    // The order's key decides which pieces it accepts; the customer is named "Goal " + key.
    void SetName(std::string_view key);
    const std::string& Key() const { return key_; }
    // The wanted-item icon for an order kind ("match_object", "candy" or an obstacle key) and
    // colour; a kind or colour outside the lists leaves the icon as it is.
    void SetSprite(std::string_view kind, std::string_view colour);

    // Walks to the counter slot and starts taking pieces there.
    void InputOrder(tb::Vec3 slot);
    // Celebrates (when finished), then walks off and is destroyed.
    void OutPutOrder();
    // Shows in the glass how much of the order has been served.
    void UpgradeGlass();
    // The fill sprite for a served share: the k with 100k/n < p <= 100(k+1)/n, or -1.
    static int FillStage(int originValue, int value, int spriteCount);

    // Plays `name` on the body unless it already plays.
    void AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name, bool loop);
    // Plays `name` once, then "idle" looping.
    void AnimationHit(tb::SkeletonAnimation* obj, std::string_view name, bool loop);

    // Removes every flying item sent to this customer, also those still in the air.
    void DestroyEffects();
    // The body's drawing order (see kOrder...).
    void SetDrawOrder(int order);
    bool IsMuffinOrder() const { return _type_object == "muffin"; }

    // The glass's two looks: the pop when it appears and the wobble when it takes a piece.
    static void GlassStartAnimation(tb::Node& glass);
    static void GlassAnimation(tb::Node& glass);

  private:
    void ArriveAtCounter();
    std::string key_;
};
