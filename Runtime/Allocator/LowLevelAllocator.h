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
    // Asks for 4 KB pages where AdviseHugePages asked for huge ones: for a ring written a block header at
    // a time, where the first touch of a huge page would make the writing thread wait while the kernel
    // compacts memory for 2 MB and zeroes it (1 to 12 ms seen).
    static void AdviseSmallPages(void* block, size_t size);

    // Sets the system heap to keep freed memory for the next allocations instead of handing it back
    // at once: blocks below kMappedBlockSize come from the heap (not mappings of their own), and the
    // heap returns free memory only above kTrimSize. Memory handed back costs one page fault (and a
    // page zeroed by the kernel) per 4 KB when taken again, which made reloading 64 MB of assets 50
    // times slower than reading their bytes. Called once, when the memory manager starts.
    static constexpr size_t kMappedBlockSize = 32 * 1024 * 1024;
    static constexpr size_t kTrimSize = 128 * 1024 * 1024;
    static void KeepFreedMemoryForReuse();
};
