#pragma once
// A small board for the match finder, the move checkers, the hint and the reshuffle: an engine
// with one open scene holding the flow, the board owner, the score counter, the piece factory and
// the bottle, cells linked to their neighbours, and pieces typed from a picture. The game state
// stays out of play, so the per-frame flow never runs on its own: tests call the code directly
// and move the virtual clock themselves.
#include <memory>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/templates.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "engine/input_processor.h"
#include "engine/map_condition_checker.h"
#include "engine/map_controller.h"
#include "engine/no_more_move_bottle.h"
#include "modes/count_star_level.h"
#include "pieces/tile.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "support/global_state.h"
#include "support/tiny_board.h"

namespace matchtest {

using TileType = TileData::TileType;
using TileColor = TileData::TileColor;

// The process-wide state these tests touch, reset for a test and put back afterwards.
struct GlobalState {
    GlobalState() { Reset(); }
    ~GlobalState() { Reset(); }
    static void Reset() { tbtest::ResetBoardGlobals(); }
};

// Board pictures are rows from the top row down, one character a cell:
//   B G O P R Y  a plain piece of that colour
//   c k          a first- and a second-stage coconut
//   *            a rainbow
//   .            a playable cell without a piece
//   #            a hole
class MatchBoard {
  public:
    static constexpr float kDt = 0.01f;

    explicit MatchBoard(const std::vector<std::string>& rows, uint64_t seed = 1)
        : engine(MakeOptions(seed)) {
        scene = tbtest::OpenEmptyScene(engine);

        height = static_cast<int>(rows.size());
        width = height ? static_cast<int>(rows[0].size()) : 0;
        Contance::width = width;
        Contance::height = height;

        auto root = std::make_unique<tb::Node>("Controllers");
        flow = root->AddComponent<GamePlayController>();
        map = root->AddComponent<MapController>();
        score = root->AddComponent<CountStarLevel>();
        spawner = root->AddComponent<TileSpawner>();
        flow->mapController = map;
        map->gamePlayController = flow;
        map->countStar = score;
        map->tileSpawner = spawner;
        spawner->mapController = map;
        auto lines = std::make_unique<MapConditionCheckerMatch3>(map);
        auto squares = std::make_unique<MapConditionCheckerMatch2x2>(map);
        auto finder = std::make_unique<InputProcessorMatch3>(map);
        lineChecker = lines.get();
        squareChecker = squares.get();
        processor = finder.get();
        map->mapConditionChecker = std::move(lines);
        map->mapConditionCheckerMatch2x2 = std::move(squares);
        map->gameInputProcessor = std::move(finder);
        controllers = scene->root().AddChild(std::move(root));

        board = scene->root().CreateChild("Board");
        const std::unique_ptr<tb::Node> cellTemplate = BoardTemplates::MakeGridTemplate();
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                map->gridList.push_back(
                    tbtest::AddCell(*board, *cellTemplate, c, r,
                                    {static_cast<float>(c), static_cast<float>(r), 0}));
            }
        }
        LinkNeighbours();
        for (int r = 0; r < height; ++r) {
            const std::string& line = rows[static_cast<size_t>(height - 1 - r)];
            for (int c = 0; c < width; ++c)
                Fill(At(c, r), line[static_cast<size_t>(c)]);
        }

        // One frame so that every component has started before a test acts.
        Frame();
    }

    ~MatchBoard() { GamePlayController::gamePlayController = nullptr; }

    Grid* At(int column, int row) const {
        if (column < 0 || row < 0 || column >= width || row >= height) return nullptr;
        return map->gridList[static_cast<size_t>(row * width + column)];
    }
    Tile* PieceAt(int column, int row) const {
        Grid* grid = At(column, row);
        return grid ? grid->tile : nullptr;
    }

    // A piece of a type and colour on a cell, replacing nothing (the cell must be empty).
    Tile* Put(Grid* grid, TileType type, TileColor color = TileColor::blue) {
        std::unique_ptr<tb::Node> made = type == TileType::match_object
                                             ? BoardTemplates::MakeMatchObjectTemplate(color)
                                             : BoardTemplates::MakeTileTemplate();
        made->SetActive(true);
        tb::Node* parent = grid->dynamicComponents ? grid->dynamicComponents : &grid->node();
        Tile* piece = parent->AddChild(std::move(made))->GetComponent<Tile>();
        piece->SetTileType(type);
        piece->tileData.tileColor = color;
        piece->tileData.data = 0;
        grid->SetTile(piece, true);
        return piece;
    }

    // Replaces the piece of a cell with a special piece of a colour.
    Tile* MakeSpecial(int column, int row, TileType type, TileColor color) {
        Tile* piece = PieceAt(column, row);
        piece->SetTileType(type);
        piece->tileData.tileColor = color;
        return piece;
    }

    // Locks a piece in an ice cage.
    void Cage(int column, int row) { PieceAt(column, row)->SetTileModifierType("ice_cage"); }

    // Exchanges two cells' pieces in the model, as a finished swap leaves them.
    void SwapModel(Grid* a, Grid* b) {
        Tile* first = a->tile;
        Tile* second = b->tile;
        a->SetTile(second, true);
        b->SetTile(first, true);
    }

    void Frame(float dt = kDt) { engine.Frame(dt); }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    double Now() { return engine.clock().time(); }

    GlobalState globals;  // constructed first, reset last
    tb::Engine engine;
    tb::Scene* scene = nullptr;
    tb::Node* controllers = nullptr;
    tb::Node* board = nullptr;
    GamePlayController* flow = nullptr;
    MapController* map = nullptr;
    CountStarLevel* score = nullptr;
    TileSpawner* spawner = nullptr;
    MapConditionCheckerMatch3* lineChecker = nullptr;
    MapConditionCheckerMatch2x2* squareChecker = nullptr;
    InputProcessorMatch3* processor = nullptr;
    int width = 0;
    int height = 0;

  private:
    static tb::EngineOptions MakeOptions(uint64_t seed) {
        tb::EngineOptions options;
        options.seed = seed;
        return options;
    }

    // Ten neighbour slots per cell, indexed by direction; the cell itself at CENTER.
    void LinkNeighbours() {
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                Grid* grid = At(c, r);
                grid->connectedList.assign(Grid::DIR_NUM, nullptr);
                for (int dir = Grid::BOTTOM_LEFT; dir <= Grid::TOP_RIGHT; ++dir) {
                    const tb::Vec2 step =
                        Grid::GetMapStepWithDirection(static_cast<Grid::Direction>(dir));
                    grid->connectedList[static_cast<size_t>(dir)] =
                        dir == Grid::CENTER
                            ? grid
                            : At(c + static_cast<int>(step.x), r + static_cast<int>(step.y));
                }
            }
        }
    }

    void Fill(Grid* grid, char letter) {
        switch (letter) {
            case '#':
                grid->SetGridData(GridData::GridType::NULL_GRID,
                                  GridData::GridStaticType::NORMAL_GRID,
                                  GridData::GridDynamicType::NORMAL_GRID);
                return;
            case '.':
                return;
            case 'c':
                Put(grid, TileType::coconut_1);
                return;
            case 'k':
                Put(grid, TileType::coconut_2);
                return;
            case '*':
                Put(grid, TileType::rainbow);
                return;
            default:
                Put(grid, TileType::match_object, ColorOf(letter));
                return;
        }
    }

    static TileColor ColorOf(char letter) { return tbtest::ColorOfLetter(letter); }
};

}  // namespace matchtest
