#include "engine/map_condition_checker.h"

bool MapConditionCheckerMatch3::CheckAvailableMove() {
    return false;
}
bool MapConditionCheckerMatch3::CheckHitInGrid(Grid*) {
    return false;
}
bool MapConditionCheckerMatch3::CheckSwappable(Grid*, Grid*) {
    return false;
}
bool MapConditionCheckerMatch3::CheckSwapExecutable(Grid*, Grid*) {
    return false;
}
bool MapConditionCheckerMatch3::CheckMatchSwap(Tile*, Grid*, Grid::Direction) {
    return false;
}
bool MapConditionCheckerMatch3::CheckToSwapBoosterItem(Grid*) {
    return false;
}
bool MapConditionCheckerMatch3::CheckNormalGemMoveInGrid(Grid*) {
    return false;
}
bool MapConditionCheckerMatch2x2::CheckAvailableMove() {
    return false;
}
bool MapConditionCheckerMatch2x2::CheckHitInGrid(Grid*) {
    return false;
}
bool MapConditionCheckerMatch2x2::CheckSwapExecutable(Grid*, Grid*) {
    return false;
}
bool MapConditionCheckerMatch2x2::CheckMatchSwap(Tile*, Grid*, Grid::Direction) {
    return false;
}
bool MapConditionCheckerMatch2x2::CheckNormalGemMoveInGrid(Grid*) {
    return false;
}
