#include "StandIns/ScriptRuntime/ObjectSlabHeap.h"

#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_set>
#include <vector>

using namespace ScriptRuntime;

namespace
{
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

uintptr_t SlabAddressOf(const void* block)
{
    return reinterpret_cast<uintptr_t>(block) & ~(ObjectSlabHeap::kSlabSize - 1);
}
} // namespace

TEST(ObjectSlabHeap, SizeClassesCoverEveryRequestWhenRoundedUpToSixteenBytes)
{
    const struct
    {
        size_t size;
        uint32_t sizeClass;
    } cases[] = {{1, 1}, {16, 1}, {17, 2}, {48, 3}, {500, 32}, {512, 32}, {513, 0}, {0, 0}, {4096, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ObjectBlockClassOf(c.size), c.sizeClass);
    }
}

TEST(ObjectSlabHeap, BlocksAreSixteenByteAlignedAndZeroedWhenFreshReusedOrLarge)
{
    ObjectSlabHeap heap;
    for (int round = 0; round < 2; ++round)
        for (size_t size : {size_t(16), size_t(24), size_t(200), size_t(512), size_t(513), size_t(5000)})
        {
            SCOPED_TRACE(size);
            uint32_t sizeClass = 0;
            void* block = AllocateObjectBlock(&heap, size, &sizeClass);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(sizeClass, ObjectBlockClassOf(size));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
            EXPECT_TRUE(IsZeroed(block, size));
            std::memset(block, 0x5C, size);
            FreeObjectBlock(&heap, block, sizeClass);
        }
    ReleaseObjectSlabs(&heap);
}

// A freed tree's blocks, freed in any order, come back front to back: a tree built again lies in address
// order, and no new memory is taken while freed blocks are there.
TEST(ObjectSlabHeap, FreedBlocksAreHandedOutAgainInAddressOrderWhenFreedInAnyOrder)
{
    ObjectSlabHeap heap;
    const size_t count = 4000; // three slabs of 48-byte blocks
    RuntimeVector<void*> blocks;
    RuntimeVector<void*> again;
    again.reserve(count); // the vectors share the label's allocator: grown before the label is read
    uint32_t sizeClass = 0;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(AllocateObjectBlock(&heap, 48, &sizeClass));
    const size_t allocated = ManagedHeapBytes();
    const size_t slabBytes = heap.slabBytes;
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(54));
    for (void* block : blocks)
    {
        std::memset(block, 0xAB, 48);
        FreeObjectBlock(&heap, block, sizeClass);
    }

    for (size_t i = 0; i < count; ++i)
    {
        again.push_back(AllocateObjectBlock(&heap, 48, &sizeClass));
        ASSERT_TRUE(IsZeroed(again.back(), 48));
    }
    EXPECT_EQ(heap.slabBytes, slabBytes);
    EXPECT_EQ(ManagedHeapBytes(), allocated);
    size_t backwards = 0; // a step down happens only where the next slab begins
    for (size_t i = 1; i < again.size(); ++i)
        if (again[i] < again[i - 1])
        {
            ++backwards;
            EXPECT_NE(SlabAddressOf(again[i]), SlabAddressOf(again[i - 1]));
        }
    EXPECT_LE(backwards, slabBytes / ObjectSlabHeap::kSlabSize);
    for (void* block : again)
        FreeObjectBlock(&heap, block, sizeClass);
    ReleaseObjectSlabs(&heap);
}

TEST(ObjectSlabHeap, LabelAccountsSlabsUntilTheyAreReleased)
{
    ObjectSlabHeap heap;
    const size_t before = ManagedHeapBytes();
    void* blocks[64];
    uint32_t classes[64];
    for (int i = 0; i < 64; ++i)
        blocks[i] = AllocateObjectBlock(&heap, 256, &classes[i]);
    const size_t allocated = ManagedHeapBytes();
    EXPECT_GE(allocated, before + 64 * 256);
    for (int i = 0; i < 64; ++i)
        FreeObjectBlock(&heap, blocks[i], classes[i]);
    EXPECT_EQ(ManagedHeapBytes(), allocated); // idle, still the managed heap's memory
    ReleaseObjectSlabs(&heap);
    EXPECT_EQ(ManagedHeapBytes(), before);
}

TEST(ObjectSlabHeap, IdleSlabsPastTheCapGoBackToTheMemoryManagerWhenTrimmed)
{
    ObjectSlabHeap heap;
    const size_t blockSize = ObjectSlabHeap::kLargestSlabBlock;
    const size_t count = (ObjectSlabHeap::kMaxIdleBytes + 8 * ObjectSlabHeap::kSlabSize) / blockSize;
    RuntimeVector<void*> blocks;
    uint32_t sizeClass = 0;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(AllocateObjectBlock(&heap, blockSize, &sizeClass));
    ASSERT_GT(heap.slabBytes, ObjectSlabHeap::kMaxIdleBytes);
    TrimObjectSlabs(&heap); // nothing freed: nothing to give back
    const size_t allocated = ManagedHeapBytes();
    EXPECT_EQ(ManagedHeapBytes(), allocated);
    for (void* block : blocks)
        FreeObjectBlock(&heap, block, sizeClass);
    TrimObjectSlabs(&heap);
    EXPECT_LE(heap.slabBytes, ObjectSlabHeap::kMaxIdleBytes);
    EXPECT_LT(ManagedHeapBytes(), allocated);
    ReleaseObjectSlabs(&heap);
}

TEST(ObjectSlabHeap, FreeWithoutAHeapGoesToTheMemoryManagerWhenTheThreadHasNoState)
{
    const size_t before = ManagedHeapBytes();
    uint32_t sizeClass = 7;
    void* block = AllocateObjectBlock(nullptr, 100, &sizeClass);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(sizeClass, 0u);
    EXPECT_GT(ManagedHeapBytes(), before);
    FreeObjectBlock(nullptr, block, sizeClass);
    EXPECT_EQ(ManagedHeapBytes(), before);
}

// Objects die on other threads, and threads end while their objects live on: a block freed elsewhere
// returns to its slab, and a slab of an ended thread serves the next thread that needs its class.
TEST(ObjectSlabHeap, BlocksFreedOnAnotherThreadOrOutlivingTheirThreadAreUsedAgainWhenTheClassIsAsked)
{
    RuntimeVector<void*> blocks;
    blocks.reserve(2000); // the vector shares the label's allocator: grown before the label is read
    const size_t before = ManagedHeapBytes();
    ObjectSlabHeap heap;
    uint32_t sizeClass = 0;
    void* mine = AllocateObjectBlock(&heap, 80, &sizeClass);
    std::memset(mine, 0x11, 80);
    void* survivor = nullptr;
    uint32_t survivorClass = 0;
    std::thread other(
        [&]
        {
            FreeObjectBlock(nullptr, mine, sizeClass);
            ObjectSlabHeap ending;
            survivor = AllocateObjectBlock(&ending, 208, &survivorClass);
            ReleaseObjectSlabs(&ending); // the thread ends with the block still live
        });
    other.join();

    // The owner finds the freed block when it scans its slab again: the slab is all it has of the class.
    bool reused = false;
    for (int i = 0; i < 2000 && !reused; ++i)
    {
        blocks.push_back(AllocateObjectBlock(&heap, 80, &sizeClass));
        reused = blocks.back() == mine;
    }
    EXPECT_TRUE(reused);
    EXPECT_TRUE(IsZeroed(mine, 80));
    for (void* block : blocks)
        FreeObjectBlock(&heap, block, sizeClass);

    uint32_t adoptedClass = 0;
    void* adopted = AllocateObjectBlock(&heap, 200, &adoptedClass);
    EXPECT_EQ(adoptedClass, survivorClass);
    EXPECT_EQ(SlabAddressOf(adopted), SlabAddressOf(survivor));
    EXPECT_NE(adopted, survivor);
    FreeObjectBlock(&heap, adopted, adoptedClass);
    FreeObjectBlock(&heap, survivor, survivorClass);
    ReleaseObjectSlabs(&heap);
    // Nothing kept; less when the heap also took up and gave back an empty slab an earlier thread left.
    EXPECT_LE(ManagedHeapBytes(), before);
}

// The owner takes free blocks a bitmap word at a time while another thread sets bits in the same words:
// no block may be handed out while it is still live, and each comes back zeroed.
TEST(ObjectSlabHeap, NoBlockIsHandedOutTwiceWhenAnotherThreadFreesWhileTheOwnerAllocates)
{
    const size_t before = ManagedHeapBytes();
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<void*> handedOver;
        std::unordered_set<void*> live;
        bool done = false;
        ObjectSlabHeap heap;
        std::thread freer([&] {
            for (;;)
            {
                std::unique_lock<std::mutex> lock(mutex);
                ready.wait(lock, [&] { return done || !handedOver.empty(); });
                if (handedOver.empty())
                    return;
                void* block = handedOver.front();
                handedOver.pop_front();
                live.erase(block);
                lock.unlock();
                FreeObjectBlock(nullptr, block, ObjectBlockClassOf(32));
            }
        });
        size_t duplicates = 0;
        size_t dirty = 0;
        for (int i = 0; i < 20000; ++i)
        {
            uint32_t sizeClass = 0;
            void* block = AllocateObjectBlock(&heap, 32, &sizeClass);
            dirty += IsZeroed(block, 32) ? 0 : 1;
            std::memset(block, 0x3C, 32);
            std::lock_guard<std::mutex> lock(mutex);
            duplicates += live.insert(block).second ? 0 : 1;
            handedOver.push_back(block);
            ready.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        ready.notify_one();
        freer.join();
        EXPECT_EQ(duplicates, 0u);
        EXPECT_EQ(dirty, 0u);
        ReleaseObjectSlabs(&heap);
    }
    EXPECT_LE(ManagedHeapBytes(), before); // less when an empty slab an ended thread left was taken up
}

// A class of many full slabs does not search them for each slab it adds, yet still finds what was freed:
// the owner's own frees at once, another thread's before the class has grown by an eighth more.
TEST(ObjectSlabHeap, BlocksFreedAmongManyFullSlabsAreFoundBeforeTheClassGrowsFar)
{
    constexpr size_t kSize = 16;
    constexpr size_t kFullSlabs = 64;
    ObjectSlabHeap heap;
    std::vector<void*> blocks;
    std::unordered_set<uintptr_t> slabs;
    uint32_t sizeClass = 0;
    // Fill the class until a new slab's first block comes out: every slab before it is full.
    while (slabs.size() <= kFullSlabs)
    {
        blocks.push_back(AllocateObjectBlock(&heap, kSize, &sizeClass));
        slabs.insert(SlabAddressOf(blocks.back()));
    }
    const size_t slabsBefore = slabs.size();
    // Allocates until the block comes out again; the slabs added on the way are counted.
    auto slabsAddedUntil = [&](void* wanted) -> size_t {
        const size_t atStart = slabs.size();
        for (size_t i = 0; i < 4 * 4096 * kFullSlabs; ++i)
        {
            blocks.push_back(AllocateObjectBlock(&heap, kSize, &sizeClass));
            slabs.insert(SlabAddressOf(blocks.back()));
            if (blocks.back() == wanted)
                return slabs.size() - atStart;
        }
        return SIZE_MAX;
    };

    void* ownFreed = blocks[10];
    FreeObjectBlock(&heap, ownFreed, sizeClass);
    EXPECT_EQ(slabsAddedUntil(ownFreed), 0u) << "taken once the slab in use runs out, before a new one";

    // Into a new slab, past a search that found nothing: only the class's growth brings the next search.
    for (const size_t atStart = slabs.size(); slabs.size() == atStart;)
    {
        blocks.push_back(AllocateObjectBlock(&heap, kSize, &sizeClass));
        slabs.insert(SlabAddressOf(blocks.back()));
    }
    void* otherFreed = blocks[5000];
    std::thread([&] { FreeObjectBlock(nullptr, otherFreed, sizeClass); }).join();
    const size_t added = slabsAddedUntil(otherFreed);
    EXPECT_LE(added, slabsBefore / 8 + 1) << "found within an eighth more slabs";

    for (void* block : blocks)
        if (block != ownFreed && block != otherFreed)
            FreeObjectBlock(&heap, block, sizeClass);
    FreeObjectBlock(&heap, ownFreed, sizeClass);
    FreeObjectBlock(&heap, otherFreed, sizeClass);
    ReleaseObjectSlabs(&heap);
}
