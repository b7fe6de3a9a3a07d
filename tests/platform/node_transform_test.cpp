// Placements through a node's parents must give the very bits of the plain computation (a walk
// up the parents working out each one's rotation afresh), whatever the chain holds and however
// its fields were written between two placements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"

namespace {

using tb::Node;
using tb::Vec3;

// --- the plain computation ------------------------------------------------------------------

Vec3 PlainWorldScale(const Node& node) {
    Vec3 s = node.localScale;
    for (const Node* p = node.parent(); p; p = p->parent())
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

float PlainWorldRotation(const Node& node) {
    float r = node.localEulerAngles.z;
    for (const Node* p = node.parent(); p; p = p->parent())
        r += p->localEulerAngles.z;
    return r;
}

Vec3 PlainWorldPosition(const Node& node);

Vec3 PlainTransformPoint(const Node& node, Vec3 local) {
    Vec3 scale = PlainWorldScale(node);
    float angle = PlainWorldRotation(node) * tb::kDegToRad;
    float c = std::cos(angle), s = std::sin(angle);
    float x = local.x * scale.x, y = local.y * scale.y;
    Vec3 origin = PlainWorldPosition(node);
    return {origin.x + c * x - s * y, origin.y + s * x + c * y, origin.z + local.z * scale.z};
}

Vec3 PlainWorldPosition(const Node& node) {
    return node.parent() ? PlainTransformPoint(*node.parent(), node.localPosition)
                         : node.localPosition;
}

Vec3 PlainInverseTransformPoint(const Node& node, Vec3 world) {
    Vec3 scale = PlainWorldScale(node);
    float angle = -PlainWorldRotation(node) * tb::kDegToRad;
    float c = std::cos(angle), s = std::sin(angle);
    Vec3 d = world - PlainWorldPosition(node);
    float x = c * d.x - s * d.y, y = s * d.x + c * d.y;
    auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 1e-12f : v; };
    return {x / safe(scale.x), y / safe(scale.y), d.z / safe(scale.z)};
}

// The same bits, component by component; a NaN matches any NaN, since which of two NaN operands
// an operation passes on is the compiler's choice.
bool SameBits(Vec3 a, Vec3 b) {
    auto same = [](float x, float y) {
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

std::string Show(Vec3 v) {
    return std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z);
}

// --- fixture: a chain root > board > cell > piece ---------------------------------------------

struct Level {
    Vec3 position, scale, euler;
};

struct Chain {
    std::unique_ptr<Node> root = std::make_unique<Node>("root");
    std::vector<Node*> nodes;  // root first, the piece last

    explicit Chain(const std::vector<Level>& levels) {
        Node* at = root.get();
        nodes.push_back(at);
        for (size_t i = 0; i < levels.size(); ++i) {
            if (i > 0) at = at->CreateChild("level" + std::to_string(i));
            if (i > 0) nodes.push_back(at);
            at->localPosition = levels[i].position;
            at->localScale = levels[i].scale;
            at->localEulerAngles = levels[i].euler;
        }
    }
    Node& piece() const { return *nodes.back(); }
};

// Every placement of every node of the chain, against the plain computation.
void ExpectPlainPlacements(const Chain& chain, const std::string& label) {
    const Vec3 points[] = {{0.5f, -0.25f, 1}, {-0.f, 3, 0}, {-2, -0.f, -0.f}, {0, 0, 0}};
    for (const Node* node : chain.nodes) {
        SCOPED_TRACE(label + " / " + node->name());
        EXPECT_TRUE(SameBits(node->WorldPosition(), PlainWorldPosition(*node)));
        for (Vec3 p : points) {
            EXPECT_TRUE(SameBits(node->TransformPoint(p), PlainTransformPoint(*node, p)))
                << Show(node->TransformPoint(p)) << " vs " << Show(PlainTransformPoint(*node, p));
            EXPECT_TRUE(
                SameBits(node->InverseTransformPoint(p), PlainInverseTransformPoint(*node, p)));
            EXPECT_TRUE(SameBits(node->InverseTransformPointAt(p, PlainWorldPosition(*node)),
                                 PlainInverseTransformPoint(*node, p)));
        }
        const Node::Placement placed = node->WorldPlacement();
        for (Vec3 p : points)
            EXPECT_TRUE(SameBits(placed.Apply(p), PlainTransformPoint(*node, p)));
    }
}

TEST(NodeTransform, ChainsWithAndWithoutRotationOrScaleMatchThePlainComputation) {
    const Vec3 one = Vec3::One();
    struct Case {
        const char* name;
        std::vector<Level> levels;
    };
    const Case cases[] = {
        {"Plain", {{{1, 2, 0}, one, {}}, {{0.5f, -3, 0}, one, {}}, {{0.25f, 0.75f, 0}, one, {}}}},
        {"Turned",
         {{{1, 2, 0}, one, {0, 0, 30}}, {{3, 0, 0}, one, {0, 0, -90}}, {{1, 1, 0}, one, {}}}},
        {"Scaled",
         {{{1, 2, 0}, {0.5f, 2, 1}, {}}, {{3, -1, 0}, {1.3f, 0.7f, 2}, {}}, {{1, 1, 1}, one, {}}}},
        {"TurnedAndScaled",
         {{{-4, 2, 1}, {0.8f, 0.8f, 1}, {0, 0, 45}},
          {{1, 0.5f, 0}, {1, -1, 1}, {10, 20, 170}},
          {{0.3f, -0.7f, 0}, {1.2f, 1.2f, 1}, {0, 0, -12.5f}}}},
        // Negative zeros: a -0 angle has a -0 sine, and 1 * x - 0 * y is not x for every x.
        {"NegativeZeros",
         {{{-0.f, -0.f, -0.f}, one, {0, 0, -0.f}},
          {{-0.f, 0, 0}, {-0.f, 1, 1}, {0, 0, -0.f}},
          {{-0.f, -0.f, 0}, one, {}}}},
        {"TinyScale", {{{1, 1, 0}, {1e-13f, 1, 1}, {0, 0, 90}}, {{2, 2, 0}, one, {}}}},
        {"Deep",
         {{{1, 0, 0}, one, {0, 0, 10}},
          {{1, 0, 0}, {1.1f, 1.1f, 1}, {0, 0, 10}},
          {{1, 0, 0}, one, {0, 0, 10}},
          {{1, 0, 0}, {0.9f, 1, 1}, {0, 0, 10}},
          {{1, 0, 0}, one, {0, 0, 10}},
          {{1, 0, 0}, one, {0, 0, 10}}}},
    };
    std::vector<Level> veryDeep;  // deeper than placements walk in one go
    for (int i = 0; i < 20; ++i)
        veryDeep.push_back({{0.5f, -0.25f, 0}, {1.05f, 0.97f, 1}, {0, 0, 7.5f * (i % 3)}});
    for (const Case& c : cases) {
        Chain chain(c.levels);
        ExpectPlainPlacements(chain, c.name);
        // Placing twice gives the same bits as the first time.
        ExpectPlainPlacements(chain, std::string(c.name) + " again");
    }
    ExpectPlainPlacements(Chain(veryDeep), "VeryDeep");
}

// Rotations are public fields that anything may write between two placements: each placement
// must use the angles the chain has now, down to the sign of a zero.
TEST(NodeTransform, RotationsWrittenBetweenPlacementsAreUsedAtOnce) {
    const Vec3 one = Vec3::One();
    Chain chain({{{1, 2, 0}, one, {0, 0, 30}}, {{3, 0, 0}, one, {}}, {{1, 1, 0}, one, {}}});
    Node& board = *chain.nodes[1];
    Node& piece = chain.piece();
    const float angles[] = {
        30, 30, 31, -0.f, 0, -0.f, 90, -270, 1e-30f, std::numeric_limits<float>::quiet_NaN(), 30};
    for (float angle : angles) {
        board.localEulerAngles.z = angle;
        ExpectPlainPlacements(chain, "board at " + std::to_string(angle));
        // The same world point placed back and forth through the turned parent.
        const Vec3 world = {4.5f, -1.25f, 0};
        piece.SetWorldPosition(world);
        EXPECT_TRUE(SameBits(piece.localPosition, PlainInverseTransformPoint(board, world)));
    }
    // The root turned under an unchanged board: the board's world angle changes too.
    for (float angle : {15.f, 15.f, -15.f, 0.f}) {
        chain.root->localEulerAngles.z = angle;
        ExpectPlainPlacements(chain, "root at " + std::to_string(angle));
    }
    // A copy places as its template does, whatever the template placed last.
    chain.root->localEulerAngles.z = 42;
    auto copy = piece.Clone();
    board.AddChild(std::move(copy));
    ExpectPlainPlacements(chain, "with a copy");
}

}  // namespace
