#pragma once
// Nodes of finished effects kept for the next ones, so that once the pool has grown a burst of
// effects makes no new nodes. A node handed back ends the way a destroyed one does (its tweens end
// quietly in this frame's update, its emitters stop) but leaves the tree at once and waits here
// instead of being freed; it comes out again as a new node would: appended to its new parent,
// active, untransformed, drawing only what it is given.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

namespace tb {
class Node;
class TweenManager;
}  // namespace tb

class EffectNodePool {
  public:
    // What a node draws: nothing, a sprite, or particles. A node keeps its kind in the pool.
    enum class Kind { Plain, Sprite, Particles };

    // Whether a node heads an effect (its parts hang under it) or is one of those parts. Each is
    // kept for its own role, so a head keeps the room its parts took.
    enum class Role { Head, Part };

    // A node named `name` of the given kind, appended to `parent`: a spare one whose last tweens
    // have all been swept away, else a new one. Its sprite or emitter is as a new one's.
    tb::Node* Take(tb::Node& parent, std::string_view name, Kind kind,
                   const tb::TweenManager& tweens, Role role = Role::Part);
    // Ends `node` and its subtree and keeps them. An emitter still emitting would have drawn
    // random numbers in this frame had it stayed in the tree until the frame's end, and
    // components are ended by the scene's removal, so such a subtree is only destroyed (false).
    bool Give(tb::Node& node);

    // Makes `count` spare nodes of the kind ahead of need, an emitter with room for `particles`,
    // a sprite with room for a picture name of `pictureLength` characters.
    void Reserve(Kind kind, Role role, int count, int particles = 0, int pictureLength = 0);

    int SpareCount() const;

    // The most children an effect node has (a cross streak: four beams of three, and a flash).
    static constexpr size_t kChildRoom = 16;
    void Clear();

  private:
    void Keep(std::unique_ptr<tb::Node> node, Role role);
    std::vector<std::unique_ptr<tb::Node>>& Spares(Kind kind, Role role) {
        return spare_[static_cast<size_t>(kind) * 2 + static_cast<size_t>(role)];
    }
    std::array<std::vector<std::unique_ptr<tb::Node>>, 6> spare_;
};
