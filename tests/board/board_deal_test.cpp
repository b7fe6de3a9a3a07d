// The starting deal on whole boards: random colours are re-dealt until no ready-made match is
// left, colour groups hold together, and fixed colours are never touched.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "board/board_harness.h"
#include "board/grid.h"
#include "board/map_building.h"
#include "engine/map_controller.h"
#include "pieces/tile.h"

namespace {

using TileColor = TileData::TileColor;

// Gives no colour for a missing or null cell, a cell without a piece, or a piece that is not a
// match_object. Callers must test for that before comparing, because two empty optionals count as
// equal.
std::optional<TileColor> ColorAt(const BoardHarness& h, int column, int row) {
    const Grid* grid = h.At(column, row);
    if (!grid || grid->IsNull() || !grid->tile) return std::nullopt;
    if (grid->tile->Type() != TileData::TileType::match_object) return std::nullopt;
    return grid->tile->Color();
}

// Lines of three in a row or a column, and 2x2 squares, of one colour.
int ReadyMadeMatches(const BoardHarness& h) {
    // Each cell is tried as the first of a row, of a column and of a square, so a shape is counted
    // once, from its lowest column and row. Longer runs overlap: four reds in columns 0 to 3 count
    // twice, from column 0 and from column 1.
    int found = 0;
    // The size comes from the Contance statics rather than from h, so h has to be the board whose
    // level was loaded last.
    const int w = Contance::width, ht = Contance::height;
    for (int r = 0; r < ht; ++r) {
        for (int c = 0; c < w; ++c) {
            const auto here = ColorAt(h, c, r);
            if (!here) continue;
            if (c + 2 < w && ColorAt(h, c + 1, r) == here && ColorAt(h, c + 2, r) == here) ++found;
            if (r + 2 < ht && ColorAt(h, c, r + 1) == here && ColorAt(h, c, r + 2) == here) ++found;
            if (c + 1 < w && r + 1 < ht && ColorAt(h, c + 1, r) == here &&
                ColorAt(h, c, r + 1) == here && ColorAt(h, c + 1, r + 1) == here)
                ++found;
        }
    }
    return found;
}

// Writes one match_object per cell under a key of column, underscore, row, so the second cell of
// the first row is "1_0". The extra text is pasted straight after the colours object, so it has to
// bring its own leading comma.
std::string Board(int width, int height, const std::string& color, const std::string& extra = "") {
    std::string objects;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            objects += (objects.empty() ? "" : ", ") +
                       ("\"" + std::to_string(c) + "_" + std::to_string(r) + "\": ") +
                       R"({"type": "match_object", "color": ")" + color + "\"}";
    return Level(width, height,
                 "\"objects\": {" + objects +
                     R"(}, "colors": {"red": 1, "blue": 1, "green": 1, "yellow": 1})" + extra);
}

TEST(BoardDeal, RandomPiecesAreDealtWithoutAReadyMadeMatch) {
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        BoardHarness h(Board(6, 6, "any"), 4242, seed);
        h.Build();
        for (Grid* grid : h.map->gridList) {
            ASSERT_NE(grid->tile, nullptr);
            // A piece is held by three links that must agree: the cell's tile pointer, the piece's
            // pointer back to its cell and the parent of its scene node. A re-deal that swaps only
            // some of them fails here.
            EXPECT_EQ(grid->tile->grid, grid);
            EXPECT_EQ(grid->tile->node().parent(), grid->dynamicComponents);
        }
        EXPECT_EQ(ReadyMadeMatches(h), 0);
        // Pieces the re-deals replaced wait in the pool, not on the board.
        for (const auto& child : h.poolNode->children()) {
            // Each node in the pool must carry a Tile, and no cell may still point at it, or the
            // same piece would be both free for reuse and in play.
            const Tile* parked = child->GetComponent<Tile>();
            ASSERT_NE(parked, nullptr);
            for (Grid* grid : h.map->gridList)
                EXPECT_NE(grid->tile, parked);
        }
    }
}

TEST(BoardDeal, ColourGroupsStayTogetherThroughTheDeal) {
    // Two groups in a 4x2 board: columns 0-1 are "random", columns 2-3 "random2".
    std::string objects;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            objects += (objects.empty() ? "" : ", ") +
                       ("\"" + std::to_string(c) + "_" + std::to_string(r) + "\": ") +
                       R"({"type": "match_object", "color": ")" + (c < 2 ? "random" : "random2") +
                       "\"}";
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        // With two colours for two groups, each group has to take a different one. Both groups
        // fill a 2x2 square, so ReadyMadeMatches would count two on this board; a group is kept
        // whole even though it is a match in itself.
        BoardHarness h(
            Level(4, 2, "\"objects\": {" + objects + R"(}, "colors": {"red": 1, "blue": 1})"), 4242,
            seed);
        h.Build();
        const auto left = ColorAt(h, 0, 0), right = ColorAt(h, 2, 0);
        ASSERT_TRUE(left && right);
        EXPECT_NE(*left, *right);
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(ColorAt(h, 1, r), left);
            EXPECT_EQ(ColorAt(h, 0, r), left);
            EXPECT_EQ(ColorAt(h, 3, r), right);
            EXPECT_EQ(ColorAt(h, 2, r), right);
        }
    }
}

TEST(BoardDeal, FixedColoursAreNeverReDealtEvenWhenTheyMatch) {
    // Three fixed reds in a row can never be dealt away: the deal gives up and keeps them.
    BoardHarness h(Level(3, 2, R"("objects": {"0_0": {"type": "match_object", "color": "red"},
                                              "1_0": {"type": "match_object", "color": "red"},
                                              "2_0": {"type": "match_object", "color": "red"},
                                              "0_1": {"type": "match_object", "color": "any"}},
                                  "colors": {"red": 1, "blue": 1})"));
    // Build has to come back even though no deal can remove the match in row 0.
    h.Build();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(ColorAt(h, c, 0), TileColor::red);
    EXPECT_TRUE(ColorAt(h, 0, 1).has_value());
}

TEST(BoardDeal, OnlyTheCellsGivenAModifierWearItAfterTheDeal) {
    // The re-deal parks the caged and frozen pieces it replaces; a plain cell dealt one of them
    // later must not come out caged or frozen too.
    std::string objects;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            // Cages go to columns 1 and 4 of row 2 and the ice block to column 2 of row 4. The
            // expected values below repeat these conditions, so both places have to change
            // together.
            const bool caged = r == 2 && (c == 1 || c == 4);
            const bool frozen = r == 4 && c == 2;
            objects += (objects.empty() ? "" : ", ") +
                       ("\"" + std::to_string(c) + "_" + std::to_string(r) + "\": ") +
                       R"({"type": "match_object", "color": "any", "modifierType": ")" +
                       (caged    ? "ice_cage"
                        : frozen ? "ice_block"
                                 : "") +
                       "\"}";
        }
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Three colours on 36 cells make matches in a random deal likely, so pieces with modifiers
        // have a chance of being replaced and reused.
        BoardHarness h(
            Level(6, 6,
                  "\"objects\": {" + objects + R"(}, "colors": {"red": 1, "blue": 1, "green": 1})"),
            4242, seed);
        h.Build();
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                const Grid* grid = h.At(c, r);
                ASSERT_NE(grid->tile, nullptr);
                const auto expected = r == 2 && (c == 1 || c == 4)
                                          ? TileData::TileModifierType::ice_cage
                                      : r == 4 && c == 2 ? TileData::TileModifierType::ice_block
                                                         : TileData::TileModifierType::none;
                EXPECT_EQ(grid->tile->tileData.tileModifierType, expected)
                    << "column " << c << ", row " << r;
            }
    }
}

}  // namespace
