#pragma once
// One piece on the board. For now it holds how a piece's move onto its cell ends; the piece's
// fields and operations are added to this class by the pieces code.
#include <cstdint>

class Tile {
  public:
    enum class MoveFinishType : int32_t {
        NO_ACTION = 0,
        NO_ACTION_DIAGONAL = 1,
        SWAP = 2,
        BOUNCE = 3,
        GROW = 4,
    };
};
