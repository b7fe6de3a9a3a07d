/*
 * Translates the TileData enumerations to text and back, with one name table for each enumeration.
 * An entry's position in its table is the enumerator's value: printing uses the value as an index,
 * and parsing searches for the name and casts the position back. Reordering a table or its
 * enumeration alone would therefore break both directions. Values outside a table print as
 * "unknown", and names that are not found parse to nothing.
 */
#include "board/tile_data.h"

#include <array>

namespace {

using TileType = TileData::TileType;
using TileModifierType = TileData::TileModifierType;
using TileColor = TileData::TileColor;

// Too many names fail to compile, but a missing one leaves an empty entry at the end, which an
// empty text would then match.
constexpr std::array<std::string_view, TileData::TILE_TYPE_COUNT> kTileTypeNames = {
    "hatde",          "candy",        "empty",        "invisible_brick",
    "match_object",   "sugar",        "bee",          "ice_cube",
    "muffin",         "cow",          "fountain",     "coconut_1",
    "coconut_2",      "yogurt_cup",   "yogurt",       "row_breaker",
    "column_breaker", "bomb_breaker", "rainbow",      "x_breaker",
    "magnet",         "x_rainbow",    "bomb_rainbow",
};

constexpr std::array<std::string_view, TileData::TILE_MODIFIER_TYPE_COUNT> kModifierNames = {
    "none", "ice_cage", "ice_block", "watermelon_O", "watermelon_I", "color",
};

constexpr std::array<std::string_view, TileData::TILE_COLOR_COUNT> kColorNames = {
    "blue", "green", "orange", "purple", "red", "yellow", "honey",
};

template <typename Enum, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, Enum value) {
    // A negative value turns into a huge index here, so the one comparison below covers both ends
    // of the range.
    auto index = static_cast<std::size_t>(value);
    return index < names.size() ? names[index] : std::string_view("unknown");
}

template <typename Enum, std::size_t N>
std::optional<Enum> FindName(const std::array<std::string_view, N>& names, std::string_view name,
                             std::size_t count = N) {
    for (std::size_t i = 0; i < count; ++i) {
        if (names[i] == name) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace

std::string_view TileTypeName(TileType type) {
    return NameOf(kTileTypeNames, type);
}
std::string_view TileModifierTypeName(TileModifierType modifier) {
    return NameOf(kModifierNames, modifier);
}
std::string_view TileColorName(TileColor color) {
    return NameOf(kColorNames, color);
}

std::optional<TileType> ParseTileType(std::string_view name) {
    if (name == "muffins" || name == "muff" || name == "muffs") return TileType::muffin;
    return FindName<TileType>(kTileTypeNames, name);
}

std::optional<TileModifierType> ParseTileModifierType(std::string_view name) {
    if (name.empty()) return TileModifierType::none;
    return FindName<TileModifierType>(kModifierNames, name);
}

// Searches six of the seven names, which works only while honey stays last.
std::optional<TileColor> ParseTileColor(std::string_view name) {
    // The last name (honey) is not a level-file colour.
    return FindName<TileColor>(kColorNames, name, kColorNames.size() - 1);
}
