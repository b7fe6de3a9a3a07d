/*
 * Shows adverts as timed cards over the open scene and pays coins for rewarded ones.
 * ShowRewardedVideo and InterstitialAd::Show both go through AdvertService::Show, which builds an
 * AdvertCard; the card ends by countdown, close button or destruction and reports through onEnd.
 * For a video that report reaches HandleShowResult, which may pay through addCoin; for an
 * interstitial it is just logged. The ads component must have woken first, since Awake makes the
 * service and the callback.
 */
#include "shell/ads.h"

#include <cmath>
#include <cstdio>

#include "board/layers.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "shell/panel_widgets.h"
#include "shell/saved_progress.h"

ads* ads::instance = nullptr;

std::string_view ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished:
            return "finished";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Failed:
            return "failed";
        case ShowResult::NotReady:
            return "notready";
    }
    return "failed";
}

bool ParseAdvertMode(std::string_view word, AdvertMode& mode) {
    if (word == "player")
        mode = AdvertMode::Player;
    else if (word == "finished")
        mode = AdvertMode::Finished;
    else if (word == "skipped")
        mode = AdvertMode::Skipped;
    else if (word == "failed")
        mode = AdvertMode::Failed;
    else if (word == "notready")
        mode = AdvertMode::NotReady;
    else
        return false;
    return true;
}

// --- the card ------------------------------------------------------------------------------

namespace {

// Above every panel and popup of every screen.
constexpr int kOrderCard = 400;

std::string CountdownText(float remaining, bool rewarded) {
    // Rounded up, so the text reaches 0 only at the end. The small margin stops float error from
    // showing a second too many: 4.00005 reads 4, not 5.
    const int seconds = static_cast<int>(std::ceil(std::max(0.f, remaining) - 1e-4f));
    char text[64];
    std::snprintf(text, sizeof text, rewarded ? "Your reward in %d s" : "Back to the game in %d s",
                  seconds);
    return text;
}

}  // namespace

void AdvertCard::Update(float dt) {
    if (ended_) return;
    // A negative value means not started: seconds is filled in after the component is added, so it
    // is read on the first update.
    if (remaining_ < 0) remaining_ = seconds;
    remaining_ -= dt;
    if (countdown) countdown->text = CountdownText(remaining_, rewarded);
    if (remaining_ <= 1e-4f) End(ShowResult::Finished);
}

void AdvertCard::Close() {
    if (ended_) return;
    // A card closed before its first update still holds -1 and counts as early. That matters for a
    // rewarded card; an interstitial counts as finished whenever it is closed.
    const bool early = remaining_ < 0 || remaining_ > 1e-4f;
    End(rewarded && early ? ShowResult::Skipped : ShowResult::Finished);
}

void AdvertCard::OnDestroy() {
    // The screen went away under the card: the video was not watched.
    if (!ended_) {
        ended_ = true;
        if (onEnd) onEnd(ShowResult::Skipped);
    }
}

void AdvertCard::End(ShowResult result) {
    // Set before the node is destroyed, or OnDestroy would report the same showing again as
    // skipped.
    ended_ = true;
    // The callback is moved to a local because destroying the node may take this component, and
    // onEnd with it.
    auto done = std::move(onEnd);
    node().Destroy();
    if (done) done(result);
}

// --- the service ---------------------------------------------------------------------------

bool AdvertService::Showing() const {
    return Card() != nullptr;
}

AdvertCard* AdvertService::Card() const {
    // The life token is tested before card_ is followed, as the scene may have freed the node in
    // the meantime.
    if (!card_ || cardLife_.expired() || card_->IsDestroyed()) return nullptr;
    return card_->GetComponent<AdvertCard>();
}

bool AdvertService::Show(bool rewarded, std::function<void(ShowResult)> done) {
    tb::Scene* scene = engine_.scenes().Active();
    // The reason given to done: Failed in that mode, otherwise NotReady, which also covers no open
    // scene and a card already up.
    ShowResult refused = ShowResult::NotReady;
    if (mode == AdvertMode::Failed) refused = ShowResult::Failed;
    const bool canShow =
        scene && !Showing() && mode != AdvertMode::Failed && mode != AdvertMode::NotReady;
    if (!canShow) {
        if (done) done(refused);
        return false;
    }
    const tb::Camera& camera = scene->camera;
    const float halfH = camera.orthographicSize;
    const float halfW = camera.HalfWidth();
    tb::Node* card = scene->root().CreateChild("AdvertCard");
    card->sortingLayer = SortingLayer::Popup;
    // The card covers the screen and takes every touch meant for what lies behind it.
    tb::Node* shade = panel::Picture(*card, "Shade", "", {0, 0, 0}, {40, 40}, kOrderCard);
    shade->sprite->color = tb::Color::Rgb(0x2a0f1e, 0.96f);
    shade->AddCollider({40, 40}, TouchLayer::UI);
    panel::Picture(*card, "Board", "ui_panel", {0, 0.4f, 0}, {halfW * 1.8f, halfH * 0.9f},
                   kOrderCard + 1);
    panel::Picture(*card, "Fruit", rewarded ? "ui_coin" : "piece_red_row", {0, 1.6f, 0},
                   {2.4f, 2.4f}, kOrderCard + 2);
    panel::Label(*card, "Title", rewarded ? "Watch and earn coins!" : "A sweet break", {0, 4.0f, 0},
                 0.6f, kOrderCard + 2);
    auto* component = card->AddComponent<AdvertCard>();
    component->rewarded = rewarded;
    component->seconds = rewarded ? kVideoSeconds : kInterstitialSeconds;
    component->countdown =
        panel::Label(*card, "Countdown", CountdownText(component->seconds, rewarded), {0, -1.2f, 0},
                     0.5f, kOrderCard + 2);
    tb::Button* close =
        panel::MakeButton(*card, "ad_close", "button_close", {halfW - 0.9f, halfH - 0.9f, 0},
                          {1.2f, 1.2f}, kOrderCard + 3, [component] { component->Close(); });
    (void)close;
    // A forced ending replaces the player's.
    const AdvertMode forced = mode;
    // The mode was copied when the card was made, so changing it later does not affect a card
    // already up. The forced result applies however the card ended.
    component->onEnd = [done = std::move(done), forced](ShowResult result) {
        if (forced == AdvertMode::Finished) result = ShowResult::Finished;
        if (forced == AdvertMode::Skipped) result = ShowResult::Skipped;
        if (done) done(result);
    };
    card_ = card;
    cardLife_ = card->LifeToken();
    return true;
}

void InterstitialAd::LoadAd() {
    // The local service has its adverts at hand: a request loads at once unless it is told
    // that none are ready.
    loaded_ = service_.mode != AdvertMode::NotReady;
}

void InterstitialAd::Show() {
    if (!loaded_) return;
    // One load allows one showing, even when the service refuses it.
    loaded_ = false;
    // The callback captures nothing of this object, because ads::showAds replaces the
    // InterstitialAd while its card is still up.
    service_.Show(false, [](ShowResult result) {
        tb::log::debug("ZORB Debug: interstitial " + std::string(ShowResultName(result)));
    });
}

// --- ads -----------------------------------------------------------------------------------

void EnsureAds(tb::Engine& engine) {
    if (ads::instance) return;
    engine.scenes().Persistent().root().CreateChild("Ads")->AddComponent<ads>();
}

void ads::Awake() {
    // A second instance removes itself before it makes a service; the test in OnDestroy then
    // leaves the first one registered.
    if (instance && instance != this) {
        node().Destroy();
        return;
    }
    instance = this;
    service_ = std::make_unique<AdvertService>(engine());
    options.resultCallback = [this](ShowResult result) { HandleShowResult(result); };
    tb::log::info("adverts: application " + std::string(kApplicationId));
}

void ads::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ads::addCoin(int coin) {
    if (!IsAwake()) return;
    tb::Preferences& prefs = engine().prefs();
    prefs.SetInt(SavedKeys::kCoins, prefs.GetInt(SavedKeys::kCoins, 0) + coin);
    prefs.Flush();
}

void ads::RequestInterstitial() {
    if (!service_) return;
    interstitial = std::make_unique<InterstitialAd>(*service_, std::string(kInterstitialUnit));
    interstitial->LoadAd();
}

void ads::showAds() {
    // Shows what an earlier request loaded, then asks for the next; a call with nothing loaded
    // only makes the request.
    if (interstitial && interstitial->IsLoaded()) interstitial->Show();
    RequestInterstitial();
}

void ads::ShowRewardedVideo() {
    if (!service_) return;
    // NotReady mode and a card already up stop here with a warning. Failed mode goes on to Show,
    // which reports through the callback.
    if (service_->mode == AdvertMode::NotReady || service_->Showing()) {
        tb::log::warn("Video is not ready");
        return;
    }
    service_->Show(true, options.resultCallback);
}

void ads::HandleShowResult(ShowResult result) {
    switch (result) {
        case ShowResult::Finished:
            tb::log::info("Video completed - Offer a reward to the player");
            addCoin(kVideoReward);
            break;
        case ShowResult::Skipped:
            tb::log::warn("Video was skipped - Do NOT reward the player");
            break;
        case ShowResult::Failed:
            tb::log::error("Video failed to show");
            break;
        case ShowResult::NotReady:
            tb::log::warn("Video is not ready");
            break;
    }
}

void showAds::Update(float) {
    // Update runs only while the node is active: an update with a gap since the last one is
    // the first after the node was shown again.
    const int64_t frame = engine().clock().frame();
    // With the last update in frame 10, frame 11 is a continuation and frame 25 a fresh showing. A
    // second update in the same frame does not count, and the start value -2 lets frame 0 count.
    const bool enabled = frame != lastFrame_ + 1 && frame != lastFrame_;
    lastFrame_ = frame;
    // The draw comes last in the test, so ordinary frames take nothing from the engine's random
    // sequence.
    if (enabled && ads::instance && engine().random().Range(1, 3) == 2) ads::instance->showAds();
}

void showVideoAds::ShowVideoAds11() {
    if (ads::instance) ads::instance->ShowRewardedVideo();
}

void AddCoins::Start() {
    if (ads::instance) ads::instance->RequestInterstitial();
}
