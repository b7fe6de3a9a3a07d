// One piece: typing, damage, clearing and display.
#include "pieces/tile.h"

void Tile::Awake() {}
tb::Node* Tile::MainNode() const {
    return nullptr;
}
tb::Node* Tile::EnhanceNode() const {
    return nullptr;
}
void Tile::SetTileData(const TileData& data) {
    tileData = data;
}
void Tile::SetTileData(const P_Object&) {}
void Tile::SetTileType(TileData::TileType type) {
    tileData.tileType = type;
}
void Tile::SetTileType(std::string_view) {}
void Tile::SetTileModifierType(std::string_view) {}
void Tile::SetTileColor(std::string_view) {}
void Tile::SetData(int32_t value) {
    tileData.data = value;
}
void Tile::SetProperties(TileData::TileType, TileData::TileColor, int32_t) {}
void Tile::ExtraCount() {}
void Tile::TransformInto(const TileData& newData) {
    tileData = newData;
}
void Tile::OnUpgrade() {}
bool Tile::OnTurnEnded(float& delay, bool) {
    delay = 0.f;
    return false;
}
bool Tile::Damage(std::string_view) {
    return false;
}
void Tile::OnNearbyTileCleared(Tile*, std::string_view) {}
void Tile::CowIdle() {}
void Tile::Clear() {}
void Tile::UpdateTileDisplay(std::string_view) {}
void Tile::SetEnableSpriteRender(tb::SpriteRenderer*, bool) {}
void Tile::SetMainRender(const std::string&) {}
void Tile::SetEnhanceRender(const std::string&, bool) {}
void Tile::SetEnhanceRender(const tb::Node&, bool) {}
void Tile::CancelMoveAction() {}
bool Tile::CheckSameColor(const Tile*, const Tile*) {
    return false;
}
bool Tile::CheckSameColor(const Tile*, const Tile*, const Tile*) {
    return false;
}
bool Tile::CheckSameHit(const Tile*, const Tile*) {
    return false;
}
bool Tile::CheckSameHit(const Tile*, const Tile*, const Tile*) {
    return false;
}
bool Tile::CheckSameHit(const Tile*, const Tile*, const Tile*, const Tile*) {
    return false;
}
