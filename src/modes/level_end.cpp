// The end of a level: the state check at every turn end, the win sequence (celebration, the
// moves left turned into special pieces, every special fired, the win popup) and the loss with
// its offer of extra moves.
#include <algorithm>
#include <array>
#include <string>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/map_utilities.h"
#include "effects/effect_controller.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/boss_script.h"
#include "modes/clear_juice_script.h"
#include "modes/count_star_level.h"
#include "modes/load_mode_game.h"
#include "modes/popsicle_controller.h"
#include "modes/popup_game.h"
#include "pieces/piece_ref.h"
#include "pieces/special_pieces.h"
#include "pieces/tile.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/particles.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/skeleton.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "shell/music_controller.h"
#include "shell/sound_controller.h"

namespace {

using TileType = TileData::TileType;

constexpr float kStateCheckWait = 0.55f;
constexpr float kLosePopupWait = 0.5f;
constexpr float kBonusStartWait = 5.f;
constexpr float kBonusStep = 0.3f;
constexpr float kBonusToFiring = 0.35f;
constexpr int kPointsPerMoveLeft = 500;
constexpr float kStarFlight = 0.35f;
constexpr float kFireStep = 0.5f;
constexpr float kWinPopupWait = 1.5f;
constexpr int kWinBursts = 15;
constexpr float kWinBurstStep = 0.15f;
constexpr float kWinBurstLife = 1.f;

using SpareKind = EffectNodePool::Kind;

// An effect node of the level's end is done: it goes back to the effects' spares when they are
// there to take it, else it is destroyed.
void EndEffectNode(tb::Node& node) {
    if (EffectController* effects = EffectController::effectController)
        effects->GiveBackNode(node);
    else
        node.Destroy();
}
constexpr float kWinSparkSize = 0.45f;
constexpr float kWinSparkAlpha = 0.8f;
constexpr float kWinSparkLife = 0.6f;
constexpr float kWinCaptionScale = 0.85f;
constexpr float kWinCaptionGrow = 0.65f;
constexpr float kWinCaptionHold = 0.35f;
constexpr float kGirlWait = 2.f;
constexpr float kGirlJump = 2.2f;

// Sounds and music of the level's end.
constexpr std::string_view kClipBonusStar = "bonus_star";
constexpr std::string_view kMusicWin = "music_win";
constexpr std::string_view kMusicLose = "music_lose";

// A won level is marked, which opens the next one on the map, and counts towards the highest
// level won, which the map reads to find the next level (never lowered by a replay).
void MarkLevelFinished(tb::Preferences& prefs) {
    prefs.SetString("Level" + std::to_string(Contance::NUMBER_LEVEL), "Finish");
    if (prefs.GetInt("hlevel", 0) < Contance::NUMBER_LEVEL)
        prefs.SetInt("hlevel", Contance::NUMBER_LEVEL);
    prefs.Flush();
}

// The neighbour directions a rainbow or magnet looks in for a plain partner.
bool IsPartnerDirection(int slot) {
    return slot == Grid::BOTTOM || slot == Grid::BOTTOM_LEFT || slot == Grid::RIGHT ||
           slot == Grid::TOP;
}

tb::Color BurstColor(int index) {
    static constexpr std::array<uint32_t, 6> kColors = {0x3d8bff, 0x4cd964, 0xff9f1c,
                                                        0xb469ff, 0xff4d5a, 0xffd60a};
    return tb::Color::Rgb(kColors[static_cast<size_t>(index) % kColors.size()]);
}

}  // namespace

void GamePlayController::Track(uint64_t routine) {
    // Finished ones are dropped as new ones come, so the list stays short.
    std::erase_if(levelEndRoutines_,
                  [this](uint64_t id) { return !engine().routines().IsRunning(id); });
    if (routine != 0 && engine().routines().IsRunning(routine))
        levelEndRoutines_.push_back(routine);
}

bool GamePlayController::LevelEndPending() const {
    if (!IsAwake()) return false;
    if (pendingCheckTimer_ != 0 && engine().timers().IsPending(pendingCheckTimer_)) return true;
    return std::any_of(levelEndRoutines_.begin(), levelEndRoutines_.end(),
                       [this](uint64_t id) { return engine().routines().IsRunning(id); });
}

void GamePlayController::CheckStateGame() {
    if (!IsAwake()) return;
    Track(engine().routines().Start(CheckStateGameRoutine(), &node()));
}

void GamePlayController::CheckStateGameAfter(float seconds) {
    if (!IsAwake()) return;
    pendingCheckTimer_ = engine().timers().After(
        seconds, [this] { CheckStateGame(); }, &node());
}

tb::Routine GamePlayController::CheckStateGameRoutine() {
    if (Contance::GAME_WIN || ManagerGame::MOVE <= 0) isReceivingInput = false;
    const uint64_t check = ++stateChecks_;
    co_await tb::WaitSeconds{kStateCheckWait};
    // The cleared pieces still on their way to the goals may meet the goal: the level is decided
    // when the last of them has landed, win or loss, since nothing else would look at it again
    // before the player's next move. A win is never held back.
    co_await tb::WaitUntil{
        [] { return Contance::GAME_WIN || !LoadModeGame::GoalDeliveriesPending(); }};
    // A later check (of a later turn, or after a dialog) has the fresher view and decides.
    if (check != stateChecks_) co_return;
    // A turn began during the wait (the player's last move right after a turn end): its own
    // end decides, once its matches have been counted.
    if (mapController && mapController->isProcessing) co_return;

    tb::Preferences& prefs = engine().prefs();
    // A won level has nothing left to pause.
    if (Contance::GAME_WIN && mapController && mapController->pauseBT)
        mapController->pauseBT->interactable = false;
    if (Contance::GAME_WIN) {
        // A pause holds nothing back once the level is won: the bonus, the firing passes and
        // the popup follow whenever this check comes.
        if (ManagerGame::MOVE > 0 && !bonusingFlag) {
            // Won with moves left: they become special pieces, which are then fired.
            isReceivingInput = false;
            soundWin();
            if (!isWinEffect) WinEffect();
            SetTileType();
            MarkLevelFinished(prefs);
            ShowLittleGirl();
            co_return;
        }
        // The bonus under way fires the specials itself when it is done.
        if (bonusRunning_) co_return;
        // Won on the last move, or a firing pass's turn has ended: fire what is left.
        ManagerGame::MOVE = 0;
        MarkLevelFinished(prefs);
        soundWin();
        AutoEatSpecial();
        if (!isWinEffect) WinEffect();
        ShowLittleGirl();
        co_return;
    }
    // A loss waits for the pause to end.
    if (ManagerGame::MOVE > 0 || Contance::GAME_PAUSE) co_return;

    ManagerGame::MOVE = 0;
    StateLoseCharacter();
    Contance::GAME_LOSE = true;
    if (!popupGame) co_return;
    if (!isShowBuyMove) {
        popupGame->BeforeLose();
        isShowBuyMove = true;  // the offer is made once per level
    } else if (!popupGame->IsOpen(popupGame->dialogBuyMove)) {
        soundLose();
        co_await tb::WaitSeconds{kLosePopupWait};
        popupGame->Lose();
    }
}

void GamePlayController::ReserveForLevelEnd(size_t cells) {
    // One star a move, each for a piece on the board at the time.
    bonusChosen_.reserve(std::max(cells, static_cast<size_t>(std::max(ManagerGame::MOVE, 0))));
    bonusFree_.reserve(cells);
}

void GamePlayController::SetTileType() {
    if (!IsAwake() || bonusingFlag) return;  // one bonus per win
    bonusingFlag = true;
    bonusRunning_ = true;
    Track(engine().routines().Start(SetTileTypeRoutine(), &node()));
}

tb::Routine GamePlayController::SetTileTypeRoutine() {
    co_await tb::WaitSeconds{kBonusStartWait};
    const int bonus = ManagerGame::MOVE;
    // A piece already chosen for a star that is still flying is not chosen again.
    std::vector<PieceRef>& chosen = bonusChosen_;
    chosen.clear();
    chosen.reserve(static_cast<size_t>(std::max(bonus, 0)));
    std::vector<Grid*>& free = bonusFree_;  // the plain pieces not chosen yet
    free.clear();
    if (mapController) free.reserve(mapController->gridList.size());
    const auto isChosen = [&chosen](const Tile* tile) {
        return std::any_of(chosen.begin(), chosen.end(),
                           [tile](const PieceRef& ref) { return ref.get() == tile; });
    };
    for (int i = 0; i < bonus; ++i) {
        if (ManagerGame::MOVE > 0) --ManagerGame::MOVE;
        UpdateMoveDisplay();
        if (mapController) {
            free.clear();
            for (Grid* grid : mapController->gridList) {
                const Tile* tile = grid ? grid->tile : nullptr;
                if (tile && tile->Type() == TileType::match_object && !tile->isOnClearingProcess &&
                    !isChosen(tile))
                    free.push_back(grid);
            }
            // With no plain piece left no star flies, but the move still scores.
            if (Tile* tile = MapUtilities::GetRandomTile(free, engine().random())) {
                chosen.emplace_back(tile);
                CreateEffectStarEnd(tile);
            }
        }
        if (countStar) countStar->CountStar(kPointsPerMoveLeft);
        co_await tb::WaitSeconds{kBonusStep};
    }
    if (bonus > 0) co_await tb::WaitSeconds{kBonusToFiring};
    bonusRunning_ = false;
    AutoEatSpecial();
}

void GamePlayController::CreateEffectStarEnd(Tile* tile) {
    if (SoundController::sound) SoundController::sound->Play(kClipBonusStar);
    tb::Node* parent = effectParent ? effectParent : &node();
    EffectController* effects = EffectController::effectController;
    tb::Node* star = effects ? effects->TakeSpareNode(*parent, "BonusStar", SpareKind::Sprite)
                             : parent->CreateChild("BonusStar");
    star->sortingLayer = 50;
    star->sortingOrder = 20;
    if (!star->sprite) star->AddSprite({});
    star->sprite->picture = "ui_star";
    star->sprite->size = {0.8f, 0.8f};
    star->SetWorldPosition(starStartPoint);
    const tb::Vec3 to = tile->node().WorldPosition();
    tb::Random& random = engine().random();
    const float lowY = std::min(starStartPoint.y, to.y);
    const float highY = std::max(starStartPoint.y, to.y);
    const tb::Vec3 middle{random.Range(-1.f, 1.f), random.Range(lowY, highY), 0};
    Grid* grid = tile->grid;
    engine()
        .tweens()
        .MovePath(*star, starStartPoint, middle, to, kStarFlight)
        .SetEase(tb::Ease::Linear)
        .OnComplete([this, star, held = PieceRef(tile), grid] {
            EndEffectNode(*star);
            // The piece may have left its cell meanwhile; then there is nothing to turn.
            Tile* tile = held.OnCell(grid);
            if (!tile || tile->Type() != TileType::match_object) return;
            if (EffectController::effectController)
                EffectController::effectController->ClearBurst(tile->node().WorldPosition(),
                                                               tile->Color());
            RandomTileType(tile);
        });
}

void GamePlayController::RandomTileType(Tile* tile) {
    if (!tile || !IsAwake()) return;
    TileType type = TileType::row_breaker;
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::POPSICLE:
            type = TileType::bomb_rainbow;
            break;
        case ManagerGame::GameMode::CLEAR_JUICE:
            type = TileType::x_rainbow;
            break;
        default:
            type = engine().random().Range(0, 2) == 1 ? TileType::column_breaker
                                                      : TileType::row_breaker;
            break;
    }
    tile->TransformInto(TileData(type, tile->Color()));
}

void GamePlayController::AutoEatSpecial() {
    if (!IsAwake()) return;
    Track(engine().routines().Start(AutoEatSpecialRoutine(), &node()));
}

tb::Routine GamePlayController::AutoEatSpecialRoutine() {
    if (!mapController) co_return;
    bool fired = false;
    for (size_t i = 0; i < mapController->gridList.size(); ++i) {
        Grid* grid = mapController->gridList[i];
        if (!grid || grid->IsNull()) continue;
        Tile* tile = grid->tile;
        if (!tile) continue;
        if (tile->isSpecialActivable && tile->Type() != TileType::rainbow) {
            const PieceRef held(tile);
            co_await tb::WaitSeconds{kFireStep};
            // Another special's blast may have taken it meanwhile: cleared, parked in the pool
            // (and perhaps handed out again) or destroyed.
            tile = held.OnCell(grid);
            if (tile) mapController->ExecuteTile(tile, grid, false, true);
            fired = true;
            if (!tile) continue;
        }
        const bool pairs = tile->Type() == TileType::rainbow || tile->Type() == TileType::magnet;
        if (pairs && tile->grid == grid && !tile->isOnClearingProcess) {
            Tile* partner = nullptr;
            for (int slot = 0; slot < Grid::DIR_NUM && !partner; ++slot) {
                if (!IsPartnerDirection(slot)) continue;
                Grid* next = grid->GetGridInDir(static_cast<Grid::Direction>(slot));
                if (next && next->tile && next->tile->Type() == TileType::match_object &&
                    !next->tile->isOnClearingProcess)
                    partner = next->tile;
            }
            if (partner)
                CombineBooster::Active(mapController, tile, partner);
            else
                tile->Damage("");
            // Its effect is still to play out, so this pass is not the last one.
            fired = true;
        }
    }
    if (fired) co_return;
    // Nothing left to fire: once the board is settled, the win popup.
    if (dropFlag || dropDiagonalFlag || !mapController->processingGrids.empty()) co_return;
    SetExecutionDelay(0.5f, 0.15f);
    mapController->HideHelp();
    co_await tb::WaitSeconds{kWinPopupWait};
    if (popupGame) popupGame->Win();
}

void GamePlayController::WinEffect() {
    if (!IsAwake() || isWinEffect) return;
    isWinEffect = true;  // one celebration, however many checks see the win
    Track(engine().routines().Start(WinEffectRoutine(), &node()));
}

tb::Routine GamePlayController::WinEffectRoutine() {
    tb::Node* parent = effectParent ? effectParent : &node();
    for (int i = 0; i < kWinBursts; ++i) {
        co_await tb::WaitSeconds{kWinBurstStep};
        tb::Random& random = engine().random();
        // The boss's coloured hit bursts when the scene has them, else plain sparks.
        const std::vector<tb::Node*>* templates =
            bossScript && !bossScript->effectHitBossColor.empty() ? &bossScript->effectHitBossColor
                                                                  : nullptr;
        const int pick = random.Range(0, templates ? static_cast<int>(templates->size()) : 6);
        tb::Node* burst = nullptr;
        if (templates && (*templates)[static_cast<size_t>(pick)]) {
            const tb::Node& model = *(*templates)[static_cast<size_t>(pick)];
            if (EffectController* effects = EffectController::effectController) {
                burst = effects->CopyOf(model, *parent);
            } else {
                burst = parent->AddChild(model.Clone());
                burst->SetActive(true);
            }
        } else {
            EffectController* effects = EffectController::effectController;
            burst = effects ? effects->TakeSpareNode(*parent, "WinBurst", SpareKind::Particles)
                            : parent->CreateChild("WinBurst");
            burst->sortingLayer = 50;
            burst->sortingOrder = 30;
            tb::ParticleEmitter& sparks =
                burst->particles ? *burst->particles : burst->AddParticles();
            sparks.picture = "fx_spark";
            sparks.startColor = BurstColor(pick);
            sparks.speedMin = 2.f;
            sparks.speedMax = 5.f;
        }
        burst->SetWorldPosition({random.Range(-1.7f, 1.7f), random.Range(-2.25f, 1.65f), 0});
        if (burst->particles) {
            // Sparks over the board, never discs that hide it: small, see-through, and gone
            // within a blink.
            tb::ParticleEmitter& sparks = *burst->particles;
            sparks.sizeStart = kWinSparkSize;
            sparks.sizeEnd = kWinSparkSize * 0.25f;
            sparks.startColor.a = std::min(sparks.startColor.a, kWinSparkAlpha);
            sparks.endColor.a = 0.f;
            sparks.lifeMin = std::min(sparks.lifeMin, kWinSparkLife);
            sparks.lifeMax = std::min(sparks.lifeMax, kWinSparkLife);
            sparks.ratePerSecond = 0;  // one burst, no steady stream
            sparks.emitting = false;
            sparks.Burst(24, random);
        }
        engine().timers().After(
            kWinBurstLife, [burst] { EndEffectNode(*burst); }, burst);
    }
    if (textWin) {
        textWin->localScale = {0, 0, 0};
        textWin->SetActive(true);
        engine()
            .tweens()
            .Scale(*textWin, {kWinCaptionScale, kWinCaptionScale, kWinCaptionScale},
                   kWinCaptionGrow)
            .OnComplete([this] { HideTextwin(); });
    }
}

void GamePlayController::HideTextwin() {
    if (!textWin || !IsAwake()) return;
    tb::Node* caption = textWin;
    engine().timers().After(
        kWinCaptionHold, [caption] { caption->SetActive(false); }, caption);
}

void GamePlayController::ShowLittleGirl() {
    if (!IsAwake() || runLittleGirl != 0 || girlStarted_) return;
    girlStarted_ = true;
    Track(engine().routines().Start(ShowLittleGirlRoutine(), &node()));
}

tb::Routine GamePlayController::ShowLittleGirlRoutine() {
    co_await tb::WaitSeconds{kGirlWait};
    if (littleGirlske) {
        littleGirlske->node().SetActive(true);
        littleGirlske->SetAnimation(0, "jump", false);
    }
    co_await tb::WaitSeconds{kGirlJump};
    if (littleGirlske) littleGirlske->SetAnimation(1, "dance", true);
    runLittleGirl = 1;
}

void GamePlayController::StateLoseCharacter() {
    const LoadModeGame* modes = mapController ? mapController->loadModeGame : nullptr;
    switch (ManagerGame::gameMode) {
        case ManagerGame::GameMode::BOSS_BATTLE: {
            BossScript* boss = bossScript ? bossScript : modes ? modes->bossScript : nullptr;
            if (boss) boss->AnimationWinOrLose(boss->bossAnimation, "win", true);
            break;
        }
        case ManagerGame::GameMode::POPSICLE: {
            PopsicleController* popsicles = popsicleControll ? popsicleControll
                                            : modes          ? modes->popsicleController
                                                             : nullptr;
            if (popsicles) popsicles->Popsicle_Lose();
            break;
        }
        case ManagerGame::GameMode::CLEAR_JUICE: {
            Clear_JuiceScript* juice = clearJuice ? clearJuice
                                       : modes    ? modes->clearJuiceScript
                                                  : nullptr;
            if (juice) juice->Clear_Juice_Lose();
            break;
        }
        default:
            break;
    }
}

void GamePlayController::soundWin() {
    if (MusicController::music) {
        MusicController::music->PlayWin();
        return;
    }
    if (IsAwake()) engine().audio().PlayMusic(kMusicWin, 1.f, false);
}

void GamePlayController::soundLose() {
    if (MusicController::music) {
        MusicController::music->PlayLose();
        return;
    }
    if (IsAwake()) engine().audio().PlayMusic(kMusicLose, 1.f, false);
}
