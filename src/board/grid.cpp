// A cell's set-up and its neighbours.
#include "board/grid.h"

#include <algorithm>

#include "platform/log.h"

namespace {

// A named part of the cell template: a direct child, or one level down inside a component node
// (the layer pictures sit first inside the nodes that a belt hands from cell to cell).
tb::Node* FindPart(const tb::Node& cell, std::string_view name, std::string_view holder) {
    // A direct child wins over one of the same name inside the holder.
    if (tb::Node* direct = cell.Find(name)) return direct;
    if (tb::Node* inside = cell.Find(holder)) return inside->Find(name);
    return nullptr;
}

}  // namespace

void Grid::Awake() {
    FindParts();
}

// The pointers kept here are borrowed from the node tree, and each is null when the template lacks
// that part. Run it again if the parts are replaced, or the pointers go stale.
void Grid::FindParts() {
    const tb::Node& self = node();
    tb::Node* main = self.Find("main");
    mainRender = main ? main->sprite.get() : nullptr;
    staticComponents = self.Find("staticComponents");
    tb::Node* statics = FindPart(self, "static", "staticComponents");
    staticRender = statics ? statics->sprite.get() : nullptr;
    dynamicComponents = self.Find("dynamicComponents");
    tb::Node* dynamics = FindPart(self, "dynamic", "dynamicComponents");
    dynamicRender = dynamics ? dynamics->sprite.get() : nullptr;
    borders = self.Find("borders");
    mask = self.Find("mask");
}

// Finds the node by the identity of its sprite, not by name, trying the holder's children before
// the cell's own. Null means the picture hangs in neither place.
tb::Node* Grid::RenderNode(const tb::SpriteRenderer* render, const tb::Node* holder) const {
    if (!render) return nullptr;
    if (holder) {
        for (const auto& child : holder->children())
            if (child->sprite.get() == render) return child.get();
    }
    for (const auto& child : node().children())
        if (child->sprite.get() == render) return child.get();
    return nullptr;
}

tb::Node* Grid::StaticRenderNode() const {
    return RenderNode(staticRender, staticComponents);
}

tb::Node* Grid::DynamicRenderNode() const {
    return RenderNode(dynamicRender, dynamicComponents);
}

void Grid::SetGridData(GridData::GridType type, GridData::GridStaticType staticType,
                       GridData::GridDynamicType dynamicType) {
    gridData.SetGridData(type, staticType, dynamicType, -1, GridData::GridColorType::NONE);
    // Other types leave the visibility as it was; SetMainRender is what can show the picture
    // again.
    if (type == GridData::GridType::NULL_GRID && mainRender) mainRender->visible = false;
}

void Grid::SetGridData(const GridData& data) {
    gridData = data;
}

void Grid::SetGridPosition(const GridPosition& position) {
    gridPosition = position;
}

void Grid::SetMainRender(const std::string& sprite, bool enable) {
    if (!mainRender) return;
    mainRender->picture = sprite;
    mainRender->visible = enable;
}

// The order of calls gives each entry its meaning, because GetGridInDir uses the direction as an
// index. A missing neighbour needs a null entry, or all later ones shift.
void Grid::AddToConnectedList(Grid* grid) {
    connectedList.push_back(grid);
}

Grid* Grid::GetGridInDir(Direction dir) const {
    if (dir < 0 || static_cast<size_t>(dir) >= connectedList.size()) return nullptr;
    return connectedList[static_cast<size_t>(dir)];
}

// Stricter than GetGridInDir, which also returns holes. BorderPainter relies on this to frame
// holes and the outer rim with the same tests.
bool Grid::HasGridInDir(Direction dir) const {
    const Grid* neighbour = GetGridInDir(dir);
    return neighbour && !neighbour->IsNull();
}

Grid::Direction Grid::GetDirOfGrid(const Grid* grid) const {
    if (!grid) return UNKNOWN;
    // The highest slot wins, so a cell finds itself at CENTER rather than elsewhere.
    const int last = std::min<int>(TOP_RIGHT, static_cast<int>(connectedList.size()) - 1);
    // With an empty list last is -1, since the size is cast to int before the subtraction, and the
    // scan finds nothing.
    for (int dir = last; dir >= BOTTOM_LEFT; --dir)
        if (connectedList[static_cast<size_t>(dir)] == grid) return static_cast<Direction>(dir);
    return UNKNOWN;
}

bool Grid::CheckIsAdjacent(const Grid* grid) const {
    // The list may hold null entries for missing neighbours, so searching for null could wrongly
    // succeed. Diagonal neighbours count as adjacent too.
    if (!grid) return false;
    return std::find(connectedList.begin(), connectedList.end(), grid) != connectedList.end();
}

// Takes ownership in every case: a piece that cannot be attached is destroyed when the call ends,
// so callers must not keep using a pointer into it.
void Grid::SetBorder(std::unique_ptr<tb::Node> border) {
    if (!border) {
        ZorbDebug::LogError("a border piece could not be made for cell " +
                            std::to_string(Column()) + "_" + std::to_string(Row()));
        return;
    }
    if (!borders) {
        ZorbDebug::LogError("cell " + std::to_string(Column()) + "_" + std::to_string(Row()) +
                            " has no border node");
        return;
    }
    borders->AddChild(std::move(border));
}
