// Conveyor belts and portals: a conveyor's shape and picture, where it delivers, the belt move at
// the end of a turn, and the cell operations that hand a cell's contents to the next cell.
#include "pieces/conveyor.h"

#include <algorithm>
#include <string>

#include "board/grid.h"
#include "board/map_building.h"
#include "engine/game_play_controller.h"
#include "engine/map_controller.h"
#include "pieces/piece_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace {

using Travel = Conveyor::ConveyorDirection;
using Shape = Conveyor::ConveyorType;

// Column comes first: the cell in column 3, row 5 is named "3_5".
std::string CellName(const Grid& grid) {
    return std::to_string(grid.Column()) + "_" + std::to_string(grid.Row());
}

// The conveyor of the neighbour in `dir`, when that neighbour carries one.
const Conveyor* BeltIn(const Grid& grid, Grid::Direction dir) {
    // The flag and the pointer must both be set before a neighbour counts as carrying a belt; a
    // missing neighbour gives null as well.
    const Grid* next = grid.GetGridInDir(dir);
    if (!next || !next->hasConveyor || !next->conveyor) return nullptr;
    return next->conveyor;
}

// A null belt answers false, so the result of BeltIn can be passed in unchecked.
bool Runs(const Conveyor* belt, Travel direction) {
    return belt && belt->conveyorDirection == direction;
}

// The paint a picture shows, by the colour word its name ends in.
std::optional<GridData::GridColorType> PaintOfPicture(std::string_view picture) {
    using Color = GridData::GridColorType;
    struct Entry {
        std::string_view suffix;
        Color color;
    };
    // Only the end of the name counts, underscore included. No suffix is the end of another, so
    // the order of the rows does not matter.
    static constexpr Entry kPaints[] = {
        {"_red", Color::RED_GRID},       {"_green", Color::GREEN_GRID},
        {"_blue", Color::BLUE_GRID},     {"_orange", Color::ORANGE_GRID},
        {"_yellow", Color::YELLOW_GRID}, {"_purple", Color::PURPLE_GRID},
    };
    for (const Entry& entry : kPaints)
        if (picture.ends_with(entry.suffix)) return entry.color;
    return std::nullopt;
}

// Marks the piece of the cell as moving while one of its nodes slides, and clears the mark at
// the end, unless the piece has meanwhile left the cell.
void SlideNode(Grid& cell, tb::Node* holder, tb::Vec3 destFrom, tb::Vec3 sourceTo,
               float timeToDestFrom, float timeToCenter, bool acrossLink) {
    // With nothing to slide, the piece is not marked either, since no arrival would clear the
    // mark.
    if (!holder) return;
    // The piece is read once, at the start, so a caller handing over new contents must call
    // SetTile before it starts the slide.
    Tile* piece = cell.tile;
    if (piece) piece->isMoving = true;
    tb::Engine* engine = piece_services::EngineOf(cell.node());
    // The lambda holds the cell by reference, so the cell must outlive the slide. The remembered
    // piece is touched only if the cell still holds it; otherwise its mark belongs to whatever has
    // moved it on.
    auto arrive = [&cell, piece] {
        if (piece && cell.tile == piece) piece->isMoving = false;
    };
    // Without an engine nothing can be animated: the node jumps to the centre and the mark is
    // cleared before the function returns.
    if (!engine) {
        holder->localPosition = {0, 0, 0};
        arrive();
        return;
    }
    tb::TweenManager& tweens = engine->tweens();
    // A slide still running on this node would fight the new one over localPosition.
    tweens.CancelTarget(*holder);
    if (!acrossLink) {
        tweens.MoveLocal(*holder, {0, 0, 0}, timeToCenter)
            .SetEase(tb::Ease::Linear)
            .OnComplete(arrive);
        return;
    }
    // First leg of a linked move: out past the end of the run being left. Positions are local to
    // the receiving cell, because the node already hangs under it.
    tweens.MoveLocal(*holder, destFrom, timeToDestFrom)
        .SetEase(tb::Ease::Linear)
        .OnComplete([engine, holder, sourceTo, timeToCenter, arrive] {
            // The jump between the two runs takes no time; the second leg is started only here, so
            // the whole move lasts the sum of both times.
            holder->localPosition = sourceTo;
            engine->tweens()
                .MoveLocal(*holder, {0, 0, 0}, timeToCenter)
                .SetEase(tb::Ease::Linear)
                .OnComplete(arrive);
        });
}

// The first child's picture of a node of contents: the layer picture or the paint.
tb::SpriteRenderer* FirstPicture(tb::Node* holder) {
    // A null holder, a holder without a first child and a child without a sprite all end in null,
    // so callers must check the cached picture before using it.
    tb::Node* first = holder ? holder->Child(0) : nullptr;
    return first ? first->sprite.get() : nullptr;
}

}  // namespace

// --- conveyor ----------------------------------------------------------------------------------

void Conveyor::FindParts() {
    // SetRender does nothing until this has found the sprite on the conveyor's own node.
    render = node().sprite.get();
}

// Each corner can be travelled two ways, and the rotation follows from the pair of type and
// direction. A corner tests for one direction and gives every other value the second rotation:
// TOP_LEFT_CORNER with RIGHT takes the right-hand rotation, with DOWN the downward one.
void Conveyor::SetProperties(ConveyorType type, ConveyorDirection direction,
                             const std::string& sprite) {
    SetConveyorType(type);
    SetConveyorDirection(direction);
    SetRender(sprite, true);
    switch (type) {
        case ConveyorType::TOP_LEFT_CORNER:
            SetRotation(direction == ConveyorDirection::RIGHT ? TOP_LEFT_CORNER_RIGHT_ROTATION
                                                              : TOP_LEFT_CORNER_DOWN_ROTATION);
            break;
        case ConveyorType::TOP_RIGHT_CORNER:
            SetRotation(direction == ConveyorDirection::DOWN ? TOP_RIGHT_CORNER_DOWN_ROTATION
                                                             : TOP_RIGHT_CORNER_LEFT_ROTATION);
            break;
        case ConveyorType::BOTTOM_RIGHT_CORNER:
            SetRotation(direction == ConveyorDirection::LEFT ? BOTTOM_RIGHT_CORNER_LEFT_ROTATION
                                                             : BOTTOM_RIGHT_CORNER_UP_ROTATION);
            break;
        case ConveyorType::BOTTOM_LEFT_CORNER:
            SetRotation(direction == ConveyorDirection::UP ? BOTTOM_LEFT_CORNER_UP_ROTATION
                                                           : BOTTOM_LEFT_CORNER_RIGHT_ROTATION);
            break;
        case ConveyorType::LINE:
            switch (direction) {
                case ConveyorDirection::LEFT:
                    SetRotation(LEFT_ROTATION);
                    break;
                case ConveyorDirection::RIGHT:
                    SetRotation(RIGHT_ROTATION);
                    break;
                case ConveyorDirection::UP:
                    SetRotation(UP_ROTATION);
                    break;
                case ConveyorDirection::DOWN:
                    SetRotation(DOWN_ROTATION);
                    break;
            }
            break;
        // No shape, no turn: the node keeps the rotation it had.
        case ConveyorType::NONE:
            break;
    }
}

void Conveyor::SetRender(const std::string& sprite, bool enable) {
    if (tb::SpriteRenderer* picture = render) {
        picture->picture = sprite;
        picture->visible = enable;
    }
}

// For example {180, 0, 90} is stored as {180, 0, 270}, while {0, 0, 90} is stored as given. The
// mirror is recognised by x being exactly 180, and a z of 0 stays 0 rather than becoming 360.
void Conveyor::SetRotation(tb::Vec3 angles) {
    // The turns are meant as a turn in the board's plane followed by the mirror; the renderer
    // mirrors a picture before it turns it, so a mirrored picture turns the other way round.
    if (angles.x == 180.f && angles.z != 0.f) angles.z = 360.f - angles.z;
    node().localEulerAngles = angles;
}

// Looks one cell along the direction of travel and knows nothing of links between runs;
// DestinationOf asks here only when the conveyor has no link.
Grid* Conveyor::GetDestGrid() const {
    if (!grid) return nullptr;
    switch (conveyorDirection) {
        case ConveyorDirection::LEFT:
            return grid->GetGridInDir(Grid::LEFT);
        case ConveyorDirection::RIGHT:
            return grid->GetGridInDir(Grid::RIGHT);
        case ConveyorDirection::UP:
            return grid->GetGridInDir(Grid::TOP);
        case ConveyorDirection::DOWN:
            return grid->GetGridInDir(Grid::BOTTOM);
    }
    return nullptr;
}

// Computed from column and row instead of looked up, so it also gives a point beyond the board's
// edge, where a linked run slides out. Rows grow upwards: from column 3, row 5, UP gives {3, 6,
// 0}.
tb::Vec3 Conveyor::GetDestPosition() const {
    if (!grid) return {};
    const auto c = static_cast<float>(grid->Column());
    const auto r = static_cast<float>(grid->Row());
    switch (conveyorDirection) {
        case ConveyorDirection::LEFT:
            return {c - 1, r, 0};
        case ConveyorDirection::RIGHT:
            return {c + 1, r, 0};
        case ConveyorDirection::UP:
            return {c, r + 1, 0};
        case ConveyorDirection::DOWN:
            return {c, r - 1, 0};
    }
    return {};
}

// The point straight behind the conveyor, one cell against its own direction: at column 3, row 5,
// running RIGHT, it is {2, 5, 0}. The feeding neighbour is not consulted, so on a corner this is
// not the cell the belt really comes from.
tb::Vec3 Conveyor::GetSourcePosition() const {
    if (!grid) return {};
    const auto c = static_cast<float>(grid->Column());
    const auto r = static_cast<float>(grid->Row());
    switch (conveyorDirection) {
        case ConveyorDirection::LEFT:
            return {c + 1, r, 0};
        case ConveyorDirection::RIGHT:
            return {c - 1, r, 0};
        case ConveyorDirection::UP:
            return {c, r - 1, 0};
        case ConveyorDirection::DOWN:
            return {c, r + 1, 0};
    }
    return {};
}

// The views point at string literals, so they stay valid for as long as the program runs.
std::string_view Conveyor::DirectionName(ConveyorDirection direction) {
    switch (direction) {
        case ConveyorDirection::LEFT:
            return "LEFT";
        case ConveyorDirection::RIGHT:
            return "RIGHT";
        case ConveyorDirection::UP:
            return "UP";
        case ConveyorDirection::DOWN:
            return "DOWN";
    }
    return "UNKNOWN";
}

std::string_view Conveyor::TypeName(ConveyorType type) {
    switch (type) {
        case ConveyorType::NONE:
            return "NONE";
        case ConveyorType::TOP_LEFT_CORNER:
            return "TOP_LEFT_CORNER";
        case ConveyorType::TOP_RIGHT_CORNER:
            return "TOP_RIGHT_CORNER";
        case ConveyorType::BOTTOM_RIGHT_CORNER:
            return "BOTTOM_RIGHT_CORNER";
        case ConveyorType::BOTTOM_LEFT_CORNER:
            return "BOTTOM_LEFT_CORNER";
        case ConveyorType::LINE:
            return "LINE";
    }
    return "UNKNOWN";
}

// --- the cell's side ---------------------------------------------------------------------------

void Grid::SetConveyor(Conveyor* made) {
    // Only the pointer and the node are set up here; hasConveyor is left as it is, and the shape
    // and circuit checks want both.
    if (!made) return;
    try {
        conveyor = made;
        made->node().SetParent(&node(), false);
        made->node().localPosition = {0, 0, 0};
        made->node().localScale = tb::Vec3::One();
        // The link back to the cell is what the destination and position lookups start from;
        // without it they return null or zero.
        made->grid = this;
    } catch (const std::exception& error) {
        ZorbDebug::LogDebug(error.what());
    }
}

// Works out the shape from this belt's direction and those of its four neighbours, so they must
// all be placed and given their directions first. A corner is named by its place in a loop: the
// top left one has belts below and to the right. One of the two must run into this cell while this
// cell runs towards the other. Links between distant runs play no part.
Conveyor::ConveyorType Grid::GetConveyorType() const {
    if (!hasConveyor || !conveyor) return Shape::NONE;
    const Travel own = conveyor->conveyorDirection;
    const Conveyor* top = BeltIn(*this, TOP);
    const Conveyor* bottom = BeltIn(*this, BOTTOM);
    const Conveyor* left = BeltIn(*this, LEFT);
    const Conveyor* right = BeltIn(*this, RIGHT);
    // A belt coming from the right, running LEFT, turns DOWN here; or one coming from below,
    // running UP, turns RIGHT.
    if (bottom && right &&
        ((own == Travel::DOWN && Runs(right, Travel::LEFT)) ||
         (own == Travel::RIGHT && Runs(bottom, Travel::UP))))
        return Shape::TOP_LEFT_CORNER;
    if (bottom && left &&
        ((own == Travel::LEFT && Runs(bottom, Travel::UP)) ||
         (own == Travel::DOWN && Runs(left, Travel::RIGHT))))
        return Shape::TOP_RIGHT_CORNER;
    if (top && left &&
        ((own == Travel::UP && Runs(left, Travel::RIGHT)) ||
         (own == Travel::LEFT && Runs(top, Travel::DOWN))))
        return Shape::BOTTOM_RIGHT_CORNER;
    // The one corner left needs belts both above and to the right.
    if (!top || !right) return Shape::LINE;
    if (own == Travel::UP && Runs(right, Travel::LEFT)) return Shape::BOTTOM_LEFT_CORNER;
    if (own == Travel::RIGHT && Runs(top, Travel::DOWN)) return Shape::BOTTOM_LEFT_CORNER;
    // Neighbours that merely lie alongside, without feeding into this cell, do not bend it.
    return Shape::LINE;
}

void Grid::SetPortal(Portal* made) {
    if (!made) return;
    try {
        // The portal hangs under the static contents, so SetStaticComponent must have run before.
        // The throw comes ahead of the assignment and is caught below: the cell then has no new
        // portal, and the log names it.
        if (!staticComponents)
            throw std::runtime_error("cell " + CellName(*this) + " has no place for a portal");
        portal = made;
        made->node().SetParent(staticComponents, false);
        made->node().localPosition = {0, 0, 0};
        made->node().localScale = tb::Vec3::One();
    } catch (const std::exception& error) {
        ZorbDebug::LogDebug(error.what());
    }
}

// A null holder changes nothing, and the cell keeps the node and picture it has. Unlike
// SetConveyor, this does not reset the local position; the slide that follows brings it to zero.
void Grid::SetDynamicComponent(tb::Node* holder) {
    if (!holder) return;
    dynamicRender = FirstPicture(holder);
    dynamicComponents = holder;
    holder->SetParent(&node(), true);
}

// The cached picture must be renewed with the holder, since HandleConvey reads the cell's paint
// from it right after the handover.
void Grid::SetStaticComponent(tb::Node* holder) {
    if (!holder) return;
    staticRender = FirstPicture(holder);
    staticComponents = holder;
    holder->SetParent(&node(), true);
}

// The result is 0 whatever the time; HandleConvey works out for itself how long the slides last.
float Grid::MoveDynamicComponentToCenter(float time) {
    SlideNode(*this, dynamicComponents, {}, {}, 0, time, false);
    return 0;
}

float Grid::MoveStaticComponentToCenter(float time) {
    SlideNode(*this, staticComponents, {}, {}, 0, time, false);
    return 0;
}

// Both points are local to this cell, the receiving one: the node slides to destFrom, jumps to
// sourceTo and slides to the centre.
float Grid::MoveDynamicComponentByBelt(tb::Vec3 destFrom, tb::Vec3 sourceTo, float timeToDestFrom,
                                       float timeToMoveCenterGrid) {
    SlideNode(*this, dynamicComponents, destFrom, sourceTo, timeToDestFrom, timeToMoveCenterGrid,
              true);
    return 0;
}

float Grid::MoveStaticComponentByBelt(tb::Vec3 destFrom, tb::Vec3 sourceTo, float timeToDestFrom,
                                      float timeToMoveCenterGrid) {
    SlideNode(*this, staticComponents, destFrom, sourceTo, timeToDestFrom, timeToMoveCenterGrid,
              true);
    return 0;
}

// --- the belt move -----------------------------------------------------------------------------

void ConveyorBeltController::InitCacheData(int count) {
    // A negative count would turn into a huge size_t and make reserve throw, so it is raised to 0.
    const auto room = static_cast<size_t>(std::max(0, count));
    newTileList = {};
    newGridDynamicTypeList = {};
    newDynamicDataList = {};
    newDynamicTransformList = {};
    newStaticTransformList = {};
    newTileList.reserve(room);
    newGridDynamicTypeList.reserve(room);
    newDynamicDataList.reserve(room);
    newDynamicTransformList.reserve(room);
    newStaticTransformList.reserve(room);
}

// True means that a link starts at this conveyor, not that it leads anywhere: toConveyor may still
// be null. The first matching entry wins, and toConveyor is cleared on each call.
bool ConveyorBeltController::CheckConveyorInBelt(const Conveyor* conveyor,
                                                 Conveyor*& toConveyor) const {
    toConveyor = nullptr;
    if (!conveyor || conveyorBeltList.empty()) return false;
    for (const ConveyorBelt& belt : conveyorBeltList) {
        if (belt.fromConveyor == conveyor) {
            toConveyor = belt.toConveyor;
            return true;
        }
    }
    return false;
}

// A link replaces the neighbouring cell altogether. One without a far end delivers nowhere; it
// does not fall back on the neighbour.
Grid* ConveyorBeltController::DestinationOf(const Conveyor* conveyor) const {
    if (!conveyor) return nullptr;
    Conveyor* to = nullptr;
    if (CheckConveyorInBelt(conveyor, to)) return to ? to->grid : nullptr;
    return conveyor->GetDestGrid();
}

// The answer runs parallel to conveyorList: entry i tells whether conveyor i gets its own contents
// back if they keep moving.
std::vector<bool> ConveyorBeltController::OnCircuit() const {
    const size_t n = conveyorList.size();
    // Each conveyor delivers to at most one other: follow the chain from each one and see
    // whether it comes back.
    std::vector<int> next(n, -1);
    // The chain ends, with -1, where the destination is missing or null, carries no conveyor, or
    // carries one that is not in this list.
    for (size_t i = 0; i < n; ++i) {
        const Grid* dest = DestinationOf(conveyorList[i]);
        if (!dest || dest->IsNull() || !dest->hasConveyor || !dest->conveyor) continue;
        const auto found = std::find(conveyorList.begin(), conveyorList.end(), dest->conveyor);
        if (found != conveyorList.end()) next[i] = static_cast<int>(found - conveyorList.begin());
    }
    std::vector<bool> circuit(n, false);
    // With next = {1, 2, 0, 0} the first three conveyors come back to themselves, while the fourth
    // feeds into their loop and is never reached again. The limit of n steps ends that last walk,
    // and is enough because no loop can be longer than the list.
    for (size_t i = 0; i < n; ++i) {
        int at = next[i];
        for (size_t step = 0; step < n && at >= 0; ++step) {
            if (static_cast<size_t>(at) == i) {
                circuit[i] = true;
                break;
            }
            at = next[static_cast<size_t>(at)];
        }
    }
    return circuit;
}

// Uses the same test as HandleConvey, so it names the conveyors that the belt move will pass over.
// It only logs and changes nothing.
void ConveyorBeltController::LogOpenRuns() const {
    const std::vector<bool> circuit = OnCircuit();
    for (size_t i = 0; i < conveyorList.size(); ++i) {
        const Conveyor* conveyor = conveyorList[i];
        if (circuit[i] || !conveyor || !conveyor->grid) continue;
        ZorbDebug::LogError("the conveyor on cell " + CellName(*conveyor->grid) +
                            " is not part of a closed belt; it stays still");
    }
}

// Takes the contents of each circuit cell, hands them to the next cell, starts the slides and
// reports in `time` how long the flow has to wait. False means there are no belts: nothing was
// touched and `time` is 0.
bool ConveyorBeltController::HandleConvey(float& time) {
    time = 0;
    if (!hasConveyor) return false;
    GamePlayController* flow = piece_services::Flow();
    // Each path from here on must release this once, through the timer or directly at the end; a
    // return added in between would leave the flow held.
    if (flow) flow->AddInterceptor();
    // The five lists are filled and read by the same index, so they are emptied together; clearing
    // keeps the room reserved by InitCacheData.
    newTileList.clear();
    newGridDynamicTypeList.clear();
    newDynamicDataList.clear();
    newDynamicTransformList.clear();
    newStaticTransformList.clear();

    // Everything is taken before anything is handed on, so a circuit shifts by one step at once.
    const std::vector<bool> circuit = OnCircuit();
    // Conveyors that stay still get no entry, so the lists follow the index in `moving`, not the
    // one in conveyorList.
    std::vector<Conveyor*> moving;
    for (size_t i = 0; i < conveyorList.size(); ++i) {
        Conveyor* conveyor = conveyorList[i];
        if (!circuit[i] || !conveyor || !conveyor->grid || conveyor->grid->IsNull()) continue;
        Grid* cell = conveyor->grid;
        moving.push_back(conveyor);
        newTileList.push_back(cell->tile);
        newGridDynamicTypeList.push_back(cell->gridData.gridDynamicType);
        newDynamicDataList.push_back(cell->gridData.gridDynamicData);
        newDynamicTransformList.push_back(cell->dynamicComponents);
        newStaticTransformList.push_back(cell->staticComponents);
    }

    // Painted cells off the belts keep their paint; the belts' cells are listed again by where
    // their paint has gone.
    MapController* map = piece_services::Map();
    // Null when there is no map or map building; the contents and colours still move, only the
    // list of painted cells is not kept up.
    std::vector<Grid*>* painted =
        map && map->mapBuilding ? &map->mapBuilding->listColorGrid : nullptr;
    if (painted) {
        std::erase_if(*painted, [&moving](const Grid* cell) {
            return std::any_of(moving.begin(), moving.end(),
                               [cell](const Conveyor* c) { return c->grid == cell; });
        });
    }

    float longest = 0;
    // With contents a, b, c on a loop A, B, C, this leaves c, a, b. Reading from the cells instead
    // of the lists would carry a all the way round, since B is overwritten before C is served.
    for (size_t k = 0; k < moving.size(); ++k) {
        Conveyor* conveyor = moving[k];
        Conveyor* to = nullptr;
        const bool linked = CheckConveyorInBelt(conveyor, to);
        Grid* dest = DestinationOf(conveyor);
        if (!dest || dest->IsNull()) continue;
        dest->gridData.gridDynamicType = newGridDynamicTypeList[k];
        dest->gridData.gridDynamicData = newDynamicDataList[k];
        dest->SetDynamicComponent(newDynamicTransformList[k]);
        dest->SetStaticComponent(newStaticTransformList[k]);
        // The piece must be in place before the slides below start, because they mark and later
        // release whatever piece the cell holds at that moment.
        dest->SetTile(newTileList[k], false);
        if (linked && to) {
            // Subtracting the receiving cell turns board coordinates into local ones, at one unit
            // per cell. Take a run ending at column 5, row 2, linked to one starting at column 0,
            // row 2, both running RIGHT: destFrom is {6, 0, 0} and sourceTo {-1, 0, 0}, so the
            // contents leave past the right end and enter from beyond the left.
            const tb::Vec3 here{static_cast<float>(dest->Column()), static_cast<float>(dest->Row()),
                                0};
            const tb::Vec3 destFrom = conveyor->GetDestPosition() - here;
            const tb::Vec3 sourceTo = to->GetSourcePosition() - here;
            dest->MoveDynamicComponentByBelt(destFrom, sourceTo, TIME_SLIDE_OUT_OF_RUN,
                                             TIME_SLIDE_INTO_RUN);
            dest->MoveStaticComponentByBelt(destFrom, sourceTo, TIME_SLIDE_OUT_OF_RUN,
                                            TIME_SLIDE_INTO_RUN);
            // The two legs run one after the other, so their times add up.
            longest = std::max(longest, TIME_SLIDE_OUT_OF_RUN + TIME_SLIDE_INTO_RUN);
        } else {
            dest->MoveDynamicComponentToCenter(TIME_SLIDE);
            dest->MoveStaticComponentToCenter(TIME_SLIDE);
            longest = std::max(longest, TIME_SLIDE);
        }

        // The paint travels with its picture.
        if (dest->staticRender && dest->staticRender->visible) {
            // No list of colours was taken beforehand: the colour is read back from the picture
            // that has just arrived.
            if (auto paint = PaintOfPicture(dest->staticRender->picture))
                dest->gridData.gridColorType = *paint;
            // The search keeps a cell from being listed twice.
            if (painted && std::find(painted->begin(), painted->end(), dest) == painted->end())
                painted->push_back(dest);
        } else {
            // An absent or hidden picture means that no paint has arrived, so the colour left by
            // the previous contents must go.
            dest->gridData.gridColorType = GridData::GridColorType::NONE;
        }
    }

    if (tb::Engine* engine = piece_services::EngineOf(node())) {
        engine->timers().After(
            TIME_BUSY,
            [] {
                // The flow is looked up again when the timer fires, so the delayed call holds no
                // pointer that may have gone stale.
                if (GamePlayController* game = piece_services::Flow()) game->RemoveInterceptor();
            },
            &node());
    } else if (flow) {
        // No timer can release the flow here, so it is released at once.
        flow->RemoveInterceptor();
    }
    // The flow waits for the slides, not only for the busy spell, so the lines that the belts
    // make are found before the turn ends.
    time = std::max(TIME_BUSY, longest);
    // Also true when belts exist but none is on a circuit; `time` is then just TIME_BUSY.
    return true;
}

// --- portals -----------------------------------------------------------------------------------

void Portal::FindParts() {
    // Must run before SetProperties, or the portal's picture is not set.
    tb::Node* picture = RenderNode();
    render = picture ? picture->sprite.get() : nullptr;
}

void Portal::Start() {
    // An offset added to the current height, not a fixed position: it has to come after SetPortal
    // has put the node at zero, and a second call would shift it again.
    node().localPosition.y += portalType == INTLET ? 0.3f : -0.2f;
}

tb::Node* Portal::RenderNode() const {
    // A child named "render" is preferred; the portal's own node serves only when it carries a
    // sprite itself, and otherwise there is no picture.
    if (tb::Node* found = node().Find("render")) return found;
    return node().sprite ? &node() : nullptr;
}

void Portal::SetProperties(PortalType type, int match, const std::string& sprite) {
    SetPortalType(type);
    // The number that pairs an inlet with its outlet; SetPortalMatched compares it, so it must be
    // set on both portals first.
    data = match;
    SetRender(sprite, true);
}

void Portal::SetPortalType(PortalType type) {
    portalType = type;
    if (type == INTLET)
        SetPositionPortal(INLET_POSITION);
    else if (type == OUTLET)
        SetPositionPortal(OUTLET_POSITION);
}

void Portal::SetRender(const std::string& sprite, bool enable) {
    if (!render) return;
    render->picture = sprite;
    render->visible = enable;
}

void Portal::SetPositionPortal(tb::Vec3 position) {
    // When the portal has no "render" child, this moves the portal's own node.
    if (tb::Node* picture = RenderNode()) picture->localPosition = position;
}

// Accepts only a portal of another type with the same number: an INTLET with 2 takes an OUTLET
// with 2, but neither another INTLET nor an OUTLET with 3. A refused portal leaves an earlier
// match standing. Only this side is linked, so the other portal needs a call of its own.
void Portal::SetPortalMatched(Portal* other) {
    if (!other || other->portalType == portalType || other->data != data) return;
    portalMatched = other;
}

std::string_view Portal::TypeName(PortalType type) {
    return type == INTLET ? "INTLET" : type == OUTLET ? "OUTLET" : "UNKNOWN";
}
