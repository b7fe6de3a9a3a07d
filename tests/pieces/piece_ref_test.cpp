// The handle that delayed steps hold a piece by: it reads the piece while it is the same piece,
// and nothing once the piece has been destroyed or has been through the pool, even when the pool
// hands the same object out again.
#include <gtest/gtest.h>

#include "board/pooling_manager.h"
#include "pieces/piece_ref.h"
#include "support/game_fixture.h"

namespace {

LevelSpec Board() {
    LevelSpec spec;
    spec.rows = {"BGOP", "GOPB", "RRGY", "OPRB"};
    return spec;
}

TEST(PieceRef, ReadsThePieceOnlyWhileItIsTheSamePiece) {
    GameFixture game(Board());
    ASSERT_TRUE(game.opened()) << game.error;
    Grid* cell = game->GridAt(1, 1);
    Grid* other = game->GridAt(2, 1);
    Tile* piece = cell->tile;
    ASSERT_NE(piece, nullptr);

    const PieceRef ref(piece);
    EXPECT_EQ(ref.get(), piece);
    EXPECT_EQ(ref.OnCell(cell), piece);
    EXPECT_EQ(ref.OnCell(other), nullptr) << "not where it stands";
    EXPECT_EQ(PieceRef().get(), nullptr);
    EXPECT_EQ(PieceRef(nullptr).OnCell(cell), nullptr);

    piece->isOnClearingProcess = true;
    EXPECT_EQ(ref.get(), piece);
    EXPECT_EQ(ref.OnCell(cell), nullptr) << "on its way out";
    piece->isOnClearingProcess = false;

    // Parked and handed out again: the same object, another piece.
    cell->SetTile(nullptr, false);
    piece->grid = nullptr;
    PoolingManager* pool = PoolingManager::poolingManager;
    ASSERT_NE(pool, nullptr);
    pool->AddTileToPool(piece);
    EXPECT_FALSE(piece->node().IsDestroyed());
    EXPECT_EQ(ref.get(), nullptr);
    Tile* again = nullptr;
    for (int i = 0; i < 100 && again != piece; ++i)
        again = pool->GetTileMatchObjectFromPool(piece->Color());
    ASSERT_EQ(again, piece);
    cell->SetTile(again, true);
    EXPECT_EQ(ref.OnCell(cell), nullptr);
    EXPECT_EQ(PieceRef(again).OnCell(cell), again) << "a new handle reads the new piece";

    // Destroyed: gone at once, and still gone once the node has been freed.
    const PieceRef last(again);
    cell->SetTile(nullptr, false);
    again->node().Destroy();
    EXPECT_EQ(last.get(), nullptr);
    game->Frames(1);
    EXPECT_EQ(last.get(), nullptr);
}

}  // namespace
