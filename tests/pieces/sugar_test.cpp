// The sugar family on small boards, on the game's clock: plain sugar worn down layer by layer,
// the watermelon group that loses at most one layer per match found, and the colour sugar that
// counts each colour once and sweeps the board when its last segment lights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/tile_spawner.h"
#include "modes/mode_support.h"
#include "pieces/drawn_board.h"
#include "pieces/sugar.h"

namespace {

using drawn_board::Board;
using TileType = TileData::TileType;

// Five by five with no match on it; swapping (1, 0) up lines up three blues in row 0. The top
// left corner is left to the sugar under test.
std::vector<std::string> WithTopLeft(const std::string& a, const std::string& b,
                                     const std::string& c, const std::string& d) {
    // The strings run from the top row down while At counts rows from the bottom, so a lands at
    // (0, 4), b at (1, 4), c at (0, 3) and d at (1, 3).
    return {a + " " + b + " R Y B", c + " " + d + " Y B G", "R Y B G R", "Y B G R Y", "B R B G Y"};
}

// Counts the effects of one name that are alive under the map's node, so a test can see an effect
// start and end without holding a pointer to it.
int Live(Board& board, std::string_view name) {
    return sugar_effects::LiveCount(board.map()->node(), name);
}

// --- plain sugar -------------------------------------------------------------------------------

TEST(PlainSugar, SurvivesTwoNeighbouringClearsAndGoesWithTheThirdInABurst) {
    // S3 puts a sugar with three layers in the corner. Each clear beside it takes one layer, and
    // the third starts the sugar's own clear.
    Board board(WithTopLeft("S3", "G", "G", "R"));
    ASSERT_TRUE(board.opened());
    Tile* sugar = board.At(0, 4);
    ASSERT_NE(sugar, nullptr);
    EXPECT_FALSE(sugar->isHit) << "a sugar never matches";
    EXPECT_EQ(sugar->mainRender->picture, "obstacle_sugar_3");

    // The pieces beside it go one at a time, each through the game's own clear.
    const std::vector<std::pair<int, int>> beside = {{1, 4}, {0, 3}, {1, 4}};
    // (1, 4) can be used twice because the board comes to rest after each of the first two clears,
    // which brings a new piece into the emptied cell. The third pass skips the waiting, so the
    // checks after the loop see the sugar at the very moment it breaks.
    for (size_t i = 0; i < beside.size(); ++i) {
        SCOPED_TRACE("clear " + std::to_string(i + 1));
        Tile* neighbour = board.At(beside[i].first, beside[i].second);
        ASSERT_NE(neighbour, nullptr);
        board.map()->ExecuteTile(neighbour, neighbour->grid, false, true);
        if (i < 2) {
            // Pass i leaves 2 - i layers: 2 after the first clear and 1 after the second. The cast
            // keeps the subtraction signed, like the count it is compared with.
            EXPECT_EQ(sugar->tileData.data, 2 - static_cast<int>(i));
            EXPECT_FALSE(sugar->isOnClearingProcess);
            EXPECT_EQ(sugar->mainRender->picture, "obstacle_sugar_" + std::to_string(2 - i));
            EXPECT_EQ(Live(board, sugar_effects::kFlash), 1);
            EXPECT_EQ(Live(board, sugar_effects::kLayers), 1);
            // The flash lasts 0.3 s, the count of layers 0.45 s.
            board->Wait(0.32f);
            // At 0.32 s the flash is over and the layer count is still up; the next wait brings
            // the total to 0.47 s, past the end of both.
            EXPECT_EQ(Live(board, sugar_effects::kFlash), 0);
            EXPECT_EQ(Live(board, sugar_effects::kLayers), 1);
            board->Wait(0.15f);
            EXPECT_EQ(Live(board, sugar_effects::kLayers), 0);
            ASSERT_TRUE(board->RunUntilRest(10.f));
        }
    }
    EXPECT_TRUE(sugar->isOnClearingProcess);
    EXPECT_EQ(Live(board, sugar_effects::kBurst), 1);
    EXPECT_EQ(Live(board, sugar_effects::kLayers), 0) << "no count once none is left";
    board->Wait(0.31f);
    // Compares pointers instead of expecting an empty cell, because another piece may already have
    // dropped into the corner.
    EXPECT_NE(board.At(0, 4), sugar) << "the clear takes 0.3 s";
    board->Wait(3.f);
    EXPECT_EQ(Live(board, sugar_effects::kBurst), 0);
}

// Three equal sugars in a row would be a line if sugars could match, so an opened board that
// leaves them alone shows that they take no part in matching.
TEST(PlainSugar, SugarsSideBySideNeverMakeALine) {
    Board board({"S2 S2 S2 Y B", "G R Y B G", "R Y B G R", "Y B G R Y", "B R B G Y"});
    ASSERT_TRUE(board.opened());
    for (int c = 0; c < 3; ++c) {
        ASSERT_NE(board.At(c, 4), nullptr);
        EXPECT_FALSE(board.At(c, 4)->isHit);
        EXPECT_FALSE(board.At(c, 4)->isOnClearingProcess);
    }
}

// --- watermelon --------------------------------------------------------------------------------

struct Melon {
    // The four tiles of a group, taken once at the start. The pointers stay with the same pieces,
    // so a test can read their layers without looking the cells up again.
    Tile* origin;
    std::vector<Tile*> parts;
    // Lists the origin's layers first, then those of the parts in the order of MelonOf: right,
    // top, top right. A result of {2, 3, 3, 3} therefore means that only the origin lost a layer.
    std::vector<int> Counts() const {
        std::vector<int> counts = {origin->tileData.data};
        for (const Tile* part : parts)
            counts.push_back(part->tileData.data);
        return counts;
    }
};

// The origin is the group's bottom-left cell, the one written with a capital W in the level.
Melon MelonOf(Board& board) {
    return {board.At(0, 3), {board.At(1, 3), board.At(0, 4), board.At(1, 4)}};
}

// The hinted swap: always a match.
void MakeAMatch(Board& board) {
    ASSERT_TRUE(mode_support::SwapHinted(board.session()));
    ASSERT_TRUE(board->RunUntilRest(20.f));
}

TEST(Watermelon, OnePictureCoversTheGroupAndThePartsLinkToTheOrigin) {
    Board board(WithTopLeft("w3", "w3", "W3", "w3"));
    ASSERT_TRUE(board.opened());
    Melon melon = MelonOf(board);
    EXPECT_EQ(melon.origin->mainRender->picture, "obstacle_watermelon_3");
    EXPECT_TRUE(melon.origin->mainRender->visible);
    // Half a unit right and up moves the picture from the bottom-left cell to the middle of the
    // two by two group.
    EXPECT_EQ(melon.origin->MainNode()->localPosition, (tb::Vec3{0.5f, 0.5f, 0}));
    for (Tile* part : melon.parts)
        EXPECT_FALSE(part->mainRender->visible);
    // The first hit links the group: right, top, top right.
    board.Hit(1, 4);
    EXPECT_EQ(melon.origin->watermelon_I,
              (std::vector<Tile*>{board.At(1, 3), board.At(0, 4), board.At(1, 4)}));
    EXPECT_EQ(board.At(1, 4)->watermelon_Org, melon.origin);
}

// Until tileSpawner's isDone is set, the group does not share its layers: a hit on the top right
// part changes no count, and a hit on the origin lowers the origin's count alone, from 3 to 2.
TEST(Watermelon, BeforeTheFirstMatchOnlyAHitOnTheOriginCounts) {
    Board board(WithTopLeft("w3", "w3", "W3", "w3"));
    ASSERT_TRUE(board.opened());
    ASSERT_FALSE(board.map()->tileSpawner->isDone);
    Melon melon = MelonOf(board);
    board.Hit(1, 4);
    EXPECT_EQ(melon.Counts(), (std::vector<int>{3, 3, 3, 3}));
    board.Hit(0, 3);
    EXPECT_EQ(melon.Counts(), (std::vector<int>{2, 3, 3, 3}));
}

TEST(Watermelon, AfterAMatchABlastAcrossTheGroupTakesOneLayerWithOneRedBurst) {
    Board board(WithTopLeft("w3", "w3", "W3", "w3"));
    ASSERT_TRUE(board.opened());
    Melon melon = MelonOf(board);
    board.Hit(1, 4);  // links the group; no match yet, so it does not count
    MakeAMatch(board);
    ASSERT_TRUE(board.map()->tileSpawner->isDone);

    // A row breaker across the group's bottom row hits the origin and its right part at once.
    board.Hit(0, 3);
    // This second hit comes before any new match, so it takes no further layer: the four counts
    // stop at 2 and do not reach 1.
    board.Hit(1, 3);
    EXPECT_EQ(melon.Counts(), (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(melon.origin->mainRender->picture, "obstacle_watermelon_2");
    EXPECT_EQ(Live(board, sugar_effects::kRedBurst), 1);
    board->Wait(0.47f);
    EXPECT_EQ(Live(board, sugar_effects::kRedBurst), 0) << "the burst shows for 0.45 s";

    // Without a new match, more hits change nothing.
    board.Hit(0, 4);
    board.Hit(0, 3);
    EXPECT_EQ(melon.Counts(), (std::vector<int>{2, 2, 2, 2}));

    // Another match lets the group lose one more layer, and now a hit on a part is enough to take
    // all four counts from 2 to 1.
    MakeAMatch(board);
    board.Hit(1, 4);
    EXPECT_EQ(melon.Counts(), (std::vector<int>{1, 1, 1, 1}));
}

// No match is made first. With one layer left, a hit on a part clears the group at once, whereas a
// part with three layers ignores such a hit.
TEST(Watermelon, AHitThatEmptiesAnyPartClearsAllFour) {
    Board board(WithTopLeft("w1", "w1", "W1", "w1"));
    ASSERT_TRUE(board.opened());
    Melon melon = MelonOf(board);
    board.Hit(1, 4);
    EXPECT_TRUE(melon.origin->isOnClearingProcess);
    for (Tile* part : melon.parts)
        EXPECT_TRUE(part->isOnClearingProcess);
    ASSERT_TRUE(board->RunUntilRest(20.f));
    for (int c = 0; c < 2; ++c) {
        for (int r = 3; r < 5; ++r) {
            // The cells may have been refilled by the time the board rests, so an empty cell is
            // accepted and a piece found there only has to be something other than sugar.
            if (Tile* piece = board.At(c, r)) {
                EXPECT_NE(piece->Type(), TileType::sugar);
            }
        }
    }
}

// --- colour sugar ------------------------------------------------------------------------------

TEST(ColourSugar, EachColourCountsOnceAndOnlyColoursItHas) {
    Board board(WithTopLeft("C5", "G", "G", "R"));
    ASSERT_TRUE(board.opened());
    Tile* sugar = board.At(0, 4);
    ASSERT_NE(sugar->sugar_scr, nullptr);
    EXPECT_EQ(sugar->sugar_scr->SegmentCount(), 5);
    EXPECT_TRUE(sugar->sugar_scr->LitColors().empty());

    struct Step {
        const char* color;  // nullptr: a plain hit, which brings no colour
        int left;
    };
    // The count starts at 5. Red lowers it to 4, and red again, a hit without colour, purple and
    // honey leave it there; green is new and one of the sugar's colours, so it ends at 3.
    const std::vector<Step> steps = {
        {"red", 4}, {"red", 4}, {nullptr, 4}, {"purple", 4}, {"honey", 4}, {"green", 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.color ? step.color : "hit");
        if (step.color) {
            board.ClearBeside(0, 4, step.color);
        } else {
            board.Hit(0, 4);
        }
        EXPECT_EQ(sugar->tileData.data, step.left);
        EXPECT_FALSE(sugar->isOnClearingProcess);
    }
    EXPECT_EQ(sugar->sugar_scr->LitColors(), (std::vector<std::string>{"red", "green"}));
}

// Four colours leave one segment dark and the board idle. Blue lights the fifth, which clears the
// sugar and starts the sweep in the same call, before any time passes.
TEST(ColourSugar, TheLastSegmentClearsItAndSweepsTheBoardOnce) {
    Board board(WithTopLeft("C5", "G", "G", "R"));
    ASSERT_TRUE(board.opened());
    TileSpawner* factory = board.map()->tileSpawner;
    Tile* sugar = board.At(0, 4);
    for (const char* color : {"red", "orange", "yellow", "green"})
        board.ClearBeside(0, 4, color);
    ASSERT_EQ(board.busy(), 0);
    board.ClearBeside(0, 4, "blue");

    EXPECT_TRUE(sugar->isOnClearingProcess);
    EXPECT_EQ(sugar->sugar_scr, nullptr) << "the indicator goes with the sugar";
    EXPECT_TRUE(factory->isProcessMagicBoom);
    EXPECT_FALSE(factory->magicxmagic) << "cleared again as the sweep starts";
    EXPECT_EQ(board.busy(), 1);
    EXPECT_EQ(Live(board, sugar_effects::kRing), 1);

    // The sweep spins every plain piece for 0.5 s and then clears it.
    board->Wait(0.45f);
    // A plain piece in the middle stands for the rest: 0.45 s into the sweep it is still spinning,
    // and the next wait takes the time to 0.55 s, past the 0.5 s mark.
    EXPECT_FALSE(board.At(2, 2)->isOnClearingProcess);
    board->Wait(0.1f);
    int clearing = 0;
    for (Grid* grid : board.map()->gridList)
        if (grid->tile && grid->tile->isOnClearingProcess) ++clearing;
    // The board has 25 cells and one was the sugar's, so 20 clearing pieces mean that nearly the
    // whole board went together.
    EXPECT_GE(clearing, 20);
    EXPECT_EQ(board.busy(), 0);
    EXPECT_FALSE(factory->isProcessMagicBoom);
    board->Wait(0.5f);
    EXPECT_EQ(Live(board, sugar_effects::kRing), 0) << "the ring lasts a second";
    EXPECT_TRUE(board->RunUntilRest(30.f));
}

// Both sugars are brought to four lit colours first, so that one blue each finishes them, the
// second 0.2 s into the first one's sweep.
TEST(ColourSugar, ASecondFinishingDuringTheSweepIsOnlyCleared) {
    Board board({"C5 G R Y C5", "G R Y B G", "R Y B G R", "Y B G R Y", "B R B G Y"});
    ASSERT_TRUE(board.opened());
    TileSpawner* factory = board.map()->tileSpawner;
    Tile* first = board.At(0, 4);
    Tile* second = board.At(4, 4);
    for (const char* color : {"red", "orange", "yellow", "green"}) {
        board.ClearBeside(0, 4, color);
        board.ClearBeside(4, 4, color);
    }
    board.ClearBeside(0, 4, "blue");
    ASSERT_EQ(board.busy(), 1);
    board->Wait(0.2f);
    board.ClearBeside(4, 4, "blue");
    EXPECT_TRUE(first->isOnClearingProcess);
    EXPECT_TRUE(second->isOnClearingProcess);
    EXPECT_EQ(board.busy(), 1) << "one sweep at a time";
    EXPECT_EQ(Live(board, sugar_effects::kRing), 1);
    board->Wait(0.35f);
    // The time is now 0.55 s after the first sweep began. A sweep started by the second sugar at
    // 0.2 s would run until 0.7 s and still be busy here.
    EXPECT_EQ(board.busy(), 0);
    EXPECT_FALSE(factory->isProcessMagicBoom);
}

// A sugar with a count of 5 gets an indicator, but one with 4 has none, so sugar_scr can be null
// on a living colour sugar and must be checked before use.
TEST(ColourSugar, ACountThatFitsNoIndicatorShowsNoSegments) {
    Board board(WithTopLeft("C4", "G", "G", "R"));
    ASSERT_TRUE(board.opened());
    EXPECT_EQ(board.At(0, 4)->sugar_scr, nullptr);
}

}  // namespace
