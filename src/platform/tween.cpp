#include "platform/tween.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "platform/node.h"

namespace tb {

enum class TweenManager::Kind : uint8_t {
    Move,
    MoveLocal,
    MoveAtSpeed,
    Path,
    Scale,
    Rotate,
    RotateAround,
    Fade,
    Value,
    Delay,
};

// What a tween's every step reads and writes, kept together and apart from its callbacks so that
// stepping a tween touches as few memory lines as can be. The callbacks live beside, in Calls.
struct alignas(64) TweenManager::Slot {
    Node* target = nullptr;          // Value and Delay only read it (as their owner)
    std::weak_ptr<const void> life;  // of the target or owner, when there is one
    double elapsed = 0;              // in the delay, then in the current play
    float duration = 0;
    int loops = 1;
    int play = 0;                   // index of the current play
    EaseFunction easeFn = nullptr;  // the curve of `ease`, chosen when the ease is set
    Kind kind = Kind::Delay;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    bool alive = false;
    bool started = false;
    bool hasFrom = false;
    bool hasOnUpdate = false;  // the per-frame callback is set
    Vec3 from;
    Vec3 to;  // RotateAround: the offset until the start, then the end angles
    float delay = 0;
    float speed = 0;  // MoveAtSpeed
    uint32_t generation = 0;
    // The value of the target's life token: read only while the token has not expired, it tells
    // whether the target is marked destroyed without reading the target.
    const int* destroyedMark = nullptr;
    // The other slots of the same target, in the target's list (kNoSlot at either end), while
    // `listed`: from the slot's making until its release.
    uint32_t targetPrev = kNoSlot;
    uint32_t targetNext = kNoSlot;
    bool listed = false;
};

struct TweenManager::Calls {
    SmallFunction<void()> onComplete;
    std::function<void(float)> onUpdate;
};

struct TweenManager::Chunk {
    // Written out so that making a chunk runs the slots' own initialisers only: a chunk made
    // with the implicit one is cleared to zero first, a third of the cost of the tweens' room.
    Chunk() {}  // NOLINT(modernize-use-equals-default)
    Slot slots[kChunkSize];
    Calls calls[kChunkSize];
};

// A centripetal Catmull-Rom curve, sampled once into a table of distance along the curve so
// that it can be walked at constant speed.
struct TweenManager::Path {
    static constexpr int kSamplesPerSegment = 16;
    static constexpr int kMaxSegments = kMaxPathPoints - 1;

    std::array<Vec3, kMaxPathPoints + 2> points{};  // with one mirrored point at each end
    int pointCount = 0;                             // including the two mirrored ones
    // Knot times t1, t2, t3 of each segment's four points (t0 is 0), worked out once.
    std::array<std::array<float, 3>, kMaxSegments> knots{};
    std::array<float, kMaxSegments * kSamplesPerSegment + 1> distance{};
    int samples = 0;

    int Segments() const { return pointCount - 3; }

    bool Build(std::span<const Vec3> through) {
        int n = 0;
        for (const Vec3& p : through) {
            if (n > 0 && points[n] == p) continue;
            if (n == kMaxPathPoints) return false;
            points[++n] = p;
        }
        if (n == 0) return false;
        if (n == 1) points[++n] = points[1];  // a single point: a curve that stays there
        points[0] = points[1] * 2 - points[2];
        points[n + 1] = points[n] * 2 - points[n - 1];
        pointCount = n + 2;
        auto knot = [](Vec3 a, Vec3 b) { return std::max(std::sqrt(Distance(a, b)), 1e-6f); };
        for (int segment = 0; segment < Segments(); ++segment) {
            const float t0 = 0;
            const float t1 = t0 + knot(points[segment], points[segment + 1]);
            const float t2 = t1 + knot(points[segment + 1], points[segment + 2]);
            const float t3 = t2 + knot(points[segment + 2], points[segment + 3]);
            knots[segment] = {t1, t2, t3};
        }
        samples = Segments() * kSamplesPerSegment;
        distance[0] = 0;
        Vec3 previous = points[1];
        for (int i = 1; i <= samples; ++i) {
            Vec3 here = At(static_cast<float>(i) / kSamplesPerSegment);
            distance[i] = distance[i - 1] + Distance(previous, here);
            previous = here;
        }
        return true;
    }

    // Position at curve parameter u in 0..Segments() (segment index plus fraction).
    Vec3 At(float u) const {
        int segment = std::clamp(static_cast<int>(u), 0, Segments() - 1);
        float f = u - static_cast<float>(segment);
        const Vec3& p0 = points[segment];
        const Vec3& p1 = points[segment + 1];
        const Vec3& p2 = points[segment + 2];
        const Vec3& p3 = points[segment + 3];
        const float t0 = 0;
        const float t1 = knots[segment][0];
        const float t2 = knots[segment][1];
        const float t3 = knots[segment][2];
        float t = t1 + (t2 - t1) * f;
        auto mix = [](Vec3 a, Vec3 b, float ta, float tb, float tt) {
            return a * ((tb - tt) / (tb - ta)) + b * ((tt - ta) / (tb - ta));
        };
        Vec3 a1 = mix(p0, p1, t0, t1, t);
        Vec3 a2 = mix(p1, p2, t1, t2, t);
        Vec3 a3 = mix(p2, p3, t2, t3, t);
        Vec3 b1 = mix(a1, a2, t0, t2, t);
        Vec3 b2 = mix(a2, a3, t1, t3, t);
        return mix(b1, b2, t1, t2, t);
    }

    // Position at the fraction `e` of the curve's length; exact at both ends.
    Vec3 AtFraction(float e) const {
        if (!(e > 0)) return points[1];
        if (e >= 1) return points[pointCount - 2];
        float total = distance[samples];
        if (total <= 0) return points[1];
        float want = e * total;
        int i = static_cast<int>(
            std::upper_bound(distance.begin() + 1, distance.begin() + samples + 1, want) -
            distance.begin());
        i = std::clamp(i, 1, samples);
        float span = distance[i] - distance[i - 1];
        float f = span > 0 ? (want - distance[i - 1]) / span : 0;
        return At((static_cast<float>(i - 1) + f) / kSamplesPerSegment);
    }
};

namespace {

constexpr uint32_t IndexOf(TweenId id) {
    return static_cast<uint32_t>(id & 0xffffffffu) - 1;
}
constexpr uint32_t GenerationOf(TweenId id) {
    return static_cast<uint32_t>(id >> 32);
}
constexpr TweenId MakeId(uint32_t index, uint32_t generation) {
    return (static_cast<TweenId>(generation) << 32) | (index + 1);
}

// Lerp that lands exactly on b at the end (a + (b - a) * 1 need not equal b in floats).
float Mix(float a, float b, float e) {
    return e == 1 ? b : a + (b - a) * e;
}
Vec3 Mix(Vec3 a, Vec3 b, float e) {
    return e == 1 ? b : a + (b - a) * e;
}

float SafeSeconds(float seconds) {
    return seconds > 0 ? seconds : 0;
}  // NaN and negatives: 0

}  // namespace

inline TweenManager::Slot& TweenManager::SlotAt(uint32_t index) const {
    return chunks_[index >> kChunkBits]->slots[index & (kChunkSize - 1)];
}

inline TweenManager::Calls& TweenManager::CallsAt(uint32_t index) const {
    return chunks_[index >> kChunkBits]->calls[index & (kChunkSize - 1)];
}

// --- handle ------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (auto* slot = manager_ ? manager_->Find(id_) : nullptr) {
        slot->ease = ease;
        slot->easeFn = EaseFunctionOf(ease);
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* slot = manager_ ? manager_->Find(id_) : nullptr)
        if (!slot->started) slot->delay = SafeSeconds(seconds);
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto* slot = manager_ ? manager_->Find(id_) : nullptr) {
        slot->loops = count == -1 || count >= 1 ? count : 1;
        slot->loopType = type;
    }
    return *this;
}

Tween& Tween::OnComplete(SmallFunction<void()> fn) {
    if (manager_ && manager_->Find(id_)) manager_->CallsAt(IndexOf(id_)).onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void(float)> fn) {
    if (auto* slot = manager_ ? manager_->Find(id_) : nullptr) {
        auto& onUpdate = manager_->CallsAt(IndexOf(id_)).onUpdate;
        onUpdate = std::move(fn);
        slot->hasOnUpdate = static_cast<bool>(onUpdate);
    }
    return *this;
}

Tween& Tween::SetFrom(Vec3 from) {
    if (auto* slot = manager_ ? manager_->Find(id_) : nullptr) {
        if (!slot->started) {
            slot->from = from;
            slot->hasFrom = true;
        }
    }
    return *this;
}

bool Tween::IsAlive() const {
    return manager_ && manager_->IsAlive(id_);
}

// --- pool ----------------------------------------------------------------------------------

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
    updating_ = false;
    Clear();
}

void TweenManager::Reserve(int count) {
    while (slotCount_ < static_cast<uint32_t>(std::max(count, 0)))
        Grow();
}

void TweenManager::ReservePaths(int count) {
    Reserve(count);
    int made = static_cast<int>(sparePaths_.size());
    for (const auto& path : paths_)
        made += path != nullptr;
    for (; made < count; ++made)
        sparePaths_.push_back(std::make_unique<Path>());
}

void TweenManager::Grow() {
    chunks_.push_back(std::make_unique<Chunk>());
    uint32_t first = slotCount_;
    slotCount_ += kChunkSize;
    static_assert(kChunkSize == 64, "one word of live bits per chunk");
    liveBits_.push_back(0);
    bornBits_.push_back(0);
    // A slot holds a path only while it plays one; the paths of released slots wait in
    // sparePaths_ (which has room for all of them) for the next path tween.
    paths_.resize(slotCount_);
    sparePaths_.reserve(slotCount_);
    // Every slot can be on the free list or the deferred list at most once, so reserving for
    // all of them keeps Update and Release from ever allocating.
    free_.reserve(slotCount_);
    deferred_.reserve(slotCount_);
    for (uint32_t i = slotCount_; i-- > first;)
        free_.push_back(i);
}

TweenManager::Slot* TweenManager::Find(TweenId id) const {
    if (id == 0) return nullptr;
    uint32_t index = IndexOf(id);
    if (index >= slotCount_) return nullptr;
    Slot& slot = SlotAt(index);
    return slot.alive && slot.generation == GenerationOf(id) ? &slot : nullptr;
}

Tween TweenManager::Make(Kind kind, Node* target, float seconds) {
    if (free_.empty()) Grow();
    uint32_t index = free_.back();
    free_.pop_back();
    Slot& slot = SlotAt(index);
    ++slot.generation;
    slot.target = target;
    if (target) {
        slot.life = target->LifeToken();
        slot.destroyedMark = target->life_.get();
        ++target->tweenSlots_;
        Link(slot, index, *target);
    }
    slot.elapsed = 0;
    slot.from = slot.to = Vec3{};
    slot.duration = SafeSeconds(seconds);
    slot.delay = 0;
    slot.speed = 0;
    if (updating_) {
        // Made by a callback of this Update: it starts advancing in the next one.
        bornBits_[index >> kChunkBits] |= uint64_t{1} << (index & (kChunkSize - 1));
        anyBorn_ = true;
    }
    slot.loops = 1;
    slot.play = 0;
    slot.kind = kind;
    slot.ease = kDefaultEase;
    slot.easeFn = EaseFunctionOf(kDefaultEase);
    slot.loopType = LoopType::Restart;
    slot.alive = true;
    MarkLive(index, true);
    slot.started = false;
    slot.hasFrom = false;
    ++liveCount_;
    return Tween(this, MakeId(index, slot.generation));
}

void TweenManager::Release(uint32_t index) {
    if (updating_) {
        deferred_.push_back(index);
        return;
    }
    Slot& slot = SlotAt(index);
    Calls& calls = CallsAt(index);
    // Move the callbacks out first: destroying their captures may call back into the manager.
    auto onComplete = std::move(calls.onComplete);
    auto onUpdate = std::move(calls.onUpdate);
    calls.onComplete = nullptr;
    calls.onUpdate = nullptr;
    slot.hasOnUpdate = false;
    if (slot.target && !slot.life.expired()) --slot.target->tweenSlots_;
    if (slot.listed) Unlink(slot);
    slot.life.reset();
    if (paths_[index]) sparePaths_.push_back(std::move(paths_[index]));
    slot.target = nullptr;
    free_.push_back(index);
}

void TweenManager::MarkLive(uint32_t index, bool live) {
    const uint64_t bit = uint64_t{1} << (index & (kChunkSize - 1));
    if (live)
        liveBits_[index >> kChunkBits] |= bit;
    else
        liveBits_[index >> kChunkBits] &= ~bit;
}

uint32_t TweenManager::NextLive(uint32_t index, uint32_t end) const {
    while (index < end) {
        const uint32_t word = index >> kChunkBits;
        const uint64_t bits = liveBits_[word] >> (index & (kChunkSize - 1));
        if (bits) {
            const uint32_t found = index + static_cast<uint32_t>(std::countr_zero(bits));
            return found < end ? found : UINT32_MAX;
        }
        index = (word + 1) << kChunkBits;
    }
    return UINT32_MAX;
}

// A target's slots are linked through the slots, newest first; the target holds the first.
// A node tweened by a second manager while the first still lists it is not listed by the
// second, which then looks for targets by walking its live slots.
void TweenManager::Link(Slot& slot, uint32_t index, Node& target) {
    if (target.tweenListOwner_ && target.tweenListOwner_ != this) {
        unlistedTargets_ = true;
        return;
    }
    target.tweenListOwner_ = this;
    slot.listed = true;
    slot.targetPrev = kNoSlot;
    slot.targetNext = target.tweenFirst_;
    if (slot.targetNext != kNoSlot) SlotAt(slot.targetNext).targetPrev = index;
    target.tweenFirst_ = index;
}

void TweenManager::Unlink(Slot& slot) {
    if (slot.targetNext != kNoSlot) SlotAt(slot.targetNext).targetPrev = slot.targetPrev;
    if (slot.targetPrev != kNoSlot) {
        SlotAt(slot.targetPrev).targetNext = slot.targetNext;
    } else if (!slot.life.expired()) {
        // The first of the list; a destroyed target's memory is not written.
        slot.target->tweenFirst_ = slot.targetNext;
        if (slot.targetNext == kNoSlot) slot.target->tweenListOwner_ = nullptr;
    }
    slot.listed = false;
    slot.targetPrev = slot.targetNext = kNoSlot;
}

void TweenManager::Kill(Slot& slot, uint32_t index) {
    slot.alive = false;
    MarkLive(index, false);
    --liveCount_;
    Release(index);
}

bool TweenManager::TargetGone(const Slot& slot) {
    return slot.target && (slot.life.expired() || *slot.destroyedMark != 0);
}

// --- makers --------------------------------------------------------------------------------

Tween TweenManager::Move(Node& node, Vec3 worldTarget, float seconds) {
    Tween t = Make(Kind::Move, &node, seconds);
    SlotAt(IndexOf(t.id())).to = worldTarget;
    return t;
}

Tween TweenManager::MoveLocal(Node& node, Vec3 localTarget, float seconds) {
    Tween t = Make(Kind::MoveLocal, &node, seconds);
    SlotAt(IndexOf(t.id())).to = localTarget;
    return t;
}

Tween TweenManager::MovePath(Node& node, Vec3 a, Vec3 b, Vec3 c, float seconds) {
    const Vec3 points[] = {a, b, c};
    return MoveSpline(node, points, seconds);
}

Tween TweenManager::MoveSpline(Node& node, std::span<const Vec3> points, float seconds) {
    Path built;
    if (!built.Build(points)) return {};
    Tween t = Make(Kind::Path, &node, seconds);
    uint32_t index = IndexOf(t.id());
    if (!paths_[index]) {
        if (!sparePaths_.empty()) {
            paths_[index] = std::move(sparePaths_.back());
            sparePaths_.pop_back();
        } else {
            paths_[index] = std::make_unique<Path>();
        }
    }
    *paths_[index] = built;
    return t;
}

Tween TweenManager::MoveAtSpeed(Node& node, Vec3 worldTarget, float unitsPerSecond) {
    if (!(unitsPerSecond > 0)) return {};
    Tween t = Make(Kind::MoveAtSpeed, &node, 0);
    Slot& slot = SlotAt(IndexOf(t.id()));
    slot.to = worldTarget;
    slot.speed = unitsPerSecond;
    return t;
}

Tween TweenManager::Scale(Node& node, Vec3 target, float seconds) {
    Tween t = Make(Kind::Scale, &node, seconds);
    SlotAt(IndexOf(t.id())).to = target;
    return t;
}

Tween TweenManager::Rotate(Node& node, Vec3 eulerTarget, float seconds) {
    Tween t = Make(Kind::Rotate, &node, seconds);
    SlotAt(IndexOf(t.id())).to = eulerTarget;
    return t;
}

Tween TweenManager::RotateAround(Node& node, Vec3 axis, float degrees, float seconds) {
    float length = axis.Length();
    Vec3 unit = length > 0 ? axis * (1 / length) : Vec3{0, 0, 1};
    Tween t = Make(Kind::RotateAround, &node, seconds);
    SlotAt(IndexOf(t.id())).to = unit * degrees;
    return t;
}

Tween TweenManager::Fade(Node& node, float alpha, float seconds) {
    Tween t = Make(Kind::Fade, &node, seconds);
    SlotAt(IndexOf(t.id())).to = Vec3{alpha, alpha, alpha};
    return t;
}

Tween TweenManager::Value(float from, float to, float seconds, std::function<void(float)> onUpdate,
                          const Node* owner) {
    // The owner is only watched, never written.
    Tween t = Make(Kind::Value, const_cast<Node*>(owner), seconds);
    Slot& slot = SlotAt(IndexOf(t.id()));
    slot.from = Vec3{from, 0, 0};
    slot.to = Vec3{to, 0, 0};
    slot.hasFrom = true;
    auto& calls = CallsAt(IndexOf(t.id())).onUpdate;
    calls = std::move(onUpdate);
    slot.hasOnUpdate = static_cast<bool>(calls);
    return t;
}

Tween TweenManager::Delay(float seconds, const Node* owner) {
    return Make(Kind::Delay, const_cast<Node*>(owner), seconds);
}

// --- control -------------------------------------------------------------------------------

bool TweenManager::Cancel(TweenId id) {
    Slot* slot = Find(id);
    if (!slot) return false;
    Kill(*slot, IndexOf(id));
    return true;
}

bool TweenManager::Complete(TweenId id) {
    Slot* slot = Find(id);
    if (!slot) return false;
    uint32_t index = IndexOf(id);
    if (TargetGone(*slot)) {
        Kill(*slot, index);
        return false;
    }
    if (!slot->started) Begin(*slot, index);
    if (slot->loops != -1)
        slot->play = slot->loops - 1;
    else if (slot->loopType == LoopType::PingPong && slot->play % 2 == 1)
        ++slot->play;
    Finish(*slot, index);
    return true;
}

int TweenManager::CancelTarget(const Node& node) {
    if (node.tweenSlots_ == 0) return 0;
    int count = 0;
    if (!unlistedTargets_) {
        if (node.tweenListOwner_ != this) return 0;
        // In slot order, as a walk of every live slot would end them: each time the lowest
        // living one after the last ended (ending one may make or end others).
        for (uint32_t after = 0;;) {
            uint32_t lowest = kNoSlot;
            for (uint32_t i = node.tweenFirst_; i != kNoSlot; i = SlotAt(i).targetNext)
                if (i >= after && i < lowest && SlotAt(i).alive) lowest = i;
            if (lowest == kNoSlot) return count;
            Kill(SlotAt(lowest), lowest);
            ++count;
            after = lowest + 1;
        }
    }
    for (uint32_t i = NextLive(0, slotCount_); i != UINT32_MAX; i = NextLive(i + 1, slotCount_)) {
        Slot& slot = SlotAt(i);
        if (slot.alive && slot.target == &node) {
            Kill(slot, i);
            ++count;
        }
    }
    return count;
}

bool TweenManager::IsTweening(const Node& node) const {
    if (node.tweenSlots_ == 0) return false;
    if (!unlistedTargets_) {
        if (node.tweenListOwner_ != this) return false;
        for (uint32_t i = node.tweenFirst_; i != kNoSlot; i = SlotAt(i).targetNext)
            if (SlotAt(i).alive) return true;
        return false;
    }
    for (uint32_t i = NextLive(0, slotCount_); i != UINT32_MAX; i = NextLive(i + 1, slotCount_)) {
        const Slot& slot = SlotAt(i);
        if (slot.alive && slot.target == &node) return true;
    }
    return false;
}

bool TweenManager::IsAlive(TweenId id) const {
    return Find(id) != nullptr;
}

void TweenManager::Clear() {
    for (uint32_t i = NextLive(0, slotCount_); i != UINT32_MAX; i = NextLive(i + 1, slotCount_)) {
        Slot& slot = SlotAt(i);
        if (slot.alive) Kill(slot, i);
    }
}

// --- running -------------------------------------------------------------------------------

void TweenManager::Update(float dt) {
    if (updating_) return;  // a callback calling Update again would step tweens twice
    updating_ = true;
    if (!(dt > 0)) dt = 0;
    uint32_t count = slotCount_;  // tweens made from callbacks land beyond or are born now
    // Word by word through the live bits, leaving out the tweens born in this Update. Stepping
    // may end or make tweens, so the word is read again after each step; the next tween's slot
    // in the word is fetched while this one steps.
    for (uint32_t word = 0; word < (count >> kChunkBits); ++word) {
        uint64_t bits = liveBits_[word] & ~bornBits_[word];
        if (!bits) continue;
        // A word's slots are one chunk, which stays where it is while chunks are added.
        Chunk& chunk = *chunks_[word];
        while (bits) {
            const auto bit = static_cast<uint32_t>(std::countr_zero(bits));
            if (const uint64_t rest = bits & (bits - 1)) {
                const char* ahead =
                    reinterpret_cast<const char*>(&chunk.slots[std::countr_zero(rest)]);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64);
            }
            const uint32_t i = (word << kChunkBits) + bit;
            Step(chunk.slots[bit], i, dt);
            bits = bit == kChunkSize - 1
                       ? 0
                       : liveBits_[word] & ~bornBits_[word] & (~uint64_t{0} << (bit + 1));
        }
    }
    updating_ = false;
    if (anyBorn_) {
        std::fill(bornBits_.begin(), bornBits_.end(), 0);
        anyBorn_ = false;
    }
    // Indexing rather than iterating: freeing runs callback destructors that may end tweens.
    for (size_t i = 0; i < deferred_.size(); ++i)
        Release(deferred_[i]);
    deferred_.clear();
}

// Stepping is the one hot path of the manager: it is built into Update's loop.
[[gnu::always_inline]] inline void TweenManager::Step(Slot& slot, uint32_t index, float dt) {
    if (TargetGone(slot)) {
        Kill(slot, index);
        return;
    }
    slot.elapsed += dt;
    if (!slot.started) {
        if (slot.elapsed + kTimeEpsilon < slot.delay) return;
        slot.elapsed = std::max(0.0, slot.elapsed - slot.delay);
        Begin(slot, index);
    }
    for (;;) {
        const double duration = slot.duration;
        if (slot.elapsed + kTimeEpsilon < duration) {
            float progress = static_cast<float>(slot.elapsed / duration);
            bool forward = slot.loopType == LoopType::Restart || slot.play % 2 == 0;
            float eased = slot.easeFn(forward ? progress : 1 - progress);
            Apply(slot, index, eased);
            if (slot.hasOnUpdate) Report(slot, index, eased);
            return;
        }
        if (slot.loops != -1 && slot.play + 1 >= slot.loops) {
            Finish(slot, index);
            return;
        }
        ++slot.play;
        slot.elapsed = std::max(0.0, slot.elapsed - duration);
        if (duration <= 2 * kTimeEpsilon) {
            // A play that takes no time would loop for ever within one frame: one per frame.
            bool forward = slot.loopType == LoopType::Restart || slot.play % 2 == 0;
            float eased = forward ? 0.f : 1.f;
            Apply(slot, index, eased);
            Report(slot, index, eased);
            return;
        }
    }
}

void TweenManager::Begin(Slot& slot, uint32_t /*index*/) {
    slot.started = true;
    Node* node = slot.target;
    switch (slot.kind) {
        case Kind::Move:
            if (!slot.hasFrom) slot.from = node->WorldPosition();
            break;
        case Kind::MoveAtSpeed:
            if (!slot.hasFrom) slot.from = node->WorldPosition();
            slot.duration = Distance(slot.from, slot.to) / slot.speed;
            break;
        case Kind::MoveLocal:
            if (!slot.hasFrom) slot.from = node->localPosition;
            break;
        case Kind::Scale:
            if (!slot.hasFrom) slot.from = node->localScale;
            break;
        case Kind::Rotate:
            if (!slot.hasFrom) slot.from = node->localEulerAngles;
            break;
        case Kind::RotateAround:
            if (!slot.hasFrom) slot.from = node->localEulerAngles;
            slot.to = slot.from + slot.to;
            break;
        case Kind::Fade:
            if (slot.hasFrom) {
                slot.from = Vec3{slot.from.x, slot.from.x, slot.from.x};
            } else {
                slot.from = Vec3{node->sprite ? node->sprite->color.a : 1.f,
                                 node->text ? node->text->color.a : 1.f,
                                 node->image ? node->image->color.a : 1.f};
            }
            break;
        case Kind::Path:
        case Kind::Value:
        case Kind::Delay:
            break;
    }
}

[[gnu::always_inline]] inline void TweenManager::Apply(Slot& slot, uint32_t index, float eased) {
    Node* node = slot.target;
    switch (slot.kind) {
        case Kind::Move:
        case Kind::MoveAtSpeed:
            node->SetWorldPosition(Mix(slot.from, slot.to, eased));
            break;
        case Kind::MoveLocal:
            node->localPosition = Mix(slot.from, slot.to, eased);
            break;
        case Kind::Path:
            node->SetWorldPosition(paths_[index]->AtFraction(eased));
            break;
        case Kind::Scale:
            node->localScale = Mix(slot.from, slot.to, eased);
            break;
        case Kind::Rotate:
        case Kind::RotateAround:
            node->localEulerAngles = Mix(slot.from, slot.to, eased);
            break;
        case Kind::Fade:
            if (node->sprite) node->sprite->color.a = Mix(slot.from.x, slot.to.x, eased);
            if (node->text) node->text->color.a = Mix(slot.from.y, slot.to.y, eased);
            if (node->image) node->image->color.a = Mix(slot.from.z, slot.to.z, eased);
            break;
        case Kind::Value:
        case Kind::Delay:
            break;
    }
}

// Runs the per-frame callback; false when that ended the tween.
bool TweenManager::Report(Slot& slot, uint32_t index, float eased) {
    if (!slot.hasOnUpdate) return true;
    uint32_t generation = slot.generation;
    CallsAt(index).onUpdate(slot.kind == Kind::Value ? Mix(slot.from.x, slot.to.x, eased) : eased);
    return slot.alive && slot.generation == generation;
}

void TweenManager::Finish(Slot& slot, uint32_t index) {
    bool forward = slot.loopType == LoopType::Restart || slot.play % 2 == 0;
    float eased = forward ? 1.f : 0.f;
    Apply(slot, index, eased);
    if (!Report(slot, index, eased)) return;
    // Ended before the callback runs, so that the callback sees it gone and may reuse the target.
    slot.alive = false;
    MarkLive(index, false);
    --liveCount_;
    Calls& calls = CallsAt(index);
    auto onComplete = std::move(calls.onComplete);
    calls.onComplete = nullptr;
    Release(index);
    if (onComplete) onComplete();
}

}  // namespace tb
