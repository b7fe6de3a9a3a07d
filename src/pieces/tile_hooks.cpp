// Per-type behaviour of plain pieces, candy, obstacles and modifiers.
#include "pieces/tile_hooks.h"

float MatchObject::TransformProcess(Tile*) {
    return 0.f;
}
float MatchObject::OnClear(Tile*) {
    return 0.f;
}
void MatchObject::UpdateGraphic(Tile*) {}
float Candy::TransformProcess(Tile*) {
    return 0.f;
}
float Candy::OnClear(Tile*) {
    return 0.f;
}
void Candy::UpdateGraphic(Tile*) {}
float Hatde::OnClear(Tile*) {
    return 0.f;
}
void Hatde::UpdateGraphic(Tile*) {}
void Sugar::UpdateGraphic(Tile*, std::string_view) {}
void Sugar::HandleEffectYollowData(Tile*) {}
void Sugar::SyncDataFromI(Tile*) {}
void Sugar::SyncDataFromO(Tile*) {}
void Bee::UpdateGraphic(Tile*) {}
void IceCube::UpdateGraphic(Tile*) {}
void Muffin::UpdateGraphic(Tile*) {}
void Muffin::HandleEffectYollowData(Tile*) {}
void Cow::Activate(Grid*, std::string_view) {}
void Fountain::OnUpgrade(Tile*) {}
void Fountain::UpdateGraphic(Tile*, bool) {}
void Fountain::Activate(Grid*) {}
float Coconut1::TransformProcess(Tile*) {
    return 0.f;
}
void Coconut1::OnUpgrade(Tile*) {}
void Coconut1::UpdateGraphic(Tile*) {}
float Coconut2::TransformProcess(Tile*) {
    return 0.f;
}
float Coconut2::OnClear(Tile*) {
    return 0.f;
}
void Coconut2::UpdateGraphic(Tile*) {}
bool Yogurt::convertedThisTurn = false;
float Yogurt::OnTurnEnded(Tile*) {
    return 0.f;
}
float Yogurt::OnClear(Tile*) {
    return 0.f;
}
void Yogurt::UpdateGraphic(Tile*) {}
void Yogurt::Activate(Grid*) {}
void IceBlock::OnUpgrade(Tile*) {}
