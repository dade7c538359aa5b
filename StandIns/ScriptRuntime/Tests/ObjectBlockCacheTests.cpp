/*
 * Checks the cache that keeps freed object blocks for reuse. Requests are rounded up to classes of
 * 16 bytes, up to 512; AllocateObjectBlock reports the class, and the caller has to hand it back
 * to FreeObjectBlock. Class 0 marks a size that is not cached. What the cache holds still counts
 * as managed heap memory, which the tests read from the label's allocator, until
 * ReleaseObjectBlocks returns it.
 */
#include "StandIns/ScriptRuntime/ObjectBlockCache.h"

#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ScriptRuntime;

namespace
{
// The total is shared by everything under this label, so the tests compare it with a value taken
// earlier instead of expecting a fixed number.
size_t ManagedHeapBytes()
{
    return GetMemoryManager().GetAllocator(kManagedHeapLabel)->GetAllocatedMemorySize();
}

bool IsZeroed(const void* block, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}
} // namespace

TEST(ObjectBlockCache, SizeClassesCoverEveryRequestWhenRoundedUpToSixteenBytes)
{
    const struct
    {
        size_t size;
        // The class is the size divided by 16, rounded up: 17 gives 2 and 500 gives 32. Zero and
        // sizes past 512 give 0.
        uint32_t sizeClass;
    } cases[] = {{1, 1}, {16, 1}, {17, 2}, {48, 3}, {500, 32}, {512, 32}, {513, 0}, {0, 0}, {4096, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ObjectBlockClassOf(c.size), c.sizeClass);
    }
}

TEST(ObjectBlockCache, FreedBlockIsHandedOutAgainZeroedWhenTheSameClassIsAsked)
{
    ObjectBlockCache cache;
    uint32_t sizeClass = 0;
    void* first = AllocateObjectBlock(&cache, 40, &sizeClass);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sizeClass, 3u);
    // Dirties all 48 bytes of the class 3 block, not just the 40 asked for, so that the later zero
    // check has something to find.
    std::memset(first, 0xAB, 48);
    FreeObjectBlock(&cache, first, sizeClass);
    EXPECT_EQ(cache.cachedBytes, 48u);

    uint32_t againClass = 0;
    // 33 rounds up to 48 bytes as 40 does, so the freed block fits.
    void* again = AllocateObjectBlock(&cache, 33, &againClass); // same class, smaller request
    EXPECT_EQ(again, first);
    EXPECT_EQ(againClass, 3u);
    // Looks at the whole block: bytes past the 33 requested must be cleared too, since a later
    // user of the class may ask for all 48.
    EXPECT_TRUE(IsZeroed(again, 48));
    EXPECT_EQ(cache.cachedBytes, 0u);

    uint32_t otherClass = 0;
    void* other = AllocateObjectBlock(&cache, 64, &otherClass); // another class: not the cached block
    FreeObjectBlock(&cache, again, againClass);
    EXPECT_NE(other, first);
    FreeObjectBlock(&cache, other, otherClass);
    ReleaseObjectBlocks(&cache);
    EXPECT_EQ(cache.cachedBytes, 0u);
}

TEST(ObjectBlockCache, BlocksAreSixteenByteAlignedAndZeroedWhenFreshOrLarge)
{
    ObjectBlockCache cache;
    // 512 is the largest cached size and 513 the first that is not. The cached sizes fall into
    // four different classes, so no block freed in this loop is handed out again in it.
    for (size_t size : {size_t(16), size_t(24), size_t(200), size_t(512), size_t(513), size_t(5000)})
    {
        SCOPED_TRACE(size);
        uint32_t sizeClass = 0;
        void* block = AllocateObjectBlock(&cache, size, &sizeClass);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        EXPECT_TRUE(IsZeroed(block, size));
        // Writes the full requested size, which shows that the memory is usable to its end.
        std::memset(block, 0x5C, size);
        FreeObjectBlock(&cache, block, sizeClass);
    }
    ReleaseObjectBlocks(&cache);
}

TEST(ObjectBlockCache, LabelAccountsCachedBlocksUntilTheyAreReleased)
{
    ObjectBlockCache cache;
    const size_t before = ManagedHeapBytes();
    void* blocks[64];
    uint32_t classes[64];
    for (int i = 0; i < 64; ++i)
        blocks[i] = AllocateObjectBlock(&cache, 256, &classes[i]);
    const size_t allocated = ManagedHeapBytes();
    // At least, not exactly: the allocator may count more than was asked for.
    EXPECT_GE(allocated, before + 64 * 256);
    for (int i = 0; i < 64; ++i)
        FreeObjectBlock(&cache, blocks[i], classes[i]);
    EXPECT_EQ(ManagedHeapBytes(), allocated); // cached, still the managed heap's memory
    ReleaseObjectBlocks(&cache);
    // Back to the exact starting value, so no block stayed behind in the cache.
    EXPECT_EQ(ManagedHeapBytes(), before);
}

TEST(ObjectBlockCache, BlocksPastTheCapGoBackToTheMemoryManagerWhenFreed)
{
    ObjectBlockCache cache;
    const size_t blockSize = ObjectBlockCache::kLargestCachedBlock;
    // Eight blocks more than the cap can hold, so the last frees find the cache full.
    const size_t count = ObjectBlockCache::kMaxCachedBytes / blockSize + 8;
    RuntimeVector<void*> blocks;
    // One variable is enough for the class, because all blocks have the same size.
    uint32_t sizeClass = 0;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(AllocateObjectBlock(&cache, blockSize, &sizeClass));
    const size_t allocated = ManagedHeapBytes();
    for (void* block : blocks)
        FreeObjectBlock(&cache, block, sizeClass);
    // Exact equality relies on the cap being a multiple of the block size; otherwise the cache
    // would stop short of it.
    EXPECT_EQ(cache.cachedBytes, ObjectBlockCache::kMaxCachedBytes);
    EXPECT_LT(ManagedHeapBytes(), allocated);
    ReleaseObjectBlocks(&cache);
}

TEST(ObjectBlockCache, FreeWithoutACacheGoesToTheMemoryManagerWhenTheThreadHasNoState)
{
    const size_t before = ManagedHeapBytes();
    uint32_t sizeClass = 0;
    // A null cache is a valid argument for both allocating and freeing.
    void* block = AllocateObjectBlock(nullptr, 100, &sizeClass);
    ASSERT_NE(block, nullptr);
    EXPECT_GT(ManagedHeapBytes(), before);
    FreeObjectBlock(nullptr, block, sizeClass);
    // The memory is returned by the free itself, with no ReleaseObjectBlocks in between.
    EXPECT_EQ(ManagedHeapBytes(), before);
}
