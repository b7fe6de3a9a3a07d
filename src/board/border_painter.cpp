// The board's frame: outer corners and edges on playable cells at the rim, inner corners on
// holes that playable cells wrap around.
#include "board/border_painter.h"

#include "platform/log.h"

namespace {

struct Placement {
    tb::Vec3 position;
    tb::Vec3 scale;
    int order;
};

// Corners get layer 20 and straight edges layer 19, so the sorting order separates them where they
// meet. BORDER_TOP, for example, gives the offset {0, 0.53, 0} and a stretch of 1.73 along x.
Placement PlacementOf(BorderData::BorderType type) {
    using T = BorderData::BorderType;
    using D = BorderData;
    switch (type) {
        case T::BORDER_CORNER_TOP_LEFT:
            return {D::BORDER_CORNER_TOP_LEFT_POSITION, D::BORDER_CORNER_SCALE, D::CORNER_LAYER};
        case T::BORDER_CORNER_TOP_RIGHT:
            return {D::BORDER_CORNER_TOP_RIGHT_POSITION, D::BORDER_CORNER_SCALE, D::CORNER_LAYER};
        case T::BORDER_CORNER_BOTTOM_RIGHT:
            return {D::BORDER_CORNER_BOTTOM_RIGHT_POSITION, D::BORDER_CORNER_SCALE,
                    D::CORNER_LAYER};
        case T::BORDER_CORNER_BOTTOM_LEFT:
            return {D::BORDER_CORNER_BOTTOM_LEFT_POSITION, D::BORDER_CORNER_SCALE, D::CORNER_LAYER};
        case T::INNER_CORNER_TOP_LEFT:
            return {D::INNER_CORNER_TOP_LEFT_POSITION, D::INNER_CORNER_SCALE, D::CORNER_LAYER};
        case T::INNER_CORNER_TOP_RIGHT:
            return {D::INNER_CORNER_TOP_RIGHT_POSITION, D::INNER_CORNER_SCALE, D::CORNER_LAYER};
        case T::INNER_CORNER_BOTTOM_RIGHT:
            return {D::INNER_CORNER_BOTTOM_RIGHT_POSITION, D::INNER_CORNER_SCALE, D::CORNER_LAYER};
        case T::INNER_CORNER_BOTTOM_LEFT:
            return {D::INNER_CORNER_BOTTOM_LEFT_POSITION, D::INNER_CORNER_SCALE, D::CORNER_LAYER};
        case T::BORDER_TOP:
            return {D::BORDER_TOP_POSITION, D::BORDER_LINE_X_SCALE, D::BORDER_LINE_LAYER};
        case T::BORDER_RIGHT:
            return {D::BORDER_RIGHT_POSITION, D::BORDER_LINE_Y_SCALE, D::BORDER_LINE_LAYER};
        case T::BORDER_BOTTOM:
            return {D::BORDER_BOTTOM_POSITION, D::BORDER_LINE_X_SCALE, D::BORDER_LINE_LAYER};
        case T::BORDER_LEFT:
            return {D::BORDER_LEFT_POSITION, D::BORDER_LINE_Y_SCALE, D::BORDER_LINE_LAYER};
    }
    // Reached only by a value outside the enumerators, such as a cast integer. With no default in
    // the switch, a compiler can warn when a new border type lacks a case.
    return {{}, tb::Vec3::One(), D::BORDER_LINE_LAYER};
}

}  // namespace

void Border::SetProperties(BorderData::BorderType type, const std::string& sprite) {
    // A copied border still points at its template's picture until it is bound to its own.
    if (node().sprite) render = node().sprite.get();
    const Placement placement = PlacementOf(type);
    borderType = type;
    localPosition = placement.position;
    localScale = placement.scale;
    if (render) {
        render->picture = sprite;
        render->visible = true;
    }
    // The node is placed even when no renderer was found. The position is relative to the parent,
    // which CreateBorder has already made the cell's borders node.
    node().sortingOrder = placement.order;
    node().localPosition = placement.position;
    node().localScale = placement.scale;
}

// The names follow the numbers of BorderType, because CreateBorder uses the type as an index:
// BORDER_LEFT is 11 and picks the twelfth name. Reordering either list alone would mix up the
// pictures.
BorderPainter::BorderPainter()
    : borderSprite{"border_corner_top_left",
                   "border_corner_top_right",
                   "border_corner_bottom_right",
                   "border_corner_bottom_left",
                   "inner_corner_top_left",
                   "inner_corner_top_right",
                   "inner_corner_bottom_right",
                   "inner_corner_bottom_left",
                   "border_top",
                   "border_right",
                   "border_bottom",
                   "border_left"} {}

// Neighbour links and hole types must be set first, since both decide the pieces. Earlier pieces
// are not removed, so a second run over the same cells adds a second frame.
void BorderPainter::CreateBorders(const std::vector<Grid*>& gridList) {
    for (Grid* grid : gridList)
        CreateBorder(grid);
}

void BorderPainter::CreateBorder(Grid* grid) {
    if (!grid) return;
    using T = BorderData::BorderType;
    auto has = [grid](Grid::Direction dir) { return grid->HasGridInDir(dir); };
    std::vector<T> types;
    if (grid->IsNull()) {
        // A hole tests its four sides and ignores the diagonals. Two playable sides that meet give
        // one inner corner, so a hole with all four sides playable gets four. The straight edges
        // around it come from the playable cells.
        if (has(Grid::LEFT) && has(Grid::TOP)) types.push_back(T::INNER_CORNER_TOP_LEFT);
        if (has(Grid::RIGHT) && has(Grid::TOP)) types.push_back(T::INNER_CORNER_TOP_RIGHT);
        if (has(Grid::RIGHT) && has(Grid::BOTTOM)) types.push_back(T::INNER_CORNER_BOTTOM_RIGHT);
        if (has(Grid::LEFT) && has(Grid::BOTTOM)) types.push_back(T::INNER_CORNER_BOTTOM_LEFT);
    } else {
        // An outer corner needs both sides and the diagonal between them to be absent or holes.
        // The top-left cell of a full board gets this corner plus a top and a left edge. If the
        // diagonal cell is playable, the corner is left out, and holes at the left and top draw
        // inner corners there instead.
        if (!has(Grid::LEFT) && !has(Grid::TOP_LEFT) && !has(Grid::TOP))
            types.push_back(T::BORDER_CORNER_TOP_LEFT);
        if (!has(Grid::RIGHT) && !has(Grid::TOP_RIGHT) && !has(Grid::TOP))
            types.push_back(T::BORDER_CORNER_TOP_RIGHT);
        if (!has(Grid::RIGHT) && !has(Grid::BOTTOM_RIGHT) && !has(Grid::BOTTOM))
            types.push_back(T::BORDER_CORNER_BOTTOM_RIGHT);
        if (!has(Grid::LEFT) && !has(Grid::BOTTOM_LEFT) && !has(Grid::BOTTOM))
            types.push_back(T::BORDER_CORNER_BOTTOM_LEFT);
        if (!has(Grid::TOP)) types.push_back(T::BORDER_TOP);
        if (!has(Grid::RIGHT)) types.push_back(T::BORDER_RIGHT);
        if (!has(Grid::BOTTOM)) types.push_back(T::BORDER_BOTTOM);
        if (!has(Grid::LEFT)) types.push_back(T::BORDER_LEFT);
    }
    for (T type : types) {
        std::unique_ptr<tb::Node> made = CreateNewBorder();
        Border* border = made ? made->GetComponent<Border>() : nullptr;
        if (!border) {
            ZorbDebug::LogError("the border template has no border piece");
            return;
        }
        // Must be read before the piece is handed over: without a borders node, SetBorder lets the
        // piece be destroyed and the border pointer would dangle. Otherwise the node lives on
        // under the cell and the pointer stays usable.
        const bool placed = grid->borders != nullptr;
        grid->SetBorder(std::move(made));  // logs when the cell has nowhere to put it
        if (!placed) return;
        const auto index = static_cast<size_t>(type);
        border->SetProperties(type, index < borderSprite.size() ? borderSprite[index] : "");
    }
}

std::unique_ptr<tb::Node> BorderPainter::CreateNewBorder() {
    // CreateBorder treats the null as a failed piece, logs it and stops for that cell, while
    // CreateBorders goes on to the next.
    if (!borderTemplate) return nullptr;
    std::unique_ptr<tb::Node> made = borderTemplate->Clone();
    made->SetActive(true);
    return made;
}
