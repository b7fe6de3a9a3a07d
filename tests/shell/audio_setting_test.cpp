// The music and sound switches and the music controller: what each switch stores and mutes and
// when, what survives a restart, and which track plays where.
#include "shell/audio_setting.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "board/game_constants.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/music_controller.h"
#include "shell/sound_controller.h"
#include "support/temp_dir.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// An engine with the run's controllers and a settings page with the two switches.
class Switches {
  public:
    // The default ":memory:" preferences vanish with the engine, which makes each such object a
    // fresh install. Pass a file path to carry settings from one run to the next.
    explicit Switches(const std::string& prefs = ":memory:", uint64_t seed = 1)
        : engine_(std::make_unique<tb::Engine>(tb::EngineOptions{{}, prefs, seed})) {}

    // Fills the preferences first (as an earlier run would have), then builds the page.
    void Open() {
        // The builder creates the controllers before the switches, and a test may open this page
        // in an engine that already has controllers from another scene.
        engine_->scenes().Register("Settings", [](tb::Scene& scene) {
            CreateAudioControllers(scene.engine());
            BuildAudioSwitches(scene.root(), {0, 0, 0}, 1);
        });
        engine_->scenes().LoadScene("Settings");
        engine_->Frame(kDt);
        // A plain pointer into the active scene's tree, owned by that scene; loading another scene
        // would leave it stale.
        setting_ = engine_->scenes().Active()->root().GetComponentInChildren<AudioSetting>();
    }

    tb::Engine& engine() { return *engine_; }
    // The cast to a reference throws if the engine's audio is some other type, so a test cannot go
    // on with a wrong object.
    tb::NullAudio& audio() { return dynamic_cast<tb::NullAudio&>(engine_->audio()); }
    AudioSetting& setting() { return *setting_; }
    // The fallback tells a key that was not stored apart from one stored as an empty string.
    std::string Pref(const char* key) { return engine_->prefs().GetString(key, "(missing)"); }
    // The switch buttons showing, by picture.
    std::set<std::string> Shown() {
        std::set<std::string> shown;
        for (tb::Button* b : tb::PressableButtons(engine_->scenes().Active()->root()))
            shown.insert(b->node().sprite->picture);
        return shown;
    }
    // One call makes one press, on the first pressable button of that name. The on and off buttons
    // of a switch answer to the same name, so a second call presses the switch back. An unknown
    // name fails the test but does not stop it.
    void Press(const std::string& name) {
        for (tb::Button* b : tb::PressableButtons(engine_->scenes().Active()->root()))
            if (b->buttonName == name) {
                b->Press();
                return;
            }
        ADD_FAILURE() << name;
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame. Without it, a quotient such as 0.1 s over
        // 1/60 s could land just under 6 and be cut to 5 frames.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i)
            engine_->Frame(kDt);
    }

  private:
    std::unique_ptr<tb::Engine> engine_;
    AudioSetting* setting_ = nullptr;
};

TEST(AudioSwitches, AFreshInstallStoresBothOnAndHearsEverything) {
    Switches s;
    s.Open();
    EXPECT_EQ(s.Pref("MUSIC"), "ON");
    EXPECT_EQ(s.Pref("SOUND"), "ON");
    EXPECT_FALSE(s.audio().MusicMuted());
    EXPECT_FALSE(s.audio().EffectsMuted());
    EXPECT_EQ(s.Shown(), (std::set<std::string>{"toggle_music_on", "toggle_sound_on"}));
}

struct StoredCase {
    const char* music;
    const char* sound;
    const char* musicAfter;
    const char* soundAfter;
    bool musicMuted;
    bool effectsMuted;
};

TEST(AudioSwitches, TheStoredStateIsAppliedWhenThePageIsBuilt) {
    // Only a stored "OFF" is off; anything else is stored as "ON".
    const StoredCase cases[] = {{"OFF", "OFF", "OFF", "OFF", true, true},
                                {"OFF", "ON", "OFF", "ON", true, false},
                                {"", "OFF", "ON", "OFF", false, true},
                                {"off", "maybe", "ON", "ON", false, false}};
    // Each row gets its own engine and in-memory preferences, so no row sees what an earlier one
    // stored.
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(std::string(c.music) + "/" + c.sound);
        Switches s;
        // Written before Open() because building the page is what reads the values, applies them
        // and stores the corrected ones. For example, "off" in lower case is not "OFF", so it
        // comes back as "ON" and unmuted.
        s.engine().prefs().SetString("MUSIC", c.music);
        s.engine().prefs().SetString("SOUND", c.sound);
        s.Open();
        EXPECT_EQ(s.Pref("MUSIC"), c.musicAfter);
        EXPECT_EQ(s.Pref("SOUND"), c.soundAfter);
        EXPECT_EQ(s.audio().MusicMuted(), c.musicMuted);
        EXPECT_EQ(s.audio().EffectsMuted(), c.effectsMuted);
        EXPECT_EQ(s.setting().musicOn, !c.musicMuted);
        EXPECT_EQ(s.setting().soundOn, !c.effectsMuted);
        EXPECT_EQ(s.Shown().count(c.musicMuted ? "toggle_music_off" : "toggle_music_on"), 1u);
        EXPECT_EQ(s.Shown().count(c.effectsMuted ? "toggle_sound_off" : "toggle_sound_on"), 1u);
    }
}

TEST(AudioSwitches, SoundOffStoredTurnsOnAtOnceWhenPressed) {
    Switches s;
    s.engine().prefs().SetString("SOUND", "OFF");
    s.Open();
    ASSERT_TRUE(s.audio().EffectsMuted());
    s.Press("sound");
    // Checked with no frame run after the press: turning sound on has no delay, unlike turning it
    // off.
    EXPECT_EQ(s.Pref("SOUND"), "ON");
    EXPECT_FALSE(s.audio().EffectsMuted());
    EXPECT_EQ(s.Shown().count("toggle_sound_on"), 1u);
}

TEST(AudioSwitches, SoundGoesQuietOnlyAfterTheClickHasBeenHeard) {
    Switches s;
    s.Open();
    // Forgets sounds from opening the page, so the count below covers this press alone.
    s.audio().ClearOneShots();
    s.Press("sound");
    // Stored at once, and the click of the press itself was heard...
    EXPECT_EQ(s.Pref("SOUND"), "OFF");
    ASSERT_EQ(s.audio().OneShots().size(), 1u);
    EXPECT_EQ(s.audio().OneShots()[0].clip, "click");
    // ...and the source is muted 0.2 s later.
    s.Run(0.2f - 2 * kDt);
    // Ten frames, about 0.167 s, fall short of the delay; two more reach 0.2 s. The two-frame
    // margin keeps the check clear of rounding in the summed frame times.
    EXPECT_FALSE(s.audio().EffectsMuted());
    s.Run(2 * kDt);
    EXPECT_TRUE(s.audio().EffectsMuted());
}

TEST(AudioSwitches, SwitchedBackOnBeforeTheDelayEndsSoundStaysOn) {
    Switches s;
    s.Open();
    s.Press("sound");
    s.Run(0.1f);
    s.Press("sound");
    // This runs well past 0.2 s after the first press, the moment its delayed mute would fall due.
    // The second press must have made that mute harmless.
    s.Run(0.5f);
    EXPECT_FALSE(s.audio().EffectsMuted());
    EXPECT_EQ(s.Pref("SOUND"), "ON");
}

TEST(AudioSwitches, MusicMutesAndUnmutesAtOnceAndTheTrackPlaysOn) {
    Switches s;
    s.Open();
    // A track has to be playing first, or the checks that it plays on through the mute would mean
    // nothing.
    MusicController::music->PlayOnMap();
    s.Press("music");
    EXPECT_TRUE(s.audio().MusicMuted());
    EXPECT_TRUE(s.audio().MusicPlaying());
    EXPECT_EQ(s.Pref("MUSIC"), "OFF");
    s.Press("music");
    EXPECT_FALSE(s.audio().MusicMuted());
    EXPECT_EQ(s.Pref("MUSIC"), "ON");
    // Music is muted rather than stopped, so the count stays at the single start made by
    // PlayOnMap().
    EXPECT_EQ(s.audio().MusicStarts(), 1) << "switching never restarts the track";
}

TEST(AudioSwitches, TheSwitchesSurviveARestart) {
    tbtest::TempDir dir("tangberry_audio");
    const std::string file = dir.Path("prefs.sqlite").string();
    {
        // The inner block ends the first engine before the second one opens the same file, as a
        // real restart would.
        Switches first(file);
        first.Open();
        first.Press("music");
        first.Press("sound");
        // Saved when set, not only at exit: a game killed now keeps them.
        tb::Preferences reader(file);
        EXPECT_EQ(reader.GetString("MUSIC"), "OFF");
        EXPECT_EQ(reader.GetString("SOUND"), "OFF");
    }
    Switches second(file);
    // The controllers start muted before any page is shown.
    second.engine().scenes().Register(
        "Bare", [](tb::Scene& scene) { CreateAudioControllers(scene.engine()); });
    second.engine().scenes().LoadScene("Bare");
    // This scene has no switches, so the muting can come only from the controllers reading the
    // stored values themselves.
    EXPECT_TRUE(second.audio().MusicMuted());
    EXPECT_TRUE(second.audio().EffectsMuted());
    second.Open();
    EXPECT_EQ(second.Shown(), (std::set<std::string>{"toggle_music_off", "toggle_sound_off"}));
}

// --- the music controller

class Music : public ::testing::Test {
  protected:
    // MODE is a static that PlayOnGamePlay() reads to choose its track. It is set before each test
    // and cleared afterwards, so a mode such as "boss_battle" does not leak into the next test.
    void SetUp() override { Contance::MODE = "order_fulfillment"; }
    void TearDown() override { Contance::MODE.clear(); }

    // Returns the shared static pointer, not a lookup in the scene. It refers to the engine passed
    // in, so use it only while that engine lives.
    MusicController* Make(tb::Engine& engine) {
        CreateAudioControllers(engine);
        return MusicController::music;
    }
    static tb::NullAudio& Audio(tb::Engine& engine) {
        return dynamic_cast<tb::NullAudio&>(engine.audio());
    }
};

TEST_F(Music, TheMapAndHomeShareTheFirstTrackOnALoop) {
    tb::Engine engine;
    MusicController* music = Make(engine);
    music->PlayOnMap();
    EXPECT_EQ(Audio(engine).MusicClip(), "music_map");
    EXPECT_TRUE(Audio(engine).MusicLooping());
    // Entry 0 of the volume list goes with entry 0 of the clip list, the track shared by map and
    // home.
    EXPECT_FLOAT_EQ(Audio(engine).MusicVolume(), music->bg_Volume[0]);
    music->PlayOnHome();
    EXPECT_EQ(Audio(engine).MusicClip(), "music_map");
}

TEST_F(Music, ABossLevelPlaysTheBossTrack) {
    tb::Engine engine;
    MusicController* music = Make(engine);
    Contance::MODE = "boss_battle";
    // Repeated because other levels draw their track at random; a single call could match by luck.
    for (int i = 0; i < 5; ++i) {
        music->PlayOnGamePlay();
        EXPECT_EQ(Audio(engine).MusicClip(), "music_boss");
        EXPECT_TRUE(Audio(engine).MusicLooping());
    }
}

TEST_F(Music, OtherLevelsDrawOneOfTheTwoLevelTracksFromTheSeed) {
    std::set<std::string> heard;
    // Each seed is run twice with a new engine, which shows that the draw depends on the seed and
    // not on what ran before. Sixteen seeds together must reach both tracks, so a draw stuck on
    // one of them fails at the end.
    for (uint64_t seed = 1; seed <= 16; ++seed) {
        std::string first;
        for (int run = 0; run < 2; ++run) {
            tb::Engine engine(tb::EngineOptions{{}, ":memory:", seed});
            Make(engine)->PlayOnGamePlay();
            const std::string clip = Audio(engine).MusicClip();
            EXPECT_TRUE(clip == "music_level_1" || clip == "music_level_2") << clip;
            EXPECT_TRUE(Audio(engine).MusicLooping());
            // The same seed hears the same track.
            if (run == 0) first = clip;
            EXPECT_EQ(clip, first) << "seed " << seed;
            heard.insert(clip);
        }
    }
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Music, WinAndLoseJinglesPlayOnceALevel) {
    tb::Engine engine;
    MusicController* music = Make(engine);
    music->PlayOnGamePlay();
    music->PlayWin();
    EXPECT_EQ(Audio(engine).MusicClip(), "music_win");
    // Taken after the first win, so it already counts the level track and one jingle. From here
    // the repeated wins add nothing, the first lose adds one, and the win after the reset adds
    // another.
    const int starts = Audio(engine).MusicStarts();
    music->PlayWin();
    music->PlayWin();
    EXPECT_EQ(Audio(engine).MusicStarts(), starts);
    // Having played the win jingle does not use up the lose jingle; each is held back only by its
    // own repeat.
    music->PlayLose();
    EXPECT_EQ(Audio(engine).MusicClip(), "music_lose");
    music->PlayLose();
    EXPECT_EQ(Audio(engine).MusicStarts(), starts + 1);
    // The next level may win again.
    music->isRunOne = false;
    music->PlayWin();
    EXPECT_EQ(Audio(engine).MusicStarts(), starts + 2);
}

TEST_F(Music, AMissingClipStopsTheOldOneAndPlaysNothing) {
    tb::Engine engine;
    MusicController* music = Make(engine);
    music->PlayOnMap();
    // An empty clip name must still stop the old track, or the previous screen's music would carry
    // on.
    music->musicClips[0].clear();
    music->PlayOnMap();
    EXPECT_FALSE(Audio(engine).MusicPlaying());
    music->musicClips.clear();
    music->PlayOnGamePlay();  // no tracks at all: nothing happens
    EXPECT_FALSE(Audio(engine).MusicPlaying());
}

TEST_F(Music, TheFirstControllerPlaysForTheWholeRun) {
    tb::Engine engine;
    MusicController* first = Make(engine);
    SoundController* sound = SoundController::sound;
    // A second pair of controllers on one node of the persistent scene. They must give way to the
    // first pair, and their node must be gone after the next frame.
    tb::Node* later = engine.scenes().Persistent().root().CreateChild("LaterMusic");
    later->AddComponent<MusicController>();
    later->AddComponent<SoundController>();
    engine.Frame(kDt);
    EXPECT_EQ(MusicController::music, first);
    EXPECT_EQ(SoundController::sound, sound);
    EXPECT_EQ(engine.scenes().Persistent().root().Find("LaterMusic"), nullptr);
    // Scenes come and go; the controllers stay.
    engine.scenes().Register("A", [](tb::Scene& scene) { CreateAudioControllers(scene.engine()); });
    engine.scenes().LoadScene("A");
    // Loading the scene twice runs its builder twice, so CreateAudioControllers() must leave
    // existing controllers alone.
    engine.scenes().LoadScene("A");
    EXPECT_EQ(MusicController::music, first);
    EXPECT_EQ(SoundController::sound, sound);
}

TEST_F(Music, SetVolumnSetsTheMusicSourcesVolume) {
    tb::Engine engine;
    MusicController* music = Make(engine);
    music->PlayOnMap();
    // Called after PlayOnMap(), because starting a track sets the volume from the list and would
    // overwrite this one.
    music->SetVolumn(0.2f);
    EXPECT_FLOAT_EQ(Audio(engine).MusicVolume(), 0.2f);
}

}  // namespace
