/*
 * Plays the game's sound effects through one shared instance, which publishes itself in a static
 * pointer on waking and withdraws it when destroyed. The one-line methods pair a clip with its
 * volume and pass both to Play, which drops the request while the saved switch is off. Match pops,
 * thunder and boom also go through a hold: a played clip sets a flag, a timer clears it, and calls
 * in between are ignored. Muting the effects source is separate from the saved switch, and either
 * one is enough to keep a clip silent.
 */
#include "shell/sound_controller.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/timers.h"

SoundController* SoundController::sound = nullptr;

namespace {

// The saved switch for sound effects and its "off" value.
constexpr std::string_view kSoundKey = "SOUND";
constexpr std::string_view kOffState = "OFF";

// How loud each effect plays.
constexpr float kClickVolume = 0.8f;
constexpr float kSwapVolume = 0.6f;
constexpr float kWrongVolume = 0.7f;
// Shared by EatSoundPlay and the match pops of MatchSwap, so a change here alters both.
constexpr float kEatVolume = 0.7f;
constexpr float kDropVolume = 0.35f;
constexpr float kBlendedVolume = 0.8f;
constexpr float kIceVolume = 0.7f;
constexpr float kCowVolume = 0.8f;
constexpr float kThunderVolume = 0.9f;
constexpr float kBoomVolume = 0.9f;
constexpr float kRocketVolume = 0.8f;
constexpr float kHammerVolume = 0.9f;
constexpr float kOrderVolume = 0.8f;
constexpr float kGlassVolume = 0.7f;
constexpr float kStarVolume = 0.8f;
constexpr float kMeterStarVolume = 0.8f;
constexpr float kWinStarVolume = 0.9f;
constexpr float kRewardedVolume = 0.9f;
constexpr float kIceCreamVolume = 0.8f;

// Match pops climb in pitch while clears follow each other closely (a cascade), and start low
// again after a pause this long.
constexpr double kMatchStreakGap = 1.0;

}  // namespace

void SoundController::Awake() {
    // One controller plays for the whole run; one made by a later scene goes at once.
    if (sound && sound != this) {
        // Returning here leaves the shared pointer on the first controller. The comparison in
        // OnDestroy then keeps the departing newcomer from clearing it.
        node().Destroy();
        return;
    }
    sound = this;
    // The effects source starts as the player left it.
    if (!IsSoundOn()) SoundOff();
}

void SoundController::OnDestroy() {
    if (sound == this) sound = nullptr;
    for (uint64_t* timer : {&matchHoldTimer_, &boomHoldTimer_, &thunderHoldTimer_}) {
        // The timer callbacks write to members of this object, so none of them may fire after it
        // is gone.
        if (IsAwake()) engine().timers().Cancel(*timer);
        *timer = 0;
    }
}

bool SoundController::IsSoundOn() const {
    if (!IsAwake()) return false;
    // A missing key counts as on; only the exact text "OFF" switches the effects off.
    return engine().prefs().GetString(kSoundKey, "ON") != kOffState;
}

void SoundController::Play(std::string_view clip, float volume) {
    // The switch is read from the preferences at each call, so a changed setting takes effect with
    // the next clip.
    if (clip.empty() || !IsSoundOn()) return;
    engine().audio().PlayOneShot(clip, volume);
}

void SoundController::Click() {
    Play(kClipClick, kClickVolume);
}

void SoundController::Swap_Move() {
    Play(kClipSwap, kSwapVolume);
}

void SoundController::WrongSwap() {
    Play(kClipWrongSwap, kWrongVolume);
}

void SoundController::MatchSwap(float holdSeconds) {
    // Many pieces clear in the same moment; one pop stands for all of them, and no new pop
    // starts until the hold has passed.
    if (isPlayMatchSwap || !IsAwake() || !IsSoundOn()) return;
    tb::Engine& eng = engine();
    const double now = eng.clock().time();
    // The pause is measured from the last pop that was played, not from calls the hold swallowed.
    // A gap of exactly 1.0 second still continues the climb.
    if (countMatchSwap > 0 && now - lastMatchSwapTime_ > kMatchStreakGap) countMatchSwap = 0;
    // numberMatchSwap is public and could hold any value; the clamp keeps the index below inside
    // the clip array.
    const int pitches = std::clamp(numberMatchSwap, 1, static_cast<int>(kClipMatch.size()));
    const int step = std::clamp(countMatchSwap, 0, pitches - 1);
    Play(kClipMatch[static_cast<size_t>(step)], kEatVolume);
    // With four pitches, pops in a row play steps 0, 1, 2, 3 and then stay on 3 until a pause
    // resets the climb.
    countMatchSwap = step + 1 < pitches ? step + 1 : step;
    lastMatchSwapTime_ = now;
    isPlayMatchSwap = true;
    matchHoldTimer_ = eng.timers().After(
        holdSeconds > 0 ? holdSeconds : 0.f,
        [this] {
            isPlayMatchSwap = false;
            matchHoldTimer_ = 0;
        },
        &node());
}

void SoundController::dropSoundPlay() {
    Play(kClipDrop, kDropVolume);
}

void SoundController::BlendedSound() {
    Play(kClipBlended, kBlendedVolume);
}

void SoundController::EatSoundPlay() {
    Play(kClipEat, kEatVolume);
}

void SoundController::IceSoundPlay() {
    Play(kClipIce, kIceVolume);
}

void SoundController::CowSound() {
    Play(kClipCow, kCowVolume);
}

void SoundController::PlayHeldBack(std::string_view clip, float volume, float holdSeconds,
                                   bool& held, uint64_t& holdTimer) {
    if (held || !IsAwake() || !IsSoundOn()) return;
    Play(clip, volume);
    held = true;
    // The callback keeps references to held and holdTimer, so callers must pass members, as the
    // two below do; a local would dangle by the time the timer fires. Each kind has its own pair,
    // so a boom does not hold back thunder.
    holdTimer = engine().timers().After(
        holdSeconds > 0 ? holdSeconds : 0.f,
        [&held, &holdTimer] {
            held = false;
            holdTimer = 0;
        },
        &node());
}

void SoundController::ExplodeThunder(float holdSeconds) {
    PlayHeldBack(kClipThunder, kThunderVolume, holdSeconds, isPlayExplodeThunder,
                 thunderHoldTimer_);
}

void SoundController::ExplodeBoom(float holdSeconds) {
    PlayHeldBack(kClipBoom, kBoomVolume, holdSeconds, isPlayExplodeBoom, boomHoldTimer_);
}

void SoundController::rocket_Sound() {
    Play(kClipRocket, kRocketVolume);
}

void SoundController::Hammer() {
    Play(kClipHammer, kHammerVolume);
}

void SoundController::OrderSound() {
    Play(kClipOrder, kOrderVolume);
}

void SoundController::glassSoundPlay() {
    Play(kClipGlass, kGlassVolume);
}

void SoundController::StarSoundPlay() {
    Play(kClipBonusStar, kStarVolume);
}

void SoundController::effStarPlay() {
    Play(kClipStar, kMeterStarVolume);
}

void SoundController::WinStarSoundPlay() {
    Play(kClipWinStar, kWinStarVolume);
}

void SoundController::rewardedPlay() {
    Play(kClipRewarded, kRewardedVolume);
}

void SoundController::iceCreamPlay() {
    Play(kClipIceCream, kIceCreamVolume);
}

void SoundController::SoundOff() {
    if (IsAwake()) engine().audio().SetEffectsMuted(true);
}

void SoundController::SoundOn() {
    if (IsAwake()) engine().audio().SetEffectsMuted(false);
}
