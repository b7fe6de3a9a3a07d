#include "engine/no_more_move_bottle.h"

float NoMoreMoveBottle::ShowBottle(float) {
    return 0.5f;
}
float NoMoreMoveBottle::OpenCap(float) {
    return 0.2f;
}
float NoMoreMoveBottle::PutTileInBottle(Tile*, float delayTime) {
    return delayTime;
}
float NoMoreMoveBottle::CloseCap(float) {
    return 0.2f;
}
float NoMoreMoveBottle::ActiveSwapping(float) {
    return 1.0f;
}
float NoMoreMoveBottle::ReturnAllTilesToGrids(float) {
    return 1.0f;
}
float NoMoreMoveBottle::HideBottle(float) {
    return 0.5f;
}
