// Gravity and refill passes of the piece factory. Each pass changes the board model at once (a
// moved or new piece belongs to its new cell from the moment the pass runs), starts the
// movements that show it, and returns how long its longest movement takes.
#include <algorithm>
#include <cstdlib>

#include "board/border_painter.h"
#include "board/game_constants.h"
#include "board/map_utilities.h"
#include "board/pooling_manager.h"
#include "board/tile_manager.h"
#include "board/tile_spawner.h"
#include "engine/map_controller.h"
#include "pieces/conveyor.h"
#include "pieces/piece_services.h"
#include "platform/tween.h"

namespace {

using Static = GridData::GridStaticType;

constexpr float kStep = GameConstants::SPEED_DROP_TILE_EACH_STEP;
// No gravity path can be longer than the largest board, holes and portal jumps included; a walk
// past this has met a portal loop of a broken level.
constexpr int kLongestWalk = 2 * GameConstants::MAP_WIDTH * GameConstants::MAP_HEIGHT;

bool IsSpawner(const Grid* grid) {
    return grid->gridData.gridStaticType == Static::SPAWNER_GRID;
}

// The inlet a piece reaches an outlet cell from, or nullptr when the cell is no usable outlet.
Grid* InletAbove(const Grid* grid) {
    if (grid->gridData.gridStaticType != Static::PORTAL_GRID) return nullptr;
    const Portal* portal = grid->portal;
    if (!portal || portal->portalType != Portal::OUTLET) return nullptr;
    return portal->portalMatched ? portal->portalMatched->grid : nullptr;
}

// Where (column, row) lies seen from the cell, in the cell's local space (one unit per cell).
tb::Vec3 Offset(const Grid* from, int column, int row) {
    return {static_cast<float>(column - from->Column()), static_cast<float>(row - from->Row()), 0};
}

float Steps(int count) {
    return static_cast<float>(count) * kStep;
}

bool CanFall(const Tile* piece) {
    return piece && piece->isDroppable && !piece->isMoving && !piece->isOnClearingProcess;
}

Tile* NewPiece(const TileData& data) {
    PoolingManager* pool = PoolingManager::poolingManager;
    if (!pool) return nullptr;
    switch (data.tileType) {
        case TileData::TileType::candy:
            return pool->GetTileFromPool(TileData::TileType::candy);
        case TileData::TileType::match_object:
            return pool->GetTileMatchObjectFromPool(data.tileColor);
        default:
            return pool->GetTileFromPool();
    }
}

}  // namespace

void TileSpawner::InitProcessData() {
    processingGroup.clear();
    ConfigureIndexLists();
}

void TileSpawner::ConfigureIndexLists() {
    static const std::vector<Grid*> kNoCells;
    const std::vector<Grid*>& cells = mapController ? mapController->gridList : kNoCells;
    startedIndexList = MapUtilities::GetStartedIndexList(cells, gravitationDirection);
    SetStartedGrids(startedIndexList);
    indexList =
        MapUtilities::GetIndexListFromStartedIndex(cells, startedIndexList, gravitationDirection);
}

void TileSpawner::SetStartedGrids(const std::vector<int>& idList) {
    if (!mapController) return;
    const auto& cells = mapController->gridList;
    for (int index : idList) {
        if (index < 0 || static_cast<size_t>(index) >= cells.size()) continue;
        if (Grid* cell = cells[static_cast<size_t>(index)]) cell->isBottom = true;
    }
}

float TileSpawner::ShrinkTiles(Grid::Direction direction, bool diagonalDrop) {
    if (!mapController) return 0.f;
    const auto& cells = mapController->gridList;
    float longest = 0.f;
    for (int index : indexList) {
        if (index < 0 || static_cast<size_t>(index) >= cells.size()) continue;
        Grid* cell = cells[static_cast<size_t>(index)];
        if (!cell || cell->IsNull()) continue;
        if (diagonalDrop) {
            if (CanFall(cell->tile)) ShrinkTileAtGridDiagonal(cell, direction);
        } else if (!cell->tile) {
            longest = std::max(longest, ShrinkTileAtGrid(cell, direction));
        }
    }
    // Slides are waited for through the moving cells, not through the pass's time.
    return diagonalDrop ? 0.f : longest;
}

float TileSpawner::ShrinkTileAtGrid(Grid* rootGrid, Grid::Direction direction) {
    if (!rootGrid || direction == Grid::UNKNOWN || direction == Grid::CENTER) return 0.f;
    const Grid::Direction up = Grid::GetOpposedDir(direction);

    Grid* outlet = nullptr;
    Grid* inlet = nullptr;
    Grid* cell = nullptr;
    if (Grid* through = InletAbove(rootGrid)) {
        outlet = rootGrid;
        inlet = through;
        cell = through;
    } else {
        cell = rootGrid->GetGridInDir(up);
    }

    // Walk up to the nearest piece, through holes, empty cells and portals.
    int steps = 1;
    for (;; ++steps) {
        if (!cell || cell == rootGrid || cell->isBottom || steps > kLongestWalk) return 0.f;
        if (cell->tile) break;
        if (Grid* through = InletAbove(cell)) {
            outlet = cell;
            inlet = through;
            cell = through;
        } else {
            cell = cell->GetGridInDir(up);
        }
    }

    Grid* source = cell;
    Tile* piece = source->tile;
    // Pieces never fall past a blocker, nor past a piece still moving or clearing.
    if (!CanFall(piece) || source->IsNull()) return 0.f;

    rootGrid->SetTile(piece, false);
    source->SetTile(nullptr, false);

    if (!outlet) {
        const float time = Steps(steps);
        return time + rootGrid->MoveTileToCenter(time, Tile::MoveFinishType::BOUNCE);
    }
    const tb::Vec3 portalIn = Offset(rootGrid, inlet->Column(), inlet->Row() - 1);
    const tb::Vec3 portalOut = Offset(rootGrid, outlet->Column(), outlet->Row() + 1);
    const float toInlet = Steps(std::abs(source->Row() + 1 - inlet->Row()));
    const float toCenter = Steps(std::abs(rootGrid->Row() - 1 - outlet->Row()));
    rootGrid->MoveTileThroughPortal(portalIn, portalOut, toInlet, toCenter,
                                    Tile::MoveFinishType::BOUNCE, false);
    return toInlet + toCenter;
}

float TileSpawner::ShrinkTileAtGridDiagonal(Grid* rootGrid, Grid::Direction direction) {
    if (!rootGrid || !rootGrid->tile) return 0.f;
    const Grid::Direction up = Grid::GetOpposedDir(direction);
    for (Grid::Direction side : Grid::GetDroppableDiagonalDirections(direction)) {
        Grid* target = rootGrid->GetGridInDir(side);
        if (!target || target->IsNull()) continue;
        // A piece straight above the target fills it by falling.
        const Grid* above = target->GetGridInDir(up);
        if (above && !above->IsNull() && above->tile && above->tile->isDroppable) continue;
        // No sliding into a column that is still falling.
        bool falling = false;
        for (const Grid* below = target; below && !below->IsNull();
             below = below->GetGridInDir(direction)) {
            if (below->tile && below->tile->isMoving) {
                falling = true;
                break;
            }
        }
        if (falling || target->tile) continue;

        Tile* piece = rootGrid->tile;
        target->SetTile(piece, false);
        rootGrid->SetTile(nullptr, false);
        target->MoveTileToCenter(kStep * Grid::GetDropTimeModifierWithDirection(side),
                                 Tile::MoveFinishType::NO_ACTION_DIAGONAL);
        break;
    }
    return 0.f;
}

float TileSpawner::SpawnTiles(Grid::Direction direction) {
    if (!mapController) return 0.f;
    const auto& cells = mapController->gridList;
    float longest = 0.f;
    for (int index : startedIndexList) {
        if (index < 0 || static_cast<size_t>(index) >= cells.size()) continue;
        Grid* cell = cells[static_cast<size_t>(index)];
        if (!cell || cell->IsNull()) continue;
        longest = std::max(longest, SpawnTileAtGridPatch(cell, direction));
    }
    return longest;
}

float TileSpawner::SpawnTileAtGridPatch(Grid* rootGrid, Grid::Direction direction) {
    if (!rootGrid) return 0.f;
    const Grid::Direction up = Grid::GetOpposedDir(direction);

    // The path from the start cell up to its spawner, holes included.
    processingGroup.clear();
    processingGroup.push_back(rootGrid);
    if (!IsSpawner(rootGrid)) {
        Grid* inlet = InletAbove(rootGrid);
        Grid* cell = inlet ? inlet : rootGrid->GetGridInDir(up);
        while (cell && cell != rootGrid && !cell->isBottom &&
               static_cast<int>(processingGroup.size()) <= kLongestWalk) {
            processingGroup.push_back(cell);
            if (IsSpawner(cell)) break;
            Grid* through = InletAbove(cell);
            cell = through ? through : cell->GetGridInDir(up);
        }
    }
    Grid* spawner = processingGroup.back();
    if (!IsSpawner(spawner)) return 0.f;

    // The empty stretch under the spawner: everything from lineOfSkySpawnPos up is free.
    const int length = static_cast<int>(processingGroup.size());
    int lineOfSkySpawnPos = length;
    while (lineOfSkySpawnPos > 0 &&
           !processingGroup[static_cast<size_t>(lineOfSkySpawnPos - 1)]->tile) {
        --lineOfSkySpawnPos;
    }
    if (lineOfSkySpawnPos == length) return 0.f;  // the spawner itself is occupied

    // The highest outlet in the free stretch: pieces for cells at or below it come through the
    // portal.
    int outletIndex = -1;
    Grid* outlet = nullptr;
    Grid* inlet = nullptr;
    for (int i = length - 1; i >= lineOfSkySpawnPos; --i) {
        Grid* cell = processingGroup[static_cast<size_t>(i)];
        if (Grid* through = InletAbove(cell)) {
            outletIndex = i;
            outlet = cell;
            inlet = through;
            break;
        }
    }

    float longest = 0.f;
    int spawned = 0;
    for (int i = lineOfSkySpawnPos; i < length; ++i) {
        Grid* cell = processingGroup[static_cast<size_t>(i)];
        if (!cell || cell->IsNull()) continue;

        const TileData data =
            mapController && mapController->tileManager
                ? mapController->tileManager->GetTileData(spawner)
                : TileData(TileData::TileType::match_object, TileData::TileColor::blue);
        Tile* piece = NewPiece(data);
        if (!piece) continue;
        piece->SetTileData(data);
        piece->UpdateTileDisplay("");
        cell->SetTile(piece, false);

        const int fall = spawner->Row() + 1 - cell->Row();
        const int behind = length - i;
        const tb::Vec3 spawnerPosition = Offset(cell, spawner->Column(), spawner->Row() + 1);
        // One drop sound per path, on its lowest new piece.
        const bool isSoundDrop = spawned == 0;

        float time = 0.f;
        if (outlet && i <= outletIndex) {
            const tb::Vec3 portalIn = Offset(cell, inlet->Column(), inlet->Row() - 1);
            const tb::Vec3 portalOut = Offset(cell, outlet->Column(), outlet->Row() + 1);
            const float toInlet = Steps(std::abs(spawner->Row() + 2 - inlet->Row()));
            const int outLeg = std::abs(cell->Row() - 1 - outlet->Row());
            const float toCenter = Steps(outLeg);
            const float wait =
                Steps(behind + spawned - std::abs(spawner->Row() + 1 - inlet->Row()) - outLeg);
            time = wait + toInlet + toCenter;

            // The piece waits unseen at the entry point, then takes the portal.
            piece->CancelMoveAction();
            piece->node().localPosition = spawnerPosition;
            auto enter = [cell, spawnerPosition, portalIn, portalOut, toInlet, toCenter,
                          isSoundDrop] {
                Tile* waiting = cell->tile;
                if (!waiting) return;
                waiting->moveAction = 0;
                waiting->node().localPosition = spawnerPosition;
                // Hidden above the frame on top of the spawner until it falls under it.
                waiting->node().clip = tb::ClipRect::Below(
                    cell->node()
                        .TransformPoint(spawnerPosition -
                                        tb::Vec3{0, 1 - BorderData::FRAME_INNER_EDGE, 0})
                        .y);
                cell->MoveTileThroughPortal(portalIn, portalOut, toInlet, toCenter,
                                            Tile::MoveFinishType::BOUNCE, isSoundDrop);
            };
            tb::Engine* engine = piece_services::EngineOf(piece->node());
            if (wait > 0.f && engine) {
                piece->isMoving = true;
                piece->node().SetActive(false);
                piece->moveAction =
                    engine->tweens().Delay(wait, &piece->node()).OnComplete(enter).id();
            } else {
                enter();
            }
        } else {
            const float toCenter = Steps(fall);
            const float toSpawner = Steps(behind + spawned - fall);
            cell->MoveTileFromSpawner(spawnerPosition, toSpawner, toCenter,
                                      Tile::MoveFinishType::BOUNCE, isSoundDrop);
            time = toSpawner + toCenter;
        }
        longest = std::max(longest, time);
        ++spawned;
    }
    return longest;
}
