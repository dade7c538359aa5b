#pragma once
// Small lasting blocks kept together: a request of up to kLargestPooled bytes comes from a page of
// kPageSize bytes that holds blocks of one size only, shared by every caller of the same label; it
// takes the lowest page of its size with room, and a page goes back to the heap with its last block.
// What this buys is placement: data built one owner after another (an animator's bindings, its
// playables) lies together on few pages whatever holes the heap has. Blocks taken one by one from a
// heap that many owners freed a block at a time land in those holes, each owner's data spread over
// far more pages and cache lines than it fills, and every later walk of it pays for that. Larger
// requests, alignments above kAlignment and labels past the table's room take one engine block each.
// Freed blocks are poisoned under AddressSanitizer; page addresses are kept disguised, so a page
// that nobody refers to any longer is reported by the leak check. Any thread: one mutex guards the
// pages.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>

class PagedBlocks
{
public:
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
