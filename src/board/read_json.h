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

// How strictly a level document is judged.
enum class LevelCheck {
    // Everything the game needs: also refuses a level that could never be played or won.
    Playable,
    // Only what the board builder needs to build the board safely; for building boards that are
    // not meant to be played, as the builder's own tests do.
    Readable,
};

class ReadJson {
  public:
    // Reads the level object at index numberlevel of the document's "data"/"level" array into
    // Contance. A document that cannot be read as a level, or that could not be played (a number
    // out of its range, too few colours, a board without moves, a goal that can never be met,
    // ...), is refused: the result says why and Contance is left reset with empty lists. Entries
    // that lie outside the board are skipped with a warning in the log. levelName names the level
    // in messages; when empty, the resource name of Contance::NUMBER_LEVEL is used.
    static LevelReadResult ReadDataJson(std::string_view json, int numberlevel,
                                        std::string_view levelName = "",
                                        LevelCheck check = LevelCheck::Playable);

    // The number of columns (or rows) of the board built for a level that asks for `side`:
    // a side outside 1..largest is built as large as the largest board.
    static int BoardSide(int side, int largest);

    // A cell key "C_R" (column first) as an Index. Missing or unreadable parts read as 0.
    static Index ReadString(std::string_view s);

    // A cell key that is exactly two decimal integers joined by an underscore, or nothing.
    static std::optional<Index> ParseCellKey(std::string_view s);
};
