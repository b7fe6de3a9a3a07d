/*
 * Keeps the music and sound switches in step with the saved preferences and the audio that is
 * playing. LoadAudioSetting reads both values on waking and applies them; a press goes to
 * HandleMusicBtn or HandleSoundBtn, which flips the flag, applies it, stores it and swaps the
 * visible button. Changes go through MusicController or SoundController when one exists, and
 * otherwise straight to the engine's mute flags. Only turning the sound off is delayed, by a timer
 * whose id is kept in soundOffTimer_.
 */
#include "shell/audio_setting.h"

#include <functional>
#include <string>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/timers.h"
#include "platform/ui.h"
#include "shell/music_controller.h"
#include "shell/panel_widgets.h"
#include "shell/sound_controller.h"

void AudioSetting::Awake() {
    LoadAudioSetting();
}

// The timer's callback uses this object, so a pending one must not outlive it.
void AudioSetting::OnDestroy() {
    if (soundOffTimer_ != 0 && IsAwake()) engine().timers().Cancel(soundOffTimer_);
    soundOffTimer_ = 0;
}

// Flushes at once so the choice does not wait for a later write. A failed flush is only logged,
// and the switch still takes effect for this run.
void AudioSetting::Store(std::string_view key, std::string_view value) {
    tb::Preferences& prefs = engine().prefs();
    prefs.SetString(key, value);
    if (!prefs.Flush()) tb::log::error("Could not store preference value");
}

// The button pointers may still be null here, as they are when Awake runs inside
// BuildAudioSwitches; the flags and the audio are set all the same.
void AudioSetting::LoadAudioSetting() {
    if (!IsAwake()) return;
    tb::Preferences& prefs = engine().prefs();
    // Anything but a saved "OFF" counts as on, and is saved as such.
    if (prefs.GetString(MUSIC) != OFF_STATE) prefs.SetString(MUSIC, ON_STATE);
    if (prefs.GetString(SOUND) != OFF_STATE) prefs.SetString(SOUND, ON_STATE);
    const std::string music = prefs.GetString(MUSIC);
    const std::string sound = prefs.GetString(SOUND);
    tb::log::info(music + ":" + sound);

    musicOn = music != OFF_STATE;
    if (MusicController::music) {
        if (musicOn)
            MusicController::music->MusicOn();
        else
            MusicController::music->MusicOff();
    } else {
        engine().audio().SetMusicMuted(!musicOn);
    }
    soundOn = sound != OFF_STATE;
    if (SoundController::sound) {
        if (soundOn)
            SoundController::sound->SoundOn();
        else
            SoundController::sound->SoundOff();
    } else {
        engine().audio().SetEffectsMuted(!soundOn);
    }
    ShowMusic();
    ShowSound();
}

void AudioSetting::ShowSwitches() {
    ShowMusic();
    ShowSound();
}

void AudioSetting::ShowMusic() {
    if (musicOnBtn) musicOnBtn->SetActive(musicOn);
    if (musicOffBtn) musicOffBtn->SetActive(!musicOn);
}

void AudioSetting::ShowSound() {
    if (soundOnBtn) soundOnBtn->SetActive(soundOn);
    if (soundOffBtn) soundOffBtn->SetActive(!soundOn);
}

// Both music buttons lead here, and the new state comes from musicOn, not from which of them was
// pressed.
void AudioSetting::HandleMusicBtn() {
    if (SoundController::sound) SoundController::sound->Click();
    if (!IsAwake()) return;
    musicOn = !musicOn;
    if (musicOn) {
        if (MusicController::music)
            MusicController::music->MusicOn();
        else
            engine().audio().SetMusicMuted(false);
    } else {
        if (MusicController::music)
            MusicController::music->MusicOff();
        else
            engine().audio().SetMusicMuted(true);
    }
    Store(MUSIC, musicOn ? ON_STATE : OFF_STATE);
    ShowMusic();
}

void AudioSetting::HandleSoundBtn() {
    if (SoundController::sound) SoundController::sound->Click();
    if (!IsAwake()) return;
    tb::Timers& timers = engine().timers();
    // A quick off and on, say 0.1 seconds apart, cancels the pending mute, so the effects never go
    // quiet.
    if (soundOffTimer_ != 0) timers.Cancel(soundOffTimer_);
    soundOffTimer_ = 0;
    if (!soundOn) {
        soundOn = true;
        if (SoundController::sound)
            SoundController::sound->SoundOn();
        else
            engine().audio().SetEffectsMuted(false);
        Store(SOUND, ON_STATE);
    } else {
        soundOn = false;
        // Stored now and not in the timer, because OnDestroy may cancel the timer before it fires.
        Store(SOUND, OFF_STATE);
        // The click just played is let through before the effects go quiet.
        soundOffTimer_ = timers.After(
            kSoundOffDelay,
            [this] {
                // Cleared first, so that neither a later press nor OnDestroy cancels a timer that
                // has already fired.
                soundOffTimer_ = 0;
                // LoadAudioSetting can set soundOn again without cancelling the timer, hence the
                // second look.
                if (soundOn) return;
                if (SoundController::sound)
                    SoundController::sound->SoundOff();
                else
                    engine().audio().SetEffectsMuted(true);
            },
            &node());
    }
    ShowSound();
}

AudioSetting* BuildAudioSwitches(tb::Node& parent, tb::Vec3 at, int order, float size) {
    tb::Node* holder = parent.CreateChild("AudioSetting");
    holder->localPosition = at;
    auto* setting = holder->AddComponent<AudioSetting>();
    const tb::Vec2 extent{size, size};
    // At the default size of 1.9 the centres lie 1.406 to each side, which leaves about 0.91
    // between the two switches.
    const float apart = size * 0.74f;
    auto music = [setting] { setting->HandleMusicBtn(); };
    auto sound = [setting] { setting->HandleSoundBtn(); };
    auto button = [&](const char* name, const char* picture, float x, std::function<void()> press) {
        return &panel::MakeButton(*holder, name, picture, {x, 0, 0}, extent, order, press)->node();
    };
    // The on and off buttons of a switch share one place and one handler; since one of them is
    // hidden at a time, the pair looks like a single button.
    setting->musicOnBtn = button("music", "toggle_music_on", -apart, music);
    setting->musicOffBtn = button("music", "toggle_music_off", -apart, music);
    setting->soundOnBtn = button("sound", "toggle_sound_on", apart, sound);
    setting->soundOffBtn = button("sound", "toggle_sound_off", apart, sound);
    const float labelSize = size * 0.24f;
    panel::Label(*holder, "MusicLabel", "Music", {-apart, -size * 0.74f, 0}, labelSize, order);
    panel::Label(*holder, "SoundLabel", "Sound", {apart, -size * 0.74f, 0}, labelSize, order);
    // A holder already in a live scene woke before its buttons existed: show them now.
    setting->ShowSwitches();
    return setting;
}
