#pragma once
// Sound output as the game sees it: one effects source that plays named clips once at a given
// volume and can be muted, and one music source that plays one named clip (usually looping) at a
// volume and can be stopped and muted. Volumes run from 0 (silent) to 1 (full).
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class AudioBackend {
  public:
    virtual ~AudioBackend();

    // Effects source. A muted source ignores new one-shots.
    virtual void PlayOneShot(std::string_view clip, float volume) = 0;
    virtual void SetEffectsMuted(bool muted) = 0;

    // Music source. Playing a clip replaces the one playing; muting keeps it playing silently,
    // so unmuting resumes where the music is.
    virtual void PlayMusic(std::string_view clip, float volume, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual void SetMusicMuted(bool muted) = 0;
    virtual void SetMusicVolume(float volume) = 0;
};

// The back end for runs without sound output: it only records what was asked, so tests and the
// headless driver can check it.
class NullAudio : public AudioBackend {
  public:
    struct OneShot {
        std::string clip;
        float volume = 0.0f;
        bool operator==(const OneShot&) const = default;
    };

    NullAudio();

    void PlayOneShot(std::string_view clip, float volume) override;
    void SetEffectsMuted(bool muted) override { effectsMuted_ = muted; }

    void PlayMusic(std::string_view clip, float volume, bool loop) override;
    void StopMusic() override { musicPlaying_ = false; }
    void SetMusicMuted(bool muted) override { musicMuted_ = muted; }
    void SetMusicVolume(float volume) override { musicVolume_ = volume; }

    bool EffectsMuted() const { return effectsMuted_; }
    bool MusicMuted() const { return musicMuted_; }
    bool MusicPlaying() const { return musicPlaying_; }

    // One-shots that were heard (played while the effects were not muted), oldest first: the
    // latest kKeptOneShots at least. The log's room is made once, so that a long game neither
    // grows it nor allocates for it while it plays; when it is full, its older half goes.
    static constexpr size_t kKeptOneShots = 1024;
    const std::vector<OneShot>& OneShots() const { return oneShots_; }
    void ClearOneShots() { oneShots_.clear(); }

    // The clip last given to PlayMusic (kept after StopMusic), its loop flag and the volume now.
    const std::string& MusicClip() const { return musicClip_; }
    bool MusicLooping() const { return musicLooping_; }
    float MusicVolume() const { return musicVolume_; }
    // How many times PlayMusic was called (a restart of the same clip counts too).
    int MusicStarts() const { return musicStarts_; }

  private:
    std::vector<OneShot> oneShots_;
    bool effectsMuted_ = false;
    std::string musicClip_;
    bool musicPlaying_ = false;
    bool musicLooping_ = false;
    bool musicMuted_ = false;
    float musicVolume_ = 1.0f;
    int musicStarts_ = 0;
};

}  // namespace tb
