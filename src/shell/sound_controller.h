#pragma once
// The game's sound effects, one instance for the whole run. Every button plays Click first.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/node.h"

class SoundController : public tb::Component {
  public:
    static SoundController* sound;

    void Awake() override;
    void OnDestroy() override;

    void Click();
    void Swap_Move();
    void WrongSwap();
    // A match pop; the argument is how long (seconds) further pops are held back, so that many
    // pieces clearing together sound once.
    void MatchSwap(float volume);
    void dropSoundPlay();
    void BlendedSound();
    void EatSoundPlay();
    void IceSoundPlay();
    void CowSound();

    // Plays a named clip unless sound is switched off.
    void Play(std::string_view clip, float volume = 1.f);

    // False when the saved preference "SOUND" is "OFF".
    bool SoundOn() const;

    // The clips, by name (the sound bank writes them as <name>.wav).
    static constexpr std::string_view kClipClick = "click";
    static constexpr std::string_view kClipSwap = "swap";
    static constexpr std::string_view kClipWrongSwap = "wrong_swap";
    static constexpr std::array<std::string_view, 4> kClipMatch = {"match_1", "match_2", "match_3",
                                                                   "match_4"};
    static constexpr std::string_view kClipEat = "eat";
    static constexpr std::string_view kClipDrop = "drop";
    static constexpr std::string_view kClipBlended = "blended";
    static constexpr std::string_view kClipIce = "ice";
    static constexpr std::string_view kClipCow = "cow";

    // Match pops in a row climb through numberMatchSwap pitches; isPlayMatchSwap holds new pops
    // back for the time MatchSwap is given.
    int countMatchSwap = 0;
    int numberMatchSwap = 4;
    bool isPlayMatchSwap = false;

  private:
    double lastMatchSwapTime_ = 0;
    uint64_t matchHoldTimer_ = 0;
};
