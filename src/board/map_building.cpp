#include "board/map_building.h"

void MapBuilding::Awake() {}
void MapBuilding::Start() {}
void MapBuilding::CreateProcessingComponents() {}
void MapBuilding::InitTileColorList() {}
void MapBuilding::CreateGridContainer(int, int) {}
void MapBuilding::FillTilesForGrids() {}
void MapBuilding::CheckValidFillTiles() {}
void MapBuilding::FillIcesForGrids() {}
void MapBuilding::FillCrackersForGrids() {}
void MapBuilding::FillHoneyForGrids() {}
void MapBuilding::FillColorForGrids() {}
void MapBuilding::CreateConveyors() {}
void MapBuilding::CreateConveyorBelts() {}
void MapBuilding::CreatePortals() {}
void MapBuilding::CreateHatdeGrid() {}
void MapBuilding::SetSpawnersForGrids() {}
void MapBuilding::CreatePopsicles() {}
Grid* MapBuilding::GridAt(int, int) const {
    return nullptr;
}
