#include "board/grid_spawner.h"

#include "pieces/conveyor.h"

GridSpawner::GridSpawner() = default;
Grid* GridSpawner::CreateNewGrid(tb::Node*, tb::Vec3, int) {
    return nullptr;
}
void GridSpawner::CreateGridConnectedList(Grid*, std::vector<std::vector<Grid*>>&, int, int, int,
                                          int) {}
void GridSpawner::ConnectGrid(Grid*, std::vector<std::vector<Grid*>>&, int, int, int, int) {}
Grid* GridSpawner::GetGridInArray(const std::vector<std::vector<Grid*>>&, int, int, int, int) {
    return nullptr;
}
void GridSpawner::GetDirectionInDir(int x, int y, Grid::Direction, int& outX, int& outY) {
    outX = x;
    outY = y;
}
void GridSpawner::SetGridProperties(Grid*, const GridData&) {}
void GridSpawner::SetGridDynamicRender(Grid*) {}
void GridSpawner::SetGridStaticRender(Grid*) {}
Conveyor* GridSpawner::CreateNewConveyor(Grid*, const P_Conveyor&) {
    return nullptr;
}
void GridSpawner::SetConveyorsProperties(const std::vector<Conveyor*>&) {}
Portal* GridSpawner::CreateNewPortal(Grid*, const P_Portal&) {
    return nullptr;
}
