#pragma once
// A small scene holding just the board's builder, factories, pool and map controller, for
// testing the board as it is built (without the game flow that plays on it).
#include <memory>
#include <string>
#include <vector>

#include "board/border_painter.h"
#include "board/game_constants.h"
#include "board/grid_spawner.h"
#include "board/layers.h"
#include "board/map_building.h"
#include "board/pooling_manager.h"
#include "board/templates.h"
#include "board/tile_spawner.h"
#include "engine/map_controller.h"
#include "modes/popsicle_controller.h"
#include "pieces/conveyor.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scene.h"

class BoardHarness {
  public:
    // Loads levelJson as level `level` (nothing is loaded when levelJson is empty: the level
    // resource is then missing).
    explicit BoardHarness(const std::string& levelJson, int level = 4242, uint64_t seed = 1)
        : engine_(Options(seed)), scene_(std::make_unique<tb::Scene>("BoardTest", engine_)) {
        Contance::NUMBER_LEVEL = level;
        if (!levelJson.empty())
            engine_.resources().OverrideText("MapTangberry" + std::to_string(level), levelJson);

        auto root = std::make_unique<tb::Node>("Root");
        tb::Node* templates = root->CreateChild("Templates");
        templates->SetActive(false);
        tb::Node* board = root->CreateChild("Board");
        container = board->CreateChild("GridContainer");
        poolNode = root->CreateChild("TilePool");
        poolNode->SetActive(false);

        tb::Node* controllers = root->CreateChild("Controllers");
        pool = controllers->AddComponent<PoolingManager>();
        map = controllers->AddComponent<MapController>();
        tiles = controllers->AddComponent<TileSpawner>();
        grids = controllers->AddComponent<GridSpawner>();
        borders = controllers->AddComponent<BorderPainter>();
        belts = controllers->AddComponent<ConveyorBeltController>();
        portals = controllers->AddComponent<PortalController>();
        popsicles = controllers->AddComponent<PopsicleController>();
        building = controllers->AddComponent<MapBuilding>();
        // The builder is tested on boards of any shape, playable or not.
        building->levelCheck = LevelCheck::Readable;

        auto add = [&](std::unique_ptr<tb::Node> made) {
            return templates->AddChild(std::move(made));
        };
        BoardTemplates::InstallTileTemplates(*templates, *tiles);
        grids->gridTemplate = add(BoardTemplates::MakeGridTemplate());
        grids->conveyorTemplate = add(BoardTemplates::MakeConveyorTemplate());
        grids->portalTemplate = add(BoardTemplates::MakePortalTemplate());
        grids->hatdeGridTemplate = add(BoardTemplates::MakeHatdeGridTemplate());
        borders->borderTemplate = add(BoardTemplates::MakeBorderTemplate());
        building->ice_cracker = add(BoardTemplates::MakeIceCrackerTemplate());

        pool->tilePooling = poolNode;
        pool->tileSpawner = tiles;
        map->gridSpawner = grids;
        map->tileSpawner = tiles;
        map->conveyorBeltController = belts;
        map->mapBuilding = building;
        tiles->mapController = map;
        building->mapController = map;
        building->gridSpawner = grids;
        building->tileSpawner = tiles;
        building->conveyorBeltController = belts;
        building->popsicleController = popsicles;
        building->portalController = portals;
        building->borderPainter = borders;
        building->gridContainer = container;

        // Waking the scene loads the level.
        scene_->root().AddChild(std::move(root));
    }

    // The build up to the hand-over to play: processing objects, colours, cells and all that
    // lies on them.
    void Build() {
        building->CreateProcessingComponents();
        building->InitTileColorList();
        building->CreateGridContainer(Contance::width, Contance::height);
    }

    Grid* At(int column, int row) const { return building->GridAt(row, column); }
    tb::Engine& engine() { return engine_; }

    MapController* map = nullptr;
    MapBuilding* building = nullptr;
    TileSpawner* tiles = nullptr;
    GridSpawner* grids = nullptr;
    BorderPainter* borders = nullptr;
    PoolingManager* pool = nullptr;
    ConveyorBeltController* belts = nullptr;
    PortalController* portals = nullptr;
    PopsicleController* popsicles = nullptr;
    tb::Node* container = nullptr;
    tb::Node* poolNode = nullptr;

  private:
    static tb::EngineOptions Options(uint64_t seed) {
        tb::EngineOptions options;
        options.seed = seed;
        return options;
    }

    tb::Engine engine_;
    std::unique_ptr<tb::Scene> scene_;
};

// A level document: width, height, and the level object's other members as raw JSON.
inline std::string Level(int width, int height, const std::string& members = "") {
    std::string doc = "{\"data\": {\"level\": [{\"width\": " + std::to_string(width) +
                      ", \"height\": " + std::to_string(height) +
                      ", \"limit\": [{\"value\": 20}], \"mode\": \"order_fulfillment\"";
    if (!members.empty()) doc += ", " + members;
    return doc + "}]}}";
}
