#pragma once
// The browser's copy of the saved preferences: one JSON object in one entry of the page's local
// storage, each key with its value as the game wrote it (a whole number, a number with a
// fraction, or a text), so that a key keeps its type from one visit to the next.
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tb::web {

using PrefValue = std::variant<int, float, std::string>;
using PrefMap = std::map<std::string, PrefValue, std::less<>>;

struct ParsedPrefs {
    bool ok = false;  // false: the text is not a store (damaged); `error` says why
    std::string error;
    PrefMap values;
    int skipped = 0;  // entries of a kind the game never writes, left out
};

ParsedPrefs ParsePrefsText(std::string_view text);
std::string PrefsText(const PrefMap& values);

}  // namespace tb::web
