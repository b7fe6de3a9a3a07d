/*
 * Checks the audio backend that records calls in place of sound, so that other code's use of audio
 * can be observed. Calls mostly go in through an AudioBackend reference, while the results are
 * read from the NullAudio object behind it. One-shots pile up in a list until cleared; music is a
 * single slot whose clip, volume and mute state change with each call.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using OneShot = tb::NullAudio::OneShot;

// Four plays leave two records: the muted "swap" is dropped for good, not queued until unmuting,
// and the empty clip is never recorded.
TEST(NullAudio, RecordsOneShotsHeardWhileNotMuted) {
    tb::NullAudio audio;
    tb::AudioBackend& backend = audio;
    backend.PlayOneShot("click", 1.0f);
    backend.SetEffectsMuted(true);
    EXPECT_TRUE(audio.EffectsMuted());
    backend.PlayOneShot("swap", 0.5f);
    backend.SetEffectsMuted(false);
    backend.PlayOneShot("swap", 0.5f);
    backend.PlayOneShot("", 0.5f);  // a missing clip plays nothing
    EXPECT_EQ(audio.OneShots(), (std::vector<OneShot>{{"click", 1.0f}, {"swap", 0.5f}}));
    audio.ClearOneShots();
    EXPECT_TRUE(audio.OneShots().empty());
}

TEST(NullAudio, MusicSourceState) {
    tb::NullAudio audio;
    tb::AudioBackend& backend = audio;
    EXPECT_FALSE(audio.MusicPlaying());

    backend.PlayMusic("map", 0.6f, true);
    EXPECT_TRUE(audio.MusicPlaying());
    EXPECT_EQ(audio.MusicClip(), "map");
    EXPECT_TRUE(audio.MusicLooping());
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.6f);

    // Muting silences without stopping; unmuting carries on.
    backend.SetMusicMuted(true);
    EXPECT_TRUE(audio.MusicMuted());
    EXPECT_TRUE(audio.MusicPlaying());
    backend.SetMusicMuted(false);
    EXPECT_FALSE(audio.MusicMuted());

    backend.SetMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.2f);

    // A new clip replaces the old one; a mute set before carries over to it.
    backend.SetMusicMuted(true);
    backend.PlayMusic("win", 0.9f, false);
    EXPECT_EQ(audio.MusicClip(), "win");
    EXPECT_FALSE(audio.MusicLooping());
    EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.9f);
    EXPECT_TRUE(audio.MusicMuted());
    // Two starts, "map" and "win": muting, unmuting and changing the volume do not count as
    // starts.
    EXPECT_EQ(audio.MusicStarts(), 2);

    backend.StopMusic();
    EXPECT_FALSE(audio.MusicPlaying());
    // Stopping keeps the last clip's name, so MusicPlaying, not MusicClip, tells whether music is
    // on.
    EXPECT_EQ(audio.MusicClip(), "win");

    // Music and effects are separate sources.
    EXPECT_FALSE(audio.EffectsMuted());
    backend.PlayOneShot("click", 1.0f);
    EXPECT_EQ(audio.OneShots().size(), 1u);
}

TEST(NullAudio, MissingMusicClipPlaysNothing) {
    tb::NullAudio audio;
    audio.PlayMusic("map", 1.0f, true);
    // The empty clip is requested while "map" plays, so this shows that it ends the current music
    // instead of being ignored.
    audio.PlayMusic("", 1.0f, true);
    EXPECT_FALSE(audio.MusicPlaying());
}

TEST(NullAudio, UsableThroughTheInterface) {
    std::unique_ptr<tb::AudioBackend> backend = std::make_unique<tb::NullAudio>();
    backend->PlayMusic("level", 0.5f, true);
    backend->StopMusic();
    backend.reset();  // destroyed through the base class
    SUCCEED();
}

}  // namespace
