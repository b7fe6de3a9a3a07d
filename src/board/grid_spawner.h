/*
 * Builds board pieces by cloning template nodes and holds the picture names they are dressed with.
 * Cells are linked through a shared [column][row] array, each new one joining the neighbours
 * already there. Cell data must be set before pictures are chosen from it. Conveyors take two
 * steps, creation under a cell and then a pass that sets shape and picture, while portals are
 * finished in one.
 */
#pragma once
// The cell factory: makes cells from the cell template, wires their neighbours, and draws their
// layer and paint pictures.
#include <memory>
#include <string>
#include <vector>

#include "board/grid.h"
#include "board/level_records.h"
#include "platform/node.h"

class Conveyor;
class Portal;

class GridSpawner : public tb::Component {
  public:
    enum StaticSpriteIndex {
        CONVEYOR_CORNER_INDEX = 0,
        CONVEYOR_LINE_INDEX = 1,
        PORTAL_INLET_INDEX = 2,
        PORTAL_OUTLET_INDEX = 3,
    };
    enum ColorSpriteIndex {
        NONE_GRID_INDEX = 0,
        RED_GRID_INDEX = 1,
        GREEN_GRID_INDEX = 2,
        BLUE_GRID_INDEX = 3,
        ORANGE_GRID_INDEX = 4,
        YELLOW_GRID_INDEX = 5,
        PURPLE_GRID_INDEX = 6,
    };
    // The three strengths of ice and of cracker must stay consecutive, because
    // SetGridDynamicRender adds strength - 1 to the first of them.
    enum DynamicSpriteIndex {
        CRACKER_1X = 0,
        CRACKER_2X = 1,
        CRACKER_3X = 2,
        HONEY = 3,
        ICE_1X = 4,
        ICE_2X = 5,
        ICE_3X = 6,
    };

    GridSpawner();

    // The spawner clones from these nodes and does not delete them. While the cell, conveyor or
    // portal template is null, the matching create method returns nullptr.
    tb::Node* gridTemplate = nullptr;
    tb::Node* conveyorTemplate = nullptr;
    tb::Node* portalTemplate = nullptr;
    tb::Node* hatdeGridTemplate = nullptr;
    std::vector<std::string> mainSpriteGrid;     // checkerboard backgrounds 0 and 1
    std::vector<std::string> staticSpriteGrid;   // by StaticSpriteIndex
    std::vector<std::string> colorSpriteGrid;    // by ColorSpriteIndex
    std::vector<std::string> dynamicSpriteGrid;  // by DynamicSpriteIndex

    Grid* CreateNewGrid(tb::Node* parent, tb::Vec3 position, int mainSpriteGridIndex);
    // gridArray is indexed [column][row].
    void CreateGridConnectedList(Grid* grid, std::vector<std::vector<Grid*>>& gridArray, int width,
                                 int height, int px, int py);
    void ConnectGrid(Grid* grid, std::vector<std::vector<Grid*>>& gridArray, int width, int height,
                     int px, int py);
    static Grid* GetGridInArray(const std::vector<std::vector<Grid*>>& gridArray, int colNumber,
                                int rowNumber, int px, int py);
    static void GetDirectionInDir(int x, int y, Grid::Direction dir, int& outX, int& outY);
    void SetGridProperties(Grid* grid, const GridData& gridData);
    void SetGridDynamicRender(Grid* grid);
    void SetGridStaticRender(Grid* grid);
    Conveyor* CreateNewConveyor(Grid* grid, const P_Conveyor& pConveyor);
    void SetConveyorsProperties(const std::vector<Conveyor*>& conveyorList);
    Portal* CreateNewPortal(Grid* grid, const P_Portal& pPortal);
};
