// The board builder: reads the chosen level when the gameplay scene is made, and builds the
// board from it when the scene starts.
#include "board/map_building.h"

#include <algorithm>
#include <exception>

#include "board/board_text.h"
#include "board/border_painter.h"
#include "board/game_constants.h"
#include "board/grid_spawner.h"
#include "board/opening_deal.h"
#include "board/pooling_manager.h"
#include "board/read_json.h"
#include "board/tile_manager.h"
#include "board/tile_spawner.h"
#include "engine/game_play_controller.h"
#include "engine/input_processor.h"
#include "engine/map_condition_checker.h"
#include "engine/map_controller.h"
#include "engine/touch_input.h"
#include "modes/popsicle_controller.h"
#include "pieces/conveyor.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/skeleton.h"

namespace {

using board_text::Trim;
using GridType = GridData::GridType;
using StaticType = GridData::GridStaticType;
using DynamicType = GridData::GridDynamicType;

// Runs one set-up step of one entry; a failure is logged and only that step is skipped.
template <class Step>
void Guarded(const char* what, Step&& step) {
    // What the step did before it threw stays done, so a step has to be ordered so that stopping
    // halfway leaves something usable. Only exceptions derived from std::exception are caught
    // here; others pass on to the caller.
    try {
        step();
    } catch (const std::exception& e) {
        ZorbDebug::LogError(std::string(what) + ": " + e.what());
    }
}

// Copies of each piece template made at the opening for the pools to hand out in play: a colour
// that comes up more than its share runs its list dry a few times in a level, up to about eight
// (a level that drops candy keeps more candy spares, see MakeSpareCopies). Two specials swapped
// together clear most of the board while the cleared pieces are still on their way back to the
// pools, and the board refills at once: each colour then wants about its share of the board,
// and a little more for the luck of the draw.
constexpr int kSpareCopiesPerTemplate = 8;
// This allowance decides the number only when share + 3 is above 8, that is from a share of 6
// upward.
constexpr int kSpareCopiesOverShare = 3;

// Accepts nullptr, so a result of GridAt can be passed straight in: off the board and a hole in
// the board both count as not playable.
bool IsPlayable(const Grid* grid) {
    return grid && !grid->IsNull();
}

// Takes the larger of the fixed minimum and a colour's share of the playable cells plus the
// allowance. With 81 cells and 6 colours the share is (81 + 5) / 6 = 14, giving 17 copies; with 24
// cells and 6 colours it is 4, so 4 + 3 = 7 loses to the minimum of 8.
int SpareCopiesPerTemplate(const std::vector<Grid*>& grids) {
    const int cells = static_cast<int>(std::count_if(grids.begin(), grids.end(), IsPlayable));
    // A level without a colour list counts as six colours, which also keeps the division below
    // from dividing by zero.
    const int colours =
        Contance::LIST_COLOR.empty() ? 6 : static_cast<int>(Contance::LIST_COLOR.size());
    // Integer division rounded up, so a remainder still adds a whole copy.
    const int share = (cells + colours - 1) / colours;
    return std::max(kSpareCopiesPerTemplate, share + kSpareCopiesOverShare);
}

// Matches "any" exactly but "random" as a prefix, so longer words that begin with it count too.
// The word is compared as it stands, without trimming.
bool IsRandomColourWord(std::string_view color) {
    return color == "any" || board_text::StartsWith(color, "random");
}

}  // namespace

// Leaves its outcome in levelLoaded and loadError. Start reads only levelLoaded, so each failing
// path has to return before that flag is set at the end.
void MapBuilding::Awake() {
    level = Contance::NUMBER_LEVEL;
    levelLoaded = false;
    loadError.clear();
    const std::string name = "MapTangberry" + std::to_string(level);
    // The lists are static and outlive this component, so they are emptied before the new level is
    // looked up and read.
    Contance::ClearLists();
    std::optional<std::string> text = engine().resources().LoadText(name);
    if (!text) {
        // Nothing of a previous level may stay behind to be built or played.
        Contance::ResetData();
        loadError = "level \"" + name + "\" could not be found";
        ZorbDebug::LogError(loadError);
        return;
    }
    // levelCheck is used here and nowhere later in the build, so a different strictness must be
    // set before Awake runs.
    LevelReadResult read = ReadJson::ReadDataJson(*text, 0, name, levelCheck);
    if (!read.ok) {
        // The reader's own message is preferred; the general one stands in when it reports failure
        // without giving a reason.
        loadError = read.error.empty() ? "level \"" + name + "\" could not be read" : read.error;
        ZorbDebug::LogError(loadError);
        return;
    }
    levelLoaded = true;
}

// The order matters: the colour list is filled before the pieces are created, the spare copies are
// counted from the finished gridList, and play begins only after the spawner and the tile manager
// have been set up.
void MapBuilding::Start() {
    if (!levelLoaded) return;
    // Only these three are required. The conveyor, portal, popsicle and border parts may be null,
    // and the steps that use them check for that.
    if (!mapController || !gridSpawner || !tileSpawner) {
        ZorbDebug::LogError("the board builder is missing its map controller or factories");
        return;
    }
    CreateProcessingComponents();
    InitTileColorList();
    CreateGridContainer(Contance::width, Contance::height);
    // Pools sized for play: full lists without growing, and copies ready for a list that runs
    // dry, so ordinary play makes no new pieces.
    if (PoolingManager* pool = PoolingManager::poolingManager) pool->ReserveLists();
    // The count comes from the playable cells, so this has to follow CreateGridContainer, which
    // decides which cells are holes. An empty gridList simply gives the minimum of 8.
    tileSpawner->MakeSpareCopies(SpareCopiesPerTemplate(mapController->gridList));
    tileSpawner->InitProcessData();
    if (mapController->tileManager) mapController->tileManager->InitData();
    mapController->GoPlay();
}

// The map controller owns these objects through unique_ptr, so running this again destroys the
// earlier set and replaces it.
void MapBuilding::CreateProcessingComponents() {
    if (!mapController) return;
    MapController* map = mapController;
    map->tileManager = std::make_unique<TileManagerMatch3>(map, &engine().random());
    map->mapConditionChecker = std::make_unique<MapConditionCheckerMatch3>(map);
    map->mapConditionCheckerMatch2x2 = std::make_unique<MapConditionCheckerMatch2x2>(map);
    map->gameInputProcessor = std::make_unique<InputProcessorMatch3>(map);
    // The input control takes the match finder from the map controller, so it comes last.
    map->gameInputControl = std::make_unique<InputControlMatch3>(map);
    // The touch handler gets a plain pointer to an object the map controller owns. If
    // gameInputControl is ever replaced, this link must be set again, or it would point at a
    // destroyed object.
    if (map->touchInputHandler) map->touchInputHandler->inputReceiver = map->gameInputControl.get();
}

// Puts the spawner's colour state back to the level's list: names in file order, with the
// dictionary emptied. It runs before the board is built and again before each re-deal. The weights
// in LIST_COLOR are not copied here.
void MapBuilding::InitTileColorList() {
    if (!tileSpawner) return;
    tileSpawner->randomTileColorList.clear();
    tileSpawner->randomTileColorDict.clear();
    for (const P_Color& color : Contance::LIST_COLOR)
        tileSpawner->randomTileColorList.push_back(color.color);
}

// Creates the cells row by row, then runs the fill steps over them. Those steps find cells through
// GridAt, so both Contance sizes and gridList must be settled before the first of them.
void MapBuilding::CreateGridContainer(int width, int height) {
    // The reader judges cell entries against this same size.
    width = ReadJson::BoardSide(width, GameConstants::MAP_WIDTH);
    height = ReadJson::BoardSide(height, GameConstants::MAP_HEIGHT);
    // Every part of the game finds a cell at row * Contance::width + column, so the level's
    // size must be the one the board was built with.
    Contance::width = width;
    Contance::height = height;
    if (!mapController || !gridSpawner) return;

    mapController->gridList.clear();
    // This table is column first, width lists of height cells each, while gridList is row first.
    // It lives only as long as this call and serves to link the cells to each other.
    std::vector<std::vector<Grid*>> table(static_cast<size_t>(width),
                                          std::vector<Grid*>(static_cast<size_t>(height)));
    tb::Node* parent = gridContainer ? gridContainer : &node();
    // Rows must stay the outer loop: appending in this order is what puts a cell at row * width +
    // column. On a board 9 wide, row 2 column 3 is the 22nd cell appended, index 2 * 9 + 3 = 21.
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Centres the board on the parent with cells one unit apart. A width of 9 gives x from
            // -4 to 4, a width of 8 from -3.5 to 3.5. Row 0 has the lowest y, so higher rows lie
            // further up.
            const tb::Vec3 position{static_cast<float>(c) - static_cast<float>(width - 1) / 2.f,
                                    static_cast<float>(r) - static_cast<float>(height - 1) / 2.f,
                                    0};
            // The last argument alternates between 0 and 1 like a chequerboard, so side neighbours
            // get different values.
            Grid* grid = gridSpawner->CreateNewGrid(parent, position, (r + c) % 2);
            if (!grid) {
                ZorbDebug::LogError("the cell template could not be copied; no board is built");
                // A partly filled list would still answer for the rows already made; once it is
                // empty, GridAt returns nullptr for every cell.
                mapController->gridList.clear();
                return;
            }
            grid->node().SetName("grid_" + std::to_string(c) + "_" + std::to_string(r));
            grid->SetGridPosition(GridPosition(r, c));
            mapController->gridList.push_back(grid);
            gridSpawner->CreateGridConnectedList(grid, table, width, height, c, r);
        }
    }

    // Pieces go first because they decide which cells are holes, and the later steps skip holes.
    // Conveyors come before the belts that link them, and portals before spawners, since the
    // default spawner rule looks for portal cells.
    FillTilesForGrids();
    CheckValidFillTiles();
    FillIcesForGrids();
    FillCrackersForGrids();
    FillHoneyForGrids();
    FillColorForGrids();
    CreateConveyors();
    CreateConveyorBelts();
    CreatePortals();
    CreateHatdeGrid();
    SetSpawnersForGrids();
    CreatePopsicles();
    if (borderPainter) borderPainter->CreateBorders(mapController->gridList);
}

// Row and column are tested separately because a column past the edge would otherwise land on a
// cell of the next row: on a board 9 wide, row 0 column 9 would give index 9, which is row 1
// column 0. The final size test covers a gridList that is empty or shorter than the sizes say.
Grid* MapBuilding::GridAt(int row, int column) const {
    if (!mapController) return nullptr;
    if (row < 0 || column < 0 || row >= Contance::height || column >= Contance::width)
        return nullptr;
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(Contance::width) +
                         static_cast<size_t>(column);
    return index < mapController->gridList.size() ? mapController->gridList[index] : nullptr;
}

// Each record first settles whether its cell is a hole or playable, then creates the piece for it.
// A failure skips only that record, and a record off the board is ignored.
void MapBuilding::FillTilesForGrids() {
    for (const P_Object& object : Contance::LIST_OBJECT) {
        Grid* grid = GridAt(object.row_Object, object.col_Object);
        if (!grid) continue;
        Guarded("a starting piece could not be placed", [&] {
            const std::string_view type = Trim(object.type_Object);
            // These types all make a hole: no piece is created, the cell's mask is hidden, and
            // IsPlayable rejects the cell in the steps that follow.
            if (type.empty() || type == "empty" || type == "invisible_brick") {
                grid->SetGridData(GridType::NULL_GRID, StaticType::NORMAL_GRID,
                                  DynamicType::NORMAL_GRID);
                if (grid->mask) grid->mask->SetActive(false);
                return;
            }
            // Done before the piece is created, so if none comes back the cell is still playable,
            // just empty.
            grid->SetGridData(GridType::NORMAL_GRID, StaticType::NORMAL_GRID,
                              DynamicType::NORMAL_GRID);
            Tile* tile = tileSpawner->CreateNewTile(grid, object, {});
            if (!tile) return;
            switch (tile->Type()) {
                case TileData::TileType::fountain: {
                    // The fountain's leaves: a third part of the piece, after its picture and
                    // its overlay.
                    tb::Node* leaves = tile->node().CreateChild("leaves");
                    leaves->sortingLayer = tile->node().sortingLayer;
                    leaves->sortingOrder = 1;
                    auto* anim = leaves->AddComponent<tb::SkeletonAnimation>();
                    anim->skeletonName = "leaves";
                    anim->SetPicturePrefix("obstacle_fountain_leaves");
                    // The node tree owns the leaves, as a child of the piece's node; the piece
                    // keeps only plain pointers to them.
                    tile->_ft = anim;
                    tile->leavesEffect = leaves;
                    break;
                }
                case TileData::TileType::row_breaker:
                case TileData::TileType::column_breaker:
                case TileData::TileType::bomb_breaker:
                case TileData::TileType::rainbow:
                case TileData::TileType::x_breaker:
                case TileData::TileType::magnet:
                case TileData::TileType::x_rainbow:
                    // Names the special piece's animation (and shows its picture).
                    tileSpawner->SetTileMainRender(tile, object.color_Object);
                    break;
                default:
                    break;
            }
            // The piece is attached to its cell only once its extra parts are in place, so a throw
            // above leaves the cell without it.
            grid->SetTile(tile, true);
        });
    }
}

// Checks the opening board and re-deals the random colours until the check finds nothing, for at
// most MAX_RESET + 1 rounds: a limit of 3 would allow rounds 0, 1, 2 and 3. Pieces with a fixed
// colour are never changed.
void MapBuilding::CheckValidFillTiles() {
    if (Contance::LIST_OBJECT.empty() || !tileSpawner) return;
    // The cells of random colours, re-dealt each round in the level's order.
    std::vector<OpeningDeal::Entry> entries;
    // The entries point into LIST_OBJECT itself, so that list must not change until the deal is
    // finished.
    for (const P_Object& object : Contance::LIST_OBJECT) {
        Grid* grid = GridAt(object.row_Object, object.col_Object);
        if (IsPlayable(grid) && IsRandomColourWord(object.color_Object))
            entries.push_back({grid, &object});
    }
    OpeningDeal deal(*tileSpawner, PoolingManager::poolingManager, mapController);
    // Prepare runs only when dealOnPaper is set. If it returns false, the rounds below fall back
    // to re-dealing piece by piece, and Finish is not called.
    const bool onPaper = dealOnPaper && deal.Prepare(entries);
    for (int attempt = 0; attempt <= GameConstants::MAX_RESET; ++attempt) {
        if (!(onPaper ? deal.Check() : tileSpawner->CheckInitialMatch())) break;
        // Every round starts again from the level's full colour list, so the draws of one round do
        // not affect the choice in the next.
        InitTileColorList();
        for (size_t i = 0; i < entries.size(); ++i) {
            Guarded("a starting piece could not be re-dealt", [&] {
                if (onPaper)
                    deal.Redeal(i);
                else
                    tileSpawner->ReSetTileData(entries[i].grid, *entries[i].object);
            });
        }
    }
    // Runs once after the rounds, however they ended, because a deal on paper has not moved the
    // pieces yet.
    if (onPaper) Guarded("the starting pieces could not be placed", [&] { deal.Finish(); });
}

// Ice, cracker and honey all write the same dynamic type. If a cell appears in more than one of
// their lists, the last step wins, in the order ice, cracker, honey.
void MapBuilding::FillIcesForGrids() {
    for (const P_Object& object : Contance::LIST_OBJECT_ICE) {
        Grid* grid = GridAt(object.row_Object, object.col_Object);
        if (!IsPlayable(grid) || Trim(object.type_Object) != "ice") continue;
        grid->gridData.gridDynamicType = DynamicType::ICE_GRID;
        // A record without a count reads as 0, which is raised to 1; a count of 3 stays 3.
        grid->gridData.gridDynamicData = std::max(1, object.data_Object);
        // The call receives only the cell, so type and count have to be stored in it beforehand.
        gridSpawner->SetGridDynamicRender(grid);
    }
}

// The colour word picks the kind: "white" makes a plain cracker with a count, drawn by the grid
// spawner. Any other colour, or none, makes an ice cracker, which gets no count and shows a copy
// of the ice_cracker template instead.
void MapBuilding::FillCrackersForGrids() {
    for (const P_Object& object : Contance::LIST_OBJECT_CRACKER) {
        Grid* grid = GridAt(object.row_Object, object.col_Object);
        if (!IsPlayable(grid) || Trim(object.type_Object) != "cracker") continue;
        if (object.color_Object == "white") {
            grid->gridData.gridDynamicType = DynamicType::CRACKER_GRID;
            grid->gridData.gridDynamicData = std::max(1, object.data_Object);
            gridSpawner->SetGridDynamicRender(grid);
            continue;
        }
        grid->gridData.gridDynamicType = DynamicType::ICE_CRACKER_GRID;
        // Without the template the cell is still an ice cracker; only the overlay is left out.
        if (!ice_cracker) continue;
        Guarded("an ice cracker could not be placed", [&] {
            // Prefers the cell's dynamic render node and falls back to its dynamicComponents node.
            // With neither, there is nowhere to hang the overlay.
            tb::Node* layer = grid->DynamicRenderNode();
            if (!layer) layer = grid->dynamicComponents;
            if (!layer) return;
            // The copy belongs to this pointer until AddChild takes it over, so a throw in between
            // frees it.
            std::unique_ptr<tb::Node> overlay = ice_cracker->Clone();
            overlay->SetActive(true);
            overlay->localPosition = {};
            overlay->localScale = tb::Vec3::One();
            layer->AddChild(std::move(overlay));
        });
    }
}

// Honey stores no count, and a data value in the record is not read.
void MapBuilding::FillHoneyForGrids() {
    for (const P_Object& object : Contance::LIST_OBJECT_HONEY) {
        Grid* grid = GridAt(object.row_Object, object.col_Object);
        if (!IsPlayable(grid) || Trim(object.type_Object) != "honey") continue;
        grid->gridData.gridDynamicType = DynamicType::HONEY_GRID;
        gridSpawner->SetGridDynamicRender(grid);
    }
}

// Colour names must match exactly, without trimming; a record with an unknown name changes
// nothing.
void MapBuilding::FillColorForGrids() {
    using Color = GridData::GridColorType;
    for (const P_Color_Grid& entry : Contance::LIST_OBJECT_GRID_COLOR) {
        Grid* grid = GridAt(entry.row_Color_Grid, entry.column_Color_Grid);
        if (!IsPlayable(grid) || entry.color_Color_Grid.empty()) continue;
        const std::string& name = entry.color_Color_Grid;
        Color color = Color::NONE;
        if (name == "red")
            color = Color::RED_GRID;
        else if (name == "green")
            color = Color::GREEN_GRID;
        else if (name == "blue")
            color = Color::BLUE_GRID;
        else if (name == "orange")
            color = Color::ORANGE_GRID;
        else if (name == "yellow")
            color = Color::YELLOW_GRID;
        else if (name == "purple")
            color = Color::PURPLE_GRID;
        else
            continue;
        grid->gridData.gridColorType = color;
        gridSpawner->SetGridStaticRender(grid);
        // Keeps each cell in the list once. A cell painted twice shows its last colour but is
        // still a single entry.
        if (std::find(listColorGrid.begin(), listColorGrid.end(), grid) == listColorGrid.end())
            listColorGrid.push_back(grid);
    }
}

// Must run before CreateConveyorBelts, which links the conveyors placed here. A level without
// conveyor records returns early and leaves the controller as it was.
void MapBuilding::CreateConveyors() {
    if (Contance::LIST_OBJECT_CONVEYOR.empty() || !conveyorBeltController) return;
    ConveyorBeltController& belts = *conveyorBeltController;
    belts.conveyorList.clear();
    for (const P_Conveyor& entry : Contance::LIST_OBJECT_CONVEYOR) {
        Grid* grid = GridAt(entry.row_Conveyor, entry.column_Conveyor);
        if (!IsPlayable(grid) || entry.type_Conveyor.empty() || entry.data_Conveyor.empty() ||
            Trim(entry.type_Conveyor) != "conveyor_belt")
            continue;
        // Set outside the guarded step, so it stays true even if the conveyor could not be made.
        // That is why the belt step also tests the conveyor pointer.
        grid->hasConveyor = true;
        Guarded("a conveyor could not be placed", [&] {
            if (Conveyor* conveyor = gridSpawner->CreateNewConveyor(grid, entry))
                belts.conveyorList.push_back(conveyor);
        });
    }
    belts.hasConveyor = true;
    // Passes the number of records, which is at least the number of conveyors placed, since
    // skipped or failed records count too.
    belts.InitCacheData(static_cast<int>(Contance::LIST_OBJECT_CONVEYOR.size()));
    // Needs the complete list, so it follows the loop instead of running for each conveyor.
    gridSpawner->SetConveyorsProperties(belts.conveyorList);
}

// A link is kept only if both ends are on the board and carry a conveyor that was really created;
// otherwise the record is dropped without a message.
void MapBuilding::CreateConveyorBelts() {
    if (!conveyorBeltController) return;
    if (!Contance::LIST_CONVEYOR_BELT.empty()) {
        conveyorBeltController->conveyorBeltList.clear();
        for (const P_Conveyor_Belt& entry : Contance::LIST_CONVEYOR_BELT) {
            Grid* from = GridAt(entry.from_row, entry.from_column);
            Grid* to = GridAt(entry.to_row, entry.to_column);
            if (!from || !to || !from->hasConveyor || !to->hasConveyor || !from->conveyor ||
                !to->conveyor)
                continue;
            conveyorBeltController->conveyorBeltList.push_back(
                ConveyorBelt{from->conveyor, to->conveyor});
        }
    }
    // Depends on the conveyors, not on the belt list, so it also runs for a level that has
    // conveyors but no links.
    if (conveyorBeltController->hasConveyor) conveyorBeltController->LogOpenRuns();
}

// Works in two passes: first all ends are placed, then they are paired, because an inlet and its
// outlet may come in either order in the file.
void MapBuilding::CreatePortals() {
    if (Contance::LIST_PORTAL_INFO_18.empty() || !portalController) return;
    std::vector<Portal*>& portals = portalController->portalList;
    portals.clear();
    for (const P_Portal& entry : Contance::LIST_PORTAL_INFO_18) {
        Grid* grid = GridAt(entry.row, entry.colum);
        const std::string_view type = Trim(entry.type);
        if (!IsPlayable(grid) || (type != "portal_inlet" && type != "portal_outlet")) continue;
        // Set before the portal is created, so the cell counts as a portal cell for the default
        // spawner rule even if creation fails.
        grid->gridData.gridStaticType = StaticType::PORTAL_GRID;
        Guarded("a portal could not be placed", [&] {
            if (Portal* portal = gridSpawner->CreateNewPortal(grid, entry))
                portals.push_back(portal);
        });
    }
    if (portals.size() < 2) return;
    // Each unpaired end looks for the other end of its pair, from the back of the list.
    for (size_t i = 0; i < portals.size(); ++i) {
        Portal* portal = portals[i];
        if (portal->portalMatched) continue;
        // Index 0 is left out because that end looked first, through all the others. With inlet 1,
        // inlet 2, outlet 1, outlet 2, the first end skips index 3 for its data and pairs with
        // index 2, the second pairs with index 3, and the last two are passed over as already
        // paired.
        for (size_t j = portals.size() - 1; j >= 1; --j) {
            Portal* other = portals[j];
            // Requiring different types also stops an end from pairing with itself.
            if (other->portalType != portal->portalType && other->data == portal->data) {
                portal->SetPortalMatched(other);
                other->SetPortalMatched(portal);
                break;
            }
        }
    }
}

void MapBuilding::CreateHatdeGrid() {
    if (Contance::LIST_HATDE_INFO_18.empty()) return;
    GamePlayController* flow = mapController && mapController->gamePlayController
                                   ? mapController->gamePlayController
                                   : GamePlayController::gamePlayController;
    // The flag follows from the list not being empty, before any record is judged. The map
    // controller's own play controller is preferred, the global one is the fallback.
    if (flow) flow->isHaveHatDe = true;
    listHatDeGrid.clear();
    for (const P_HatDeGrid& entry : Contance::LIST_HATDE_INFO_18) {
        Grid* grid = GridAt(entry.row, entry.column);
        if (!IsPlayable(grid) || Trim(entry.type) != "hatde_grid") continue;
        grid->gridData.gridStaticType = StaticType::HATDE_GRID;
        // The cell is listed even when there is no template for its mark, so only the picture
        // depends on the template.
        listHatDeGrid.push_back(grid);
        // The exit's mark on the cell, under the piece.
        if (gridSpawner && gridSpawner->hatdeGridTemplate) {
            std::unique_ptr<tb::Node> mark = gridSpawner->hatdeGridTemplate->Clone();
            mark->SetActive(true);
            mark->localPosition = {};
            mark->localScale = tb::Vec3::One();
            grid->node().AddChild(std::move(mark));
        }
    }
}

// Records in LIST_OBJECT_18 replace the default rule completely: even if none of them names a
// playable spawner cell, no default spawners are added.
void MapBuilding::SetSpawnersForGrids() {
    if (!Contance::LIST_OBJECT_18.empty()) {
        for (const P_Object_18& entry : Contance::LIST_OBJECT_18) {
            Grid* grid = GridAt(entry.row, entry.column);
            if (IsPlayable(grid) && Trim(entry.type) == "spawner")
                grid->gridData.gridStaticType = StaticType::SPAWNER_GRID;
        }
        return;
    }
    // Without spawners of its own a level fills every column from its topmost playable cell,
    // unless pieces come into that column through a portal.
    for (int c = 0; c < Contance::width; ++c) {
        // The search runs from the highest row, the top of the board, downward. On a board 9 high
        // it starts at row 8, and if that is a hole it tries row 7.
        for (int r = Contance::height - 1; r >= 0; --r) {
            Grid* grid = GridAt(r, c);
            if (!IsPlayable(grid)) continue;
            // The search ends at this cell either way: a portal on top keeps its type, and no
            // lower cell of the column becomes a spawner in its place.
            if (grid->gridData.gridStaticType != StaticType::PORTAL_GRID)
                grid->gridData.gridStaticType = StaticType::SPAWNER_GRID;
            break;
        }
    }
}

// The position is not checked against the board here; the whole record goes to the popsicle
// controller, and only popsicles it returns are listed.
void MapBuilding::CreatePopsicles() {
    if (Contance::LIST_POPSICLE.empty() || !popsicleController) return;
    popsicleController->popsicleList.clear();
    for (const P_Popsicle& entry : Contance::LIST_POPSICLE) {
        if (entry.type_Popsicle.empty() || entry.data_Popsicle.empty() ||
            Trim(entry.type_Popsicle) != "popsicle")
            continue;
        Guarded("a popsicle could not be placed", [&] {
            if (Popsicle* popsicle = popsicleController->CreateNewPopsicle(entry))
                popsicleController->popsicleList.push_back(popsicle);
        });
    }
}
