#include "engine/touch_input.h"

tb::Vec2 TouchInputHandler::LastestTouchPosition{};

void TouchInputHandler::UpdateUserInput() {}

InputControlMatch3::InputControlMatch3(MapController* controller) : mapController(controller) {}
void InputControlMatch3::UpdateInput(tb::Vec2, tb::Node*, GameEnum::InputState) {}
void InputControlMatch3::TrySelectGrid(Grid*) {}
void InputControlMatch3::SwapTiles(Grid*, Grid*) {}
void InputControlMatch3::FakeSwapTiles(Grid*, Grid*) {}
