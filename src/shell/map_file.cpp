/*
 * Turns the level map's JSON text into a MapFile, giving up at the first thing that is wrong. It
 * checks the outer shape first and then the entries in order, and each failure leaves its reason
 * through Refuse and returns nothing, so a half-read map never gets out. Modes are only required
 * to be text here; IsKnownMapMode is a separate test.
 */
#include "shell/map_file.h"

#include <nlohmann/json.hpp>

#include <array>

namespace {

using Json = nlohmann::ordered_json;

bool Refuse(std::string* error, std::string message) {
    // A caller that does not want the reason may pass null.
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

bool IsKnownMapMode(std::string_view mode) {
    static constexpr std::array<std::string_view, 4> kModes = {"order_fulfillment", "boss_battle",
                                                               "clear_juice", "popsicle"};
    for (std::string_view known : kModes)
        if (known == mode) return true;
    return false;
}

std::optional<MapFile> ParseMapFile(std::string_view text, std::string* error) {
    Json root;
    try {
        root = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The parser's own message names the line and column.
        Refuse(error, std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    } catch (const Json::out_of_range&) {
        // Valid JSON can still end here, for instance with the number 1e999, which no double can
        // hold.
        Refuse(error, "the file holds a number too large to read");
        return std::nullopt;
    }
    // The checks run from left to right: operator[] on a missing key would add a null member to
    // `root`.
    if (!root.is_object() || !root.contains("data") || !root["data"].is_object()) {
        Refuse(error, "the root needs a \"data\" object");
        return std::nullopt;
    }
    const Json& data = root["data"];
    if (!data.contains("level") || !data["level"].is_array()) {
        Refuse(error, "\"data\" needs a \"level\" array");
        return std::nullopt;
    }
    const Json& list = data["level"];
    if (list.empty()) {
        Refuse(error, "the \"level\" array lists no level");
        return std::nullopt;
    }
    MapFile map;
    map.levels.reserve(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        const Json& entry = list[k];
        const std::string where = "level entry " + std::to_string(k + 1);
        if (!entry.is_object()) {
            Refuse(error, where + " is not an object");
            return std::nullopt;
        }
        const auto id = entry.find("numericId");
        if (id == entry.end() || !id->is_number_integer()) {
            Refuse(error, where + " needs a whole-number \"numericId\"");
            return std::nullopt;
        }
        // Compared as long long, because cutting the value to int first could let 4294967297 pass
        // as 1. This also refuses duplicates, gaps and a list that starts at 0.
        if (id->get<long long>() != static_cast<long long>(k + 1)) {
            Refuse(error, where + " has \"numericId\" " + id->dump() + "; the entries must be " +
                              "numbered 1, 2, 3, ... in order");
            return std::nullopt;
        }
        const auto mode = entry.find("mode");
        if (mode == entry.end() || !mode->is_string()) {
            Refuse(error, where + " needs a \"mode\" text");
            return std::nullopt;
        }
        map.levels.push_back({static_cast<int>(k + 1), mode->get<std::string>()});
    }
    return map;
}
