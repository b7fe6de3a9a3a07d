#pragma once
// Small boards with special pieces on them, for the special-piece and combination tests.
//
// A board is drawn as rows from the top down, cells separated by blanks:
//   R G B O P Y   a plain piece of that colour
//   Rr Rc Rb Rx   a red row breaker, column breaker, bomb, cross breaker (any colour letter)
//   Rs            a red cross rainbow
//   Rw Rm         a rainbow, a magnet (their colour letter is the colour they keep)
//   #             a hole
//   K             a cow (an obstacle that only reacts)
//   S             a colour sugar with four layers
// The board read back marks each cell: 'x' its piece is clearing or gone, 'o' a piece stays,
// '#' a hole.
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

namespace special_board {

inline const char* ColorWord(char letter) {
    return tbtest::ColorWordOfLetter(letter);
}

inline const char* KindWord(char letter) {
    switch (letter) {
        case 'r':
            return "row_breaker";
        case 'c':
            return "column_breaker";
        case 'b':
            return "bomb_breaker";
        case 'x':
            return "x_breaker";
        case 's':
            return "x_rainbow";
        case 'w':
            return "rainbow";
        case 'm':
            return "magnet";
        default:
            return nullptr;
    }
}

inline std::vector<std::vector<std::string>> Tokens(const std::vector<std::string>& rows) {
    std::vector<std::vector<std::string>> cells;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        std::vector<std::string> line;
        for (std::string token; in >> token;)
            line.push_back(token);
        cells.push_back(line);
    }
    return cells;
}

// The level document of a drawn board. Extra JSON members go into the level object.
inline std::string Level(const std::vector<std::string>& rows,
                         const std::vector<std::string>& extra = {}) {
    const auto cells = Tokens(rows);
    const int height = static_cast<int>(cells.size());
    const int width = height ? static_cast<int>(cells[0].size()) : 0;
    std::string objects;
    for (int r = 0; r < height; ++r) {
        const auto& line = cells[static_cast<size_t>(height - 1 - r)];  // row 0 at the bottom
        for (int c = 0; c < width && c < static_cast<int>(line.size()); ++c) {
            const std::string& token = line[static_cast<size_t>(c)];
            std::string entry;
            if (token == "#") {
                entry = R"({"type": "empty"})";
            } else if (token == "K") {
                entry = R"({"type": "cow"})";
            } else if (token == "S") {
                entry = R"({"type": "sugar", "modifierType": "color", "data": 4})";
            } else if (const char* color = ColorWord(token[0])) {
                const char* kind = token.size() > 1 ? KindWord(token[1]) : "match_object";
                if (!kind) continue;
                entry = std::string(R"({"type": ")") + kind + R"(", "color": ")" + color + "\"}";
            } else {
                continue;
            }
            if (!objects.empty()) objects += ", ";
            objects += "\"" + std::to_string(c) + "_" + std::to_string(r) + "\": " + entry;
        }
    }
    std::string doc = "{\"data\": {\"level\": [{";
    doc += "\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height);
    doc += ", \"title\": \"specials\", \"objects\": {" + objects + "}";
    doc += R"(, "scores": [1000, 2000, 3000], "colors": {"blue": 1, "green": 1, "orange": 1, )";
    doc += R"("purple": 1, "red": 1, "yellow": 1})";
    doc += R"(, "limit": [{"value": 20}], "mode": "order_fulfillment")";
    for (const std::string& member : extra)
        doc += ", " + member;
    doc += "}]}}";
    return doc;
}

// A headless game on a drawn board, opened and at rest.
class Board {
  public:
    explicit Board(const std::vector<std::string>& rows, uint64_t seed = 1)
        : session_(Options(rows, seed)) {
        opened_ = session_.Open(&error_);
        EXPECT_TRUE(opened_) << error_;
    }
    bool opened() const { return opened_; }
    GameSession& session() { return session_; }
    GameSession* operator->() { return &session_; }
    MapController* map() const { return session_.map(); }
    Tile* At(int column, int row) const {
        Grid* grid = session_.GridAt(column, row);
        return grid ? grid->GetTile() : nullptr;
    }
    int busy() const { return session_.flow() ? session_.flow()->gameInterceptorCount : -1; }

    // Fires the special on a cell the way a blast reaching it does.
    void Fire(int column, int row) {
        Tile* piece = At(column, row);
        ASSERT_NE(piece, nullptr);
        map()->ExecuteTile(piece, piece->grid, false, true);
    }

    // Swaps and runs frames until the swap has been handed on (its pieces start to go, or a
    // long effect starts), at most a second.
    void SwapAndSettleSwap(int column, int row, Grid::Direction dir) {
        session_.Swap(column, row, dir);
        for (int i = 0; i < 60 && !AnythingHappened(); ++i)
            session_.Frame();
    }

    bool AnythingHappened() const {
        if (busy() > 0) return true;
        for (Grid* grid : map()->gridList) {
            if (!grid || grid->IsNull()) continue;
            if (!grid->tile || grid->tile->isOnClearingProcess || grid->tile->isTransforming)
                return true;
        }
        return false;
    }

    // 'x' where the piece is clearing or gone, 'o' where a piece stays, '#' for holes; rows top
    // first.
    std::vector<std::string> Cleared() const {
        std::vector<std::string> rows;
        for (int r = Contance::height - 1; r >= 0; --r) {
            std::string line;
            for (int c = 0; c < Contance::width; ++c) {
                const Grid* grid = session_.GridAt(c, r);
                if (!grid || grid->IsNull()) {
                    line += '#';
                } else {
                    line += (!grid->tile || grid->tile->isOnClearingProcess) ? 'x' : 'o';
                }
            }
            rows.push_back(line);
        }
        return rows;
    }

  private:
    static SessionOptions Options(const std::vector<std::string>& rows, uint64_t seed) {
        SessionOptions options;
        options.levelDocument = Level(rows);
        options.seed = seed;
        return options;
    }
    GameSession session_;
    bool opened_ = false;
    std::string error_;
};

}  // namespace special_board
