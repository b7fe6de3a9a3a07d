#include "shell/music_controller.h"

#include "shell/ads.h"

#include "board/game_constants.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "shell/sound_controller.h"

MusicController* MusicController::music = nullptr;

namespace {
constexpr std::string_view kBossMode = "boss_battle";
}  // namespace

void MusicController::Awake() {
    // The first controller keeps playing across scenes; one made later goes at once.
    if (music && music != this) {
        node().Destroy();
        return;
    }
    music = this;
    // The music source starts as the player left it.
    if (engine().prefs().GetString("MUSIC", "ON") == "OFF") MusicOff();
}

void MusicController::OnDestroy() {
    if (music == this) music = nullptr;
}

void MusicController::StartClip(std::string_view clip, float volume, bool loop) {
    if (!IsAwake()) return;
    tb::AudioBackend& audio = engine().audio();
    audio.StopMusic();
    playing_ = std::string(clip);
    // A missing clip plays nothing.
    if (clip.empty()) return;
    audio.PlayMusic(clip, volume, loop);
}

void MusicController::PlayTrack(size_t index) {
    if (index >= musicClips.size()) return;
    const float volume = index < bg_Volume.size() ? bg_Volume[index] : 1.f;
    StartClip(musicClips[index], volume, true);
}

void MusicController::PlayOnMap() {
    PlayTrack(0);
}

void MusicController::PlayOnHome() {
    PlayTrack(0);
}

void MusicController::PlayOnGamePlay() {
    if (!IsAwake() || musicClips.empty()) return;
    if (Contance::MODE == kBossMode) {
        PlayTrack(musicClips.size() - 1);
        return;
    }
    // One of the two level tracks, drawn from a copy of the game's seeded generator: a replay
    // with the same seed hears the same music, and the draw leaves the pieces dealt after it
    // exactly as they would be without music.
    tb::Random draw = engine().random();
    PlayTrack(static_cast<size_t>(draw.Range(1, 3)));
}

void MusicController::PlayWin() {
    if (isRunOne) return;
    isRunOne = true;
    // The jingle is heard once over the result popup rather than repeated behind it.
    StartClip(Win, Win_Volume, false);
}

void MusicController::PlayLose() {
    if (isRunOneLose) return;
    isRunOneLose = true;
    StartClip(Lose, Lose_Volume, false);
}

void MusicController::MusicOn() {
    if (IsAwake()) engine().audio().SetMusicMuted(false);
}

void MusicController::MusicOff() {
    if (IsAwake()) engine().audio().SetMusicMuted(true);
}

void MusicController::SetVolumn(float volume) {
    if (IsAwake()) engine().audio().SetMusicVolume(volume);
}

void SceneMusic::Start() {
    MusicController* music = MusicController::music;
    if (!music) return;
    if (track == Track::Map)
        music->PlayOnMap();
    else
        music->PlayOnHome();
}

void CreateAudioControllers(tb::Engine& engine) {
    tb::Node& persistent = engine.scenes().Persistent().root();
    if (!SoundController::sound) persistent.CreateChild("Sound")->AddComponent<SoundController>();
    if (!MusicController::music) persistent.CreateChild("Music")->AddComponent<MusicController>();
    EnsureAds(engine);
}
