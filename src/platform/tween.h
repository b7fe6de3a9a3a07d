#pragma once
// Tweens: a node's position, scale, rotation or alpha (or a plain number) moving from where it is
// to a target over a time in seconds on the virtual clock, eased, optionally delayed, looped or
// played back and forth, with a callback at the end.
//
// Timing: the engine calls Update(dt) once per frame. A tween created before an Update starts
// advancing in that Update; one created while Update runs (from a callback) starts in the next.
// A tween of D seconds lands exactly on its end value, and completes, in the first frame where
// the time it has run reaches D - kTimeEpsilon, so that frame steps that should add up to D (nine
// frames of 1/60 s for 0.15 s) do so despite float rounding. Time left over when a loop play ends
// carries into the next play, so looping tweens do not drift.
//
// Tweens live in a pooled slot array: once the pool has grown to the number of live tweens,
// creating and running tweens allocates nothing except what a callback's own captures need.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/ease.h"
#include "platform/math.h"
#include "platform/small_function.h"

namespace tb {

class Node;
class TweenManager;

// Identifies one tween for its whole life; never reused. 0 means none.
using TweenId = uint64_t;

enum class LoopType : uint8_t {
    Restart,   // every play runs from the start value to the end value
    PingPong,  // plays alternate: there, back, there, ...
};

// A small handle returned by the tween makers, to configure the tween right after making it:
//   tweens.MoveLocal(piece, {0, 0, 0}, 0.19f).SetEase(Ease::OutSine).OnComplete([&] { ... });
// Every setter is a no-op once the tween has ended (or for an empty handle).
class Tween {
  public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // Waits this long before starting; the start values are read when the delay is over.
    Tween& SetDelay(float seconds);
    // `count` plays in all (-1: for ever). With PingPong a there-and-back counts as two plays, so
    // an even count ends where the tween started. Counts of 0 or below -1 mean a single play.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Called once, after the last play. Not called when the tween is cancelled or its target dies.
    Tween& OnComplete(SmallFunction<void()> fn);
    // Called each frame after the tween has been applied, with the eased progress of the current
    // play (0..1, beyond it for overshooting eases); for Value tweens, with the current value.
    Tween& OnUpdate(std::function<void(float)> fn);
    // Start value to use instead of the target's value at the start: a position for the moves, a
    // scale, euler angles, an alpha in x for Fade (all renderables), the number in x for Value.
    // Paths ignore it. Only effective before the tween has started.
    Tween& SetFrom(Vec3 from);

    TweenId id() const { return id_; }
    bool IsAlive() const;

  private:
    friend class TweenManager;
    Tween(TweenManager* manager, TweenId id) : manager_(manager), id_(id) {}
    TweenManager* manager_ = nullptr;
    TweenId id_ = 0;
};

class TweenManager {
  public:
    // Tolerance on time comparisons (seconds), absorbing float rounding of summed frame steps.
    static constexpr float kTimeEpsilon = 1e-5f;
    // The ease of a tween that sets none.
    static constexpr Ease kDefaultEase = Ease::OutQuad;
    // Most points a spline path can pass through.
    static constexpr int kMaxPathPoints = 8;

    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Grows the pool to hold at least `count` live tweens without allocating later.
    void Reserve(int count);

    // World position to `worldTarget`.
    Tween Move(Node& node, Vec3 worldTarget, float seconds);
    // Local position (under the parent) to `localTarget`.
    Tween MoveLocal(Node& node, Vec3 localTarget, float seconds);
    // World position along a smooth curve from a through b to c (see MoveSpline).
    Tween MovePath(Node& node, Vec3 a, Vec3 b, Vec3 c, float seconds);
    // World position along a centripetal Catmull-Rom curve through every point in order (the two
    // ends extended by mirroring their neighbour). The curve is walked by distance, so a Linear
    // tween moves at constant speed; overshooting eases are clamped at the two ends. Repeated
    // consecutive points count once. Up to kMaxPathPoints points; more make no tween (id 0).
    Tween MoveSpline(Node& node, std::span<const Vec3> points, float seconds);
    Tween MoveSpline(Node& node, std::initializer_list<Vec3> points, float seconds) {
        return MoveSpline(node, std::span<const Vec3>(points.begin(), points.size()), seconds);
    }
    // World position to `worldTarget` at a speed: the duration is the distance at the start
    // divided by the speed. A speed of 0 or below makes no tween (id 0).
    Tween MoveAtSpeed(Node& node, Vec3 worldTarget, float unitsPerSecond);
    // Local scale to `target`.
    Tween Scale(Node& node, Vec3 target, float seconds);
    // Local euler angles (degrees) to `eulerTarget`, each angle taken literally: going from 0 to
    // -1080 turns three times.
    Tween Rotate(Node& node, Vec3 eulerTarget, float seconds);
    // Adds `degrees` about `axis` to the local euler angles: about z it turns in the plane, about
    // x or y it foreshortens. The axis is normalised and shares the turn among the three angles,
    // which is exact for the principal axes.
    Tween RotateAround(Node& node, Vec3 axis, float degrees, float seconds);
    // Alpha of the node's sprite, text and image colour, whichever it has, to `alpha`.
    Tween Fade(Node& node, float alpha, float seconds);
    // A number from `from` to `to`, handed to `onUpdate` each frame (counters, meters). With an
    // owner, the tween ends quietly when the owner is gone and CancelTarget(owner) cancels it.
    Tween Value(float from, float to, float seconds, std::function<void(float)> onUpdate,
                const Node* owner = nullptr);
    // Does nothing for `seconds`: a delayed call through OnComplete that can be cancelled with the
    // node's other tweens.
    Tween Delay(float seconds, const Node* owner = nullptr);

    // Ends a tween without its completion callback. False when it is not alive.
    bool Cancel(TweenId id);
    // Jumps a tween to its final value (the end of its last play; the end value for endless
    // loops) and calls its completion callback. False when it is not alive or its target is gone.
    bool Complete(TweenId id);
    // Cancels every tween of the node (target or owner); returns how many.
    int CancelTarget(const Node& node);
    bool IsTweening(const Node& node) const;
    bool IsAlive(TweenId id) const;
    int LiveCount() const { return liveCount_; }
    // Cancels everything.
    void Clear();

    void Update(float dt);

  private:
    friend class Tween;
    struct Slot;
    struct Calls;
    struct Chunk;
    struct Path;
    enum class Kind : uint8_t;

    static constexpr int kChunkBits = 6;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    Slot& SlotAt(uint32_t index) const;
    Calls& CallsAt(uint32_t index) const;
    Slot* Find(TweenId id) const;
    Tween Make(Kind kind, Node* target, float seconds);
    void Grow();
    void Step(Slot& slot, uint32_t index, float dt);
    void Begin(Slot& slot, uint32_t index);
    void Apply(Slot& slot, uint32_t index, float eased);
    bool Report(Slot& slot, uint32_t index, float eased);
    void Finish(Slot& slot, uint32_t index);
    void Kill(Slot& slot, uint32_t index);
    void Release(uint32_t index);
    static bool TargetGone(const Slot& slot);
    void MarkLive(uint32_t index, bool live);
    void Link(Slot& slot, uint32_t index, Node& target);
    void Unlink(Slot& slot);
    // The live slot with the lowest index at or after `index`, or UINT32_MAX: live tweens are
    // visited in slot order without touching the free slots between them.
    uint32_t NextLive(uint32_t index, uint32_t end) const;

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<std::unique_ptr<Path>> paths_;       // by slot index, while a path tween plays
    std::vector<std::unique_ptr<Path>> sparePaths_;  // of released slots, for the next ones
    std::vector<uint32_t> free_;                     // slot indices ready for reuse
    std::vector<uint32_t> deferred_;  // slots ended during Update, freed when it returns
    std::vector<uint64_t> liveBits_;  // one bit per slot, one word per chunk
    std::vector<uint64_t> bornBits_;  // slots made during the running Update, as liveBits_
    uint32_t slotCount_ = 0;
    int liveCount_ = 0;
    bool updating_ = false;
    // Set once a target listed by another manager was tweened here: from then on this one
    // finds a node's tweens by walking its live slots.
    bool unlistedTargets_ = false;
    bool anyBorn_ = false;  // some bornBits_ are set
};

}  // namespace tb
