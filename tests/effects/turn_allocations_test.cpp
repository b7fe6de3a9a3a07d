// The effects of matching turns draw from pools once warmed up: after scripted turns of each
// kind have been played (a plain line, a striped piece fired, a bomb, a rainbow), the bursts,
// streaks, flashes and glows of such turns, the points rising, and the cleared pieces flying to
// the orders allocate nothing, from the first call to the last spare node handed back.
#define ALLOC_COUNTER_COUNT_ONLY
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../../bench/alloc_counter.h"
#include "board/game_constants.h"
#include "effects/effect_controller.h"
#include "engine/map_controller.h"
#include "modes/character_script.h"
#include "modes/load_mode_game.h"
#include "pieces/tile.h"
#include "support/game_fixture.h"

namespace {

using TileType = TileData::TileType;

// No lines, a good few moves, and orders for every colour that outlast the test.
LevelSpec TurnLevel() {
    LevelSpec spec;
    spec.rows = {"GYBRRPBRB", "RBBPYBGRO", "OBGBBYRGP", "YYROROGBR", "RRPRYGBYP",
                 "PRPBPGGBP", "POROPOYPO", "GOYYBRORG", "YYGBBRGOR"};
    spec.limit = 99;
    std::string goals;
    for (const char* color : {"blue", "green", "orange", "purple", "red", "yellow"}) {
        if (!goals.empty()) goals += ", ";
        goals += std::string(R"({"type": "order", "object_type": "match_object", "color": ")") +
                 color + R"(", "value": 400})";
    }
    spec.extraMembers = {"\"goals\": [" + goals + "]"};
    return spec;
}

// Whether `mover`, put in the cell of `other`, lines up with at least two of its colour there.
bool LinesUpAt(const GameSession& session, const Tile& mover, const Tile& other) {
    const Grid& at = *other.grid;
    const Grid& from = *mover.grid;
    auto run = [&](int dc, int dr) {
        int count = 0;
        for (int c = at.Column() + dc, r = at.Row() + dr;; c += dc, r += dr) {
            const Grid* grid = session.GridAt(c, r);
            if (!grid || grid == &from || !grid->tile || grid->tile->Color() != mover.Color() ||
                grid->tile->Type() != TileType::match_object)
                return count;
            ++count;
        }
    };
    return run(-1, 0) + run(1, 0) >= 2 || run(0, -1) + run(0, 1) >= 2;
}

Grid::Direction DirectionBetween(const Grid& from, const Grid& to) {
    if (to.Column() != from.Column()) return to.Column() > from.Column() ? Grid::RIGHT : Grid::LEFT;
    return to.Row() > from.Row() ? Grid::TOP : Grid::BOTTOM;
}

enum class Turn { PlainLine, StripedPieceFired, Bomb, Rainbow };
const char* NameOf(Turn turn) {
    switch (turn) {
        case Turn::PlainLine:
            return "plain line";
        case Turn::StripedPieceFired:
            return "striped piece fired";
        case Turn::Bomb:
            return "bomb";
        default:
            return "rainbow";
    }
}

// The hinted swap, with the piece that makes the line turned into a row breaker or a bomb of its
// own colour, or the piece that moves into a rainbow; played until the board is at rest. False
// when it could not be played as asked.
bool PlayTurn(GameSession& session, Turn turn) {
    MapController* map = session.map();
    if (!map || !map->helpTile1 || !map->helpTile2) return false;
    Tile* mover = map->helpTile1;
    Tile* other = map->helpTile2;
    if (!mover->grid || !other->grid || mover->Type() != TileType::match_object ||
        other->Type() != TileType::match_object)
        return false;
    if (!LinesUpAt(session, *mover, *other)) std::swap(mover, other);
    if (turn == Turn::StripedPieceFired)
        mover->SetProperties(TileType::row_breaker, mover->Color(), 0);
    if (turn == Turn::Bomb) mover->SetProperties(TileType::bomb_breaker, mover->Color(), 0);
    if (turn == Turn::Rainbow) mover->SetProperties(TileType::rainbow, mover->Color(), 0);
    const Grid& from = *mover->grid;
    const int moves = ManagerGame::MOVE;
    session.Swap(from.Column(), from.Row(), DirectionBetween(from, *other->grid));
    return session.RunUntilRest(30.f) && ManagerGame::MOVE == moves - 1;
}

Tile* PieceAt(GameSession& session, int column, int row) {
    Grid* grid = session.GridAt(column, row);
    return grid ? grid->GetTile() : nullptr;
}

// A cleared piece's burst and its report to the orders, as the clear of a turn makes them.
void Cleared(EffectController& fx, Tile* piece) {
    if (piece) fx.CreateEffectTileColor(piece);
}

// The effects a turn of the kind makes, at the middle of the board, then every frame until they
// have ended and the flying pieces have landed. Returns the heap allocations made meanwhile.
int64_t PlayBlast(GameSession& session, Turn turn) {
    EffectController& fx = *EffectController::effectController;
    const int64_t before = alloc_counter::Count();
    Grid* middle = session.GridAt(4, 4);
    switch (turn) {
        case Turn::PlainLine:
            for (int c = 3; c <= 5; ++c)
                Cleared(fx, PieceAt(session, c, 4));
            break;
        case Turn::StripedPieceFired:
            fx.CreateEffectRowBreaker(middle, 5);
            for (int c = 0; c < 9; ++c)
                Cleared(fx, PieceAt(session, c, 4));
            break;
        case Turn::Bomb:
            fx.CreateEffectBombBreaker(middle, 0.5f);
            for (int r = 3; r <= 5; ++r)
                for (int c = 3; c <= 5; ++c)
                    Cleared(fx, PieceAt(session, c, r));
            break;
        case Turn::Rainbow: {
            // Every piece of one colour spins and bursts.
            const TileData::TileColor colour = PieceAt(session, 4, 4)->Color();
            for (Grid* grid : session.map()->gridList) {
                Tile* piece = grid ? grid->GetTile() : nullptr;
                if (!piece || piece->Color() != colour) continue;
                fx.SpinTile(piece, 0.3f);
                Cleared(fx, piece);
            }
            fx.CreateXRainBow(middle, colour, 0.6f);
            break;
        }
    }
    fx.FloatPoints(middle->node().WorldPosition(), 60);
    session.Wait(2.f);
    return alloc_counter::Count() - before;
}

constexpr Turn kTurns[] = {Turn::PlainLine, Turn::StripedPieceFired, Turn::Bomb, Turn::Rainbow};

TEST(TurnAllocations, BlastsOfMatchingTurnsAfterWarmUpAllocateNothing) {
    GameFixture game(TurnLevel());
    ASSERT_TRUE(game.opened()) << game.error;
    GameSession& session = game.session();
    session.Wait(2.f);
    ASSERT_NE(EffectController::effectController, nullptr);
    for (Turn turn : kTurns)
        ASSERT_TRUE(PlayTurn(session, turn)) << "turn: " << NameOf(turn);
    for (Turn turn : kTurns)
        PlayBlast(session, turn);  // the first of each kind may grow the pools
    const int spares = EffectController::effectController->SpareNodeCount();
    EXPECT_GT(spares, 0);
    for (Turn turn : kTurns)
        EXPECT_EQ(PlayBlast(session, turn), 0) << NameOf(turn);
    // Every node taken for the blasts came back; none is left in the tree.
    EXPECT_EQ(EffectController::effectController->SpareNodeCount(), spares);
    EXPECT_EQ(EffectController::effectController->SpecialEffectCount(), 0);
    ASSERT_FALSE(session.LevelOver());
}

}  // namespace
