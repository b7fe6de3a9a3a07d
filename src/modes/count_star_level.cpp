/*
 * Keeps the score meter of a level: CountStar adds points to the shared score, advances the bar,
 * lights the earned stars and, once the game is won, records the level and slides in the ribbon.
 * When the ribbon arrives, callScore starts a routine that counts its number up over several
 * frames. Start has to run before the first points, as it resets the bar, the stars and their
 * chime flags.
 */
#include "modes/count_star_level.h"

#include <algorithm>
#include <string>

#include "board/game_constants.h"
#include "platform/engine.h"
#include "platform/preferences.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"

namespace {

// The chime of a star lighting on the meter.
constexpr std::string_view kClipMeterStar = "star";

void Show(tb::Node* node) {
    if (node) node->SetActive(true);
}

}  // namespace

void CountStarLevel::Start() {
    countScore = 0;
    s1 = s2 = s3 = false;
    if (ProgressStar) ProgressStar->fillAmount = 0;
    for (tb::Node* star : {star1, star2, star3})
        if (star) star->SetActive(false);
    if (scoreText) scoreText->text = std::to_string(Contance::SCORE);
}

// With thresholds 100, 200 and 300, a score of 100 or 200 is in band 1, 201 or 300 in band 2, and
// 301 in band 3. StarsFor differs at the limits: 200 already earns two stars.
int CountStarLevel::Band(int score, const std::array<int32_t, 3>& t) {
    if (score < t[0]) return 0;
    if (score <= t[1]) return 1;
    if (score <= t[2]) return 2;
    return 3;
}

// Adds to the present fill instead of computing it from the score. All the points are weighed by
// the band of the new score: 100 points reaching 500 with a first threshold of 1000 add a tenth of
// kSegment1.
float CountStarLevel::FillAfter(float fill, int points, int score,
                                const std::array<int32_t, 3>& t) {
    // Each band advances by its share of its own segment; a segment of no length is full.
    auto advance = [&](int from, int to, float segment, float segmentEnd) {
        const int length = to - from;
        // Equal thresholds would divide by zero; the maximum keeps the bar from moving back.
        if (length == 0) return std::max(fill, segmentEnd);
        return fill + static_cast<float>(points) / static_cast<float>(length) * segment;
    };
    float result = fill;
    switch (Band(score, t)) {
        case 0:
            result = advance(0, t[0], kSegment1, kSegment1);
            break;
        case 1:
            result = advance(t[0], t[1], kSegment2, kSegment1 + kSegment2);
            break;
        case 2:
            result = advance(t[1], t[2], kSegment3, 1.f);
            break;
        default:
            result = 1.f;
            break;
    }
    return std::clamp(result, 0.f, 1.f);
}

int CountStarLevel::StarsFor(int score, const std::array<int32_t, 3>& t) {
    if (score >= t[2]) return 3;
    if (score >= t[1]) return 2;
    if (score >= t[0]) return 1;
    return 0;
}

void CountStarLevel::CountStar(int points) {
    // Points count even when the component is not awake; just the bar, stars and win handling are
    // skipped then.
    Contance::SCORE += points;
    const int score = Contance::SCORE;
    if (scoreText) scoreText->text = std::to_string(score);
    if (!IsAwake()) return;

    if (Contance::GAME_WIN) {
        tb::Preferences& prefs = engine().prefs();
        // The stored level only rises, so winning an earlier level again leaves it alone.
        if (prefs.GetInt("hlevel", 0) < Contance::NUMBER_LEVEL) {
            prefs.SetInt("hlevel", Contance::NUMBER_LEVEL);
            prefs.Flush();
        }
        if (scoreRibbon) {
            scoreRibbon->SetActive(true);
            const tb::Vec3 at = scoreRibbon->localPosition;
            engine()
                .tweens()
                .MoveLocal(*scoreRibbon, {0, at.y, 0}, kRibbonSlideTime)
                .SetEase(tb::Ease::InBack)
                .OnComplete([this] { callScore(); });
        }
    }

    const auto& t = Contance::SCORES;
    if (ProgressStar)
        ProgressStar->fillAmount = FillAfter(ProgressStar->fillAmount, points, score, t);
    // Every star the score has earned is lit, those of bands a single score skipped over
    // included, so the meter always agrees with the win popup's count; one chime per call.
    const int earned = StarsFor(score, t);
    tb::Node* stars[3] = {star1, star2, star3};
    bool* played[3] = {&s1, &s2, &s3};
    bool chime = false;
    for (int i = 0; i < earned; ++i) {
        Show(stars[i]);
        // The flags remember which stars have chimed, so a star sounds once after Start, and two
        // stars earned in one call share a chime.
        if (!*played[i]) chime = true;
        *played[i] = true;
    }
    if (chime && SoundController::sound) SoundController::sound->Play(kClipMeterStar);
}

void CountStarLevel::callScore() {
    if (!IsAwake()) return;
    engine().routines().Start(ScoreIncrease(), &node());
}

tb::Routine CountStarLevel::ScoreIncrease() {
    // The score is read again each frame, so points added during the count are included.
    while (countScore < Contance::SCORE) {
        // Big steps while the target is far, small ones near the end; the next line cuts off an
        // overshoot.
        countScore +=
            countScore < Contance::SCORE - kCountSlowDownBefore ? kCountBigStep : kCountSmallStep;
        if (countScore > Contance::SCORE) countScore = Contance::SCORE;
        if (ribbonText) ribbonText->text = std::to_string(countScore);
        co_await tb::NextFrame{};
    }
    // Writes the number also when the loop never ran, as with a score of 0.
    if (ribbonText) ribbonText->text = std::to_string(countScore);
}
