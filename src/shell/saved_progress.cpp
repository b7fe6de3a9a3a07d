/*
 * Builds the per-level preference keys, matches a stored key to its table entry and reads values
 * with that entry's default. The progress questions take the same path: a level number becomes a
 * key, the key is looked up, and the table supplies what an unwritten key reads as. Nothing is
 * cached or written here.
 */
#include "shell/saved_progress.h"

#include <algorithm>
#include <cctype>

#include "platform/preferences.h"

namespace SavedKeys {

namespace {

// "123" with no sign and no leading zero ("0" itself is a number).
bool IsDecimal(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string Numbered(std::string_view prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}

}  // namespace

const Key* Find(std::string_view storedKey) {
    // Exact names first: "day" alone is no key, "datecount" is not a "day" key.
    for (const Key& key : kAll)
        if (!key.perNumber && key.name == storedKey) return &key;
    // The size test refuses a bare prefix, and the digits test refuses "Level07" for its leading
    // zero and "Level-1" for its sign.
    for (const Key& key : kAll)
        if (key.perNumber && storedKey.size() > key.name.size() &&
            storedKey.substr(0, key.name.size()) == key.name &&
            IsDecimal(storedKey.substr(key.name.size())))
            return &key;
    return nullptr;
}

std::string Level(int level) {
    return Numbered(kLevel, level);
}
std::string NumberStar(int level) {
    return Numbered(kNumberStar, level);
}
std::string BestScore(int level) {
    return Numbered(kBestScore, level);
}
std::string ModeLevel(int level) {
    return Numbered(kModeLevel, level + 1);
}

int ReadInt(const tb::Preferences& prefs, std::string_view storedKey) {
    const Key* key = Find(storedKey);
    // A key outside the table still reads, with 0 as its default.
    return prefs.GetInt(storedKey, key ? key->intDefault : 0);
}

std::string ReadText(const tb::Preferences& prefs, std::string_view storedKey) {
    const Key* key = Find(storedKey);
    return prefs.GetString(storedKey, key ? key->textDefault : std::string_view());
}

}  // namespace SavedKeys

namespace SavedProgress {

bool IsFinished(const tb::Preferences& prefs, int level) {
    return SavedKeys::ReadText(prefs, SavedKeys::Level(level)) == SavedKeys::kFinish;
}

int HighestLevelWon(const tb::Preferences& prefs) {
    return SavedKeys::ReadInt(prefs, SavedKeys::kHighestLevel);
}

int Stars(const tb::Preferences& prefs, int level) {
    // A stored value outside the range is pulled in: 5 reads as 3, -1 as 0.
    return std::clamp(SavedKeys::ReadInt(prefs, SavedKeys::NumberStar(level)), 0, 3);
}

bool CanOpen(const tb::Preferences& prefs, int level) {
    // The range test comes first, so level 0 is refused before a "Level-1" key is built.
    return level >= 1 && IsFinished(prefs, level - 1);
}

}  // namespace SavedProgress
