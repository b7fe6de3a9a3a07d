#include "platform/scene.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

namespace tb {

Scene::Scene(std::string name, Engine& engine)
    : name_(std::move(name)), engine_(&engine), root_(std::make_unique<Node>(name_)) {
    root_->ownerScene_ = this;
}

Scene::~Scene() {
    End();
}

namespace {

constexpr size_t kNotListed = static_cast<size_t>(-1);
// Frames kept for the dozing components (room made once). When it is full, the frames every
// dozing one has had are dropped; if that frees less than half, they are all handed theirs.
constexpr size_t kJournalLength = 8192;

void EndComponents(Node& node) {
    for (const auto& c : node.components())
        c->OnDestroy();
    for (const auto& child : node.children())
        EndComponents(*child);
}

}  // namespace

// Appends the components of node's subtree that take part in a frame, in tree order: those of
// active, living nodes that have not started or have an Update. A child whose branch did not
// change since the last gathering is copied from where it sits in pass_ (its node's own entries
// begin at oldStart there, kNotListed when they are not in it) instead of being walked again.
void Scene::Gather(Node& node, size_t oldStart) {
    const size_t start = gathered_.size();
    int unstarted = 0;
    if (!node.active_ || node.destroyed_ || node.counts_.updaters == 0) {
        node.childrenInList_ = false;
    } else {
        for (const auto& c : node.components_) {
            if (c->started_ && c->noUpdate_) continue;
            gathered_.push_back(c.get());
            gatheredAsleep_.push_back(c->dozing_);
            unstarted += !c->started_;
        }
        const bool childrenThere = oldStart != kNotListed && node.childrenInList_;
        // Unchanged children that follow one another sat side by side in pass_ too: their
        // entries are copied as one run, when a changed child or the last one comes.
        size_t runFrom = 0, runLength = 0;
        auto copyRun = [&] {
            if (runLength == 0) return;
            const auto from = pass_.begin() + static_cast<long>(runFrom);
            gathered_.insert(gathered_.end(), from, from + static_cast<long>(runLength));
            const auto asleep = passAsleep_.begin() + static_cast<long>(runFrom);
            gatheredAsleep_.insert(gatheredAsleep_.end(), asleep,
                                   asleep + static_cast<long>(runLength));
            runLength = 0;
        };
        for (const auto& owned : node.children_) {
            Node& child = *owned;
            const size_t old =
                childrenThere && child.inList_ ? oldStart + child.listOffset_ : kNotListed;
            size_t at;
            if (old != kNotListed && !child.listChanged_) {
                if (runLength > 0 && runFrom + runLength != old) copyRun();
                if (runLength == 0) runFrom = old;
                at = gathered_.size() + runLength;
                runLength += child.listCount_;
            } else {
                copyRun();
                at = gathered_.size();
                Gather(child, old);
                child.listCount_ = static_cast<uint32_t>(gathered_.size() - at);
            }
            unstarted += child.listUnstarted_;
            child.listOffset_ = static_cast<uint32_t>(at - start);
            child.inList_ = true;
        }
        copyRun();
        node.childrenInList_ = true;
    }
    node.listUnstarted_ = unstarted;
    node.listChanged_ = false;
}

void Scene::UpdateComponents(float dt) {
    if (treeChanged_) {
        treeChanged_ = false;
        gathered_.clear();
        gatheredAsleep_.clear();
        // The root's entries begin the list.
        Gather(*root_, 0);
        pass_.swap(gathered_);
        passAsleep_.swap(gatheredAsleep_);
        unstarted_ = root_->listUnstarted_;
        awakeStale_ = true;
    }
    if (journal_.size() >= kJournalLength) TrimJournal();
    if (journal_.capacity() < kJournalLength) journal_.reserve(kJournalLength);
    ++passes_;
    journal_.push_back(dt);
    passRunning_ = true;
    passAt_ = kBeforeAll;
    // Components added during the pass wait for the next frame: only those gathered take part.
    const size_t count = pass_.size();
    // Start runs for every component first, so that an Update never sees a neighbour that has
    // not started yet within the same frame. Once all of the list have started (most frames)
    // there is nothing to look for.
    for (size_t i = 0; i < count && unstarted_ > 0; ++i) {
        Component* c = pass_[i];
        if (c->started_ || !c->enabled || !c->awake_ || c->node().IsDestroyed()) continue;
        c->started_ = true;
        --unstarted_;
        // Every node above it has it among its entries.
        for (Node* n = c->node_; n; n = n->parent_)
            --n->listUnstarted_;
        c->Start();
    }
    bool dropped = false;
    auto call = [&](size_t i) {
        if (passAsleep_[i]) return;
        Component* c = pass_[i];
        if (!c->started_ || !c->enabled) return;
        // While nothing changed since the gathering, every gathered node is active and alive.
        if (treeChanged_ && (c->node().IsDestroyed() || !c->node().ActiveInHierarchy())) return;
        passAt_ = i;
        c->Update(dt);
        if (c->noUpdate_ && !c->uncounted_) {
            c->uncounted_ = true;
            c->node().AddCounts({.updaters = -1});
            dropped = true;
        }
    };
    if (awakeStale_) {
        awakeStale_ = false;
        passAwake_.clear();
        for (size_t i = 0; i < count; ++i)
            if (!passAsleep_[i]) passAwake_.push_back(static_cast<uint32_t>(i));
    }
    rousedAhead_ = false;
    for (size_t k = 0; k < passAwake_.size(); ++k) {
        const size_t i = passAwake_[k];
        call(i);
        if (rousedAhead_) {
            for (size_t j = i + 1; j < count; ++j)
                call(j);
            break;
        }
    }
    passRunning_ = false;
    // Those found without an Update leave the list at the next gathering, which walks only
    // their branches; the others keep their order.
    if (dropped) treeChanged_ = true;
}

size_t Scene::SlotOf(const Component& component) const {
    const auto found = std::find(pass_.begin(), pass_.end(), &component);
    return found == pass_.end() ? kBeforeAll : static_cast<size_t>(found - pass_.begin());
}

void Scene::GiveBackFrames(Component& component, uint64_t through) {
    // Every dozing component was given its frames when the journal last started afresh.
    const uint64_t from = std::max(component.dozedThrough_ + 1, journalFirst_);
    component.dozedThrough_ = through;
    if (through < from) return;
    component.Slept(journal_.data() + (from - journalFirst_),
                    static_cast<size_t>(through - from + 1));
}

void Scene::TrimJournal() {
    // Between passes. The last pass every dozing component has had the time of:
    uint64_t oldest = passes_;
    for (size_t i = 0; i < pass_.size(); ++i)
        if (passAsleep_[i]) oldest = std::min(oldest, pass_[i]->dozedThrough_);
    if (passes_ - oldest > kJournalLength / 2) {
        for (size_t i = 0; i < pass_.size(); ++i)
            if (passAsleep_[i]) GiveBackFrames(*pass_[i], passes_);
        oldest = passes_;
    }
    const size_t dropped = static_cast<size_t>(oldest + 1 - journalFirst_);
    journal_.erase(journal_.begin(), journal_.begin() + static_cast<long>(dropped));
    journalFirst_ = oldest + 1;
}

void Component::Doze() {
    // Only from its own Update during its scene's pass: that is where its place is known.
    if (dozing_ || !node_) return;
    Scene* scene = node_->scene();
    if (!scene || !scene->passRunning_ || scene->passAt_ >= scene->pass_.size() ||
        scene->pass_[scene->passAt_] != this)
        return;
    dozing_ = true;
    dozedThrough_ = scene->passes_;
    scene->passAsleep_[scene->passAt_] = 1;
    scene->awakeStale_ = true;
    node_->AddCounts({.dozing = 1});
}

void Component::Wake(bool replay) {
    dozing_ = false;
    node_->AddCounts({.dozing = -1});
    Scene* scene = node_->scene();
    if (!scene) return;
    const size_t slot = scene->SlotOf(*this);
    uint64_t through = scene->passes_;
    if (slot != Scene::kBeforeAll) {
        scene->passAsleep_[slot] = 0;
        scene->awakeStale_ = true;
        // Roused during a pass before its turn: the pass calls it with this frame's length.
        if (scene->passRunning_ && (scene->passAt_ == Scene::kBeforeAll || slot > scene->passAt_)) {
            through = scene->passes_ - 1;
            scene->rousedAhead_ = true;
        }
    }
    if (replay)
        scene->GiveBackFrames(*this, through);
    else
        dozedThrough_ = through;
}

namespace {

void CollectEmitters(Node& node, std::vector<Node*>& out) {
    if (!node.activeSelf() || !node.HasEmitters()) return;
    if (node.particles) out.push_back(&node);
    for (const auto& child : node.children())
        CollectEmitters(*child, out);
}

}  // namespace

// Goes only down the branches marked as holding a destroyed node: the others have none. A node
// destroyed by an OnDestroy here marks its branch again, so what the walk has passed waits for
// the next purge and what lies ahead is removed now.
void Scene::PurgeNode(Node& node) {
    node.destroyedBelow_ = false;
    auto& children = node.children_;
    for (size_t i = 0; i < children.size();) {
        if (children[i]->IsDestroyed()) {
            std::unique_ptr<Node> gone = std::move(children[i]);
            children.erase(children.begin() + static_cast<long>(i));
            node.AddCounts(-gone->counts_);
            if (gone->counts_.emitters > 0)
                if (Scene* owner = node.scene()) owner->emittersChanged_ = true;
            EndComponents(*gone);
        } else {
            if (children[i]->destroyedBelow_) PurgeNode(*children[i]);
            ++i;
        }
    }
}

void Scene::UpdateParticles(float dt) {
    if (emittersChanged_) {
        emittersChanged_ = false;
        emitters_.clear();
        CollectEmitters(*root_, emitters_);
    }
    Random& random = engine_->random();
    for (Node* node : emitters_) {
        ParticleEmitter& emitter = *node->particles;
        // One without live particles that does not emit has nothing to do this frame.
        if (emitter.MayHaveWork()) emitter.Update(dt, random);
    }
}

void Scene::PurgeDestroyed() {
    if (!purgePending_) return;
    purgePending_ = false;
    PurgeNode(*root_);
}

void Scene::End() {
    if (ended_) return;
    ended_ = true;
    EndComponents(*root_);
}

namespace {

void CollectDraw(const Node& node, std::vector<DrawCommand>& out,
                 const std::optional<ClipRect>& inherited) {
    if (!node.activeSelf() || node.IsDestroyed()) return;
    std::optional<ClipRect> clip = inherited;
    if (node.clip) clip = clip ? clip->Intersect(*node.clip) : *node.clip;
    // A subtree clipped to nothing is not drawn at all.
    if (clip && clip->Empty()) return;
    bool any = (node.sprite && node.sprite->visible) || (node.text && node.text->visible) ||
               (node.image && node.image->visible) || (node.particles && node.particles->visible);
    if (any) {
        DrawCommand base;
        base.node = &node;
        Vec3 p = node.WorldPosition();
        Vec3 s = node.WorldScale();
        // Turning about x or y foreshortens the picture (a card flip in 2D).
        float fx = std::cos(node.localEulerAngles.y * kDegToRad);
        float fy = std::cos(node.localEulerAngles.x * kDegToRad);
        base.position = {p.x, p.y};
        base.scale = {s.x * fx, s.y * fy};
        base.rotation = node.WorldRotation();
        base.layer = node.sortingLayer;
        base.order = node.sortingOrder;
        base.clip = clip;
        if (node.sprite && node.sprite->visible && node.sprite->color.a > 0) {
            DrawCommand c = base;
            c.kind = DrawKind::Sprite;
            c.sprite = node.sprite.get();
            out.push_back(c);
        }
        if (node.image && node.image->visible && node.image->color.a > 0) {
            DrawCommand c = base;
            c.kind = DrawKind::Image;
            c.image = node.image.get();
            out.push_back(c);
        }
        if (node.particles && node.particles->visible && node.particles->AliveCount() > 0) {
            DrawCommand c = base;
            c.kind = DrawKind::Particles;
            c.particles = node.particles.get();
            out.push_back(c);
        }
        if (node.text && node.text->visible && node.text->color.a > 0 && !node.text->text.empty()) {
            DrawCommand c = base;
            c.kind = DrawKind::Text;
            c.text = node.text.get();
            out.push_back(c);
        }
    }
    for (const auto& child : node.children())
        CollectDraw(*child, out, clip);
}

}  // namespace

void Scene::CollectDrawCommands(std::vector<DrawCommand>& out) const {
    size_t first = out.size();
    CollectDraw(*root_, out, std::nullopt);
    std::stable_sort(out.begin() + static_cast<long>(first), out.end(),
                     [](const DrawCommand& a, const DrawCommand& b) {
                         if (a.layer != b.layer) return a.layer < b.layer;
                         return a.order < b.order;
                     });
}

// --- SceneManager -----------------------------------------------------------------------

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>("Persistent", engine)) {}

SceneManager::~SceneManager() {
    active_.reset();
    persistent_.reset();
}

void SceneManager::Register(std::string name, SceneBuilder builder) {
    for (auto& entry : builders_) {
        if (entry.first == name) {
            entry.second = std::move(builder);
            return;
        }
    }
    builders_.emplace_back(std::move(name), std::move(builder));
}

bool SceneManager::Has(std::string_view name) const {
    return BuildIndex(name) >= 0;
}

int SceneManager::BuildIndex(std::string_view name) const {
    for (size_t i = 0; i < builders_.size(); ++i)
        if (builders_[i].first == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!Has(name)) {
        log::error(std::string("Scene not found: ") + std::string(name));
        return false;
    }
    if (!active_) {
        Open(std::string(name));
        return true;
    }
    pending_ = std::string(name);
    return true;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    if (!Has(name)) {
        log::error(std::string("Scene not found: ") + std::string(name));
        return nullptr;
    }
    load_ = std::make_shared<SceneLoad>();
    load_->sceneName = std::string(name);
    return load_;
}

void SceneManager::EndOfFrame() {
    if (load_ && pending_.empty()) {
        // A background load takes a few frames to reach 0.9, then waits for activation.
        load_->progress = std::min(0.9f, load_->progress + 0.3f);
        if (load_->progress >= 0.9f && load_->allowSceneActivation) {
            std::shared_ptr<SceneLoad> done = std::move(load_);
            Open(done->sceneName);
            done->progress = 1.f;
            done->isDone = true;
            return;
        }
    }
    if (!pending_.empty()) {
        std::string name = std::move(pending_);
        pending_.clear();
        load_.reset();
        Open(name);
    }
}

void SceneManager::Open(const std::string& name) {
    int index = BuildIndex(name);
    if (index < 0) return;
    if (active_) {
        active_->End();
        active_.reset();
    }
    active_ = std::make_unique<Scene>(name, engine_);
    builders_[static_cast<size_t>(index)].second(*active_);
}

}  // namespace tb
