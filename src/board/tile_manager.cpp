#include "board/tile_manager.h"

TileManagerMatch3::TileManagerMatch3(MapController* controller, tb::Random* random)
    : mapController_(controller), random_(random) {}
void TileManagerMatch3::InitData() {}
TileData TileManagerMatch3::GetTileData(Grid*) {
    return TileData(TileData::TileType::match_object, TileData::TileColor::blue);
}
TileData::TileType TileManagerMatch3::GetTileType(std::string_view) {
    return TileData::TileType::match_object;
}
TileData::TileColor TileManagerMatch3::GetTileColor(std::string_view) {
    return TileData::TileColor::blue;
}
TileData::TileColor TileManagerMatch3::GetTileColorFromSpawnTable(const std::vector<P_Color>*) {
    return TileData::TileColor::blue;
}
void TileManagerMatch3::GetTileDataByPQueue(const P_ForcedSpawnQueue&, TileData&) {}
void TileManagerMatch3::GetTileDataBySpawnTable(const P_SpawnTable&, TileData&,
                                                const std::vector<P_Color>*) {}
bool TileManagerMatch3::CheckInLayer18(Grid*, P_Object_18*&) {
    return false;
}
void TileManagerMatch3::AddProcessTile(Tile*) {}
void TileManagerMatch3::AddDelayedKillTile(Tile*) {}
bool TileManagerMatch3::IsOnProcessTile(Tile*) const {
    return false;
}
bool TileManagerMatch3::IsOnDelayedKillTile(Tile*) const {
    return false;
}
void TileManagerMatch3::OnTileCleared(Tile*) {}
