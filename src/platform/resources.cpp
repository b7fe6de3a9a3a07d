/*
 * Turns resource names into files under one assets folder, which FindAssetsDir picks before a
 * Resources is constructed with it. Every lookup by name passes CheckName before a path is built
 * from it, then takes the first candidate that is a regular file. LoadText looks at the overrides
 * before the disk. HasPicture remembers its answers, refusals included, in buffers it changes
 * although it is const, so calls on one object must not overlap across threads.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include <sys/stat.h>

#include "platform/log.h"

namespace tb {
namespace fs = std::filesystem;

namespace {

// The error_code overload turns a missing or unreadable path into false instead of an exception;
// IsFile relies on the same.
bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The folder holding the running binary: argv0's folder when it names a path, else the kernel's
// record of the executable (argv0 may be a bare name found through PATH).
fs::path BinaryDir(const char* argv0) {
    std::error_code ec;
    // A relative argv0 is resolved against the current directory, so this must run before the
    // program changes it.
    if (argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos) {
        fs::path absolute = fs::absolute(argv0, ec);
        if (!ec) return absolute.parent_path();
    }
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    return {};
}

}  // namespace

fs::path Resources::FindAssetsDir(const std::string& flagValue, const char* argv0) {
    if (!flagValue.empty()) {
        // An explicit choice is not silently replaced by some other folder.
        if (IsDirectory(flagValue)) return fs::path(flagValue);
        log::error("Assets folder " + flagValue + " does not exist");
        return {};
    }
    // Unlike a bad flag, a bad variable only warns and the search goes on. An empty variable
    // counts as unset.
    if (const char* env = std::getenv("TANGBERRY_ASSETS"); env != nullptr && *env != '\0') {
        if (IsDirectory(env)) return fs::path(env);
        log::warn(std::string("TANGBERRY_ASSETS names a missing folder: ") + env);
    }
    const fs::path binaryDir = BinaryDir(argv0);
    if (!binaryDir.empty()) {
        for (const char* relative : {"assets", "../assets", "../../assets", "../../../assets"}) {
            // Normalizing folds the ".." parts as text: /game/build/bin with ../../assets becomes
            // /game/assets.
            fs::path candidate = (binaryDir / relative).lexically_normal();
            if (IsDirectory(candidate)) return candidate;
        }
    }
#ifdef TANGBERRY_SOURCE_ASSETS
    if (IsDirectory(TANGBERRY_SOURCE_ASSETS)) return fs::path(TANGBERRY_SOURCE_ASSETS);
#endif
    return {};
}

bool Resources::IsValidName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    // Explicit ranges keep the test independent of the locale. A slash fails here, so a name
    // cannot add a folder level, and bytes outside ASCII fail too.
    for (char c : name) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '_' && c != '-' && c != '.') return false;
    }
    return true;
}

bool Resources::CheckName(std::string_view name, std::string_view what) {
    if (IsValidName(name)) return true;
    log::error(std::string("Refused ") + std::string(what) + " name \"" + std::string(name) +
               "\": only letters, digits, '_', '-' and '.' are allowed");
    return false;
}

// Room for the picture names asked in a game (pieces, characters and effects ask a few hundred).
constexpr size_t kAskedNames = 512;
// Averages 32 bytes a name over 512 names; beyond either limit the containers simply grow.
constexpr size_t kAskedTextRoom = 16 * 1024;

Resources::Resources(fs::path assetsDir) : assetsDir_(std::move(assetsDir)) {
    asked_.reserve(kAskedNames);
    askedText_.reserve(kAskedTextRoom);
    // Besides the folder, "/art/" and an extension take 9 of the 128 bytes, leaving 119 for the
    // name before the buffer must grow.
    probe_.reserve(assetsDir_.native().size() + 128);
}

// The order of the candidates is their priority.
std::optional<fs::path> Resources::FirstExisting(std::initializer_list<fs::path> candidates) const {
    for (const fs::path& candidate : candidates) {
        if (IsFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    if (!CheckName(name, "text resource")) return std::nullopt;
    // Comes before the folder test, so overridden texts load even with no assets folder.
    if (auto found = overrides_.find(name); found != overrides_.end()) return found->second;

    if (assetsDir_.empty()) {
        log::warn("No assets folder to load \"" + std::string(name) + "\" from");
        return std::nullopt;
    }
    const std::string plain(name);
    const auto path =
        FirstExisting({assetsDir_ / (plain + ".json"), assetsDir_ / "levels" / (plain + ".json"),
                       assetsDir_ / plain});
    if (!path) {
        log::warn("Text resource \"" + plain + "\" not found in " + assetsDir_.string());
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    std::string content;
    if (in) {
        // Read in large pieces rather than character by character; the size known ahead is
        // only room reserved, what is read is what counts.
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(*path, sizeError);
        if (!sizeError) content.reserve(static_cast<size_t>(size));
        char piece[8192];
        // The last, short read sets the fail state but still delivers bytes, hence the gcount
        // test: a 10000-byte file arrives as 8192, then 1808, then 0 ends the loop.
        while (in.read(piece, sizeof piece) || in.gcount() > 0)
            content.append(piece, static_cast<size_t>(in.gcount()));
    }
    // A plain fail state is normal after reading to the end, so only a failed open or a real read
    // error counts. An empty file gives an empty string, not nothing.
    if (!in.is_open() || in.bad()) {
        log::error("Could not read " + path->string());
        return std::nullopt;
    }
    return content;
}

void Resources::OverrideText(std::string name, std::string content) {
    // A second override of the same name replaces the first.
    overrides_.insert_or_assign(std::move(name), std::move(content));
}

std::optional<fs::path> Resources::PicturePath(std::string_view name) const {
    if (!CheckName(name, "picture") || assetsDir_.empty()) return std::nullopt;
    const std::string plain(name);
    return FirstExisting(
        {assetsDir_ / "art" / (plain + ".svg"), assetsDir_ / "art" / (plain + ".png")});
}

bool Resources::ProbePicture(std::string_view name) const {
    if (assetsDir_.empty()) return false;
    probe_.assign(assetsDir_.native()).append("/art/").append(name);
    const size_t stem = probe_.size();
    for (const char* extension : {".svg", ".png"}) {
        // Cuts off the extension tried before, so ".png" does not land after ".svg".
        probe_.resize(stem);
        probe_.append(extension);
        // Links are followed, as PicturePath's test follows them.
        struct stat info {};
        if (::stat(probe_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
    }
    return false;
}

bool Resources::HasPicture(std::string_view name) const {
    // The search yields either the entry or the place where inserting keeps the list sorted, so
    // nothing may change asked_ before the insert below.
    auto at =
        std::lower_bound(asked_.begin(), asked_.end(), name,
                         [this](const Asked& a, std::string_view n) { return AskedName(a) < n; });
    if (at != asked_.end() && AskedName(*at) == name) return at->found;
    // A name that may not be used is refused (and logged) once, as PicturePath refuses it.
    const bool found = CheckName(name, "picture") && ProbePicture(name);
    Asked asked;
    // Taken before the append, while the text's size is still where this name will start. Offsets
    // stay valid when the text grows and moves, which stored views would not.
    asked.offset = static_cast<uint32_t>(askedText_.size());
    asked.length = static_cast<uint32_t>(name.size());
    asked.found = found;
    askedText_.append(name);
    asked_.insert(at, asked);
    return found;
}

std::optional<fs::path> Resources::SoundPath(std::string_view name) const {
    if (!CheckName(name, "sound") || assetsDir_.empty()) return std::nullopt;
    const std::string plain(name);
    return FirstExisting(
        {assetsDir_ / "sounds" / (plain + ".wav"), assetsDir_ / "sounds" / (plain + ".ogg")});
}

std::optional<fs::path> Resources::FontPath(std::string_view name) const {
    if (!CheckName(name, "font")) return std::nullopt;
    const std::string file = std::string(name) + ".ttf";
    const fs::path system = fs::path("/usr/share/fonts/truetype/dejavu") / file;
    // With an empty folder the joined path would be relative to the current directory, so only the
    // system's copy is tried.
    if (assetsDir_.empty()) return FirstExisting({system});
    return FirstExisting({assetsDir_ / "fonts" / file, system});
}

}  // namespace tb
