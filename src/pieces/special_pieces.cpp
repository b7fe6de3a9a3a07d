#include "pieces/special_pieces.h"

void RowBreaker::Activate(Grid*, bool, int) {}
void ColumnBreaker::Activate(Grid*, bool, int) {}
void BombBreaker::Activate(Grid*) {}
void Rainbow::Activate(Grid*) {}
void XBreaker::Activate(Grid*) {}
void XRainbow::Activate(Grid*) {}
void BombRainbow::Activate(Grid*) {}
void Rocket::TransformProcess(Tile*, Tile*, TileData::TileType) {}
void CombineBooster::Active(Tile*, Tile*) {}
