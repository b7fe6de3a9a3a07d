#pragma once
// Adverts: interstitials shown now and then as panels open, and rewarded videos that pay coins
// when watched to the end. The advert service is our own local stand-in: it shows a full-screen
// card with a countdown and a close button, and reports how the showing ended. Tests and the
// driver can choose the ending in advance.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/node.h"

namespace tb {
class Engine;
}

// How a showing ended, as the advert service reports it.
enum class ShowResult { Finished, Skipped, Failed, NotReady };
std::string_view ShowResultName(ShowResult result);

// What the local service does when asked to show an advert. `Player` leaves it to the player:
// a video is finished when its countdown runs out and skipped when closed early. The others
// force that ending: `Finished` and `Skipped` still show the card, `Failed` and `NotReady`
// never do.
enum class AdvertMode { Player, Finished, Skipped, Failed, NotReady };
// "player", "finished", "skipped", "failed", "notready"; false for another word.
bool ParseAdvertMode(std::string_view word, AdvertMode& mode);

// The full-screen card of one showing, hung into the open scene.
class AdvertCard : public tb::Component {
  public:
    float seconds = 0;  // how long it runs
    bool rewarded = false;
    tb::TextRenderer* countdown = nullptr;
    std::function<void(ShowResult)> onEnd;

    void Update(float dt) override;
    void OnDestroy() override;
    // The close button: a video closed before its end is skipped.
    void Close();
    float Remaining() const { return remaining_; }

  private:
    void End(ShowResult result);
    float remaining_ = -1;
    bool ended_ = false;
};

// The local advert service. One lives in `ads`.
class AdvertService {
  public:
    static constexpr float kVideoSeconds = 5.f;
    static constexpr float kInterstitialSeconds = 3.f;

    explicit AdvertService(tb::Engine& engine) : engine_(engine) {}
    AdvertMode mode = AdvertMode::Player;

    // Shows a card; `done` hears how it ended (at once when nothing can be shown). False when
    // no card was shown.
    bool Show(bool rewarded, std::function<void(ShowResult)> done);
    // A card is up.
    bool Showing() const;
    AdvertCard* Card() const;

  private:
    tb::Engine& engine_;
    tb::Node* card_ = nullptr;
    std::weak_ptr<const void> cardLife_;
};

// An interstitial advert of one advert unit: created, loaded with an empty request, asked
// whether it has loaded, shown.
class InterstitialAd {
  public:
    InterstitialAd(AdvertService& service, std::string unit) : service_(service), unit_(unit) {}
    void LoadAd();
    bool IsLoaded() const { return loaded_; }
    void Show();
    const std::string& Unit() const { return unit_; }

  private:
    AdvertService& service_;
    std::string unit_;
    bool loaded_ = false;
};

class ads : public tb::Component {
  public:
    static ads* instance;

    // Identifiers of the game with the advert services; settings, never secrets.
    static constexpr std::string_view kApplicationId = "tangberry-local";
    static constexpr std::string_view kInterstitialUnit = "tangberry-interstitial";
    static constexpr std::string_view kRewardedPlacement = "rewardedVideo";
    // Coins a finished video gives.
    static constexpr int kVideoReward = 4;

    struct ShowOptions {
        std::function<void(ShowResult)> resultCallback;
    };
    ShowOptions options;
    std::unique_ptr<InterstitialAd> interstitial;

    void Awake() override;
    void OnDestroy() override;

    // "coins" += coin, saved at once: every coin reward goes through here.
    void addCoin(int coin);
    void RequestInterstitial();
    void showAds();
    void ShowRewardedVideo();
    void HandleShowResult(ShowResult result);

    AdvertService& service() { return *service_; }

  private:
    std::unique_ptr<AdvertService> service_;
};

// Makes the one `ads` of the run in the persistent tree, unless there is one.
void EnsureAds(tb::Engine& engine);

// Shows an interstitial on one draw in two each time its node is made active.
class showAds : public tb::Component {
  public:
    void Update(float dt) override;

  private:
    int64_t lastFrame_ = -2;  // the frame of the last update
};

// The watch-video buttons.
class showVideoAds : public tb::Component {
  public:
    static void ShowVideoAds11();
};

// Reward and price constants, and the request of an interstitial on the screens that show coins.
class AddCoins : public tb::Component {
  public:
    static constexpr int rewardAds = 3;
    static constexpr int rateOrLogin = 10;
    static constexpr int row1price = 20;
    static constexpr int column1price = 20;
    static constexpr int breaker1price = 10;
    static constexpr int row5price = 90;
    static constexpr int column5price = 90;
    static constexpr int breaker5price = 45;

    void Start() override;
};
