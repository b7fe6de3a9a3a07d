#include "support/fuzz_inputs.h"

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "board/board_harness.h"
#include "board/read_json.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/social_client.h"
#include "shell/map_file.h"
#include "shell/social.h"
#include "support/global_state.h"
#include "tools/replay.h"
#include "tools/sim.h"

namespace fuzzing {

namespace {

// The game's warnings about a bad input are expected by the thousand; they would only slow the
// fuzzer down.
void QuietLog() {
    static const bool quiet = [] {
        tb::log::setConsoleLevel("off");
        return true;
    }();
    (void)quiet;
}

// Boards larger than the largest level are built as large as the largest; still, a document
// may be many megabytes of cells. The fuzzer's own length limit keeps inputs small.
constexpr int kBuiltLevel = 4242;

}  // namespace

void LevelDocument(std::string_view data) {
    QuietLog();
    tbtest::ResetBoardGlobals();
    ReadJson::ReadDataJson(data, 0, "fuzzed", LevelCheck::Playable);
    tbtest::ResetBoardGlobals();
    const LevelReadResult readable =
        ReadJson::ReadDataJson(data, 0, "fuzzed", LevelCheck::Readable);
    if (readable.ok) {
        // The harness reads it again as its level and builds the board on it.
        BoardHarness harness{std::string(data), kBuiltLevel};
        if (harness.building->levelLoaded) harness.Build();
    }
    tbtest::ResetBoardGlobals();
}

void MapFile(std::string_view data) {
    QuietLog();
    std::string error;
    const std::optional<::MapFile> map = ParseMapFile(data, &error);
    // A map that reads names every level by its place; one that does not says why.
    if (map) {
        for (size_t i = 0; i < map->levels.size(); ++i)
            if (map->levels[i].numericId != static_cast<int>(i) + 1) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
}

void ScriptLines(std::string_view data) {
    QuietLog();
    std::string text(data);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ScriptCommand command;
        std::string error;
        // A line either reads as a command or says why not.
        if (!ParseScriptLine(text.substr(start, end - start), command, error) && error.empty())
            __builtin_trap();
        start = end + 1;
    }
}

void ReplayRecord(std::string_view data) {
    QuietLog();
    const std::string text(data);
    RecordProblem(text);
    // The digest of the level is set right, so the rest of the record is read too.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_object()) {
        auto level = document.find("levelDocument");
        if (level != document.end() && level->is_string()) {
            document["levelDigest"] = TextDigest(level->get<std::string>());
            RecordProblem(
                document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        }
    }
}

void SocialReply(std::string_view data) {
    QuietLog();
    if (data.empty()) return;
    const bool fromProfile = (static_cast<unsigned char>(data[0]) & 1) != 0;
    const std::string reply(data.substr(1));

    // The profile is a file the stand-in reads at every request, one per fuzzing process; it
    // goes with the input (the fuzzer may end the process without running destructors).
    struct ProfileFile {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("tangberry-fuzz-profile-" + std::to_string(getpid()) + ".json");
        ~ProfileFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    std::optional<ProfileFile> written;
    std::filesystem::path source =
        std::filesystem::path(TANGBERRY_SOURCE_ASSETS) / "social" / "profile.json";
    if (fromProfile) {
        written.emplace();
        std::ofstream(written->path, std::ios::binary | std::ios::trunc) << reply;
        source = written->path;
    }

    tb::Engine engine;
    auto client = std::make_unique<tb::LocalSocialClient>(source, "");
    tb::LocalSocialClient* social = client.get();
    if (!fromProfile) social->friendsReply = reply;
    engine.SetSocial(std::move(client));
    LoginFB* login = nullptr;
    FriendPanel* friends = nullptr;
    engine.scenes().Register("SocialFuzz", [&](tb::Scene& scene) {
        tb::Node* holder = scene.root().CreateChild("Panel");
        login = BuildLoginButton(*holder, "login_friends", {0, 0, 0}, 0, 0);
        friends = BuildFriendPanel(*holder);
    });
    engine.scenes().LoadScene("SocialFuzz");
    if (!login || !friends) __builtin_trap();
    engine.Frame(1.f / 60);
    login->LoginFacebook();
    friends->SetupInvite();
    // One friend a frame; the panel lists at most its rows.
    for (size_t i = 0; i < FriendPanel::kRows + 2 && friends->Loading(); ++i)
        engine.Frame(1.f / 60);
    friends->SellectAll();
    friends->SendButton();
    friends->HideObjectTarget();
    engine.Frame(1.f / 60);
}

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"level", &LevelDocument}, {"map", &MapFile},        {"script", &ScriptLines},
        {"replay", &ReplayRecord}, {"social", &SocialReply},
    };
    return targets;
}

}  // namespace fuzzing
