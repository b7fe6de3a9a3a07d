#include "platform/block_shelf.h"

#include <array>
#include <new>
#include <vector>

namespace tb::blocks {

namespace {

// Whether dropped blocks are kept for reuse. Not under the address sanitizer, which finds an
// object used after it was dropped only when its block is really freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReused = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kReused = false;
#else
constexpr bool kReused = true;
#endif
#else
constexpr bool kReused = true;
#endif

constexpr std::size_t kStep = 16;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kSlabAlignment = 64;
constexpr std::size_t kSlabBytes = 16 * 1024;

struct Free {
    Free* next;
};

// The blocks of one size: those given back, then what is left of the last slab cut for it.
// Each slab serves one size only, and starts at kSlabAlignment, so that blocks of a size that
// is a multiple of an alignment are all aligned to it.
struct Shelf {
    Free* free = nullptr;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
};

struct SlabDelete {
    void operator()(std::byte* slab) const noexcept {
        ::operator delete (slab, std::align_val_t{kSlabAlignment});
    }
};
using Slab = std::unique_ptr<std::byte, SlabDelete>;

enum class Gone : unsigned char { No, Freed, Kept };
thread_local Gone gone = Gone::No;

struct Store;
// This thread's store while it lives: a plain pointer, read without the check a thread-local
// object with a destructor costs on every use.
thread_local Store* open = nullptr;

struct Store {
    std::array<Shelf, kLargest / kStep> shelves;
    std::vector<Slab> slabs;
    long live = 0;  // blocks taken and not given back
    Store() { open = this; }
    ~Store() {
        open = nullptr;
        // Slabs with blocks still in use when the thread ends are left in place.
        gone = live == 0 ? Gone::Freed : Gone::Kept;
        if (live != 0)
            for (Slab& slab : slabs)
                (void)slab.release();
    }
};

Store& Stock() {
    thread_local Store store;
    return store;
}

// The size of block a request is served from, or 0 when it comes from the heap.
std::size_t BlockSize(std::size_t size, std::size_t alignment) {
    if (!kReused || size == 0 || alignment > kSlabAlignment) return 0;
    // Alignments are powers of two.
    const std::size_t step = alignment > kStep ? alignment : kStep;
    const std::size_t block = (size + step - 1) & ~(step - 1);
    return block <= kLargest ? block : 0;
}

void* FromHeap(std::size_t size, std::size_t alignment) {
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new (size, std::align_val_t{alignment});
    return ::operator new(size);
}

void ToHeap(void* block, std::size_t alignment) noexcept {
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete (block, std::align_val_t{alignment});
    else
        ::operator delete(block);
}

}  // namespace

void* Take(std::size_t size, std::size_t alignment) {
    const std::size_t block = BlockSize(size, alignment);
    if (block == 0) return FromHeap(size, alignment);
    Store* kept = open;
    if (!kept) {
        if (gone != Gone::No) return FromHeap(size, alignment);
        kept = &Stock();
    }
    Store& store = *kept;
    Shelf& shelf = store.shelves[block / kStep - 1];
    if (Free* given = shelf.free) {
        shelf.free = given->next;
        ++store.live;
        return given;
    }
    if (static_cast<std::size_t>(shelf.end - shelf.next) < block) {
        store.slabs.emplace_back(
            static_cast<std::byte*>(::operator new (kSlabBytes, std::align_val_t{kSlabAlignment})));
        shelf.next = store.slabs.back().get();
        shelf.end = shelf.next + kSlabBytes;
    }
    void* made = shelf.next;
    shelf.next += block;
    ++store.live;
    return made;
}

void Give(void* block, std::size_t size, std::size_t alignment) noexcept {
    if (!block) return;
    const std::size_t blockSize = BlockSize(size, alignment);
    if (blockSize == 0) return ToHeap(block, alignment);
    Store* kept = open;
    if (!kept) {
        if (gone == Gone::Freed) return ToHeap(block, alignment);
        // Given back after its thread's slabs were left in place: it stays where it is.
        if (gone == Gone::Kept) return;
        kept = &Stock();
    }
    Store& store = *kept;
    Shelf& shelf = store.shelves[blockSize / kStep - 1];
    auto* freed = static_cast<Free*>(block);
    freed->next = shelf.free;
    shelf.free = freed;
    --store.live;
}

}  // namespace tb::blocks
