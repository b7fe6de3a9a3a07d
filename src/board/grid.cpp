#include "board/grid.h"

void Grid::Awake() {}
void Grid::SetGridData(GridData::GridType, GridData::GridStaticType, GridData::GridDynamicType) {}
void Grid::SetGridData(const GridData&) {}
void Grid::SetGridPosition(const GridPosition&) {}
void Grid::SetMainRender(const std::string&, bool) {}
void Grid::AddToConnectedList(Grid*) {}
Grid* Grid::GetGridInDir(Direction) const {
    return nullptr;
}
bool Grid::HasGridInDir(Direction) const {
    return false;
}
Grid::Direction Grid::GetDirOfGrid(const Grid*) const {
    return UNKNOWN;
}
bool Grid::CheckIsAdjacent(const Grid*) const {
    return false;
}
void Grid::SetBorder(std::unique_ptr<tb::Node>) {}
