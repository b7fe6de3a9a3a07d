#pragma once
// Small drawn boards with sugar, belts and portals on them, played headless.
//
// A board is drawn as rows from the top down, cells separated by blanks:
//   R G B O P Y      a plain piece of that colour
//   Rr Rc Rb         a red row breaker, column breaker, bomb (any colour letter)
//   S3               a plain sugar with 3 layers (any count)
//   W3 w3            a watermelon's bottom-left piece and one of its other three, 3 layers
//   C5 C6            a colour sugar of five or six segments
//   #                a hole
//   .                a playable cell that starts empty (refilled from its spawner)
// Layers and board objects go in as extra members (see Layers, Cell).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"
#include "support/tiny_board.h"
#include "tools/game_session.h"

namespace drawn_board {

inline std::string Cell(int column, int row, const std::string& value) {
    return "\"" + std::to_string(column) + "_" + std::to_string(row) + "\": " + value;
}

inline std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? ", " : "") + parts[i];
    return out;
}

// A layer of the "layers" object: `number` and its cell entries.
inline std::string Layer(const std::string& number, const std::vector<std::string>& cells) {
    return "\"" + number + "\": {" + Join(cells) + "}";
}

inline std::string Layers(const std::vector<std::string>& layers) {
    return "\"layers\": {" + Join(layers) + "}";
}

inline std::string Conveyor(int column, int row, const char* direction) {
    return Cell(column, row,
                std::string(R"({"type": "conveyor_belt", "data": ")") + direction + "\"}");
}

inline std::string Portal(int column, int row, bool inlet, int pair) {
    return Cell(column, row,
                std::string(R"({"type": ")") + (inlet ? "portal_inlet" : "portal_outlet") +
                    R"(", "data": )" + std::to_string(pair) + "}");
}

// A link from the end of one run to the start of another.
inline std::string Belt(int fromColumn, int fromRow, int toColumn, int toRow) {
    return R"({"type": "belt", "from_column": )" + std::to_string(fromColumn) +
           R"(, "from_row": )" + std::to_string(fromRow) + R"(, "to_column": )" +
           std::to_string(toColumn) + R"(, "to_row": )" + std::to_string(toRow) + "}";
}

inline std::string ObjectOf(const std::string& token) {
    if (token == "#") return R"({"type": "empty"})";
    const char head = token[0];
    const std::string count = token.size() > 1 ? token.substr(1) : "1";
    if (head == 'S') return R"({"type": "sugar", "data": )" + count + "}";
    if (head == 'W')
        return R"({"type": "sugar", "modifierType": "watermelon_O", "data": )" + count + "}";
    if (head == 'w')
        return R"({"type": "sugar", "modifierType": "watermelon_I", "data": )" + count + "}";
    if (head == 'C') return R"({"type": "sugar", "modifierType": "color", "data": )" + count + "}";
    const char* color = tbtest::ColorWordOfLetter(head);
    if (!color) return {};
    std::string kind = "match_object";
    if (token.size() > 1) {
        switch (token[1]) {
            case 'r':
                kind = "row_breaker";
                break;
            case 'c':
                kind = "column_breaker";
                break;
            case 'b':
                kind = "bomb_breaker";
                break;
            default:
                return {};
        }
    }
    return R"({"type": ")" + kind + R"(", "color": ")" + color + "\"}";
}

// The level document of a drawn board; extra members go into the level object.
inline std::string Level(const std::vector<std::string>& rows,
                         const std::vector<std::string>& extra = {},
                         const std::string& mode = "order_fulfillment",
                         const std::vector<std::string>& colors = {"blue", "green", "orange",
                                                                   "purple", "red", "yellow"}) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        std::vector<std::string> line;
        for (std::string token; in >> token;)
            line.push_back(token);
        cells.push_back(line);
    }
    const int height = static_cast<int>(cells.size());
    const int width = height ? static_cast<int>(cells[0].size()) : 0;
    std::vector<std::string> objects;
    for (int r = 0; r < height; ++r) {
        const auto& line = cells[static_cast<size_t>(height - 1 - r)];  // row 0 at the bottom
        for (int c = 0; c < width && c < static_cast<int>(line.size()); ++c) {
            const std::string object = ObjectOf(line[static_cast<size_t>(c)]);
            if (!object.empty()) objects.push_back(Cell(c, r, object));
        }
    }
    std::string doc = "{\"data\": {\"level\": [{";
    doc += "\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height);
    doc += ", \"title\": \"drawn\", \"objects\": {" + Join(objects) + "}";
    std::vector<std::string> weights;
    for (const std::string& color : colors)
        weights.push_back("\"" + color + "\": 1");
    doc += R"(, "scores": [1000, 2000, 3000], "colors": {)" + Join(weights) + "}";
    doc += R"(, "limit": [{"value": 20}], "mode": ")" + mode + "\"";
    for (const std::string& member : extra)
        doc += ", " + member;
    doc += "}]}}";
    return doc;
}

// A headless game on a drawn board, opened and at rest.
class Board {
  public:
    explicit Board(const std::vector<std::string>& rows, const std::vector<std::string>& extra = {},
                   uint64_t seed = 1)
        : session_(Options(rows, extra, seed)) {
        opened_ = session_.Open(&error_);
        EXPECT_TRUE(opened_) << error_;
    }
    bool opened() const { return opened_; }
    GameSession& session() { return session_; }
    GameSession* operator->() { return &session_; }
    MapController* map() const { return session_.map(); }
    Grid* GridAt(int column, int row) const { return session_.GridAt(column, row); }
    Tile* At(int column, int row) const {
        Grid* grid = GridAt(column, row);
        return grid ? grid->GetTile() : nullptr;
    }
    int busy() const { return session_.flow() ? session_.flow()->gameInterceptorCount : -1; }

    // A hit on a cell: what a blast does to it.
    void Hit(int column, int row) { GridAt(column, row)->Damage(false); }
    // A piece of `color` cleared beside the piece on the cell.
    void ClearBeside(int column, int row, const char* color) {
        Tile* piece = At(column, row);
        ASSERT_NE(piece, nullptr);
        piece->OnNearbyTileCleared(nullptr, color);
    }

  private:
    static SessionOptions Options(const std::vector<std::string>& rows,
                                  const std::vector<std::string>& extra, uint64_t seed) {
        SessionOptions options;
        options.levelDocument = Level(rows, extra);
        options.seed = seed;
        return options;
    }
    GameSession session_;
    bool opened_ = false;
    std::string error_;
};

}  // namespace drawn_board
