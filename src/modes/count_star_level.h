#pragma once
// The level's score and its three-star meter above the board, and the ribbon that counts the
// score up once the level is won.
#include <array>
#include <cstdint>

#include "platform/node.h"
#include "platform/routine.h"

class CountStarLevel : public tb::Component {
  public:
    // The meter's three segments, as parts of its length: up to the first star, up to the
    // second, up to the third.
    static constexpr float kSegment1 = 0.35f;
    static constexpr float kSegment2 = 0.35f;
    static constexpr float kSegment3 = 0.3f;
    // The ribbon slides in over this long before it counts.
    static constexpr float kRibbonSlideTime = 1.f;
    // Count-up steps per frame: big while far from the score, small for the last stretch.
    static constexpr int kCountBigStep = 99;
    static constexpr int kCountSmallStep = 9;
    static constexpr int kCountSlowDownBefore = 500;

    tb::Node* star1 = nullptr;
    tb::Node* star2 = nullptr;
    tb::Node* star3 = nullptr;
    tb::ImageRenderer* ProgressStar = nullptr;
    int countScore = 0;
    // The score when the level was won: the ribbon counts the bonus earned from there, so it
    // never shows a second, different total beside the HUD's.
    int winScore = -1;
    bool s1 = false;
    bool s2 = false;
    bool s3 = false;

    // The HUD's score line, the ribbon shown at the win, and the ribbon's own number.
    tb::TextRenderer* scoreText = nullptr;
    tb::Node* scoreRibbon = nullptr;
    tb::TextRenderer* ribbonText = nullptr;

    void Start() override;

    // Adds points to the level's score and moves the meter.
    void CountStar(int points);
    // Starts the ribbon's count-up towards the score.
    void callScore();

    // Which band of the meter a score is in: 0 below the first threshold, 1 from the first up to
    // and including the second, 2 above the second up to and including the third, 3 above it.
    static int Band(int score, const std::array<int32_t, 3>& thresholds);
    // The meter's fill after `points` have taken the score to `score` (from a fill of `fill`),
    // clamped to 0..1. A band whose two thresholds are equal has no length; reaching it fills
    // the meter to the band's end.
    static float FillAfter(float fill, int points, int score,
                           const std::array<int32_t, 3>& thresholds);
    // Stars earned by a final score: 3 from the third threshold up, 2 from the second, 1 from
    // the first, else 0.
    static int StarsFor(int score, const std::array<int32_t, 3>& thresholds);

  private:
    tb::Routine ScoreIncrease();
    void ShowBonus();
};
