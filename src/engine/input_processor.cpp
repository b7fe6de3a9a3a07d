#include "engine/input_processor.h"

InputProcessorMatch3::InputProcessorMatch3(MapController* controller) : mapController(controller) {}

bool InputProcessorMatch3::ProcessInput(const std::vector<Grid*>&, GameEnum::ProcessType) {
    return false;
}
bool InputProcessorMatch3::ProcessSwap(Grid*, Grid*) {
    return false;
}
bool InputProcessorMatch3::ProcessCascade(const std::vector<Grid*>&) {
    return false;
}
bool InputProcessorMatch3::ActiveMatchProcessAt(Grid*, bool, Grid::Direction) {
    return false;
}
void InputProcessorMatch3::FindMatchInfoAt(Grid*, std::vector<Grid*>&, int& lengthCount,
                                           int& dirCount, Grid::Direction& matchDirection,
                                           bool& hitMatch2x2) {
    lengthCount = 0;
    dirCount = 0;
    matchDirection = Grid::UNKNOWN;
    hitMatch2x2 = false;
}
