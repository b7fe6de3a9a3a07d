#include "pieces/conveyor.h"

void ConveyorBeltController::InitCacheData(int) {}
bool ConveyorBeltController::HandleConvey(float& time) {
    time = 0;
    return false;
}
