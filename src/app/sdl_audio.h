#pragma once
// Sound output through SDL_mixer: a small group of channels for one-shot effects and one music
// stream. Clips are found by name in the assets' sounds folder and kept once loaded.
#include <SDL_mixer.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/audio.h"

namespace tb {
class Resources;
}

namespace tb::app {

// Opens the audio device and returns the mixer back end, or the null back end (with a log line)
// when there is no device to play on.
std::unique_ptr<AudioBackend> OpenAudio(const Resources& resources);

class SdlAudio : public AudioBackend {
  public:
    // Effects share this many channels; a new one-shot takes a free one, else the oldest.
    static constexpr int kEffectChannels = 12;

    // The device must be open (Mix_OpenAudio) already; the back end closes it when it ends.
    explicit SdlAudio(const Resources& resources);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void PlayOneShot(std::string_view clip, float volume) override;
    void SetEffectsMuted(bool muted) override;
    void PlayMusic(std::string_view clip, float volume, bool loop) override;
    void StopMusic() override;
    void SetMusicMuted(bool muted) override;
    void SetMusicVolume(float volume) override;

  private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    struct MusicDeleter {
        void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
    };

    Mix_Chunk* Chunk(std::string_view clip);
    void ApplyMusicVolume();
    void ReportMissing(const std::string& clip);

    const Resources& resources_;
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>, std::less<>> chunks_;
    std::unique_ptr<Mix_Music, MusicDeleter> music_;
    std::set<std::string, std::less<>> reported_;
    bool effectsMuted_ = false;
    bool musicMuted_ = false;
    float musicVolume_ = 1.f;
};

}  // namespace tb::app
