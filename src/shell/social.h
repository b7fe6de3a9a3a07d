#pragma once
// The game's social features through the social client: logging in (which records the
// player's id and first name), the list of friends to invite with select-all and send, and
// sharing a link to the game. No social action gives coins or changes progress.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/routine.h"

namespace tb {
class Button;
class SocialClient;
class Toggle;
struct SocialResult;
}  // namespace tb

// The login of a screen; it also sets up the coin balance on the very first start.
class LoginFB : public tb::Component {
  public:
    static constexpr int kFrameRate = 75;
    tb::Node* loginfbbt = nullptr;
    static inline std::string userName;
    static inline std::string userID;
    // Told after a login has been stored (the side panel then offers the invitation).
    std::function<void()> onLoggedIn;

    void Awake() override;
    void LoginFacebook();
    void AuthCallback(const tb::SocialResult& result);
};

// The read permissions a login asks for, in order.
const std::vector<std::string>& LoginPermissions();

// The friend list and invitation panel of the side panel.
class FriendPanel : public tb::Component {
  public:
    static constexpr size_t kRows = 26;  // the most friends one reply may list
    static constexpr const char* kFriendsQuery =
        "/me/invitable_friends?fields=id,first_name,picture&limit=26";

    tb::Node* friendItem = nullptr;       // template of one row
    tb::Node* friendListBoard = nullptr;  // holds the rows
    tb::Node* invitePanel = nullptr;
    std::vector<tb::Node*> friendList;
    std::vector<std::string> friendIDsFromFB;
    std::array<std::string, kRows> friendName{};
    std::vector<tb::Toggle*> friendToggle;
    tb::Toggle* selectAll = nullptr;
    std::vector<std::string> listToSend;
    float rowSpacing = 1.15f;

    void Start() override;

    void SetupInvite();
    void ListFriends(const tb::SocialResult& result);
    void LoadFriendImgFromID(bool pictureFetched, const std::string& picture, size_t i);
    void InviteFriends(bool value);
    void SellectAll();
    void SendButton();
    void RequestChallenge(const std::vector<std::string>& recipients);
    static void AppRequestCallback(const tb::SocialResult& result);
    void HideObjectTarget();

    // Whether a friend routine is still adding rows.
    bool Loading() const;

  private:
    tb::Routine FriendsHndlr(std::string reply);
    uint64_t routine_ = 0;
};

// The share buttons.
class ShareController : public tb::Component {
  public:
    std::string mensaje;
    std::string caption = "Tangberry";
    std::string description = "Squeeze fruit, serve juice, beat the boss!";
    std::string URLimg = "art/loading_logo.svg";

    void Start() override;
    void ShareFB();
    void ShareTwitter();

  private:
    tb::Routine ShareFBBt();
};

// Saved text of a member that is text, or the empty string (missing or another type).
std::string getDataValueForKey(const nlohmann::json& dict, const std::string& key);

// The store page of the game, as shared: the page address setting followed by the app's id.
inline constexpr const char* kStorePage = "https://store.example/app/";
inline constexpr const char* kAppId = "tangberry.match3";

// Builds a login button with its LoginFB under `parent`, pressed as `buttonName`.
LoginFB* BuildLoginButton(tb::Node& parent, const std::string& buttonName, tb::Vec3 at, int layer,
                          int order);
// Builds the invitation panel (hidden) under `parent`.
FriendPanel* BuildFriendPanel(tb::Node& parent);
// The social part of the side panel's settings page: the login button, the invite button and
// the invitation panel.
class AllPanel;
void BuildSocialSettings(tb::Node& settings, AllPanel& allPanel, int order);
