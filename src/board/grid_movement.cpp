// How a piece travels onto its cell: falls, refills, portals, slides and swaps.
#include "board/grid.h"

float Grid::MoveTileToCenter(float, Tile::MoveFinishType) {
    return 0.f;
}
float Grid::MoveTileFromSpawner(tb::Vec3, float, float, Tile::MoveFinishType, bool) {
    return 0.f;
}
float Grid::MoveTileThroughPortal(tb::Vec3, tb::Vec3, float, float, Tile::MoveFinishType, bool) {
    return 0.f;
}
void Grid::FinishMoving(bool) {}
std::vector<Grid::Direction> Grid::GetDroppableDiagonalDirections(Direction) {
    return {};
}
