#include "effects/effect_node_pool.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/node.h"
#include "platform/tween.h"

namespace {

// Whether the subtree has an emitter that spawns on its own: the particle pass would run it (and
// draw from the generator) until the frame's end, even destroyed.
bool Emits(const tb::Node& node) {
    if (node.particles && node.particles->emitting && node.particles->ratePerSecond > 0)
        return true;
    for (const auto& child : node.children())
        if (Emits(*child)) return true;
    return false;
}

// Whether the subtree holds components: their end (OnDestroy) belongs to the scene's removal.
bool HasComponents(const tb::Node& node) {
    if (!node.components().empty()) return true;
    for (const auto& child : node.children())
        if (HasComponents(*child)) return true;
    return false;
}

}  // namespace

tb::Node* EffectNodePool::Take(tb::Node& parent, std::string_view name, Kind kind,
                               const tb::TweenManager& tweens, Role role) {
    auto& spare = Spares(kind, role);
    // From the most recently kept; one of the same name keeps its name without a new string.
    size_t pick = spare.size();
    for (size_t i = spare.size(); i-- > 0;) {
        if (tweens.IsTweening(*spare[i])) continue;  // its tweens end in this frame's update
        if (pick == spare.size()) pick = i;
        if (spare[i]->name() == name) {
            pick = i;
            break;
        }
    }
    if (pick == spare.size()) {
        tb::Node* made = parent.CreateChild(std::string(name));
        if (role == Role::Head) made->ReserveChildren(kChildRoom);
        if (kind == Kind::Sprite) made->AddSprite({});
        if (kind == Kind::Particles) made->AddParticles();
        return made;
    }
    std::unique_ptr<tb::Node> node = std::move(spare[pick]);
    spare.erase(spare.begin() + static_cast<long>(pick));
    node->Revive();
    if (node->name() != name) node->SetName(std::string(name));
    return parent.AddChild(std::move(node));
}

bool EffectNodePool::Give(tb::Node& node) {
    if (node.IsDestroyed()) return true;
    const bool keep = !Emits(node) && !HasComponents(node);
    node.Destroy();
    if (!keep || !node.parent()) return false;
    Keep(node.Detach(), Role::Head);
    return true;
}

void EffectNodePool::Keep(std::unique_ptr<tb::Node> node, Role role) {
    if (!node) return;
    while (node->ChildCount() > 0)
        Keep(node->Child(node->ChildCount() - 1)->Detach(), Role::Part);
    // Only the kinds effects are made of come back; anything else is simply freed.
    if (!node->components().empty() || node->text || node->image || node->collider ||
        (node->sprite && node->particles))
        return;
    node->SetActive(true);
    node->localPosition = {};
    node->localScale = tb::Vec3::One();
    node->localEulerAngles = {};
    node->sortingLayer = 0;
    node->sortingOrder = 0;
    node->clip.reset();
    Kind kind = Kind::Plain;
    if (node->sprite) {
        // The picture's name keeps its room, so a long one given next needs no new room.
        std::string picture = std::move(node->sprite->picture);
        picture.clear();
        *node->sprite = tb::SpriteRenderer{};
        node->sprite->picture = std::move(picture);
        kind = Kind::Sprite;
    } else if (node->particles) {
        // The particles' storage stays, so the next bursts need no new room.
        std::vector<tb::Particle> room = std::move(node->particles->particles);
        room.clear();
        *node->particles = tb::ParticleEmitter{};
        node->particles->particles = std::move(room);
        kind = Kind::Particles;
    }
    Spares(kind, role).push_back(std::move(node));
}

void EffectNodePool::Reserve(Kind kind, Role role, int count, int particles, int pictureLength) {
    auto& spare = Spares(kind, role);
    // The list has room for as many again: effects copied from the scene's own templates come
    // back here too.
    spare.reserve(spare.size() + 2 * static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<tb::Node>(std::string());
        if (role == Role::Head) node->ReserveChildren(kChildRoom);
        if (kind == Kind::Sprite)
            node->AddSprite({}).picture.reserve(static_cast<size_t>(pictureLength));
        if (kind == Kind::Particles)
            node->AddParticles().particles.reserve(static_cast<size_t>(std::max(particles, 0)));
        spare.push_back(std::move(node));
    }
}

int EffectNodePool::SpareCount() const {
    size_t count = 0;
    for (const auto& spare : spare_)
        count += spare.size();
    return static_cast<int>(count);
}

void EffectNodePool::Clear() {
    for (auto& spare : spare_)
        spare.clear();
}
