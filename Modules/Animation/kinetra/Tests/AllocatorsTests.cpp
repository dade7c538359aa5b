/*
 * Exercises the in-place, chained and heap arenas and checks both the returned addresses and the
 * bookkeeping behind them. The two bump arenas round a cursor up to the alignment, then move it
 * past the request; the in-place one refuses what does not fit, while the chained one links a
 * further block. Deallocate leaves a bump arena as it is, and Release returns a chain to its empty
 * state. The heap and refusal tests route a label to a test allocator, which must stay registered
 * until the arena using it is gone.
 */
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/MemoryManagerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using kinetra::memory::ChainedAllocator;
using kinetra::memory::HeapAllocator;
using kinetra::memory::InPlaceAllocator;

// Each row runs on a fresh 64-byte buffer. With one byte taken, alignment 16 starts the request at
// 16, so 48 bytes end at 64 and fit, while 49 would end at 65. The refused request leaves the
// cursor at 1, not at the rounded 16.
TEST(InPlaceAllocator, FitsUpToTheBufferEndWhenRequestsAreBumped)
{
    struct Case
    {
        const char* name;
        uint64_t offset; // bytes taken before the request, at alignment 1
        uint64_t size;
        uint64_t alignment;
        bool succeeds;
        uint64_t cursorAfter; // from the buffer's start
    };
    // The size in the last row is 2^64 - 9, so adding it to the cursor's address would wrap to 9
    // bytes before the buffer and pass a plain comparison with the end.
    const Case cases[] = {
        {"ends exactly at the end", 0, 64, 16, true, 64},
        {"one byte more", 0, 65, 16, false, 0},
        {"aligned past a taken byte, ends at the end", 1, 48, 16, true, 64},
        {"aligned past a taken byte, one more", 1, 49, 16, false, 1},
        {"size 0 returns the aligned cursor", 3, 0, 8, true, 8},
        {"size 0 at the very end", 64, 0, 1, true, 64},
        {"huge size does not wrap", 0, UINT64_MAX - 8, 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The buffer's own alignment of 64 makes offsets from its start round like addresses,
        // which the expected cursors rely on.
        alignas(64) uint8_t buffer[64];
        InPlaceAllocator allocator(buffer, sizeof(buffer));
        if (c.offset != 0)
        {
            ASSERT_EQ(allocator.Allocate(c.offset, 1), buffer);
        }
        void* result = allocator.Allocate(c.size, c.alignment);
        if (c.succeeds)
        {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(result) % c.alignment, 0u);
            EXPECT_EQ(static_cast<uint8_t*>(result) + c.size, buffer + c.cursorAfter);
        }
        else
            EXPECT_EQ(result, nullptr);
        EXPECT_EQ(allocator.GetCursor(), buffer + c.cursorAfter);
    }
}

TEST(ChainedAllocator, OpensBlocksSizedForTheRequestWhenTheCurrentIsFull)
{
    ChainedAllocator allocator(kMemAnimation, 4096);
    EXPECT_EQ(allocator.GetHead(), nullptr);

    void* large = allocator.Allocate(10000, 16);
    ASSERT_NE(large, nullptr);
    const ChainedAllocator::Block* first = allocator.GetHead();
    ASSERT_NE(first, nullptr);
    // 10000 exceeds the 4096 block size, so the block grows to exactly the request; alignment 16
    // needs no padding.
    EXPECT_EQ(first->payloadSize, 10000u);
    EXPECT_EQ(first->payloadBegin, large);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(first->payloadBegin) - reinterpret_cast<const uint8_t*>(first), 32);

    void* small = allocator.Allocate(16, 16);
    ASSERT_NE(small, nullptr);
    // The first payload is filled to its last byte, so even 16 bytes need a new block, now at the
    // default 4096.
    const ChainedAllocator::Block* second = allocator.GetCurrent();
    ASSERT_NE(second, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(second->payloadSize, 4096u);
    EXPECT_EQ(second->payloadBegin, small);

    // A following small request fits behind it in the same block; size 0 moves only by the rounding.
    void* third = allocator.Allocate(1, 1);
    EXPECT_EQ(third, static_cast<uint8_t*>(small) + 16);
    // The one-byte request left the cursor at 17; alignment 8 rounds it to 24 and size 0 adds
    // nothing.
    void* empty = allocator.Allocate(0, 8);
    EXPECT_EQ(empty, static_cast<uint8_t*>(small) + 24);
    EXPECT_EQ(allocator.GetCursor(), static_cast<uint8_t*>(small) + 24);
    EXPECT_EQ(allocator.GetCurrent(), second);
}

TEST(ChainedAllocator, KeepsPayloadsInsideTheirBlocksWhenAlignmentsExceedSixteen)
{
    // Above 16 the payload's start may need padding: a start 32 bytes past a 4096 boundary has to
    // move 4064 bytes to reach the next one, and the block must hold that besides the 4096
    // requested.
    const uint64_t alignments[] = {1, 8, 16, 32, 64, 256, 4096};
    for (uint64_t alignment : alignments)
    {
        SCOPED_TRACE(alignment);
        ChainedAllocator allocator(kMemAnimation, 4096);
        for (int i = 0; i < 3; ++i)
        {
            // Each request fills a whole block, so every one opens a block of its own.
            uint8_t* pointer = static_cast<uint8_t*>(allocator.Allocate(4096, alignment));
            ASSERT_NE(pointer, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u);
            // Written end to end: ASan reports a payload running past its engine block.
            pointer[0] = 1;
            pointer[4095] = 2;
        }
    }
}

TEST(ChainedAllocator, ReleasesHarmlesslyWhenNeverUsedOrReleasedTwice)
{
    ChainedAllocator unused(kMemAnimation);
    unused.Release();
    unused.Release();
    EXPECT_EQ(unused.GetHead(), nullptr);

    // Requests of 100 exceed the block size of 64, so the chain has two blocks and Release has to
    // follow the links. The pointers must be null afterwards, or the second Release would free the
    // blocks again.
    ChainedAllocator used(kMemAnimation, 64);
    ASSERT_NE(used.Allocate(100, 16), nullptr);
    ASSERT_NE(used.Allocate(100, 16), nullptr);
    used.Release();
    EXPECT_EQ(used.GetHead(), nullptr);
    EXPECT_EQ(used.GetCurrent(), nullptr);
    EXPECT_EQ(used.GetCursor(), nullptr);
    used.Release();
    // Usable again: the next request starts a new chain.
    ASSERT_NE(used.Allocate(8, 8), nullptr);
    EXPECT_NE(used.GetHead(), nullptr);
}

TEST(ChainedAllocator, FreesNothingWhenDeallocateIsCalled)
{
    alignas(16) uint8_t buffer[64];
    InPlaceAllocator inPlace(buffer, sizeof(buffer));
    ChainedAllocator chained(kMemAnimation);
    kinetra::RuntimeBaseAllocator* arenas[] = {&inPlace, &chained};
    for (kinetra::RuntimeBaseAllocator* arena : arenas)
    {
        SCOPED_TRACE(arena == &inPlace ? "in place" : "chained");
        uint8_t* first = static_cast<uint8_t*>(arena->Allocate(8, 8));
        uint8_t* last = static_cast<uint8_t*>(arena->Allocate(8, 8));
        ASSERT_NE(last, nullptr);
        // Freed in reverse order, where a bump cursor could simply roll back; the next request
        // still lands 16 bytes behind first.
        arena->Deallocate(last);
        arena->Deallocate(first);
        // The space is not handed out again, and the freed bytes stay usable (ASan would report them).
        uint8_t* next = static_cast<uint8_t*>(arena->Allocate(8, 8));
        EXPECT_EQ(next, last + 8);
        first[0] = 1;
        last[7] = 1;
    }
}

TEST(HeapAllocator, TakesAndFreesEachBlockUnderItsLabelWhenAllocating)
{
    MemoryManagerTestSupport::RecordingAllocator recording("TEST_KINETRA_HEAP");
    const MemLabelId label = GetMemoryManager().AddCustomAllocator(&recording);
    {
        HeapAllocator allocator(label);
        void* block = allocator.Allocate(48, 32);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(recording.Contains(block));
        // At least 48, as the engine may ask for more to reach the alignment.
        EXPECT_GE(recording.GetLastSize(), 48u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
        allocator.Deallocate(block);
        EXPECT_FALSE(recording.Contains(block));
        allocator.Deallocate(nullptr);
    }
    GetMemoryManager().RemoveCustomAllocator(label);
}

TEST(ChainedAllocator, StaysIntactWhenTheEngineRefusesABlock)
{
    MemoryManagerTestSupport::RecordingAllocator refusing("TEST_KINETRA_REFUSING", true);
    const MemLabelId label = GetMemoryManager().AddCustomAllocator(&refusing);
    {
        ChainedAllocator allocator(label);
        // The refusal must reach the caller as null, with no block linked and no cursor set, so
        // that the arena still counts as empty.
        EXPECT_EQ(allocator.Allocate(16, 16), nullptr);
        EXPECT_EQ(allocator.GetHead(), nullptr);
        EXPECT_EQ(allocator.GetCursor(), nullptr);
    }
    GetMemoryManager().RemoveCustomAllocator(label);
}
