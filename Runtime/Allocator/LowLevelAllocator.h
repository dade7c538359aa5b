#pragma once
// Where QuarnDefaultAllocator takes its blocks: the system heap. A template parameter rather than a
// virtual interface, so the allocator's hot path calls malloc directly. Any thread.
#include <cstddef>

class LowLevelAllocator
{
public:
    // Blocks are at least 8-byte aligned (the header placement relies on it).
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // Bytes the block may hold (at least what was asked for); lets the allocator reuse blocks.
    static size_t UsableSize(void* ptr);
};
