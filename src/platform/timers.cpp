/*
 * Keeps delayed calls in reusable slots and fires them from a heap ordered by due time. Scheduling
 * fills a slot and queues a small entry naming the slot and its generation; Update pops the
 * entries that are due and runs their functions. Cancelling frees the slot but leaves its entry
 * queued, to be recognised later by a dead slot or an older generation. Callbacks may schedule,
 * cancel or clear while Update runs: new entries then wait in incoming_, and the slot of the
 * running callback is not released until it returns.
 */
#include "platform/timers.h"

#include <algorithm>
#include <bit>

#include "platform/node.h"

namespace tb {

// One scheduled call. Slots are allocated singly, so a reference to one holds while slots_ grows.
struct Timers::Slot {
    TimerFunction fn;
    std::weak_ptr<const void> life;
    const Node* owner = nullptr;
    double due = 0;
    uint64_t order = 0;
    float interval = 0;
    int remaining = 0;  // calls left, -1 for ever
    // Raised at each use of the slot and not reset on release, which is how old ids and old heap
    // entries stop matching.
    uint32_t generation = 0;
    bool alive = false;
};

namespace {

constexpr uint32_t IndexOf(TimerId id) {
    return static_cast<uint32_t>(id & 0xffffffffu) - 1;
}
constexpr uint32_t GenerationOf(TimerId id) {
    return static_cast<uint32_t>(id >> 32);
}
// The generation fills the high half and index + 1 the low half, so that slot 0 cannot yield the
// id 0. Index 4 in generation 2 gives 0x200000005.
constexpr TimerId MakeId(uint32_t index, uint32_t generation) {
    return (static_cast<TimerId>(generation) << 32) | (index + 1);
}

}  // namespace

Timers::Timers() = default;

Timers::~Timers() {
    updating_ = false;
    // With no slot marked as running, End releases every slot that Clear reaches.
    running_ = UINT32_MAX;
    Clear();
}

TimerId Timers::After(float seconds, TimerFunction fn, const Node* owner) {
    return Schedule(seconds, 0, 1, std::move(fn), owner);
}

TimerId Timers::Every(float interval, TimerFunction fn, int repeat, const Node* owner) {
    if (repeat == 0 || repeat < -1) return 0;
    return Schedule(interval, interval, repeat, std::move(fn), owner);
}

TimerId Timers::Schedule(float delay, float interval, int repeat, TimerFunction fn,
                         const Node* owner) {
    if (!fn) return 0;
    // Written as a negated comparison so that NaN becomes 0 along with the negatives.
    if (!(delay > 0)) delay = 0;
    if (!(interval > 0)) interval = 0;
    uint32_t index;
    if (free_.empty()) {
        index = AddSlot();
    } else {
        index = free_.back();
        free_.pop_back();
    }
    Slot& slot = *slots_[index];
    ++slot.generation;
    slot.fn = std::move(fn);
    slot.owner = owner;
    // The weak token lets Update learn that the owner is gone without reading through a pointer
    // that may dangle.
    if (owner) slot.life = owner->LifeToken();
    slot.due = now_ + delay;
    slot.order = nextOrder_++;
    slot.interval = interval;
    slot.remaining = repeat;
    slot.alive = true;
    MarkPending(index, true);
    ++pendingCount_;
    Entry entry{slot.due, slot.order, index, slot.generation};
    // Pushed straight into the heap, an After(0) made by a callback would be due at once, and one
    // that reschedules itself would keep Update from ending.
    if (updating_)
        incoming_.push_back(entry);
    else
        Push(entry);
    return MakeId(index, slot.generation);
}

// The new slot is not put on the free list: Schedule uses it directly, and Reserve lists its own
// batch.
uint32_t Timers::AddSlot() {
    const auto index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(std::make_unique<Slot>());
    // One word covers 64 slots, and slots come one at a time, so one more word is always enough:
    // the 65th slot adds the second.
    if (pendingBits_.size() * 64 < slots_.size()) pendingBits_.push_back(0);
    // Every slot is on the free list at most once, and pending in the heap or the incoming list
    // once (cancelled entries are compacted away before they pile up).
    free_.reserve(slots_.size());
    return index;
}

void Timers::Reserve(int count) {
    if (count <= static_cast<int>(slots_.size())) return;
    const auto first = static_cast<uint32_t>(slots_.size());
    slots_.reserve(static_cast<size_t>(count));
    pendingBits_.reserve((static_cast<size_t>(count) + 63) / 64);
    while (slots_.size() < static_cast<size_t>(count))
        AddSlot();
    // Handed out lowest first, as slots made one by one would be.
    std::vector<uint32_t> fresh;
    for (auto i = static_cast<uint32_t>(slots_.size()); i-- > first;)
        fresh.push_back(i);
    // Slots are taken from the back of free_. With two slots made and a count of 5, the front gets
    // 4, 3, 2, so older free slots go first, then 2, 3, 4.
    free_.insert(free_.begin(), fresh.begin(), fresh.end());
    // Matches the limit in Push, which lets dead entries stay until the heap passes both 64 and
    // twice the pending count.
    heap_.reserve(2 * static_cast<size_t>(count) + 64);
    incoming_.reserve(static_cast<size_t>(count));
}

Timers::Slot* Timers::Find(TimerId id) const {
    if (id == 0) return nullptr;
    uint32_t index = IndexOf(id);
    if (index >= slots_.size()) return nullptr;
    Slot& slot = *slots_[index];
    return slot.alive && slot.generation == GenerationOf(id) ? &slot : nullptr;
}

void Timers::Push(const Entry& entry) {
    heap_.push_back(entry);
    std::push_heap(heap_.begin(), heap_.end(), Later{});
    // Cancelled calls leave their entries behind; drop them before they pile up.
    if (heap_.size() > 64 && heap_.size() > 2 * static_cast<size_t>(pendingCount_)) Compact();
}

void Timers::Compact() {
    std::erase_if(heap_, [this](const Entry& e) {
        const Slot& slot = *slots_[e.index];
        return !slot.alive || slot.generation != e.generation;
    });
    // Erasing from the middle breaks the heap order, so it is built again; due time and creation
    // order still decide what comes out first.
    std::make_heap(heap_.begin(), heap_.end(), Later{});
}

void Timers::MarkPending(uint32_t index, bool pending) {
    const uint64_t bit = uint64_t{1} << (index & 63u);
    if (pending)
        pendingBits_[index >> 6] |= bit;
    else
        pendingBits_[index >> 6] &= ~bit;
}

uint32_t Timers::NextPending(uint32_t index) const {
    const uint32_t end = static_cast<uint32_t>(slots_.size());
    while (index < end) {
        const uint32_t word = index >> 6;
        // The shift drops the slots below `index`: from 70 it reads word 1 shifted by 6, and a
        // lowest set bit of 3 means slot 73.
        const uint64_t bits = pendingBits_[word] >> (index & 63u);
        if (bits) {
            const uint32_t found = index + static_cast<uint32_t>(std::countr_zero(bits));
            return found < end ? found : UINT32_MAX;
        }
        index = (word + 1) << 6;
    }
    return UINT32_MAX;
}

// The slot must be alive, or pendingCount_ would drop twice for one call. Its heap entry stays
// behind for Update or Compact to discard.
void Timers::End(uint32_t index) {
    Slot& slot = *slots_[index];
    slot.alive = false;
    MarkPending(index, false);
    --pendingCount_;
    // A callback that cancels itself keeps its function alive until it returns.
    if (index != running_) Free(index);
}

void Timers::Free(uint32_t index) {
    Slot& slot = *slots_[index];
    auto fn = std::move(slot.fn);  // destroyed last: its captures may call back in here
    slot.fn = nullptr;
    slot.life.reset();
    slot.owner = nullptr;
    // Listed before `fn` is destroyed at the closing brace, so a capture's destructor that
    // schedules a call may be given this very slot.
    free_.push_back(index);
}

bool Timers::Cancel(TimerId id) {
    if (!Find(id)) return false;
    End(IndexOf(id));
    return true;
}

int Timers::CancelOwner(const Node& owner) {
    int count = 0;
    // The search resumes from the bits as they stand after each End, since destroying captures may
    // change them.
    for (uint32_t i = NextPending(0); i != UINT32_MAX; i = NextPending(i + 1)) {
        Slot& slot = *slots_[i];
        if (slot.alive && slot.owner == &owner) {
            End(i);
            ++count;
        }
    }
    return count;
}

bool Timers::HasOwner(const Node& owner) const {
    for (const std::unique_ptr<Slot>& slot : slots_)
        if (slot->alive && slot->owner == &owner) return true;
    return false;
}

bool Timers::IsPending(TimerId id) const {
    return Find(id) != nullptr;
}

void Timers::Clear() {
    for (uint32_t i = NextPending(0); i != UINT32_MAX; i = NextPending(i + 1))
        if (slots_[i]->alive) End(i);
    heap_.clear();
    incoming_.clear();
}

void Timers::Update(float dt) {
    // A callback that calls Update gets nothing from it, and the time it passes is not added to
    // the clock.
    if (updating_) return;
    updating_ = true;
    if (dt > 0) now_ += dt;
    // Fixed before the loop, so callbacks that take long do not make further calls due. The
    // epsilon absorbs rounding in summed frame times.
    const double horizon = now_ + kTimeEpsilon;
    while (!heap_.empty() && heap_.front().due <= horizon) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        Entry entry = heap_.back();
        heap_.pop_back();
        Slot& slot = *slots_[entry.index];
        if (!slot.alive || slot.generation != entry.generation) continue;
        // The token is tested first: once it has expired, the owner must not be asked anything.
        if (slot.owner && (slot.life.expired() || slot.owner->IsDestroyed())) {
            End(entry.index);
            continue;
        }
        // Tells End to leave this slot alone, so a callback that cancels itself does not destroy
        // the function it is running in.
        running_ = entry.index;
        slot.fn();  // slots_ may grow here, but each slot stays where it is
        running_ = UINT32_MAX;
        if (!slot.alive) {  // cancelled itself (or everything was cleared)
            Free(entry.index);
            continue;
        }
        // An endless call holds -1 and is not counted down. A call on its last run still counts as
        // pending until its function returns.
        if (slot.remaining > 0 && --slot.remaining == 0) {
            End(entry.index);
            continue;
        }
        // Counted from the due time and not from now_, so late frames cause no drift: an interval
        // of 10 and a first frame of 25 fire at 10 and 20, leaving 30 as the next.
        slot.due += slot.interval;
        entry.due = slot.due;
        if (slot.interval <= 2 * kTimeEpsilon) {
            // A zero interval would fire for ever within one frame: once per frame instead.
            slot.due = entry.due = now_;
            incoming_.push_back(entry);
        } else {
            // Back into the heap within the loop, so that a call which fell due several times
            // fires again in this same Update, in its turn among the others.
            heap_.push_back(entry);
            std::push_heap(heap_.begin(), heap_.end(), Later{});
        }
    }
    updating_ = false;
    for (const Entry& entry : incoming_)
        Push(entry);
    incoming_.clear();
}

}  // namespace tb
