#include "platform/node.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/block_shelf.h"
#include "platform/scene.h"

namespace tb {

Engine& Component::engine() const {
    Scene* scene = node_ ? node_->scene() : nullptr;
    assert(scene && "a component reaches the engine only once it is in a scene");
    return scene->engine();
}

Node::Node(std::string name)
    : name_(std::move(name)), life_(std::allocate_shared<int>(blocks::Allocator<int>{}, 0)) {}

Node::~Node() = default;

Node* Node::Child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return -1;
}

Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current);
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    child->parent_ = this;
    child->inList_ = false;  // its place in the list was under another parent, if any
    Node* raw = child.get();
    children_.push_back(std::move(child));
    AddCounts(raw->counts_);
    // A node destroyed with an ancestor is not marked itself: being destroyed is enough.
    if (raw->destroyed_ || raw->destroyedBelow_) MarkDestroyedBelow();
    if (Scene* owner = scene()) {
        if (raw->counts_.updaters > 0) owner->treeChanged_ = true;
        if (raw->counts_.emitters > 0) owner->emittersChanged_ = true;
        if (raw->destroyed_) owner->purgePending_ = true;  // destroyed while detached
        if (raw->counts_.unawake > 0) raw->AwakeSubtree();
    }
    return raw;
}

Node* Node::CreateChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

std::unique_ptr<Node> Node::Detach() {
    return DetachNode(true);
}

std::unique_ptr<Node> Node::DetachNode(bool rouse) {
    if (!parent_) return nullptr;
    // Out of the tree its dozing components would miss frames they were counted for.
    if (rouse && counts_.dozing > 0) RouseSubtree();
    TreeChanged();
    parent_->AddCounts(-counts_);
    auto& siblings = parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            std::unique_ptr<Node> self = std::move(*it);
            siblings.erase(it);
            parent_ = nullptr;
            return self;
        }
    }
    return nullptr;
}

void Node::SetParent(Node* newParent, bool keepWorldPosition) {
    if (newParent == parent_ || newParent == this) return;
    // Worked out only when kept: it walks up through every ancestor.
    Vec3 world = keepWorldPosition ? WorldPosition() : Vec3{};
    // Moved under a living, active parent of the same scene, its dozing components go on
    // having their frames, so they doze on; anywhere else they are roused first.
    const bool stillInFrames = counts_.dozing > 0 && newParent && !newParent->destroyed_ &&
                               newParent->ActiveInHierarchy() && newParent->scene() == scene();
    std::unique_ptr<Node> self = DetachNode(!stillInFrames);
    if (!self || !newParent) return;  // a root cannot be re-parented; a detached node is dropped
    newParent->AddChild(std::move(self));
    if (keepWorldPosition) SetWorldPosition(world);
}

std::unique_ptr<Node> Node::Clone() const {
    auto copy = std::make_unique<Node>(name_);
    copy->active_ = active_;
    copy->localPosition = localPosition;
    copy->localScale = localScale;
    copy->localEulerAngles = localEulerAngles;
    copy->sortingLayer = sortingLayer;
    copy->sortingOrder = sortingOrder;
    copy->clip = clip;
    if (sprite) copy->sprite = std::make_unique<SpriteRenderer>(*sprite);
    if (text) copy->text = std::make_unique<TextRenderer>(*text);
    if (image) copy->image = std::make_unique<ImageRenderer>(*image);
    if (particles) {
        copy->particles = std::make_unique<ParticleEmitter>(*particles);
        copy->counts_.emitters = 1;
    }
    if (collider) {
        copy->collider = std::make_unique<Collider2D>(*collider);
        copy->colliderCounted_ = true;
        copy->counts_.colliders = 1;
    }
    auto adopt = [&copy](std::unique_ptr<Component> dup) {
        dup->node_ = copy.get();
        dup->awake_ = dup->started_ = dup->destroyed_ = dup->uncounted_ = false;
        dup->dozing_ = false;
        copy->components_.push_back(std::move(dup));
        ++copy->counts_.updaters;
        ++copy->counts_.unawake;
    };
    // A node's few components are copied first, so that its list is given at once the room it
    // would have grown to.
    constexpr size_t kFew = 8;
    if (components_.size() <= kFew) {
        std::unique_ptr<Component> dups[kFew];
        size_t made = 0;
        for (const auto& component : components_)
            if (auto dup = component->Clone()) dups[made++] = std::move(dup);
        if (made > 0) copy->components_.reserve(std::bit_ceil(made));
        for (size_t i = 0; i < made; ++i)
            adopt(std::move(dups[i]));
    } else {
        for (const auto& component : components_)
            if (auto dup = component->Clone()) adopt(std::move(dup));
    }
    // The room a list grown one by one would have, so that what is added later finds the
    // same room as before.
    if (!children_.empty()) copy->children_.reserve(std::bit_ceil(children_.size()));
    for (const auto& child : children_) {
        auto dup = child->Clone();
        dup->parent_ = copy.get();
        copy->counts_ += dup->counts_;
        copy->children_.push_back(std::move(dup));
    }
    return copy;
}

void Node::Destroy() {
    if (destroyed_) return;
    if (counts_.dozing > 0) RouseSubtree();
    MarkListChanged();
    MarkDestroyed();
    MarkDestroyedBelow();
    // The scene only walks its tree for destroyed nodes in frames where something was destroyed,
    // and then only down the branches that hold one.
    if (Scene* owner = scene()) {
        owner->purgePending_ = true;
        // Destroyed nodes take no updates; their emitters run on until the purge.
        if (counts_.updaters > 0) owner->treeChanged_ = true;
    }
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    // Only an active subtree holds dozing components.
    if (!active && counts_.dozing > 0) RouseSubtree();
    active_ = active;
    // A subtree without updaters adds nothing to the list either way.
    if (counts_.updaters > 0) MarkListChanged();
    TreeChanged();
}

void Node::TreeChanged(bool updaters, bool emitters) const {
    if (!updaters && !emitters) return;
    if (Scene* owner = scene()) {
        if (updaters) owner->treeChanged_ = true;
        if (emitters) owner->emittersChanged_ = true;
    }
}

void Node::AddCounts(const Counts& change) {
    if (change.Empty()) return;
    const bool listed = change.updaters != 0;
    for (Node* n = this; n; n = n->parent_) {
        n->counts_ += change;
        n->listChanged_ = n->listChanged_ || listed;
    }
}

void Node::MarkListChanged() {
    // A marked node's ancestors are marked too, but for those left out of the list (inactive or
    // without updaters): they are marked themselves when that changes.
    for (Node* n = this; n && !n->listChanged_; n = n->parent_)
        n->listChanged_ = true;
}

void Node::MarkDestroyedBelow() {
    // A marked node's ancestors are all marked, so the walk up ends at the first marked one.
    for (Node* n = this; n && !n->destroyedBelow_; n = n->parent_)
        n->destroyedBelow_ = true;
}

void Node::Revive() {
    if (parent_ || ownerScene_) return;
    auto clear = [](auto& self, Node& node) -> void {
        node.destroyed_ = false;
        *node.life_ = 0;
        node.destroyedBelow_ = false;
        for (auto& child : node.children_)
            self(self, *child);
    };
    clear(clear, *this);
}

void Node::MarkDestroyed() {
    destroyed_ = true;
    *life_ = 1;
    listChanged_ = true;
    for (auto& child : children_)
        child->MarkDestroyed();
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

Vec3 Node::WorldScale() const {
    Vec3 s = localScale;
    for (const Node* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

float Node::WorldRotation() const {
    float r = localEulerAngles.z;
    for (const Node* p = parent_; p; p = p->parent_)
        r += p->localEulerAngles.z;
    return r;
}

void Node::Turning(Turn& cache, float angle, float& c, float& s) {
    uint32_t bits;
    std::memcpy(&bits, &angle, sizeof bits);
    if (bits != cache.angleBits) {
        cache.angleBits = bits;
        cache.cos = std::cos(angle);
        cache.sin = std::sin(angle);
    }
    c = cache.cos;
    s = cache.sin;
}

void Node::WorldScaleAndRotation(Vec3& scale, float& rotation) const {
    // The same sums and products, in the same order, as WorldScale and WorldRotation.
    Vec3 sc = localScale;
    float r = localEulerAngles.z;
    for (const Node* p = parent_; p; p = p->parent_) {
        sc = {sc.x * p->localScale.x, sc.y * p->localScale.y, sc.z * p->localScale.z};
        r += p->localEulerAngles.z;
    }
    scale = sc;
    rotation = r;
}

Node::Placement Node::WorldPlacement() const {
    Placement p;
    float rotation;
    WorldScaleAndRotation(p.scale, rotation);
    Turning(turn_, rotation * kDegToRad, p.cos, p.sin);
    p.origin = WorldPosition();
    return p;
}

Node::Placement Node::PlacementUnder(const Placement& parent) const {
    Placement p;
    float rotation;
    WorldScaleAndRotation(p.scale, rotation);
    Turning(turn_, rotation * kDegToRad, p.cos, p.sin);
    p.origin = parent.Apply(localPosition);  // WorldPosition, without walking up for it
    return p;
}

// TransformPoint and InverseTransformPoint are written out rather than built on the placement
// helpers: they are on the way of every world position, and the calls would cost.
Vec3 Node::TransformPoint(Vec3 local) const {
    Vec3 scale;
    float rotation, c, s;
    WorldScaleAndRotation(scale, rotation);
    Turning(turn_, rotation * kDegToRad, c, s);
    float x = local.x * scale.x, y = local.y * scale.y;
    Vec3 origin = WorldPosition();
    return {origin.x + c * x - s * y, origin.y + s * x + c * y, origin.z + local.z * scale.z};
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
    return InverseTransformPointAt(world, WorldPosition());
}

Vec3 Node::InverseTransformPointAt(Vec3 world, Vec3 worldPosition) const {
    Vec3 scale;
    float rotation, c, s;
    WorldScaleAndRotation(scale, rotation);
    Turning(inverseTurn_, -rotation * kDegToRad, c, s);
    Vec3 d = world - worldPosition;
    float x = c * d.x - s * d.y, y = s * d.x + c * d.y;
    auto safe = [](float v) { return std::fabs(v) < 1e-12f ? 1e-12f : v; };
    return {x / safe(scale.x), y / safe(scale.y), d.z / safe(scale.z)};
}

Vec3 Node::WorldPosition() const {
    // The parent's TransformPoint of the local position, which asks the grandparent for the
    // parent's world position, and so on up. Worked out here from the top down in one walk up,
    // each level with the very operations, in the same order, of that recursion.
    constexpr int kMaxChain = 16;
    if (!parent_) return localPosition;
    const Node* chain[kMaxChain];  // parent first, the root last
    int n = 0;
    for (const Node* p = parent_; p; p = p->parent_) {
        if (n == kMaxChain) return parent_->TransformPoint(localPosition);  // deep: recurse
        chain[n++] = p;
    }
    Vec3 origin = chain[n - 1]->localPosition;
    for (int k = n - 1; k >= 0; --k) {
        const Node* at = chain[k];
        Vec3 scale = at->localScale;
        float rotation = at->localEulerAngles.z;
        for (int j = k + 1; j < n; ++j) {
            const Vec3& up = chain[j]->localScale;
            scale = {scale.x * up.x, scale.y * up.y, scale.z * up.z};
            rotation += chain[j]->localEulerAngles.z;
        }
        float c, s;
        Turning(at->turn_, rotation * kDegToRad, c, s);
        const Vec3 local = k > 0 ? chain[k - 1]->localPosition : localPosition;
        float x = local.x * scale.x, y = local.y * scale.y;
        origin = {origin.x + c * x - s * y, origin.y + s * x + c * y, origin.z + local.z * scale.z};
    }
    return origin;
}

void Node::SetWorldPosition(Vec3 world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

SpriteRenderer& Node::AddSprite(std::string picture) {
    sprite = std::make_unique<SpriteRenderer>();
    sprite->picture = std::move(picture);
    return *sprite;
}

TextRenderer& Node::AddText(std::string value) {
    text = std::make_unique<TextRenderer>();
    text->text = std::move(value);
    return *text;
}

ImageRenderer& Node::AddImage(std::string picture) {
    image = std::make_unique<ImageRenderer>();
    image->picture = std::move(picture);
    return *image;
}

ParticleEmitter& Node::AddParticles() {
    if (!particles) AddCounts({.emitters = 1});
    particles = std::make_unique<ParticleEmitter>();
    TreeChanged(false, true);
    return *particles;
}

Collider2D& Node::AddCollider(Vec2 size, int layer) {
    if (!colliderCounted_) {
        colliderCounted_ = true;
        AddCounts({.colliders = 1});
    }
    collider = std::make_unique<Collider2D>();
    collider->size = size;
    collider->layer = layer;
    return *collider;
}

void Node::AttachComponent(std::unique_ptr<Component> component) {
    component->node_ = this;
    component->uncounted_ = false;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    const bool wakes = scene() && !raw->awake_;
    AddCounts({.updaters = 1, .unawake = raw->awake_ || wakes ? 0 : 1});
    TreeChanged(true, false);
    if (wakes) {
        raw->awake_ = true;
        raw->Awake();
    }
}

void Node::RouseSubtree() {
    // Index loops: a component roused may change its node's children or components.
    for (size_t i = 0; i < components_.size() && counts_.dozing > 0; ++i)
        if (components_[i]->dozing_) components_[i]->Rouse();
    for (size_t i = 0; i < children_.size() && counts_.dozing > 0; ++i)
        if (children_[i]->counts_.dozing > 0) children_[i]->RouseSubtree();
}

void Node::SortingChanged() {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->dozing_) components_[i]->Rouse();
}

void Node::AwakeSubtree() {
    // Index loops: an Awake may add components or children. Branches whose components are all
    // awake have nothing to call.
    if (counts_.unawake == 0) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->awake_) {
            c->awake_ = true;
            AddCounts({.unawake = -1});
            c->Awake();
        }
    }
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->AwakeSubtree();
}

Scene* Node::scene() const {
    const Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n->ownerScene_;
}

}  // namespace tb
