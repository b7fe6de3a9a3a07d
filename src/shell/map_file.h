#pragma once
// The level map's file ("map", assets/map.json): the levels the map shows, bottom to top, each
// with its game mode. It ships with the game but is read as input: a damaged file is refused
// with a message that says where it went wrong.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct MapLevelEntry {
    int numericId = 0;  // the level number; also the name of its button on the map
    std::string mode;   // "order_fulfillment", "boss_battle", "clear_juice" or "popsicle"
};

struct MapFile {
    std::vector<MapLevelEntry> levels;  // element k is level k + 1
};

// The four game modes a level button knows how to show.
bool IsKnownMapMode(std::string_view mode);

// Reads the map file's text: {"data": {"level": [{"numericId": 1, "mode": "..."}, ...]}}.
// Every entry's "numericId" must be its level number (its place in the list, from 1), since
// the map finds buttons by that name. A mode outside the four is kept (the map leaves such a
// button as it is). Nothing, with `error` set, when the text cannot serve as the map.
std::optional<MapFile> ParseMapFile(std::string_view text, std::string* error);

// The text resource the map is read from.
inline constexpr std::string_view kMapFileResource = "map";
