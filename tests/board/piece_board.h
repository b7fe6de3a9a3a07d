#pragma once
// A small board for testing pieces, gravity and cell layers directly: an engine with one open
// scene holding the game flow (not playing, so it runs no passes of its own), the board owner,
// the piece and cell factories, the pool, the score counter, the effect and sound controllers,
// and cells wired to their neighbours, drawn from a picture.
//
// Pictures are rows from the top row down, one character a cell:
//   B G O P R Y  a plain piece of that colour
//   .            a playable cell without a piece
//   #            a hole
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/game_constants.h"
#include "board/grid.h"
#include "board/grid_spawner.h"
#include "board/map_utilities.h"
#include "board/pooling_manager.h"
#include "board/templates.h"
#include "board/tile_manager.h"
#include "board/tile_spawner.h"
#include "effects/effect_controller.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "modes/count_star_level.h"
#include "pieces/conveyor.h"
#include "pieces/tile.h"
#include "pieces/tile_hooks.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/timers.h"
#include "platform/tween.h"
#include "shell/sound_controller.h"
#include "support/global_state.h"
#include "support/tiny_board.h"

namespace piecetest {

// The process-wide game state, reset around each test.
struct GlobalState {
    GlobalState() { Reset(); }
    ~GlobalState() { Reset(); }
    static void Reset() {
        tbtest::ResetBoardGlobals();
        ManagerGame::MOVE = 0;
        Contance::LIMIT = 0;
        Contance::ClearLists();
        Yogurt::convertedThisTurn = false;
    }
};

// One piece type with its colour, modifier and count, as a level would place it.
inline P_Object Piece(std::string type, std::string color = "red", int data = 0,
                      std::string modifier = "") {
    P_Object object;
    object.type_Object = std::move(type);
    object.color_Object = std::move(color);
    object.data_Object = data;
    object.modifierType_Object = std::move(modifier);
    return object;
}

class PieceBoard {
  public:
    static constexpr float kDt = 0.01f;

    explicit PieceBoard(std::vector<std::string> rows) {
        scene = tbtest::OpenEmptyScene(engine);

        height = static_cast<int>(rows.size());
        width = height ? static_cast<int>(rows[0].size()) : 0;
        Contance::width = width;
        Contance::height = height;

        templates = scene->root().CreateChild("Templates");
        templates->SetActive(false);
        pool = scene->root().CreateChild("TilePool");
        pool->SetActive(false);

        auto root = std::make_unique<tb::Node>("Controllers");
        pooling = root->AddComponent<PoolingManager>();
        effects = root->AddComponent<EffectController>();
        sounds = root->AddComponent<SoundController>();
        flow = root->AddComponent<GamePlayController>();
        map = root->AddComponent<MapController>();
        tileSpawner = root->AddComponent<TileSpawner>();
        gridSpawner = root->AddComponent<GridSpawner>();
        countStar = root->AddComponent<CountStarLevel>();
        flow->mapController = map;
        map->gamePlayController = flow;
        map->tileSpawner = tileSpawner;
        map->gridSpawner = gridSpawner;
        map->countStar = countStar;
        tileSpawner->mapController = map;
        pooling->tileSpawner = tileSpawner;
        pooling->tilePooling = pool;
        map->tileManager = std::make_unique<TileManagerMatch3>(map, &engine.random());

        BoardTemplates::InstallTileTemplates(*templates, *tileSpawner);
        scene->root().AddChild(std::move(root));

        board = scene->root().CreateChild("Board");
        const std::unique_ptr<tb::Node> cellTemplate = BoardTemplates::MakeGridTemplate();
        std::vector<std::vector<Grid*>> table(static_cast<size_t>(width),
                                              std::vector<Grid*>(static_cast<size_t>(height)));
        for (int r = 0; r < height; ++r) {
            const std::string& line = rows[static_cast<size_t>(height - 1 - r)];
            for (int c = 0; c < width; ++c) {
                Grid* grid = tbtest::AddCell(*board, *cellTemplate, c, r,
                                             tbtest::CentredCellPosition(c, r, width, height));
                map->gridList.push_back(grid);
                gridSpawner->CreateGridConnectedList(grid, table, width, height, c, r);
                const char letter = line[static_cast<size_t>(c)];
                if (letter == '#') {
                    grid->gridData.gridType = GridData::GridType::NULL_GRID;
                } else if (letter != '.') {
                    Place(c, r, ColorOf(letter));
                }
            }
        }
        // Every component wakes and starts before a test acts.
        Frame();
    }

    // A plain piece of a colour, centred on the cell.
    Tile* Place(int column, int row, TileData::TileColor color) {
        Tile* piece = tileSpawner->CreateNewMatchObjectTile(color);
        piece->SetTileData(TileData(TileData::TileType::match_object, color));
        At(column, row)->SetTile(piece, true);
        return piece;
    }

    // Any piece as a level would place it (type, colour, count and modifier names).
    Tile* Place(int column, int row, const P_Object& object) {
        Tile* piece = tileSpawner->CreateNewTile();
        piece->SetTileData(object);
        At(column, row)->SetTile(piece, true);
        return piece;
    }

    // The topmost playable cell of every column becomes a spawner.
    void SpawnersOnTop() {
        for (int c = 0; c < width; ++c) {
            for (int r = height - 1; r >= 0; --r) {
                if (At(c, r)->IsNull()) continue;
                MakeSpawner(c, r);
                break;
            }
        }
    }
    void MakeSpawner(int column, int row) {
        At(column, row)->gridData.gridStaticType = GridData::GridStaticType::SPAWNER_GRID;
    }

    // A portal pair: pieces entering the inlet cell from above come out of the outlet cell.
    void AddPortal(int inletColumn, int inletRow, int outletColumn, int outletRow) {
        Portal* inlet = MakePortal(At(inletColumn, inletRow), Portal::INTLET);
        Portal* outlet = MakePortal(At(outletColumn, outletRow), Portal::OUTLET);
        inlet->SetPortalMatched(outlet);
        outlet->SetPortalMatched(inlet);
    }

    // Start cells and processing order, as the builder prepares them once the board is laid.
    void PrepareGravity() { tileSpawner->InitProcessData(); }

    Grid* At(int column, int row) const {
        return map->gridList[static_cast<size_t>(row * width + column)];
    }
    Tile* PieceAt(int column, int row) const { return At(column, row)->tile; }

    // The board as letters, top row first ('.' no piece, '#' hole, '?' not a plain piece).
    std::vector<std::string> Picture() const {
        std::vector<std::string> out;
        for (int r = height - 1; r >= 0; --r) {
            std::string line;
            for (int c = 0; c < width; ++c)
                line += LetterOf(At(c, r));
            out.push_back(line);
        }
        return out;
    }

    static char LetterOf(const Grid* grid) {
        if (grid->IsNull()) return '#';
        const Tile* piece = grid->tile;
        if (!piece) return '.';
        if (piece->tileData.tileType != TileData::TileType::match_object) return '?';
        return "BGOPRY"[static_cast<int>(piece->tileData.tileColor) % 6];
    }

    static TileData::TileColor ColorOf(char letter) { return tbtest::ColorOfLetter(letter); }

    // Empties a cell without any clear (no score, no layers), as if its piece had left.
    void Remove(int column, int row) {
        Grid* grid = At(column, row);
        if (Tile* piece = grid->tile) {
            grid->SetTile(nullptr, false);
            piece->grid = nullptr;
            pooling->AddTileToPool(piece);
        }
    }

    void Frame(float dt = kDt) { engine.Frame(dt); }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i)
            Frame();
    }
    double Now() { return engine.clock().time(); }

    // Runs frames until no piece moves and no cell waits for an arrival, at most `limit`
    // seconds; the seconds it took.
    double RunUntilStill(float limit = 5.f) {
        const double start = Now();
        while (Now() - start < limit) {
            Frame();
            if (!AnythingMoving()) break;
        }
        return Now() - start;
    }
    bool AnythingMoving() const {
        if (!map->processingGrids.empty()) return true;
        for (const Grid* grid : map->gridList)
            if (grid->tile && grid->tile->isMoving) return true;
        return false;
    }

    tb::NullAudio& audio() { return static_cast<tb::NullAudio&>(engine.audio()); }

    using Color = TileData::TileColor;

    GlobalState globals;  // constructed first, reset last
    tb::Engine engine;
    tb::Scene* scene = nullptr;
    tb::Node* templates = nullptr;
    tb::Node* pool = nullptr;
    tb::Node* board = nullptr;
    PoolingManager* pooling = nullptr;
    EffectController* effects = nullptr;
    SoundController* sounds = nullptr;
    GamePlayController* flow = nullptr;
    MapController* map = nullptr;
    TileSpawner* tileSpawner = nullptr;
    GridSpawner* gridSpawner = nullptr;
    CountStarLevel* countStar = nullptr;
    int width = 0;
    int height = 0;

  private:
    Portal* MakePortal(Grid* grid, Portal::PortalType type) {
        grid->gridData.gridStaticType = GridData::GridStaticType::PORTAL_GRID;
        Portal* portal = grid->node().AddComponent<Portal>();
        portal->portalType = type;
        portal->grid = grid;
        grid->portal = portal;
        return portal;
    }
};

}  // namespace piecetest
