#include "engine/game_play_controller.h"

GamePlayController* GamePlayController::gamePlayController = nullptr;

void GamePlayController::Awake() {}
void GamePlayController::Start() {}
void GamePlayController::Update(float) {}
void GamePlayController::OnDestroy() {}
void GamePlayController::UpdateGameFlow(float) {}
bool GamePlayController::UpdateDrop() {
    return false;
}
void GamePlayController::UpdateCascade() {}
void GamePlayController::SetExecutionDelay(float, float) {}
void GamePlayController::OnTileCleared(tb::Vec3) {}
void GamePlayController::OnTileFinishedMoving() {}
void GamePlayController::GridColorEffect() {}
void GamePlayController::CheckHatDe() {}
void GamePlayController::BossDropBlocker() {}
void GamePlayController::NoTouch() {}
void GamePlayController::YesTouch() {}
void GamePlayController::RePlay() {}
void GamePlayController::CheckStateGame() {}
void GamePlayController::UpdateMoveDisplay() {}
void GamePlayController::SugarEff(Tile*) {}
void GamePlayController::showIceCageEff(tb::Vec3) {}
