#pragma once
// The descriptor of one piece: what it is, what covers it, its colour and its type-specific count.
// The numeric values of the enumerations are stored, compared and used as indexes everywhere.
#include <cstdint>
#include <optional>
#include <string_view>

class TileData {
  public:
    enum class TileType : int32_t {
        hatde = 0,
        candy = 1,
        empty = 2,
        invisible_brick = 3,
        match_object = 4,
        sugar = 5,
        bee = 6,
        ice_cube = 7,
        muffin = 8,
        cow = 9,
        fountain = 10,
        coconut_1 = 11,
        coconut_2 = 12,
        yogurt_cup = 13,
        yogurt = 14,
        row_breaker = 15,
        column_breaker = 16,
        bomb_breaker = 17,
        rainbow = 18,
        x_breaker = 19,
        magnet = 20,
        x_rainbow = 21,
        bomb_rainbow = 22,
    };

    enum class TileModifierType : int32_t {
        none = 0,
        ice_cage = 1,
        ice_block = 2,
        watermelon_O = 3,
        watermelon_I = 4,
        color = 5,
    };

    enum class TileColor : int32_t {
        blue = 0,
        green = 1,
        orange = 2,
        purple = 3,
        red = 4,
        yellow = 5,
        honey = 6,
    };

    static constexpr int32_t TILE_TYPE_COUNT = 23;
    static constexpr int32_t TILE_MODIFIER_TYPE_COUNT = 6;
    static constexpr int32_t TILE_COLOR_COUNT = 7;

    TileType tileType = TileType::empty;
    TileModifierType tileModifierType = TileModifierType::none;
    TileColor tileColor = TileColor::blue;
    int32_t data = 0;

    // An empty piece with no modifier; pieces made from level data use the other two.
    constexpr TileData() = default;
    constexpr TileData(TileType type, TileColor color) : tileType(type), tileColor(color) {}
    constexpr TileData(TileType type, TileModifierType modifier, TileColor color, int32_t value)
        : tileType(type), tileModifierType(modifier), tileColor(color), data(value) {}

    constexpr bool operator==(const TileData&) const = default;
};

// Names as written in level files and printed in dumps. A value without a level-file name gets
// its enumeration name ("honey" for the colour, "none" for the modifier).
std::string_view TileTypeName(TileData::TileType type);
std::string_view TileModifierTypeName(TileData::TileModifierType modifier);
std::string_view TileColorName(TileData::TileColor color);

// Level-file names to values; exact and case-sensitive. Muffins also answer to "muffins", "muff"
// and "muffs". An empty text (or "none") is the modifier none. The honey colour has no level-file
// name and is not accepted, nor are the random colour words ("any", "random", ...).
std::optional<TileData::TileType> ParseTileType(std::string_view name);
std::optional<TileData::TileModifierType> ParseTileModifierType(std::string_view name);
std::optional<TileData::TileColor> ParseTileColor(std::string_view name);
