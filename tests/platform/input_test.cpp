/*
 * Checks touch input, from raw finger events through the frame's touch to the node under a point.
 * The phase cases are tables: the events of a frame are pushed into an Input, BeginFrame settles
 * what that frame shows, and the touch read back is compared with the row. One case then turns
 * pixels into world units. The hit cases build small node trees, search them by point and layer
 * mask, and compare the nodes returned, topmost first. The last one sets the search against a
 * plain walk of the tree after each of many random changes.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/node.h"
#include "support/random_tree.h"

namespace {

using tb::Input;
using tb::Node;
using tb::Touch;
using tb::TouchPhase;
using tb::Vec2;

// --- phases --------------------------------------------------------------------------------

enum class Push { Down, Move, Up, Cancel };

// A cancel is written without a position or finger: Feed passes neither on, so the defaults stand
// unused there.
struct Event {
    Push kind;
    Vec2 at{};
    int finger = 0;
};

// What the game should see in one frame: nothing, or a phase at a position of a finger.
struct Seen {
    // Empty means the frame shows no touch; at and finger are then not compared.
    std::optional<TouchPhase> phase;
    Vec2 at{};
    int finger = 0;
};

struct Frame {
    // These are pushed together before a single BeginFrame, so several in one list stand for input
    // that piled up between two frames. An empty list is a frame with no new input, which may
    // still show a phase held back from earlier.
    std::vector<Event> pushed;  // arriving before the frame begins
    Seen seen;
};

struct Script {
    std::string name;
    std::vector<Frame> frames;
};

const Seen kNothing{};
Seen See(TouchPhase phase, Vec2 at, int finger = 0) {
    return {phase, at, finger};
}

void Feed(Input& input, const Event& e) {
    switch (e.kind) {
        case Push::Down:
            input.PushDown(e.at, e.finger);
            break;
        case Push::Move:
            input.PushMove(e.at, e.finger);
            break;
        case Push::Up:
            input.PushUp(e.at, e.finger);
            break;
        case Push::Cancel:
            input.PushCancel();
            break;
    }
}

// Gives both sides of the phase check a readable form, with "none" for no touch, so one ASSERT_EQ
// covers a missing touch as well as a wrong phase and prints words on failure.
std::string PhaseName(std::optional<TouchPhase> phase) {
    if (!phase) return "none";
    switch (*phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the enumerators above.
    return "?";
}

TEST(InputPhases, EachPhaseIsSeenForOneFrameInOrder) {
    using P = TouchPhase;
    // Four different points, so a touch reported at an earlier or later position than the script
    // expects cannot pass by chance.
    const Vec2 a{10, 20}, b{30, 40}, c{50, 60}, d{70, 80};
    // A row is the events pushed, then what the frame shows. In the whole-drag script four events
    // arrive at once, yet frame 0 shows Began at a, frame 1 Moved at c with the step through b
    // merged away, frame 2 Ended at c and frame 3 nothing: one phase a frame, with the rest
    // waiting its turn. Where finger 1 went down while finger 0 was followed, it has to go down
    // again, at d, before it is seen.
    const std::vector<Script> scripts = {
        {"down and up in one frame give Began then Ended",
         {{{{Push::Down, a}, {Push::Up, b}}, See(P::Began, a)},
          {{}, See(P::Ended, b)},
          {{}, kNothing}}},
        {"a finger held still is Stationary where it is",
         {{{{Push::Down, a}}, See(P::Began, a)},
          {{}, See(P::Stationary, a)},
          {{}, See(P::Stationary, a)},
          {{{Push::Up, a}}, See(P::Ended, a)},
          {{}, kNothing}}},
        {"moves within one frame merge into one at the last position",
         {{{{Push::Down, a}}, See(P::Began, a)},
          {{{Push::Move, b}, {Push::Move, c}, {Push::Move, d}}, See(P::Moved, d)},
          {{}, See(P::Stationary, d)}}},
        {"moves in separate frames are each seen",
         {{{{Push::Down, a}}, See(P::Began, a)},
          {{{Push::Move, b}}, See(P::Moved, b)},
          {{{Push::Move, c}}, See(P::Moved, c)}}},
        {"a whole drag between two frames still shows every phase",
         {{{{Push::Down, a}, {Push::Move, b}, {Push::Move, c}, {Push::Up, c}}, See(P::Began, a)},
          {{}, See(P::Moved, c)},
          {{}, See(P::Ended, c)},
          {{}, kNothing}}},
        {"two taps between two frames are two taps",
         {{{{Push::Down, a}, {Push::Up, a}, {Push::Down, b}, {Push::Up, b}}, See(P::Began, a)},
          {{}, See(P::Ended, a)},
          {{}, See(P::Began, b)},
          {{}, See(P::Ended, b)},
          {{}, kNothing}}},
        {"a cancel ends the touch where the finger last was",
         {{{{Push::Down, a}}, See(P::Began, a)},
          {{{Push::Move, b}}, See(P::Moved, b)},
          {{{Push::Cancel}}, See(P::Canceled, b)},
          {{}, kNothing},
          {{{Push::Up, b}}, kNothing}}},
        {"a cancel with no finger down is nothing",
         {{{{Push::Cancel}}, kNothing}, {{{Push::Down, a}}, See(P::Began, a)}}},
        {"a second finger is ignored while the first is down",
         {{{{Push::Down, a, 0}, {Push::Down, b, 1}}, See(P::Began, a, 0)},
          {{{Push::Move, c, 1}}, See(P::Stationary, a, 0)},
          {{{Push::Up, c, 1}}, See(P::Stationary, a, 0)},
          {{{Push::Move, d, 0}}, See(P::Moved, d, 0)},
          {{{Push::Up, d, 0}}, See(P::Ended, d, 0)}}},
        {"a finger that went down while another was followed stays ignored after it lifts",
         {{{{Push::Down, a, 0}, {Push::Down, b, 1}, {Push::Up, a, 0}}, See(P::Began, a, 0)},
          {{{Push::Move, c, 1}}, See(P::Ended, a, 0)},
          {{}, kNothing},
          {{{Push::Down, d, 1}}, See(P::Began, d, 1)}}},
        {"moves and ups without a finger down are ignored",
         {{{{Push::Move, a}, {Push::Up, b}}, kNothing}, {{{Push::Down, c}}, See(P::Began, c)}}},
        // The mouse: motion without the button is ignored, press, drag and release are a
        // touch of its own finger, and motion after the release is ignored again.
        {"the mouse maps onto a touch of its own finger",
         {{{{Push::Move, a, tb::kMouseFinger}}, kNothing},
          {{{Push::Down, b, tb::kMouseFinger}}, See(P::Began, b, tb::kMouseFinger)},
          {{{Push::Move, c, tb::kMouseFinger}}, See(P::Moved, c, tb::kMouseFinger)},
          {{{Push::Up, c, tb::kMouseFinger}, {Push::Move, d, tb::kMouseFinger}},
           See(P::Ended, c, tb::kMouseFinger)},
          {{}, kNothing}}},
    };

    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        // Some scripts end with the finger still down; an Input shared between them would carry
        // that touch into the next script.
        Input input;
        for (size_t f = 0; f < script.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Frame& frame = script.frames[f];
            for (const Event& e : frame.pushed)
                Feed(input, e);
            // Has to follow the pushes: the row's expectation is about the frame that begins after
            // its events have arrived.
            input.BeginFrame();
            // The touch is read only when there is one. A wrong phase ends the test here, since
            // the frames after it would be out of step as well.
            ASSERT_EQ(
                PhaseName(input.HasTouch() ? std::optional(input.GetTouch(0).phase) : std::nullopt),
                PhaseName(frame.seen.phase));
            EXPECT_EQ(input.TouchCount(), frame.seen.phase ? 1 : 0);
            if (!frame.seen.phase) continue;
            Touch touch = input.GetTouch(0);
            EXPECT_EQ(touch.position, frame.seen.at);
            EXPECT_EQ(touch.fingerId, frame.seen.finger);
        }
    }
}

TEST(InputPhases, OnlyIndexZeroHoldsATouch) {
    Input input;
    input.PushDown({5, 5});
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    // Asked while a finger is down, so the -1 comes from the index being out of range and not from
    // a lack of touches.
    for (int index : {-1, 1, 2})
        EXPECT_EQ(input.GetTouch(index).fingerId, -1) << index;
}

// --- screen to world -------------------------------------------------------------------

TEST(InputScreenToWorld, TopLeftPixelsBecomeWorldUnitsWithYUp) {
    tb::Camera camera;  // 540 x 960 pixels, 8 units half height: 60 pixels a unit
    camera.center = {1, 2};
    EXPECT_EQ(tb::ScreenToWorld(camera, {270, 480}), (Vec2{1, 2}));
    // 60 pixels right of the screen centre (270, 480) and 60 above it: one unit each way from (1,
    // 2). The pixel row shrinks while the world y grows.
    EXPECT_EQ(tb::ScreenToWorld(camera, {330, 420}), (Vec2{2, 3}));
    // The bottom left corner: 270 / 60 = 4.5 units left of the centre and 480 / 60 = 8 below it.
    EXPECT_EQ(tb::ScreenToWorld(camera, {0, 960}), (Vec2{1 - 4.5f, 2 - 8}));
}

// --- hit testing -------------------------------------------------------------------------

// A 3x3 board of unit cells on layer 15, centred on the origin, under a board node at (10, 0),
// with a panel on layer 5 covering the middle cell.
struct Board {
    static constexpr int kCellLayer = 15;
    static constexpr int kUiLayer = 5;
    // A mask has bit n set for layer n, so masks are joined with | to search several layers at
    // once.
    static constexpr uint32_t kCells = 1u << kCellLayer;
    static constexpr uint32_t kUi = 1u << kUiLayer;

    // Cells are stored row by row from the bottom left: index r * 3 + c lies at world (9 + c, r -
    // 1). Index 0 is at (9, -1), 4 at (10, 0) and 8 at (11, 1). The tests below rely on this
    // numbering.
    Board() {
        board = root.CreateChild("board");
        board->localPosition = {10, 0, 0};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                Node* cell = board->CreateChild("cell" + std::to_string(r * 3 + c));
                cell->localPosition = {static_cast<float>(c - 1), static_cast<float>(r - 1), 0};
                // Unit boxes at unit spacing meet edge to edge, so the board covers x from 8.5 to
                // 11.5 and y from -1.5 to 1.5 without gaps.
                cell->AddCollider({1, 1}, kCellLayer);
                cells.push_back(cell);
            }
        }
        // Created after the board, which puts it later in tree order; the mask test needs that for
        // the panel to win the tie with the middle cell.
        panel = root.CreateChild("panel");
        panel->localPosition = {10, 0, 0};
        panel->AddCollider({0.5f, 0.5f}, kUiLayer);
    }

    // Owns the whole tree; the pointers below only refer into it.
    Node root{"root"};
    Node* board = nullptr;
    Node* panel = nullptr;
    std::vector<Node*> cells;
};

TEST(HitTest, FindsTheCellUnderThePointThroughItsParents) {
    Board b;
    struct Case {
        Vec2 point;
        int cell;  // -1: none
    };
    // (8.6, 1.45) is 1.4 left of and 1.45 above the board's centre, so column 0, row 2, index 6.
    // (0, 0) would be the middle cell if the board's own position were left out, and (12.6, 0)
    // lies past the right edge at 11.5.
    const Case cases[] = {
        {{10, 0}, 4},     {{9, -1}, 0}, {{11.4f, 1.4f}, 8}, {{10.2f, -0.9f}, 1},
        {{12.6f, 0}, -1}, {{0, 0}, -1}, {{8.6f, 1.45f}, 6},
    };
    for (const Case& c : cases) {
        Node* hit = tb::HitTest(b.root, c.point, Board::kCells);
        Node* expected = c.cell < 0 ? nullptr : b.cells[static_cast<size_t>(c.cell)];
        EXPECT_EQ(hit, expected) << c.point.x << "," << c.point.y;
    }
}

TEST(HitTest, TheMaskChoosesTheLayers) {
    Board b;
    EXPECT_EQ(tb::HitTest(b.root, {10, 0}, Board::kCells), b.cells[4]);
    EXPECT_EQ(tb::HitTest(b.root, {10, 0}, Board::kUi), b.panel);
    // An empty mask names no layer, so it matches nothing rather than everything.
    EXPECT_EQ(tb::HitTest(b.root, {10, 0}, 0), nullptr);
    EXPECT_EQ(tb::HitTest(b.root, {10, 0}, ~(Board::kCells | Board::kUi)), nullptr);
    // Both layers: the panel is later in tree order on the same sorting layer and order.
    EXPECT_EQ(tb::HitTest(b.root, {10, 0}, Board::kCells | Board::kUi), b.panel);
    EXPECT_EQ(tb::HitTestAll(b.root, {10, 0}, Board::kCells | Board::kUi),
              (std::vector<Node*>{b.panel, b.cells[4]}));
}

TEST(HitTest, ColliderLayersThatNoMaskCanNameAreNeverHit) {
    Node root("root");
    // A 32-bit mask can name layers 0 to 31. Shifting by any of these values is undefined in C++,
    // and x86 takes the count modulo 32, so an unchecked layer 32 could pass for layer 0 under
    // this full mask. The range has to be tested before the shift.
    for (int layer : {-1, 32, 40}) {
        root.AddCollider({2, 2}, layer);
        EXPECT_EQ(tb::HitTest(root, {0, 0}, 0xffffffffu), nullptr) << layer;
    }
}

TEST(HitTest, TopmostBySortingLayerThenOrderThenTreeOrder) {
    Node root("root");
    // All boxes lie on the same spot and on collider layer 0, which the mask 1 matches. That
    // leaves sortingLayer, sortingOrder and tree order to decide; the sorting layer plays no part
    // in the mask.
    auto add = [&](const char* name, int layer, int order) {
        Node* n = root.CreateChild(name);
        n->AddCollider({1, 1}, 0);
        n->sortingLayer = layer;
        n->sortingOrder = order;
        return n;
    };
    Node* high = add("high", 2, 0);
    Node* higherOrder = add("higherOrder", 1, 9);
    Node* lowFirst = add("lowFirst", 1, 3);
    Node* lowLater = add("lowLater", 1, 3);

    EXPECT_EQ(tb::HitTest(root, {0, 0}, 1), high);
    EXPECT_EQ(tb::HitTestAll(root, {0, 0}, 1),
              (std::vector<Node*>{high, higherOrder, lowLater, lowFirst}));
    // Drops it below the nodes on sorting layer 1, where order 9 now wins; with that order set to
    // 0 next, the two nodes of order 3 are left to tree order.
    high->sortingLayer = 0;
    EXPECT_EQ(tb::HitTest(root, {0, 0}, 1), higherOrder);
    higherOrder->sortingOrder = 0;
    EXPECT_EQ(tb::HitTest(root, {0, 0}, 1), lowLater);
    // Tree order is depth first: a child comes after its parent and before the next sibling.
    Node* child = lowFirst->CreateChild("child");
    child->AddCollider({1, 1}, 0);
    child->sortingLayer = 1;
    child->sortingOrder = 3;
    // The child was created last and ties with lowLater on layer and order, yet lowLater stays on
    // top: ties follow the place in the tree, not the time of creation.
    EXPECT_EQ(tb::HitTest(root, {0, 0}, 1), lowLater);
    lowLater->SetActive(false);
    EXPECT_EQ(tb::HitTest(root, {0, 0}, 1), child);
}

TEST(HitTest, SkipsWhatCannotBeTouched) {
    struct Case {
        std::string name;
        // The lambdas capture nothing, so they convert to a plain function pointer; the board to
        // change comes in as the argument.
        void (*change)(Board&);
    };
    const Case cases[] = {
        {"inactive cell", [](Board& b) { b.cells[4]->SetActive(false); }},
        {"inactive parent", [](Board& b) { b.board->SetActive(false); }},
        {"destroyed cell", [](Board& b) { b.cells[4]->Destroy(); }},
        {"destroyed parent", [](Board& b) { b.board->Destroy(); }},
        {"disabled collider", [](Board& b) { b.cells[4]->collider->enabled = false; }},
        {"no collider", [](Board& b) { b.cells[4]->collider.reset(); }},
    };
    for (const Case& c : cases) {
        Board b;
        c.change(b);
        EXPECT_EQ(tb::HitTest(b.root, {10, 0}, Board::kCells), nullptr) << c.name;
        // The cell to the left tells a change to one cell from a change to the board: cell 3 must
        // still be found unless the board itself is inactive or destroyed. Reading the board here
        // relies on Destroy marking the node and not freeing it at once.
        EXPECT_EQ(tb::HitTest(b.root, {9, 0}, Board::kCells),
                  b.board->activeSelf() && !b.board->IsDestroyed() ? b.cells[3] : nullptr)
            << c.name;
    }
    // A subtree searched on its own still knows it hangs under an inactive node.
    Board b;
    // The search starts at the board, below the node that is off, so it has to look up through the
    // parents as well as down.
    b.root.SetActive(false);
    EXPECT_EQ(tb::HitTest(*b.board, {10, 0}, Board::kCells), nullptr);
}

TEST(HitTest, TheBoxFollowsOffsetScaleAndTurnOfTheNode) {
    Node root("root");
    Node* parent = root.CreateChild("parent");
    parent->localScale = {2, 2, 1};
    Node* n = parent->CreateChild("n");
    n->localPosition = {1, 0, 0};  // world (2, 0)
    tb::Collider2D& box = n->AddCollider({2, 1}, 0);
    // The parent's scale of 2 applies to the offset and the size alike, so the box covers x from 1
    // to 5 and y from -1 to 1.
    box.offset = {0.5f, 0};  // world centre (3, 0), 4 wide, 2 high

    struct Case {
        Vec2 point;
        bool hit;
    };
    const Case straight[] = {{{3, 0}, true},     {{4.9f, 0.9f}, true}, {{1.1f, -0.9f}, true},
                             {{5.1f, 0}, false}, {{3, 1.1f}, false},   {{0.9f, 0}, false}};
    for (const Case& c : straight)
        EXPECT_EQ(tb::HitTest(root, c.point, 1) == n, c.hit) << c.point.x << "," << c.point.y;

    // A quarter turn of the node stands the box up about the node's own position (2, 0).
    n->localEulerAngles = {0, 0, 90};
    // The offset turns with the node: the centre moves from (3, 0) to (2, 1), and the box covers x
    // from 1 to 3 and y from -1 to 3. (4.5, 0) was inside before the turn and is outside now.
    const Case turned[] = {{{2, 1}, true},     {{2.9f, 2.9f}, true}, {{2, -0.9f}, true},
                           {{4.5f, 0}, false}, {{2, -1.1f}, false},  {{2, 3.1f}, false}};
    for (const Case& c : turned)
        EXPECT_EQ(tb::HitTest(root, c.point, 1) == n, c.hit) << c.point.x << "," << c.point.y;

    // A node scaled to nothing has nothing to touch.
    n->localScale = {0, 0, 1};
    // With zero scale the box shrinks onto the node's position (2, 0), so even a touch exactly
    // there must miss.
    for (Vec2 point : {Vec2{2, 1}, Vec2{2, 0}})
        EXPECT_EQ(tb::HitTest(root, point, 1), nullptr);
}

// A branch switched off while its colliders change, then switched on again, and a node moved
// between branches with and without colliders: touches find what is there now.
TEST(HitTest, CollidersChangedInBranchesThatAreOffOrMovedAreFoundAsTheyAreNow) {
    struct Case {
        std::string name;
        // Runs while the shelf is off; bare stays active throughout.
        void (*change)(Node& shelf, Node& bare, Node& item);
        uint32_t mask;
        bool hit;
    };
    const Case cases[] = {
        {"added while off",
         [](Node&, Node&, Node& n) {
             n.AddCollider({1, 1}, 0);
         },
         1, true},
        {"added on another layer",
         [](Node&, Node&, Node& n) {
             n.AddCollider({1, 1}, 1);
         },
         1, false},
        {"disabled while off",
         [](Node&, Node&, Node& n) {
             n.AddCollider({1, 1}, 0);
             n.collider->enabled = false;
         },
         1, false},
        {"removed while off",
         [](Node&, Node&, Node& n) {
             n.AddCollider({1, 1}, 0);
             n.collider.reset();
         },
         1, false},
        {"removed and added again",
         [](Node&, Node&, Node& n) {
             n.AddCollider({1, 1}, 0);
             n.collider.reset();
             n.AddCollider({1, 1}, 0);
         },
         1, true},
        {"layer changed while off",
         [](Node&, Node&, Node& n) {
             n.AddCollider({1, 1}, 0);
             // Written straight to the collider, without a call on the node, so the search must
             // notice a change made that way too. Mask 2 asks for layer 1.
             n.collider->layer = 1;
         },
         2, true},
        {"moved to a branch without colliders",
         [](Node&, Node& bare, Node& n) {
             n.AddCollider({1, 1}, 0);
             n.SetParent(&bare);
         },
         1, true},
        {"its copy in a branch without colliders",
         [](Node&, Node& bare, Node& n) {
             n.AddCollider({1, 1}, 0);
             bare.AddChild(n.Clone());
             // With the original gone, a hit can only be the copy, which is expected to carry the
             // name "item" as well.
             n.Destroy();
         },
         1, true},
    };
    for (const Case& c : cases) {
        Node root("root");
        Node* shelf = root.CreateChild("shelf");
        Node* neighbour = shelf->CreateChild("neighbour");
        // Gives the shelf a collider besides the item's, but on a layer outside the masks used and
        // five units away, so it cannot be the node found.
        neighbour->AddCollider({1, 1}, 3);
        neighbour->localPosition = {5, 0, 0};
        Node* item = shelf->CreateChild("item");
        Node* bare = root.CreateChild("bare");
        bare->CreateChild("picture");
        shelf->SetActive(false);
        c.change(*shelf, *bare, *item);
        shelf->SetActive(true);
        // A quarter unit off the item's centre, well inside its unit box, which reaches 0.5 each
        // way.
        Node* found = tb::HitTest(root, {0.25f, 0}, c.mask);
        EXPECT_EQ(found != nullptr, c.hit) << c.name;
        if (found) {
            EXPECT_EQ(found->name(), "item") << c.name;
        }
    }
}

// Colliders added, switched off, dropped and moved between layers on nodes that come and go,
// move, switch off and get cloned, in and out of detached branches: after every change each
// touch finds what a plain walk of the whole tree finds, in the same order.
TEST(HitTest, RandomChangesFindWhatAWalkOfTheWholeTreeFinds) {
    Node root("root");
    // Changes the colliders of the node it is handed. Sorting layers and orders are drawn from 0
    // and 1 alone, so that overlapping boxes often tie and tree order matters.
    tbtest::RandomTree tree(root, 11, [](Node& n, std::mt19937& rng) {
        switch (rng() % 6) {
            case 0:
            case 1:
                n.AddCollider({1, 1}, static_cast<int>(rng() % 3));
                n.sortingLayer = static_cast<int>(rng() % 2);
                n.sortingOrder = static_cast<int>(rng() % 2);
                break;
            case 2:
                if (n.collider) n.collider->enabled = !n.collider->enabled;
                break;
            case 3:
                n.collider.reset();
                break;
            case 4:
                if (n.collider)
                    n.collider->layer = rng() % 4 == 0 ? 33 : static_cast<int>(rng() % 3);
                break;
            default:
                break;  // a node with no collider of its own
        }
    });
    // Whole-number positions and points a quarter off them: no point lies on a box's edge.
    auto walk = [](Node& n, Vec2 p, uint32_t mask, bool active, std::vector<Node*>& out,
                   auto& self) -> void {
        // Handed down to the children, so one inactive or destroyed node silences its whole
        // branch.
        active = active && n.activeSelf() && !n.IsDestroyed();
        const tb::Collider2D* c = n.collider.get();
        // The range is checked before the shift, which layer 33 would make undefined.
        if (active && c && c->enabled && c->layer >= 0 && c->layer < 32 &&
            (mask & (1u << c->layer))) {
            tb::Vec3 at = n.WorldPosition();
            // Half of the 1 by 1 box that the callback adds. The walk looks at position alone, so
            // it holds only while nodes are neither scaled nor turned and the boxes have no
            // offset.
            if (std::abs(p.x - at.x) <= 0.5f && std::abs(p.y - at.y) <= 0.5f) out.push_back(&n);
        }
        // The node went into the list before its children, which gives the depth-first order that
        // ties are settled by.
        for (const auto& child : n.children())
            self(*child, p, mask, active, out, self);
    };
    for (int change = 0; change < 800; ++change) {
        tree.Step();
        // Layer 0, layer 1, layers 0 and 2 together, and all three that the callback hands out.
        for (uint32_t mask : {1u, 2u, 5u, 7u}) {
            // Six values from -3.75 to 3.75, exact in binary, so the steps gather no rounding
            // error; with y that makes 36 points for each mask.
            for (float x = -3.75f; x < 4; x += 1.5f) {
                for (float y = -3.75f; y < 4; y += 1.5f) {
                    std::vector<Node*> inTreeOrder;
                    walk(root, {x, y}, mask, true, inTreeOrder, walk);
                    // The loops below cover sorting layers and orders 0 and 1. If the callback
                    // drew from a wider range, they would have to widen too, or nodes would be
                    // missing from this list.
                    std::vector<Node*> want;
                    // Topmost first: the higher layer, then order, then the later in the tree.
                    for (int layer = 1; layer >= 0; --layer)
                        for (int order = 1; order >= 0; --order)
                            for (auto it = inTreeOrder.rbegin(); it != inTreeOrder.rend(); ++it)
                                if ((*it)->sortingLayer == layer && (*it)->sortingOrder == order)
                                    want.push_back(*it);
                    ASSERT_EQ(tb::HitTestAll(root, {x, y}, mask), want)
                        << "change " << change << " at " << x << "," << y;
                    // The single search must agree with the head of the full list, and give null
                    // when that list is empty.
                    ASSERT_EQ(tb::HitTest(root, {x, y}, mask), want.empty() ? nullptr : want[0]);
                }
            }
        }
    }
}

}  // namespace
