#pragma once
// The frame around the board: edge and corner pieces placed on the cells at its rim and at the
// rims of holes.
#include <memory>
#include <string>
#include <vector>

#include "board/grid.h"
#include "platform/math.h"
#include "platform/node.h"

struct BorderData {
    enum class BorderType : int32_t {
        BORDER_CORNER_TOP_LEFT = 0,
        BORDER_CORNER_TOP_RIGHT = 1,
        BORDER_CORNER_BOTTOM_RIGHT = 2,
        BORDER_CORNER_BOTTOM_LEFT = 3,
        INNER_CORNER_TOP_LEFT = 4,
        INNER_CORNER_TOP_RIGHT = 5,
        INNER_CORNER_BOTTOM_RIGHT = 6,
        INNER_CORNER_BOTTOM_LEFT = 7,
        BORDER_TOP = 8,
        BORDER_RIGHT = 9,
        BORDER_BOTTOM = 10,
        BORDER_LEFT = 11,
    };
    // How far from a cell's centre the frame's inner edge lies: pieces entering the board from
    // above (or leaving it through a portal below) are hidden beyond it, so that they slide in
    // from under the frame.
    static constexpr float FRAME_INNER_EDGE = 0.485f;
    static constexpr int BORDER_LINE_LAYER = 19;
    static constexpr int CORNER_LAYER = 20;
    static constexpr tb::Vec3 BORDER_CORNER_TOP_LEFT_POSITION{-0.28f, 0.28f, 0};
    static constexpr tb::Vec3 BORDER_CORNER_TOP_RIGHT_POSITION{0.28f, 0.28f, 0};
    static constexpr tb::Vec3 BORDER_CORNER_BOTTOM_RIGHT_POSITION{0.28f, -0.28f, 0};
    static constexpr tb::Vec3 BORDER_CORNER_BOTTOM_LEFT_POSITION{-0.28f, -0.28f, 0};
    static constexpr tb::Vec3 INNER_CORNER_TOP_LEFT_POSITION{-0.26f, 0.26f, 0};
    static constexpr tb::Vec3 INNER_CORNER_TOP_RIGHT_POSITION{0.26f, 0.26f, 0};
    static constexpr tb::Vec3 INNER_CORNER_BOTTOM_RIGHT_POSITION{0.26f, -0.26f, 0};
    static constexpr tb::Vec3 INNER_CORNER_BOTTOM_LEFT_POSITION{-0.26f, -0.26f, 0};
    static constexpr tb::Vec3 BORDER_TOP_POSITION{0, 0.53f, 0};
    static constexpr tb::Vec3 BORDER_RIGHT_POSITION{0.53f, 0, 0};
    static constexpr tb::Vec3 BORDER_BOTTOM_POSITION{0, -0.53f, 0};
    static constexpr tb::Vec3 BORDER_LEFT_POSITION{-0.53f, 0, 0};
    static constexpr tb::Vec3 BORDER_LINE_X_SCALE{1.73f, 1, 1};
    static constexpr tb::Vec3 BORDER_LINE_Y_SCALE{1, 1.73f, 1};
    static constexpr tb::Vec3 BORDER_CORNER_SCALE{1, 1, 1};
    static constexpr tb::Vec3 INNER_CORNER_SCALE{1, 1, 1};
};

class Border : public tb::CloneableComponent<Border> {
  public:
    BorderData::BorderType borderType = BorderData::BorderType::BORDER_TOP;
    tb::SpriteRenderer* render = nullptr;
    tb::Vec3 localPosition;
    tb::Vec3 localScale{1, 1, 1};

    void SetProperties(BorderData::BorderType type, const std::string& sprite);
};

class BorderPainter : public tb::Component {
  public:
    BorderPainter();

    tb::Node* borderTemplate = nullptr;
    std::vector<std::string> borderSprite;  // 12, by border type

    void CreateBorders(const std::vector<Grid*>& gridList);
    void CreateBorder(Grid* grid);
    std::unique_ptr<tb::Node> CreateNewBorder();
};
