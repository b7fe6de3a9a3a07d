#pragma once
// Sound output through the page's Web Audio: one-shot effects and one music source, clips found
// by name in the assets' sounds folder. Browsers start sound only after the player's first touch
// or key; until then effects are dropped and the music that was asked for starts then.
#include <map>
#include <set>
#include <string>

#include "platform/audio.h"

namespace tb {
class Resources;
}

namespace tb::web {

class WebAudio : public AudioBackend {
  public:
    explicit WebAudio(const Resources& resources) : resources_(resources) {}

    void PlayOneShot(std::string_view clip, float volume) override;
    void SetEffectsMuted(bool muted) override { effectsMuted_ = muted; }
    void PlayMusic(std::string_view clip, float volume, bool loop) override;
    void StopMusic() override;
    void SetMusicMuted(bool muted) override;
    void SetMusicVolume(float volume) override;

  private:
    // The clip's file in the packed assets; empty when it is missing (logged once).
    const std::string& PathOf(std::string_view clip);

    const Resources& resources_;
    std::map<std::string, std::string, std::less<>> paths_;
    const std::string clip_none_;  // no clip: the music stops
    bool effectsMuted_ = false;
};

}  // namespace tb::web
