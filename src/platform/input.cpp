#include "platform/input.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "platform/node.h"

namespace tb {

namespace {

// Phases a few frames' worth of a busy finger leave waiting, with room to spare.
constexpr size_t kTouchRoom = 64;

}  // namespace

Input::Input() : queue_(kTouchRoom) {}

void Input::TouchQueue::push_back(const Touch& touch) {
    if (count_ == ring_.size()) {
        std::vector<Touch> grown(ring_.size() * 2);
        for (size_t i = 0; i < count_; ++i)
            grown[i] = ring_[(head_ + i) % ring_.size()];
        ring_.swap(grown);
        head_ = 0;
    }
    ring_[(head_ + count_) % ring_.size()] = touch;
    ++count_;
}

Touch Input::TouchQueue::pop_front() {
    const Touch first = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --count_;
    return first;
}

void Input::PushDown(Vec2 screenPos, int fingerId) {
    Heard(TouchPhase::Began, screenPos, fingerId);
    if (finger_) return;  // a second finger, or a repeated down of the first
    finger_ = fingerId;
    lastPushed_ = screenPos;
    queue_.push_back({fingerId, TouchPhase::Began, screenPos});
}

void Input::PushMove(Vec2 screenPos, int fingerId) {
    Heard(TouchPhase::Moved, screenPos, fingerId);
    if (!finger_ || *finger_ != fingerId) return;
    lastPushed_ = screenPos;
    // Moves that pile up between two frames are one move to the latest position: the game only
    // needs where the finger is now, and a long backlog would make the touch lag behind.
    if (!queue_.empty() && queue_.back().phase == TouchPhase::Moved) {
        queue_.back().position = screenPos;
        return;
    }
    queue_.push_back({fingerId, TouchPhase::Moved, screenPos});
}

void Input::PushUp(Vec2 screenPos, int fingerId) {
    Heard(TouchPhase::Ended, screenPos, fingerId);
    if (!finger_ || *finger_ != fingerId) return;
    finger_.reset();
    lastPushed_ = screenPos;
    queue_.push_back({fingerId, TouchPhase::Ended, screenPos});
}

void Input::PushCancel() {
    Heard(TouchPhase::Canceled, lastPushed_, -1);
    if (!finger_) return;
    queue_.push_back({*finger_, TouchPhase::Canceled, lastPushed_});
    finger_.reset();
}

void Input::BeginFrame() {
    wheel_ = pendingWheel_;
    pendingWheel_ = 0;
    if (!queue_.empty()) {
        current_ = queue_.pop_front();
        return;
    }
    if (current_ && current_->phase != TouchPhase::Ended && current_->phase != TouchPhase::Canceled)
        current_->phase = TouchPhase::Stationary;
    else
        current_.reset();
}

Touch Input::GetTouch(int index) const {
    if (index != 0 || !current_) return Touch{};
    return *current_;
}

namespace {

struct Hit {
    Node* node;
    int layer;
    int order;
    size_t treeIndex;
};

bool Contains(const Node& node, const Collider2D& collider, Vec2 worldPoint, Vec3 position) {
    // A node shrunk to nothing covers nothing (its own frame would have no size).
    Vec3 scale = node.WorldScale();
    if (std::abs(scale.x) < 1e-6f || std::abs(scale.y) < 1e-6f) return false;
    // In the node's own frame the box is axis-aligned, whatever the node's scale and turn.
    Vec3 local = node.InverseTransformPointAt(Vec3(worldPoint), position);
    float dx = local.x - collider.offset.x;
    float dy = local.y - collider.offset.y;
    return std::abs(dx) <= collider.size.x / 2 && std::abs(dy) <= collider.size.y / 2;
}

bool Searched(const Node& node) {
    // A branch without colliders has nothing to hit; leaving it out of the numbering keeps the
    // order of the nodes that are numbered.
    return node.HasColliders() && node.activeSelf() && !node.IsDestroyed();
}

// Walks the active tree in order, handing every node whose collider contains the point to sink.
// Each node is placed from its parent's placement (nullptr: from the node itself), so that a
// node's world position is not worked out again through all its ancestors.
template <class Sink>
void Collect(Node& node, const Node::Placement* parent, Vec2 worldPoint, uint32_t layerMask,
             Sink& sink, size_t& treeIndex) {
    size_t index = treeIndex++;
    std::optional<Node::Placement> placed;
    auto placement = [&]() -> const Node::Placement& {
        if (!placed) placed = parent ? node.PlacementUnder(*parent) : node.WorldPlacement();
        return *placed;
    };
    const Collider2D* collider = node.collider.get();
    // Layers outside 0..31 cannot be named in a mask, so they are never hit.
    if (collider && collider->enabled && collider->layer >= 0 && collider->layer < 32 &&
        (layerMask & (1u << collider->layer)) != 0 &&
        Contains(node, *collider, worldPoint,
                 parent ? parent->Apply(node.localPosition) : node.WorldPosition())) {
        sink(Hit{&node, node.sortingLayer, node.sortingOrder, index});
    }
    // A node whose subtree has no collider but its own (a board cell) has no children to look at.
    if (!node.HasCollidersBelow()) return;
    for (const auto& child : node.children())
        if (Searched(*child)) Collect(*child, &placement(), worldPoint, layerMask, sink, treeIndex);
}

bool Above(const Hit& a, const Hit& b) {
    return std::tie(a.layer, a.order, a.treeIndex) > std::tie(b.layer, b.order, b.treeIndex);
}

std::vector<Hit> CollectHits(Node& root, Vec2 worldPoint, uint32_t layerMask) {
    std::vector<Hit> hits;
    if (layerMask == 0 || !root.ActiveInHierarchy()) return hits;
    size_t treeIndex = 0;
    auto keep = [&hits](const Hit& hit) { hits.push_back(hit); };
    if (Searched(root)) Collect(root, nullptr, worldPoint, layerMask, keep, treeIndex);
    return hits;
}

}  // namespace

// Keeps only the topmost hit as it walks: a touch makes no list.
Node* HitTest(Node& root, Vec2 worldPoint, uint32_t layerMask) {
    if (layerMask == 0 || !root.ActiveInHierarchy()) return nullptr;
    Hit best{};
    bool found = false;
    auto keepTop = [&](const Hit& hit) {
        if (!found || Above(hit, best)) best = hit;
        found = true;
    };
    size_t treeIndex = 0;
    if (Searched(root)) Collect(root, nullptr, worldPoint, layerMask, keepTop, treeIndex);
    return found ? best.node : nullptr;
}

std::vector<Node*> HitTestAll(Node& root, Vec2 worldPoint, uint32_t layerMask) {
    std::vector<Hit> hits = CollectHits(root, worldPoint, layerMask);
    std::sort(hits.begin(), hits.end(), Above);
    std::vector<Node*> nodes;
    nodes.reserve(hits.size());
    for (const Hit& hit : hits)
        nodes.push_back(hit.node);
    return nodes;
}

}  // namespace tb
