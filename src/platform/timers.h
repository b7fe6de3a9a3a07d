#pragma once
// Delayed calls on the virtual clock: "in 0.3 s do this", "every 10 s do that".
//
// The engine calls Update(dt) once per frame. A call of delay d fires in the first Update where
// the time since it was made reaches d - kTimeEpsilon (made before an Update, that Update's dt
// counts; made from a callback during an Update, the count starts with the next one). After(0)
// therefore runs in the next Update, never at once. Calls due in the same Update run in order of
// due time, then of creation. A repeating call keeps its schedule on the clock: a frame longer
// than its interval fires it as many times as it fell due.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/small_function.h"

namespace tb {

class Node;

// Identifies one delayed call for its whole life; never reused. 0 means none.
using TimerId = uint64_t;

// A timer's call, with room in place for the captures of a swap's swing back (two cells, two
// pieces held by reference).
using TimerFunction = SmallFunction<void(), 112>;

class Timers {
  public:
    static constexpr float kTimeEpsilon = 1e-5f;

    Timers();
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // Calls fn once, `seconds` from now. With an owner, the call is dropped silently if the owner
    // is gone (or marked destroyed) by then. No function: no timer (0).
    TimerId After(float seconds, TimerFunction fn, const Node* owner = nullptr);
    // Calls fn every `interval` seconds, the first time one interval from now, `repeat` times in
    // all (-1: until cancelled). A repeat of 0 or below -1, or no function: no timer (0).
    TimerId Every(float interval, TimerFunction fn, int repeat = -1, const Node* owner = nullptr);

    // False when the call is not pending (fired for the last time, cancelled, unknown).
    bool Cancel(TimerId id);
    // Cancels every call owned by the node; returns how many.
    int CancelOwner(const Node& owner);
    // Whether a call owned by the node is still pending.
    bool HasOwner(const Node& owner) const;
    bool IsPending(TimerId id) const;
    int PendingCount() const { return pendingCount_; }
    void Clear();
    // Makes room for `count` pending calls at once, so that scheduling up to that many allocates
    // nothing. The calls get the same slots they would get without it.
    void Reserve(int count);

    void Update(float dt);
    // Seconds of frame time this has been updated with.
    double time() const { return now_; }

  private:
    struct Slot;
    struct Entry {
        double due;
        uint64_t order;  // creation order, breaks ties between calls due at the same time
        uint32_t index;
        uint32_t generation;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    TimerId Schedule(float delay, float interval, int repeat, TimerFunction fn, const Node* owner);
    uint32_t AddSlot();
    Slot* Find(TimerId id) const;
    void Push(const Entry& entry);
    void End(uint32_t index);
    void Free(uint32_t index);
    void Compact();
    // The pending call with the lowest slot index at or after `index`, or UINT32_MAX, from a
    // bit per slot: cancelling by owner visits only pending calls, in slot order.
    uint32_t NextPending(uint32_t index) const;
    void MarkPending(uint32_t index, bool pending);

    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint64_t> pendingBits_;
    std::vector<Entry> heap_;      // min-heap on (due, order); cancelled entries are skipped
    std::vector<Entry> incoming_;  // scheduled during Update; joins the heap after it
    double now_ = 0;
    uint64_t nextOrder_ = 0;
    uint32_t running_ = UINT32_MAX;  // slot whose callback is running
    int pendingCount_ = 0;
    bool updating_ = false;
};

}  // namespace tb
