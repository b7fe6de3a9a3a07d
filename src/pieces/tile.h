#pragma once
// One piece on the board: its descriptor and capability flags, how it changes type, takes
// damage, clears and goes back to the pool. A piece is a component on its own scene node, whose
// first child ("main") shows its picture and second child ("enhance") its overlay.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/level_records.h"
#include "board/tile_data.h"
#include "platform/node.h"

class Grid;
class SugarColor;
namespace tb {
class SkeletonAnimation;
}

class Tile : public tb::CloneableComponent<Tile> {
  public:
    enum class MoveFinishType : int32_t {
        NO_ACTION = 0,
        NO_ACTION_DIAGONAL = 1,
        SWAP = 2,
        BOUNCE = 3,
        GROW = 4,
    };

    bool isColored = false;
    bool isDroppable = false;
    bool isSwappable = false;
    bool isHit = false;
    bool isDestroyable = false;
    bool isSensitive = false;
    bool isSpecialActivable = false;
    bool isMoving = false;
    uint64_t moveAction = 0;   // id of the running move tween, 0 when none
    uint64_t moveTimer = 0;    // id of a pending move step (a spawn wait), 0 when none
    uint64_t movingTimer = 0;  // id of the timer that ends isMoving for the current movement
    bool isOnClearingProcess = false;
    bool isTransforming = false;
    Tile* watermelon_Org = nullptr;
    std::vector<Tile*> watermelon_I;
    SugarColor* sugar_scr = nullptr;
    tb::SpriteRenderer* mainRender = nullptr;
    tb::SpriteRenderer* enhanceRender = nullptr;
    tb::SkeletonAnimation* anim = nullptr;
    TileData tileData;
    Grid* grid = nullptr;
    Tile* combinedTarget = nullptr;
    // Counts the piece's stays in the pool, so a handle taken earlier (PieceRef) can tell the
    // piece it meant from the same object handed out again.
    uint32_t poolGeneration = 0;
    bool isRocket = false;
    bool isMatch = false;
    tb::SkeletonAnimation* _ft = nullptr;
    tb::Node* leavesEffect = nullptr;
    tb::Node* sugarsEffet = nullptr;

    // Finds the template's parts again after a copy.
    void Awake() override;
    // The nodes of the main picture and of the overlay.
    tb::Node* MainNode() const;
    tb::Node* EnhanceNode() const;

    void SetTileData(const TileData& data);
    void SetTileData(const P_Object& object);
    void SetTileType(TileData::TileType type);
    void SetTileType(std::string_view typeName);
    void SetTileModifierType(std::string_view modifierName);
    void SetTileColor(std::string_view colorName);
    void SetData(int32_t value);
    void SetProperties(TileData::TileType type, TileData::TileColor color, int32_t value);
    void ExtraCount();
    void TransformInto(const TileData& newData);
    void OnUpgrade();
    bool OnTurnEnded(float& delay, bool isFinishTurn);
    bool Damage(std::string_view colorName);
    void OnNearbyTileCleared(Tile* cleared, std::string_view colorName);
    void CowIdle();
    void Clear();
    void UpdateTileDisplay(std::string_view colorName);
    void SetEnableSpriteRender(tb::SpriteRenderer* render, bool enable);
    void SetMainRender(const std::string& sprite);
    void SetEnhanceRender(const std::string& sprite, bool enable);
    void SetEnhanceRender(const tb::Node& visualTemplate, bool enable);
    // Cancels the running move tween and any pending move step.
    void CancelMoveAction();
    // Shrinks the piece to nothing over the time; returns the time.
    float Shrink(float seconds);
    // Breaks the cage or block around the piece on the next frame (optionally destroying the
    // block picture under the overlay); the piece keeps its type and count.
    void BreakCover(bool destroyCoverVisual);

    static bool CheckSameColor(const Tile* a, const Tile* b);
    static bool CheckSameColor(const Tile* a, const Tile* b, const Tile* c);
    static bool CheckSameHit(const Tile* a, const Tile* b);
    static bool CheckSameHit(const Tile* a, const Tile* b, const Tile* c);
    static bool CheckSameHit(const Tile* a, const Tile* b, const Tile* c, const Tile* d);

    TileData::TileType Type() const { return tileData.tileType; }
    TileData::TileColor Color() const { return tileData.tileColor; }
    TileData::TileModifierType Modifier() const { return tileData.tileModifierType; }

  private:
    void ResetTypeState();
    void ApplyTypeFlags(TileData::TileType type);
    float TransformDelay(TileData::TileType type);
    float ClearByType();
    void FinishClear();
    void ReturnToPool();
    void ShowWatermelonBurst(Tile* at);
};
