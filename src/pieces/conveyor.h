#pragma once
// Conveyor cells, the belts that link them, and portals. The builder creates them from the level;
// pieces fall through portals, and belts move the pieces on them at the end of a turn.
#include <vector>

#include "board/level_records.h"
#include "platform/node.h"

class Grid;

class Conveyor : public tb::CloneableComponent<Conveyor> {
  public:
    enum class ConveyorDirection { UP, DOWN, LEFT, RIGHT };
    ConveyorDirection direction = ConveyorDirection::DOWN;
    Grid* grid = nullptr;
};

struct ConveyorBelt {
    Conveyor* from = nullptr;
    Conveyor* to = nullptr;
};

class ConveyorBeltController : public tb::Component {
  public:
    bool hasConveyor = false;
    std::vector<Conveyor*> conveyorList;
    std::vector<ConveyorBelt> beltList;

    void InitCacheData(int count);
    // Moves the pieces on the belts one step; true when something moved, with the movement's
    // duration in `time`.
    bool HandleConvey(float& time);
};

class Portal : public tb::CloneableComponent<Portal> {
  public:
    enum PortalType { INTLET = 0, OUTLET = 1 };
    PortalType portalType = INTLET;
    int data = 0;  // pair number
    Portal* portalMatched = nullptr;
    Grid* grid = nullptr;

    void SetPortalMatched(Portal* other) { portalMatched = other; }
};

class PortalController : public tb::Component {
  public:
    std::vector<Portal*> portalList;
};
