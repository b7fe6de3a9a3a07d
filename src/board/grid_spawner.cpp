// The cell factory: cells from the template, their neighbour links, layer and paint pictures,
// and the conveyors and portals placed on cells.
#include "board/grid_spawner.h"

#include "board/board_text.h"
#include "pieces/conveyor.h"
#include "platform/log.h"

namespace {

// The cell a conveyor or portal stands on, for messages.
std::string CellName(const Grid& grid) {
    // Column comes first, then row, so the cell in column 3, row 5 reads "3_5".
    return std::to_string(grid.Column()) + "_" + std::to_string(grid.Row());
}

}  // namespace

// Each list is indexed by the matching enum in the header, so names and enum values must keep the
// same order. For example, "layer_ice_1" is the fifth dynamic name and ICE_1X is 4. The first
// colour entry holds slot 0, which puts "paint_red" at RED_GRID_INDEX, 1.
GridSpawner::GridSpawner()
    : mainSpriteGrid{"cell_0", "cell_1"},
      staticSpriteGrid{"conveyor_corner", "conveyor_line", "portal_inlet", "portal_outlet"},
      colorSpriteGrid{"",
                      "paint_red",
                      "paint_green",
                      "paint_blue",
                      "paint_orange",
                      "paint_yellow",
                      "paint_purple"},
      dynamicSpriteGrid{"layer_cracker_1", "layer_cracker_2", "layer_cracker_3", "layer_honey",
                        "layer_ice_1",     "layer_ice_2",     "layer_ice_3"} {}

// Returns a pointer to a cell owned by the parent node, or nullptr when the template or parent is
// missing or the clone carries no Grid. The cell is not yet in any board array and has no data;
// CreateGridConnectedList and SetGridProperties see to those.
Grid* GridSpawner::CreateNewGrid(tb::Node* parent, tb::Vec3 position, int mainSpriteGridIndex) {
    if (!gridTemplate || !parent) return nullptr;
    std::unique_ptr<tb::Node> made = gridTemplate->Clone();
    made->SetActive(true);
    made->localPosition = position;
    made->localScale = tb::Vec3::One();
    // Looked up before the node is moved away, because made is empty afterwards. On the nullptr
    // return below, made still owns the clone and destroys it.
    Grid* grid = made->GetComponent<Grid>();
    if (!grid) return nullptr;
    parent->AddChild(std::move(made));
    // A cell made outside a live scene has not woken up yet; its parts are needed at once.
    if (!grid->IsAwake()) grid->FindParts();
    // An index outside the list is not an error: the cell keeps the background it was cloned with.
    if (mainSpriteGridIndex >= 0 && mainSpriteGridIndex < static_cast<int>(mainSpriteGrid.size()))
        grid->SetMainRender(mainSpriteGrid[static_cast<size_t>(mainSpriteGridIndex)], true);
    return grid;
}

// Puts the cell into its slot and links it both ways with the neighbours already in the array.
// Cells can therefore be added one at a time in any order: a neighbour that comes later makes the
// link to this one itself.
void GridSpawner::CreateGridConnectedList(Grid* grid, std::vector<std::vector<Grid*>>& gridArray,
                                          int width, int height, int px, int py) {
    // The slot is checked against the array's real size, not width and height, since it is about
    // to be written. The array must already be sized; it is not grown here.
    if (!grid || px < 0 || py < 0 || px >= static_cast<int>(gridArray.size()) ||
        py >= static_cast<int>(gridArray[static_cast<size_t>(px)].size()))
        return;
    gridArray[static_cast<size_t>(px)][static_cast<size_t>(py)] = grid;
    // Drops links from an earlier placement, which ConnectGrid would otherwise leave standing
    // wherever it finds no neighbour now.
    grid->connectedList.assign(Grid::DIR_NUM, nullptr);
    ConnectGrid(grid, gridArray, width, height, px, py);
}

// Only adds or replaces links, never clears one. Calling it again for a cell after the array has
// gained neighbours fills in what was missing.
void GridSpawner::ConnectGrid(Grid* grid, std::vector<std::vector<Grid*>>& gridArray, int width,
                              int height, int px, int py) {
    if (!grid) return;
    if (grid->connectedList.size() < Grid::DIR_NUM) grid->connectedList.resize(Grid::DIR_NUM);
    for (int d = Grid::BOTTOM_LEFT; d < Grid::DIR_NUM; ++d) {
        const auto dir = static_cast<Grid::Direction>(d);
        int x = px, y = py;
        GetDirectionInDir(px, py, dir, x, y);
        Grid* other = GetGridInArray(gridArray, width, height, x, y);
        if (!other) continue;
        // The neighbour's list may not have been sized yet, and the back link below writes into
        // it.
        if (other->connectedList.size() < Grid::DIR_NUM) other->connectedList.resize(Grid::DIR_NUM);
        grid->connectedList[static_cast<size_t>(d)] = other;
        // DIR_NUM - d is the opposite direction, which requires Grid::Direction to number opposite
        // directions so that they add up to DIR_NUM. Renumbering that enum would send the back
        // links to the wrong side.
        other->connectedList[static_cast<size_t>(Grid::DIR_NUM - d)] = grid;
    }
}

// Positions off the board give nullptr, so callers can probe past an edge. Both the stated board
// size and the real vector sizes are checked: with colNumber 9 but only 7 columns in the array, px
// 8 passes the first test and is stopped by the second.
Grid* GridSpawner::GetGridInArray(const std::vector<std::vector<Grid*>>& gridArray, int colNumber,
                                  int rowNumber, int px, int py) {
    if (px < 0 || px >= colNumber || py < 0 || py >= rowNumber) return nullptr;
    if (px >= static_cast<int>(gridArray.size())) return nullptr;
    const auto& column = gridArray[static_cast<size_t>(px)];
    if (py >= static_cast<int>(column.size())) return nullptr;
    return column[static_cast<size_t>(py)];
}

// Column and row are worked out by separate switches, so a diagonal takes a step from each. Rows
// grow upwards: TOP_LEFT of (3, 4) is (2, 5), and BOTTOM is (3, 3). The result may lie off the
// board; GetGridInArray filters that.
void GridSpawner::GetDirectionInDir(int x, int y, Grid::Direction dir, int& outX, int& outY) {
    outX = x;
    outY = y;
    switch (dir) {
        case Grid::BOTTOM_LEFT:
        case Grid::LEFT:
        case Grid::TOP_LEFT:
            outX = x - 1;
            break;
        case Grid::BOTTOM_RIGHT:
        case Grid::RIGHT:
        case Grid::TOP_RIGHT:
            outX = x + 1;
            break;
        default:
            break;
    }
    switch (dir) {
        case Grid::TOP_LEFT:
        case Grid::TOP:
        case Grid::TOP_RIGHT:
            outY = y + 1;
            break;
        case Grid::BOTTOM_LEFT:
        case Grid::BOTTOM:
        case Grid::BOTTOM_RIGHT:
            outY = y - 1;
            break;
        default:
            break;
    }
}

// The data has to be stored first, because SetGridDynamicRender reads it back from the cell. Paint
// is not drawn here; that takes a separate call to SetGridStaticRender.
void GridSpawner::SetGridProperties(Grid* grid, const GridData& gridData) {
    if (!grid) return;
    grid->SetGridData(gridData);
    SetGridDynamicRender(grid);
}

// Chooses the layer picture from the cell's type and strength. Strength counts from 1, so ice of
// strength 2 gives 4 + 2 - 1 = 5, "layer_ice_2". Honey has a single picture and ignores the
// strength.
void GridSpawner::SetGridDynamicRender(Grid* grid) {
    if (!grid || !grid->dynamicRender) return;
    int index = -1;
    const int strength = grid->gridData.gridDynamicData;
    // Without this range check, a strength of 4 on a cracker would give index 3, which is the
    // honey picture.
    const bool validStrength =
        strength >= GridData::GRID_DYNAMIC_DATA_1X && strength <= GridData::GRID_DYNAMIC_DATA_3X;
    switch (grid->gridData.gridDynamicType) {
        case GridData::GridDynamicType::HONEY_GRID:
            index = HONEY;
            break;
        case GridData::GridDynamicType::ICE_GRID:
            if (validStrength) index = ICE_1X + strength - 1;
            break;
        case GridData::GridDynamicType::CRACKER_GRID:
            if (validStrength) index = CRACKER_1X + strength - 1;
            break;
        default:
            break;
    }
    // With no matching type or a strength out of range, the render keeps the picture and
    // visibility it had.
    if (index < 0 || index >= static_cast<int>(dynamicSpriteGrid.size())) return;
    grid->dynamicRender->picture = dynamicSpriteGrid[static_cast<size_t>(index)];
    grid->dynamicRender->visible = true;
}

// Reads the colour from the cell's data, so that must be set beforehand. A colour without a case
// leaves index at -1, and the render is then not touched.
void GridSpawner::SetGridStaticRender(Grid* grid) {
    if (!grid || !grid->staticRender) return;
    int index = -1;
    switch (grid->gridData.gridColorType) {
        case GridData::GridColorType::BLUE_GRID:
            index = BLUE_GRID_INDEX;
            break;
        case GridData::GridColorType::GREEN_GRID:
            index = GREEN_GRID_INDEX;
            break;
        case GridData::GridColorType::ORANGE_GRID:
            index = ORANGE_GRID_INDEX;
            break;
        case GridData::GridColorType::PURPLE_GRID:
            index = PURPLE_GRID_INDEX;
            break;
        case GridData::GridColorType::RED_GRID:
            index = RED_GRID_INDEX;
            break;
        case GridData::GridColorType::YELLOW_GRID:
            index = YELLOW_GRID_INDEX;
            break;
        default:
            break;
    }
    if (index < 0 || index >= static_cast<int>(colorSpriteGrid.size())) return;
    grid->staticRender->picture = colorSpriteGrid[static_cast<size_t>(index)];
    grid->staticRender->visible = true;
    // Paint is drawn a little smaller than the cell, so the cell's rim shows around it.
    if (tb::Node* paint = grid->StaticRenderNode()) paint->localScale = {0.8f, 0.8f, 1};
}

// Hangs a new conveyor under the cell and gives it only a direction. Its shape and picture come
// later from SetConveyorsProperties; type_Conveyor is merely required not to be empty.
Conveyor* GridSpawner::CreateNewConveyor(Grid* grid, const P_Conveyor& pConveyor) {
    if (!grid || !conveyorTemplate) return nullptr;
    if (pConveyor.data_Conveyor.empty() || pConveyor.type_Conveyor.empty()) return nullptr;
    std::unique_ptr<tb::Node> made = conveyorTemplate->Clone();
    made->SetActive(true);
    made->localPosition = {};
    made->localEulerAngles = {};
    auto* conveyor = made->GetComponent<Conveyor>();
    if (!conveyor) return nullptr;
    conveyor->FindParts();
    using Direction = Conveyor::ConveyorDirection;
    // The word is trimmed but compared exactly, case included. An unknown word leaves the
    // direction the clone came with.
    const std::string_view word = board_text::Trim(pConveyor.data_Conveyor);
    if (word == "up")
        conveyor->SetConveyorDirection(Direction::UP);
    else if (word == "down")
        conveyor->SetConveyorDirection(Direction::DOWN);
    else if (word == "left")
        conveyor->SetConveyorDirection(Direction::LEFT);
    else if (word == "right")
        conveyor->SetConveyorDirection(Direction::RIGHT);
    // SetConveyorsProperties finds the cell through this parent link, so the conveyor must hang
    // directly under the cell's node.
    grid->node().AddChild(std::move(made));
    grid->SetConveyor(conveyor);
    return conveyor;
}

// Second step for conveyors made by CreateNewConveyor: the cell is asked for the shape, and the
// picture follows from it. Null entries, conveyors whose parent is not a cell and cells that
// report NONE are skipped. The direction is passed back unchanged.
void GridSpawner::SetConveyorsProperties(const std::vector<Conveyor*>& conveyorList) {
    auto sprite = [this](size_t index) {
        return index < staticSpriteGrid.size() ? staticSpriteGrid[index] : std::string();
    };
    for (Conveyor* conveyor : conveyorList) {
        if (!conveyor) continue;
        tb::Node* parent = conveyor->node().parent();
        Grid* cell = parent ? parent->GetComponent<Grid>() : nullptr;
        if (!cell) continue;
        const Conveyor::ConveyorType shape = cell->GetConveyorType();
        if (shape == Conveyor::ConveyorType::NONE) continue;
        const bool line = shape == Conveyor::ConveyorType::LINE;
        conveyor->SetProperties(shape, conveyor->conveyorDirection,
                                sprite(line ? CONVEYOR_LINE_INDEX : CONVEYOR_CORNER_INDEX));
    }
}

// Returns a portal owned by the cell's static node, or nullptr if something needed is missing. A
// type other than the two names below still yields a portal, but without SetProperties being
// called.
Portal* GridSpawner::CreateNewPortal(Grid* grid, const P_Portal& pPortal) {
    if (!grid || !portalTemplate || pPortal.type.empty()) return nullptr;
    std::unique_ptr<tb::Node> made = portalTemplate->Clone();
    made->SetActive(true);
    auto* portal = made->GetComponent<Portal>();
    if (!portal) return nullptr;
    portal->FindParts();
    auto sprite = [this](size_t index) {
        return index < staticSpriteGrid.size() ? staticSpriteGrid[index] : std::string();
    };
    const std::string_view type = board_text::Trim(pPortal.type);
    if (type == "portal_inlet")
        portal->SetProperties(Portal::INTLET, pPortal.data, sprite(PORTAL_INLET_INDEX));
    else if (type == "portal_outlet")
        portal->SetProperties(Portal::OUTLET, pPortal.data, sprite(PORTAL_OUTLET_INDEX));
    // Checked before the cell is given the portal: on this return the clone is destroyed, and the
    // cell would otherwise keep a pointer to it.
    if (!grid->staticComponents) {
        ZorbDebug::LogError("cell " + CellName(*grid) + " has no place for a portal");
        return nullptr;
    }
    grid->staticComponents->AddChild(std::move(made));
    grid->SetPortal(portal);
    portal->SetGrid(grid);
    return portal;
}
