// Damage reaching a cell: its piece, its layers and its neighbours.
#include "board/grid.h"

bool Grid::Damage(bool) {
    return false;
}
void Grid::OnTileCleared() {}
void Grid::AffectNearbyGrid(Tile*) {}
void Grid::OnNearByTileCleared(Tile*, bool) {}
void Grid::Handlepopsicle() {}
bool Grid::OnTurnEnded(float&, bool) {
    return false;
}
void Grid::SetTile(Tile* piece, bool) {
    tile = piece;
}
void Ice::UpdateGraphic(Grid*) {}
