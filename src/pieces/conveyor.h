#pragma once
// Conveyor cells, the belts that link them, and portals. The builder creates them from the level;
// pieces fall through portals, and at the end of a turn the belts carry everything on them (the
// piece, the cell's layer and its paint) one step along.
#include <string_view>
#include <vector>

#include "board/grid_data.h"
#include "board/level_records.h"
#include "platform/math.h"
#include "platform/node.h"

class Grid;
class Tile;

class Conveyor : public tb::CloneableComponent<Conveyor> {
  public:
    // A corner is named after its place in a rectangular loop: a top-left corner joins its right
    // and bottom neighbours, a top-right corner its bottom and left ones, a bottom-right corner
    // its top and left ones, a bottom-left corner its top and right ones.
    enum class ConveyorType : int32_t {
        NONE = 0,
        TOP_LEFT_CORNER = 1,
        TOP_RIGHT_CORNER = 2,
        BOTTOM_RIGHT_CORNER = 3,
        BOTTOM_LEFT_CORNER = 4,
        LINE = 5,
    };
    enum class ConveyorDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };

    // Picture turns, in degrees about (x, y, z). The corner picture is drawn for a top-left
    // corner carrying downwards; the other corners are quarter turns of it, and the opposite
    // sense of travel mirrors it (half a turn about x).
    static constexpr tb::Vec3 TOP_LEFT_CORNER_DOWN_ROTATION{0, 0, 0};
    static constexpr tb::Vec3 TOP_RIGHT_CORNER_LEFT_ROTATION{0, 0, 270};
    static constexpr tb::Vec3 BOTTOM_RIGHT_CORNER_UP_ROTATION{0, 0, 180};
    static constexpr tb::Vec3 BOTTOM_LEFT_CORNER_RIGHT_ROTATION{0, 0, 90};
    static constexpr tb::Vec3 TOP_LEFT_CORNER_RIGHT_ROTATION{180, 0, 90};
    static constexpr tb::Vec3 TOP_RIGHT_CORNER_DOWN_ROTATION{180, 0, 180};
    static constexpr tb::Vec3 BOTTOM_RIGHT_CORNER_LEFT_ROTATION{180, 0, 270};
    static constexpr tb::Vec3 BOTTOM_LEFT_CORNER_UP_ROTATION{180, 0, 0};
    static constexpr tb::Vec3 LEFT_ROTATION{0, 0, 180};
    static constexpr tb::Vec3 RIGHT_ROTATION{0, 0, 0};
    static constexpr tb::Vec3 UP_ROTATION{0, 0, 90};
    static constexpr tb::Vec3 DOWN_ROTATION{0, 0, 270};

    Grid* grid = nullptr;
    ConveyorType conveyorType = ConveyorType::NONE;
    ConveyorDirection conveyorDirection = ConveyorDirection::LEFT;
    tb::SpriteRenderer* render = nullptr;

    // Finds the picture again after a copy (a copy still points at the template's).
    void Awake() override { FindParts(); }
    void FindParts();

    void SetProperties(ConveyorType type, ConveyorDirection direction, const std::string& sprite);
    void SetConveyorType(ConveyorType type) { conveyorType = type; }
    void SetConveyorDirection(ConveyorDirection direction) { conveyorDirection = direction; }
    void SetRender(const std::string& sprite, bool enable);
    void SetRotation(tb::Vec3 angles);

    // The neighbour it carries onto, or nullptr.
    Grid* GetDestGrid() const;
    // The board position (column, row) one step ahead of, and one step behind, its cell.
    tb::Vec3 GetDestPosition() const;
    tb::Vec3 GetSourcePosition() const;
    void Convey() {}
    void ConveyTo() {}

    // Value names as the dump prints them ("RIGHT", "BOTTOM_LEFT_CORNER", ...).
    static std::string_view DirectionName(ConveyorDirection direction);
    static std::string_view TypeName(ConveyorType type);
};

// A link from the conveyor at the end of a run to the one that receives what leaves it.
struct ConveyorBelt {
    Conveyor* fromConveyor = nullptr;
    Conveyor* toConveyor = nullptr;
    void AddConveyorToList() {}
    void Convey() {}
};

class ConveyorBeltController : public tb::Component {
  public:
    // How long a carried piece slides onto its next cell, and across a link: on past the end of
    // its run, then in from before the receiving conveyor.
    static constexpr float TIME_SLIDE = 0.26f;
    static constexpr float TIME_SLIDE_OUT_OF_RUN = 0.14f;
    static constexpr float TIME_SLIDE_INTO_RUN = 0.09f;
    // How long the belt move holds the game flow.
    static constexpr float TIME_BUSY = 0.06f;

    std::vector<Conveyor*> conveyorList;  // in the order the builder made them
    std::vector<ConveyorBelt> conveyorBeltList;
    bool hasConveyor = false;
    Grid* templateGrid = nullptr;
    // The snapshot of one move.
    std::vector<Tile*> newTileList;
    std::vector<GridData::GridDynamicType> newGridDynamicTypeList;
    std::vector<int> newDynamicDataList;
    std::vector<tb::Node*> newDynamicTransformList;
    std::vector<tb::Node*> newStaticTransformList;

    void InitCacheData(int count);
    // Moves everything on the belts one step; true when the belts moved. `time` is how long the
    // flow must wait before it looks at the board again: until the carried pieces have arrived,
    // so that the lines the belts make are found in the same turn.
    bool HandleConvey(float& time);
    // The link leaving this conveyor, if any.
    bool CheckConveyorInBelt(const Conveyor* conveyor, Conveyor*& toConveyor) const;
    // Where the conveyor carries onto: its link's receiver, else its neighbour ahead.
    Grid* DestinationOf(const Conveyor* conveyor) const;
    // Conveyors that are part of a closed circuit: only these move, since a run that ends on a
    // plain cell would drop what it carries there on top of that cell's own piece. The builder
    // logs the others once.
    std::vector<bool> OnCircuit() const;
    void LogOpenRuns() const;
};

class Portal : public tb::CloneableComponent<Portal> {
  public:
    // The first value is spelled as the level tools know it.
    enum PortalType { INTLET = 0, OUTLET = 1 };
    // Where the picture sits inside the cell: low for an inlet, high for an outlet.
    static constexpr tb::Vec3 INLET_POSITION{0, -0.36f, 0};
    static constexpr tb::Vec3 OUTLET_POSITION{0, 0.36f, 0};

    PortalType portalType = INTLET;
    int data = 0;  // pair number
    tb::SpriteRenderer* render = nullptr;
    Portal* portalMatched = nullptr;
    Grid* grid = nullptr;

    void Awake() override { FindParts(); }
    void FindParts();
    // The portal settles into its cell: an inlet a little up, an outlet a little down.
    void Start() override;

    void SetProperties(PortalType type, int match, const std::string& sprite);
    void SetPortalType(PortalType type);
    void SetData(int match) { data = match; }
    void SetRender(const std::string& sprite, bool enable);
    void SetPositionPortal(tb::Vec3 position);
    void SetGrid(Grid* cell) { grid = cell; }
    // Pairs with another end of the other kind and the same number; anything else is refused.
    void SetPortalMatched(Portal* other);

    static std::string_view TypeName(PortalType type);

  private:
    tb::Node* RenderNode() const;
};

class PortalController : public tb::Component {
  public:
    std::vector<Portal*> portalList;
};
