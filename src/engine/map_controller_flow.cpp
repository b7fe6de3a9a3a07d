#include "board/map_building.h"
#include "board/tile_manager.h"
#include "engine/map_controller.h"

MapController::MapController() = default;
MapController::~MapController() = default;

void MapController::GoPlay() {}
void MapController::StartProcessingPhase(bool) {}
void MapController::FinishProcessingPhase(bool) {}
float MapController::Drop() {
    return 0.f;
}
float MapController::Spawn() {
    return 0.f;
}
float MapController::DropDiagonal() {
    return 0.f;
}
bool MapController::Cascade() {
    return false;
}
void MapController::CheckHatDe() {}
void MapController::CheckColorGrid() {}
void MapController::ActiveBoosterSwapped(Tile*, Tile*) {}
Tile* MapController::swapTileToMatchObject(Grid*, Tile*, Tile*) {
    return nullptr;
}
Tile* MapController::swapMatchObjectToTile(Grid*, Tile*) {
    return nullptr;
}
Grid* MapController::GetGrid(int, int) const {
    return nullptr;
}
bool MapController::HasMovingPiece() const {
    return false;
}
