/*
 * Runs one game without a window: it owns an engine, opens a scene on it and advances it by a
 * fixed step, pushing touches into the engine's input between frames. Every method that waits
 * comes down to Frame, so game time moves only when a caller asks for it. Open has to come before
 * questions about the board. PlayHints shows the usual cycle: Hint names a swap, Swap performs it
 * as touches, and RunUntilRest lets the board settle. The state of a run lives partly in static
 * fields that the constructor resets, so two sessions should not be in use at once.
 */
#include "tools/game_session.h"

#include <cmath>
#include <string>

#include "board/game_constants.h"
#include "board/map_building.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "modes/popup_game.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "shell/scenes.h"
#include "shell/tips.h"

namespace {

// Static records that belong to one run of a level; a new session starts them afresh.
void ResetRunState() {
    // A WIN state or a GAME_LOSE flag left by an earlier session would make LevelOver true at
    // once, and RunUntilRest would return without running a frame.
    ManagerGame::gameState = ManagerGame::GameState::NOT_RUNNING;
    ManagerGame::MOVE = 0;
    ManagerGame::SPAW_TIME = 0;
    Contance::GAME_WIN = false;
    Contance::GAME_LOSE = false;
    Contance::GAME_PAUSE = false;
    Contance::SCORE = 0;
    Contance::CURRENT_LEVEL = 0;
}

}  // namespace

GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {
    ResetRunState();
    // This is a static switch, so it is set for every session, also when off; otherwise the choice
    // of the session before would carry over.
    GamePlayController::tutorialsEnabled = options_.tutorials;
    TipController::CaseNumber = 1;  // as at the start of the program
    tb::EngineOptions engineOptions;
    engineOptions.assetsDir = options_.assetsDir;
    engineOptions.prefsPath = options_.prefsPath;
    engineOptions.seed = options_.seed;
    engine_ = std::make_unique<tb::Engine>(engineOptions);
    RegisterScenes(engine_->scenes());
}

GameSession::~GameSession() = default;

bool GameSession::Open(std::string* error, float maxSeconds) {
    Contance::NUMBER_LEVEL = options_.level;
    // The level number and the replacement text must be in place before LoadScene, because the
    // board is built as the scene opens. For level 12 the resource is MapTangberry12, without an
    // extension.
    std::string resource = "MapTangberry" + std::to_string(options_.level);
    if (options_.levelDocument)
        engine_->resources().OverrideText(resource, *options_.levelDocument);

    if (options_.scene != GameConstants::GAMEPLAY_SCENE_NAME) {
        if (!engine_->scenes().LoadScene(options_.scene)) {
            if (error) *error = "there is no scene \"" + options_.scene + "\"";
            return false;
        }
        Frame();
        // Backing off by one step makes the opening frame count: right after it Time() is about
        // one dt and FrameCount() is 1.
        openedAt_ = engine_->clock().time() - options_.dt;
        openedFrame_ = engine_->clock().frame() - 1;
        return true;
    }
    engine_->scenes().LoadScene(GameConstants::GAMEPLAY_SCENE_NAME);
    // The scene's components wake as it opens; the builder reports a level it could not read.
    Frame();
    // The marks are taken before the board settles, so the frames spent settling below belong to
    // the session's time as well.
    openedAt_ = engine_->clock().time() - options_.dt;
    openedFrame_ = engine_->clock().frame() - 1;
    MapBuilding* building = nullptr;
    if (tb::Scene* scene = engine_->scenes().Active()) {
        // The board's builder is known to its map controller; the whole tree is searched only
        // when that one is not this scene's.
        const MapController* board = map();
        building = board ? board->mapBuilding : nullptr;
        if (!building || building->node().scene() != scene)
            building = scene->root().GetComponentInChildren<MapBuilding>();
    }
    // The builder's own message is preferred; the general one covers a missing builder or one that
    // gave no reason.
    if (!building || !building->levelLoaded) {
        if (error) {
            *error = building && !building->loadError.empty()
                         ? building->loadError
                         : "level " + resource + " could not be read";
        }
        return false;
    }
    if (!RunUntilRest(maxSeconds)) {
        if (error) *error = "the board did not come to rest after the level opened";
        return false;
    }
    return true;
}

void GameSession::Frame() {
    engine_->Frame(options_.dt);
}

void GameSession::Frames(int count) {
    for (int i = 0; i < count; ++i)
        Frame();
}

void GameSession::Wait(float seconds) {
    // The margin keeps rounding in the summed steps from costing an extra frame: 0.5 seconds at
    // 1/60 is 30 frames, not 31.
    double until = engine_->clock().time() + seconds - 1e-6;
    while (engine_->clock().time() < until)
        Frame();
}

bool GameSession::RunUntilRest(float maxSeconds) {
    double until = engine_->clock().time() + maxSeconds + 1e-6;
    // The state is tested before the time, so a board already at rest runs no frame, and one that
    // comes to rest on the last frame still counts. With maxSeconds 0 a restless board gets one
    // frame.
    while (!(AtRest() || LevelOver())) {
        if (engine_->clock().time() >= until) return false;
        Frame();
    }
    return true;
}

std::optional<GameSession::HintedSwap> GameSession::Hint() const {
    const MapController* board = map();
    if (!board || !board->helpTile1 || !board->helpTile2 || !board->helpTile1->grid ||
        !board->helpTile2->grid)
        return std::nullopt;
    const Grid& from = *board->helpTile1->grid;
    const Grid& to = *board->helpTile2->grid;
    const int dc = to.Column() - from.Column(), dr = to.Row() - from.Row();
    // Only the sign of the difference matters, and columns are looked at first. From (3, 4) to (3,
    // 5) dc is 0 and dr is 1, which gives TOP, so rows count upwards.
    const Grid::Direction direction = dc > 0   ? Grid::RIGHT
                                      : dc < 0 ? Grid::LEFT
                                      : dr > 0 ? Grid::TOP
                                               : Grid::BOTTOM;
    return HintedSwap{from.Column(), from.Row(), direction};
}

bool GameSession::PlayHints(float maxRest) {
    // GAME_WIN is tested apart because LevelOver does not look at that flag.
    while (ManagerGame::MOVE > 0 && !LevelOver() && !Contance::GAME_WIN) {
        const auto hint = Hint();
        if (!hint) break;
        const int movesBefore = ManagerGame::MOVE;
        Swap(hint->column, hint->row, hint->direction);
        // An unchanged move count means the swap was not taken. Without this test the same hint
        // could be tried forever.
        if (!RunUntilRest(maxRest) || ManagerGame::MOVE == movesBefore) return false;
    }
    return true;
}

MapController* GameSession::map() const {
    // Null until a gameplay controller exists, so callers test the result.
    GamePlayController* controller = flow();
    return controller ? controller->mapController : nullptr;
}

GamePlayController* GameSession::flow() const {
    return GamePlayController::gamePlayController;
}

bool GameSession::LevelOver() const {
    // GAME_LOSE ends the level even before gameState says so. GAME_WIN has no such effect here;
    // callers that care test it themselves.
    return ManagerGame::gameState == ManagerGame::GameState::WIN ||
           ManagerGame::gameState == ManagerGame::GameState::LOSE || Contance::GAME_LOSE;
}

bool GameSession::AtRest() const {
    if (ManagerGame::gameState != ManagerGame::GameState::PLAYING) return false;
    GamePlayController* controller = flow();
    MapController* board = map();
    // The tests below dereference both pointers, so this one has to stay ahead of them.
    if (!controller || !board) return false;
    if (!controller->InputOpen()) return false;
    if (board->isProcessing || controller->gameInterceptorCount > 0) return false;
    if (!board->processingGrids.empty() || board->isSwapping) return false;
    if (board->HasMovingPiece()) return false;
    // Pending swaps are known only to this kind of input control; with another kind the cast gives
    // null and the test is skipped.
    if (auto* control = dynamic_cast<InputControlMatch3*>(board->gameInputControl.get()))
        if (control->pendingSwaps > 0) return false;
    return true;
}

PopupGame* GameSession::Popup() const {
    return popup_.Get(engine_->scenes());
}

std::string GameSession::ShownPopup() const {
    PopupGame* popup = Popup();
    return popup ? popup->ShownPopup() : std::string();
}

bool GameSession::LevelSettled() const {
    // Must come first: a win or lose flag can still be set while the popup waits for the player,
    // and the next test would then answer false for as long as it is shown.
    if (!ShownPopup().empty()) return true;
    if (Contance::GAME_WIN || Contance::GAME_LOSE) return false;
    if (PopupGame* popup = Popup(); popup && popup->IsClosing()) return false;
    GamePlayController* controller = flow();
    if (controller && controller->LevelEndPending()) return false;
    return AtRest();
}

Grid* GameSession::GridAt(int column, int row) const {
    MapController* board = map();
    return board ? board->GetGrid(column, row) : nullptr;
}

tb::Vec2 GameSession::ScreenOf(int column, int row) const {
    Grid* grid = GridAt(column, row);
    if (!grid) return {-1000, -1000};  // off screen: the touch hits nothing
    return engine_->camera().WorldToScreen(grid->node().WorldPosition().xy());
}

void GameSession::Swap(int column, int row, Grid::Direction direction) {
    tb::Vec2 step = Grid::GetMapStepWithDirection(direction);
    int toColumn = column + static_cast<int>(step.x);
    int toRow = row + static_cast<int>(step.y);
    tb::Vec2 from = ScreenOf(column, row);
    // Without a cell on that side the finger still slides one world unit that way. The y step is
    // negated because screen y grows downwards: for step (0, 1) at 100 pixels per unit the target
    // lies 100 pixels higher.
    tb::Vec2 to = GridAt(toColumn, toRow)
                      ? ScreenOf(toColumn, toRow)
                      : from + tb::Vec2{step.x, -step.y} * engine_->camera().PixelsPerUnit();
    // Each touch phase gets a frame of its own, so the game sees press, slide and release apart.
    // The method returns after these three frames, with the swap possibly still running;
    // RunUntilRest waits for the outcome.
    engine_->input().PushDown(from);
    Frame();
    engine_->input().PushMove(to);
    Frame();
    engine_->input().PushUp(to);
    Frame();
}

void GameSession::Tap(int column, int row) {
    tb::Vec2 at = ScreenOf(column, row);
    engine_->input().PushDown(at);
    Frame();
    engine_->input().PushUp(at);
    Frame();
}

std::string GameSession::SceneName() const {
    tb::Scene* scene = engine_->scenes().Active();
    return scene ? scene->name() : std::string();
}

bool GameSession::InScene(std::string_view name) const {
    const tb::Scene* scene = engine_->scenes().Active();
    // With no scene open only the empty name matches, in line with SceneName returning an empty
    // string.
    return scene ? scene->name() == name : name.empty();
}

double GameSession::Time() const {
    // Before Open the mark is 0, so this is the engine's own clock.
    return engine_->clock().time() - openedAt_;
}

int64_t GameSession::FrameCount() const {
    return engine_->clock().frame() - openedFrame_;
}
