// The board owner's part in the game flow: the start of play, opening and closing processing
// phases, the drop and cascade steps, the settle checks and the swap helpers of combinations.
#include <algorithm>
#include <vector>

#include "board/game_constants.h"
#include "board/map_building.h"
#include "board/pooling_manager.h"
#include "board/tile_manager.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "pieces/conveyor.h"
#include "pieces/special_pieces.h"
#include "pieces/tile_hooks.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace {

// The pieces' entrance: they grow back and spin twice while the board slides in.
constexpr float kEntranceWaitOrder = 0.5f;
constexpr float kEntranceWaitOther = 1.f / 6.f;
constexpr float kEntranceGrowTime = 0.5f;
constexpr float kEntranceTurnTime = 0.45f;
constexpr int kEntranceTurns = 2;
constexpr float kBoardSlideTime = 0.5f;
constexpr float kBoardBounceTime = 0.2f;
constexpr float kBoardBounceX = 0.3f;
// The gameplay scene's place in the scene list; only there does the board overshoot.
constexpr int kGamePlayBuildIndex = 3;
// The level whose fourth phase end is scripted by its tutorial and must not reshuffle.
constexpr int kScriptedLevel = 4;
// Room beyond what a cell's piece holder has when play starts, and for the touches of a frame.
constexpr size_t kHolderRoom = 4;
constexpr size_t kTouchRoom = 4;
constexpr int kScriptedPhaseEnd = 4;

constexpr float kPhaseWait = 0.15f;

}  // namespace

MapController::MapController() = default;
MapController::~MapController() = default;

// Whether a reshuffle has anything to deal: a plain piece on a playable cell.
static bool HasPieceToDeal(const std::vector<Grid*>& grids) {
    return std::any_of(grids.begin(), grids.end(), [](const Grid* grid) {
        const Tile* piece = grid && !grid->IsNull() ? grid->tile : nullptr;
        return piece && piece->isHit && piece->isSwappable && piece->isDroppable &&
               !piece->isSpecialActivable;
    });
}

// The flow component of this board: the wired one, else the scene's instance.
static GamePlayController* FlowOf(const MapController& map) {
    return map.gamePlayController ? map.gamePlayController : GamePlayController::gamePlayController;
}

void MapController::ReserveForPlay() {
    // A cell is in each list at most once.
    const size_t cells = gridList.size();
    processingGrids.reserve(cells);
    emptyGrids.reserve(cells);
    for (Grid* grid : gridList) {
        if (!grid) continue;
        // Its piece, and for the moment of a swap the one coming in, besides its overlays.
        tb::Node* holder = grid->dynamicComponents ? grid->dynamicComponents : &grid->node();
        holder->ReserveChildren(holder->children().size() + kHolderRoom);
    }
    if (touchInputHandler) {
        touchInputHandler->touchList.reserve(kTouchRoom);
        touchInputHandler->touchesOld.reserve(kTouchRoom);
    }
    if (GamePlayController* flow = FlowOf(*this)) flow->ReserveForLevelEnd(cells);
    // A magnet may pull in every piece of a colour.
    CombineBooster::nearMagnetGridList.reserve(
        std::max(cells, static_cast<size_t>(GameConstants::CACHE_NUMBER_GRID_CHECKING)));
}

void MapController::GoPlay() {
    ReserveForPlay();
    // Every ordinary piece shrinks away and comes back with the board.
    std::vector<Tile*> pieces;
    for (Grid* grid : gridList) {
        if (!grid || grid->IsNull()) continue;
        Tile* piece = grid->tile;
        if (!piece || !piece->isHit || !piece->isSwappable || !piece->isDroppable) continue;
        piece->node().localScale = {0, 0, 0};
        pieces.push_back(piece);
    }

    const float wait = ManagerGame::gameMode == ManagerGame::GameMode::ORDER_FULFILLMENT
                           ? kEntranceWaitOrder
                           : kEntranceWaitOther;
    engine().timers().After(
        wait,
        [this, pieces] {
            tb::TweenManager& tweens = engine().tweens();
            for (Tile* piece : pieces) {
                tweens.Scale(piece->node(), tb::Vec3::One(), kEntranceGrowTime);
                tweens.RotateAround(piece->node(), {0, 0, 1}, 360.f, kEntranceTurnTime)
                    .SetLoops(kEntranceTurns, tb::LoopType::Restart);
            }

            tb::Node* board = boardNode;
            if (!board && mapBuilding && mapBuilding->gridContainer)
                board = mapBuilding->gridContainer->parent();
            auto startPlay = [this] {
                if (pauseBT) pauseBT->interactable = true;
                ManagerGame::gameState = ManagerGame::GameState::PLAYING;
                if (GamePlayController* flow = FlowOf(*this)) flow->dropFlag = true;
                if (Contance::NUMBER_LEVEL == 1 && bt1) bt1->interactable = true;
                if (Contance::NUMBER_LEVEL == 4 && bt3) bt3->interactable = true;
                isProcessing = true;
            };
            if (!board) {
                startPlay();
                return;
            }
            const tb::Vec3 at = board->WorldPosition();
            tweens.Move(*board, {0, at.y, at.z}, kBoardSlideTime)
                .OnComplete([this, board, at, startPlay] {
                    const tb::Scene* scene = engine().scenes().Active();
                    const bool inGamePlay =
                        scene && engine().scenes().BuildIndex(scene->name()) == kGamePlayBuildIndex;
                    const tb::Vec3 bounce =
                        inGamePlay ? tb::Vec3{kBoardBounceX, at.y, at.z} : tb::Vec3{0, 0, 0};
                    engine()
                        .tweens()
                        .Move(*board, bounce, kBoardBounceTime)
                        .SetLoops(2, tb::LoopType::PingPong)
                        .OnComplete(startPlay);
                });
        },
        &node());
}

void MapController::StartProcessingPhase(bool newTurn) {
    if (!isProcessing && newTurn) canRunFinishTurn = true;
    HideHelp();
    isProcessing = true;
}

void MapController::FinishProcessingPhase(bool isFinishTurn) {
    ++countFFF;
    GamePlayController* flow = FlowOf(*this);

    if (!canRunFinishTurn && isFinishTurn) {
        // The turn ends.
        isProcessing = false;
        if (flow) {
            flow->cascadePasses = 0;
            flow->CheckStateGame();
            flow->BossDropBlocker();
        }
        if (mapConditionChecker || mapConditionCheckerMatch2x2) {
            // The first checker that finds a move also records it as the hint.
            const bool hasMove =
                (mapConditionChecker && mapConditionChecker->CheckAvailableMove()) ||
                (mapConditionCheckerMatch2x2 && mapConditionCheckerMatch2x2->CheckAvailableMove());
            const bool scripted =
                Contance::NUMBER_LEVEL == kScriptedLevel && countFFF == kScriptedPhaseEnd;
            if (hasMove) {
                if (flow) flow->MoveFound();
            } else if (!scripted && (!flow || flow->MayReshuffle(HasPieceToDeal(gridList)))) {
                NoMoreMove();
            }
        }
        processingGrids.clear();
        Yogurt::convertedThisTurn = false;
        return;
    }

    // The turn-ended pass: belts move (only at the first rest of a swap's phase), then every
    // cell and its piece react to the turn.
    float beltTime = 0;
    bool moved = false;
    if (isFinishTurn) {
        canRunFinishTurn = false;
        if (conveyorBeltController) moved = conveyorBeltController->HandleConvey(beltTime);
    }
    float turnTime = 0;
    bool changed = false;
    for (Grid* grid : gridList) {
        if (grid && grid->OnTurnEnded(turnTime, isFinishTurn)) changed = true;
    }
    // Chestnuts standing on an exit cell leave now; their clears bring one more drop.
    if (isFinishTurn && flow && flow->CheckHatDe()) {
        changed = true;
        turnTime = std::max(turnTime, GameConstants::TIME_CLEAR_TILE);
    }
    if (flow && (moved || changed))
        flow->SetExecutionDelay(std::max(turnTime, beltTime), kPhaseWait);
    if (moved) {
        HideHelp();
        if (flow) flow->dropFlag = true;
    }
    if (flow) flow->cascadeFlag = true;
}

float MapController::Drop() {
    if (!tileSpawner) return 0.f;
    const float fell = tileSpawner->ShrinkTiles(Grid::BOTTOM, false);
    const float spawned = tileSpawner->SpawnTiles(Grid::BOTTOM);
    return std::max(fell, spawned);
}

float MapController::Spawn() {
    return tileSpawner ? tileSpawner->SpawnTiles(Grid::BOTTOM) : 0.f;
}

float MapController::DropDiagonal() {
    return tileSpawner ? tileSpawner->ShrinkTiles(Grid::BOTTOM, true) : 0.f;
}

bool MapController::Cascade() {
    bool found = gameInputProcessor &&
                 gameInputProcessor->ProcessInput(gridList, GameEnum::ProcessType::CASCADE);
    if (!tileManager) return found;

    // Special pieces waiting to fire: those still moving wait for the next check, those already
    // clearing are dropped, the rest fire now.
    std::vector<Tile*>& waiting = tileManager->cascadingTiles;
    for (size_t i = 0; i < waiting.size();) {
        Tile* piece = waiting[i];
        if (piece && piece->isMoving) {
            ++i;
            continue;
        }
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
        if (!piece || piece->isOnClearingProcess) continue;
        ExecuteTile(piece, piece->grid, false, true);
        found = true;
    }
    return found;
}

bool MapController::CheckHatDe() {
    return Hatde::LeaveExitCells(this);
}

void MapController::CheckColorGrid() {
    if (!mapBuilding || mapBuilding->listColorGrid.empty()) return;
    using Type = TileData::TileType;
    for (Grid* grid : mapBuilding->listColorGrid) {
        if (!grid || !grid->tile) continue;
        Tile* piece = grid->tile;
        const Type type = piece->Type();
        const std::vector<std::string>* sprites = nullptr;
        switch (type) {
            case Type::candy:
                sprites = tileSpawner ? &tileSpawner->candyObjectSprite : nullptr;
                break;
            case Type::match_object:
                sprites = tileSpawner ? &tileSpawner->matchObjectSprite : nullptr;
                break;
            case Type::bomb_breaker:
                sprites = tileSpawner ? &tileSpawner->bombBreakerSprite : nullptr;
                break;
            case Type::column_breaker:
                sprites = tileSpawner ? &tileSpawner->columnBreakerSprite : nullptr;
                break;
            case Type::row_breaker:
                sprites = tileSpawner ? &tileSpawner->rowBreakerSprite : nullptr;
                break;
            default:
                continue;  // only coloured plain and breaker pieces take paint
        }
        const int paint = static_cast<int>(grid->gridData.gridColorType);
        if (paint == static_cast<int>(piece->Color())) continue;
        if (paint >= 0 && paint < GameConstants::MAX_COLOR) {
            piece->tileData.tileColor = static_cast<TileData::TileColor>(paint);
            // The picture follows the colour, so the piece looks like what it matches as.
            if (sprites && static_cast<size_t>(paint) < sprites->size())
                piece->SetMainRender((*sprites)[static_cast<size_t>(paint)]);
        }
        if (tileSpawner) tileSpawner->ShowStarsEffect(grid);
    }
}

void MapController::ActiveBoosterSwapped(Tile* tile1, Tile* tile2) {
    CombineBooster::Active(this, tile1, tile2);
}

Tile* MapController::swapTileToMatchObject(Grid* grid, Tile* tile1, Tile* tile2) {
    PoolingManager* pool = PoolingManager::poolingManager;
    if (!pool || !grid || !tile2) return nullptr;
    const TileData::TileColor color = tile2->Color();
    if (tile1) pool->AddTileToPool(tile1);
    Tile* made = pool->GetTileMatchObjectFromPool(color);
    if (made) grid->SetTile(made, true);
    return made;
}

Tile* MapController::swapMatchObjectToTile(Grid* grid, Tile* tile1) {
    PoolingManager* pool = PoolingManager::poolingManager;
    if (!pool || !grid || !tile1) return nullptr;
    const TileData::TileColor color = tile1->Color();
    pool->AddTileMatchObjectToPool(tile1);
    Tile* made = pool->GetTileFromPool();
    if (!made) return nullptr;
    made->tileData.tileColor = color;
    grid->SetTile(made, true);
    return made;
}

Grid* MapController::GetGrid(int column, int row) const {
    const int width = Contance::width;
    const int height = Contance::height;
    if (column < 0 || row < 0 || column >= width || row >= height) return nullptr;
    const size_t index =
        static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column);
    return index < gridList.size() ? gridList[index] : nullptr;
}

bool MapController::HasMovingPiece() const {
    return std::any_of(gridList.begin(), gridList.end(), [](const Grid* grid) {
        const Tile* piece = grid ? grid->tile : nullptr;
        return piece && (piece->isMoving || piece->isOnClearingProcess || piece->isTransforming);
    });
}
