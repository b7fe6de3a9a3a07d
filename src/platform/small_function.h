/*
 * Type-erases a callable behind a static table of three functions (call, move, destroy) chosen by
 * the constructor for the callable's type. The table pointer doubles as the state: null means
 * empty, otherwise the storage holds either the callable itself or a pointer to it on the heap.
 * Moving hands over both storage and table and leaves the source empty, so exactly one object owns
 * the callable and destroys it.
 */
#pragma once
// A move-only callable like std::function, holding callables of up to Capacity bytes in place:
// the game's tween callbacks carry a few pointers and values (a grid, its piece, a position), more
// than std::function keeps without a heap allocation. Larger callables still work, on the heap.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tb {

template <class Signature, std::size_t Capacity = 64>
class SmallFunction;

template <class R, class... Args, std::size_t Capacity>
class SmallFunction<R(Args...), Capacity> {
  public:
    SmallFunction() noexcept = default;
    SmallFunction(std::nullptr_t) noexcept {}

    // Excluding SmallFunction itself keeps this template from wrapping one in another, so moves
    // reach the move constructor and copies the deleted one.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, SmallFunction> &&
                                       std::is_invocable_r_v<R, D&, Args...>>>
    SmallFunction(F&& f) {
        // An empty std::function or a null function pointer makes an empty callable.
        if constexpr (std::is_constructible_v<bool, const D&> && !std::is_class_v<D>) {
            if (!static_cast<bool>(f)) return;
        } else if constexpr (requires(const D& d) { d == nullptr; }) {
            if (f == nullptr) return;
        }
        if constexpr (kFitsInPlace<D>) {
            ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
            ops_ = &kInPlaceOps<D>;
        } else {
            ::new (static_cast<void*>(storage_)) D*(new D(std::forward<F>(f)));
            ops_ = &kHeapOps<D>;
        }
    }

    SmallFunction(SmallFunction&& other) noexcept { TakeFrom(other); }
    SmallFunction& operator=(SmallFunction&& other) noexcept {
        // Without this test a self-move would destroy the callable in Reset and then find nothing
        // to take.
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    SmallFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    SmallFunction(const SmallFunction&) = delete;
    SmallFunction& operator=(const SmallFunction&) = delete;
    ~SmallFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    // Must not be called while empty, since ops_ is dereferenced unchecked. The call is const, yet
    // the callable is invoked as non-const and may change its own state.
    R operator()(Args... args) const {
        return ops_->call(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
    }

  private:
    struct Ops {
        R (*call)(void*, Args&&...);
        void (*move)(void* to, void* from) noexcept;  // move-constructs, then destroys from
        void (*destroy)(void*) noexcept;
    };

    // Moves are noexcept, so a type whose move may throw goes to the heap, where only its pointer
    // moves. With the default Capacity, 64 bytes still fit and 72 do not.
    template <class D>
    static constexpr bool kFitsInPlace =
        sizeof(D) <= Capacity &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

    template <class D>
    static constexpr Ops kInPlaceOps{[](void* p, Args&&... args) -> R {
                                         return (*static_cast<D*>(p))(std::forward<Args>(args)...);
                                     },
                                     [](void* to, void* from) noexcept {
                                         ::new (to) D(std::move(*static_cast<D*>(from)));
                                         static_cast<D*>(from)->~D();
                                     },
                                     [](void* p) noexcept { static_cast<D*>(p)->~D(); }};

    template <class D>
    static constexpr Ops kHeapOps{
        [](void* p, Args&&... args) -> R {
            return (**static_cast<D**>(p))(std::forward<Args>(args)...);
        },
        [](void* to, void* from) noexcept { ::new (to) D*(*static_cast<D**>(from)); },
        [](void* p) noexcept { std::unique_ptr<D> owned(*static_cast<D**>(p)); }};

    // Expects this object to be empty: whatever it held would be overwritten without being
    // destroyed.
    void TakeFrom(SmallFunction& other) noexcept {
        if (!other.ops_) return;
        other.ops_->move(storage_, other.storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }
    void Reset() noexcept {
        if (!ops_) return;
        const Ops* ops = ops_;
        // Cleared before destroying, so a callable whose destructor reaches back here finds it
        // empty and is not destroyed twice.
        ops_ = nullptr;
        ops->destroy(storage_);
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace tb
