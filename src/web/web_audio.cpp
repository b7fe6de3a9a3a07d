/*
 * Forwards the engine's sound calls to the page's TB object, turning clip names into file paths on
 * the way. Muting differs by kind: effects are dropped here, before any lookup, while the music's
 * mute is passed on to the page.
 */
#include "web/web_audio.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/log.h"
#include "platform/resources.h"

// clang-format off
EM_JS(void, tb_audio_one_shot, (const char* path, float volume), {
    TB.playOneShot(UTF8ToString(path), volume);
});
EM_JS(void, tb_audio_music, (const char* path, float volume, int loop), {
    TB.playMusic(UTF8ToString(path), volume, loop !== 0);
});
EM_JS(void, tb_audio_stop_music, (), { TB.stopMusic(); });
EM_JS(void, tb_audio_music_muted, (int muted), { TB.setMusicMuted(muted !== 0); });
EM_JS(void, tb_audio_music_volume, (float volume), { TB.setMusicVolume(volume); });
// clang-format on

namespace tb::web {

const std::string& WebAudio::PathOf(std::string_view clip) {
    if (auto found = paths_.find(clip); found != paths_.end()) return found->second;
    std::string name(clip), path;
    if (auto file = resources_.SoundPath(name))
        path = file->string();
    else
        log::warn("Missing sound \"" + name + "\"");
    // A missing clip is cached with an empty path, so later calls skip the search and the warning.
    // The returned reference stays good because map entries do not move when others are added.
    return paths_.emplace(std::move(name), std::move(path)).first->second;
}

void WebAudio::PlayOneShot(std::string_view clip, float volume) {
    if (effectsMuted_ || clip.empty()) return;
    const std::string& path = PathOf(clip);
    if (!path.empty()) tb_audio_one_shot(path.c_str(), std::clamp(volume, 0.f, 1.f));
}

void WebAudio::PlayMusic(std::string_view clip, float volume, bool loop) {
    const std::string& path = clip.empty() ? clip_none_ : PathOf(clip);
    // No clip and a missing clip both stop the current music instead of leaving it playing.
    if (path.empty()) {
        StopMusic();
        return;
    }
    // Volumes are clamped before they reach the page: 1.5 is sent as 1.
    tb_audio_music(path.c_str(), std::clamp(volume, 0.f, 1.f), loop ? 1 : 0);
}

void WebAudio::StopMusic() {
    tb_audio_stop_music();
}

void WebAudio::SetMusicMuted(bool muted) {
    tb_audio_music_muted(muted ? 1 : 0);
}

void WebAudio::SetMusicVolume(float volume) {
    tb_audio_music_volume(std::clamp(volume, 0.f, 1.f));
}

}  // namespace tb::web
