// Damage, clears and transformations of pieces on small boards, on the virtual clock: hit
// counts, chestnuts, cages and ice blocks, clearing once, the coconut's second stage, a bee's
// honey, the ice cube's reaction and the return to the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "board/piece_board.h"
#include "pieces/tile.h"

using piecetest::Piece;
using piecetest::PieceBoard;
using Type = TileData::TileType;
using Color = TileData::TileColor;
using Modifier = TileData::TileModifierType;
using Mode = ManagerGame::GameMode;

namespace {

// Searches the general list and the lists by colour and for candy, since a returned piece may end
// up in a different one depending on its kind.
bool Parked(const PieceBoard& b, const Tile* piece) {
    for (const auto* list :
         {&b.pooling->tileList, &b.pooling->tileRedList, &b.pooling->tileBlueList,
          &b.pooling->tileGreenList, &b.pooling->tileCandyList}) {
        if (std::count(list->begin(), list->end(), piece) > 0) return true;
    }
    return false;
}

// Adds up the two lists where a plain red piece may be parked, so a piece returned twice gives 2
// even if each return went to a different list.
int TimesParked(const PieceBoard& b, const Tile* piece) {
    int n = 0;
    for (const auto* list : {&b.pooling->tileList, &b.pooling->tileRedList}) {
        n += static_cast<int>(std::count(list->begin(), list->end(), piece));
    }
    return n;
}

}  // namespace

// A count of 0 and a count of 1 both mean that the first hit clears. With 3, two hits return false
// and only wear the piece down, and the third returns true and starts the clear.
TEST(TileDamage, HitCountsWearAPieceDown) {
    struct Case {
        int data;
        int hitsToClear;
    };
    for (const Case& c : std::vector<Case>{{0, 1}, {1, 1}, {3, 3}}) {
        PieceBoard b({"R"});
        Tile* piece = b.PieceAt(0, 0);
        piece->SetData(c.data);
        for (int hit = 1; hit < c.hitsToClear; ++hit) {
            EXPECT_FALSE(piece->Damage("")) << c.data << " hit " << hit;
            EXPECT_FALSE(piece->isOnClearingProcess);
        }
        EXPECT_TRUE(piece->Damage("")) << c.data;
        EXPECT_TRUE(piece->isOnClearingProcess);
    }
}

// A clear scores 15 at once, but the piece keeps its cell until the shrinking ends. The second
// call must add nothing: the score would otherwise be 30 and the piece could enter the pool twice.
TEST(TileDamage, ClearLeavesAfterItsDelayAndGoesBackToThePoolOnce) {
    PieceBoard b({"R"});
    Tile* piece = b.PieceAt(0, 0);
    piece->Clear();
    piece->Clear();  // ignored while clearing
    EXPECT_EQ(Contance::SCORE, 15);
    b.Run(0.28f);
    EXPECT_EQ(b.PieceAt(0, 0), piece);  // shrinking for 0.3 s
    EXPECT_LT(piece->node().localScale.x, 0.2f);
    b.Run(0.03f);
    EXPECT_EQ(b.PieceAt(0, 0), nullptr);
    EXPECT_EQ(piece->grid, nullptr);
    // The flag has to be reset on the way to the pool, because Clear ignores a piece that is
    // already marked as clearing and a reused one could then never leave.
    EXPECT_FALSE(piece->isOnClearingProcess);
    EXPECT_EQ(TimesParked(b, piece), 1);
    // A tween still running would go on changing the scale of a piece that is parked or already in
    // use again.
    EXPECT_FALSE(b.engine.tweens().IsTweening(piece->node()));
    // The game flow heard of it and will let the pieces above fall.
    EXPECT_TRUE(b.map->isProcessing);
    EXPECT_TRUE(b.flow->dropFlag);
    // Waits well beyond the clear's 0.3 s, so that a late second return or a second score would
    // show.
    b.Run(0.5f);
    EXPECT_EQ(TimesParked(b, piece), 1);
    EXPECT_EQ(Contance::SCORE, 15);
}

// Each piece is checked on both sides of its delay: 0.02 s before it the piece is still in its
// cell, and 0.01 s after it the cell is empty. For 0.15 s that means looking at 0.13 s and 0.16 s.
TEST(TileDamage, ClearTimesByType) {
    struct Case {
        P_Object object;
        float delay;
    };
    const std::vector<Case> cases = {
        {Piece("candy", "red"), 0.3f},
        {Piece("hatde"), 0.3f},
        {Piece("bee"), 0.3f},
        {Piece("ice_cube"), 0.15f},
        {Piece("coconut_2"), 0.3f},
        {Piece("row_breaker", "red"), 0.3f},
        {Piece("x_breaker", "red"), 0.15f},
        {Piece("magnet", "red"), 0.3f},
        {Piece("cow"), 0.15f},
        {Piece("yogurt_cup"), 0.15f},
    };
    for (const Case& c : cases) {
        PieceBoard b({"."});
        Tile* piece = b.Place(0, 0, c.object);
        piece->Clear();
        b.Run(c.delay - 0.02f);
        EXPECT_EQ(b.PieceAt(0, 0), piece) << c.object.type_Object;
        b.Run(0.03f);
        EXPECT_EQ(b.PieceAt(0, 0), nullptr) << c.object.type_Object;
        EXPECT_TRUE(Parked(b, piece)) << c.object.type_Object;
    }
}

// With combinedTarget set, the piece travels towards the target instead of shrinking in its own
// cell. At 0.12 s it is clearly between the two cells, and by 0.26 s it is gone, sooner than the
// 0.3 s of an ordinary clear. The target itself is not touched.
TEST(TileDamage, PieceMergingIntoASpecialFliesToItFirst) {
    PieceBoard b({"RR"});
    Tile* piece = b.PieceAt(0, 0);
    Tile* target = b.PieceAt(1, 0);
    piece->combinedTarget = target;
    piece->Clear();
    b.Run(0.12f);
    const float x = piece->node().WorldPosition().x;
    EXPECT_GT(x, b.At(0, 0)->node().WorldPosition().x + 0.2f);
    EXPECT_LT(x, target->node().WorldPosition().x - 0.2f);
    b.Run(0.14f);
    EXPECT_EQ(b.PieceAt(0, 0), nullptr);
    EXPECT_EQ(b.PieceAt(1, 0), target);
}

// For a chestnut, Damage returns false although the clear has started, so the result cannot be
// used to tell whether the piece is leaving; isOnClearingProcess can. The muffin stands between
// the two chestnuts and would lose a layer if either of them reported its clear.
TEST(TileDamage, ChestnutClearsOnAHitButTheCellFeelsNothing) {
    PieceBoard b({"..."});
    Tile* chestnut = b.Place(0, 0, Piece("hatde"));
    Tile* muffin = b.Place(1, 0, Piece("muffin", "red", 2));
    Tile* other = b.Place(2, 0, Piece("hatde"));
    Grid* cell = b.At(0, 0);
    cell->gridData.gridDynamicType = GridData::GridDynamicType::HONEY_GRID;

    // A hit clears it, but reports no clear: the cell's layer and the neighbours are left alone.
    EXPECT_FALSE(other->Damage(""));
    EXPECT_TRUE(other->isOnClearingProcess);
    cell->Damage(true);
    EXPECT_TRUE(chestnut->isOnClearingProcess);
    EXPECT_FALSE(cell->isChangedLastTurn);
    b.Run(0.31f);
    EXPECT_EQ(b.PieceAt(0, 0), nullptr);
    EXPECT_EQ(b.PieceAt(2, 0), nullptr);
    EXPECT_EQ(cell->gridData.gridDynamicType, GridData::GridDynamicType::HONEY_GRID);
    EXPECT_EQ(muffin->tileData.data, 2);
    // Both chestnuts still score, 15 each.
    EXPECT_EQ(Contance::SCORE, 30);
}

// The cage takes the whole hit. The piece keeps its count of 2, the ice below keeps its 2 layers,
// and the cell reports no change.
TEST(TileDamage, CageBreaksOnAHitAndThePieceStays) {
    PieceBoard b({"."});
    Tile* piece = b.Place(0, 0, Piece("match_object", "red", 2, "ice_cage"));
    Grid* cell = b.At(0, 0);
    cell->gridData.gridDynamicType = GridData::GridDynamicType::ICE_GRID;
    cell->gridData.gridDynamicData = 2;
    ASSERT_FALSE(piece->isDroppable);

    EXPECT_FALSE(cell->Damage(true));
    EXPECT_TRUE(piece->isTransforming);
    // The modifier is removed a little after the hit, not inside Damage, so the flags are read
    // only after two frames have passed.
    b.Frame();
    b.Frame();
    EXPECT_EQ(b.PieceAt(0, 0), piece);
    EXPECT_EQ(piece->tileData.tileModifierType, Modifier::none);
    EXPECT_EQ(piece->tileData.data, 2);
    EXPECT_FALSE(piece->isTransforming);
    EXPECT_TRUE(piece->isDroppable);
    EXPECT_TRUE(piece->isSwappable);
    EXPECT_FALSE(piece->isOnClearingProcess);
    // The layer under the cage is untouched.
    EXPECT_EQ(cell->gridData.gridDynamicData, 2);
    EXPECT_FALSE(cell->isChangedLastTurn);
}

// Runs the same checks for a direct hit and for a clear in the next cell. Both must remove the
// block's visual from the overlay and make the piece matchable and coloured again, without
// clearing it.
TEST(TileDamage, IceBlockBreaksOnAHitOrANeighboursClear) {
    for (bool byNeighbour : {false, true}) {
        PieceBoard b({"R."});
        Tile* frozen = b.Place(1, 0, Piece("match_object", "blue", 0, "ice_block"));
        b.tileSpawner->SetTileEnhanceRender(frozen);
        tb::Node* overlay = frozen->EnhanceNode();
        ASSERT_EQ(overlay->ChildCount(), 1u);
        if (byNeighbour) {
            b.At(0, 0)->Damage(true);  // clears the red piece next to it
        } else {
            b.At(1, 0)->Damage(true);
        }
        b.Frame();
        b.Frame();
        EXPECT_EQ(b.PieceAt(1, 0), frozen) << byNeighbour;
        EXPECT_EQ(frozen->tileData.tileModifierType, Modifier::none) << byNeighbour;
        EXPECT_TRUE(frozen->isHit) << byNeighbour;
        EXPECT_TRUE(frozen->isColored) << byNeighbour;
        EXPECT_EQ(overlay->ChildCount(), 0u) << byNeighbour;
        EXPECT_FALSE(frozen->isOnClearingProcess) << byNeighbour;
    }
}

// Both hits land before a frame has passed, while the first break is still pending. If the second
// were carried out too, it could remove one more child from the overlay, and the sparkle is there
// to show that.
TEST(TileDamage, TwoHitsInOneFrameBreakTheBlockOnce) {
    PieceBoard b({"."});
    Tile* frozen = b.Place(0, 0, Piece("match_object", "blue", 0, "ice_block"));
    b.tileSpawner->SetTileEnhanceRender(frozen);
    tb::Node* overlay = frozen->EnhanceNode();
    overlay->CreateChild("sparkle");  // another visual on the overlay, after the block
    b.At(0, 0)->Damage(false);
    b.At(0, 0)->Damage(false);
    b.Frame();
    b.Frame();
    ASSERT_EQ(overlay->ChildCount(), 1u);
    EXPECT_EQ(overlay->Child(0)->name(), "sparkle");
    EXPECT_EQ(frozen->tileData.tileModifierType, Modifier::none);
    EXPECT_FALSE(frozen->isTransforming);
}

// This piece would clear on its first hit, so surviving one shows that the cell's damage is
// dropped while isTransforming is set. After 0.21 s the 0.2 s change is over and the flags match
// the new type.
TEST(TileDamage, TransformingPieceIgnoresHitsFromItsCell) {
    PieceBoard b({"R"});
    Tile* piece = b.PieceAt(0, 0);
    piece->TransformInto(TileData(Type::row_breaker, Color::red));
    EXPECT_TRUE(piece->isTransforming);
    EXPECT_FALSE(piece->isSpecialActivable);  // flags change when the transformation ends
    b.At(0, 0)->Damage(true);
    EXPECT_FALSE(piece->isOnClearingProcess);
    b.Run(0.21f);
    EXPECT_FALSE(piece->isTransforming);
    EXPECT_EQ(piece->tileData.tileType, Type::row_breaker);
    EXPECT_TRUE(piece->isSpecialActivable);
}

TEST(TileDamage, TransformationDelayByNewType) {
    struct Case {
        Type type;
        float delay;  // 0: only the descriptor changes
    };
    // The bee is the case without a delay: its descriptor changes in the call and the piece is
    // never marked as transforming.
    for (const Case& c : std::vector<Case>{{Type::match_object, 0.2f},
                                           {Type::x_rainbow, 0.2f},
                                           {Type::yogurt, 0.1f},
                                           {Type::bee, 0.f}}) {
        PieceBoard b({"R"});
        Tile* piece = b.PieceAt(0, 0);
        piece->TransformInto(TileData(c.type, Color::green));
        // The new type can be read at once, even while the piece is still transforming, so the
        // type alone does not tell whether the change is complete.
        EXPECT_EQ(piece->tileData.tileType, c.type);
        EXPECT_EQ(piece->isTransforming, c.delay > 0.f) << static_cast<int>(c.type);
        if (c.delay > 0.f) {
            b.Run(c.delay - 0.02f);
            EXPECT_TRUE(piece->isTransforming) << static_cast<int>(c.type);
        }
        b.Run(0.03f);
        EXPECT_FALSE(piece->isTransforming) << static_cast<int>(c.type);
        if (c.delay == 0.f) {
            // The piece was a coloured red one and no flags are refreshed without a delay, so
            // isColored keeps its value from before the change.
            EXPECT_TRUE(piece->isColored);  // the old flags stay
        }
    }
}

// Here Damage returns true although the piece stays: the hit uses up the count of 1 and turns it
// into the second stage with a count of 0. Each stage scores 15, which makes 30 once the second
// has left.
TEST(TileDamage, FirstStageCoconutBecomesTheSecondInPlace) {
    PieceBoard b({"."});
    Tile* coconut = b.Place(0, 0, Piece("coconut_1", "blue", 1));
    EXPECT_TRUE(coconut->Damage(""));
    EXPECT_EQ(coconut->tileData.tileType, Type::coconut_2);
    EXPECT_EQ(coconut->tileData.data, 0);
    EXPECT_FALSE(coconut->isOnClearingProcess);
    EXPECT_EQ(Contance::SCORE, 15);
    // Half a second is longer than the 0.3 s a clear takes, so a removal wrongly started by the
    // first stage would be seen.
    b.Run(0.5f);
    EXPECT_EQ(b.PieceAt(0, 0), coconut);
    // The second stage leaves on the next clear.
    coconut->Clear();
    b.Run(0.31f);
    EXPECT_EQ(b.PieceAt(0, 0), nullptr);
    EXPECT_EQ(Contance::SCORE, 30);
}

// Honey is written to the cell's descriptor and its picture when the bee has left. The cell's
// layer count of 2 stays as it was in all four modes, as only the type and picture change.
TEST(TileDamage, BeeLeavesHoneyOnlyInOrderAndBossModes) {
    struct Case {
        Mode mode;
        bool honey;
    };
    for (const Case& c : std::vector<Case>{{Mode::ORDER_FULFILLMENT, true},
                                           {Mode::BOSS_BATTLE, true},
                                           {Mode::POPSICLE, false},
                                           {Mode::CLEAR_JUICE, false}}) {
        PieceBoard b({"."});
        b.gridSpawner->dynamicSpriteGrid = {"c1", "c2", "c3", "honey", "i1", "i2", "i3"};
        // The mode is not part of the board object but belongs to ManagerGame, so it is set for
        // each case before the bee is hit.
        ManagerGame::gameMode = c.mode;
        Tile* bee = b.Place(0, 0, Piece("bee"));
        Grid* cell = b.At(0, 0);
        cell->gridData.gridDynamicData = 2;
        EXPECT_TRUE(bee->Damage(""));
        b.Run(0.31f);
        ASSERT_EQ(b.PieceAt(0, 0), nullptr);
        const bool honey = cell->gridData.gridDynamicType == GridData::GridDynamicType::HONEY_GRID;
        EXPECT_EQ(honey, c.honey) << static_cast<int>(c.mode);
        EXPECT_EQ(cell->gridData.gridDynamicData, 2);
        EXPECT_EQ(cell->dynamicRender->picture == "honey", c.honey);
    }
}

// The links between origin and parts are set by hand here, in both directions, because a hit may
// arrive at either end and has to find the other three pieces from there.
TEST(TileDamage, WatermelonGroupGoesAsAWhole) {
    for (bool hitOrigin : {false, true}) {
        PieceBoard b({"..", ".."});
        Tile* origin = b.Place(0, 1, Piece("sugar", "red", 1, "watermelon_O"));
        std::vector<Tile*> parts = {b.Place(1, 1, Piece("sugar", "red", 1, "watermelon_I")),
                                    b.Place(0, 0, Piece("sugar", "red", 1, "watermelon_I")),
                                    b.Place(1, 0, Piece("sugar", "red", 1, "watermelon_I"))};
        origin->watermelon_I = parts;
        for (Tile* part : parts)
            part->watermelon_Org = origin;

        Tile* hit = hitOrigin ? origin : parts[1];
        EXPECT_TRUE(hit->Damage("")) << hitOrigin;
        EXPECT_TRUE(origin->isOnClearingProcess) << hitOrigin;
        for (Tile* part : parts)
            EXPECT_TRUE(part->isOnClearingProcess) << hitOrigin;
        // Every one of the four pieces scores its own 15, so a group gives 60. The same total in
        // both passes also shows that the score starts from zero with each new board.
        EXPECT_EQ(Contance::SCORE, 4 * 15) << hitOrigin;
        b.Run(0.31f);
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r)
                EXPECT_EQ(b.PieceAt(c, r), nullptr) << hitOrigin;
    }
}

// A count of 1 lets a plain piece go on the first hit. The colour sugar takes four hits, returns
// false each time and keeps its cell.
TEST(TileDamage, ColourSugarIsNeverClearedByDamage) {
    PieceBoard b({"."});
    Tile* sugar = b.Place(0, 0, Piece("sugar", "red", 1, "color"));
    for (int hit = 0; hit < 4; ++hit)
        EXPECT_FALSE(sugar->Damage(""));
    EXPECT_FALSE(sugar->isOnClearingProcess);
    EXPECT_EQ(b.PieceAt(0, 0), sugar);
}

// --- neighbours
// --------------------------------------------------------------------------------------

TEST(TileDamage, IceCubeTurnsIntoItsClearedNeighboursCopy) {
    PieceBoard b({"R."});
    Tile* cube = b.Place(1, 0, Piece("ice_cube", "blue", 2));
    b.At(0, 0)->Damage(true);
    EXPECT_TRUE(cube->isTransforming);
    // It bounces while it changes.
    b.Run(0.1f);
    // Halfway through the 0.2 s change the cube has shrunk to about half its size.
    EXPECT_NEAR(cube->node().localScale.x, 0.5f, 0.02f);
    EXPECT_EQ(cube->tileData.tileType, Type::match_object);  // descriptor first
    EXPECT_FALSE(cube->isColored);                           // flags when it is done
    b.Run(0.11f);
    EXPECT_FALSE(cube->isTransforming);
    EXPECT_EQ(cube->tileData.tileType, Type::match_object);
    // The colour comes from the cleared red neighbour and replaces the cube's own blue.
    EXPECT_EQ(cube->tileData.tileColor, Color::red);
    EXPECT_TRUE(cube->isColored);
    EXPECT_TRUE(cube->isHit);
    EXPECT_EQ(b.PieceAt(1, 0), cube);
}

// A cleared special is not copied. The cube stays a cube and loses one from its count instead,
// from 2 to 1.
TEST(TileDamage, IceCubeNextToAClearedSpecialTakesAHit) {
    PieceBoard b({".."});
    b.Place(0, 0, Piece("row_breaker", "red"));
    Tile* cube = b.Place(1, 0, Piece("ice_cube", "blue", 2));
    b.At(0, 0)->Damage(true);
    EXPECT_EQ(cube->tileData.tileType, Type::ice_cube);
    EXPECT_EQ(cube->tileData.data, 1);
    EXPECT_FALSE(cube->isTransforming);
}

// The cleared piece has a muffin beside it, a coconut in the other direction and a second muffin
// on the diagonal. Only the adjacent muffin may drop from 2 to 1, and only when Damage is called
// with true.
TEST(TileDamage, OnlySensitiveNeighboursReactAndOnlyWhenAsked) {
    struct Case {
        bool affectNearby;
        int muffinAfter;
    };
    for (const Case& c : std::vector<Case>{{true, 1}, {false, 2}}) {
        PieceBoard b({"..", ".."});
        b.Place(0, 0, Piece("match_object", "red"));
        Tile* muffin = b.Place(1, 0, Piece("muffin", "red", 2));
        Tile* coconut = b.Place(0, 1, Piece("coconut_2", "red", 1));
        Tile* diagonal = b.Place(1, 1, Piece("muffin", "red", 2));
        b.At(0, 0)->Damage(c.affectNearby);
        EXPECT_EQ(muffin->tileData.data, c.muffinAfter) << c.affectNearby;
        EXPECT_EQ(coconut->tileData.data, 1) << "not sensitive";
        EXPECT_EQ(diagonal->tileData.data, 2) << "not an orthogonal neighbour";
    }
}

// The cup and the yogurt answer with the value of finish, so they report something at the finish
// and nothing on an ordinary turn end. The plain piece answers false both times.
TEST(TileDamage, TurnEndReportsOnlyCupsAndYogurtAtTheFinish) {
    // The plain piece stands beyond a hole, out of the yogurt's reach.
    PieceBoard b({"..#."});
    b.Place(0, 0, Piece("yogurt_cup"));
    b.Place(1, 0, Piece("yogurt"));
    b.Place(3, 0, Piece("match_object", "red"));
    for (bool finish : {true, false}) {
        // OnTurnEnded may change this value, so each pass starts again from zero and passes the
        // same variable through the three cells; it must not come back negative.
        float timeRef = 0.f;
        EXPECT_EQ(b.At(0, 0)->OnTurnEnded(timeRef, finish), finish);
        EXPECT_EQ(b.At(1, 0)->OnTurnEnded(timeRef, finish), finish);
        EXPECT_FALSE(b.At(3, 0)->OnTurnEnded(timeRef, finish));
        EXPECT_GE(timeRef, 0.f);
    }
}
