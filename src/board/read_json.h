#pragma once
// The level reader: turns a level document into the loaded-level record Contance.
#include "board/level_records.h"

#include <optional>
#include <string>
#include <string_view>

struct LevelReadResult {
    bool ok = false;
    std::string error;  // why the level was refused, naming the level; empty when ok
};

class ReadJson {
  public:
    // Reads the level object at index numberlevel of the document's "data"/"level" array into
    // Contance. A document that cannot be read as a level is refused: the result says why and
    // Contance is left reset with empty lists. Entries that lie outside the board are skipped
    // with a warning in the log. levelName names the level in messages; when empty, the
    // resource name of Contance::NUMBER_LEVEL is used.
    static LevelReadResult ReadDataJson(std::string_view json, int numberlevel,
                                        std::string_view levelName = "");

    // A cell key "C_R" (column first) as an Index. Missing or unreadable parts read as 0.
    static Index ReadString(std::string_view s);

    // A cell key that is exactly two decimal integers joined by an underscore, or nothing.
    static std::optional<Index> ParseCellKey(std::string_view s);
};
