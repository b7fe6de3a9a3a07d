/*
 * Answers the game's social requests from a JSON profile on disk and keeps what the game sends out
 * as lines of JSON. A successful login takes the id from the profile and sets the logged-in flag,
 * which graph and app requests check before they answer; sharing a link does not look at it. The
 * profile is not kept between calls, so an edit to the file shows in the next reply. Callbacks run
 * before the method that took them returns, so callers must be ready for that.
 */
#include "platform/social_client.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "platform/log.h"

namespace tb {

using Json = nlohmann::json;

namespace {

// The text of a member when it is text; empty otherwise.
std::string TextOf(const Json& object, const char* key) {
    // A null or discarded value also leaves here, so callers can pass in the result of a failed
    // read or parse unchecked.
    if (!object.is_object()) return "";
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The number after "limit=" in a query, or -1.
int LimitOf(const std::string& query) {
    const size_t at = query.find("limit=");
    if (at == std::string::npos) return -1;
    int limit = 0;
    size_t i = at + 6;
    // Reading stops after four digits, which keeps the sum far from overflowing: "limit=25&x"
    // gives 25 and "limit=12345" gives 1234.
    for (; i < query.size() && i < at + 10 && query[i] >= '0' && query[i] <= '9'; ++i)
        limit = limit * 10 + (query[i] - '0');
    // With no digit after the sign the answer is -1, no limit, which differs from "limit=0", a
    // limit of none.
    return i > at + 6 ? limit : -1;
}

}  // namespace

LocalSocialClient::LocalSocialClient(std::filesystem::path profile, std::filesystem::path outbox)
    : profile_(std::move(profile)), outboxPath_(std::move(outbox)) {}

// Sets `text` on success and `problem` on failure, leaving the other as it was; callers pass both
// in empty and use an empty `problem` to tell bad content from an unreadable file.
bool LocalSocialClient::ReadProfile(std::string& text, std::string& problem) const {
    std::ifstream file(profile_, std::ios::binary);
    if (!file) {
        problem = "the profile file cannot be read";
        return false;
    }
    std::ostringstream all;
    all << file.rdbuf();
    text = all.str();
    return true;
}

void LocalSocialClient::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                 SocialCallback done) {
    // Only recorded for LastPermissions(); the outcome does not depend on them.
    lastPermissions_ = permissions;
    SocialResult result;
    if (loginAnswer == LoginAnswer::Cancel) {
        // A cancelled login leaves `error` empty, so a caller has to look for this key before
        // taking the result as a success.
        result.resultDictionary["cancelled"] = "True";
    } else {
        std::string text, problem;
        Json profile;
        // The last argument turns exceptions off: malformed text becomes a discarded value, in
        // which TextOf finds no id.
        if (ReadProfile(text, problem)) profile = Json::parse(text, nullptr, false);
        const std::string id = TextOf(profile, "id");
        if (id.empty()) {
            // Never the file's content: it holds the player's id.
            log::warn("Social: login failed: " +
                      (problem.empty() ? std::string("the profile has no id") : problem));
            result.error = "login failed";
        } else {
            // Set before the callback runs, so that `done` can send its first graph request at
            // once.
            loggedIn_ = true;
            userId_ = id;
        }
    }
    if (done) done(result);
}

void LocalSocialClient::GraphRequest(const std::string& query, SocialCallback done) {
    SocialResult result;
    if (!loggedIn_) {
        result.error = "not logged in";
        if (done) done(result);
        return;
    }
    std::string text, problem;
    Json profile;
    if (ReadProfile(text, problem)) profile = Json::parse(text, nullptr, false);
    // rfind from position 0 matches at the start only, so this is a prefix test.
    if (query.rfind("/me?", 0) == 0) {
        if (!profile.is_object()) {
            result.error = problem.empty() ? "the profile is not a JSON object" : problem;
        } else {
            // A profile without a first name still succeeds, with an empty string in the reply.
            result.rawText = Json{{"first_name", TextOf(profile, "first_name")}}.dump();
            result.hasTexture = true;
        }
    } else if (query.rfind("/me/invitable_friends", 0) == 0) {
        if (friendsReply) {
            result.rawText = *friendsReply;
            result.hasTexture = true;
        } else if (!profile.is_object()) {
            result.error = problem.empty() ? "the profile is not a JSON object" : problem;
        } else {
            Json friends = Json::array();
            auto it = profile.find("friends");
            const int limit = LimitOf(query);
            if (it != profile.end() && it->is_array())
                for (const Json& entry : *it) {
                    // With "limit=2" and three friends the third pass stops here; -1 lets the
                    // whole list through.
                    if (limit >= 0 && static_cast<int>(friends.size()) >= limit) break;
                    friends.push_back(entry);
                }
            result.rawText = Json{{"data", friends}}.dump();
            result.hasTexture = true;
        }
    } else {
        result.error = "unknown request";
    }
    if (done) done(result);
}

void LocalSocialClient::Post(const std::string& line) {
    // Kept in memory first, so Outbox() has the line even when the file cannot be opened.
    outbox_.push_back(line);
    if (outboxPath_.empty()) return;
    std::ofstream file(outboxPath_, std::ios::app);
    if (file) file << line << "\n";
    if (!file) log::warn("Social: the outbox " + outboxPath_.string() + " cannot be written");
}

void LocalSocialClient::AppRequest(const std::string& message, const std::vector<std::string>& to,
                                   const std::string& data, const std::string& title,
                                   SocialCallback done) {
    SocialResult result;
    // Tested before the login, so a configured error wins whether or not the player is logged in.
    if (requestError) {
        result.error = *requestError;
    } else if (!loggedIn_) {
        result.error = "not logged in";
    } else {
        Post(Json{
            {"kind", "request"}, {"title", title}, {"message", message}, {"to", to}, {"data", data}}
                 .dump());
        result.rawText = Json{{"request", "sent"}, {"to", to.size()}}.dump();
        result.resultDictionary["did_complete"] = "True";
    }
    if (done) done(result);
}

void LocalSocialClient::ShareLink(const std::string& content, const std::string& title,
                                  const std::string& description, const std::string& picture) {
    Post(Json{{"kind", "share"},
              {"link", content},
              {"title", title},
              {"description", description},
              {"picture", picture}}
             .dump());
}

bool LocalSocialClient::FetchPicture(const std::string& address) const {
    if (address.empty()) return false;
    // A relative address is a file beside the profile.
    std::filesystem::path path(address);
    // For a profile at data/me.json, "a.png" becomes data/a.png; an absolute address is used as it
    // is.
    if (path.is_relative()) path = profile_.parent_path() / path;
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path answer false instead of throwing.
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace tb
