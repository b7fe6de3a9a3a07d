// What the special pieces do when they fire: the line breakers sweep their row, column or
// diagonals to the board's edges, the bomb blasts everything within two steps, the cross and
// bomb rainbows hit their four diagonal or straight neighbours, the rainbow pulls its own colour
// in like a magnet, and the rocket flies to a piece and turns it into a special.
#include "pieces/special_pieces.h"

#include <algorithm>
#include <array>
#include <span>

#include "board/game_constants.h"
#include "board/grid.h"
#include "effects/effect_controller.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/piece_services.h"
#include "pieces/tile.h"
#include "platform/log.h"
#include "shell/sound_controller.h"

namespace {

using Modifier = TileData::TileModifierType;

// A sweep walks at most this many cells in one direction; a board is at most 9 wide.
constexpr int kMaxWalk = 10;
// The bomb's burst lasts this long.
constexpr float kBombEffectSeconds = 0.5f;
// The cross rainbow's glow stays this long on its cell.
constexpr float kCrossRainbowGlowSeconds = 5.f;

// Blasts of one kind closer together than this sound once.
constexpr float kBlastHoldSeconds = 0.3f;

EffectController* Effects() {
    return EffectController::effectController;
}

// Walks from the cell's neighbour in `dir` to the board's edge, hitting every cell on the way
// (holes are passed and counted). Returns the number of cells walked.
int WalkLine(MapController* map, Grid* effectGrid, Grid::Direction dir) {
    int steps = 0;
    for (Grid* cell = effectGrid->GetGridInDir(dir); cell; cell = cell->GetGridInDir(dir)) {
        if (steps >= kMaxWalk) {
            ZorbDebug::LogDebug("Out of map");
            break;
        }
        special_pieces::HitCell(map, cell, effectGrid, true);
        ++steps;
    }
    return steps;
}

void HitNeighbours(Grid* grid, std::span<const Grid::Direction> directions) {
    MapController* map = piece_services::Map();
    for (Grid::Direction dir : directions)
        special_pieces::HitCell(map, grid->GetGridInDir(dir), grid, false);
}

}  // namespace

namespace special_pieces {

bool HitCell(MapController* mapController, Grid* cell, Grid* effectGrid, bool sugarStep) {
    if (!mapController || !cell || cell->IsNull()) return false;
    Tile* piece = cell->GetTile();
    if (!piece || piece->isMoving || piece->isOnClearingProcess) return false;
    // A piece that is turning into something (a special just made by this match, a rocket's
    // target) cannot be damaged yet; firing it now would fire a special that then stays.
    if (piece->isTransforming) return false;
    mapController->ExecuteTile(piece, cell, false, false);
    if (sugarStep && piece->Modifier() == Modifier::color) {
        // A colour sugar loses a second layer to a blast, told the blast's colour.
        const Tile* blaster = effectGrid ? effectGrid->GetTile() : nullptr;
        piece->tileData.data -= 1;
        piece->UpdateTileDisplay(blaster ? TileColorName(blaster->Color()) : std::string_view{});
    }
    return true;
}

void RaiseBusy() {
    if (GamePlayController* flow = piece_services::Flow()) flow->AddInterceptor();
}

void LowerBusy() {
    if (GamePlayController* flow = piece_services::Flow()) flow->RemoveInterceptor();
}

}  // namespace special_pieces

void RowBreaker::Activate(Grid* grid, bool showEffect, int /*scale*/) {
    if (!grid) return;
    MapController* map = piece_services::Map();
    int left = 0;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_TILE_CLEAR_ROW) {
        const int length = WalkLine(map, grid, dir);
        if (dir == Grid::LEFT) left = length;
    }
    if (showEffect && Effects()) Effects()->CreateEffectRowBreaker(grid, left + 1);
    if (SoundController::sound) SoundController::sound->ExplodeThunder(kBlastHoldSeconds);
}

void ColumnBreaker::Activate(Grid* grid, bool showEffect, int /*scale*/) {
    if (!grid) return;
    MapController* map = piece_services::Map();
    int up = 0;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_TILE_CLEAR_COLUMN) {
        const int length = WalkLine(map, grid, dir);
        if (dir == Grid::TOP) up = length;
    }
    if (showEffect && Effects()) Effects()->CreateEffectColumnBreaker(grid, up + 1);
    if (SoundController::sound) SoundController::sound->ExplodeThunder(kBlastHoldSeconds);
}

void XBreaker::Activate(Grid* grid) {
    if (!grid) return;
    MapController* map = piece_services::Map();
    int longest = 0;
    for (Grid::Direction dir : GameConstants::DIRECTIONS_TILE_CLEAR_X)
        longest = std::max(longest, WalkLine(map, grid, dir));
    if (EffectController* fx = Effects()) {
        // Two streak sets over each other: the cross shines twice as bright as a line.
        fx->CreateEffectXBreaker(grid, longest + 1);
        fx->CreateEffectXBreaker(grid, longest + 1);
    }
    if (SoundController::sound) SoundController::sound->ExplodeThunder(kBlastHoldSeconds);
}

void BombBreaker::Activate(Grid* grid) {
    if (!grid) return;
    MapController* map = piece_services::Map();
    const auto& directions = GameConstants::DIRECTIONS_TILE_CLEAR_BOMB;
    for (size_t i = 0; i < directions.size(); ++i) {
        Grid* cell = grid->GetGridInDir(directions[i]);
        for (int step = 0; cell && step < GameConstants::NUMBER_TILE_CLEAR_BOMB[i]; ++step) {
            special_pieces::HitCell(map, cell, grid, true);
            cell = cell->GetGridInDir(directions[i]);
        }
    }
    if (Effects()) Effects()->CreateEffectBombBreaker(grid, kBombEffectSeconds);
    if (SoundController::sound) SoundController::sound->ExplodeBoom(kBlastHoldSeconds);
}

void XRainbow::Activate(Grid* grid) {
    if (!grid) return;
    HitNeighbours(grid, GameConstants::DIRECTIONS_TILE_CLEAR_X);
    const Tile* piece = grid->GetTile();
    if (piece && Effects())
        Effects()->CreateXRainBow(grid, piece->Color(), kCrossRainbowGlowSeconds);
}

void BombRainbow::Activate(Grid* grid) {
    if (!grid) return;
    HitNeighbours(grid, GameConstants::DIRECTIONS_TILE_CLEAR_AFFECTING);
}

void Rainbow::Activate(Grid* grid) {
    if (!grid) return;
    // A rainbow that goes off pulls in every piece of its own colour. The pull holds the busy
    // counter itself for as long as it runs.
    Tile* piece = grid->GetTile();
    CombineBooster::MagnetXNormal(piece_services::Map(), piece, piece);
}

float Rocket::TransformProcess(Tile* tile, Tile* target, TileData::TileType type) {
    if (tile && target) {
        if (EffectController* fx = Effects()) {
            special_pieces::RaiseBusy();
            fx->CreateEffectRocket(tile, target, type);
        } else {
            // Without an effect layer nothing flies; the piece turns at once.
            target->TransformInto(TileData(type, target->Color()));
        }
    }
    return kFlightWait;
}
