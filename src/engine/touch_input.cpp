#include "engine/touch_input.h"

#include "board/game_constants.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/piece_ref.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "shell/sound_controller.h"

tb::Vec2 TouchInputHandler::LastestTouchPosition{};

namespace {

// The cell a touched object belongs to: its own, or that of the nearest ancestor with one (a
// touch on a piece or on a cell's art finds the cell).
Grid* CellOf(tb::Node* obj) {
    for (tb::Node* node = obj; node; node = node->parent())
        if (Grid* grid = node->GetComponent<Grid>()) return grid;
    return nullptr;
}

GameEnum::InputState StateOf(tb::TouchPhase phase) {
    switch (phase) {
        case tb::TouchPhase::Began:
            return GameEnum::InputState::BEGIN;
        case tb::TouchPhase::Ended:
            return GameEnum::InputState::END;
        case tb::TouchPhase::Canceled:
            return GameEnum::InputState::CANCEL;
        case tb::TouchPhase::Moved:
        case tb::TouchPhase::Stationary:
            break;
    }
    return GameEnum::InputState::MOVE;
}

// Puts a piece (or nothing) on a cell off-centre and slides it home for the swap's duration.
void PlaceAndSlide(Grid* grid, Tile* piece) {
    grid->SetTile(piece, false);
    if (piece) grid->MoveTileToCenter(GameConstants::SPEED_SWAP_TILE, Tile::MoveFinishType::SWAP);
}

}  // namespace

void TouchInputHandler::UpdateUserInput() {
    if (!inputReceiver) return;
    tb::Input& input = engine().input();
    if (input.TouchCount() < 1) return;

    touchesOld = touchList;
    touchList.clear();

    // Only the first finger plays.
    const tb::Touch touch = input.GetTouch(0);
    tb::Scene* scene = node().scene();
    if (!scene) return;
    const tb::Vec2 world = tb::ScreenToWorld(scene->camera, touch.position);
    LastestTouchPosition = world;
    hit = tb::HitTest(scene->root(), world, touchInputMask);
    if (!hit) return;

    touchList.push_back(hit);
    const GameEnum::InputState state = StateOf(touch.phase);
    inputReceiver->UpdateInput(world, hit, state);
    // A new touch lets the paint cells act again at the next settle.
    if (state == GameEnum::InputState::BEGIN && GamePlayController::gamePlayController)
        GamePlayController::gamePlayController->isCheckColorGrid = false;
}

InputControlMatch3::InputControlMatch3(MapController* controller)
    : mapController(controller),
      inputProcessor(controller ? controller->gameInputProcessor.get() : nullptr) {
    swapCells_.reserve(2);
}

void InputControlMatch3::UpdateInput(tb::Vec2 /*pos*/, tb::Node* obj,
                                     GameEnum::InputState inState) {
    if (!mapController) return;
    IMapConditionChecker* checker = mapController->mapConditionChecker.get();

    switch (inState) {
        case GameEnum::InputState::BEGIN: {
            Grid* grid = CellOf(obj);
            if (!grid) {
                ZorbDebug::LogDebug("Not found grid");
                return;
            }
            if (!selectedGrid) {
                TrySelectGrid(grid);
                return;
            }
            if (SwapUnderWay()) return;
            if (checker && checker->CheckSwappable(selectedGrid, grid))
                AttemptSwap(selectedGrid, grid);
            else
                TrySelectGrid(grid);  // a tap elsewhere moves the selection there
            return;
        }
        case GameEnum::InputState::MOVE: {
            // Sliding a selected piece into a straight neighbour swaps as soon as it enters.
            Grid* grid = CellOf(obj);
            if (!grid || !selectedGrid || grid == selectedGrid) return;
            if (SwapUnderWay()) return;
            if (!checker || !checker->CheckSwappable(selectedGrid, grid)) return;
            AttemptSwap(selectedGrid, grid);
            return;
        }
        case GameEnum::InputState::END:
        case GameEnum::InputState::CANCEL:
            return;
    }
}

bool InputControlMatch3::SwapUnderWay() const {
    // A real swap sets neither flag until its matches are looked for, 0.19 s after it began;
    // a second swap in that time would be played on pieces the first one is about to clear.
    return mapController->isSwapping || pendingSwaps > 0;
}

void InputControlMatch3::AttemptSwap(Grid* first, Grid* second) {
    IMapConditionChecker* lines = mapController->mapConditionChecker.get();
    IMapConditionChecker* squares = mapController->mapConditionCheckerMatch2x2.get();
    const bool executable = (lines && lines->CheckSwapExecutable(first, second)) ||
                            (squares && squares->CheckSwapExecutable(first, second));
    if (executable) {
        if (SoundController::sound) SoundController::sound->Swap_Move();
        SwapTiles(first, second);
    } else {
        if (SoundController::sound) SoundController::sound->WrongSwap();
        FakeSwapTiles(first, second);
    }
    selectedGrid = nullptr;
}

void InputControlMatch3::TrySelectGrid(Grid* grid) {
    const Tile* piece = grid && !grid->IsNull() ? grid->tile : nullptr;
    const bool selectable =
        piece && piece->isSwappable && !piece->isMoving && !piece->isOnClearingProcess;
    selectedGrid = selectable ? grid : nullptr;
}

void InputControlMatch3::SwapTiles(Grid* grid1, Grid* grid2) {
    if (!mapController || !grid1 || !grid2) return;
    if (mapController->isProcessing) return;  // the board is busy; the swap is dropped

    Tile* tile1 = grid1->tile;
    Tile* tile2 = grid2->tile;
    grid1->SetTile(nullptr, false);
    grid2->SetTile(nullptr, false);
    if (tile1) grid2->SetTile(tile1, false);
    if (tile2) grid1->SetTile(tile2, false);
    if (grid1->tile)
        grid1->MoveTileToCenter(GameConstants::SPEED_SWAP_TILE, Tile::MoveFinishType::SWAP);
    if (grid2->tile)
        grid2->MoveTileToCenter(GameConstants::SPEED_SWAP_TILE, Tile::MoveFinishType::SWAP);

    ++pendingSwaps;
    MapController* map = mapController;
    mapController->engine().timers().After(
        GameConstants::SPEED_SWAP_TILE,
        [this, map, grid1, grid2] {
            --pendingSwaps;
            if (ManagerGame::limitType == ManagerGame::LimitType::MOVE_LIMIT &&
                ManagerGame::MOVE > 0) {
                --ManagerGame::MOVE;
                ++ManagerGame::SPAW_TIME;
                GamePlayController* flow = map->gamePlayController
                                               ? map->gamePlayController
                                               : GamePlayController::gamePlayController;
                if (flow) flow->UpdateMoveDisplay();
            }
            // Pieces that react to a move do so before the swap's matches are looked for.
            map->FinishProcessingPhase(false);
            IGameInputProcessor* processor =
                inputProcessor ? inputProcessor : map->gameInputProcessor.get();
            if (!processor) return;
            if (swapCellsInUse_) {
                processor->ProcessInput({grid1, grid2}, GameEnum::ProcessType::SWAP);
                return;
            }
            swapCellsInUse_ = true;
            swapCells_.assign({grid1, grid2});
            processor->ProcessInput(swapCells_, GameEnum::ProcessType::SWAP);
            swapCellsInUse_ = false;
        },
        &mapController->node());
}

void InputControlMatch3::FakeSwapTiles(Grid* grid1, Grid* grid2) {
    if (!mapController || !grid1 || !grid2) return;
    Tile* tile1 = grid1->tile;
    Tile* tile2 = grid2->tile;
    if (mapController->isProcessing) return;

    // Out: each piece goes to the other cell (a missing piece leaves its partner's cell empty,
    // so no piece is ever on two cells).
    PlaceAndSlide(grid2, tile1);
    PlaceAndSlide(grid1, tile2);
    mapController->isSwapping = true;
    ++pendingSwaps;

    MapController* map = mapController;
    tb::Timers& timers = mapController->engine().timers();
    timers.After(
        GameConstants::SPEED_SWAP_TILE,
        [this, map, grid1, grid2, out1 = PieceRef(tile1), out2 = PieceRef(tile2),
         had1 = tile1 != nullptr, had2 = tile2 != nullptr] {
            // And back, as long as both cells still hold what the swing put there; a piece
            // taken meanwhile must not be put back on the board, nor a newcomer be pushed off.
            const bool intact = (had1 ? out1.OnCell(grid2) != nullptr : !grid2->tile) &&
                                (had2 ? out2.OnCell(grid1) != nullptr : !grid1->tile);
            if (intact) {
                PlaceAndSlide(grid1, out1.get());
                PlaceAndSlide(grid2, out2.get());
            }
            map->engine().timers().After(
                GameConstants::SPEED_SWAP_TILE,
                [this, map] {
                    map->isSwapping = false;
                    --pendingSwaps;
                },
                &map->node());
        },
        &mapController->node());
}
