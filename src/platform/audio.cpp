/*
 * Records sound requests instead of playing them: one-shots go into a bounded log unless effects
 * are muted, while each music request overwrites the last, muted or not.
 */
#include "platform/audio.h"

namespace tb {

AudioBackend::~AudioBackend() = default;

NullAudio::NullAudio() {
    oneShots_.reserve(kKeptOneShots);
}

void NullAudio::PlayOneShot(std::string_view clip, float volume) {
    if (effectsMuted_ || clip.empty()) return;
    // At 1024 entries the oldest 512 go, leaving 512 before the push.
    if (oneShots_.size() >= kKeptOneShots)
        oneShots_.erase(oneShots_.begin(), oneShots_.begin() + kKeptOneShots / 2);
    oneShots_.push_back({std::string(clip), volume});
}

void NullAudio::PlayMusic(std::string_view clip, float volume, bool loop) {
    ++musicStarts_;
    musicClip_ = std::string(clip);
    musicVolume_ = volume;
    musicLooping_ = loop;
    // An empty clip name is a missing clip: it plays nothing.
    musicPlaying_ = !clip.empty();
}

}  // namespace tb
