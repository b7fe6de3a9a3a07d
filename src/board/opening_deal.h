#pragma once
// The opening deal worked out on paper. Re-dealing a board of random colours until it has no
// ready-made match and at least one move can take many rounds, and each round used to park
// every re-dealt piece in its pool and take a fresh one out. Here the rounds only re-type the
// pieces that stand on the cells (which is all the move checkers look at) and follow, as
// numbers, which piece would go where; once the board is accepted each piece is moved,
// made or destroyed once, ending exactly as the round-by-round deal leaves it: the same pieces
// on the same cells and in the same pools, in the same order and state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/grid.h"
#include "board/level_records.h"
#include "board/tile_data.h"

class MapController;
class PoolingManager;
class Tile;
class TileSpawner;

class OpeningDeal {
  public:
    // One cell to re-deal each round, in the order of the level's list.
    struct Entry {
        Grid* grid = nullptr;
        const P_Object* object = nullptr;
    };

    OpeningDeal(TileSpawner& spawner, PoolingManager* pool, MapController* map);

    // Whether the deal of these cells can be worked out on paper. It cannot when a piece
    // could come out of the deal unlike any the pools hold (a colour word that names no piece
    // colour, a missing colour template) or a cell is listed twice; the deal then runs piece
    // by piece.
    bool Prepare(const std::vector<Entry>& entries);

    // Asks the move checkers whether the board must be dealt again (as the spawner does).
    bool Check();
    // One listed cell's turn in a round: it draws its colour. A round takes them in order.
    void Redeal(size_t index);
    // Puts the real pieces where the rounds dealt them.
    void Finish();

  private:
    static constexpr int kGenericList = 6;  // after the six colour lists
    static constexpr int kListCount = 7;

    enum class Where : uint8_t { Cell, Pool, Gone };

    struct Token {
        Tile* piece = nullptr;  // nullptr: made by the deal, not yet copied from its template
        TileData::TileColor madeColor = TileData::TileColor::blue;
        TileData::TileColor color = TileData::TileColor::blue;  // what its pool is chosen by
        Where where = Where::Cell;
        int cell = -1;            // while on a cell
        uint32_t parks = 0;       // stays in a pool during the deal
        uint64_t lastPark = 0;    // when it last went into a pool
        int placement = -1;       // the entry that last dealt it, -1 for none
        std::string placedColor;  // the colour word that entry drew
        bool caged = false;       // a cage's picture was put on its overlay
    };

    // The state a piece's type sets, kept to give a standing piece back its own after the
    // rounds used it to show the deal.
    struct TypeState {
        TileData data;
        bool isColored = false, isDroppable = false, isSwappable = false, isHit = false;
        bool isDestroyable = false, isSensitive = false, isSpecialActivable = false;
        uint64_t moveAction = 0;
        bool isOnClearingProcess = false, isTransforming = false;
        Tile* combinedTarget = nullptr;
    };

    struct Cell {
        Grid* grid = nullptr;
        const P_Object* object = nullptr;
        Tile* standing = nullptr;  // the piece on the cell when the deal began
        TypeState standingState;
        int token = -1;
        bool byColour = false;  // re-dealt by swapping pieces rather than in place
        // What a piece dealt here in each colour looks like to the checkers, found once.
        std::array<std::optional<TypeState>, 6> dealt;
    };

    static TypeState Save(const Tile& tile);
    static void Restore(Tile& tile, const TypeState& state);
    int ListOf(TileData::TileColor color) const;
    size_t Capacity(int list) const;
    int TokenOf(Tile* tile, TileData::TileColor color, Where where);
    void Park(int token);
    int Take(TileData::TileColor color);
    // Gives a piece the data, pictures and overlay of the entry that last dealt it, and puts
    // it on that entry's cell when it ends the deal there.
    void Type(Tile& tile, const Token& token, bool onCell);
    void ApplyParkedState(Tile& tile, const Token& token);

    TileSpawner& spawner_;
    PoolingManager* pool_;
    MapController* map_;
    std::vector<Cell> cells_;
    std::vector<Token> tokens_;
    std::vector<int> lists_[kListCount];
    uint64_t clock_ = 0;
    bool hintByDeal_ = false;  // the hint was found on the board the rounds dealt
    P_Object resolved_;        // the entry with its drawn colour, reused
};
