/*
 * Turns a board drawn as text into a level document, opens a headless game session on it, and
 * reads the live board back as the same kind of picture. The constructor runs the first half: the
 * spec becomes JSON, the JSON goes into the session's options, and the session is opened. Pictures
 * run from the top row down while the game counts rows from the bottom, so both directions flip
 * the row order.
 */
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/tile_data.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "support/tiny_board.h"

namespace {

SessionOptions OptionsFor(const LevelSpec& spec, int level, uint64_t seed) {
    SessionOptions options;
    options.level = level;
    options.seed = seed;
    options.levelDocument = MakeLevel(spec);
    return options;
}

}  // namespace

// The JSON is joined by hand with no escaping, so colours, mode and extra members must already be
// valid JSON text. The first row sets the width: longer rows are cut, and shorter ones leave cells
// without an entry.
std::string MakeLevel(const LevelSpec& spec) {
    int height = static_cast<int>(spec.rows.size());
    int width = height ? static_cast<int>(spec.rows[0].size()) : 0;
    std::string objects;
    for (int r = 0; r < height; ++r) {
        const std::string& line = spec.rows[static_cast<size_t>(height - 1 - r)];  // bottom row 0
        for (int c = 0; c < width && c < static_cast<int>(line.size()); ++c) {
            char ch = line[static_cast<size_t>(c)];
            std::string entry;
            if (ch == '#') {
                entry = R"({"type": "empty"})";
            } else if (const char* color = tbtest::ColorWordOfLetter(ch)) {
                entry = std::string(R"({"type": "match_object", "color": ")") + color + "\"}";
            } else {
                // A cell such as '.' gets no entry in the objects at all.
                continue;
            }
            if (!objects.empty()) objects += ", ";
            // Keys are column_row: in a five-row picture, the third letter of the second line from
            // the top becomes "2_3".
            objects += "\"" + std::to_string(c) + "_" + std::to_string(r) + "\": " + entry;
        }
    }
    std::string colors;
    for (const std::string& color : spec.colors) {
        if (!colors.empty()) colors += ", ";
        colors += "\"" + color + "\": 1";
    }
    std::string doc = "{\"data\": {\"level\": [{";
    doc += "\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height);
    doc += ", \"title\": \"test\", \"objects\": {" + objects + "}";
    doc += ", \"scores\": [1000, 2000, 3000], \"colors\": {" + colors + "}";
    doc += ", \"limit\": [{\"value\": " + std::to_string(spec.limit) + "}]";
    doc += ", \"mode\": \"" + spec.mode + "\"";
    for (const std::string& member : spec.extraMembers)
        doc += ", " + member;
    doc += "}]}}";
    return doc;
}

char PieceLetter(const Grid* grid) {
    if (!grid) return ' ';
    if (grid->IsNull()) return '#';
    const Tile* tile = grid->tile;
    if (!tile) return '.';
    // The type is tested before the colour, so a special piece reads as '?' even if it has a
    // colour.
    if (tile->Type() != TileData::TileType::match_object) return '?';
    switch (tile->Color()) {
        case TileData::TileColor::blue:
            return 'B';
        case TileData::TileColor::green:
            return 'G';
        case TileData::TileColor::orange:
            return 'O';
        case TileData::TileColor::purple:
            return 'P';
        case TileData::TileColor::red:
            return 'R';
        case TileData::TileColor::yellow:
            return 'Y';
        default:
            return '?';
    }
}

// The size comes from the global Contance, not from the session, so the picture is right only
// while the globals still describe this session's board.
std::vector<std::string> BoardPicture(const GameSession& session) {
    std::vector<std::string> rows;
    int height = Contance::height, width = Contance::width;
    for (int r = height - 1; r >= 0; --r) {
        std::string line;
        for (int c = 0; c < width; ++c)
            line += PieceLetter(session.GridAt(c, r));
        rows.push_back(line);
    }
    return rows;
}

GameFixture::GameFixture(const LevelSpec& spec, int level, uint64_t seed)
    : session_(OptionsFor(spec, level, seed)) {
    opened_ = session_.Open(&error);
    // EXPECT does not stop the test, so a test must check opened() before it uses the session.
    EXPECT_TRUE(opened_) << error;
}
