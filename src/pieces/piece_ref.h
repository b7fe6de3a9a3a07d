#pragma once
// A piece held across a wait (a timer, a routine, a tween callback). By the time the wait ends the
// piece may have been destroyed (a full pool drops it) or parked and handed out again as another
// piece; the handle then reads as gone, so a delayed step never acts on a piece it did not mean.
#include <cstdint>
#include <memory>

#include "board/grid.h"
#include "pieces/tile.h"

class PieceRef {
  public:
    PieceRef() = default;
    explicit PieceRef(Tile* tile)
        : tile_(tile),
          life_(tile ? tile->node().LifeToken() : std::weak_ptr<const void>{}),
          generation_(tile ? tile->poolGeneration : 0) {}

    // The piece, or nullptr once it has been destroyed or has been through the pool.
    Tile* get() const {
        if (!tile_ || life_.expired() || tile_->node().IsDestroyed()) return nullptr;
        if (tile_->poolGeneration != generation_) return nullptr;
        return tile_;
    }

    // The piece while it still stands on `cell` and is not being cleared, else nullptr.
    Tile* OnCell(const Grid* cell) const {
        Tile* piece = get();
        if (!piece || !cell || piece->grid != cell || cell->tile != piece) return nullptr;
        if (piece->isOnClearingProcess) return nullptr;
        return piece;
    }

  private:
    Tile* tile_ = nullptr;
    std::weak_ptr<const void> life_;
    uint32_t generation_ = 0;
};
