#pragma once
// Small blocks kept by each thread and handed out again: the scene tree's nodes, their life
// tokens, renderables and components are made and dropped by the thousand when a level opens and
// ends, and a block dropped is the next one of its size taken, without a trip to the heap. Blocks
// are cut from larger slabs, so that the first level's opening asks the heap a few times instead
// of once per node. A block is given back in the thread that took it.
#include <cstddef>
#include <memory>

namespace tb::blocks {

// A block of at least `size` bytes aligned to `alignment` (at most 64 is kept; larger sizes and
// alignments come from the heap as usual).
void* Take(std::size_t size, std::size_t alignment = alignof(std::max_align_t));
// Gives back a block taken with the same size and alignment.
void Give(void* block, std::size_t size,
          std::size_t alignment = alignof(std::max_align_t)) noexcept;

// Places what a standard container or shared pointer allocates one at a time in kept blocks.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n != 1) return std::allocator<T>{}.allocate(n);
        return static_cast<T*>(Take(sizeof(T), alignof(T)));
    }
    void deallocate(T* block, std::size_t n) noexcept {
        if (n != 1) return std::allocator<T>{}.deallocate(block, n);
        Give(block, sizeof(T), alignof(T));
    }
    template <class U>
    bool operator==(const Allocator<U>&) const {
        return true;
    }
};

}  // namespace tb::blocks

// Class-wide allocation from kept blocks, for a class whose objects are made and dropped in
// numbers (the deleting destructor passes the size of what is dropped).
#define TB_KEPT_BLOCKS                                                        \
    static void* operator new(std::size_t size) {                             \
        return ::tb::blocks::Take(size);                                      \
    }                                                                         \
    static void* operator new(std::size_t size, std::align_val_t alignment) { \
        return ::tb::blocks::Take(size, static_cast<std::size_t>(alignment)); \
    }                                                                         \
    static void operator delete(void* block, std::size_t size) noexcept {     \
        ::tb::blocks::Give(block, size);                                      \
    }                                                                         \
    static void operator delete(void* block, std::size_t size,                \
                                std::align_val_t alignment) noexcept {        \
        ::tb::blocks::Give(block, size, static_cast<std::size_t>(alignment)); \
    }
