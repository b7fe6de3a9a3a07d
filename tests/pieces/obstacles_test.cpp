// Obstacles on tiny boards, on the virtual clock: muffin layers, the cow's smile and rest, the
// fountain's stages and spray, yogurt spreading one piece a turn, and the coconut's upgrade.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/piece_board.h"
#include "pieces/tile.h"
#include "pieces/tile_hooks.h"

using piecetest::Piece;
using piecetest::PieceBoard;
using Type = TileData::TileType;
using Color = TileData::TileColor;
using Layer = GridData::GridDynamicType;

namespace {

int CowSounds(PieceBoard& b) {
    const auto& shots = b.audio().OneShots();
    return static_cast<int>(std::count_if(shots.begin(), shots.end(),
                                          [](const auto& shot) { return shot.clip == "cow"; }));
}

// Clears the plain piece on a cell the way a match does: its layer and its neighbours feel it.
void ClearAt(PieceBoard& b, int column, int row) {
    b.At(column, row)->Damage(true);
}

std::string PictureOf(const Tile* tile) {
    return tile && tile->mainRender ? tile->mainRender->picture : std::string();
}

}  // namespace

// --- muffin ------------------------------------------------------------------------------------

TEST(Muffin, LosesALayerPerEventShowingItsStageAndLeavesWithTheLast) {
    PieceBoard b({"R."});
    Tile* muffin = b.Place(1, 0, Piece("muffin", "red", 3));
    b.tileSpawner->SetTileMainRender(muffin, "");
    EXPECT_EQ(PictureOf(muffin), "obstacle_muffin_3");

    ClearAt(b, 0, 0);  // a neighbour's clear
    EXPECT_EQ(muffin->tileData.data, 2);
    EXPECT_EQ(PictureOf(muffin), "obstacle_muffin_2");
    b.At(1, 0)->Damage(true);  // a hit
    EXPECT_EQ(muffin->tileData.data, 1);
    EXPECT_EQ(PictureOf(muffin), "obstacle_muffin_1");
    EXPECT_FALSE(muffin->isOnClearingProcess);

    b.At(1, 0)->Damage(true);
    EXPECT_TRUE(muffin->isOnClearingProcess);
    b.Run(0.21f);
    EXPECT_LT(muffin->node().localScale.x, 0.05f);  // gone from sight in 0.2 s
    EXPECT_EQ(b.PieceAt(1, 0), muffin);             // but it leaves with the 0.3 s clear
    b.Run(0.1f);
    EXPECT_EQ(b.PieceAt(1, 0), nullptr);
}

// --- cow ---------------------------------------------------------------------------------------

TEST(Cow, SmilesAndMoosAtEveryEventAndRestsASecondAfterTheLast) {
    PieceBoard b({"R.R"});
    Tile* cow = b.Place(1, 0, Piece("cow"));
    b.tileSpawner->SetTileEnhanceRender(cow);
    b.Frame();
    EXPECT_EQ(Cow::CurrentAnimation(cow), "idle");

    ClearAt(b, 0, 0);
    EXPECT_EQ(Cow::CurrentAnimation(cow), "smile");
    EXPECT_EQ(CowSounds(b), 1);
    b.Run(0.5f);
    ClearAt(b, 2, 0);
    EXPECT_EQ(CowSounds(b), 2);
    b.Run(0.7f);  // 1.2 s after the first, 0.7 s after the last
    EXPECT_EQ(Cow::CurrentAnimation(cow), "smile");
    b.Run(0.35f);
    EXPECT_EQ(Cow::CurrentAnimation(cow), "idle");
    // The cow never leaves and never wears down.
    EXPECT_EQ(b.PieceAt(1, 0), cow);
    EXPECT_FALSE(cow->isOnClearingProcess);
}

TEST(Cow, WithoutItsAnimationStillCountsAndDoesNotFail) {
    PieceBoard b({"R."});
    Tile* cow = b.Place(1, 0, Piece("cow"));  // no character under its overlay
    ClearAt(b, 0, 0);
    EXPECT_EQ(CowSounds(b), 1);
    EXPECT_EQ(Cow::CurrentAnimation(cow), "");
    b.Run(1.1f);
    EXPECT_EQ(b.PieceAt(1, 0), cow);
}

// --- fountain ----------------------------------------------------------------------------------

class FountainTest : public ::testing::Test {
  protected:
    // A red fountain in the middle of the bottom row, blue pieces everywhere else.
    FountainTest() : b({"BBBBB", "BBBBB", "BB.BB"}) {
        fountain = b.Place(2, 0, Piece("fountain", "red", 1));
        Fountain::gridTransformList.clear();
    }
    void Reach() { fountain->Damage(""); }
    int Reds() const {
        int n = 0;
        for (Grid* grid : b.map->gridList)
            n += grid->tile && grid->tile->Type() == Type::match_object &&
                 grid->tile->Color() == Color::red;
        return n;
    }
    PieceBoard b;
    Tile* fountain = nullptr;
};

TEST_F(FountainTest, RisesAStagePerEventAndIgnoresEventsWhileChanging) {
    Reach();
    EXPECT_EQ(fountain->tileData.data, 2);
    EXPECT_TRUE(fountain->isTransforming);
    // A neighbour's clear in the same moment is ignored.
    ClearAt(b, 2, 1);
    EXPECT_EQ(fountain->tileData.data, 2);
    b.Run(0.38f);
    EXPECT_TRUE(fountain->isTransforming);
    b.Run(0.05f);
    EXPECT_FALSE(fountain->isTransforming);
    EXPECT_EQ(PictureOf(fountain), "obstacle_fountain_red_2");
    Reach();  // while the last bounce is still on
    EXPECT_EQ(fountain->tileData.data, 3);
    EXPECT_EQ(b.flow->gameInterceptorCount, 0);
    b.Run(0.75f);
    EXPECT_NEAR(fountain->node().localScale.x, 1.f, 1e-4);
}

TEST_F(FountainTest, AtItsLastStageSpraysOnceHoldingTheFlowForItsWholeLength) {
    fountain->tileData.data = 3;
    const int scoreBefore = Contance::SCORE;
    std::vector<Tile*> before;
    for (Grid* grid : b.map->gridList)
        before.push_back(grid->tile);

    Reach();
    Reach();  // reached twice in the same cascade: the second falls in the spray
    EXPECT_EQ(fountain->tileData.data, 1);
    EXPECT_EQ(b.flow->gameInterceptorCount, 1);
    b.Run(0.38f);
    EXPECT_EQ(Reds(), 0);  // the spray starts 0.4 s in
    b.Run(0.05f);
    ASSERT_EQ(Fountain::gridTransformList.size(), 3u);
    EXPECT_EQ(Reds(), 3);
    for (Grid* cell : Fountain::gridTransformList) {
        ASSERT_NE(cell->tile, nullptr);
        EXPECT_EQ(PictureOf(cell->tile), "piece_red");    // a plain red piece to look at
        EXPECT_LT(cell->tile->node().localScale.x, 1.f);  // still growing on its way
        // Leaves trail behind it while it flies.
        ASSERT_NE(cell->tile->leavesEffect, nullptr);
        ASSERT_NE(cell->tile->leavesEffect->particles, nullptr);
        EXPECT_TRUE(cell->tile->leavesEffect->particles->emitting);
    }
    b.Run(0.9f);  // 1.33 s
    EXPECT_EQ(b.flow->gameInterceptorCount, 1);
    EXPECT_TRUE(fountain->isTransforming);
    b.Run(0.1f);  // 1.43 s
    EXPECT_EQ(b.flow->gameInterceptorCount, 0);
    EXPECT_FALSE(fountain->isTransforming);
    EXPECT_EQ(Reds(), 3);
    for (Grid* cell : Fountain::gridTransformList) {
        EXPECT_NEAR(cell->tile->node().localScale.x, 1.f, 1e-4);
        EXPECT_NEAR(cell->tile->node().localPosition.x, 0.f, 1e-4);
    }
    // The pieces that made way went back to the pool without a clear or points.
    int replaced = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == b.map->gridList[i]->tile || !before[i]) continue;
        ++replaced;
        EXPECT_EQ(before[i]->grid, nullptr);
        EXPECT_FALSE(before[i]->isOnClearingProcess);
    }
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(Contance::SCORE, scoreBefore);
    EXPECT_EQ(fountain->tileData.data, 1);
}

TEST(FountainSpray, HoneyTurnsLayersToHoneyAndLeavesThePiecesAlone) {
    PieceBoard b({"BBB", "B.B"});
    b.gridSpawner->dynamicSpriteGrid = {"c1", "c2", "c3", "honey", "i1", "i2", "i3"};
    Tile* fountain = b.Place(1, 0, Piece("fountain", "honey", 3));
    std::vector<Tile*> pieces;
    for (Grid* grid : b.map->gridList) {
        if (grid->tile == fountain) continue;
        grid->gridData.gridDynamicType = Layer::CRACKER_GRID;
        grid->gridData.gridDynamicData = 2;
        pieces.push_back(grid->tile);
    }
    fountain->Damage("");
    b.Run(0.45f);
    ASSERT_EQ(Fountain::gridTransformList.size(), 3u);
    int honey = 0;
    for (Grid* grid : b.map->gridList) {
        if (grid->tile == fountain) continue;
        if (grid->gridData.gridDynamicType == Layer::HONEY_GRID) {
            ++honey;
            EXPECT_EQ(grid->gridData.gridDynamicData, 2);  // the count is left as it was
            EXPECT_EQ(grid->dynamicRender->picture, "honey");
        }
    }
    EXPECT_EQ(honey, 3);
    b.Run(0.6f);  // the honey has settled on its cell
    for (Grid* cell : Fountain::gridTransformList)
        EXPECT_NEAR(cell->DynamicRenderNode()->localPosition.y, 0.f, 1e-4);
    size_t k = 0;
    for (Grid* grid : b.map->gridList) {
        if (grid->tile == fountain) continue;
        EXPECT_EQ(grid->tile, pieces[k++]);
    }
}

TEST(FountainSpray, WithNothingToSprayStillPlaysAndHoldsTheFlow) {
    PieceBoard b({"#.#"});
    Tile* fountain = b.Place(1, 0, Piece("fountain", "green", 3));
    fountain->Damage("");
    b.Run(0.45f);
    EXPECT_TRUE(Fountain::gridTransformList.empty());
    EXPECT_EQ(b.flow->gameInterceptorCount, 1);
    b.Run(1.0f);
    EXPECT_EQ(b.flow->gameInterceptorCount, 0);
    EXPECT_EQ(fountain->tileData.data, 1);
}

// --- yogurt ------------------------------------------------------------------------------------

class YogurtTest : public ::testing::Test {
  protected:
    // The turn-ended pass of a swap's phase, then the turn's end.
    void EndTurn() {
        b.map->isProcessing = true;
        b.map->canRunFinishTurn = true;
        b.map->FinishProcessingPhase(true);
        b.Run(0.15f);
        b.map->FinishProcessingPhase(true);
    }
    int Yogurts() const {
        int n = 0;
        for (Grid* grid : b.map->gridList)
            n += grid->tile && grid->tile->Type() == Type::yogurt;
        return n;
    }
    PieceBoard b{{"RGBY", "R..O", "RPGB"}};
};

TEST_F(YogurtTest, TwoCupsConvertOnePieceATurnTheFirstInBoardOrder) {
    b.Place(1, 1, Piece("yogurt_cup"));
    b.Place(2, 1, Piece("yogurt_cup"));
    Tile* first = b.PieceAt(1, 2);  // above the first cup: the first neighbour it looks at
    EndTurn();
    EXPECT_EQ(first->Type(), Type::yogurt);
    EXPECT_EQ(first->tileData.tileColor, Color::blue);
    EXPECT_EQ(Yogurts(), 1);
    EXPECT_FALSE(Yogurt::convertedThisTurn);  // the turn is over

    EndTurn();
    EXPECT_EQ(Yogurts(), 2);
    EXPECT_EQ(b.PieceAt(1, 0)->Type(), Type::yogurt);  // the first cup's next neighbour
}

TEST_F(YogurtTest, TheConvertedPieceTakesTheYogurtsLookAfterATenth) {
    b.Place(1, 1, Piece("yogurt_cup"));
    Tile* piece = b.PieceAt(1, 2);
    b.map->isProcessing = true;
    b.map->canRunFinishTurn = true;
    b.map->FinishProcessingPhase(true);
    EXPECT_TRUE(piece->isTransforming);
    EXPECT_TRUE(piece->isColored);  // the flags change with the look
    b.Run(0.11f);
    EXPECT_FALSE(piece->isTransforming);
    EXPECT_FALSE(piece->isColored);
    EXPECT_FALSE(piece->isSwappable);
    EXPECT_TRUE(piece->isSensitive);
    EXPECT_EQ(PictureOf(piece), "obstacle_yogurt");
    b.Run(0.2f);
    EXPECT_NEAR(piece->node().localScale.x, 1.f, 1e-4);
}

TEST_F(YogurtTest, AHitCupSpoilsTheTurnsSpread) {
    b.Place(1, 1, Piece("yogurt_cup"));
    b.At(1, 1)->Damage(true);
    EXPECT_TRUE(Yogurt::convertedThisTurn);
    EndTurn();
    EXPECT_EQ(Yogurts(), 0);
    EndTurn();  // the next turn spreads again
    EXPECT_EQ(Yogurts(), 1);
}

TEST_F(YogurtTest, CagedFrozenAndSpecialPiecesAreNeverConverted) {
    b.Place(1, 1, Piece("yogurt_cup"));
    b.Remove(1, 2);
    b.Place(1, 2, Piece("match_object", "red", 0, "ice_cage"));
    b.Remove(1, 0);
    b.Place(1, 0, Piece("match_object", "red", 0, "ice_block"));
    b.Remove(0, 1);
    b.Place(0, 1, Piece("row_breaker", "red"));
    b.Place(2, 1, Piece("muffin", "red", 2));
    EndTurn();
    EXPECT_EQ(Yogurts(), 0);
}

TEST_F(YogurtTest, AYogurtGoesWithTheFirstClearBesideItAndSpoilsTheSpread) {
    Tile* yogurt = b.Place(1, 1, Piece("yogurt"));
    ClearAt(b, 1, 2);
    EXPECT_TRUE(yogurt->isOnClearingProcess);
    EXPECT_TRUE(Yogurt::convertedThisTurn);
    b.Run(0.24f);
    EXPECT_EQ(b.PieceAt(1, 1), yogurt);
    b.Run(0.02f);
    EXPECT_EQ(b.PieceAt(1, 1), nullptr);
}

// --- coconut -----------------------------------------------------------------------------------

TEST(Coconut, UpgradeFadesIntoTheSecondStage) {
    PieceBoard b({"."});
    Tile* coconut = b.Place(0, 0, Piece("coconut_1", "blue"));
    coconut->OnUpgrade();
    EXPECT_TRUE(coconut->isTransforming);
    b.Run(0.19f);
    EXPECT_EQ(coconut->Type(), Type::coconut_1);
    b.Run(0.03f);
    EXPECT_EQ(coconut->Type(), Type::coconut_2);
    EXPECT_EQ(coconut->tileData.data, 0);
    EXPECT_TRUE(coconut->isTransforming);  // fading back in
    EXPECT_EQ(PictureOf(coconut), "obstacle_coconut_2");
    b.Run(0.11f);
    EXPECT_FALSE(coconut->isTransforming);
    EXPECT_NEAR(coconut->MainNode()->sprite->color.a, 1.f, 1e-4);
    EXPECT_TRUE(coconut->isHit);
}
