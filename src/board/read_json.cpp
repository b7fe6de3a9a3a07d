#include "board/read_json.h"

#include "board/board_text.h"
#include "board/game_constants.h"
#include "board/level_json.h"
#include "platform/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>

namespace {

using Json = LevelJson::Value;
using Library = nlohmann::ordered_json;

// Raised inside the reader to refuse the level; never leaves ReadDataJson.
struct Refusal {
    std::string message;
};

// The deepest a level document needs to nest is about ten (a spawner's own spawn table inside
// layer "18"); a document nested far deeper is refused before it is parsed, so that no part of
// reading it has to recurse that deep.
constexpr int kMaxNesting = 32;

// What a number of the level may be. Each range is what the game can play: beyond it a count
// overflows, a loop runs for ever or a picture is missing.
struct IntRange {
    int32_t min;
    int32_t max;
};
struct FloatRange {
    float min;
    float max;
};
// A piece's stage, layers or hits (muffin layers, fountain stage, sugar layers, ...).
constexpr IntRange kPieceData{0, 9};
// An ice or cracker layer's strength; 0 is built as 1.
constexpr IntRange kLayerStrength{0, 3};
constexpr IntRange kMoveLimit{1, 999};
constexpr IntRange kScoreThreshold{0, 100'000'000};
// An order's count, or the damage a boss takes from one piece.
constexpr IntRange kGoalValue{0, 999};
constexpr IntRange kBossHealth{0, 1'000'000};
// Blockers per drop: never more than the largest board has cells.
constexpr int32_t kLargestBoardCells = GameConstants::MAP_WIDTH * GameConstants::MAP_HEIGHT;
constexpr IntRange kBlockerQuantity{0, kLargestBoardCells};
constexpr IntRange kBlockerInterval{0, 999};
constexpr FloatRange kColorWeight{0, 1000};
// A spawn entry's chance when it is picked, as a fraction: 0.05 wins 5 draws in 100, and from 1
// up it wins every draw.
constexpr FloatRange kSpawnChance{0, 100};
// A colour list needs this many colours that can come out of a weighted draw, or the board
// cascades for ever.
constexpr int kMinColors = 3;

constexpr std::string_view kColorNames[] = {"blue", "green", "orange", "purple", "red", "yellow"};
constexpr std::string_view kModeNames[] = {"order_fulfillment", "boss_battle", "popsicle",
                                           "clear_juice"};
constexpr std::string_view kPopsicleShapes[] = {"1x1", "2x2", "3x3", "4x4",
                                                "1x2", "2x1", "2x4", "4x2"};

template <std::size_t N>
bool OneOf(std::string_view word, const std::string_view (&words)[N]) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

template <std::size_t N>
std::string ListOf(const std::string_view (&words)[N]) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out += i + 1 == N ? " or " : ", ";
        out += '"';
        out += words[i];
        out += '"';
    }
    return out;
}

// A number as the level file would write it: integers without a fraction.
std::string NumberText(double value) {
    // The range is tested first: casting a number beyond it to an integer is undefined.
    if (value > -1e15 && value < 1e15 && value == std::trunc(value))
        return std::to_string(static_cast<int64_t>(value));
    std::ostringstream out;
    out << value;
    return out.str();
}

// The byte at which text first nests arrays and objects deeper than limit, found by scanning
// (brackets inside strings do not count); nothing when it never does.
std::optional<std::size_t> NestingBeyond(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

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

    void Read(std::string_view text, int numberlevel, LevelCheck check) {
        CheckNesting(text);
        const LevelJson document = Parse(text);
        const Json& level = LevelObject(document.root(), numberlevel);

        Contance::width = Int(level, "width", "");
        Contance::height = Int(level, "height", "");
        Contance::TITLE = Text(level, "title", "");
        // Cells must lie on the board that the builder makes of this width and height.
        columns_ = ReadJson::BoardSide(Contance::width, GameConstants::MAP_WIDTH);
        rows_ = ReadJson::BoardSide(Contance::height, GameConstants::MAP_HEIGHT);

        ForEachEntry(level, "spawn_table", "", [&](const Json& entry, const std::string& path) {
            Contance::LIST_SPAWNTABLE.push_back(SpawnEntry(entry, path));
        });
        ForEachEntry(level, "forced_spawn_queue", "",
                     [&](const Json& entry, const std::string& path) {
                         Contance::LIST_FORCEDSPAWNQUEUE.push_back(QueueEntry(entry, path));
                     });
        ForEachEntry(level, "bossScripts", "", [&](const Json& entry, const std::string& path) {
            Contance::bossScripts = BossEntry(entry, path);
            bossPath_ = path;
        });
        ForEachCell(
            level, "objects", "",
            [&](Index cell, const Json& entry, const std::string& path) {
                P_Object object;
                object.type_Object = Text(entry, "type", path);
                object.color_Object = Text(entry, "color", path);
                object.data_Object = Int(entry, "data", path, kPieceData);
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
            goal.value_Goal_Object = Int(entry, "value", path, kGoalValue);
            Contance::LIST_GOAL_OBJECT.push_back(std::move(goal));
        });
        Contance::bossMaxHealth = static_cast<float>(Int(level, "bossMaxHealth", "", kBossHealth));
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
        if (check == LevelCheck::Playable) CheckPlayable();
    }

  private:
    // What a layer "18" entry is read into.
    using BoardObjectRecord = std::variant<P_Object_18, P_HatDeGrid, P_Portal>;

    std::string level_;
    int32_t columns_ = 1;
    int32_t rows_ = 1;
    bool limitGiven_ = false;
    std::string bossPath_;  // where the boss entry that counts was read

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

    void CheckNesting(std::string_view text) const {
        const std::optional<std::size_t> at = NestingBeyond(text, kMaxNesting);
        if (!at) return;
        const auto [line, column] = LineAndColumn(text, *at + 1);
        Fail("the document nests arrays and objects more than " + std::to_string(kMaxNesting) +
             " deep (at line " + std::to_string(line) + ", column " + std::to_string(column) +
             "); no level needs that");
    }

    LevelJson Parse(std::string_view text) const {
        try {
            return LevelJson::Parse(text);
        } catch (const Library::parse_error& e) {
            const auto [line, column] = LineAndColumn(text, e.byte);
            Fail("JSON syntax error at line " + std::to_string(line) + ", column " +
                 std::to_string(column) + ": " + SyntaxDetail(e.what()));
        } catch (const Library::out_of_range&) {
            Fail("the document holds a number too large to read");
        }
    }

    const Json& LevelObject(const Json& document, int numberlevel) const {
        if (!document.is_object()) Fail("the document must be an object holding \"data\"");
        const Json* data = document.Find("data");
        if (!data) Fail("the document has no \"data\"");
        if (!data->is_object()) Fail("\"data\" must be an object");
        const Json* levels = data->Find("level");
        if (!levels) Fail("\"data\" has no \"level\"");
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
    static const Json* Find(const Json& object, std::string_view key) { return object.Find(key); }

    int32_t IntValue(const Json& value, const std::string& path) const {
        if (!value.is_number_integer()) Fail(path + " must be an integer");
        constexpr auto kMin = std::numeric_limits<int32_t>::min();
        constexpr auto kMax = std::numeric_limits<int32_t>::max();
        if (value.is_number_unsigned()) {
            const auto number = value.Unsigned();
            if (number > static_cast<std::uint64_t>(kMax)) Fail(path + " is too large");
            return static_cast<int32_t>(number);
        }
        const auto number = value.Integer();
        if (number < kMin || number > kMax) Fail(path + " is too large");
        return static_cast<int32_t>(number);
    }

    int32_t IntValue(const Json& value, const std::string& path, IntRange range) const {
        const int32_t number = IntValue(value, path);
        if (number < range.min || number > range.max) {
            Fail(path + " is " + std::to_string(number) + "; it must be from " +
                 std::to_string(range.min) + " to " + std::to_string(range.max));
        }
        return number;
    }

    float FloatValue(const Json& value, const std::string& path, FloatRange range) const {
        if (!value.is_number()) Fail(path + " must be a number");
        const double number = value.Number();
        // Written so that a value that is not a number at all is refused too.
        if (!(number >= range.min && number <= range.max)) {
            Fail(path + " is " + NumberText(number) + "; it must be from " + NumberText(range.min) +
                 " to " + NumberText(range.max));
        }
        return static_cast<float>(number);
    }

    int32_t Int(const Json& object, std::string_view key, const std::string& path) const {
        const Json* value = Find(object, key);
        return value ? IntValue(*value, Member(path, key)) : 0;
    }

    int32_t Int(const Json& object, std::string_view key, const std::string& path,
                IntRange range) const {
        const Json* value = Find(object, key);
        return value ? IntValue(*value, Member(path, key), range) : 0;
    }

    float Float(const Json& object, std::string_view key, const std::string& path,
                FloatRange range) const {
        const Json* value = Find(object, key);
        return value ? FloatValue(*value, Member(path, key), range) : 0.0f;
    }

    std::string Text(const Json& object, std::string_view key, const std::string& path) const {
        const Json* value = Find(object, key);
        if (!value) return {};
        if (!value->is_string()) Fail(Member(path, key) + " must be text");
        return std::string(value->Text());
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
        spawn.value_SpawnTable = Float(entry, "percent", path, kSpawnChance);
        if (Find(entry, "data")) spawn.data = Int(entry, "data", path, kPieceData);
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
        boss.quantity_B = Int(entry, "quantity", path, kBlockerQuantity);
        boss.data_B = Int(entry, "data", path, kPieceData);
        boss.object_type_B = Text(entry, "object_type", path);
        boss.delay_B = Int(entry, "delay", path);
        boss.type_B = Text(entry, "type", path);
        boss.spawn_time_B = Int(entry, "spawn_time", path, kBlockerInterval);
        boss.color_B = Text(entry, "color", path);
        return boss;
    }

    // Colour weights: each names one of the six colours once and weighs from 0 to 1000; a list
    // that is given must let at least three colours come out of a draw.
    std::vector<P_Color> Colors(const Json& object, std::string_view key,
                                const std::string& path) const {
        std::vector<P_Color> colors;
        const Json* weights = Object(object, key, path);
        if (!weights) return colors;
        const std::string weightsPath = Member(path, key);
        for (const auto& [name, weight] : weights->items()) {
            const std::string at = Member(weightsPath, name);
            const std::string_view word = board_text::Trim(name);
            if (!OneOf(word, kColorNames)) {
                Fail(weightsPath + " names the colour " + Quoted(name) +
                     ", which is not a colour; the colours are " + ListOf(kColorNames));
            }
            for (const P_Color& earlier : colors) {
                if (board_text::Trim(earlier.color) == word)
                    Fail(weightsPath + " names the colour \"" + std::string(word) + "\" twice");
            }
            colors.push_back(P_Color{std::string(name), FloatValue(weight, at, kColorWeight)});
        }
        return colors;
    }

    // How many colours a weighted draw from the list can give, with the same arithmetic as the
    // draw: a draw r below the total picks the first entry whose running sum exceeds r.
    static int DrawableColors(const std::vector<P_Color>& colors) {
        float sum = 0;
        for (const P_Color& entry : colors)
            sum += entry.value * 100.f;
        const float total = static_cast<float>(static_cast<int>(sum));
        int drawable = 0;
        float running = 0;
        for (const P_Color& entry : colors) {
            const float before = running;
            running += entry.value * 100.f;
            const float first = std::ceil(before);
            if (first < running && first < total) ++drawable;
        }
        return drawable;
    }

    void ReadScores(const Json& level) {
        const Json* scores = Array(level, "scores", "");
        if (!scores) return;
        if (scores->size() > Contance::SCORES.size()) {
            Fail("\"scores\" has " + std::to_string(scores->size()) +
                 " thresholds; at most 3 are allowed");
        }
        for (std::size_t i = 0; i < scores->size(); ++i) {
            const std::string path = Element("\"scores\"", i);
            Contance::SCORES[i] = IntValue((*scores)[i], path, kScoreThreshold);
            if (i > 0 && Contance::SCORES[i] < Contance::SCORES[i - 1]) {
                Fail(path + " is " + std::to_string(Contance::SCORES[i]) +
                     ", below the threshold before it; the star thresholds must not decrease");
            }
        }
    }

    void ReadLimit(const Json& level) {
        const Json* limits = Array(level, "limit", "");
        if (!limits || limits->empty()) return;
        const Json& first = (*limits)[0];
        if (!first.is_object()) Fail("\"limit\"[0] must be an object");
        if (!Find(first, "value")) return;
        Contance::LIMIT = Int(first, "value", "\"limit\"[0]", kMoveLimit);
        limitGiven_ = true;
    }

    // A cell layer's type, strength and colour, as the ice, cracker and honey layers give it.
    P_Object LayerObject(Index cell, const Json& entry, const std::string& path) const {
        P_Object object;
        object.type_Object = Text(entry, "type", path);
        object.color_Object = Text(entry, "color", path);
        object.data_Object = Int(entry, "data", path, kLayerStrength);
        object.row_Object = cell.row;
        object.col_Object = cell.col;
        return object;
    }

    // Columns and rows of a popsicle shape word ("ice_2x4": 2 by 4), or nothing for an unknown
    // shape.
    static std::optional<std::pair<int, int>> PopsicleSize(std::string_view data) {
        const std::string_view word = board_text::Trim(data);
        const std::size_t split = word.find('_');
        if (split == std::string_view::npos) return std::nullopt;
        std::string_view shape = word.substr(split + 1);
        shape = shape.substr(0, shape.find('_'));
        if (!OneOf(shape, kPopsicleShapes)) return std::nullopt;
        return std::pair<int, int>{shape[0] - '0', shape[2] - '0'};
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
        ForEachCell(*layers, "10", path, layerObject, [&](P_Object&& cracker) {
            // Strengths are small and the board has at most 81 cells: the sum cannot overflow.
            Contance::CRACK += cracker.data_Object;
            Contance::LIST_OBJECT_CRACKER.push_back(std::move(cracker));
        });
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

    // Whether every entry of a spawn table wins every draw: then no spawned piece is ever given a
    // colour by weight, and the board fills with one kind of piece.
    static bool AlwaysWins(const std::vector<P_SpawnTable>& table) {
        if (table.empty()) return false;
        // The highest draw is 99, and an entry wins a draw r when r < chance * 100.
        return std::all_of(table.begin(), table.end(), [](const P_SpawnTable& entry) {
            return 99.f < entry.value_SpawnTable * 100.f;
        });
    }

    static std::string AlwaysWinsProblem(const std::string& path) {
        return "every entry of " + path +
               " always wins (its \"percent\" is 1 or more), so no spawned piece is ever given a "
               "colour; the chance is a fraction: 0.05 wins 5 times in 100";
    }

    // What is left to check once everything is read: that the level can be played, and won.
    void CheckPlayable() const {
        CheckMode();
        if (!limitGiven_) {
            Fail("the level has no move limit; it needs \"limit\": [{\"value\": N}] with N from " +
                 std::to_string(kMoveLimit.min) + " to " + std::to_string(kMoveLimit.max));
        }
        if (Contance::LIST_COLOR.empty()) {
            Fail("the level has no \"colors\"; it needs the weights of at least " +
                 std::to_string(kMinColors) + " colours");
        }
        CheckColors(Contance::LIST_COLOR, "\"colors\"");
        const std::vector<std::vector<bool>> open = OpenCells();
        CheckSpawners();
        CheckMoves(open);
        CheckPopsicles();
        CheckGoals();
    }

    void CheckMode() const {
        if (Contance::MODE.empty())
            Fail("the level has no \"mode\"; it must be one of " + ListOf(kModeNames));
        if (!OneOf(board_text::Trim(Contance::MODE), kModeNames)) {
            Fail("\"mode\" is " + Quoted(Contance::MODE) +
                 ", which is not a mode; it must be one of " + ListOf(kModeNames));
        }
    }

    // Cells that can hold a piece that moves and matches: on the board, not a hole, and not
    // taken for good by a piece that never moves or leaves. Indexed [column][row].
    std::vector<std::vector<bool>> OpenCells() const {
        std::vector<std::vector<bool>> open(
            static_cast<std::size_t>(columns_),
            std::vector<bool>(static_cast<std::size_t>(rows_), true));
        for (const P_Object& object : Contance::LIST_OBJECT) {
            const std::string_view type = board_text::Trim(object.type_Object);
            const bool closed =
                IsHole(object) || type == "cow" || type == "fountain" || type == "yogurt_cup";
            // A later entry for the same cell replaces what an earlier one put there.
            open[static_cast<std::size_t>(object.col_Object)]
                [static_cast<std::size_t>(object.row_Object)] = !closed;
        }
        return open;
    }

    static bool IsHole(const P_Object& object) {
        const std::string_view type = board_text::Trim(object.type_Object);
        return type.empty() || type == "empty" || type == "invisible_brick";
    }

    bool IsHoleAt(int32_t column, int32_t row) const {
        bool hole = false;
        for (const P_Object& object : Contance::LIST_OBJECT) {
            if (object.col_Object == column && object.row_Object == row) hole = IsHole(object);
        }
        return hole;
    }

    void CheckColors(const std::vector<P_Color>& colors, const std::string& path) const {
        const int drawable = DrawableColors(colors);
        if (drawable < kMinColors) {
            Fail(path + " lets only " + std::to_string(drawable) + " colour" +
                 (drawable == 1 ? "" : "s") + " be drawn; at least " + std::to_string(kMinColors) +
                 " need a weight above 0, or the board keeps matching by itself");
        }
    }

    // The board must be refilled from somewhere, and the level's spawn table, where it is used,
    // must not win every draw.
    void CheckSpawners() const {
        bool levelTableUsed = Contance::LIST_OBJECT_18.empty();
        bool anySpawner = false;
        for (const P_Object_18& spawner : Contance::LIST_OBJECT_18) {
            const std::string rules =
                Member(Member("\"layers\"[\"18\"]", CellName(spawner.column, spawner.row)), "data");
            if (spawner.listSpawnTable && AlwaysWins(*spawner.listSpawnTable))
                Fail(AlwaysWinsProblem(Member(rules, "spawn_table")));
            if (spawner.listColor) CheckColors(*spawner.listColor, Member(rules, "colors"));
            if (IsHoleAt(spawner.column, spawner.row)) continue;
            anySpawner = true;
            if (!spawner.listSpawnTable && !spawner.listColor) levelTableUsed = true;
        }
        if (!Contance::LIST_OBJECT_18.empty() && !anySpawner) {
            Fail("every spawner of layer \"18\" is on a hole, so the board is never refilled");
        }
        if (levelTableUsed && AlwaysWins(Contance::LIST_SPAWNTABLE))
            Fail(AlwaysWinsProblem("\"spawn_table\""));
    }

    // A move needs three cells in a line, or a 2x2 square, that a swap with a further cell next
    // to one of them can fill with one colour; a swap inside the group only reorders it.
    void CheckMoves(const std::vector<std::vector<bool>>& open) const {
        auto isOpen = [&](int c, int r) {
            return c >= 0 && r >= 0 && c < columns_ && r < rows_ &&
                   open[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
        };
        using Cell = std::pair<int, int>;
        auto canBeMade = [&](const std::vector<Cell>& group) {
            for (const Cell& cell : group) {
                if (!isOpen(cell.first, cell.second)) return false;
            }
            constexpr Cell kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const Cell& cell : group) {
                for (const Cell& step : kSteps) {
                    const Cell next{cell.first + step.first, cell.second + step.second};
                    if (isOpen(next.first, next.second) &&
                        std::find(group.begin(), group.end(), next) == group.end())
                        return true;
                }
            }
            return false;
        };
        for (int c = 0; c < columns_; ++c) {
            for (int r = 0; r < rows_; ++r) {
                if (canBeMade({{c, r}, {c + 1, r}, {c + 2, r}}) ||
                    canBeMade({{c, r}, {c, r + 1}, {c, r + 2}}) ||
                    canBeMade({{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}}))
                    return;
            }
        }
        Fail("no move can ever be made on this " + BoardSize() +
             " board: a match needs three playable cells in a line, or a 2x2 square of them, "
             "beside a further playable cell to swap a piece in from");
    }

    // Popsicles must be real popsicles that lie on the board.
    void CheckPopsicles() const {
        for (const P_Popsicle& popsicle : Contance::LIST_POPSICLE) {
            const std::string path =
                Member("\"layers\"[\"4\"]", CellName(popsicle.col_Popsicle, popsicle.row_Popsicle));
            // A popsicle must be one and have a shape the game knows, or it is counted and never
            // won.
            if (board_text::Trim(popsicle.type_Popsicle) != "popsicle") {
                Fail(Member(path, "type") + " is " + Quoted(popsicle.type_Popsicle) +
                     "; an entry of layer \"4\" must be a \"popsicle\"");
            }
            const std::optional<std::pair<int, int>> size = PopsicleSize(popsicle.data_Popsicle);
            if (!size) {
                Fail(Member(path, "data") + " is " + Quoted(popsicle.data_Popsicle) +
                     ", which names no popsicle shape; it must be a word, \"_\" and one of " +
                     ListOf(kPopsicleShapes) + " (as \"ice_2x2\")");
            }
            const auto [width, height] = *size;
            // The entry's cell is the popsicle's top-left cell.
            const int right = popsicle.col_Popsicle + width - 1;
            const int bottom = popsicle.row_Popsicle + 1 - height;
            if (right >= columns_ || bottom < 0) {
                Fail(path + " is a " + std::to_string(width) + "x" + std::to_string(height) +
                     " popsicle and reaches outside the " + BoardSize() + " board");
            }
        }
    }

    // Goals that a level gives must be reachable. A level that gives its mode no goal at all (no
    // orders, no popsicles, no crackers, no boss goals) is a free-play level: it cannot be won,
    // and it ends when its moves run out.
    void CheckGoals() const {
        const std::string_view mode = board_text::Trim(Contance::MODE);
        if (mode == "order_fulfillment") CheckOrders();
        if (mode == "boss_battle") CheckBoss();
        if (mode == "popsicle" && !Contance::LIST_POPSICLE.empty() &&
            Contance::LIST_OBJECT_ICE.empty()) {
            Fail(
                "its popsicles can never be freed: a popsicle is freed when ice (layer \"8\") "
                "over it is cleared, and the level has no ice on the board");
        }
    }

    void CheckOrders() const {
        const auto& goals = Contance::LIST_GOAL_OBJECT;
        static constexpr std::string_view kKinds[] = {
            "match_object", "candy", "muffin", "honey", "cow", "yogurt", "coconut_2", "hatde"};
        for (std::size_t i = 0; i < goals.size(); ++i) {
            const P_Goal_Object& goal = goals[i];
            const std::string path = Element("\"goals\"", i);
            const std::string& kind = goal.object_type_Goal_Object;
            if (!OneOf(kind, kKinds)) {
                Fail(Member(path, "object_type") + " is " + Quoted(kind) +
                     ", which no customer can be served; it must be one of " + ListOf(kKinds));
            }
            const std::string& color = goal.color_Goal_Object;
            if (kind == "match_object" && !OneOf(color, kColorNames)) {
                Fail(Member(path, "color") + " is " + Quoted(color) + "; an order of " +
                     "\"match_object\" needs one of " + ListOf(kColorNames));
            }
            if (kind == "candy" && color != "any" && !OneOf(color, kColorNames)) {
                Fail(Member(path, "color") + " is " + Quoted(color) +
                     "; an order of \"candy\" needs \"any\" or one of " + ListOf(kColorNames));
            }
            if (goal.value_Goal_Object < 1) {
                Fail(Member(path, "value") + " is " + std::to_string(goal.value_Goal_Object) +
                     "; an order must ask for at least 1 piece");
            }
        }
    }

    void CheckBoss() const {
        if (Contance::bossMaxHealth < 1)
            Fail("\"bossMaxHealth\" is missing or 0; a boss needs at least 1 health");
        const auto& goals = Contance::LIST_GOAL_OBJECT;
        static constexpr std::string_view kKinds[] = {"match_object", "honey",  "muffin", "cow",
                                                      "coconut_2",    "yogurt", "hatde"};
        bool hits = false;
        for (std::size_t i = 0; i < goals.size(); ++i) {
            const P_Goal_Object& goal = goals[i];
            const std::string path = Element("\"goals\"", i);
            const std::string_view kind = board_text::Trim(goal.object_type_Goal_Object);
            if (!OneOf(kind, kKinds)) {
                Fail(Member(path, "object_type") + " is " + Quoted(goal.object_type_Goal_Object) +
                     ", which nothing on the board can hit the boss as; it must be one of " +
                     ListOf(kKinds));
            }
            if (kind == "match_object" &&
                !OneOf(board_text::Trim(goal.color_Goal_Object), kColorNames)) {
                Fail(Member(path, "color") + " is " + Quoted(goal.color_Goal_Object) +
                     "; a \"match_object\" goal needs one of " + ListOf(kColorNames));
            }
            if (goal.value_Goal_Object > 0) hits = true;
        }
        if (!goals.empty() && !hits) {
            Fail(
                "no entry of \"goals\" does the boss any damage (every \"value\" is 0), so the "
                "boss can never be beaten");
        }
        const P_BossScripts& script = Contance::bossScripts;
        if (script.quantity_B > 0) {
            static constexpr std::string_view kBlockers[] = {"sugar", "ice_cage", "muffin",
                                                             "yogurt"};
            if (!OneOf(board_text::Trim(script.object_type_B), kBlockers)) {
                Fail(Member(bossPath_, "object_type") + " is " + Quoted(script.object_type_B) +
                     ", which is no blocker; it must be one of " + ListOf(kBlockers));
            }
            if (script.spawn_time_B < 1) {
                Fail(Member(bossPath_, "spawn_time") + " is " +
                     std::to_string(script.spawn_time_B) +
                     "; a boss that drops blockers needs at least 1 move between drops");
            }
        }
    }
};

void ClearLoadedLevel() {
    Contance::ResetData();
    Contance::ClearLists();
}

}  // namespace

LevelReadResult ReadJson::ReadDataJson(std::string_view json, int numberlevel,
                                       std::string_view levelName, LevelCheck check) {
    ClearLoadedLevel();
    std::string name(levelName);
    if (name.empty()) name = "MapTangberry" + std::to_string(Contance::NUMBER_LEVEL);

    LevelReadResult result;
    try {
        LevelReader(name).Read(json, numberlevel, check);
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

int ReadJson::BoardSide(int side, int largest) {
    return side >= 1 && side <= largest ? side : largest;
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
