// Gravity and refill on small boards, on the virtual clock: where gravity paths start and in
// which order their cells are processed, straight falls, refills from spawners, diagonal slides,
// holes and portals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "board/border_painter.h"
#include "board/piece_board.h"

using piecetest::Piece;
using piecetest::PieceBoard;
using Dir = Grid::Direction;

namespace {

constexpr float kStep = 0.06f;
constexpr float kDiagonalStep = 0.06f * 1.4142135f;

// When each cell that is waiting for an arrival stops waiting, in seconds from now.
std::map<const Grid*, double> ArrivalTimes(PieceBoard& b, float limit = 1.f) {
    std::map<const Grid*, double> arrived;
    std::vector<Grid*> waiting = b.map->processingGrids;
    const double start = b.Now();
    while (b.Now() - start < limit && !waiting.empty()) {
        b.Frame();
        for (auto it = waiting.begin(); it != waiting.end();) {
            const auto& list = b.map->processingGrids;
            if (std::find(list.begin(), list.end(), *it) == list.end()) {
                arrived[*it] = b.Now() - start;
                it = waiting.erase(it);
            } else {
                ++it;
            }
        }
    }
    return arrived;
}

// Heights of the frame's inner edge above and below a cell where the board lays it (a portal
// moved onto a cell's own node in these boards shifts the cell, not the board's rows), where
// entering pieces come into view.
float CellY(PieceBoard& b, int column, int row) {
    return b.board->TransformPoint(tbtest::CentredCellPosition(column, row, b.width, b.height)).y;
}
float EdgeAbove(PieceBoard& b, int column, int row) {
    return CellY(b, column, row) + BorderData::FRAME_INNER_EDGE;
}
float EdgeBelow(PieceBoard& b, int column, int row) {
    return CellY(b, column, row) - BorderData::FRAME_INNER_EDGE;
}

}  // namespace

// --- start cells and processing order ------------------------------------------------------------

struct PathCase {
    const char* name;
    std::vector<std::string> rows;              // top row first
    std::vector<std::pair<int, int>> spawners;  // (column, row)
    std::vector<int> started;
    std::vector<int> order;
};

class GravityPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(GravityPaths, StartCellsAndOrder) {
    const PathCase& c = GetParam();
    PieceBoard b(c.rows);
    for (auto [column, row] : c.spawners)
        b.MakeSpawner(column, row);
    b.PrepareGravity();
    EXPECT_EQ(b.tileSpawner->startedIndexList, c.started);
    EXPECT_EQ(b.tileSpawner->indexList, c.order);
    for (size_t i = 0; i < b.map->gridList.size(); ++i) {
        const bool listed = std::count(c.started.begin(), c.started.end(), static_cast<int>(i));
        EXPECT_EQ(b.map->gridList[i]->isBottom, listed) << "cell " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GravityPaths,
    ::testing::Values(PathCase{"PlainColumn", {".", ".", "."}, {}, {0}, {0, 1, 2}},
                      // Each start cell's path in turn, bottom up.
                      PathCase{"TwoColumns", {"..", ".."}, {}, {0, 1}, {0, 2, 1, 3}},
                      // Holes inside a column are walked through but not listed.
                      PathCase{"HolesInsideAColumn", {".", "#", "#", "."}, {}, {0}, {0, 3}},
                      // Holes down to the edge: the path starts above them.
                      PathCase{"HolesDownToTheEdge", {".", ".", "#"}, {}, {1}, {1, 2}},
                      // Holes down to a spawner separate two paths.
                      PathCase{"HolesDownToASpawner", {".", "#", "."}, {{0, 0}}, {0, 2}, {0, 2}},
                      // A column that is all holes has no path.
                      PathCase{"OnlyHoles", {"#.", "#."}, {}, {1}, {1, 3}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(GravityPaths, PortalCarriesThePathFromOutletToAboveItsInlet) {
    // Column 0: spawner over an inlet. Column 1: a hole over an outlet.
    PieceBoard b({".#", ".."});
    b.MakeSpawner(0, 1);
    b.AddPortal(0, 0, 1, 0);
    b.PrepareGravity();
    // An inlet cell never starts a path: its pieces go on through the portal.
    EXPECT_EQ(b.tileSpawner->startedIndexList, (std::vector<int>{1}));
    EXPECT_EQ(b.tileSpawner->indexList, (std::vector<int>{1, 0, 2}));
}

TEST(GravityPaths, PortalLoopDoesNotHangTheOrder) {
    // An outlet directly above its own inlet would lead the walk in circles.
    PieceBoard b({".", ".", "."});
    b.AddPortal(0, 1, 0, 2);
    b.PrepareGravity();
    EXPECT_EQ(b.tileSpawner->indexList, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(b.tileSpawner->ShrinkTileAtGrid(b.At(0, 0), Grid::BOTTOM), 0.f);
}

TEST(GravityPaths, WithoutCellsEveryIndexInOrder) {
    EXPECT_EQ(MapUtilities::GetIndexList(2, 3, Grid::BOTTOM), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // A side outside 1..9 counts as 9.
    EXPECT_EQ(MapUtilities::GetIndexList(0, 1, Grid::BOTTOM).size(), 9u);
    EXPECT_EQ(MapUtilities::GetIndexList(10, 10, Grid::BOTTOM).size(), 81u);
}

TEST(GravityPaths, DiagonalDirectionsForEveryGravity) {
    using V = std::vector<Dir>;
    auto diagonals = [](Dir dir) {
        auto found = Grid::GetDroppableDiagonalDirections(dir);
        return V(found.begin(), found.end());
    };
    EXPECT_EQ(diagonals(Grid::BOTTOM), (V{Grid::BOTTOM_LEFT, Grid::BOTTOM_RIGHT}));
    EXPECT_EQ(diagonals(Grid::TOP), (V{Grid::TOP_LEFT, Grid::TOP_RIGHT}));
    EXPECT_EQ(diagonals(Grid::LEFT), (V{Grid::TOP_LEFT, Grid::BOTTOM_LEFT}));
    EXPECT_EQ(diagonals(Grid::BOTTOM_RIGHT), (V{Grid::RIGHT, Grid::BOTTOM}));
    EXPECT_TRUE(Grid::GetDroppableDiagonalDirections(Grid::CENTER).empty());
    EXPECT_TRUE(Grid::GetDroppableDiagonalDirections(Grid::UNKNOWN).empty());
}

// --- straight drop and refill
// ----------------------------------------------------------------------

TEST(Gravity, ColumnOfNineRefillsAsOneColumn) {
    PieceBoard b({"B", "G", "O", "P", "R", "Y", "B", "G", "O"});
    b.SpawnersOnTop();
    b.PrepareGravity();
    std::vector<Tile*> above;
    for (int r = 3; r < 9; ++r)
        above.push_back(b.PieceAt(0, r));
    for (int r = 0; r < 3; ++r)
        b.Remove(0, r);

    const float dropped = b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false);
    const float spawned = b.tileSpawner->SpawnTiles(Grid::BOTTOM);
    EXPECT_NEAR(dropped, 3 * kStep, 1e-5);
    EXPECT_NEAR(spawned, 3 * kStep, 1e-5);

    // The model changes at once: the six pieces sit three cells lower, three new ones on top.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(b.PieceAt(0, r), above[static_cast<size_t>(r)]);
    for (int r = 6; r < 9; ++r) {
        ASSERT_NE(b.PieceAt(0, r), nullptr);
        EXPECT_EQ(std::count(above.begin(), above.end(), b.PieceAt(0, r)), 0);
        EXPECT_TRUE(b.PieceAt(0, r)->isMoving);
    }
    EXPECT_EQ(b.map->processingGrids.size(), 9u);

    // Half way, the shown pieces form one column, one cell apart: the new ones entered one
    // step behind each other, and the last one still waits out of sight.
    b.Run(0.09f);
    std::vector<float> shown;
    for (int r = 0; r < 9; ++r) {
        const tb::Node& n = b.PieceAt(0, r)->node();
        if (n.ActiveInHierarchy()) shown.push_back(n.WorldPosition().y);
    }
    ASSERT_EQ(shown.size(), 8u);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_NEAR(shown[i] - shown[i - 1], 1.f, 1e-3);
    EXPECT_NEAR(shown[0], b.At(0, 0)->node().WorldPosition().y + 1.5f, 1e-3);

    // Everything lands together, 0.18 s after the passes (0.09 s from here).
    const auto arrived = ArrivalTimes(b);
    ASSERT_EQ(arrived.size(), 9u);
    for (const auto& [cell, time] : arrived)
        EXPECT_NEAR(time, 0.09, 0.006) << cell->Row();
    b.RunUntilStill();
    b.Run(0.3f);  // the landing's dip and squash
    for (int r = 0; r < 9; ++r) {
        const Tile* piece = b.PieceAt(0, r);
        EXPECT_FALSE(piece->isMoving);
        EXPECT_NEAR(piece->node().localPosition.y, 0.f, 1e-4);
        EXPECT_NEAR(piece->node().localScale.x, 1.f, 1e-4);
        EXPECT_TRUE(piece->node().ActiveInHierarchy());
    }
}

// New pieces are hidden above the frame on top of their spawner, also where the spawner stands
// below a hole, and are drawn whole once they rest.
TEST(Gravity, NewPiecesComeIntoViewFromUnderTheFrameAboveTheirSpawner) {
    PieceBoard b({"#.", "..", ".."});
    b.MakeSpawner(0, 1);
    b.MakeSpawner(1, 2);
    b.PrepareGravity();
    ASSERT_GT(b.tileSpawner->SpawnTiles(Grid::BOTTOM), 0.f);
    const std::vector<std::tuple<int, int, float>> pieces = {{0, 0, EdgeAbove(b, 0, 1)},
                                                             {0, 1, EdgeAbove(b, 0, 1)},
                                                             {1, 0, EdgeAbove(b, 1, 2)},
                                                             {1, 1, EdgeAbove(b, 1, 2)},
                                                             {1, 2, EdgeAbove(b, 1, 2)}};
    int hidden = 0;  // frames in which a shown piece reached above its edge
    for (int frame = 0; frame < 60 && !b.map->processingGrids.empty(); ++frame) {
        for (const auto& [column, row, edge] : pieces) {
            const tb::Node& n = b.PieceAt(column, row)->node();
            if (!b.PieceAt(column, row)->isMoving) continue;
            ASSERT_TRUE(n.clip.has_value()) << column << "," << row;
            EXPECT_NEAR(n.clip->max.y, edge, 1e-4) << column << "," << row;
            EXPECT_LT(n.clip->min.y, -1000.f);
            if (n.ActiveInHierarchy() && n.WorldPosition().y + 0.5f > edge) ++hidden;
        }
        b.Frame();
    }
    EXPECT_GT(hidden, 0) << "the pieces start above the frame";
    b.RunUntilStill();
    b.Run(0.3f);
    for (const auto& [column, row, edge] : pieces)
        EXPECT_FALSE(b.PieceAt(column, row)->node().clip.has_value()) << column << "," << row;

    // A piece falling inside the board is never hidden.
    b.Remove(1, 0);
    Tile* falling = b.PieceAt(1, 1);
    b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false);
    EXPECT_EQ(b.PieceAt(1, 0), falling);
    EXPECT_FALSE(falling->node().clip.has_value());
}

TEST(Gravity, LandingDipsPastTheCentreAndSquashes) {
    PieceBoard b({"R", ".", "."});
    b.PrepareGravity();
    Tile* piece = b.PieceAt(0, 2);
    EXPECT_NEAR(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false), 2 * kStep, 1e-5);
    // Stretched along the fall.
    b.Run(0.1f);
    EXPECT_NEAR(piece->node().localScale.x, 1 - GameConstants::TILE_SCALE_DROP, 1e-3);
    EXPECT_NEAR(piece->node().localScale.y, 1 + GameConstants::TILE_SCALE_DROP, 1e-3);
    // Arrived (0.12 s), then dipping a fifth of a cell below the centre (0.1 s later).
    b.Run(0.12f);
    EXPECT_TRUE(b.map->processingGrids.empty());
    EXPECT_NEAR(piece->node().localPosition.y, -0.2f, 0.02f);
    EXPECT_NE(piece->moveAction, 0u);
    b.RunUntilStill();
    b.Run(0.3f);
    EXPECT_NEAR(piece->node().localPosition.y, 0.f, 1e-4);
    EXPECT_NEAR(piece->node().localScale.x, 1.f, 1e-4);
    EXPECT_NEAR(piece->node().localScale.y, 1.f, 1e-4);
    EXPECT_EQ(piece->moveAction, 0u);
}

TEST(Gravity, DropSoundOnceJustBeforeTheLowestNewPieceLands) {
    PieceBoard b({".", ".", "."});
    b.SpawnersOnTop();
    b.PrepareGravity();
    b.audio().ClearOneShots();
    ASSERT_NEAR(b.tileSpawner->SpawnTiles(Grid::BOTTOM), 3 * kStep, 1e-5);
    std::vector<double> heard;
    size_t count = 0;
    const double start = b.Now();
    while (b.Now() - start < 0.5) {
        b.Frame();
        for (; count < b.audio().OneShots().size(); ++count)
            heard.push_back(b.Now() - start);
    }
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0], 3 * kStep - 0.1, 0.006);
}

TEST(Gravity, HolesAreFallenThroughOneStepPerCell) {
    PieceBoard b({"G", "#", "#", "."});
    b.PrepareGravity();
    Tile* piece = b.PieceAt(0, 3);
    EXPECT_NEAR(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false), 3 * kStep, 1e-5);
    EXPECT_EQ(b.PieceAt(0, 0), piece);
    EXPECT_EQ(b.PieceAt(0, 3), nullptr);
    const auto arrived = ArrivalTimes(b);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_NEAR(arrived.begin()->second, 3 * kStep, 0.006);
}

TEST(Gravity, BlockerStopsTheFallAboveIt) {
    PieceBoard b({"R", ".", ".", "."});
    b.Place(0, 2, Piece("match_object", "green", 0, "ice_cage"));
    b.PrepareGravity();
    EXPECT_EQ(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false), 0.f);
    EXPECT_EQ(b.PieceAt(0, 0), nullptr);
    EXPECT_EQ(b.PieceAt(0, 1), nullptr);
    EXPECT_NE(b.PieceAt(0, 3), nullptr);
}

TEST(Gravity, PieceStillMovingOrClearingIsNotPulled) {
    for (bool clearing : {false, true}) {
        PieceBoard b({"R", "."});
        b.PrepareGravity();
        Tile* piece = b.PieceAt(0, 1);
        (clearing ? piece->isOnClearingProcess : piece->isMoving) = true;
        EXPECT_EQ(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false), 0.f) << clearing;
        EXPECT_EQ(b.PieceAt(0, 1), piece);
    }
}

struct RefillCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::pair<int, int>> spawners;
    std::vector<std::pair<int, int>> cages;  // caged red pieces (they never fall)
    std::vector<std::string> after;          // new pieces are blue
};

class Refill : public ::testing::TestWithParam<RefillCase> {};

TEST_P(Refill, FillsOnlyPathsUnderAFreeSpawner) {
    const RefillCase& c = GetParam();
    PieceBoard b(c.rows);
    for (auto [column, row] : c.spawners)
        b.MakeSpawner(column, row);
    for (auto [column, row] : c.cages)
        b.Place(column, row, Piece("match_object", "red", 0, "ice_cage"));
    b.PrepareGravity();
    b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false);
    b.tileSpawner->SpawnTiles(Grid::BOTTOM);
    EXPECT_EQ(b.Picture(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Refill,
    ::testing::Values(
        // Column 0 has a spawner on top, column 1 none: only column 0 fills.
        RefillCase{"NoSpawnerNoRefill", {"..", "..", "R."}, {{0, 2}}, {}, {"B.", "B.", "R."}},
        // A spawner holding a blocker keeps its whole path from refilling.
        RefillCase{"OccupiedSpawner", {".", ".", "."}, {{0, 2}}, {{0, 2}}, {"R", ".", "."}},
        // Holes in the path are skipped; the pieces land under them.
        RefillCase{"HolesInThePath", {".", "#", "."}, {{0, 2}}, {}, {"B", "#", "B"}},
        // Holes down to a spawner: two paths, each filled from its own spawner.
        RefillCase{"TwoPaths", {".", "#", "."}, {{0, 0}, {0, 2}}, {}, {"B", "#", "B"}},
        // The blocker stops the refill above it; nothing passes it.
        RefillCase{"BlockerInThePath", {".", ".", "."}, {{0, 2}}, {{0, 1}}, {"B", "R", "."}}),
    [](const ::testing::TestParamInfo<RefillCase>& info) { return std::string(info.param.name); });

TEST(Gravity, RefillTimesFollowTheDistanceFromTheEntryPoint) {
    // Two cells under a spawner with holes between them: the lowest new piece falls four cells
    // (holes count) at once; the one for the spawner waits a step and falls one cell.
    PieceBoard b({".", "#", "#", "."});
    b.MakeSpawner(0, 3);
    b.PrepareGravity();
    EXPECT_NEAR(b.tileSpawner->SpawnTiles(Grid::BOTTOM), 4 * kStep, 1e-5);
    const auto arrived = ArrivalTimes(b);
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_NEAR(arrived.at(b.At(0, 0)), 4 * kStep, 0.006);
    EXPECT_NEAR(arrived.at(b.At(0, 3)), 2 * kStep, 0.006);
}

// --- portals
// ---------------------------------------------------------------------------------------

TEST(Gravity, PieceFallsThroughAPortalInTwoLegs) {
    // Column 0: a piece on the spawner over an inlet. Column 1: a hole over an outlet.
    PieceBoard b({"R#", ".."});
    b.MakeSpawner(0, 1);
    b.AddPortal(0, 0, 1, 0);
    b.PrepareGravity();
    Tile* piece = b.PieceAt(0, 1);

    // Down to just below the inlet (2 steps), then from just above the outlet (1 step).
    EXPECT_NEAR(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false), 3 * kStep, 1e-5);
    EXPECT_EQ(b.PieceAt(1, 0), piece);
    EXPECT_EQ(b.PieceAt(0, 1), nullptr);
    EXPECT_EQ(b.PieceAt(0, 0), nullptr);

    const tb::Node& n = piece->node();
    b.Run(0.06f);  // half way down the first leg: beside the outlet, level with the inlet
    EXPECT_NEAR(n.localPosition.x, -1.f, 1e-3);
    EXPECT_NEAR(n.localPosition.y, 0.f, 0.02f);
    // It sinks out of sight under the frame below the inlet...
    ASSERT_TRUE(n.clip.has_value());
    EXPECT_NEAR(n.clip->min.y, EdgeBelow(b, 0, 0), 1e-4);
    EXPECT_GT(n.clip->max.y, 1000.f);
    b.Run(0.09f);  // half way down the second leg, above the outlet
    EXPECT_NEAR(n.localPosition.x, 0.f, 1e-3);
    EXPECT_NEAR(n.localPosition.y, 0.5f, 0.02f);
    // ... and comes into view from under the frame above the outlet.
    ASSERT_TRUE(n.clip.has_value());
    EXPECT_NEAR(n.clip->max.y, EdgeAbove(b, 1, 0), 1e-4);
    EXPECT_LT(n.clip->min.y, -1000.f);
    const auto arrived = ArrivalTimes(b);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_NEAR(arrived.begin()->second, 0.03, 0.006);
    EXPECT_FALSE(n.clip.has_value());
}

TEST(Gravity, RefillThroughAPortal) {
    PieceBoard b({".#", ".."});
    b.MakeSpawner(0, 1);
    b.AddPortal(0, 0, 1, 0);
    b.PrepareGravity();
    // The outlet's piece comes from the entry point into the inlet (3 steps) and out of the
    // outlet (1 step); the other two fall straight.
    EXPECT_NEAR(b.tileSpawner->SpawnTiles(Grid::BOTTOM), 4 * kStep, 1e-5);
    for (auto [column, row] : std::vector<std::pair<int, int>>{{1, 0}, {0, 0}, {0, 1}}) {
        EXPECT_NE(b.PieceAt(column, row), nullptr) << column << "," << row;
    }
    // On its way to the inlet the outlet's piece is hidden both above the spawner's frame and
    // below the inlet's.
    Tile* through = b.PieceAt(1, 0);
    const double spawned = b.Now();
    while (!through->node().ActiveInHierarchy())
        b.Frame();
    b.Frame();
    ASSERT_TRUE(through->node().clip.has_value());
    EXPECT_NEAR(through->node().clip->max.y, EdgeAbove(b, 0, 1), 1e-4);
    EXPECT_NEAR(through->node().clip->min.y, EdgeBelow(b, 0, 0), 1e-4);
    const double stepped = b.Now() - spawned;
    const auto arrived = ArrivalTimes(b);
    EXPECT_NEAR(arrived.at(b.At(1, 0)) + stepped, 4 * kStep, 0.006);
    EXPECT_NEAR(arrived.at(b.At(0, 0)) + stepped, 3 * kStep, 0.006);
    b.RunUntilStill();
    b.Run(0.3f);
    EXPECT_NEAR(b.PieceAt(1, 0)->node().localPosition.y, 0.f, 1e-4);
}

// --- diagonal slides
// -------------------------------------------------------------------------------

struct SlideCase {
    const char* name;
    std::vector<std::string> rows;  // 'X' marks the caged piece that blocks the middle column
    std::vector<std::pair<int, int>> moving;  // pieces still falling
    std::vector<std::string> after;
};

class DiagonalSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(DiagonalSlide, WhereThePieceGoes) {
    const SlideCase& c = GetParam();
    std::vector<std::string> rows = c.rows;
    std::vector<std::pair<int, int>> cages;
    for (size_t line = 0; line < rows.size(); ++line) {
        for (size_t col = 0; col < rows[line].size(); ++col) {
            if (rows[line][col] != 'X') continue;
            rows[line][col] = '.';
            cages.emplace_back(static_cast<int>(col), static_cast<int>(rows.size() - 1 - line));
        }
    }
    PieceBoard b(rows);
    for (auto [column, row] : cages) {
        b.Place(column, row, Piece("match_object", "yellow", 0, "ice_cage"));
    }
    for (auto [column, row] : c.moving)
        b.PieceAt(column, row)->isMoving = true;
    b.PrepareGravity();
    // The diagonal pass reports no time, whatever slid.
    EXPECT_EQ(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, true), 0.f);
    std::vector<std::string> picture = b.Picture();
    for (auto [column, row] : cages)
        picture[b.height - 1 - row][column] = 'X';
    EXPECT_EQ(picture, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagonalSlide,
    ::testing::Values(
        SlideCase{"LowerLeftFirst", {".G.", ".X."}, {}, {"...", "GX."}},
        SlideCase{"LowerLeftIsAHole", {".G.", "#X."}, {}, {"...", "#XG"}},
        // The lower-left cell will be filled by the piece straight above it.
        SlideCase{"LowerLeftClaimedFromAbove", {"BG.", ".X."}, {}, {"B..", ".XG"}},
        // No sliding into a column whose pieces are still falling.
        SlideCase{"ColumnStillFalling", {".G.", ".X.", "B.."}, {{0, 0}}, {"...", ".XG", "B.."}},
        SlideCase{"BothSidesTaken", {".G.", "RXP"}, {}, {".G.", "RXP"}}),
    [](const ::testing::TestParamInfo<SlideCase>& info) { return std::string(info.param.name); });

TEST(Gravity, SlideTakesOneDiagonalStepAndFillsUnderABlocker) {
    // The caged piece holds column 1 up; the cell under it is filled from the side.
    PieceBoard b({"BR.", "O.P", "Y.Y"});
    b.Place(1, 1, Piece("match_object", "red", 0, "ice_cage"));
    b.PrepareGravity();
    EXPECT_EQ(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, false), 0.f);
    EXPECT_EQ(b.PieceAt(1, 0), nullptr);

    Tile* orange = b.PieceAt(0, 1);
    EXPECT_EQ(b.tileSpawner->ShrinkTiles(Grid::BOTTOM, true), 0.f);
    EXPECT_EQ(b.PieceAt(1, 0), orange);
    EXPECT_EQ(b.PieceAt(0, 1), nullptr);
    // A piece slides at most one cell per pass: the blue one above stays.
    EXPECT_NE(b.PieceAt(0, 2), nullptr);

    const auto arrived = ArrivalTimes(b);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_NEAR(arrived.at(b.At(1, 0)), kDiagonalStep, 0.006);
    EXPECT_FALSE(orange->isMoving);
    EXPECT_NEAR(orange->node().localPosition.x, 0.f, 1e-4);
}
