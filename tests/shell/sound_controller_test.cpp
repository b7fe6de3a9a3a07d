// The sound effects: which clip each game event plays, the saved off switch, the held-back
// match pop, and the synthesised clip files.
#include "shell/sound_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/scene.h"
#include "shell/music_controller.h"
#include "support/temp_dir.h"
#include "tools/sound_bank.h"

namespace {

namespace fs = std::filesystem;
// Runs SoundController against an audio backend that records one-shot clips instead of playing
// them, then checks the clip files that WriteSoundBank generates. The controller tests fire an
// event, step the engine in sixtieths of a second where a hold must run out, and compare the
// recorded clip names. Pops and the two kinds of blast are held back for a time the caller passes,
// and the saved "SOUND" text decides whether anything is heard. The file tests write the whole
// bank into a temporary folder, parse the results as WAV and measure length, loudness and pitch.
// The last comparison ties the shipped files to the bank's present output byte for byte.
constexpr float kDt = 1.f / 60.f;

// Gives each test a fresh engine with one controller on the persistent scene. sound_ is borrowed
// from its node, so it must not be used once that node is destroyed.
class Sounds : public ::testing::Test {
  protected:
    void SetUp() override {
        tb::Node* node = engine_.scenes().Persistent().root().CreateChild("Sound");
        sound_ = node->AddComponent<SoundController>();
    }

    // The cast to a reference throws std::bad_cast if the engine has another audio backend, which
    // fails the test at once.
    tb::NullAudio& audio() { return dynamic_cast<tb::NullAudio&>(engine_.audio()); }

    // Returns the clip names in the order they were played since the record was last cleared.
    std::vector<std::string> Heard() {
        std::vector<std::string> clips;
        for (const auto& shot : audio().OneShots())
            clips.push_back(shot.clip);
        return clips;
    }

    void RunFor(float seconds) {
        // The added half rounds to the nearest frame, so a quotient just under 18 still gives 18
        // frames for 0.3 s.
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i)
            engine_.Frame(kDt);
    }

    tb::Engine engine_;
    SoundController* sound_ = nullptr;
};

TEST_F(Sounds, FirstControllerIsTheOneForTheWholeRun) {
    EXPECT_EQ(SoundController::sound, sound_);
    tb::Node* later = engine_.scenes().Persistent().root().CreateChild("LaterSound");
    // A second controller must not take over the shared pointer that the first one set.
    later->AddComponent<SoundController>();
    EXPECT_EQ(SoundController::sound, sound_);
}

struct ClipCase {
    const char* name;
    // Wrapping the call lets one table hold events with and without a hold argument.
    std::function<void(SoundController&)> play;
    // A view does not own its text, so it has to refer to something that outlives the case, as the
    // controller's clip constants do.
    std::string_view clip;
    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }
};

// Joins the fixture with the parameter interface, so each case runs against its own engine and
// controller.
class EventClips : public Sounds, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(EventClips, EachEventPlaysItsClipOnce) {
    GetParam().play(*sound_);
    // Stops here on a wrong count, because the checks below read the first entry.
    ASSERT_EQ(audio().OneShots().size(), 1u);
    EXPECT_EQ(audio().OneShots()[0].clip, GetParam().clip);
    EXPECT_GT(audio().OneShots()[0].volume, 0.f);
    EXPECT_LE(audio().OneShots()[0].volume, 1.f);
}

// An event is covered only if it has a row here. The case name becomes part of the test name, so
// it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sounds, EventClips,
    ::testing::Values(
        ClipCase{"Click", [](SoundController& s) { s.Click(); }, SoundController::kClipClick},
        ClipCase{"Swap", [](SoundController& s) { s.Swap_Move(); }, SoundController::kClipSwap},
        ClipCase{"WrongSwap", [](SoundController& s) { s.WrongSwap(); },
                 SoundController::kClipWrongSwap},
        ClipCase{"Match", [](SoundController& s) { s.MatchSwap(0.3f); },
                 SoundController::kClipMatch[0]},
        ClipCase{"Drop", [](SoundController& s) { s.dropSoundPlay(); }, SoundController::kClipDrop},
        ClipCase{"Blender", [](SoundController& s) { s.BlendedSound(); },
                 SoundController::kClipBlended},
        ClipCase{"Eat", [](SoundController& s) { s.EatSoundPlay(); }, SoundController::kClipEat},
        ClipCase{"Ice", [](SoundController& s) { s.IceSoundPlay(); }, SoundController::kClipIce},
        ClipCase{"Cow", [](SoundController& s) { s.CowSound(); }, SoundController::kClipCow},
        ClipCase{"Thunder", [](SoundController& s) { s.ExplodeThunder(0.3f); },
                 SoundController::kClipThunder},
        ClipCase{"Boom", [](SoundController& s) { s.ExplodeBoom(0.3f); },
                 SoundController::kClipBoom},
        ClipCase{"Rocket", [](SoundController& s) { s.rocket_Sound(); },
                 SoundController::kClipRocket},
        ClipCase{"Hammer", [](SoundController& s) { s.Hammer(); }, SoundController::kClipHammer},
        ClipCase{"Order", [](SoundController& s) { s.OrderSound(); }, SoundController::kClipOrder},
        ClipCase{"Glass", [](SoundController& s) { s.glassSoundPlay(); },
                 SoundController::kClipGlass},
        ClipCase{"BonusStar", [](SoundController& s) { s.StarSoundPlay(); },
                 SoundController::kClipBonusStar},
        ClipCase{"MeterStar", [](SoundController& s) { s.effStarPlay(); },
                 SoundController::kClipStar},
        ClipCase{"WinStar", [](SoundController& s) { s.WinStarSoundPlay(); },
                 SoundController::kClipWinStar},
        ClipCase{"Rewarded", [](SoundController& s) { s.rewardedPlay(); },
                 SoundController::kClipRewarded},
        ClipCase{"IceCream", [](SoundController& s) { s.iceCreamPlay(); },
                 SoundController::kClipIceCream}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST_F(Sounds, SavedSoundOffSilencesEveryEffect) {
    // Written after the controller was made, so the test also shows that the setting is looked up
    // when a sound is asked for and not just once at the start.
    engine_.prefs().SetString("SOUND", "OFF");
    EXPECT_FALSE(sound_->IsSoundOn());
    sound_->Click();
    sound_->Swap_Move();
    sound_->MatchSwap(0.3f);
    sound_->ExplodeThunder(0.3f);
    sound_->ExplodeBoom(0.3f);
    sound_->rocket_Sound();
    sound_->Play("anything");
    EXPECT_TRUE(audio().OneShots().empty());
    // A silenced pop or blast does not hold the next one back.
    EXPECT_FALSE(sound_->isPlayMatchSwap);
    EXPECT_FALSE(sound_->isPlayExplodeThunder);
    EXPECT_FALSE(sound_->isPlayExplodeBoom);

    // No frame has run since the silenced calls, so a hold started by one of them would still
    // swallow the sounds below.
    engine_.prefs().SetString("SOUND", "ON");
    sound_->Click();
    sound_->MatchSwap(0.3f);
    sound_->ExplodeThunder(0.3f);
    sound_->ExplodeBoom(0.3f);
    // "match_1" also shows that the silenced pop did not move the cascade on to the next pitch.
    EXPECT_EQ(Heard(),
              (std::vector<std::string>{"click", "match_1", "explode_thunder", "explode_boom"}));
}

TEST_F(Sounds, SoundOffMutesTheSourceAndSoundOnUnmutesItAndNothingElse) {
    sound_->SoundOff();
    EXPECT_TRUE(audio().EffectsMuted());
    sound_->Click();
    EXPECT_TRUE(audio().OneShots().empty());
    // Muting acts on the audio source alone. Saving the player's choice is left to the caller.
    EXPECT_FALSE(engine_.prefs().HasKey("SOUND"));
    sound_->SoundOn();
    EXPECT_FALSE(audio().EffectsMuted());
    sound_->Click();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"click"}));
}

// Uses an engine of its own because the setting has to be saved before the controller exists, and
// the Sounds fixture makes one in SetUp.
TEST(SoundStart, AControllerMadeWithSoundSavedOffStartsMuted) {
    tb::Engine engine;
    engine.prefs().SetString("SOUND", "OFF");
    engine.scenes().Persistent().root().CreateChild("Sound")->AddComponent<SoundController>();
    EXPECT_TRUE(dynamic_cast<tb::NullAudio&>(engine.audio()).EffectsMuted());
}

TEST_F(Sounds, MissingSoundSettingMeansOn) {
    // Makes sure the test really starts from a missing key and not from one that says "ON".
    ASSERT_FALSE(engine_.prefs().HasKey("SOUND"));
    EXPECT_TRUE(sound_->IsSoundOn());
    sound_->IceSoundPlay();
    EXPECT_EQ(audio().OneShots().size(), 1u);
}

TEST_F(Sounds, PiecesClearingTogetherPopOnceUntilTheHoldIsOver) {
    sound_->MatchSwap(0.3f);
    sound_->MatchSwap(0.3f);
    sound_->MatchSwap(0.3f);
    EXPECT_EQ(audio().OneShots().size(), 1u);
    // Sixteen of the hold's 18 frames. Stopping two frames short keeps the check clear of rounding
    // at the very end of the hold.
    RunFor(0.3f - 2 * kDt);
    sound_->MatchSwap(0.3f);
    EXPECT_EQ(audio().OneShots().size(), 1u);
    // Completes the 18 frames, after which a pop must sound again.
    RunFor(2 * kDt);
    sound_->MatchSwap(0.3f);
    EXPECT_EQ(audio().OneShots().size(), 2u);
    // Other effects are never held back.
    sound_->IceSoundPlay();
    sound_->IceSoundPlay();
    // Two pops from above and two ice sounds, the latter played in the same frame.
    EXPECT_EQ(audio().OneShots().size(), 4u);
}

struct BlastCase {
    const char* name;
    std::function<void(SoundController&, float)> blast;
    std::string_view clip;
    // The blast of the other kind, fired while the first is held, to show that the two holds do
    // not share a flag.
    std::function<void(SoundController&, float)> otherBlast;
    friend void PrintTo(const BlastCase& c, std::ostream* os) { *os << c.name; }
};

// Runs the same hold checks once for each kind of blast.
class HeldBackBlasts : public Sounds, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(HeldBackBlasts, SpecialsGoingOffTogetherSoundOnceUntilTheHoldIsOver) {
    const BlastCase& blast = GetParam();
    // Ten specials of one kind firing in the same frame.
    for (int i = 0; i < 10; ++i)
        blast.blast(*sound_, 0.3f);
    // Of ten calls in one frame only the first is recorded.
    EXPECT_EQ(Heard(), (std::vector<std::string>{std::string(blast.clip)}));
    // The other kind of blast has a hold of its own, and the rocket is never held back.
    blast.otherBlast(*sound_, 0.3f);
    sound_->rocket_Sound();
    sound_->rocket_Sound();
    // One held blast, one of the other kind and two rockets.
    EXPECT_EQ(audio().OneShots().size(), 4u);

    audio().ClearOneShots();
    // No frame has run since the first blast, so this stops at 16 of the 18 frames its hold lasts.
    RunFor(0.3f - 2 * kDt);
    blast.blast(*sound_, 0.3f);
    EXPECT_TRUE(Heard().empty()) << "still inside the hold";
    RunFor(2 * kDt);
    // The first of these two calls sounds and starts a new hold, which swallows the second.
    blast.blast(*sound_, 0.3f);
    blast.blast(*sound_, 0.3f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{std::string(blast.clip)}));

    // A shorter hold ends sooner: the hold is the caller's, not a fixed time.
    RunFor(0.35f);
    // The 0.35 s just run outlast the hold taken above, so the short hold below starts from a free
    // state.
    audio().ClearOneShots();
    blast.blast(*sound_, 0.1f);
    // Seven frames, one more than 0.1 s needs. A fixed hold of 0.3 s would still have 11 frames to
    // go and would swallow the next blast.
    RunFor(0.1f + kDt);
    blast.blast(*sound_, 0.1f);
    EXPECT_EQ(audio().OneShots().size(), 2u);
}

// Each row names the other kind as its otherBlast, so the independence of the holds is checked
// both ways round.
INSTANTIATE_TEST_SUITE_P(
    Sounds, HeldBackBlasts,
    ::testing::Values(BlastCase{"Thunder",
                                [](SoundController& s, float hold) { s.ExplodeThunder(hold); },
                                SoundController::kClipThunder,
                                [](SoundController& s, float hold) { s.ExplodeBoom(hold); }},
                      BlastCase{"Boom", [](SoundController& s, float hold) { s.ExplodeBoom(hold); },
                                SoundController::kClipBoom,
                                [](SoundController& s, float hold) { s.ExplodeThunder(hold); }}),
    [](const ::testing::TestParamInfo<BlastCase>& info) { return std::string(info.param.name); });

TEST_F(Sounds, PopsInACascadeClimbAndStartLowAgainAfterAPause) {
    std::vector<std::string> expected;
    for (int pop = 0; pop < 6; ++pop) {
        sound_->MatchSwap(0.3f);
        // 21 frames: past the 18 of the hold, so each pop is heard, yet soon enough to count as
        // the same cascade.
        RunFor(0.35f);
    }
    // The pitch climbs one step per pop and stays on the fourth clip, so the fifth and sixth pops
    // repeat it.
    expected = {"match_1", "match_2", "match_3", "match_4", "match_4", "match_4"};
    EXPECT_EQ(Heard(), expected);

    // With the 0.35 s already run after the last pop, this makes a pause of 1.85 s, long enough
    // for the cascade to start over.
    RunFor(1.5f);
    audio().ClearOneShots();
    sound_->MatchSwap(0.3f);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"match_1"}));
}

TEST_F(Sounds, ControllerGoneLeavesNoInstanceBehind) {
    // Three holds are started so that timed work is still pending when the node is destroyed.
    sound_->MatchSwap(0.3f);
    sound_->ExplodeThunder(0.3f);
    sound_->ExplodeBoom(0.3f);
    sound_->node().Destroy();
    engine_.Frame(kDt);
    // The shared pointer has to be cleared with the controller, or a later caller would reach a
    // destroyed object.
    EXPECT_EQ(SoundController::sound, nullptr);
    RunFor(0.5f);  // the pending holds end quietly
}

// --- the clip files
// --------------------------------------------------------------------------------

struct WavInfo {
    // Set last by ReadWav, so it stays false whenever reading stops early, even if some of the
    // other fields are already filled.
    bool valid = false;
    int channels = 0, bits = 0, rate = 0;
    std::vector<int16_t> samples;
};

// Accepts only the plain layout of a 44-byte header followed directly by 16-bit samples. A file
// that cannot be opened yields no bytes and comes back as not valid.
WavInfo ReadWav(const fs::path& path) {
    WavInfo info;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    // The last header field read below covers bytes 40 to 43, so anything shorter than 44 would be
    // read past its end.
    if (bytes.size() < 44) return info;
    // WAV numbers are little-endian. Joining the bytes by hand gives the same result whatever the
    // byte order of the machine.
    auto u16 = [&](size_t at) { return bytes[at] | (bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) {
        // The halves are widened to unsigned before the shift: a high half of 0x8000 or more would
        // not fit a signed 32-bit int once moved up by 16.
        return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16);
    };
    if (std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return info;
    info.channels = u16(22);
    info.rate = static_cast<int>(u32(24));
    info.bits = u16(34);
    const uint32_t dataBytes = u32(40);
    // The file must be exactly the header plus the promised data: 1000 data bytes mean a file of
    // 1044. A cut-off file or one with more chunks is refused.
    if (44 + dataBytes != bytes.size()) return info;
    // Each pair of bytes is one signed sample, so 0xFFFF becomes -1. The test on at + 1 keeps an
    // odd last byte from being read as half a pair.
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        info.samples.push_back(static_cast<int16_t>(u16(at)));
    info.valid = true;
    return info;
}

class SoundBank : public ::testing::Test {
  protected:
    // ctest runs the tests as parallel processes: each one writes into a folder of its own,
    // which the bank itself has to make.
    tbtest::TempDir root_{"tangberry_sound_bank"};
    // Declared after root_ because members are initialised in that order and this path is built
    // from it.
    fs::path dir_ = root_.Path("bank");
};

// "music_win" and "music_lose" share the prefix but are not loops, so they get false here and are
// measured with the effects.
bool IsMusicLoop(const std::string& name) {
    return name == "music_map" || name.starts_with("music_level_") || name == "music_boss";
}

TEST_F(SoundBank, WritesEveryClipTheGamePlaysAsSmallCleanWavFiles) {
    std::ostringstream err;
    // Neither the bank folder nor "sounds" inside it exists yet, so the writer has to create two
    // levels.
    ASSERT_EQ(WriteSoundBank(dir_ / "sounds", err), 0) << err.str();
    std::vector<std::string> expected = {
        "click",      "swap",     "wrong_swap",      "eat",          "drop",      "blended",
        "ice",        "cow",      "explode_thunder", "explode_boom", "rocket",    "star",
        "bonus_star", "win_star", "music_win",       "music_lose",   "glass",     "order",
        "ice_cream",  "hammer",   "rewarded",        "music_map",    "music_boss"};
    // The match pops and level tracks come from the controllers' own constants, which ties the
    // names the game asks for to those the bank writes.
    for (std::string_view match : SoundController::kClipMatch)
        expected.emplace_back(match);
    expected.emplace_back(MusicController::kTrackLevel1);
    expected.emplace_back(MusicController::kTrackLevel2);
    // Order does not matter, but a missing, extra or repeated name fails, so a new clip has to be
    // added to this list too.
    EXPECT_THAT(SoundBankClipNames(), ::testing::UnorderedElementsAreArray(expected));

    for (const std::string& name : SoundBankClipNames()) {
        if (IsMusicLoop(name)) continue;
        SCOPED_TRACE(name);
        const fs::path file = dir_ / "sounds" / (name + ".wav");
        ASSERT_TRUE(fs::exists(file));
        // The music jingles last a few seconds; effects are short.
        const bool jingle = name.starts_with("music_");
        // At the lowest rate allowed below, 22050 Hz, an effect of 0.7 s takes 22050 x 0.7 x 2 +
        // 44 = 30914 bytes, which fits under 40 KiB.
        EXPECT_LT(fs::file_size(file), (jingle ? 100u : 40u) * 1024u);
        WavInfo wav = ReadWav(file);
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_GE(wav.rate, 22050);
        // front() and back() further down need samples to be there.
        ASSERT_GT(wav.samples.size(), 100u);
        // Played at the rate its header gives, each clip lasts as long as it was made to.
        const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
        if (jingle) {
            EXPECT_GE(seconds, 2.0);
            EXPECT_LE(seconds, 3.0);
        } else {
            EXPECT_LE(seconds, 0.7);
        }
        int peak = 0;
        // Measured as int, where the magnitude of -32768 fits; it would not fit in 16 bits.
        for (int16_t s : wav.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 32767 / 4);  // clearly audible...
        EXPECT_LT(peak, 32767);      // ...and never clipped
        // Starts and ends in silence, so that no clip clicks.
        EXPECT_LT(std::abs(wav.samples.front()), 200);
        EXPECT_LT(std::abs(wav.samples.back()), 200);
    }
}

TEST_F(SoundBank, MusicTracksAreLongSmallLoopsWithoutASeam) {
    std::ostringstream err;
    ASSERT_EQ(WriteSoundBank(dir_, err), 0) << err.str();
    for (std::string_view track : {MusicController::kTrackMap, MusicController::kTrackLevel1,
                                   MusicController::kTrackLevel2, MusicController::kTrackBoss}) {
        SCOPED_TRACE(track);
        const fs::path file = dir_ / (std::string(track) + ".wav");
        // At 11025 Hz even 40 s come to 882044 bytes and fit in 1 MiB, but at 22050 Hz the limit
        // is reached after about 23.8 s. A higher rate therefore calls for a shorter track.
        EXPECT_LT(fs::file_size(file), 1024u * 1024u);
        WavInfo wav = ReadWav(file);
        ASSERT_TRUE(wav.valid);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_GE(wav.rate, 11025);
        const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
        // Long enough not to wear on the ear in a long sitting.
        EXPECT_GE(seconds, 12.0);
        EXPECT_LE(seconds, 40.0);
        int peak = 0;
        double energy = 0;
        for (int16_t s : wav.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            // Summed as double, because the squares of hundreds of thousands of samples would
            // overflow an int.
            energy += static_cast<double>(s) * s;
        }
        EXPECT_GT(peak, 32767 / 4);
        EXPECT_LT(peak, 32767 * 9 / 10);
        // Background music: steady and well below the effects, never silent for long.
        const double rms = std::sqrt(energy / static_cast<double>(wav.samples.size()));
        // The bounds are about 1638 and 6553 on the 16-bit scale. The average is taken over
        // squares, so quiet stretches lower it while single peaks barely raise it.
        EXPECT_GT(rms, 32767 * 0.05);
        EXPECT_LT(rms, 32767 * 0.2);
        // Looped, the end runs into the start with no jump larger than the music makes itself.
        int seam = std::abs(wav.samples.back() - wav.samples.front());
        std::vector<int> steps;
        for (size_t i = 1; i < wav.samples.size(); ++i)
            steps.push_back(std::abs(wav.samples[i] - wav.samples[i - 1]));
        // Puts the 99th percentile step at its index as if the list were sorted: for 1000 steps,
        // index 990. Using that instead of the largest step keeps one rare jump in the music from
        // excusing an audible seam.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        EXPECT_LE(seam, steps[steps.size() * 99 / 100]);
        // Every second of it has something playing.
        for (size_t from = 0; from + wav.rate <= wav.samples.size(); from += wav.rate) {
            // Each window is wav.rate samples, one second. A remainder shorter than that at the
            // end of the track is not looked at.
            int loudest = 0;
            for (size_t i = from; i < from + static_cast<size_t>(wav.rate); ++i)
                loudest = std::max(loudest, std::abs(static_cast<int>(wav.samples[i])));
            EXPECT_GT(loudest, 32767 / 20) << "second " << from / wav.rate;
        }
    }
}

TEST_F(SoundBank, MatchPopsRiseInPitch) {
    std::ostringstream err;
    ASSERT_EQ(WriteSoundBank(dir_, err), 0) << err.str();
    // Crossings of zero per second over the ringing part of each pop.
    auto pitch = [&](std::string_view name) {
        WavInfo wav = ReadWav(dir_ / (std::string(name) + ".wav"));
        // The third quarter of the clip: for 4000 samples, 2000 up to 2999. That leaves out both
        // the attack and the end of the fade.
        const size_t from = wav.samples.size() / 2, to = wav.samples.size() * 3 / 4;
        int crossings = 0;
        // Starts one past the first sample because each is compared with the one before. Zero
        // counts as not negative, so a wave that only touches zero from above adds no crossing.
        for (size_t i = from + 1; i < to; ++i)
            if ((wav.samples[i - 1] < 0) != (wav.samples[i] < 0)) ++crossings;
        return crossings;
    };
    // Starts at 1 so that there is a lower pop to compare with. Equal counts fail, as the rise has
    // to be strict.
    for (size_t step = 1; step < SoundController::kClipMatch.size(); ++step)
        EXPECT_GT(pitch(SoundController::kClipMatch[step]),
                  pitch(SoundController::kClipMatch[step - 1]))
            << step;
}

TEST_F(SoundBank, ShippedClipsAreTheBanksCurrentOutput) {
    std::ostringstream err;
    ASSERT_EQ(WriteSoundBank(dir_, err), 0) << err.str();
    // Points at the assets in the source tree. After a change to the bank, the files there have to
    // be written again or this test fails.
    const fs::path shipped = fs::path(TANGBERRY_SOURCE_ASSETS) / "sounds";
    for (const std::string& name : SoundBankClipNames()) {
        SCOPED_TRACE(name);
        auto read = [](const fs::path& file) {
            std::ifstream in(file, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        };
        const std::string fresh = read(dir_ / (name + ".wav"));
        // A file that cannot be opened reads as empty, so without this check two missing files
        // would count as equal.
        ASSERT_FALSE(fresh.empty());
        // The comparison is byte for byte, so the bank has to produce identical output on every
        // run.
        EXPECT_EQ(read(shipped / (name + ".wav")), fresh);
    }
}

TEST_F(SoundBank, FolderThatCannotBeMadeIsReported) {
    fs::create_directories(dir_);
    // A regular file where a folder is needed, so "sounds" cannot be made beneath it. The
    // temporary stream closes at the end of this statement, before the bank is called.
    std::ofstream(dir_ / "file") << "not a folder";
    std::ostringstream err;
    EXPECT_EQ(WriteSoundBank(dir_ / "file" / "sounds", err), 1);
    // The message has to carry the path, so that the reader learns which folder could not be made.
    EXPECT_THAT(err.str(), ::testing::HasSubstr("file"));
}

}  // namespace
