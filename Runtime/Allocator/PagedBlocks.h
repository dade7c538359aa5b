#pragma once
// Small lasting blocks kept together, so that data built one owner after another (an animator's
// bindings, its playables) lies on few pages whatever holes the heap has: taken one by one from a heap
// that many owners freed a block at a time, each owner's blocks land in those holes, spread over far
// more pages and cache lines than they fill, and every later walk of them pays for it. A request of up
// to kLargestPooled bytes takes the lowest page of its size with room; larger ones, alignments above
// kAlignment and labels past the table's room take one engine block each. Any thread (one mutex).
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <new>

class PagedBlocks
{
public:
    // A page holds blocks of one size and goes back to the heap with its last block. Freed blocks are
    // poisoned under AddressSanitizer; the pool keeps page addresses disguised, so a page that nobody
    // refers to any longer is reported by the leak check.
    static constexpr size_t kPageSize = 16384;
    static constexpr size_t kLargestPooled = 1024;
    static constexpr size_t kAlignment = 16;

    // size bytes at alignment (a power of two), or null when the heap has no memory.
    static void* Allocate(size_t size, size_t alignment, MemLabelId label);
    // A block of Allocate with the same label; null is ignored.
    static void Deallocate(void* block, MemLabelId label);
    // The start of the page the block lies on; null for engine blocks and null.
    static const void* PageOf(const void* block);
    // Pages of the label that hold blocks now.
    static size_t GetPageCount(MemLabelId label);
};

// Typed construction on the paged blocks (an engine block when the type is too large for them); the
// object goes with DeletePagedObject and the same label, which takes engine blocks of the label too.
template <class T, class... Args> T* NewPagedObject(MemLabelId label, Args&&... args)
{
    void* memory = PagedBlocks::Allocate(sizeof(T), alignof(T), label);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

template <class T> void DeletePagedObject(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    PagedBlocks::Deallocate(const_cast<void*>(static_cast<const volatile void*>(object)), label);
}
