#pragma once
// Counts every heap allocation of the program: the global operator new is replaced by one that
// counts and forwards to malloc. Include in exactly one source file of a benchmark program; other
// files of the same program that only read the count define ALLOC_COUNTER_COUNT_ONLY first.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace alloc_counter {
inline std::atomic<int64_t> allocations{0};

inline int64_t Count() {
    return allocations.load(std::memory_order_relaxed);
}

inline void* Alloc(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

inline void* AlignedAlloc(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}
}  // namespace alloc_counter

#ifndef ALLOC_COUNTER_COUNT_ONLY
void* operator new(std::size_t size) {
    return alloc_counter::Alloc(size);
}
void* operator new[](std::size_t size) {
    return alloc_counter::Alloc(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return alloc_counter::Alloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return alloc_counter::Alloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return alloc_counter::AlignedAlloc(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return alloc_counter::AlignedAlloc(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#endif  // ALLOC_COUNTER_COUNT_ONLY
