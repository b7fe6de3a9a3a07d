/*
 * Turns a level file into one line of JSON that shows what the level reader made of it.
 * RunLevelTool checks the path, reads the bytes and hands them to ReadJson::ReadDataJson, whose
 * result lands in the Contance globals. LoadedLevelJson then copies those globals out through the
 * ToJson overloads, with ListJson applying them to whole lists. Because the level travels through
 * globals, the printing has to come after a successful read. The ordered JSON type keeps keys in
 * the order they are written here, which keeps the output comparable as text.
 */
#include "tools/level_tool.h"

#include "board/game_constants.h"
#include "board/read_json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace {

using Json = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float, so that a weight written
// as 33.3 prints as 33.3 and not as its nearest double.
Json FloatJson(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return static_cast<double>(value);
    // The float nearest 33.3 is about 33.2999992; to_chars shortens it to "33.3" and strtod gives
    // the double that dumps as 33.3 again. to_chars writes no terminator, so the text is first
    // copied into a string that has one.
    return std::strtod(std::string(buffer, end).c_str(), nullptr);
}

Json ToJson(const P_SpawnTable& r) {
    // A braced list made only of pairs that start with a string becomes a JSON object, here and in
    // the overloads below.
    return {{"type_SpawnTable", r.type_SpawnTable},
            {"value_SpawnTable", FloatJson(r.value_SpawnTable)},
            {"data", r.data}};
}

Json ToJson(const P_ForcedSpawnQueue& r) {
    return {{"type_ForcedSpawnQueue", r.type_ForcedSpawnQueue},
            {"value_ForcedSpawnQueue", r.value_ForcedSpawnQueue}};
}

Json ToJson(const P_Object& r) {
    return {{"type_Object", r.type_Object}, {"color_Object", r.color_Object},
            {"data_Object", r.data_Object}, {"modifierType_Object", r.modifierType_Object},
            {"row_Object", r.row_Object},   {"col_Object", r.col_Object}};
}

Json ToJson(const P_Goal_Object& r) {
    return {{"value_Goal_Object", r.value_Goal_Object},
            {"type_Goal_Object", r.type_Goal_Object},
            {"object_type_Goal_Object", r.object_type_Goal_Object},
            {"color_Goal_Object", r.color_Goal_Object}};
}

Json ToJson(const P_Conveyor_Belt& r) {
    return {{"type_Conveyor_Belt", r.type_Conveyor_Belt},
            {"to_column", r.to_column},
            {"from_column", r.from_column},
            {"to_row", r.to_row},
            {"from_row", r.from_row}};
}

Json ToJson(const P_Conveyor& r) {
    return {{"row_Conveyor", r.row_Conveyor},
            {"column_Conveyor", r.column_Conveyor},
            {"data_Conveyor", r.data_Conveyor},
            {"type_Conveyor", r.type_Conveyor}};
}

Json ToJson(const P_Color_Grid& r) {
    return {{"row_Color_Grid", r.row_Color_Grid},
            {"column_Color_Grid", r.column_Color_Grid},
            {"color_Color_Grid", r.color_Color_Grid}};
}

Json ToJson(const P_Popsicle& r) {
    return {{"col_Popsicle", r.col_Popsicle},
            {"row_Popsicle", r.row_Popsicle},
            {"data_Popsicle", r.data_Popsicle},
            {"type_Popsicle", r.type_Popsicle}};
}

Json ToJson(const Index& r) {
    return {{"row", r.row}, {"col", r.col}};
}

Json ToJson(const P_Color& r) {
    return {{"color", r.color}, {"value", FloatJson(r.value)}};
}

Json ToJson(const P_Portal& r) {
    return {{"row", r.row}, {"colum", r.colum}, {"data", r.data}, {"type", r.type}};
}

Json ToJson(const P_HatDeGrid& r) {
    return {{"row", r.row}, {"column", r.column}, {"type", r.type}};
}

Json ToJson(const P_BossScripts& r) {
    return {{"quantity_B", r.quantity_B}, {"data_B", r.data_B}, {"object_type_B", r.object_type_B},
            {"delay_B", r.delay_B},       {"type_B", r.type_B}, {"spawn_time_B", r.spawn_time_B},
            {"color_B", r.color_B}};
}

// ListJson sees by ordinary lookup only the overloads declared above it, so this one is announced
// here. Its body has to wait until after the template because it calls ListJson itself.
Json ToJson(const P_Object_18& r);

template <typename Record>
Json ListJson(const std::vector<Record>& list) {
    // Starting from an explicit array makes an empty list print as [] and not as null.
    Json out = Json::array();
    for (const Record& record : list)
        out.push_back(ToJson(record));
    return out;
}

// A spawner's own lists appear only when it has them.
Json ToJson(const P_Object_18& r) {
    Json out = {{"row", r.row}, {"column", r.column}, {"type", r.type}};
    // A list that is present but empty still gets its key, with [], so it can be told apart from
    // one the spawner does not have.
    if (r.listForcedSpawn) out["listForcedSpawn"] = ListJson(*r.listForcedSpawn);
    if (r.listSpawnTable) out["listSpawnTable"] = ListJson(*r.listSpawnTable);
    if (r.listColor) out["listColor"] = ListJson(*r.listColor);
    return out;
}

// Reads the globals as they stand, so it means something only after a successful read. A level
// value without a line here does not show in the output.
Json LoadedLevelJson() {
    Json out = Json::object();
    out["width"] = Contance::width;
    out["height"] = Contance::height;
    out["TITLE"] = Contance::TITLE;
    out["MODE"] = Contance::MODE;
    out["LIMIT"] = Contance::LIMIT;
    out["SCORES"] = Contance::SCORES;
    out["EPISODE"] = Contance::EPISODE;
    out["bossMaxHealth"] = FloatJson(Contance::bossMaxHealth);
    out["popsiclesToCollect"] = Contance::popsiclesToCollect;
    out["CRACK"] = Contance::CRACK;
    out["bossScripts"] = ToJson(Contance::bossScripts);
    out["LIST_SPAWNTABLE"] = ListJson(Contance::LIST_SPAWNTABLE);
    out["LIST_FORCEDSPAWNQUEUE"] = ListJson(Contance::LIST_FORCEDSPAWNQUEUE);
    out["LIST_OBJECT"] = ListJson(Contance::LIST_OBJECT);
    out["LIST_GOAL_OBJECT"] = ListJson(Contance::LIST_GOAL_OBJECT);
    out["LIST_CONVEYOR_BELT"] = ListJson(Contance::LIST_CONVEYOR_BELT);
    out["LIST_OBJECT_CONVEYOR"] = ListJson(Contance::LIST_OBJECT_CONVEYOR);
    out["LIST_OBJECT_GRID_COLOR"] = ListJson(Contance::LIST_OBJECT_GRID_COLOR);
    out["LIST_POPSICLE"] = ListJson(Contance::LIST_POPSICLE);
    out["LIST_OBJECT_ICE"] = ListJson(Contance::LIST_OBJECT_ICE);
    out["LIST_OBJECT_CRACKER"] = ListJson(Contance::LIST_OBJECT_CRACKER);
    out["LIST_OBJECT_HONEY"] = ListJson(Contance::LIST_OBJECT_HONEY);
    out["LIST_INDEX_BLOCKER"] = ListJson(Contance::LIST_INDEX_BLOCKER);
    out["LIST_COLOR"] = ListJson(Contance::LIST_COLOR);
    out["LIST_OBJECT_18"] = ListJson(Contance::LIST_OBJECT_18);
    out["LIST_PORTAL_INFO_18"] = ListJson(Contance::LIST_PORTAL_INFO_18);
    out["LIST_HATDE_INFO_18"] = ListJson(Contance::LIST_HATDE_INFO_18);
    return out;
}

}  // namespace

int RunLevelTool(const std::string& path, std::ostream& out, std::ostream& err) {
    const std::filesystem::path file(path);
    // The stem of "levels/12.json" is "12".
    const std::string levelName = file.stem().string();

    std::error_code ec;
    // With an error code passed in, a path that cannot be examined gives false instead of an
    // exception and ends in this message.
    if (!std::filesystem::exists(file, ec)) {
        err << "level " << levelName << ": cannot read " << path << ": no such file\n";
        return 2;
    }
    if (!std::filesystem::is_regular_file(file, ec)) {
        err << "level " << levelName << ": cannot read " << path << ": not a file\n";
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open leaves its mark on this stream. An empty file does not: inserting nothing
    // marks only the text stream, so empty text goes on to the level reader.
    if (!in) {
        err << "level " << levelName << ": cannot read " << path << "\n";
        return 2;
    }

    const LevelReadResult result = ReadJson::ReadDataJson(text.str(), 0, levelName);
    if (!result.ok) {
        err << result.error << "\n";
        return 2;
    }
    // Nothing is written to the output before this point, so a refused level leaves it empty.
    out << LoadedLevelJson().dump() << "\n";
    return 0;
}
