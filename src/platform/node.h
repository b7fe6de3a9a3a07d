#pragma once
// The scene tree. A node owns its children and its components; destroying a node destroys its
// whole subtree at the end of the frame. Copying a template node (Clone) makes a deep copy.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/block_shelf.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/renderables.h"

namespace tb {

class Engine;
class Node;
class Scene;

// Behaviour attached to a node. The hooks run on the main thread:
//   Awake     once, when the component is in a live scene (added to a node of the scene, or its
//             node attached to the scene);
//   Start     once, before the first Update;
//   Update    once per frame while the node is active and the component enabled;
//   OnDestroy once, when its node is destroyed or its scene ends.
class Component {
  public:
    virtual ~Component() = default;
    TB_KEPT_BLOCKS
    virtual void Awake() {}
    virtual void Start() {}
    // A component that does not override Update is dropped from the scene's per-frame list
    // after its first one.
    virtual void Update(float /*dt*/) { noUpdate_ = true; }
    virtual void OnDestroy() {}
    // Components that can be copied along with a template node return a copy here.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // The frames a dozing component let pass, in order, given back when it is roused: it
    // applies them as the Updates it would have had.
    virtual void Slept(const float* /*dts*/, size_t /*count*/) {}

    Node& node() const { return *node_; }
    // The engine of the node's scene. Only valid once the component is awake.
    Engine& engine() const;
    bool IsAwake() const { return awake_; }
    bool IsStarted() const { return started_; }
    // False once its first Update showed that it has none of its own.
    bool TakesUpdates() const { return !noUpdate_; }
    bool Dozing() const { return dozing_; }

    bool enabled = true;

  protected:
    // Called from its own Update by a component for which nothing will happen in the frames to
    // come but the passing of time: its scene stops calling it, keeps the lengths of the frames
    // it lets pass, and hands them back through Slept when it is roused. It stays in its place
    // in the frame's list, so that roused during a frame it still has that frame's Update if
    // its turn has not come. Its node's activity, parent, destruction or drawing order
    // changing rouses it first; anything else that could change what its frames do (its own
    // functions and fields) must call Rouse. Not while disabled: a component disabled while
    // dozing is still handed its frames.
    // Without replay the frames are dropped: for a component about to forget what they would
    // have changed.
    void Doze();
    void Rouse(bool replay = true) {
        if (dozing_) Wake(replay);
    }

  private:
    void Wake(bool replay);
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool awake_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool noUpdate_ = false;
    bool uncounted_ = false;  // no longer counted among its node's updaters
    bool dozing_ = false;
    uint64_t dozedThrough_ = 0;  // the last of its scene's passes it has had the time of
};

// A node's place in the drawing order (its layer or its order within the layer): a number
// that tells its node when it changes, for the components that copy it onto pictures of their
// own and doze meanwhile.
class SortKey {
  public:
    explicit SortKey(Node* owner) : owner_(owner) {}
    SortKey(const SortKey&) = delete;
    SortKey& operator=(const SortKey& other) { return *this = other.value_; }
    inline SortKey& operator=(int value);
    SortKey& operator+=(int change) { return *this = value_ + change; }
    SortKey& operator-=(int change) { return *this = value_ - change; }
    operator int() const { return value_; }

  private:
    int value_ = 0;
    Node* owner_;
};

// Helper base for components that are plain copyable data and behaviour.
template <class Derived>
class CloneableComponent : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

class Node {
  public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    TB_KEPT_BLOCKS

    // --- identity and tree -------------------------------------------------------------
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Node* parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t index) const;  // nullptr when out of range
    int SiblingIndex() const;
    // First direct child with that name, or a path "a/b/c" of names.
    Node* Find(std::string_view path) const;

    // Takes ownership and appends; the child's local transform is kept. Returns the child.
    Node* AddChild(std::unique_ptr<Node> child);
    Node* CreateChild(std::string name);
    // Room for `count` children, so that appending that many allocates nothing.
    void ReserveChildren(size_t count) { children_.reserve(count); }
    // Removes this node from its parent and hands it over (nullptr for a root).
    std::unique_ptr<Node> Detach();
    // Moves this node under another parent; keepWorldPosition keeps it where it is on screen.
    void SetParent(Node* newParent, bool keepWorldPosition = false);

    // Deep copy of this node and its subtree: transform, renderables, collider, the components
    // that can be copied, and the children. The copy is detached.
    std::unique_ptr<Node> Clone() const;

    // Marks this node and its subtree for destruction; its scene removes it at the end of the
    // frame. A node outside any scene is only marked: whoever owns it drops it.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }
    // Clears the destroyed mark of a node taken out of its tree before its scene removed it, and
    // of its subtree, so that a pool can hand it out again as a new node. Only a detached node.
    void Revive();
    // Expires when the node is gone; tweens and timers hold it to end quietly with their target.
    std::weak_ptr<const void> LifeToken() const { return life_; }

    // --- activity ----------------------------------------------------------------------
    bool activeSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // --- transform (2D board with 3D vectors; z is depth only, not drawn) --------------
    Vec3 localPosition;
    Vec3 localScale = Vec3::One();
    Vec3 localEulerAngles;  // degrees; z turns in the plane, x and y foreshorten (flip effects)

    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 world);
    Vec3 WorldScale() const;
    float WorldRotation() const;  // degrees about z
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    // The same with this node's world position already known.
    Vec3 InverseTransformPointAt(Vec3 world, Vec3 worldPosition) const;

    // What TransformPoint applies, for walks that place many nodes under one parent: each
    // node's placement follows from its parent's, with the very same results as TransformPoint.
    struct Placement {
        Vec3 scale;
        float cos = 1, sin = 0;
        Vec3 origin;
        Vec3 Apply(Vec3 local) const {
            float x = local.x * scale.x, y = local.y * scale.y;
            return {origin.x + cos * x - sin * y, origin.y + sin * x + cos * y,
                    origin.z + local.z * scale.z};
        }
    };
    Placement WorldPlacement() const;
    // WorldPlacement, given the parent's.
    Placement PlacementUnder(const Placement& parent) const;

    // --- drawing ----------------------------------------------------------------------
    SortKey sortingLayer{this};
    SortKey sortingOrder{this};
    // When set, this node and its subtree are drawn only inside it (in world units); a child's
    // own clip narrows its parent's.
    std::optional<ClipRect> clip;
    std::unique_ptr<SpriteRenderer> sprite;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<ImageRenderer> image;
    std::unique_ptr<ParticleEmitter> particles;
    std::unique_ptr<Collider2D> collider;

    SpriteRenderer& AddSprite(std::string picture);
    TextRenderer& AddText(std::string text);
    ImageRenderer& AddImage(std::string picture);
    ParticleEmitter& AddParticles();
    Collider2D& AddCollider(Vec2 size, int layer);

    // --- components -------------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = made.get();
        AttachComponent(std::move(made));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (T* own = GetComponent<T>()) return own;
        for (const auto& child : children_)
            if (T* found = child->GetComponentInChildren<T>()) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Whether this subtree holds components that have not started or have an Update, particle
    // emitters, and nodes given a collider (by AddCollider or as a clone of one; a node keeps
    // counting after its collider is disabled or dropped, so a touch never misses one).
    bool HasUpdaters() const { return counts_.updaters > 0; }
    bool HasEmitters() const { return counts_.emitters > 0; }
    bool HasColliders() const { return counts_.colliders > 0; }
    // Whether nodes under this one (not counting itself) were given a collider.
    bool HasCollidersBelow() const { return counts_.colliders > (colliderCounted_ ? 1 : 0); }

    // The scene this node belongs to (through its root), or nullptr.
    Scene* scene() const;
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }

  private:
    friend class Scene;
    friend class TweenManager;
    friend class Component;
    friend class SortKey;
    // What a subtree holds, kept on every node for its whole subtree so that walks of the tree
    // skip the branches with nothing for them.
    struct Counts {
        int updaters = 0;   // components that have not started or have an Update
        int emitters = 0;   // particle emitters
        int colliders = 0;  // nodes given a collider
        int unawake = 0;    // components whose Awake has not run
        int dozing = 0;     // components dozing (still counted among the updaters)
        Counts operator-() const { return {-updaters, -emitters, -colliders, -unawake, -dozing}; }
        Counts& operator+=(const Counts& o) {
            updaters += o.updaters;
            emitters += o.emitters;
            colliders += o.colliders;
            unawake += o.unawake;
            dozing += o.dozing;
            return *this;
        }
        bool Empty() const { return !updaters && !emitters && !colliders && !unawake && !dozing; }
    };

    void AttachComponent(std::unique_ptr<Component> component);
    // Rouses the dozing components of this subtree, before a change that could end their
    // frames (deactivation, destruction, leaving the scene).
    void RouseSubtree();
    void SortingChanged();
    // Takes this node out of its parent; rouses its dozing components when asked.
    std::unique_ptr<Node> DetachNode(bool rouse);
    void AwakeSubtree();
    void MarkDestroyed();
    // Marks this node and its ancestors as holding a destroyed node the scene has yet to remove.
    void MarkDestroyedBelow();
    // Marks this node and its ancestors as changed since the scene last gathered its list.
    void MarkListChanged();
    // Tells this node's scene that what its per-frame lists hold may have changed: the
    // components (`updaters`) or the particle emitters (`emitters`) under this node.
    void TreeChanged(bool updaters, bool emitters) const;
    void TreeChanged() const { TreeChanged(counts_.updaters > 0, counts_.emitters > 0); }
    // Adds to the counts of this node and every ancestor.
    void AddCounts(const Counts& change);

    // What the walks of the tree read of every node they pass comes first and together, so that
    // passing a node costs as few memory lines as can be.
    bool active_ = true;
    bool destroyed_ = false;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // In this subtree. The scene skips subtrees without updaters or emitters when it gathers
    // its per-frame lists, and changes to such subtrees leave the lists as they are; hit tests
    // skip those without colliders, and attaching skips those with every component awake.
    Counts counts_;
    bool colliderCounted_ = false;  // this node's own collider is in counts_
    // This node or one under it was destroyed and may still be in the tree: the scene's purge
    // looks only down such branches.
    bool destroyedBelow_ = false;
    // Where this subtree's components sit in its scene's per-frame list, so that gathering the
    // list again copies the branches that did not change in one piece instead of walking them.
    // listChanged_: something in the subtree changed what it adds to the list since it was last
    // gathered (marked up to the root, or up to the first node that is itself left out).
    // inList_: listOffset_ (from its parent's first entry) and listCount_ hold for the parent it
    // has now. childrenInList_: its children were gathered with it the last time.
    // listUnstarted_: how many of its entries have not started.
    bool listChanged_ = true;
    bool inList_ = false;
    bool childrenInList_ = false;
    uint32_t listOffset_ = 0;
    uint32_t listCount_ = 0;
    int listUnstarted_ = 0;
    std::string name_;
    // Owned by the node alone, so that its weak copies expire with it. Holds 1 while the node is
    // marked destroyed, 0 otherwise: a holder that can read it learns both at once.
    std::shared_ptr<int> life_;
    Scene* ownerScene_ = nullptr;  // set on a scene's root only
    // Tween slots that name this node as target or owner and are not yet released: when there
    // are none, cancelling its tweens has nothing to look for.
    int tweenSlots_ = 0;
    // The first of this node's tween slots in the list that links them (the manager's slot
    // index, or none), and the manager whose list it is: cancelling a node's tweens walks only
    // its own slots.
    uint32_t tweenFirst_ = UINT32_MAX;
    const void* tweenListOwner_ = nullptr;
    // The cosine and sine of the last world angle (radians) this node placed points with, one
    // for each way, so that placing again under an unchanged rotation skips working them out.
    // Keyed by the angle's bits: the cached values are exactly what cos and sin give for it.
    struct Turn {
        uint32_t angleBits = 0;  // +0, whose cosine is 1 and sine +0
        float cos = 1, sin = 0;
    };
    mutable Turn turn_, inverseTurn_;
    // Cosine and sine of `angle`, from `cache` when it holds that angle.
    static void Turning(Turn& cache, float angle, float& c, float& s);
    // World scale and world rotation (degrees about z) in one walk up the parents.
    void WorldScaleAndRotation(Vec3& scale, float& rotation) const;
};

inline SortKey& SortKey::operator=(int value) {
    if (value != value_) {
        value_ = value;
        if (owner_->counts_.dozing > 0) owner_->SortingChanged();
    }
    return *this;
}

}  // namespace tb
