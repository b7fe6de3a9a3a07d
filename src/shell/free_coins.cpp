/*
 * Runs the page on which the player earns coins by watching a video or by rating the game once,
 * and from which they can log in to invite friends. Update notices when the page has come back
 * into view and lets OnShown refresh the labels and hide what has been used up. The saved rating
 * and login marks carry that state between visits. A login goes out through the social client and
 * comes back in AuthCallback, which saves it and moves the player on to the invitation.
 */
#include "shell/free_coins.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/social_client.h"
#include "platform/ui.h"
#include "shell/ads.h"
#include "shell/all_panel.h"
#include "shell/panel_widgets.h"
#include "shell/saved_progress.h"
#include "shell/social.h"
#include "shell/sound_controller.h"

namespace {
constexpr const char* kDefaultStorePage = "https://apps.tangberry.example/app/";
constexpr const char* kApplicationId = "tangberry";
}  // namespace

// An unset variable and an empty one both fall back to the built-in page. The identifier is
// appended with nothing in between, so an override has to end with its own separator.
std::string GetCoinController::StorePage() {
    const char* page = std::getenv("TANGBERRY_STORE_PAGE");
    return std::string(page && *page ? page : kDefaultStorePage) + kApplicationId;
}

void GetCoinController::Update(float) {
    // Update runs only while the page is shown: a gap since the last frame means it was shown
    // again.
    const int64_t frame = engine().clock().frame();
    // With 10 as the last frame seen, 11 is an ordinary next frame, while 25 means the page was
    // away and is set up again. The starting value of -2 makes the first Update count as a showing
    // too, even on frame 0. A second call within one frame changes nothing.
    if (frame != lastFrame_ + 1 && frame != lastFrame_) OnShown();
    lastFrame_ = frame;
    // Coins can arrive while the page is up (a video watched to its end).
    if (coinsText) coinsText->text = std::to_string(engine().prefs().GetInt(SavedKeys::kCoins, 0));
}

// Each button stays up until its saved mark is 1, so one that was used earlier, even in another
// run, is gone when the page opens.
void GetCoinController::OnShown() {
    const tb::Preferences& prefs = engine().prefs();
    if (videoLabel) videoLabel->text = std::to_string(AddCoins::rewardAds);
    if (rateLabel) rateLabel->text = std::to_string(AddCoins::rateOrLogin);
    if (coinsText) coinsText->text = std::to_string(prefs.GetInt(SavedKeys::kCoins, 0));
    if (rateButton) rateButton->SetActive(prefs.GetInt(SavedKeys::kRate, 0) != 1);
    if (loginButton) loginButton->SetActive(prefs.GetInt(SavedKeys::kLoginFb, 0) != 1);
}

// The click sounds before the checks, so a press that gives nothing is still heard.
void GetCoinController::RateButton() {
    if (SoundController::sound) SoundController::sound->Click();
    if (!IsAwake()) return;
    tb::Preferences& prefs = engine().prefs();
    // Only once: a second press (a stale button) gives nothing.
    if (prefs.GetInt(SavedKeys::kRate, 0) == 1) return;
    tb::log::info("app store: the rate button would open " + StorePage());
    // The mark is saved before the coins are added, so an interruption between the two cannot lead
    // to a second payment.
    prefs.SetInt(SavedKeys::kRate, 1);
    prefs.Flush();
    if (ads::instance) ads::instance->addCoin(AddCoins::rateOrLogin);
    if (rateButton) rateButton->SetActive(false);
}

// The answer may come later than the press, so AuthCallback tests IsAwake again before it uses the
// engine.
void GetCoinController::LoginFacebook() {
    if (SoundController::sound) SoundController::sound->Click();
    if (!IsAwake()) return;
    engine().social().LogInWithReadPermissions(
        LoginPermissions(), [this](const tb::SocialResult& result) { AuthCallback(result); });
}

// Ignores the result passed in and asks the client whether there is a login now. If there is not,
// it is logged as a cancelled login and neither the preferences nor the page change.
void GetCoinController::AuthCallback(const tb::SocialResult& /*result*/) {
    if (!IsAwake()) return;
    tb::SocialClient& social = engine().social();
    if (!social.IsLoggedIn()) {
        tb::log::info("ZORB Debug: User cancelled login");
        return;
    }
    // The reply handler below captures the preferences and not this controller, so it does not
    // depend on the page still being there when the name arrives.
    tb::Preferences& prefs = engine().prefs();
    // Only the saved name: the login of the first screen keeps the name shown in the game.
    social.GraphRequest("/me?fields=first_name", [&prefs](const tb::SocialResult& reply) {
        if (!reply.error.empty()) {
            tb::log::info("ZORB Debug: error");
            return;
        }
        if (reply.rawText.empty()) {
            tb::log::info("ZORB Debug: null");
            return;
        }
        // With exceptions turned off, text that is not JSON gives a discarded value here instead
        // of throwing out of the reply handler.
        const nlohmann::json name = nlohmann::json::parse(reply.rawText, nullptr, false);
        prefs.SetString("userName", getDataValueForKey(name, "first_name"));
        prefs.Flush();
    });
    // The login is saved without waiting for the name, so a failed name request does not undo it.
    // The handler has its own Flush because the two may finish in either order.
    prefs.SetString("userID", social.AccessTokenUserId());
    prefs.SetInt(SavedKeys::kLoginFb, 1);
    prefs.Flush();
    if (inviteButton) inviteButton->SetActive(true);
    if (loginButton) loginButton->SetActive(false);
    if (friends) friends->SetupInvite();
    // The side panel is switched to its page first and the invitation opened after that. Both
    // pointers are optional, and without them the login is still saved.
    if (allPanel) allPanel->OnClickButton("invite");
    // The side panel comes up on its settings page with the invitation open.
    if (friends && friends->invitePanel) friends->invitePanel->SetActive(true);
}

// Creates the page's parts and hands the controller the ones it changes later. The coin amounts on
// the buttons start empty and are filled by OnShown. inviteButton, allPanel and friends are not
// set here; whoever builds the side panel supplies them.
GetCoinController* BuildFreeCoinsPage(tb::Node& page, int order) {
    auto* coins = page.AddComponent<GetCoinController>();
    page.AddComponent<showAds>();
    panel::Picture(page, "CoinIcon", "ui_coin", {-0.7f, 4.0f, 0}, {0.8f, 0.8f}, order);
    coins->coinsText = panel::Label(page, "Coins", "0", {0.3f, 4.0f, 0}, 0.55f, order + 1);

    panel::Label(page, "VideoText", "Watch a video", {0, 2.3f, 0}, 0.5f, order + 1);
    tb::Button* video =
        panel::MakeButton(page, "watch_video", "button_gold", {0, 1.0f, 0}, {3.6f, 1.5f}, order,
                          [] { showVideoAds::ShowVideoAds11(); });
    panel::Label(video->node(), "Plus", "+", {-0.8f, 0.05f, 0}, 0.5f, order + 1);
    coins->videoLabel =
        panel::Label(video->node(), "Coins", "", {-0.25f, 0.05f, 0}, 0.5f, order + 1);
    panel::Picture(video->node(), "Coin", "ui_coin", {0.55f, 0.05f, 0}, {0.6f, 0.6f}, order + 1);

    tb::Node* rate = page.CreateChild("Rate");
    panel::Label(*rate, "RateText", "Rate Tangberry", {0, -1.0f, 0}, 0.5f, order + 1);
    tb::Button* rateButton =
        panel::MakeButton(*rate, "rate", "button_gold", {0, -2.3f, 0}, {3.6f, 1.5f}, order,
                          [coins] { coins->RateButton(); });
    panel::Label(rateButton->node(), "Plus", "+", {-0.8f, 0.05f, 0}, 0.5f, order + 1);
    coins->rateLabel =
        panel::Label(rateButton->node(), "Coins", "", {-0.25f, 0.05f, 0}, 0.5f, order + 1);
    panel::Picture(rateButton->node(), "Coin", "ui_coin", {0.55f, 0.05f, 0}, {0.6f, 0.6f},
                   order + 1);
    // The holder is stored and not the button itself, so the caption above disappears together
    // with the button after a rating.
    coins->rateButton = rate;

    tb::Button* login = panel::MakeButton(page, "login_freecoins", "button_gold", {0, -4.3f, 0},
                                          {3.6f, 1.2f}, order, [coins] { coins->LoginFacebook(); });
    panel::Label(login->node(), "Caption", "Log in", {0, 0.05f, 0}, 0.45f, order + 1);
    coins->loginButton = &login->node();
    return coins;
}
