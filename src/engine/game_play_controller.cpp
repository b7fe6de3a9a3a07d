#include "engine/game_play_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/game_constants.h"
#include "board/layers.h"
#include "board/map_building.h"
#include "effects/effect_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "modes/boss_script.h"
#include "modes/load_mode_game.h"
#include "modes/popup_game.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/music_controller.h"

GamePlayController* GamePlayController::gamePlayController = nullptr;

namespace {

// Most tweens the board runs at once (every piece turning, falling and bouncing together).
constexpr int kMaxSimultaneousTweens = 1600;
// Curve flights playing at once at the busiest: cleared pieces and orders' items flying to their
// goals in a level end's blasts.
constexpr int kMaxSimultaneousPaths = 32;
// A level's busiest moments keep about 150 calls pending at once.
constexpr int kMaxSimultaneousTimers = 256;
// The level's end keeps a handful of its routines followed at once.
constexpr size_t kLevelEndRoutines = 16;

// The settling wait before a drop pass after a swap or a cascade, and after each pass.
constexpr float kPhaseWait = 0.15f;

// A stuck level's popup comes after the same pause as an ordinary loss's, and its notice is
// set small enough to fit the dialog.
constexpr float kStuckPopupWait = 0.5f;
constexpr float kStuckNoticeSize = 0.44f;

void ScaleUniform(tb::Node* node, float s) {
    if (node) node->localScale = {s, s, s};
}

// A box keeps its shape and its distance from the screen's middle grows with the screen.
void ScaleBox(tb::Node* node, float s) {
    if (!node) return;
    node->localScale = node->localScale * s;
    node->localPosition.y *= s;
}

// A bar keeps its width and grows in height, moving with the screen's height.
void StretchBar(tb::Node* node, float s) {
    if (!node) return;
    node->localScale.y *= s;
    node->localPosition.y *= s;
}

}  // namespace

// Levels that open on their introduction overlay with the board locked and hints off.
bool GamePlayController::IsIntroductionLevel(int level) {
    return tutorialsEnabled &&
           (level == kOrderIntroductionLevel || level == kBossIntroductionLevel);
}

float GamePlayController::ScreenScale(float aspect) {
    const double raw = (static_cast<double>(aspect) - 0.5625) * -1.2 + 1.0;
    // nearbyint rounds half to even under the default rounding mode.
    return static_cast<float>(std::nearbyint(raw * 100.0) / 100.0);
}

void GamePlayController::Awake() {
    engine().tweens().Reserve(kMaxSimultaneousTweens);
    engine().tweens().ReservePaths(kMaxSimultaneousPaths);
    engine().timers().Reserve(kMaxSimultaneousTimers);
    levelEndRoutines_.reserve(kLevelEndRoutines);
    gamePlayController = this;
    if (IsIntroductionLevel(Contance::NUMBER_LEVEL) && introduce) {
        introduce->SetActive(true);
        if (mapController && mapController->touchInputHandler)
            mapController->touchInputHandler->touchInputMask =
                TouchLayer::Mask(TouchLayer::IgnoreRaycast);
        isTurnHelp = false;
    }
}

void GamePlayController::Start() {
    // The level's own music; its win and lose jingles may play once again.
    if (MusicController* music = MusicController::music) {
        music->isRunOne = false;
        music->isRunOneLose = false;
        music->PlayOnGamePlay();
    }

    // Fit the screen furniture to the screen's shape.
    const tb::Scene* scene = node().scene();
    const float aspect = scene ? scene->camera.Aspect() : engine().camera().Aspect();
    const float s = ScreenScale(aspect);
    for (tb::Node* panel : {winPanel, losePanel, pausePanel, coinPanel, secondBackground})
        ScaleUniform(panel, s);
    for (tb::Node* box : {movesBox, goalBox, bossHealthBox, scoreBox})
        ScaleBox(box, s);
    for (tb::Node* bar : {background, bottomBar, topBar})
        StretchBar(bar, s);
    tb::Node* overlay = !IsIntroductionLevel(Contance::NUMBER_LEVEL)        ? nullptr
                        : Contance::NUMBER_LEVEL == kOrderIntroductionLevel ? lv1
                                                                            : lv3;
    if (overlay)
        for (const auto& child : overlay->children())
            StretchBar(child.get(), s);

    // A fresh flow: nothing pending, the first phase step runs at once. The game state left by
    // the previous level (a replay opens this scene again) waits for this one's entrance.
    ManagerGame::gameState = ManagerGame::GameState::STARTUP;
    isReceivingInput = true;
    dropFlag = false;
    dropDiagonalFlag = false;
    cascadeFlag = true;
    executeFlag = false;
    finalTryFlag = false;
    bonusingFlag = false;
    bonusRunning_ = false;
    gameInterceptorCount = 0;
    executionDelay = -1.f;
    helpDelay = kHelpDelay;
    sinceStart_ = 0;
    inputOpen_ = false;
    skipping_ = false;
    ManagerGame::MOVE = Contance::LIMIT;
    UpdateMoveDisplay();
}

void GamePlayController::OnDestroy() {
    if (gamePlayController == this) gamePlayController = nullptr;
    // A fast forward belongs to this level's bonus and never outlives it.
    if (skipping_ && IsAwake()) engine().SetStepsPerFrame(1);
}

bool GamePlayController::ReadyForInput() const {
    if (ManagerGame::gameState != ManagerGame::GameState::PLAYING) return false;
    if (hasStartBanner && sinceStart_ < kStartBannerTime) return false;
    if (ManagerGame::gameMode != ManagerGame::GameMode::ORDER_FULFILLMENT) return true;
    const LoadModeGame* modes = mapController ? mapController->loadModeGame : nullptr;
    if (!modes || sinceStart_ >= kLongestFirstCustomerWait) return true;
    const std::vector<LoadModeGame::OrderState> orders = modes->OrderStates();
    return orders.empty() ||
           std::any_of(orders.begin(), orders.end(),
                       [](const LoadModeGame::OrderState& order) { return order.atCounter; });
}

void GamePlayController::UpdateBonusSkip() {
    if (skipping_) {
        // Back to normal speed as soon as the popup is up (or the level is left undecided).
        const bool popupUp = popupGame && popupGame->IsOpen(popupGame->dialogWin);
        if (popupUp || !Contance::GAME_WIN || stuck_) {
            skipping_ = false;
            engine().SetStepsPerFrame(1);
        }
        return;
    }
    if (!Contance::GAME_WIN || stuck_ || !isWinEffect) return;
    if (popupGame && popupGame->IsOpen(popupGame->dialogWin)) return;
    const tb::Input& input = engine().input();
    if (!input.HasTouch() || input.GetTouch(0).phase != tb::TouchPhase::Began) return;
    skipping_ = true;
    engine().SetStepsPerFrame(kBonusSkipSteps);
}

void GamePlayController::Update(float dt) {
    sinceStart_ += dt;
    UpdateBonusSkip();
    if (!inputOpen_) inputOpen_ = ReadyForInput();
    if (stuck_) return;  // the level has ended; only its popup takes touches
    if (ManagerGame::gameState != ManagerGame::GameState::PLAYING) return;
    if (gameInterceptorCount > 0) return;
    // Input first, so a touch of this frame is seen by this frame's flow step.
    if (isReceivingInput && inputOpen_ && mapController && mapController->touchInputHandler)
        mapController->touchInputHandler->UpdateUserInput();
    UpdateGameFlow(dt);
}

void GamePlayController::UpdateGameFlow(float dt) {
    if (!mapController) return;
    if (!mapController->isProcessing) {
        // Idle: count down to the hint. Only a swap re-arms the timer, so the hint shows once
        // per idle period.
        if (helpDelay > 0 && isTurnHelp && inputOpen_) {
            helpDelay -= dt;
            if (helpDelay <= 0) mapController->ShowHelp();
        }
        return;
    }

    if (executeFlag) {
        mapController->HideHelp();
        helpDelay = kHelpDelay;
        executeFlag = false;
        SetExecutionDelay(kPhaseWait, kPhaseWait);
        dropFlag = true;
    }
    if (executionDelay >= 0) {
        executionDelay -= dt;
        return;
    }
    if (UpdateDrop()) return;
    if (!mapController->processingGrids.empty()) return;  // pieces still travelling
    // Chestnut exits are looked at in every turn-ended pass instead of at a settle, so that a
    // chestnut leaves whenever it reaches one, and never while the level is still opening.
    if (!dropFlag && !dropDiagonalFlag) GridColorEffect();
    const MapBuilding* building = mapController->mapBuilding;
    if (building && !building->listColorGrid.empty() && executionDelayTime >= 0) {
        executionDelayTime -= dt;
        return;
    }
    UpdateCascade();
}

bool GamePlayController::UpdateDrop() {
    if (dropFlag) {
        dropFlag = false;
        dropDiagonalFlag = true;
        const float t = mapController->Drop();
        if (t > 0) {
            SetExecutionDelay(t, kPhaseWait);
            return true;
        }
        cascadeFlag = true;
    }
    if (!dropDiagonalFlag) return false;
    dropDiagonalFlag = false;
    const float t = mapController->DropDiagonal();
    if (t > 0) {
        SetExecutionDelay(t, kPhaseWait);
        dropFlag = true;
        return true;
    }
    cascadeFlag = true;
    return false;
}

void GamePlayController::UpdateCascade() {
    if (!cascadeFlag) return;
    cascadeFlag = false;
    if (mapController->Cascade()) {
        if (++cascadePasses > kMaxCascadePasses) {
            EndLevelStuck("The board never settles.");
            return;
        }
        // A long chain of cascades earns a word of praise (not the win's own firing).
        if (EffectController::effectController && !Contance::GAME_WIN)
            EffectController::effectController->Praise(
                EffectController::PraiseForCascade(cascadePasses));
        dropFlag = true;
        SetExecutionDelay(kPhaseWait, kPhaseWait);
    } else {
        mapController->FinishProcessingPhase(true);
    }
}

void GamePlayController::SetExecutionDelay(float time, float _time) {
    // Only ever lengthens the pending wait.
    if (!(executionDelay < time)) return;
    executionDelay = time + _time;
    const bool hasColorGrids = mapController && mapController->mapBuilding &&
                               !mapController->mapBuilding->listColorGrid.empty();
    executionDelayTime = executionDelay + (hasColorGrids ? 0.15f : 0.1f);
}

void GamePlayController::OnTileCleared(tb::Vec3 /*position*/) {
    if (!mapController) return;
    if (!mapController->isProcessing) mapController->StartProcessingPhase(false);
    if (!dropFlag && !dropDiagonalFlag) dropFlag = true;
}

void GamePlayController::OnTileFinishedMoving() {
    if (!mapController) return;
    if (!mapController->isProcessing) mapController->StartProcessingPhase(false);
    if (ManagerGame::gameState == ManagerGame::GameState::PLAYING && !dropFlag && !dropDiagonalFlag)
        dropFlag = true;
}

bool GamePlayController::MayReshuffle(bool anyPieceToDeal) {
    if (stuck_) return false;
    // A decided level is over: a reshuffle would only play under its popup.
    if (Contance::GAME_WIN || Contance::GAME_LOSE) return false;
    // Without a piece to deal a reshuffle changes nothing, and after several in a row that
    // found no move the board cannot offer one: either way the player could only wait.
    if (!anyPieceToDeal || reshufflesInARow >= kMaxReshufflesInARow) {
        EndLevelStuck("No move can be made on this board.");
        return false;
    }
    ++reshufflesInARow;
    return true;
}

void GamePlayController::EndLevelStuck(std::string_view message) {
    if (stuck_) return;
    stuck_ = true;
    tb::log::warn("level " + std::to_string(Contance::NUMBER_LEVEL) + ": " + std::string(message) +
                  " The level ends.");
    isReceivingInput = false;
    if (mapController) {
        mapController->HideHelp();
        if (mapController->pauseBT) mapController->pauseBT->interactable = false;
    }
    if (!IsAwake()) return;
    const bool won = Contance::GAME_WIN;
    if (!won) {
        // Nothing else may decide this level now: no state check, no offer of extra moves,
        // which could not help a board like this.
        for (uint64_t id : levelEndRoutines_)
            engine().routines().Stop(id);
        levelEndRoutines_.clear();
        if (pendingCheckTimer_ != 0) engine().timers().Cancel(pendingCheckTimer_);
        pendingCheckTimer_ = 0;
        Contance::GAME_LOSE = true;
        StateLoseCharacter();
        soundLose();
    }
    engine().timers().After(
        kStuckPopupWait,
        [this, won, text = std::string(message)] {
            if (!popupGame) return;
            if (won) {
                popupGame->Win();
                return;
            }
            // The lose popup says why instead of its usual line.
            tb::Node* line =
                popupGame->dialogLose ? popupGame->dialogLose->Find("Message") : nullptr;
            if (line && line->text) {
                line->text->text = text;
                line->text->size = kStuckNoticeSize;  // a longer line than the usual one
            }
            popupGame->Lose();
        },
        &node());
}

void GamePlayController::GridColorEffect() {
    // The first settle of a level is the dealt board; paint applies from the next one on.
    if (!isPassFirstTime) {
        isPassFirstTime = true;
        return;
    }
    if (isCheckColorGrid) return;
    isCheckColorGrid = true;
    if (mapController) mapController->CheckColorGrid();
}

bool GamePlayController::CheckHatDe() {
    if (!isHaveHatDe || !mapController) return false;
    isCheckHatDeGrid = true;
    return mapController->CheckHatDe();
}

void GamePlayController::BossDropBlocker() {
    if (ManagerGame::gameMode != ManagerGame::GameMode::BOSS_BATTLE) return;
    // Without a boss in the scene there is nobody to drop blockers, and the swap count keeps
    // running until there is.
    if (!bossScript) return;
    if (ManagerGame::SPAW_TIME != Contance::bossScripts.spawn_time_B) return;
    bossScript->BossDropObstacle_Blocker();
    ManagerGame::SPAW_TIME = 0;
}

void GamePlayController::NoTouch() {
    if (mapController && mapController->touchInputHandler)
        mapController->touchInputHandler->touchInputMask = TouchLayer::Mask(TouchLayer::UI);
}

void GamePlayController::YesTouch() {
    if (mapController && mapController->touchInputHandler)
        mapController->touchInputHandler->touchInputMask = TouchLayer::Mask(TouchLayer::Grid);
}

void GamePlayController::RePlay() {
    engine().scenes().LoadScene(GameConstants::OBJECT_EDITOR_SCENE_NAME);
}

void GamePlayController::UpdateMoveDisplay() {
    if (movesText) movesText->text = std::to_string(ManagerGame::MOVE);
    if (Contance::GAME_WIN) isReceivingInput = false;
}

void GamePlayController::SugarEff(Tile* /*tile*/) {
    // A sugar piece's own effect object comes from the effect controller; it offers none yet,
    // so sugar pieces carry no effect object.
}

void GamePlayController::showIceCageEff(tb::Vec3 position) {
    if (EffectController::effectController)
        EffectController::effectController->IceCageBreak(position);
}
