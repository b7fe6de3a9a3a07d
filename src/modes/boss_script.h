#pragma once
// The boss of a boss level: a character above the board with a health bar. Cleared pieces of the
// level's goal kinds fly to it and hurt it; every few swaps it throws blockers onto the board.
// The level is won when its health falls below 1 %.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "board/level_records.h"
#include "platform/node.h"
#include "platform/routine.h"

class Grid;
class GamePlayController;
class LoadModeGame;
class Tile;
namespace tb {
class SkeletonAnimation;
}

// A goal icon's record on the boss's goal panel; nothing reads it, it only names the goal.
class GoalBoss : public tb::CloneableComponent<GoalBoss> {
  public:
    int value = 0;
    std::string type;
    std::string objectType;
    std::string color;
};

class BossScript : public tb::Component {
  public:
    float maxHealth = 115;
    float currentHealth = 115;
    tb::TextRenderer* textPercent = nullptr;
    float currentPercent = 100;
    tb::Node* healthBar = nullptr;
    tb::ImageRenderer* forground_healthBar = nullptr;
    tb::Node* Progress_countstar = nullptr;
    // Its children are the goal icons, one per goal, in goal order.
    tb::Node* Goal_Boss = nullptr;
    // Hit bursts at the boss by colour (also used by the win celebration), and flying items:
    // blue, green, orange, purple, red, yellow, then honey, muffin, cow, coconut_2, yogurt, hatde.
    std::vector<tb::Node*> effectHitBossColor;
    std::vector<tb::Node*> effectHitBossType;
    std::vector<tb::Node*> effect_Move_Color;
    std::vector<P_Goal_Object> listGoal;
    // Where flying items land, relative to the boss.
    float minx = -0.5f, maxx = 0.5f, miny = 2.f, maxy = 3.f;
    // Goal icon pictures: red, yellow, green, blue, orange, purple; honey, muffin, cow,
    // coconut_2, yogurt.
    std::array<std::string, 6> spriteColor{};
    std::array<std::string, 5> spriteObject{};
    std::vector<Grid*> listGridTemp;

    // The character itself; its position is the boss's position.
    tb::Node* boss = nullptr;
    tb::SkeletonAnimation* bossAnimation = nullptr;
    // Where flying items and thrown blockers are made.
    tb::Node* effectParent = nullptr;

    void Start() override;
    void OnDestroy() override;

    float CurrentHealth() const { return currentHealth; }
    // Hits of the strongest goal kind that would still beat the boss (0 once beaten).
    int HitsLeft() const;
    tb::Node* hitsLeft = nullptr;  // "12 hits" beside the goal icons
    float MaxHealth() const { return maxHealth; }

    // Shows one icon per goal, named by the goal's key.
    void GetModeBossItem();
    // A piece of the named kind was cleared: it flies to the boss and hurts it a second later.
    void HandleEffectGoal(std::string_view type, Tile* tile);
    void HandleHealth(float value);
    void ShowHitsLeft();
    // Throws one batch of blockers onto the listed cells.
    void BossDropObstacle_Blocker();
    Grid* GetRandomGrid(const std::vector<Index>& list);
    void SetDataTile(Tile* tile, std::string_view kind);
    void MoveObstruction(Tile* obj, tb::Vec3 start, tb::Vec3 end);
    void Done_Move(Tile* obj, Tile* old);
    void AnimationHitBoss(tb::SkeletonAnimation* obj, std::string_view name, bool loop);
    void AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name, bool loop);

    // Seconds from a clear to its damage, and from a throw to the blocker's landing.
    static constexpr float kFlightSeconds = 1.f;
    static constexpr float kDropSeconds = 1.f;
    static constexpr float kDropSettleSeconds = 1.01f;
    static constexpr int kMaxCellPicks = 200;

  private:
    tb::Routine GoalSequence(std::string key, tb::Vec3 from, int goalIndex, int itemIndex,
                             int burstIndex);
    tb::Vec3 BossPosition() const;
    bool defeated_ = false;
};

// Builds the boss, its health bar and goal panel, and their templates under `templates` (an
// inactive node); they show in boss levels only.
BossScript* BuildBossPanel(tb::Node& root, tb::Node& templates, GamePlayController& flow);
