#pragma once
// Timed routines: coroutines that read like a script of waits.
//
//   tb::Routine FlashTwice(Node& n) {
//       for (int i = 0; i < 2; ++i) {
//           n.SetActive(false);
//           co_await tb::WaitSeconds{0.15f};
//           n.SetActive(true);
//           co_await tb::WaitSeconds{0.15f};
//       }
//   }
//   engine.routines().Start(FlashTwice(node), &node);
//
// A routine does nothing until started; Start runs it at once up to its first wait. The engine
// calls Update(dt) once per frame and resumes every routine whose wait is over:
//   WaitSeconds{s}  resumes in the first Update where the time waited reaches s - kTimeEpsilon.
//                   Time left over when a wait ends counts towards the next wait of the same
//                   routine, so a sequence of waits stays on the clock: after waits of 0.19 s and
//                   0.15 s the routine goes on in the first frame that reaches 0.34 s.
//   NextFrame{}     resumes in the next Update.
//   WaitUntil{f}    goes on at once if f() already holds, else resumes in the first Update where
//                   it holds (checked once per Update).
//   co_await other  runs another Routine inside this one and goes on when it has finished.
// Ending a routine early (Stop, its owner gone, Clear, the Routines destroyed) destroys its
// coroutine frame, so objects inside it are destroyed as if it had returned.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include "platform/coroutine_compat.h"

namespace tb {

// Whether finished routines' frames are kept for reuse. Not under the address sanitizer, which
// finds a frame used after its routine ended only when it is really freed.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRoutineFramesReused = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kRoutineFramesReused = false;
#else
inline constexpr bool kRoutineFramesReused = true;
#endif
#else
inline constexpr bool kRoutineFramesReused = true;
#endif

class Node;

// Identifies one started routine for its whole life; never reused. 0 means none.
using RoutineId = uint64_t;

namespace routine_detail {

enum class WaitKind : uint8_t { None, Seconds, Frame, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    float seconds = 0;
    double waited = 0;
    const std::function<bool()>* until = nullptr;  // lives in the suspended frame
};

}  // namespace routine_detail

class Routine {
  public:
    struct promise_type {
        routine_detail::WaitState wait;
        coro::coroutine_handle<promise_type> child;   // the routine this one is awaiting, if any
        coro::coroutine_handle<promise_type> parent;  // the routine awaiting this one, if any

        // Frames come from the freed frames of this thread's earlier routines of the same size,
        // so that a routine started again and again allocates nothing after its first runs.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ToParent {
                bool await_ready() noexcept { return false; }
                coro::coroutine_handle<> await_suspend(
                    coro::coroutine_handle<promise_type> self) noexcept {
                    auto parent = self.promise().parent;
                    if (parent) return parent;
                    return coro::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ToParent{};
        }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it to completion as part of the awaiting one.
    auto operator co_await() && {
        struct Awaiter {
            Routine inner;
            bool await_ready() const noexcept { return !inner.handle_ || inner.handle_.done(); }
            coro::coroutine_handle<> await_suspend(Handle outer) noexcept {
                outer.promise().child = inner.handle_;
                inner.handle_.promise().parent = outer;
                return inner.handle_;
            }
            void await_resume() noexcept {
                if (inner.handle_ && inner.handle_.promise().parent)
                    inner.handle_.promise().parent.promise().child = {};
            }
        };
        return Awaiter{std::move(*this)};
    }

  private:
    friend class Routines;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle Release() { return std::exchange(handle_, {}); }
    void Reset() {
        if (handle_) std::exchange(handle_, {}).destroy();
    }
    Handle handle_;
};

struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& wait = h.promise().wait;
        wait = {routine_detail::WaitKind::Seconds, seconds, 0, nullptr};
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {routine_detail::WaitKind::Frame, 0, 0, nullptr};
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return !condition || condition(); }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = {routine_detail::WaitKind::Until, 0, 0, &condition};
    }
    void await_resume() const noexcept {}
};

class Routines {
  public:
    static constexpr float kTimeEpsilon = 1e-5f;

    Routines();
    ~Routines();
    Routines(const Routines&) = delete;
    Routines& operator=(const Routines&) = delete;

    // Takes the routine over and runs it up to its first wait. With an owner, the routine stops
    // quietly once the owner is gone (or marked destroyed). Returns 0, running nothing, for an
    // empty routine or an owner already gone; a routine that finishes at once gets an id that is
    // no longer running.
    RoutineId Start(Routine routine, const Node* owner = nullptr);
    // Ends a routine where it waits. A routine that stops itself runs on to its next wait.
    bool Stop(RoutineId id);
    int StopOwner(const Node& owner);
    bool IsRunning(RoutineId id) const;
    int RunningCount() const;
    void Update(float dt);
    void Clear();

  private:
    struct Record;
    Record* Find(RoutineId id);
    const Record* Find(RoutineId id) const;
    void Drive(size_t index, float dt);
    void Resume(size_t index, Routine::Handle handle);
    void Destroy(size_t index);
    bool OwnerGone(const Record& record) const;
    void Purge();

    std::vector<Record> records_;  // in start order; ended ones are removed when nothing runs
    RoutineId nextId_ = 1;
    int depth_ = 0;  // > 0 while routine code runs (records must keep their places)
    bool updating_ = false;
};

}  // namespace tb
