#pragma once
// The game's sound effects, one instance for the whole run. Every button plays Click first.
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
    void MatchSwap(float volume);
    void dropSoundPlay();
    void BlendedSound();
    void EatSoundPlay();
    void IceSoundPlay();
    void CowSound();

    // Plays a named clip unless sound is switched off.
    void Play(std::string_view clip, float volume = 1.f);
};
