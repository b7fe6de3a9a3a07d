#include "platform/audio.h"

namespace tb {

AudioBackend::~AudioBackend() = default;

void NullAudio::PlayOneShot(std::string_view clip, float volume) {
    if (effectsMuted_ || clip.empty()) return;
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
