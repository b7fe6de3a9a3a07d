// Conveyor belts. The builder lays conveyors and belt links; moving pieces along the belts at
// the end of a turn is not part of play yet, so a turn's belt step moves nothing.
#include "pieces/conveyor.h"

void ConveyorBeltController::InitCacheData(int count) {
    if (count > 0) conveyorList.reserve(static_cast<size_t>(count));
}

bool ConveyorBeltController::HandleConvey(float& time) {
    time = 0;
    return false;
}
