// Two special pieces swapped together, and a rainbow or magnet swapped with a plain piece. The
// dispatcher picks one effect from the two types; the long effects (sweeps, pulls, the whole-board
// clear) hold the game flow's busy counter until their last piece has gone off, so the turn
// cannot settle while pieces are still spinning.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>

#include <array>
#include "board/game_constants.h"
#include "board/grid.h"
#include "board/pooling_manager.h"
#include "board/tile_spawner.h"
#include "effects/effect_controller.h"
#include "engine/map_controller.h"

#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/timers.h"
#include "platform/tween.h"

std::vector<Grid*> CombineBooster::nearMagnetGridList;

namespace {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;
using Modifier = TileData::TileModifierType;
using special_pieces::LowerBusy;
using special_pieces::PieceRef;
using special_pieces::RaiseBusy;

// A spin takes this long; a swept target goes off this long after its spin; a magnet's targets
// wait this long before they spin (they slide in meanwhile), and again after it.
constexpr float kSpin = GameConstants::TIME_ROTATE_TILE;
constexpr float kAfterTransform = GameConstants::TIME_DELAY_ACTIVE_AFTER_TRANSFORM_BOOSTER;
constexpr float kSlideToMagnet = GameConstants::TIME_TO_MOVE_NEAR_MAGNET;
// The rainbow or magnet itself goes off this long after the start: with plain pieces, and with
// a special partner.
constexpr float kPullEnd = kSlideToMagnet + kSpin;
constexpr float kSpecialPullEnd = kSlideToMagnet + kSpin + kAfterTransform;
constexpr float kSweepEnd = kSpin + kAfterTransform;
// A piece pushed off its cell by the magnet is parked this much later.
constexpr float kDisplacedToPool = 0.15f;
constexpr size_t kClaimListRoom = GameConstants::CACHE_NUMBER_GRID_CHECKING;

EffectController* Fx() {
    return EffectController::effectController;
}

void Spin(Tile* piece, float seconds, float delay = 0.f) {
    if (Fx()) Fx()->SpinTile(piece, seconds, delay);
}

void ShrinkSpin(Tile* piece, float seconds) {
    if (Fx()) Fx()->ShrinkSpinTile(piece, seconds);
}

// Runs `fn` on the board's clock; the board's node owns the call, so it ends with the level.
// Taken as it is (not as a std::function), so the delayed call holds its captures in place.
template <class Fn>
void After(MapController* map, float seconds, Fn fn) {
    if (!map->IsAwake()) {
        fn();
        return;
    }
    map->engine().timers().After(seconds, std::move(fn), &map->node());
}

bool OnBoard(const Tile* piece) {
    return piece && piece->grid && piece->grid->GetTile() == piece;
}

// Executes the piece on the cell it stands on now; nothing once it has left the board.
void ExecuteOnItsCell(MapController* map, Tile* piece, bool ignoreEffect) {
    if (!OnBoard(piece)) return;
    map->ExecuteTile(piece, piece->grid, ignoreEffect, true);
}

// A target going off at the end of its spin. One that a blast has reached meanwhile is left
// alone: a piece is never hit twice.
void ExecuteTargetLater(MapController* map, float seconds, Tile* piece) {
    After(map, seconds, [map, ref = PieceRef(piece)] {
        Tile* target = ref.get();
        if (!target || target->isOnClearingProcess) return;
        ExecuteOnItsCell(map, target, false);
    });
}

bool IsColourTarget(const Tile* piece, TileColor color) {
    return piece && piece->isHit && piece->isColored && piece->Color() == color &&
           !piece->isMoving && !piece->isOnClearingProcess;
}

bool IsType(const Tile* piece, std::initializer_list<TileType> types) {
    return piece && std::find(types.begin(), types.end(), piece->Type()) != types.end();
}
bool IsRainbow(const Tile* piece) {
    return IsType(piece, {TileType::rainbow});
}
bool IsMagnet(const Tile* piece) {
    return IsType(piece, {TileType::magnet});
}
bool IsMagic(const Tile* piece) {
    return IsType(piece, {TileType::rainbow, TileType::magnet});
}
bool IsPlain(const Tile* piece) {
    return IsType(piece, {TileType::match_object, TileType::candy});
}
bool IsLine(const Tile* piece) {
    return IsType(piece, {TileType::row_breaker, TileType::column_breaker});
}
bool IsBomb(const Tile* piece) {
    return IsType(piece, {TileType::bomb_breaker});
}
bool IsXBreaker(const Tile* piece) {
    return IsType(piece, {TileType::x_breaker});
}
bool IsXRainbow(const Tile* piece) {
    return IsType(piece, {TileType::x_rainbow});
}

TileType RandomLineBreaker(MapController* map) {
    return map->engine().random().Range(2) == 0 ? TileType::row_breaker : TileType::column_breaker;
}

// Takes a piece off the board without clearing it: no points, no goal; it shrinks away and is
// parked a moment later.
void Displace(MapController* map, Tile* piece) {
    piece->grid = nullptr;
    tb::Engine& engine = map->engine();
    engine.tweens().CancelTarget(piece->node());
    engine.timers().CancelOwner(piece->node());
    engine.tweens().Scale(piece->node(), {0, 0, 0}, kDisplacedToPool);
    After(map, kDisplacedToPool, [map, ref = PieceRef(piece)] {
        Tile* gone = ref.get();
        if (!gone || gone->grid) return;  // put back on the board meanwhile
        tb::Engine& eng = map->engine();
        eng.tweens().CancelTarget(gone->node());
        if (tb::Node* main = gone->MainNode()) eng.tweens().CancelTarget(*main);
        eng.timers().CancelOwner(gone->node());
        gone->isMoving = false;
        gone->moveAction = gone->moveTimer = gone->movingTimer = 0;
        if (PoolingManager::poolingManager) PoolingManager::poolingManager->AddTileToPool(gone);
    });
}

// Moves a target onto a claimed cell next to the magnet, drawn above its neighbours while it
// slides in.
void PullNextToMagnet(MapController* map, Tile* target, Grid* from, Grid* to) {
    if (Tile* occupant = to->GetTile()) Displace(map, occupant);
    from->SetTile(nullptr, false);
    to->SetTile(target, false);
    if (tb::Node* main = target->MainNode()) {
        main->sortingOrder += 1;
        After(map, kSlideToMagnet, [ref = PieceRef(target)] {
            if (Tile* piece = ref.get())
                if (tb::Node* picture = piece->MainNode()) picture->sortingOrder -= 1;
        });
    }
    to->MoveTileToCenter(kSlideToMagnet, Tile::MoveFinishType::NO_ACTION);
    if (Fx()) Fx()->MagnetTrail(target, from->node().WorldPosition(), kSlideToMagnet);
}

// What a magnet's pull does to each piece it collects.
enum class PullKind {
    Plain,  // stays as it is
    Line,   // becomes a row or column breaker once it has arrived (the partner stays itself)
    Bomb,   // becomes a bomb rainbow before it moves
    Cross,  // becomes a cross rainbow before it moves
};

void MagnetPull(MapController* map, Tile* magnet, Tile* partner, PullKind kind) {
    auto& claimed = CombineBooster::nearMagnetGridList;
    claimed.clear();
    claimed.reserve(kClaimListRoom);
    if (!map || !magnet || !partner || !magnet->grid) return;
    Grid* magnetCell = magnet->grid;
    claimed.push_back(magnetCell);
    RaiseBusy();

    const bool withSpecial = kind != PullKind::Plain;
    const float end = withSpecial ? kSpecialPullEnd : kPullEnd;
    const TileColor color = partner->Color();
    if (Fx()) Fx()->MagnetPull(magnetCell, end);

    for (Grid* cell : map->gridList) {
        if (!cell || cell->IsNull()) continue;
        Tile* target = cell->GetTile();
        if (!IsColourTarget(target, color)) continue;
        if (kind == PullKind::Bomb) target->TransformInto(TileData(TileType::bomb_rainbow, color));
        if (kind == PullKind::Cross) target->TransformInto(TileData(TileType::x_rainbow, color));
        if (!cell->CheckIsAdjacent(magnetCell)) {
            Grid* near = CombineBooster::GetGridNearMagnet(magnet, target);
            if (near && !near->IsNull() && near != cell) PullNextToMagnet(map, target, cell, near);
        }
        if (kind == PullKind::Line && target != partner)
            target->TransformInto(TileData(RandomLineBreaker(map), color));
        Spin(target, kSpin, kSlideToMagnet);
        ExecuteTargetLater(map, end, target);
    }

    ShrinkSpin(magnet, end);
    After(map, end, [map, self = PieceRef(magnet)] {
        ExecuteOnItsCell(map, self.get(), false);
        LowerBusy();
    });
}

// A rainbow with a special: every target of the partner's colour turns into `type`, spins and
// goes off; then the rainbow goes off itself.
void RainbowSweep(MapController* map, Tile* rainbow, Tile* partner, bool plainOnly, TileType type) {
    if (!map || !rainbow || !partner) return;
    RaiseBusy();
    const TileColor color = partner->Color();
    for (Grid* cell : map->gridList) {
        if (!cell || cell->IsNull()) continue;
        Tile* target = cell->GetTile();
        if (target == partner || !IsColourTarget(target, color)) continue;
        if (plainOnly && target->Type() != TileType::match_object) continue;
        target->TransformInto(TileData(type, target->Color()));
        Spin(target, kSpin);
        ExecuteTargetLater(map, kSweepEnd, target);
    }
    ShrinkSpin(rainbow, kSweepEnd);
    After(map, kSweepEnd, [map, self = PieceRef(rainbow)] {
        ExecuteOnItsCell(map, self.get(), false);
        LowerBusy();
    });
}

// Both pieces go off where they stand, the first one first.
void BothFire(MapController* map, Tile* first, Tile* second) {
    if (!map || !first || !second) return;
    map->ExecuteTile(first, first->grid, false, true);
    map->ExecuteTile(second, second->grid, false, true);
}

}  // namespace

// --- the dispatcher ------------------------------------------------------------------------------

bool CombineBooster::Active(MapController* mapController, Tile* tile1, Tile* tile2) {
    if (!mapController || !tile1 || !tile2) return false;
    using Kind = bool (*)(const Tile*);
    // 1: tile1 is of kind `a` and tile2 of kind `b`; 2: the other way round; 0: neither.
    const auto pair = [&](Kind a, Kind b) -> int {
        if (a(tile1) && b(tile2)) return 1;
        if (a(tile2) && b(tile1)) return 2;
        return 0;
    };
    // The pair in the roles (of `a`, of `b`).
    const auto roles = [&](int order) {
        return order == 1 ? std::pair{tile1, tile2} : std::pair{tile2, tile1};
    };

    if (int o = pair(IsRainbow, IsXRainbow)) {
        auto [rainbow, cross] = roles(o);
        RainbowXXRainbow(mapController, rainbow, cross);
        return true;
    }
    if (pair(IsMagic, IsMagic)) {
        MagicXMagic(mapController, tile1, tile2);
        return true;
    }
    struct Row {
        Kind first, second;
        void (*effect)(MapController*, Tile*, Tile*);
    };
    static constexpr Row kRows[] = {
        {IsRainbow, IsPlain, &RainbowXNormal},     {IsRainbow, IsLine, &RainbowXRowColumnBreaker},
        {IsRainbow, IsBomb, &RainbowXBombBreaker}, {IsRainbow, IsXBreaker, &RainbowXXBreaker},
        {IsMagnet, IsPlain, &MagnetXNormal},       {IsMagnet, IsLine, &MagnetXRowColumnBreaker},
        {IsMagnet, IsBomb, &MagnetXBombBreaker},   {IsMagnet, IsXBreaker, &MagnetXXBreaker},
        {IsMagnet, IsXRainbow, &MagnetXXBreaker},
    };
    for (const Row& row : kRows) {
        if (int o = pair(row.first, row.second)) {
            auto [a, b] = roles(o);
            row.effect(mapController, a, b);
            return true;
        }
    }

    // These two fire both pieces and then let the remaining rows look at the pair again; the
    // bomb has become a plain piece by then, so nothing further matches.
    if (int o = pair(IsXRainbow, IsLine)) {
        auto [cross, breaker] = roles(o);
        XRainBowXRowColumnBreaker(mapController, cross, breaker);
    } else if (int o2 = pair(IsBomb, IsLine)) {
        auto [bomb, breaker] = roles(o2);
        BombXRowColumnBreaker(mapController, bomb, breaker);
    }

    if (pair(IsBomb, IsBomb)) {
        BombXBomb(mapController, tile1, tile2);
        return true;
    }
    if (pair(IsBomb, IsXRainbow)) {
        BombXXRainbow(mapController, tile1, tile2);
        return true;
    }
    if (pair(IsLine, IsLine)) {
        CombineRowColumnBreaker(mapController, tile1, tile2);
        return true;
    }
    if (pair(IsXRainbow, IsXRainbow)) {
        CombineXRainbowXXRainbow(mapController, tile1, tile2);
        return true;
    }
    if (tile1->isSpecialActivable && tile2->isSpecialActivable) {
        if (int o = pair(IsXBreaker, [](const Tile*) { return true; })) {
            auto [cross, other] = roles(o);
            XBreakerXBreaker(mapController, cross, other);
            return true;
        }
    }
    return false;
}

// --- a rainbow or magnet with a plain piece ------------------------------------------------------

void CombineBooster::RainbowXNormal(MapController* mapController, Tile* rainbow, Tile* normal) {
    if (!mapController || !rainbow || !normal) return;
    RaiseBusy();
    const TileColor color = normal->Color();
    for (Grid* cell : mapController->gridList) {
        if (!cell || cell->IsNull()) continue;
        Tile* target = cell->GetTile();
        if (!IsColourTarget(target, color)) continue;
        Spin(target, kSpin);
        ExecuteTargetLater(mapController, kSpin, target);
    }
    // The rainbow is spent: it only leaves, without going off again.
    ShrinkSpin(rainbow, kSpin);
    After(mapController, kSpin, [mapController, self = PieceRef(rainbow)] {
        ExecuteOnItsCell(mapController, self.get(), true);
        LowerBusy();
    });
}

void CombineBooster::MagnetXNormal(MapController* mapController, Tile* magnet, Tile* normal) {
    MagnetPull(mapController, magnet, normal, PullKind::Plain);
}

Grid* CombineBooster::GetGridNearMagnet(Tile* root, Tile* target) {
    if (!root || !target || !root->grid || root->grid->IsNull()) return nullptr;
    auto& claimed = nearMagnetGridList;
    for (size_t i = 0; i < claimed.size(); ++i) {
        Grid* around = claimed[i];
        if (!around) continue;
        for (int d = Grid::BOTTOM_LEFT; d <= Grid::TOP_RIGHT; ++d) {
            if (d == Grid::CENTER) continue;
            Grid* cell = around->GetGridInDir(static_cast<Grid::Direction>(d));
            if (!cell || cell->IsNull()) continue;
            if (std::find(claimed.begin(), claimed.end(), cell) != claimed.end()) continue;
            const Tile* piece = cell->GetTile();
            if (!piece || piece->isMoving || piece->isOnClearingProcess || piece->isTransforming ||
                !piece->isHit || !piece->isColored || piece->isSpecialActivable) {
                continue;
            }
            // A piece of the colour being pulled in is collected itself; pushing it off the
            // board would lose it.
            if (piece == target || piece->Color() == target->Color()) continue;
            claimed.push_back(cell);
            return cell;
        }
    }
    return nullptr;
}

// --- the whole-board clear -----------------------------------------------------------------------

void CombineBooster::MagicXMagic(MapController* mapController, Tile* magic1, Tile* magic2) {
    if (!mapController) return;
    TileSpawner* factory = mapController->tileSpawner;
    if (factory) factory->magicxmagic = false;
    RaiseBusy();
    const bool withMagic = magic1 && magic2;
    const auto& cells = mapController->gridList;
    for (size_t i = 0; i < cells.size(); ++i) {
        Grid* cell = cells[i];
        if (!cell || cell->IsNull()) continue;
        Tile* piece = cell->GetTile();
        if (!piece) continue;
        if (piece->isHit && piece->isColored && !piece->isMoving && !piece->isOnClearingProcess) {
            if (withMagic && i + 1 == cells.size()) continue;
            Spin(piece, kSpin);
            ExecuteTargetLater(mapController, kSpin, piece);
            continue;
        }
        if (piece->Modifier() == Modifier::watermelon_O || piece->Modifier() == Modifier::color ||
            piece->Type() == TileType::fountain) {
            continue;
        }
        // Obstacles, covered pieces and uncoloured specials take one hit on their cell.
        if (piece != magic1 && piece != magic2) Spin(piece, kSpin);
        After(mapController, kSpin, [cell] { cell->Damage(false); });
    }
    if (!withMagic) {
        // A colour sugar's clear: another finished colour sugar may start the next one.
        After(mapController, kSpin, [factory] {
            LowerBusy();
            if (factory) factory->isProcessMagicBoom = false;
        });
        return;
    }
    Spin(magic1, kSpin);
    Spin(magic2, kSpin);
    After(mapController, kSpin,
          [mapController, first = PieceRef(magic1), second = PieceRef(magic2)] {
              ExecuteOnItsCell(mapController, first.get(), false);
              ExecuteOnItsCell(mapController, second.get(), false);
              LowerBusy();
          });
}

// --- a rainbow with a special --------------------------------------------------------------------

void CombineBooster::RainbowXRowColumnBreaker(MapController* mapController, Tile* rainbow,
                                              Tile* breaker) {
    if (!mapController || !rainbow || !breaker) return;
    RaiseBusy();
    const TileColor color = breaker->Color();
    for (Grid* cell : mapController->gridList) {
        if (!cell || cell->IsNull()) continue;
        Tile* target = cell->GetTile();
        if (!IsColourTarget(target, color) || target->Type() != TileType::match_object) continue;
        target->TransformInto(TileData(RandomLineBreaker(mapController), target->Color()));
        Spin(target, kSpin);
        ExecuteTargetLater(mapController, kSweepEnd, target);
    }
    // The rainbow makes way for a breaker of the partner's colour, which goes off together with
    // the partner.
    // The rainbow lets go of its cell first: the pool may hand the very same object back as the
    // new breaker, which must keep the cell.
    Tile* made = nullptr;
    if (Grid* cell = rainbow->grid) {
        rainbow->grid = nullptr;
        made = mapController->swapTileToMatchObject(cell, rainbow, breaker);
    }
    if (made) {
        made->TransformInto(TileData(RandomLineBreaker(mapController), color));
        Spin(made, kSweepEnd);
    }
    After(mapController, kSweepEnd,
          [mapController, fresh = PieceRef(made), partner = PieceRef(breaker)] {
              ExecuteOnItsCell(mapController, fresh.get(), false);
              ExecuteOnItsCell(mapController, partner.get(), false);
              LowerBusy();
          });
}

void CombineBooster::RainbowXBombBreaker(MapController* mapController, Tile* rainbow, Tile* bomb) {
    RainbowSweep(mapController, rainbow, bomb, true, TileType::bomb_rainbow);
}

void CombineBooster::RainbowXXBreaker(MapController* mapController, Tile* rainbow, Tile* xBreaker) {
    RainbowSweep(mapController, rainbow, xBreaker, true, TileType::x_rainbow);
}

void CombineBooster::RainbowXXRainbow(MapController* mapController, Tile* rainbow, Tile* xRainbow) {
    RainbowSweep(mapController, rainbow, xRainbow, false, TileType::x_rainbow);
}

// --- a magnet with a special ---------------------------------------------------------------------

void CombineBooster::MagnetXRowColumnBreaker(MapController* mapController, Tile* magnet,
                                             Tile* breaker) {
    MagnetPull(mapController, magnet, breaker, PullKind::Line);
}

void CombineBooster::MagnetXBombBreaker(MapController* mapController, Tile* magnet, Tile* bomb) {
    MagnetPull(mapController, magnet, bomb, PullKind::Bomb);
}

void CombineBooster::MagnetXXBreaker(MapController* mapController, Tile* magnet, Tile* partner) {
    MagnetPull(mapController, magnet, partner, PullKind::Cross);
}

// --- two line pieces, bombs and cross rainbows ---------------------------------------------------

void CombineBooster::XBreakerXBreaker(MapController* mapController, Tile* xBreaker, Tile* other) {
    if (!mapController || !xBreaker || !other || !xBreaker->grid) return;
    // A star: both diagonals, the row and the column; the partner stands on one of them.
    Grid* cell = xBreaker->grid;
    cell->Damage(true);
    XBreaker::Activate(cell);
    RowBreaker::Activate(cell, true, 1);
    ColumnBreaker::Activate(cell, true, 1);
}

void CombineBooster::CombineRowColumnBreaker(MapController* mapController, Tile* tile1,
                                             Tile* tile2) {
    if (!mapController || !tile1 || !tile2) return;
    // Two alike make a cross: the second fires the other way.
    if (tile1->Type() == tile2->Type()) {
        tile2->tileData.tileType = tile2->Type() == TileType::row_breaker ? TileType::column_breaker
                                                                          : TileType::row_breaker;
    }
    BothFire(mapController, tile1, tile2);
}

void CombineBooster::BombXRowColumnBreaker(MapController* mapController, Tile* bomb,
                                           Tile* breaker) {
    if (!mapController || !bomb || !breaker || !breaker->grid) return;
    Grid* cell = breaker->grid;
    const bool row = breaker->Type() == TileType::row_breaker;
    // The breaker and the bomb leave quietly; the breaker's line goes three wide instead.
    cell->Damage(true);
    bomb->tileData.tileType = TileType::match_object;
    mapController->ExecuteTile(bomb, bomb->grid, false, false);
    const std::array<Grid::Direction, 2> sides =
        row ? std::array{Grid::TOP, Grid::BOTTOM} : std::array{Grid::LEFT, Grid::RIGHT};
    for (Grid::Direction side : sides) {
        Grid* beside = cell->GetGridInDir(side);
        if (!beside || beside->IsNull()) continue;
        // The side lines are full lines: their middle cell is hit as well.
        special_pieces::HitCell(mapController, beside, cell, true);
        if (row) {
            RowBreaker::Activate(beside, false, 1);
        } else {
            ColumnBreaker::Activate(beside, false, 1);
        }
    }
    if (row) {
        RowBreaker::Activate(cell, true, 1);
    } else {
        ColumnBreaker::Activate(cell, true, 1);
    }
}

void CombineBooster::BombXBomb(MapController* mapController, Tile* tile1, Tile* tile2) {
    BothFire(mapController, tile1, tile2);
}

void CombineBooster::BombXXRainbow(MapController* mapController, Tile* tile1, Tile* tile2) {
    BothFire(mapController, tile1, tile2);
}

void CombineBooster::CombineXRainbowXXRainbow(MapController* mapController, Tile* tile1,
                                              Tile* tile2) {
    BothFire(mapController, tile1, tile2);
}

void CombineBooster::XRainBowXRowColumnBreaker(MapController* mapController, Tile* xRainbow,
                                               Tile* breaker) {
    BothFire(mapController, xRainbow, breaker);
}
