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
    // Asks for huge pages under a block of kHugePageRequestSize bytes or more (tables and arrays
    // read all over, where 4 KB pages make nearly every random read miss the TLB too). Advice only:
    // nothing changes where the system does not take it. Malloc and Realloc do it themselves.
    static constexpr size_t kHugePageRequestSize = 4 * 1024 * 1024;
    static void AdviseHugePages(void* block, size_t size);
};
