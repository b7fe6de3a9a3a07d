#pragma once
// One board cell: its descriptor, its neighbours in the eight directions, and the operations that
// set it up, move a piece onto it and damage it. A cell is a component on its own scene node.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/grid_data.h"
#include "pieces/conveyor.h"
#include "pieces/tile.h"
#include "platform/math.h"
#include "platform/node.h"

class MapController;
class Popsicle;

class Grid : public tb::CloneableComponent<Grid> {
  public:
    // Laid out like a numeric keypad with 8 pointing up; the values index the neighbour list.
    enum Direction : int32_t {
        UNKNOWN = 0,
        BOTTOM_LEFT = 1,
        BOTTOM = 2,
        BOTTOM_RIGHT = 3,
        LEFT = 4,
        CENTER = 5,
        RIGHT = 6,
        TOP_LEFT = 7,
        TOP = 8,
        TOP_RIGHT = 9,
    };

    // Number of direction values, and so of neighbour slots per cell.
    static constexpr int DIR_NUM = 10;

    // The direction pointing the other way (TOP and BOTTOM, TOP_LEFT and BOTTOM_RIGHT, ...).
    // CENTER is its own opposite; UNKNOWN, and anything that is not a direction, has no
    // opposite and gives UNKNOWN, so the result can always index a neighbour list.
    static constexpr Direction GetOpposedDir(Direction dir) {
        if (dir <= UNKNOWN || dir >= DIR_NUM) return UNKNOWN;
        return static_cast<Direction>(DIR_NUM - dir);
    }

    // One cell's step in the direction on screen (x right, y up); zero for UNKNOWN and CENTER.
    static constexpr tb::Vec2 GetMapStepWithDirection(Direction dir) {
        if (dir <= UNKNOWN || dir >= DIR_NUM || dir == CENTER) return {0, 0};
        const int index = dir - 1;  // 0..8 over the keypad, bottom row first
        return {static_cast<float>(index % 3 - 1), static_cast<float>(index / 3 - 1)};
    }

    // How much longer a move in the direction takes than a straight one-cell move.
    static constexpr float GetDropTimeModifierWithDirection(Direction dir) {
        switch (dir) {
            case BOTTOM_LEFT:
            case BOTTOM_RIGHT:
            case TOP_LEFT:
            case TOP_RIGHT:
                return 1.4142135f;
            default:
                return 1.0f;
        }
    }

    // --- data (from the cell template; the builder does not change the first six) -------
    bool isGemContainer = true;
    bool isBlockGemMove = false;
    bool isGemProtect = false;
    bool isHoldGemInside = true;
    bool isGemMatchEnabled = true;
    bool isInsideGemSwappable = true;
    bool isChangedLastTurn = false;
    bool isBottom = false;  // a gravity path starts here
    bool hasConveyor = false;
    bool hasPopsicle = false;
    tb::Node* mask = nullptr;  // hidden for holes
    GridPosition gridPosition;
    tb::SpriteRenderer* mainRender = nullptr;     // the cell background
    tb::SpriteRenderer* staticRender = nullptr;   // paint, conveyor or portal art
    tb::Node* staticComponents = nullptr;         // parent of static attachments
    tb::SpriteRenderer* dynamicRender = nullptr;  // ice, cracker or honey layer
    tb::Node* dynamicComponents = nullptr;        // parent of the piece and layer overlays
    GridData gridData;
    Tile* tile = nullptr;
    Conveyor* conveyor = nullptr;
    Portal* portal = nullptr;
    tb::Node* borders = nullptr;       // parent of the border pieces around the cell
    std::vector<Grid*> connectedList;  // DIR_NUM slots indexed by Direction
    Popsicle* _popsicle = nullptr;

    // The node names of the cell template's parts, found again after a copy.
    void Awake() override;
    // What Awake does; the cell factory also calls it for a cell made outside a live scene.
    void FindParts();
    // The nodes that show the paint and the layer pictures (where overlays of a layer go).
    tb::Node* StaticRenderNode() const;
    tb::Node* DynamicRenderNode() const;

    // --- set-up and neighbours (board builder) --------------------------------------------
    void SetGridData(GridData::GridType type, GridData::GridStaticType staticType,
                     GridData::GridDynamicType dynamicType);
    void SetGridData(const GridData& data);
    void SetGridPosition(const GridPosition& position);
    void SetMainRender(const std::string& sprite, bool enable);
    void AddToConnectedList(Grid* grid);
    Grid* GetGridInDir(Direction dir) const;
    bool HasGridInDir(Direction dir) const;
    Direction GetDirOfGrid(const Grid* grid) const;
    bool CheckIsAdjacent(const Grid* grid) const;
    // Makes the border piece a child of the cell's border node.
    void SetBorder(std::unique_ptr<tb::Node> border);

    // --- movement (gravity, swaps, reshuffle) ---------------------------------------------
    float MoveTileToCenter(float time, Tile::MoveFinishType finishType);
    float MoveTileFromSpawner(tb::Vec3 spawnerPosition, float timeToMoveToSpawner,
                              float timeToMoveCenterGrid, Tile::MoveFinishType finishType,
                              bool isSoundDrop);
    float MoveTileThroughPortal(tb::Vec3 portalInPosition, tb::Vec3 portalOutPosition,
                                float timeToInPortal, float timeToMoveCenterGrid,
                                Tile::MoveFinishType finishType, bool isSoundDrop);
    void FinishMoving(bool swapping);
    static std::span<const Direction> GetDroppableDiagonalDirections(Direction dir);

    // --- conveyors and portals (belt moves hand the cell's contents on) -------------------
    void SetConveyor(Conveyor* made);
    // The shape the belts around the cell give its conveyor.
    Conveyor::ConveyorType GetConveyorType() const;
    void SetPortal(Portal* made);
    // Takes another cell's node of contents (the piece and the layer picture, or the paint),
    // keeping it where it is on screen.
    void SetDynamicComponent(tb::Node* holder);
    void SetStaticComponent(tb::Node* holder);
    // Slides the node of contents to the cell's centre; the piece is moving meanwhile. Return 0.
    float MoveDynamicComponentToCenter(float time);
    float MoveStaticComponentToCenter(float time);
    // Slides the node on to destFrom, puts it at sourceTo and slides it to the centre (a belt
    // link: out past the end of one run, in from before the start of the next). Return 0.
    float MoveDynamicComponentByBelt(tb::Vec3 destFrom, tb::Vec3 sourceTo, float timeToDestFrom,
                                     float timeToMoveCenterGrid);
    float MoveStaticComponentByBelt(tb::Vec3 destFrom, tb::Vec3 sourceTo, float timeToDestFrom,
                                    float timeToMoveCenterGrid);

    // --- damage and layers ----------------------------------------------------------------
    bool Damage(bool isAffectNearby);
    void OnTileCleared();
    void AffectNearbyGrid(Tile* cleared);
    void OnNearByTileCleared(Tile* cleared, bool isSugar_C);
    void Handlepopsicle();
    bool OnTurnEnded(float& timeRef, bool isFinishTurn);
    void SetTile(Tile* piece, bool setInCenter);
    Tile* GetTile() const { return tile; }

    // Board helpers.
    bool IsNull() const { return gridData.gridType == GridData::GridType::NULL_GRID; }
    int Row() const { return gridPosition.Row(); }
    int Column() const { return gridPosition.Column(); }

  private:
    tb::Node* RenderNode(const tb::SpriteRenderer* render, const tb::Node* holder) const;
};

// The ice layer's reaction when a hit wears it down.
struct Ice {
    static void UpdateGraphic(Grid* grid);
};
