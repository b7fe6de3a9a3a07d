#pragma once
// The social-network client the game talks to: log in, ask who the player and their friends
// are, send app requests to friends and share a link. Replies come back through callbacks on the
// main thread, as text the caller reads.
//
// LocalSocialClient is the stand-in this game ships with: no network. The player's profile and
// friends come from a local JSON file; a login succeeds or is cancelled as configured; app
// requests and shares are appended, one JSON object a line, to a local outbox file.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tb {

struct SocialResult {
    std::string error;    // empty on success
    std::string rawText;  // the reply as text
    bool hasTexture = false;
    std::map<std::string, std::string> resultDictionary;
};

using SocialCallback = std::function<void(const SocialResult&)>;

class SocialClient {
  public:
    virtual ~SocialClient() = default;
    virtual void Init() = 0;
    virtual bool IsLoggedIn() const = 0;
    // Logs in asking for the read permissions named; `done` (may be empty) hears the outcome.
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          SocialCallback done) = 0;
    // The user id of the current login, or empty.
    virtual std::string AccessTokenUserId() const = 0;
    // A GET request of a path with its query ("/me?fields=first_name").
    virtual void GraphRequest(const std::string& query, SocialCallback done) = 0;
    virtual void AppRequest(const std::string& message, const std::vector<std::string>& to,
                            const std::string& data, const std::string& title,
                            SocialCallback done) = 0;
    virtual void ShareLink(const std::string& content, const std::string& title,
                           const std::string& description, const std::string& picture) = 0;
    // Whether a picture address can be fetched (the stand-in's pictures are local files).
    virtual bool FetchPicture(const std::string& address) const = 0;
};

class LocalSocialClient : public SocialClient {
  public:
    enum class LoginAnswer { Succeed, Cancel };

    // profile: the player's profile and friends ({"id", "first_name", "friends": [...]}, each
    // friend {"id", "first_name", "picture": {"data": {"url"}}}). outbox: where requests and
    // shares are written; empty keeps them in memory only.
    LocalSocialClient(std::filesystem::path profile, std::filesystem::path outbox);

    LoginAnswer loginAnswer = LoginAnswer::Succeed;
    // When set, the friend list request answers exactly this text instead of the profile's
    // friends (a driver or a test choosing the reply).
    std::optional<std::string> friendsReply;
    // When set, app requests end with this error.
    std::optional<std::string> requestError;

    void Init() override { initialised_ = true; }
    bool IsLoggedIn() const override { return loggedIn_; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  SocialCallback done) override;
    std::string AccessTokenUserId() const override { return loggedIn_ ? userId_ : ""; }
    void GraphRequest(const std::string& query, SocialCallback done) override;
    void AppRequest(const std::string& message, const std::vector<std::string>& to,
                    const std::string& data, const std::string& title,
                    SocialCallback done) override;
    void ShareLink(const std::string& content, const std::string& title,
                   const std::string& description, const std::string& picture) override;
    bool FetchPicture(const std::string& address) const override;

    bool Initialised() const { return initialised_; }
    const std::vector<std::string>& LastPermissions() const { return lastPermissions_; }
    // Every line written to the outbox this run, oldest first.
    const std::vector<std::string>& Outbox() const { return outbox_; }
    const std::filesystem::path& ProfilePath() const { return profile_; }

  private:
    // The profile file as text, or why it could not be read.
    bool ReadProfile(std::string& text, std::string& problem) const;
    void Post(const std::string& line);

    std::filesystem::path profile_;
    std::filesystem::path outboxPath_;
    bool initialised_ = false;
    bool loggedIn_ = false;
    std::string userId_;
    std::vector<std::string> lastPermissions_;
    std::vector<std::string> outbox_;
};

}  // namespace tb
