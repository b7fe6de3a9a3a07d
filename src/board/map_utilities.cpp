#include "board/map_utilities.h"

std::vector<Grid*> MapUtilities::ChiLayMatchObject(const std::vector<Grid*>&) {
    return {};
}
Tile* MapUtilities::GetRandomTile(const std::vector<Grid*>&, tb::Random&) {
    return nullptr;
}
Tile* MapUtilities::GetRandomTileFromList(const std::vector<Grid*>&, tb::Random&) {
    return nullptr;
}
Grid* MapUtilities::GetRandomGridFromList(const std::vector<Grid*>&, const std::vector<Grid*>&,
                                          tb::Random&) {
    return nullptr;
}
