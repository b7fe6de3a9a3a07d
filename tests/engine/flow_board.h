#pragma once
// A small board for driving the game flow and the touch controller directly: an engine with one
// open scene holding the flow, the board owner and the touch handler, a few cells with plain
// pieces, and stand-ins for the move checkers and the match finder that record what they are
// asked.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/layers.h"
#include "board/templates.h"
#include "engine/game_play_controller.h"
#include "engine/interfaces.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "pieces/tile.h"
#include "pieces/tile_hooks.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "support/global_state.h"
#include "support/tiny_board.h"

namespace flowtest {

// The process-wide game state, reset for a test and put back afterwards.
struct GlobalState {
    GlobalState() { Reset(); }
    ~GlobalState() { Reset(); }
    static void Reset() {
        tbtest::ResetBoardGlobals();
        ManagerGame::limitType = ManagerGame::LimitType::MOVE_LIMIT;
        ManagerGame::MOVE = 0;
        ManagerGame::SPAW_TIME = 0;
        Contance::LIMIT = 0;
        Contance::GAME_WIN = false;
        Contance::GAME_LOSE = false;
        Contance::bossScripts = P_BossScripts{};
        Yogurt::convertedThisTurn = false;
    }
};

// Move checkers: straight neighbours holding swappable pieces may swap; a swap does something
// only for the pairs listed in `executable`; `availableMove` answers the end-of-turn check.
struct FakeChecker : IMapConditionChecker {
    bool availableMove = true;
    int availableChecks = 0;
    std::set<std::pair<const Grid*, const Grid*>> executable;

    void AllowSwap(const Grid* a, const Grid* b) { executable.insert({a, b}); }

    bool CheckAvailableMove() override {
        ++availableChecks;
        return availableMove;
    }
    bool CheckHitInGrid(Grid*) override { return false; }
    bool CheckSwappable(Grid* a, Grid* b) override {
        if (!a || !b || a->IsNull() || b->IsNull() || !a->tile || !b->tile) return false;
        const int dc = a->Column() - b->Column();
        const int dr = a->Row() - b->Row();
        if (dc * dc + dr * dr != 1) return false;
        for (const Tile* t : {a->tile, b->tile})
            if (!t->isSwappable || t->isMoving || t->isOnClearingProcess) return false;
        return true;
    }
    bool CheckSwapExecutable(Grid* a, Grid* b) override {
        return executable.count({a, b}) > 0 || executable.count({b, a}) > 0;
    }
    bool CheckMatchSwap(Tile*, Grid*, Grid::Direction) override { return false; }
};

// The match finder: records every request with the game time it came at. A swap opens the
// processing phase the way the real finder does; the first `cascadesToFind` cascade checks
// report a match.
struct FakeProcessor : IGameInputProcessor {
    struct Call {
        std::vector<Grid*> grids;
        GameEnum::ProcessType type;
        double time;
    };
    std::vector<Call> calls;
    int cascadesToFind = 0;
    MapController* map = nullptr;
    GamePlayController* flow = nullptr;
    tb::Engine* engine = nullptr;

    bool ProcessInput(const std::vector<Grid*>& grids, GameEnum::ProcessType type) override {
        calls.push_back({grids, type, engine->clock().time()});
        if (type == GameEnum::ProcessType::SWAP) {
            if (!map->isProcessing) map->canRunFinishTurn = true;
            map->isProcessing = true;
            flow->executeFlag = true;
            return false;
        }
        if (type == GameEnum::ProcessType::CASCADE && cascadesToFind > 0) {
            --cascadesToFind;
            return true;
        }
        return false;
    }
    int Count(GameEnum::ProcessType type) const {
        int n = 0;
        for (const Call& c : calls)
            n += c.type == type;
        return n;
    }
    std::vector<double> Times(GameEnum::ProcessType type) const {
        std::vector<double> out;
        for (const Call& c : calls)
            if (c.type == type) out.push_back(c.time);
        return out;
    }
};

struct BoardOptions {
    std::vector<std::string> rows = {"BGR", "GRB", "RBG"};  // top row first; '.' no piece
    int scenesBefore = 0;  // scenes registered ahead of the board's (its build index)
    bool startPlaying = true;
    int limit = 20;  // the level's move limit
};

class FlowBoard {
  public:
    static constexpr float kDt = 0.01f;

    explicit FlowBoard(BoardOptions options = {}) {
        for (int i = 0; i < options.scenesBefore; ++i)
            engine.scenes().Register("Before" + std::to_string(i), [](tb::Scene&) {});
        scene = tbtest::OpenEmptyScene(engine);

        height = static_cast<int>(options.rows.size());
        width = height ? static_cast<int>(options.rows[0].size()) : 0;
        Contance::width = width;
        Contance::height = height;

        auto root = std::make_unique<tb::Node>("Controllers");
        flow = root->AddComponent<GamePlayController>();
        map = root->AddComponent<MapController>();
        touch = root->AddComponent<TouchInputHandler>();
        flow->mapController = map;
        map->gamePlayController = flow;
        map->touchInputHandler = touch;
        touch->touchInputMask =
            TouchLayer::Mask(TouchLayer::Grid) | TouchLayer::Mask(TouchLayer::UI);

        auto lines = std::make_unique<FakeChecker>();
        auto squares = std::make_unique<FakeChecker>();
        auto processor = std::make_unique<FakeProcessor>();
        checker = lines.get();
        checker2x2 = squares.get();
        finder = processor.get();
        finder->map = map;
        finder->flow = flow;
        finder->engine = &engine;
        map->mapConditionChecker = std::move(lines);
        map->mapConditionCheckerMatch2x2 = std::move(squares);
        map->gameInputProcessor = std::move(processor);
        auto control = std::make_unique<InputControlMatch3>(map);
        input = control.get();
        map->gameInputControl = std::move(control);
        touch->inputReceiver = input;
        controllers = scene->root().AddChild(std::move(root));

        board = scene->root().CreateChild("Board");
        const std::unique_ptr<tb::Node> cellTemplate = BoardTemplates::MakeGridTemplate();
        for (int r = 0; r < height; ++r) {
            const std::string& line = options.rows[static_cast<size_t>(height - 1 - r)];
            for (int c = 0; c < width; ++c) {
                Grid* grid = tbtest::AddCell(*board, *cellTemplate, c, r,
                                             tbtest::CentredCellPosition(c, r, width, height));
                map->gridList.push_back(grid);
                const char letter = line[static_cast<size_t>(c)];
                if (letter != '.') Put(grid, ColorOf(letter));
            }
        }

        // One frame before play so that every component starts (the flow resets itself and
        // takes the move limit) without any of the flow running yet.
        Contance::LIMIT = options.limit;
        Frame();
        if (options.startPlaying) ManagerGame::gameState = ManagerGame::GameState::PLAYING;
    }

    // A plain piece of a colour on a cell.
    Tile* Put(Grid* grid, TileData::TileColor color) {
        tb::Node* parent = grid->dynamicComponents ? grid->dynamicComponents : &grid->node();
        tb::Node* pieceNode = parent->AddChild(BoardTemplates::MakeMatchObjectTemplate(color));
        Tile* piece = pieceNode->GetComponent<Tile>();
        piece->tileData = TileData(TileData::TileType::match_object, color);
        piece->isColored = piece->isDroppable = piece->isSwappable = piece->isHit = true;
        piece->isDestroyable = true;
        piece->grid = grid;
        grid->tile = piece;
        pieces.push_back(piece);
        return piece;
    }

    static TileData::TileColor ColorOf(char letter) { return tbtest::ColorOfLetter(letter); }

    Grid* At(int column, int row) const { return map->GetGrid(column, row); }

    // Screen pixels of a cell's centre.
    tb::Vec2 ScreenOf(const Grid* grid) const {
        return scene->camera.WorldToScreen(grid->node().WorldPosition().xy());
    }

    void Frame(float dt = kDt) { engine.Frame(dt); }
    void Frames(int count, float dt = kDt) {
        for (int i = 0; i < count; ++i)
            engine.Frame(dt);
    }
    // Runs frames for about `seconds` of game time.
    void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }
    double Now() { return engine.clock().time(); }

    GlobalState globals;  // constructed first, reset last
    tb::Engine engine;
    tb::Scene* scene = nullptr;
    tb::Node* controllers = nullptr;
    tb::Node* board = nullptr;
    GamePlayController* flow = nullptr;
    MapController* map = nullptr;
    TouchInputHandler* touch = nullptr;
    InputControlMatch3* input = nullptr;
    FakeChecker* checker = nullptr;
    FakeChecker* checker2x2 = nullptr;
    FakeProcessor* finder = nullptr;
    std::vector<Tile*> pieces;
    int width = 0;
    int height = 0;
};

}  // namespace flowtest
