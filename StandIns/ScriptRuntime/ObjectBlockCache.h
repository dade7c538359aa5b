#pragma once
// A per-thread cache of the small blocks script objects live in. Parsers and model readers make and
// drop hundreds of thousands of small objects between two safe points; going to the memory manager
// for each costs more than the object's own work. Blocks come from the memory manager under the
// managed heap's label (so the label accounts every block, cached or live) in 16-byte size classes;
// a freed block goes to the freeing thread's cache, whichever thread allocated it, and is handed out
// again zeroed. The cache holds a bounded number of bytes; blocks past it, and larger blocks, go back
// to the memory manager at once.
#include <cstddef>
#include <cstdint>

namespace ScriptRuntime
{
struct ObjectBlockCache
{
    static constexpr size_t kGranule = 16;
    static constexpr uint32_t kClassCount = 32; // blocks of 16 to 512 bytes
    static constexpr size_t kLargestCachedBlock = kGranule * kClassCount;
    static constexpr size_t kMaxCachedBytes = size_t(32) << 20;

    struct FreeBlock
    {
        FreeBlock* next;
    };
    FreeBlock* lists[kClassCount + 1] = {};
    size_t cachedBytes = 0;
};

// The size class (1 to kClassCount) of a block of totalSize bytes, or 0 when it is not cached.
constexpr uint32_t ObjectBlockClassOf(size_t totalSize)
{
    return totalSize == 0 || totalSize > ObjectBlockCache::kLargestCachedBlock
               ? 0u
               : static_cast<uint32_t>((totalSize + ObjectBlockCache::kGranule - 1) / ObjectBlockCache::kGranule);
}

// A zeroed, 16-aligned block of totalSize bytes; *sizeClass receives its class (0: not from a class,
// free it with the size class 0). The cache may be null (a thread without state). Null when memory
// runs out.
void* AllocateObjectBlock(ObjectBlockCache* cache, size_t totalSize, uint32_t* sizeClass);
// Returns a block of the given class to the cache (or to the memory manager when the cache is null,
// full, or the class is 0).
void FreeObjectBlock(ObjectBlockCache* cache, void* block, uint32_t sizeClass);
// Gives every cached block back to the memory manager.
void ReleaseObjectBlocks(ObjectBlockCache* cache);
} // namespace ScriptRuntime
