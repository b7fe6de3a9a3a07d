#include "platform/routine.h"

#include <algorithm>
#include <memory>

#include "platform/node.h"

namespace tb {

using routine_detail::WaitKind;

struct Routines::Record {
    RoutineId id = 0;
    Routine::Handle root;
    const Node* owner = nullptr;
    std::weak_ptr<const void> life;
    bool running = false;        // its code is on the stack right now
    bool stopRequested = false;  // stopped while running: destroyed once it suspends
    bool dead = false;           // frame destroyed; the record goes at the next purge
};

namespace {

Routine::Handle Innermost(Routine::Handle handle) {
    while (handle.promise().child)
        handle = handle.promise().child;
    return handle;
}

// Keeps records in place while routine code runs, even when that code throws.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Freed routine frames by size. The game runs a few kinds of routine, each over and over, so a
// short list of sizes with a handful of frames each is enough. Per thread: an engine and its
// routines stay on the thread that made them. Sizes are rounded up to a whole number of slots,
// so that routines of nearly the same size share frames, and the small sizes are stocked when
// the cache is made: short routines (a counter, a wait) are started by the dozen at once, and
// the first of each kind then takes a frame made ahead instead of one made mid-play.
class FrameCache {
  public:
    FrameCache() {
        try {
            shelves_.reserve(kMaxSizes);
            for (std::size_t size = kSlot; size <= kStockedUpTo; size += kSlot) {
                shelves_.push_back({size, {}});
                Shelf& shelf = shelves_.back();
                shelf.frames.reserve(kFramesPerSize);
                const std::size_t stock = std::min(kFramesPerSize, kStockBytes / size);
                while (shelf.frames.size() < stock)
                    shelf.frames.push_back(::operator new(size));
            }
        } catch (...) {
            // Short of memory: frames are then made as they are needed.
        }
    }
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;
    ~FrameCache() {
        gone = true;
        for (Shelf& shelf : shelves_)
            for (void* frame : shelf.frames)
                ::operator delete(frame);
    }

    static std::size_t Rounded(std::size_t size) { return (size + kSlot - 1) / kSlot * kSlot; }

    void* Take(std::size_t size) {
        size = Rounded(size);
        for (Shelf& shelf : shelves_) {
            if (shelf.size != size) continue;
            if (shelf.frames.empty()) break;
            void* frame = shelf.frames.back();
            shelf.frames.pop_back();
            return frame;
        }
        return ::operator new(size);
    }

    void Give(void* frame, std::size_t size) noexcept {
        size = Rounded(size);
        try {
            Shelf* shelf = nullptr;
            for (Shelf& s : shelves_)
                if (s.size == size) shelf = &s;
            if (!shelf && shelves_.size() < kMaxSizes) {
                shelves_.push_back({size, {}});
                shelves_.back().frames.reserve(kFramesPerSize);
                shelf = &shelves_.back();
            }
            if (shelf && shelf->frames.size() < kFramesPerSize) {
                shelf->frames.push_back(frame);
                return;
            }
        } catch (...) {
        }
        ::operator delete(frame);
    }

    // Set once this thread's cache is destroyed: frames freed later go straight back.
    static thread_local bool gone;

  private:
    static constexpr std::size_t kMaxSizes = 32;
    static constexpr std::size_t kFramesPerSize = 160;
    static constexpr std::size_t kSlot = 64;
    // Sizes up to this one are stocked with up to kStockBytes of frames each (about 58 KiB in all).
    static constexpr std::size_t kStockedUpTo = 256;
    static constexpr std::size_t kStockBytes = 16384;
    struct Shelf {
        std::size_t size = 0;
        std::vector<void*> frames;
    };
    std::vector<Shelf> shelves_;
};

thread_local bool FrameCache::gone = false;

FrameCache& Frames() {
    thread_local FrameCache cache;
    return cache;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (!kRoutineFramesReused || FrameCache::gone) return ::operator new(size);
    return Frames().Take(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!kRoutineFramesReused || FrameCache::gone) {
        ::operator delete(frame);
        return;
    }
    Frames().Give(frame, size);
}

// Room for the routines of a busy moment (a level's end starts dozens at once), so that the
// list does not grow in the middle of one.
constexpr size_t kRecordsAhead = 128;

Routines::Routines() {
    records_.reserve(kRecordsAhead);
}

Routines::~Routines() {
    Clear();
}

bool Routines::OwnerGone(const Record& record) const {
    return record.owner && (record.life.expired() || record.owner->IsDestroyed());
}

RoutineId Routines::Start(Routine routine, const Node* owner) {
    if (!routine) return 0;
    if (owner && owner->IsDestroyed()) return 0;  // the routine's frame goes with `routine`
    Record record;
    record.id = nextId_++;
    record.root = routine.Release();
    record.owner = owner;
    if (owner) record.life = owner->LifeToken();
    records_.push_back(std::move(record));
    size_t index = records_.size() - 1;
    RoutineId id = records_[index].id;
    {
        DepthGuard guard(depth_);
        Resume(index, records_[index].root);
        Record& started = records_[index];
        if (started.stopRequested || started.root.done()) Destroy(index);
    }
    Purge();
    return id;
}

void Routines::Resume(size_t index, Routine::Handle handle) {
    records_[index].running = true;
    try {
        handle.resume();
    } catch (...) {
        records_[index].running = false;
        Destroy(index);
        throw;
    }
    records_[index].running = false;
}

void Routines::Destroy(size_t index) {
    Record& record = records_[index];
    if (record.dead) return;
    if (record.running) {
        record.stopRequested = true;
        return;
    }
    Routine::Handle handle = std::exchange(record.root, {});
    record.dead = true;
    record.life.reset();
    // Destroying the frame runs the routine's destructors, which may start or stop routines:
    // nothing here refers to the record any more.
    if (handle) handle.destroy();
}

void Routines::Purge() {
    if (depth_ > 0) return;
    std::erase_if(records_, [](const Record& r) { return r.dead; });
}

Routines::Record* Routines::Find(RoutineId id) {
    for (Record& record : records_)
        if (record.id == id) return record.dead || record.stopRequested ? nullptr : &record;
    return nullptr;
}

const Routines::Record* Routines::Find(RoutineId id) const {
    return const_cast<Routines*>(this)->Find(id);
}

bool Routines::Stop(RoutineId id) {
    if (id == 0) return false;
    for (size_t i = 0; i < records_.size(); ++i) {
        Record& record = records_[i];
        if (record.id != id) continue;
        if (record.dead || record.stopRequested) return false;
        Destroy(i);
        Purge();
        return true;
    }
    return false;
}

int Routines::StopOwner(const Node& owner) {
    int count = 0;
    {
        DepthGuard guard(depth_);
        for (size_t i = 0; i < records_.size(); ++i) {
            Record& record = records_[i];
            if (record.dead || record.stopRequested || record.owner != &owner) continue;
            Destroy(i);
            ++count;
        }
    }
    Purge();
    return count;
}

bool Routines::IsRunning(RoutineId id) const {
    return id != 0 && Find(id) != nullptr;
}

int Routines::RunningCount() const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [](const Record& r) {
        return !r.dead && !r.stopRequested;
    }));
}

void Routines::Clear() {
    {
        DepthGuard guard(depth_);
        for (size_t i = 0; i < records_.size(); ++i)
            Destroy(i);
    }
    Purge();
}

void Routines::Update(float dt) {
    if (updating_) return;
    if (!(dt > 0)) dt = 0;
    updating_ = true;
    {
        DepthGuard guard(depth_);
        struct ResetFlag {
            bool& flag;
            ~ResetFlag() { flag = false; }
        } reset{updating_};
        // Routines started from here on wait from the next Update.
        const size_t count = records_.size();
        for (size_t i = 0; i < count; ++i) {
            Record& record = records_[i];
            if (record.dead || record.stopRequested) continue;
            if (OwnerGone(record)) {
                Destroy(i);
                continue;
            }
            Drive(i, dt);
        }
    }
    Purge();
}

void Routines::Drive(size_t index, float dt) {
    Routine::Handle inner = Innermost(records_[index].root);
    routine_detail::WaitState& wait = inner.promise().wait;
    double carry = 0;  // time past the end of the wait that just ended
    bool ready = false;
    switch (wait.kind) {
        case WaitKind::Seconds:
            wait.waited += dt;
            ready = wait.waited + kTimeEpsilon >= wait.seconds;
            carry = std::max(0.0, wait.waited - wait.seconds);
            break;
        case WaitKind::Frame:
        case WaitKind::None:
            ready = true;
            break;
        case WaitKind::Until:
            ready = !wait.until || !*wait.until || (*wait.until)();
            break;
    }
    while (ready) {
        Resume(index, inner);
        Record& record = records_[index];
        if (record.stopRequested || record.root.done() || OwnerGone(record)) {
            record.stopRequested = false;
            Destroy(index);
            return;
        }
        inner = Innermost(record.root);
        routine_detail::WaitState& next = inner.promise().wait;
        ready = false;
        // A timed wait that follows at once starts with the time left over, and may be over
        // already. Waits too short to use any time up resume next frame instead of spinning.
        if (next.kind == WaitKind::Seconds && next.seconds > 2 * kTimeEpsilon) {
            next.waited = carry;
            if (next.waited + kTimeEpsilon >= next.seconds) {
                carry = std::max(0.0, next.waited - next.seconds);
                ready = true;
            }
        }
    }
}

}  // namespace tb
