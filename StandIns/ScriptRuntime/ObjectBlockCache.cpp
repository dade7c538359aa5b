/*
 * Keeps freed small blocks on one last-in, first-out list per size class and falls back to the
 * labelled allocator when a list is empty. The class reported at allocation must come back with
 * the free, because it alone selects the list and the byte count. Nothing here locks, so threads
 * must not use one cache concurrently.
 */
#include "StandIns/ScriptRuntime/ObjectBlockCache.h"

#include "StandIns/ScriptRuntime/LabelAllocator.h"

#include <cstring>

namespace ScriptRuntime
{
void* AllocateObjectBlock(ObjectBlockCache* cache, size_t totalSize, uint32_t* sizeClass)
{
    const uint32_t cls = ObjectBlockClassOf(totalSize);
    *sizeClass = cls;
    if (cls == 0)
        return AllocateZeroedWithLabel(1, totalSize, 16, kManagedHeapLabel, kAllocateMayFail, __FILE__, __LINE__);
    // A 40-byte request is class 3 and gets 48 bytes, so any block on a list fits every request of
    // its class.
    const size_t blockSize = size_t(cls) * ObjectBlockCache::kGranule;
    if (cache != nullptr)
    {
        if (ObjectBlockCache::FreeBlock* block = cache->lists[cls])
        {
            // The link occupies the block's own first bytes, so it is read before the memset
            // clears it.
            cache->lists[cls] = block->next;
            cache->cachedBytes -= blockSize;
            std::memset(block, 0, blockSize);
            return block;
        }
    }
    return AllocateZeroedWithLabel(1, blockSize, 16, kManagedHeapLabel, kAllocateMayFail, __FILE__, __LINE__);
}

void FreeObjectBlock(ObjectBlockCache* cache, void* block, uint32_t sizeClass)
{
    const size_t blockSize = size_t(sizeClass) * ObjectBlockCache::kGranule;
    // The limit counts the incoming block too, so cachedBytes never passes kMaxCachedBytes.
    if (cache == nullptr || sizeClass == 0 || sizeClass > ObjectBlockCache::kClassCount ||
        cache->cachedBytes + blockSize > ObjectBlockCache::kMaxCachedBytes)
    {
        FreeWithLabel(block, kManagedHeapLabel);
        return;
    }
    ObjectBlockCache::FreeBlock* entry = static_cast<ObjectBlockCache::FreeBlock*>(block);
    entry->next = cache->lists[sizeClass];
    cache->lists[sizeClass] = entry;
    cache->cachedBytes += blockSize;
}

void ReleaseObjectBlocks(ObjectBlockCache* cache)
{
    for (ObjectBlockCache::FreeBlock*& head : cache->lists)
    {
        while (ObjectBlockCache::FreeBlock* block = head)
        {
            // head refers to the list slot itself, so this unlinks the block before its memory
            // goes away.
            head = block->next;
            FreeWithLabel(block, kManagedHeapLabel);
        }
    }
    cache->cachedBytes = 0;
}
} // namespace ScriptRuntime
