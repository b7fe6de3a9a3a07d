/*
 * Plays sounds through one open SDL_mixer device. OpenAudio sets the device up and leaves it to
 * SdlAudio, whose destructor closes it; if SDL's audio or the mixer cannot open, a silent back end
 * is returned instead. Effects are loaded on first use and remembered, even when loading fails,
 * while PlayMusic loads its clip anew. Muting cuts effects off but only turns music down to zero.
 */
#include "app/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/resources.h"

namespace tb::app {
namespace {

constexpr int kEffectsGroup = 1;

// MIX_MAX_VOLUME is 128, so 0.5 gives 64; values outside 0 to 1 are clamped.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<AudioBackend> OpenAudio(const Resources& resources) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::warn(std::string("No audio device (") + SDL_GetError() + "): playing silently");
        return std::make_unique<NullAudio>();
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::warn(std::string("Audio could not open (") + Mix_GetError() + "): playing silently");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::make_unique<NullAudio>();
    }
    return std::make_unique<SdlAudio>(resources);
}

SdlAudio::SdlAudio(const Resources& resources) : resources_(resources) {
    Mix_AllocateChannels(kEffectChannels);
    Mix_GroupChannels(0, kEffectChannels - 1, kEffectsGroup);
}

// Playback stops first, then the sounds are freed, and only then is the device closed, since
// freeing them needs the mixer still open.
SdlAudio::~SdlAudio() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    music_.reset();
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// insert reports true only for a new name, so each is logged once, whether asked for as effect or
// as music.
void SdlAudio::ReportMissing(const std::string& clip) {
    if (reported_.insert(clip).second) log::warn("Missing sound \"" + clip + "\"");
}

Mix_Chunk* SdlAudio::Chunk(std::string_view clip) {
    if (auto found = chunks_.find(clip); found != chunks_.end()) return found->second.get();
    std::string name(clip);
    Mix_Chunk* chunk = nullptr;
    if (auto path = resources_.SoundPath(name)) {
        chunk = Mix_LoadWAV(path->string().c_str());
        if (!chunk) log::warn("Sound \"" + name + "\" could not be read: " + Mix_GetError());
    } else {
        ReportMissing(name);
    }
    // A clip that failed stays remembered as missing, so it is not looked up every time.
    chunks_[name].reset(chunk);
    return chunk;
}

void SdlAudio::PlayOneShot(std::string_view clip, float volume) {
    if (effectsMuted_ || clip.empty()) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    int channel = Mix_GroupAvailable(kEffectsGroup);
    // With all channels busy, the effect that has played longest is cut off.
    if (channel < 0) channel = Mix_GroupOldest(kEffectsGroup);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    Mix_Volume(channel, MixVolume(volume));
    Mix_PlayChannel(channel, chunk, 0);
}

void SdlAudio::SetEffectsMuted(bool muted) {
    effectsMuted_ = muted;
    if (muted) Mix_HaltGroup(kEffectsGroup);
}

void SdlAudio::PlayMusic(std::string_view clip, float volume, bool loop) {
    // The former music ends in any case, even if the new clip is empty or missing.
    Mix_HaltMusic();
    music_.reset();
    musicVolume_ = volume;
    if (clip.empty()) return;
    std::string name(clip);
    auto path = resources_.SoundPath(name);
    if (!path) {
        ReportMissing(name);
        return;
    }
    music_.reset(Mix_LoadMUS(path->string().c_str()));
    if (!music_) {
        log::warn("Music \"" + name + "\" could not be read: " + Mix_GetError());
        return;
    }
    ApplyMusicVolume();
    // -1 repeats without end and 1 plays the music once.
    Mix_PlayMusic(music_.get(), loop ? -1 : 1);
}

// The music stays loaded until the next PlayMusic or the destructor frees it.
void SdlAudio::StopMusic() {
    Mix_HaltMusic();
}

void SdlAudio::ApplyMusicVolume() {
    Mix_VolumeMusic(musicMuted_ ? 0 : MixVolume(musicVolume_));
}

void SdlAudio::SetMusicMuted(bool muted) {
    // Muted music keeps playing silently, so that unmuting resumes where it is.
    musicMuted_ = muted;
    ApplyMusicVolume();
}

void SdlAudio::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    ApplyMusicVolume();
}

}  // namespace tb::app
