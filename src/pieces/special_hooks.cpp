// Display, transformation and clear hooks of the special pieces.
#include "pieces/special_pieces.h"

float RowBreaker::TransformProcess(Tile*) {
    return 0.f;
}
float RowBreaker::OnClear(Tile*) {
    return 0.f;
}
void RowBreaker::UpdateGraphic(Tile*) {}
float ColumnBreaker::TransformProcess(Tile*) {
    return 0.f;
}
float ColumnBreaker::OnClear(Tile*) {
    return 0.f;
}
void ColumnBreaker::UpdateGraphic(Tile*) {}
float BombBreaker::TransformProcess(Tile*) {
    return 0.f;
}
float BombBreaker::OnClear(Tile*) {
    return 0.f;
}
void BombBreaker::UpdateGraphic(Tile*) {}
float Rainbow::TransformProcess(Tile*) {
    return 0.f;
}
float Rainbow::OnClear(Tile*) {
    return 0.f;
}
void Rainbow::UpdateGraphic(Tile*) {}
float XBreaker::TransformProcess(Tile*) {
    return 0.f;
}
void XBreaker::UpdateGraphic(Tile*) {}
float Magnet::TransformProcess(Tile*) {
    return 0.f;
}
float Magnet::OnClear(Tile*) {
    return 0.f;
}
void Magnet::UpdateGraphic(Tile*) {}
float XRainbow::TransformProcess(Tile*) {
    return 0.f;
}
float XRainbow::OnClear(Tile*) {
    return 0.f;
}
void XRainbow::UpdateGraphic(Tile*) {}
float BombRainbow::TransformProcess(Tile*) {
    return 0.f;
}
float BombRainbow::OnClear(Tile*) {
    return 0.f;
}
void BombRainbow::UpdateGraphic(Tile*) {}
