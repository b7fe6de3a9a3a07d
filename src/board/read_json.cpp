#include "board/read_json.h"

#include "board/game_constants.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>

namespace {

using Json = nlohmann::ordered_json;

// Raised inside the reader to refuse the level; never leaves ReadDataJson.
struct Refusal {
    std::string message;
};

std::optional<int32_t> ParseInt(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string Quoted(std::string_view key) {
    std::string out = "\"";
    out += key;
    out += '"';
    return out;
}

std::string Member(const std::string& path, std::string_view key) {
    return path.empty() ? Quoted(key) : path + "[" + Quoted(key) + "]";
}

std::string Element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

std::string CellName(int32_t column, int32_t row) {
    return std::to_string(column) + "_" + std::to_string(row);
}

// Line and column (1-based) of the parser's 1-based byte position; past the end of the text it
// is the place just after the last character, and a position on a line break is column 0 of
// the next line, as the parser itself counts.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t byte) {
    const std::string_view before = text.substr(0, std::min(byte, text.size()));
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    return {line, byte - lineStart};
}

// The parser's own description of a syntax error, without its id and position.
std::string SyntaxDetail(const std::string& what) {
    const std::size_t start = what.find("parse error");
    if (start == std::string::npos) return what;
    const std::size_t colon = what.find(": ", start);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Keeps a record by appending it to a list of the loaded level.
template <typename Record>
auto AppendTo(std::vector<Record>& list) {
    return [&list](Record&& record) { list.push_back(std::move(record)); };
}

class LevelReader {
  public:
    explicit LevelReader(std::string level) : level_(std::move(level)) {}

    void Read(std::string_view text, int numberlevel) {
        const Json document = Parse(text);
        const Json& level = LevelObject(document, numberlevel);

        Contance::width = Int(level, "width", "");
        Contance::height = Int(level, "height", "");
        Contance::TITLE = Text(level, "title", "");
        // The builder clamps the board to 1..9 in each direction; cells must lie inside that.
        columns_ = std::clamp(Contance::width, 1, GameConstants::MAP_WIDTH);
        rows_ = std::clamp(Contance::height, 1, GameConstants::MAP_HEIGHT);

        ForEachEntry(level, "spawn_table", "", [&](const Json& entry, const std::string& path) {
            Contance::LIST_SPAWNTABLE.push_back(SpawnEntry(entry, path));
        });
        ForEachEntry(level, "forced_spawn_queue", "",
                     [&](const Json& entry, const std::string& path) {
                         Contance::LIST_FORCEDSPAWNQUEUE.push_back(QueueEntry(entry, path));
                     });
        ForEachEntry(level, "bossScripts", "", [&](const Json& entry, const std::string& path) {
            Contance::bossScripts = BossEntry(entry, path);
        });
        ForEachCell(
            level, "objects", "",
            [&](Index cell, const Json& entry, const std::string& path) {
                P_Object object;
                object.type_Object = Text(entry, "type", path);
                object.color_Object = Text(entry, "color", path);
                object.data_Object = Int(entry, "data", path);
                object.modifierType_Object = Text(entry, "modifierType", path);
                object.row_Object = cell.row;
                object.col_Object = cell.col;
                return object;
            },
            AppendTo(Contance::LIST_OBJECT));
        ReadScores(level);
        Contance::LIST_COLOR = Colors(level, "colors", "");
        ReadLimit(level);
        ForEachEntry(level, "goals", "", [&](const Json& entry, const std::string& path) {
            P_Goal_Object goal;
            goal.type_Goal_Object = Text(entry, "type", path);
            goal.object_type_Goal_Object = Text(entry, "object_type", path);
            goal.color_Goal_Object = Text(entry, "color", path);
            goal.value_Goal_Object = Int(entry, "value", path);
            Contance::LIST_GOAL_OBJECT.push_back(std::move(goal));
        });
        Contance::bossMaxHealth = static_cast<float>(Int(level, "bossMaxHealth", ""));
        Contance::MODE = Text(level, "mode", "");
        Contance::EPISODE = Int(level, "episode", "");
        ForEachEntry(level, "data", "", [&](const Json& entry, const std::string& path) {
            P_Conveyor_Belt belt;
            belt.type_Conveyor_Belt = Text(entry, "type", path);
            belt.to_column = Int(entry, "to_column", path);
            belt.from_column = Int(entry, "from_column", path);
            belt.to_row = Int(entry, "to_row", path);
            belt.from_row = Int(entry, "from_row", path);
            if (!OnBoard(belt.from_column, belt.from_row) ||
                !OnBoard(belt.to_column, belt.to_row)) {
                Warn(path + " links cell " + CellName(belt.from_column, belt.from_row) +
                     " to cell " + CellName(belt.to_column, belt.to_row) + ", outside the " +
                     BoardSize() + " board; entry skipped");
                return;
            }
            Contance::LIST_CONVEYOR_BELT.push_back(std::move(belt));
        });
        ReadLayers(level);
    }

  private:
    // What a layer "18" entry is read into.
    using BoardObjectRecord = std::variant<P_Object_18, P_HatDeGrid, P_Portal>;

    std::string level_;
    int32_t columns_ = 1;
    int32_t rows_ = 1;

    [[noreturn]] void Fail(const std::string& problem) const {
        throw Refusal{"level " + level_ + ": " + problem};
    }

    void Warn(const std::string& problem) const {
        tb::log::warn("level " + level_ + ": " + problem);
    }

    std::string BoardSize() const { return std::to_string(columns_) + "x" + std::to_string(rows_); }

    bool OnBoard(int32_t column, int32_t row) const {
        return column >= 0 && row >= 0 && column < columns_ && row < rows_;
    }

    Json Parse(std::string_view text) const {
        try {
            return Json::parse(text.begin(), text.end());
        } catch (const Json::parse_error& e) {
            const auto [line, column] = LineAndColumn(text, e.byte);
            Fail("JSON syntax error at line " + std::to_string(line) + ", column " +
                 std::to_string(column) + ": " + SyntaxDetail(e.what()));
        }
    }

    const Json& LevelObject(const Json& document, int numberlevel) const {
        if (!document.is_object()) Fail("the document must be an object holding \"data\"");
        const auto data = document.find("data");
        if (data == document.end()) Fail("the document has no \"data\"");
        if (!data->is_object()) Fail("\"data\" must be an object");
        const auto levels = data->find("level");
        if (levels == data->end()) Fail("\"data\" has no \"level\"");
        if (!levels->is_array()) Fail("\"data\"[\"level\"] must be an array");
        if (levels->empty()) Fail("\"data\"[\"level\"] is empty");
        if (numberlevel < 0 || static_cast<std::size_t>(numberlevel) >= levels->size()) {
            Fail("\"data\"[\"level\"] has no element " + std::to_string(numberlevel));
        }
        const Json& level = (*levels)[static_cast<std::size_t>(numberlevel)];
        if (!level.is_object()) {
            Fail("\"data\"[\"level\"][" + std::to_string(numberlevel) + "] must be an object");
        }
        return level;
    }

    // The member `key` of `object`, or nothing when it is missing.
    static const Json* Find(const Json& object, std::string_view key) {
        const auto found = object.find(std::string(key));
        return found == object.end() ? nullptr : &*found;
    }

    int32_t IntValue(const Json& value, const std::string& path) const {
        if (!value.is_number_integer()) Fail(path + " must be an integer");
        constexpr auto kMin = std::numeric_limits<int32_t>::min();
        constexpr auto kMax = std::numeric_limits<int32_t>::max();
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(kMax)) Fail(path + " is too large");
            return static_cast<int32_t>(number);
        }
        const auto number = value.get<std::int64_t>();
        if (number < kMin || number > kMax) Fail(path + " is too large");
        return static_cast<int32_t>(number);
    }

    float FloatValue(const Json& value, const std::string& path) const {
        if (!value.is_number()) Fail(path + " must be a number");
        return static_cast<float>(value.get<double>());
    }

    int32_t Int(const Json& object, std::string_view key, const std::string& path) const {
        const Json* value = Find(object, key);
        return value ? IntValue(*value, Member(path, key)) : 0;
    }

    float Float(const Json& object, std::string_view key, const std::string& path) const {
        const Json* value = Find(object, key);
        return value ? FloatValue(*value, Member(path, key)) : 0.0f;
    }

    std::string Text(const Json& object, std::string_view key, const std::string& path) const {
        const Json* value = Find(object, key);
        if (!value) return {};
        if (!value->is_string()) Fail(Member(path, key) + " must be text");
        return value->get<std::string>();
    }

    // The array member `key`, or nothing when it is missing.
    const Json* Array(const Json& object, std::string_view key, const std::string& path) const {
        const Json* value = Find(object, key);
        if (value && !value->is_array()) Fail(Member(path, key) + " must be an array");
        return value;
    }

    // The object member `key`, or nothing when it is missing.
    const Json* Object(const Json& object, std::string_view key, const std::string& path) const {
        const Json* value = Find(object, key);
        if (value && !value->is_object()) Fail(Member(path, key) + " must be an object");
        return value;
    }

    // Calls `read` for each element of the array `key`, each of which must be an object.
    template <typename Read>
    void ForEachEntry(const Json& object, std::string_view key, const std::string& path,
                      Read&& read) const {
        const Json* list = Array(object, key, path);
        if (!list) return;
        const std::string listPath = Member(path, key);
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string entryPath = Element(listPath, i);
            const Json& entry = (*list)[i];
            if (!entry.is_object()) Fail(entryPath + " must be an object");
            read(entry, entryPath);
        }
    }

    // Reads each entry of the object `key` whose keys are cells, in document order: `make` turns
    // an entry into its record and `add` keeps it. Every key must name a cell and every entry must
    // be an object (unless `anyValue`); an entry outside the board is read, so that its errors
    // still count, and then skipped with a warning.
    template <typename Make, typename Add>
    void ForEachCell(const Json& object, std::string_view key, const std::string& path, Make&& make,
                     Add&& add, bool anyValue = false) const {
        const Json* cells = Object(object, key, path);
        if (!cells) return;
        const std::string cellsPath = Member(path, key);
        for (const auto& [cellKey, entry] : cells->items()) {
            const std::string entryPath = Member(cellsPath, cellKey);
            const std::optional<Index> cell = ReadJson::ParseCellKey(cellKey);
            if (!cell) {
                Fail(cellsPath + " has the cell key " + Quoted(cellKey) +
                     ", which is not two integers joined by \"_\"");
            }
            if (!anyValue && !entry.is_object()) Fail(entryPath + " must be an object");
            auto record = make(*cell, entry, entryPath);
            if (!OnBoard(cell->col, cell->row)) {
                Warn(entryPath + " is outside the " + BoardSize() + " board; entry skipped");
                continue;
            }
            add(std::move(record));
        }
    }

    P_SpawnTable SpawnEntry(const Json& entry, const std::string& path) const {
        P_SpawnTable spawn;
        spawn.type_SpawnTable = Text(entry, "type", path);
        spawn.value_SpawnTable = Float(entry, "percent", path);
        if (Find(entry, "data")) spawn.data = Int(entry, "data", path);
        return spawn;
    }

    P_ForcedSpawnQueue QueueEntry(const Json& entry, const std::string& path) const {
        P_ForcedSpawnQueue queued;
        queued.type_ForcedSpawnQueue = Text(entry, "type", path);
        queued.value_ForcedSpawnQueue = Text(entry, "color", path);
        return queued;
    }

    P_BossScripts BossEntry(const Json& entry, const std::string& path) const {
        P_BossScripts boss;
        boss.quantity_B = Int(entry, "quantity", path);
        boss.data_B = Int(entry, "data", path);
        boss.object_type_B = Text(entry, "object_type", path);
        boss.delay_B = Int(entry, "delay", path);
        boss.type_B = Text(entry, "type", path);
        boss.spawn_time_B = Int(entry, "spawn_time", path);
        boss.color_B = Text(entry, "color", path);
        return boss;
    }

    std::vector<P_Color> Colors(const Json& object, std::string_view key,
                                const std::string& path) const {
        std::vector<P_Color> colors;
        const Json* weights = Object(object, key, path);
        if (!weights) return colors;
        const std::string weightsPath = Member(path, key);
        for (const auto& [name, weight] : weights->items()) {
            colors.push_back(P_Color{name, FloatValue(weight, Member(weightsPath, name))});
        }
        return colors;
    }

    void ReadScores(const Json& level) {
        const Json* scores = Array(level, "scores", "");
        if (!scores) return;
        if (scores->size() > Contance::SCORES.size()) {
            Fail("\"scores\" has " + std::to_string(scores->size()) +
                 " thresholds; at most 3 are allowed");
        }
        for (std::size_t i = 0; i < scores->size(); ++i) {
            Contance::SCORES[i] = IntValue((*scores)[i], Element("\"scores\"", i));
        }
    }

    void ReadLimit(const Json& level) {
        const Json* limits = Array(level, "limit", "");
        if (!limits || limits->empty()) return;
        const Json& first = (*limits)[0];
        if (!first.is_object()) Fail("\"limit\"[0] must be an object");
        Contance::LIMIT = Int(first, "value", "\"limit\"[0]");
    }

    // A cell layer's type, strength and colour, as the ice, cracker and honey layers give it.
    P_Object LayerObject(Index cell, const Json& entry, const std::string& path) const {
        P_Object object;
        object.type_Object = Text(entry, "type", path);
        object.color_Object = Text(entry, "color", path);
        object.data_Object = Int(entry, "data", path);
        object.row_Object = cell.row;
        object.col_Object = cell.col;
        return object;
    }

    void ReadLayers(const Json& level) {
        const Json* layers = Object(level, "layers", "");
        if (!layers) return;
        const std::string path = "\"layers\"";
        auto layerObject = [&](Index cell, const Json& entry, const std::string& at) {
            return LayerObject(cell, entry, at);
        };

        ForEachCell(
            *layers, "2", path,
            [&](Index cell, const Json& entry, const std::string& at) {
                return P_Conveyor{cell.row, cell.col, Text(entry, "data", at),
                                  Text(entry, "type", at)};
            },
            AppendTo(Contance::LIST_OBJECT_CONVEYOR));
        ForEachCell(
            *layers, "19", path,
            [&](Index cell, const Json& entry, const std::string& at) {
                return P_Color_Grid{cell.row, cell.col, Text(entry, "color", at)};
            },
            AppendTo(Contance::LIST_OBJECT_GRID_COLOR));
        ForEachCell(
            *layers, "4", path,
            [&](Index cell, const Json& entry, const std::string& at) {
                return P_Popsicle{cell.col, cell.row, Text(entry, "data", at),
                                  Text(entry, "type", at)};
            },
            AppendTo(Contance::LIST_POPSICLE));
        // Only popsicles that are on the board can be collected.
        Contance::popsiclesToCollect = static_cast<int32_t>(Contance::LIST_POPSICLE.size());

        ForEachCell(*layers, "8", path, layerObject, AppendTo(Contance::LIST_OBJECT_ICE));
        std::int64_t crack = 0;
        ForEachCell(*layers, "10", path, layerObject, [&](P_Object&& cracker) {
            crack += cracker.data_Object;
            Contance::LIST_OBJECT_CRACKER.push_back(std::move(cracker));
        });
        if (crack < std::numeric_limits<int32_t>::min() ||
            crack > std::numeric_limits<int32_t>::max()) {
            Fail("the strengths of layer \"10\" add up to more than a 32-bit integer holds");
        }
        Contance::CRACK = static_cast<int32_t>(crack);
        ForEachCell(*layers, "12", path, layerObject, AppendTo(Contance::LIST_OBJECT_HONEY));
        ForEachCell(
            *layers, "16", path, [](Index cell, const Json&, const std::string&) { return cell; },
            AppendTo(Contance::LIST_INDEX_BLOCKER), /*anyValue=*/true);
        ForEachCell(
            *layers, "18", path,
            [&](Index cell, const Json& entry, const std::string& at) {
                return BoardObject(cell, entry, at);
            },
            [](BoardObjectRecord&& record) {
                std::visit([](auto&& object) { AddBoardObject(std::move(object)); },
                           std::move(record));
            });
    }

    static void AddBoardObject(P_Object_18&& spawner) {
        Contance::LIST_OBJECT_18.push_back(std::move(spawner));
    }
    static void AddBoardObject(P_HatDeGrid&& chestnut) {
        Contance::LIST_HATDE_INFO_18.push_back(std::move(chestnut));
    }
    static void AddBoardObject(P_Portal&& portal) {
        Contance::LIST_PORTAL_INFO_18.push_back(std::move(portal));
    }

    // Layer "18": spawners, chestnut cells and portals, by type.
    BoardObjectRecord BoardObject(Index cell, const Json& entry, const std::string& path) const {
        std::string type = Text(entry, "type", path);
        if (type == "hatde_grid") return P_HatDeGrid{cell.row, cell.col, std::move(type)};
        if (type != "spawner") {
            return P_Portal{cell.row, cell.col, Int(entry, "data", path), std::move(type)};
        }
        P_Object_18 spawner;
        spawner.row = cell.row;
        spawner.column = cell.col;
        spawner.type = std::move(type);
        // A spawner named "empty" uses the level's rules; any other has its own.
        const Json* rules = Object(entry, "data", path);
        const std::string rulesPath = Member(path, "data");
        if (!rules || Text(*rules, "name", rulesPath) == "empty") return spawner;

        std::vector<P_ForcedSpawnQueue> queue;
        ForEachEntry(
            *rules, "forced_spawn_queue", rulesPath,
            [&](const Json& e, const std::string& at) { queue.push_back(QueueEntry(e, at)); });
        if (!queue.empty()) spawner.listForcedSpawn = std::move(queue);
        std::vector<P_SpawnTable> table;
        ForEachEntry(*rules, "spawn_table", rulesPath, [&](const Json& e, const std::string& at) {
            table.push_back(SpawnEntry(e, at));
        });
        if (!table.empty()) spawner.listSpawnTable = std::move(table);
        std::vector<P_Color> colors = Colors(*rules, "colors", rulesPath);
        if (!colors.empty()) spawner.listColor = std::move(colors);
        return spawner;
    }
};

void ClearLoadedLevel() {
    Contance::ResetData();
    Contance::ClearLists();
}

}  // namespace

LevelReadResult ReadJson::ReadDataJson(std::string_view json, int numberlevel,
                                       std::string_view levelName) {
    ClearLoadedLevel();
    std::string name(levelName);
    if (name.empty()) name = "MapTangberry" + std::to_string(Contance::NUMBER_LEVEL);

    LevelReadResult result;
    try {
        LevelReader(name).Read(json, numberlevel);
        result.ok = true;
        return result;
    } catch (const Refusal& refusal) {
        result.error = refusal.message;
    } catch (const std::exception& e) {
        // Anything unforeseen still refuses the level instead of ending the game.
        result.error = "level " + name + ": could not be read: " + e.what();
    }
    // Never leave a half-read level behind for the builder.
    ClearLoadedLevel();
    return result;
}

Index ReadJson::ReadString(std::string_view s) {
    Index index;
    const std::size_t split = s.find('_');
    index.col = ParseInt(s.substr(0, split)).value_or(0);
    if (split != std::string_view::npos) {
        std::string_view rest = s.substr(split + 1);
        index.row = ParseInt(rest.substr(0, rest.find('_'))).value_or(0);
    }
    return index;
}

std::optional<Index> ReadJson::ParseCellKey(std::string_view s) {
    const std::size_t split = s.find('_');
    if (split == std::string_view::npos) return std::nullopt;
    const std::optional<int32_t> column = ParseInt(s.substr(0, split));
    const std::optional<int32_t> row = ParseInt(s.substr(split + 1));
    if (!column || !row) return std::nullopt;
    return Index{*row, *column};
}
