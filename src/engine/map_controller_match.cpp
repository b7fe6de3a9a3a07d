#include "engine/map_controller.h"

bool MapController::UpgradeTile(Tile*, int, int, Grid::Direction, Grid::Direction,
                                const std::vector<Grid*>&, bool) {
    return false;
}
void MapController::ExecuteTile(Tile*, Grid*, bool, bool) {}
void MapController::SetHelpGrid(Grid*, Grid*) {}
void MapController::ShowHelp() {}
void MapController::HideHelp() {}
void MapController::NoMoreMove() {}
