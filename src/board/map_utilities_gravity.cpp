// The processing order of the gravity passes.
#include "board/map_utilities.h"

std::vector<int> MapUtilities::GetStartedIndexList(const std::vector<Grid*>&, Grid::Direction) {
    return {};
}
std::vector<int> MapUtilities::GetIndexListFromStartedIndex(const std::vector<Grid*>&,
                                                            const std::vector<int>&,
                                                            Grid::Direction) {
    return {};
}
std::vector<int> MapUtilities::GetIndexList(int, int, Grid::Direction) {
    return {};
}
