#pragma once
// Popsicles hidden under ice: created by the builder, won when no ice covers them any more, then
// flown to the popsicle eater. The level is won when every popsicle has been eaten.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "board/level_records.h"
#include "platform/math.h"
#include "platform/node.h"

class Grid;
class MapController;
namespace tb {
class SkeletonAnimation;
}

class Popsicle : public tb::CloneableComponent<Popsicle> {
  public:
    // Shapes; in set_WxH, W is the number of columns and H the number of rows.
    enum class PopsicleType : int {
        SET_1x1 = 0,
        SET_2x2 = 1,
        SET_3x3 = 2,
        SET_4x4 = 3,
        SET_1x2 = 4,
        SET_2x1 = 5,
        SET_2x4 = 6,
        SET_4x2 = 7,
    };
    static constexpr int kShapeCount = 8;
    // Columns and rows covered, by shape.
    static const std::array<tb::Vec2, kShapeCount> SIZE;

    // The picture's local scale, rotation (degrees) and position, by shape. The picture's origin
    // is its bottom-left corner and the popsicle sits at the centre of its bottom-left cell.
    static const std::array<tb::Vec3, kShapeCount> SCALE;
    static const std::array<tb::Vec3, kShapeCount> ROTATION;
    static const std::array<tb::Vec3, kShapeCount> POSITION;

    tb::Node* stars = nullptr;  // the sparkle template shown when it is won
    PopsicleType popsicleType = PopsicleType::SET_1x1;
    std::vector<Grid*> gridList;  // the cells it lies under
    bool collected = false;
    tb::Node* render = nullptr;  // holds the picture (its transform comes from the shape)
    // The picture drawn upright over the cells inside `render`; nullptr before it has one.
    tb::Node* picture = nullptr;

    void SetProperties(PopsicleType shape, const std::string& sprite);
    void SetPopsicleType(PopsicleType shape) { popsicleType = shape; }
    void SetRender(const std::string& sprite, bool enable);
    void SetScale(tb::Vec3 scale);
    void SetRotation(tb::Vec3 euler);
    void SetPosition(tb::Vec3 position);
    void AddGridToList(Grid* grid) { gridList.push_back(grid); }
    // The picture's sprite, or nullptr before it has one.
    tb::SpriteRenderer* Picture() const;

    // Square shapes keep their height when won; the others are squashed to half height.
    static bool IsSquare(PopsicleType shape);
    // The picture's own size and turn inside `render` that show it upright over its cells;
    // `collected` gives the one-cell look it flies to the eater with.
    static tb::Vec2 PictureSize(PopsicleType shape, bool collected);
};

class PopsicleController : public tb::Component {
  public:
    tb::Node* popsicleTemplate = nullptr;
    MapController* mapController = nullptr;
    // One picture per shape, indexed by shape, drawn as the popsicle lies on the board.
    std::array<std::string, Popsicle::kShapeCount> popsicleSprites{
        "popsicle_1x1", "popsicle_2x2", "popsicle_3x3", "popsicle_4x4",
        "popsicle_1x2", "popsicle_2x1", "popsicle_2x4", "popsicle_4x2"};
    std::vector<Popsicle*> popsicleList;  // not yet won
    tb::TextRenderer* countPopsicle = nullptr;
    tb::Node* item = nullptr;  // the goal icon; won popsicles fly to it
    tb::Node* ObjectPopsicle = nullptr;
    tb::SkeletonAnimation* popsicleAnimation = nullptr;  // the eater's animation
    // The panel shown in popsicle levels only.
    tb::Node* panel = nullptr;
    int posicleCollect = 0;

    void Start() override;

    int PopsiclesLeft() const { return posicleCollect; }

    // Places a popsicle of the level under its cells; nullptr for an entry that makes none.
    Popsicle* CreateNewPopsicle(const P_Popsicle& entry);
    static void GetPopsicleSize(std::string_view data, int& width, int& height);
    // Wins every popsicle no ice covers any more. Started by a clear on an ice cell; the cell is
    // not needed, every popsicle is looked at.
    void HandlePopsicle(Grid* grid = nullptr);
    void MoveObjectCollected(tb::Node& obj, Popsicle::PopsicleType shape);
    void ScaleItem();
    void AnimationStatePopsicle(tb::SkeletonAnimation* obj, std::string_view name, bool loop);
    void AnimationWinOrLose(tb::SkeletonAnimation* obj, std::string_view name, bool loop);
    void Popsicle_Lose();

    // The shape named by a popsicle entry's key ("set_1x1" ... "set_4x2"); -1 for none.
    static int ShapeOf(std::string_view key);

  private:
    // Hangs the popsicle under its anchor cell and marks the cell.
    void SetPopsicle(Grid* grid, Popsicle* popsicle);
    bool leaving_ = false;
};

// Builds the popsicle eater, the counter and the popsicle template; they show in popsicle levels
// only.
void BuildPopsiclePanel(tb::Node& hud, tb::Node& templates, PopsicleController& popsicles,
                        MapController& map);
