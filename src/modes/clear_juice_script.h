#pragma once
// The clear-juice character: every cracker count a clear removes flies onto its plate, the plate
// fills in stages, and the level is won when every cracker has been collected.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

class Grid;
namespace tb {
class SkeletonAnimation;
}

class Clear_JuiceScript : public tb::Component {
  public:
    tb::TextRenderer* countCrack = nullptr;
    tb::Node* Bg_item = nullptr;  // the counter's background
    tb::Node* item = nullptr;
    static inline int crackToCollect = 0;
    tb::Node* plate = nullptr;
    tb::Node* crackerSpaw = nullptr;  // the flying cracker template
    int cookieOrigin = 0;
    // The plate's fill stages, emptiest first. Each stage shows its picture revealed up to its
    // share of the plate.
    std::vector<std::string> plateImg;

    tb::SkeletonAnimation* character = nullptr;
    tb::Node* effectParent = nullptr;  // where flying crackers are made
    tb::Node* panel = nullptr;         // shown in clear-juice levels only
    int plateStage = -1;               // the stage shown; -1 before the first

    void Start() override;

    int CrackersLeft() const { return crackToCollect; }

    // One cracker count was removed from the cell: a cracker flies from it to the plate.
    void MoveCrackFinish(Grid* grid);
    void CollectCracker(tb::Node& obj, tb::Vec3 start, tb::Vec3 end);
    void ScaleItem(tb::Node& obj);
    void UpgradePlate(int collected);
    void AnimationStatePopsicle(tb::SkeletonAnimation* obj, std::string_view name, bool loop);
    void AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name, bool loop);
    void Clear_Juice_Lose();

    // The stage for a share of the plate, or -1 when none fits.
    static int PlateStage(int collected, int origin, int stages);

    static constexpr float kGrowSeconds = 0.1f;
    static constexpr float kFlightSeconds = 0.9f;

  private:
    bool leaving_ = false;
};

// Builds the clear-juice character, its plate and counter; they show in clear-juice levels only.
Clear_JuiceScript* BuildClearJuicePanel(tb::Node& hud, tb::Node& templates);
