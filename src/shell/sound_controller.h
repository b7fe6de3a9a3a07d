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
    // A row, column or cross breaker going off, and a bomb going off. The argument is how long
    // (seconds of game time) further blasts of the same kind are held back, so that many
    // specials firing together sound once.
    void ExplodeThunder(float holdSeconds);
    void ExplodeBoom(float holdSeconds);
    // A rocket taking off.
    void rocket_Sound();
    // A hammer striking a piece.
    void Hammer();
    // A customer's glass appearing, and a collected piece landing in it.
    void OrderSound();
    void glassSoundPlay();
    // The bonus stars at a level's win, the score meter reaching a star, a star shown on the win
    // popup.
    void StarSoundPlay();
    void effStarPlay();
    void WinStarSoundPlay();
    // The daily reward taken, and a popsicle collected.
    void rewardedPlay();
    void iceCreamPlay();

    // Plays a named clip unless sound is switched off.
    void Play(std::string_view clip, float volume = 1.f);

    // Mute and unmute the effects source; nothing else changes (the saved switch is the
    // settings' business).
    void SoundOff();
    void SoundOn();

    // False when the saved preference "SOUND" is "OFF".
    bool IsSoundOn() const;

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
    static constexpr std::string_view kClipThunder = "explode_thunder";
    static constexpr std::string_view kClipBoom = "explode_boom";
    static constexpr std::string_view kClipRocket = "rocket";
    // The score meter reaching a star, a bonus star flying at a level's win, and a star shown
    // on the win popup.
    static constexpr std::string_view kClipStar = "star";
    static constexpr std::string_view kClipBonusStar = "bonus_star";
    static constexpr std::string_view kClipWinStar = "win_star";
    // A collected piece reaching a customer's glass, an order served, a popsicle won.
    static constexpr std::string_view kClipGlass = "glass";
    static constexpr std::string_view kClipOrder = "order";
    static constexpr std::string_view kClipIceCream = "ice_cream";
    // A hammer's strike, and the daily reward's coins.
    static constexpr std::string_view kClipHammer = "hammer";
    static constexpr std::string_view kClipRewarded = "rewarded";

    // Match pops in a row climb through numberMatchSwap pitches; isPlayMatchSwap holds new pops
    // back for the time MatchSwap is given.
    int countMatchSwap = 0;
    int numberMatchSwap = 4;
    bool isPlayMatchSwap = false;
    // Set while a bomb's boom, or a breaker's thunder, holds the next one back.
    bool isPlayExplodeBoom = false;
    bool isPlayExplodeThunder = false;

  private:
    // Plays the clip unless `held` is set; a played clip sets it and clears it again after
    // holdSeconds. A silenced clip holds nothing back.
    void PlayHeldBack(std::string_view clip, float volume, float holdSeconds, bool& held,
                      uint64_t& holdTimer);

    double lastMatchSwapTime_ = 0;
    uint64_t matchHoldTimer_ = 0;
    uint64_t boomHoldTimer_ = 0;
    uint64_t thunderHoldTimer_ = 0;
};
