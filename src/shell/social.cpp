/*
 * Handles the player's login, the list of friends to invite, and link sharing, and builds the
 * buttons for them on a settings node. A login saves its results to the preferences and then runs
 * a hook that shows the invite button and requests the friend list. The reply to that request
 * starts a routine that adds one row a frame. Sending an invite pairs the friends' ids with the
 * row toggles by index, so the two lists must keep the same order. Closing the panel drops the
 * rows and requests the list again.
 */
#include "shell/social.h"

#include <nlohmann/json.hpp>

#include <filesystem>

#include "board/layers.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/social_client.h"
#include "platform/ui.h"
#include "shell/all_panel.h"
#include "shell/shell_ui.h"
#include "shell/sound_controller.h"

using Json = nlohmann::json;

namespace {

void ClickSound() {
    if (SoundController::sound) SoundController::sound->Click();
}

}  // namespace

const std::vector<std::string>& LoginPermissions() {
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid.
    static const std::vector<std::string> permissions = {"public_profile", "email", "user_friends"};
    return permissions;
}

std::string getDataValueForKey(const Json& dict, const std::string& key) {
    // Callers need no checks of their own: a value that is no object, a missing key and a
    // non-string value (an id sent as the number 42) all give "".
    if (!dict.is_object()) return "";
    auto it = dict.find(key);
    return it != dict.end() && it->is_string() ? it->get<std::string>() : "";
}

// --- login ---------------------------------------------------------------------------------

void LoginFB::Awake() {
    // The key names used in this class are spelled out again in shell/saved_progress.h; renaming
    // one means changing both places, or the table's defaults no longer apply to it.
    tb::Preferences& prefs = engine().prefs();
    // The very first start begins with no coins. A balance already saved (by a build from before
    // this marker existed) is the player's and is kept.
    if (prefs.GetInt("firstCoins", 0) == 0) {
        if (!prefs.HasKey("coins")) prefs.SetInt("coins", 0);
        prefs.SetInt("firstCoins", 1);
        prefs.Flush();
    }
    if (prefs.GetInt("loginfb", 0) == 1 && loginfbbt) loginfbbt->SetActive(false);
}

void LoginFB::LoginFacebook() {
    ClickSound();
    engine().social().LogInWithReadPermissions(
        LoginPermissions(), [this](const tb::SocialResult& result) { AuthCallback(result); });
}

void LoginFB::AuthCallback(const tb::SocialResult& /*result*/) {
    tb::SocialClient& social = engine().social();
    // The outcome is read from the client's login state, not from the result passed in, so a
    // failed login ends here just like a cancelled one.
    if (!social.IsLoggedIn()) {
        tb::log::info("ZORB Debug: User cancelled login");
        return;
    }
    tb::Preferences& prefs = engine().prefs();
    // The name comes through its own callback, and nothing below depends on it: the user id and
    // the login flag are saved even if this request fails. The callback holds the preferences by
    // reference and not this component.
    social.GraphRequest("/me?fields=first_name", [&prefs](const tb::SocialResult& reply) {
        if (!reply.error.empty() || reply.rawText.empty()) return;
        // With exceptions turned off, unreadable text gives a discarded value. That is no object,
        // so the lookup returns "" and an empty name is saved.
        const Json name = Json::parse(reply.rawText, nullptr, false);
        userName = getDataValueForKey(name, "first_name");
        prefs.SetString("userName", userName);
        prefs.Flush();
    });
    userID = social.AccessTokenUserId();
    prefs.SetString("userID", userID);
    prefs.SetInt("loginfb", 1);
    prefs.Flush();
    if (loginfbbt) loginfbbt->SetActive(false);
    // Runs last, so the hook finds the id and the flag already saved and the login button hidden.
    if (onLoggedIn) onLoggedIn();
}

LoginFB* BuildLoginButton(tb::Node& parent, const std::string& buttonName, tb::Vec3 at, int layer,
                          int order) {
    tb::Node* holder = parent.CreateChild("LoginFB");
    auto* login = holder->AddComponent<LoginFB>();
    tb::Button* button = ShellUi::MakeButton(*holder, buttonName, "button_gold", at, {3.6f, 1.2f},
                                             layer, order, [login] { login->LoginFacebook(); });
    ShellUi::Text(button->node(), "Caption", "Log in", {0, 0, 0}, 0.45f, layer, order + 1);
    // The button's node is what gets hidden after a login, not the holder that carries this
    // component.
    login->loginfbbt = &button->node();
    return login;
}

// --- friends -------------------------------------------------------------------------------

void FriendPanel::Start() {
    SetupInvite();
}

bool FriendPanel::Loading() const {
    // routine_ keeps its id after the routine has run to its end, so a non-zero id alone does not
    // mean that rows are still being added.
    return routine_ != 0 && IsAwake() && engine().routines().IsRunning(routine_);
}

void FriendPanel::SetupInvite() {
    engine().social().GraphRequest(kFriendsQuery,
                                   [this](const tb::SocialResult& result) { ListFriends(result); });
}

void FriendPanel::ListFriends(const tb::SocialResult& result) {
    if (!result.error.empty() || !result.hasTexture) return;
    if (routine_) engine().routines().Stop(routine_);
    routine_ = engine().routines().Start(FriendsHndlr(result.rawText), &node());
}

// The text is taken by value because the coroutine goes on over later frames, when the result it
// came from may be gone.
tb::Routine FriendPanel::FriendsHndlr(std::string reply) {
    const Json doc = Json::parse(reply, nullptr, false);
    // The order of the tests matters: indexing a const object with a key it lacks is undefined in
    // nlohmann::json, so contains("data") must come before doc["data"].
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("data") ||
        !doc["data"].is_array()) {
        tb::log::warn("Social: the friend list reply is not a list of friends; no friends shown");
        co_return;
    }
    const Json& entries = doc["data"];
    tb::log::info("ZORB Debug: Found friends on FB, _friendCount ... " +
                  std::to_string(entries.size()));
    if (entries.size() > kRows)
        tb::log::warn("Social: the friend list reply has " + std::to_string(entries.size()) +
                      " entries; the first " + std::to_string(kRows) + " are shown");
    friendIDsFromFB.clear();
    tb::SocialClient& social = engine().social();
    for (size_t i = 0; i < entries.size() && i < kRows; ++i) {
        const Json& entry = entries[i];
        // Such an entry is reported but not skipped: it still takes a row, with a blank name and
        // an empty id.
        if (!entry.is_object()) tb::log::warn("Social: a friend entry is not an object");
        const std::string token = getDataValueForKey(entry, "id");
        friendName[i] = getDataValueForKey(entry, "first_name");
        std::string picture;
        if (entry.is_object() && entry.contains("picture") && entry["picture"].is_object() &&
            entry["picture"].contains("data"))
            picture = getDataValueForKey(entry["picture"]["data"], "url");
        // The picture is fetched before its row appears, one friend a frame.
        co_await tb::NextFrame{};
        LoadFriendImgFromID(social.FetchPicture(picture), picture, i);
        // There is no co_await between adding the row and storing its id, so stopping the routine
        // cannot leave one without the other.
        friendIDsFromFB.push_back(token);
    }
}

void FriendPanel::LoadFriendImgFromID(bool pictureFetched, const std::string& picture, size_t i) {
    if (!friendItem || !friendListBoard || i >= kRows) return;
    std::unique_ptr<tb::Node> made = friendItem->Clone();
    // The template is kept inactive, and its copy has to be switched on to show.
    made->SetActive(true);
    made->localScale = {1, 1, 1};
    // The row is not in friendList yet, so its size is this row's index: the first row sits at 0,
    // the third at -2 * rowSpacing.
    made->localPosition = {0, -rowSpacing * static_cast<float>(friendList.size()), 0};
    tb::Node* row = friendListBoard->AddChild(std::move(made));
    // The indices follow the order in which BuildFriendPanel creates the children: 0 backdrop, 1
    // frame, 2 picture, 3 name, 4 toggle. Adding or moving a child there means changing the
    // numbers here.
    if (row->ChildCount() >= 5) {
        // stem() drops the folders and the last extension, so "pics/ann.png" is drawn as the
        // picture "ann".
        tb::Node* image = row->Child(2);
        // A picture that could not be fetched keeps the row's own placeholder. Pictures are
        // shown by name: a fetched file is drawn as the picture of its file name.
        if (pictureFetched && image->sprite)
            image->sprite->picture = std::filesystem::path(picture).stem().string();
        if (row->Child(3)->text) row->Child(3)->text->text = friendName[i];
        // A copied row carries the template's look; its switch is its own.
        tb::Toggle* toggle = row->Child(4)->GetComponent<tb::Toggle>();
        // The name counts from 1: the first row's switch is "friend1".
        if (!toggle) {
            toggle = row->Child(4)->AddComponent<tb::Toggle>();
            toggle->toggleName = "friend" + std::to_string(friendList.size() + 1);
        }
        friendToggle.push_back(toggle);
    }
    friendList.push_back(row);
}

void FriendPanel::InviteFriends(bool value) {
    ClickSound();
    if (!invitePanel) return;
    // Closing moves the panel above the screen; showing it again brings it back.
    if (value) invitePanel->localPosition = {0, 0, 0};
    invitePanel->SetActive(value);
}

void FriendPanel::SellectAll() {
    ClickSound();
    // Follows the state the select-all switch has just taken, so one handler both ticks and clears
    // the rows; without a switch the rows are cleared.
    const bool on = selectAll && selectAll->isOn;
    for (tb::Toggle* toggle : friendToggle)
        toggle->SetIsOnWithoutNotify(on);
}

void FriendPanel::SendButton() {
    ClickSound();
    listToSend = friendIDsFromFB;
    std::vector<std::string> recipients;
    // With ids a, b, c and the second toggle off, a and c are sent. Both sizes are tested because
    // closing the panel empties the toggles while the ids stay until the next list arrives. With
    // nothing ticked, the request goes out with an empty recipient list.
    for (size_t i = 0; i < listToSend.size() && i < friendToggle.size(); ++i)
        if (friendToggle[i]->isOn) recipients.push_back(listToSend[i]);
    RequestChallenge(recipients);
}

void FriendPanel::RequestChallenge(const std::vector<std::string>& recipients) {
    // The callback is a static member, so the reply does not need this panel to still exist.
    engine().social().AppRequest("Best game is here. Check it out!", recipients, "",
                                 "Match 3 Game!", &FriendPanel::AppRequestCallback);
}

void FriendPanel::AppRequestCallback(const tb::SocialResult& result) {
    tb::log::info("ZORB Debug: AppRequestCallback");
    if (!result.error.empty()) {
        tb::log::error("Got Errors... " + result.error);
        return;
    }
    tb::log::info("ZORB Debug: " + result.rawText);
    const auto& dict = result.resultDictionary;
    // The mere presence of "cancelled" decides, whatever its value; "did_complete" is compared as
    // the text "True".
    if (dict.count("cancelled")) {
        tb::log::info("ZORB Debug: Request cancelled");
    } else if (auto it = dict.find("did_complete"); it != dict.end()) {
        tb::log::info("ZORB Debug: Request sent " + it->second);
        if (it->second == "True") tb::log::info("ZORB Debug: Request sent");
    }
}

void FriendPanel::HideObjectTarget() {
    if (invitePanel) invitePanel->SetWorldPosition({0, 11, 0});
    // The routine is stopped before the rows go, or it would add the rest of its friends to the
    // emptied list.
    if (routine_) engine().routines().Stop(routine_);
    routine_ = 0;
    // friendToggle points into these rows, so it has to be cleared along with them.
    for (tb::Node* row : friendList)
        row->Destroy();
    friendList.clear();
    friendToggle.clear();
    // Asks for the friends again now, so that the rows can be filled before the panel is next
    // opened.
    SetupInvite();
}

FriendPanel* BuildFriendPanel(tb::Node& parent) {
    const int L = SortingLayer::Popup;
    tb::Node* holder = parent.CreateChild("Friends");
    auto* friends = holder->AddComponent<FriendPanel>();
    tb::Node* panel =
        ShellUi::Sprite(*holder, "InvitePanel", "popup_panel", {0, 0, 0}, {8.6f, 12.0f}, L, 80);
    panel->SetActive(false);
    panel->AddCollider(panel->sprite->size, TouchLayer::UI);
    friends->invitePanel = panel;
    ShellUi::Text(*panel, "Heading", "Invite friends", {0, 5.0f, 0}, 0.6f, L, 82);

    // One row: backdrop, frame, picture, first name, selection toggle.
    tb::Node* item = panel->CreateChild("FriendItem");
    // Stays inactive as the template; the rows on show are copies of it.
    item->SetActive(false);
    item->sortingLayer = L;
    ShellUi::Sprite(*item, "Back", "ui_panel", {0, 0, 0}, {7.4f, 1.05f}, L, 82);
    ShellUi::Sprite(*item, "Frame", "ui_badge", {-3.0f, 0, 0}, {0.95f, 0.95f}, L, 83);
    ShellUi::Sprite(*item, "Picture", "intro_pointer", {-3.0f, 0, 0}, {0.75f, 0.75f}, L, 84);
    ShellUi::Text(*item, "Name", "", {-0.6f, 0, 0}, 0.42f, L, 84);
    // Only the picture and its collider are made here; LoadFriendImgFromID adds the Toggle to each
    // copy that has none.
    tb::Node* tick =
        ShellUi::Sprite(*item, "Toggle", "ui_star_empty", {3.0f, 0, 0}, {0.8f, 0.8f}, L, 84);
    tick->AddCollider({0.8f, 0.8f}, TouchLayer::UI);
    friends->friendItem = item;

    tb::Node* board = panel->CreateChild("FriendListBoard");
    // The board's origin is the place of the first row, and later rows go down from it.
    board->localPosition = {0, 3.8f, 0};
    board->sortingLayer = L;
    friends->friendListBoard = board;

    tb::Node* all = ShellUi::Sprite(*panel, "SelectAll", "ui_star_empty", {-2.6f, -4.9f, 0},
                                    {0.9f, 0.9f}, L, 84);
    all->AddCollider({0.9f, 0.9f}, TouchLayer::UI);
    friends->selectAll = all->AddComponent<tb::Toggle>();
    friends->selectAll->toggleName = "select_all";
    friends->selectAll->onValueChanged = [friends](bool) { friends->SellectAll(); };
    ShellUi::MakeButton(*panel, "send_invites", "button_next", {1.6f, -4.9f, 0}, {3.0f, 1.1f}, L,
                        84, [friends] { friends->SendButton(); });
    ShellUi::MakeButton(*panel, "close_invites", "button_close", {3.8f, 5.5f, 0}, {0.9f, 0.9f}, L,
                        84, [friends] {
                            // Hiding comes first, then the rows are dropped and the panel is moved
                            // up; InviteFriends(true) puts it back in the middle.
                            friends->InviteFriends(false);
                            friends->HideObjectTarget();
                        });
    return friends;
}

// --- sharing -------------------------------------------------------------------------------

void ShareController::Start() {
    // This is the link that ShareFBBt hands to ShareLink, put together once from the store page
    // and the app id.
    mensaje = std::string(kStorePage) + kAppId;
}

void ShareController::ShareFB() {
    ClickSound();
    tb::SocialClient& social = engine().social();
    // The share does not wait for this login.
    if (!social.IsLoggedIn()) social.LogInWithReadPermissions({"user_friends"}, nullptr);
    engine().routines().Start(ShareFBBt(), &node());
}

tb::Routine ShareController::ShareFBBt() {
    // Lets one frame pass between the tap and the share.
    co_await tb::NextFrame{};
    engine().social().ShareLink(mensaje, caption, description, URLimg);
}

void ShareController::ShareTwitter() {
    ClickSound();
}

void BuildSocialSettings(tb::Node& settings, AllPanel& allPanel, int order) {
    const int L = SortingLayer::Popup;
    LoginFB* login = BuildLoginButton(settings, "login_friends", {0, -1.4f, 0}, L, order);
    FriendPanel* friends = BuildFriendPanel(settings);
    // This button lies exactly where the login button is, so it starts hidden; the hook below
    // shows it once AuthCallback has hidden the other.
    tb::Button* invite =
        ShellUi::MakeButton(settings, "invite_friends", "button_gold", {0, -1.4f, 0}, {3.6f, 1.2f},
                            L, order, [friends] { friends->InviteFriends(true); });
    ShellUi::Text(invite->node(), "Caption", "Invite friends", {0, 0, 0}, 0.4f, L, order + 1);
    invite->node().SetActive(false);
    auto* share = settings.CreateChild("Share")->AddComponent<ShareController>();
    tb::Button* shareButton =
        ShellUi::MakeButton(share->node(), "share", "button_gold", {0, -2.8f, 0}, {3.6f, 1.2f}, L,
                            order, [share] { share->ShareFB(); });
    ShellUi::Text(shareButton->node(), "Caption", "Share", {0, 0, 0}, 0.4f, L, order + 1);
    // A second way to share; it only answers with a click for now.
    tb::Button* postButton =
        ShellUi::MakeButton(share->node(), "share_more", "button_gold", {0, -4.1f, 0}, {3.6f, 1.2f},
                            L, order, [share] { share->ShareTwitter(); });
    ShellUi::Text(postButton->node(), "Caption", "Post", {0, 0, 0}, 0.4f, L, order + 1);
    // The settings panel gets both button nodes, so it can reach them as well as the login hook
    // does.
    allPanel.loginfb = login->loginfbbt;
    allPanel.invitefb = &invite->node();
    login->onLoggedIn = [invite, friends] {
        invite->node().SetActive(true);
        friends->SetupInvite();
    };
}
