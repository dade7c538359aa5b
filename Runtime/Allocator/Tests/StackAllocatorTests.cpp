/*
 * Checks a stack allocator that carves blocks with a header from one fixed buffer and sends what
 * does not fit to a fallback label. Most tests build a fixture that binds this label to a
 * recording allocator, then compare used bytes, counts and addresses after each step. A block
 * released below a live one is counted off at once, but its space returns only when nothing live
 * is above it. The last test runs only under AddressSanitizer and expects writes to memory that is
 * not handed out to end the process.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Tests/MemoryManagerTestSupport.h"
#include "Tests/ChildSanitizerFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace StackAllocatorTests
{
using MemoryManagerTestSupport::RecordingAllocator;

// A stack allocator of the test's own whose fallback label is bound to a recording allocator, so
// the test sees which requests overflowed.
class StackWithFallback
{
public:
    explicit StackWithFallback(size_t size)
        : m_Label(GetMemoryManager().AddCustomAllocator(&m_Fallback)), m_Stack(size, m_Label, "TEST_STACK")
    {
    }
    // The body runs before the members are destroyed, so the label is removed while the recording
    // allocator still exists.
    ~StackWithFallback() { GetMemoryManager().RemoveCustomAllocator(m_Label); }

    StackAllocator& Stack() { return m_Stack; }
    RecordingAllocator& Fallback() { return m_Fallback; }

private:
    // Members are built in the order of declaration: the label needs the address of the recording
    // allocator, and the stack needs the label. Reordering them would use a member before it is
    // built.
    RecordingAllocator m_Fallback{"TEST_FALLBACK"};
    MemLabelId m_Label;
    StackAllocator m_Stack;
};

// Byte i gets seed + i * 7, cut to eight bits: seed 11 gives 11, 18, 25. Neighbouring bytes
// differ, so a copy from a shifted address does not match.
void Fill(void* ptr, size_t size, unsigned char seed)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(ptr)[i] = static_cast<unsigned char>(seed + i * 7);
}

// Recomputes the pattern of Fill, so size and seed must fit the earlier call. A smaller size
// checks just the front of the block, and size 0 is true.
bool HasFill(const void* ptr, size_t size, unsigned char seed)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (static_cast<const unsigned char*>(ptr)[i] != static_cast<unsigned char>(seed + i * 7))
            return false;
    }
    return true;
}

// The alignment must be a power of two, or the mask does not clear the right bits. With alignment
// 16, 101 becomes 116 and then 112, while 112 stays 112.
uintptr_t AlignUp(uintptr_t value, size_t alignment)
{
    return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}
} // namespace StackAllocatorTests

// Runs all six release orders of three blocks. In the order 1, 2, 0 the first release keeps the
// top at block 2, the second drops it past the already released block 1 to the end of block 0, and
// the third empties the stack.
TEST(StackAllocator, ReclaimsReleasedBlocksOnlyWhenNothingLiveIsAboveThemWhenReleasedInAnyOrder)
{
    using namespace StackAllocatorTests;
    // Blocks 0, 1, 2 of 100, 200, 300 bytes; each case releases them in the given order. The used
    // bytes must always end at the highest block still live.
    const int orders[][3] = {{2, 1, 0}, {1, 0, 2}, {0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}};
    const size_t sizes[] = {100, 200, 300};
    for (const auto& order : orders)
    {
        SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2]);
        StackWithFallback fixture(4096);
        StackAllocator& stack = fixture.Stack();
        void* blocks[3];
        size_t ends[3];
        for (int i = 0; i < 3; ++i)
        {
            blocks[i] = stack.Allocate(sizes[i], 16);
            ASSERT_NE(blocks[i], nullptr);
            ASSERT_TRUE(stack.IsInBuffer(blocks[i]));
            // Remembers the top after each block, so the expected values below need no knowledge
            // of header or padding sizes.
            ends[i] = stack.GetUsedBytes();
        }
        bool live[3] = {true, true, true};
        for (int step = 0; step < 3; ++step)
        {
            const int index = order[step];
            stack.Deallocate(blocks[index]);
            live[index] = false;
            size_t expectedUsed = 0;
            // Later live blocks overwrite earlier ones, so the end of the highest live block
            // remains, or 0 when none is live.
            for (int i = 0; i < 3; ++i)
                expectedUsed = live[i] ? ends[i] : expectedUsed;
            EXPECT_EQ(stack.GetUsedBytes(), expectedUsed) << "after releasing block " << index;
        }
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
        EXPECT_EQ(stack.GetAllocatorOverhead(), 0u);
    }
}

TEST(StackAllocator, CountsSizeHeaderAndConfiguredReserveWhenBlocksAreLive)
{
    using namespace StackAllocatorTests;
    StackWithFallback fixture(8192);
    StackAllocator& stack = fixture.Stack();
    EXPECT_EQ(stack.GetReservedMemorySize(), 8192u);
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(30, 16);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 130u);
    // Two headers of 16 bytes. The 12 bytes that bring the end of the first block from 116 to 128
    // are not part of the overhead.
    EXPECT_EQ(stack.GetAllocatorOverhead(), 32u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 2);
    EXPECT_EQ(stack.GetPtrSize(a), 100u);
    // Needs only the block pointer and no allocator object, and must agree with the size that was
    // requested.
    EXPECT_EQ(StackAllocator::ReadBlockSize(b), 30u);
    stack.Deallocate(a); // out of order: counted off at once, space kept
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 30u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 1);
    stack.Deallocate(a); // a second release of a marked block changes nothing
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 30u);
    // The peak keeps the 100 + 30 bytes that were live together, although only 30 are left.
    EXPECT_EQ(stack.GetPeakAllocatedMemorySize(), 130u);
    stack.Deallocate(b);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetReservedMemorySize(), 8192u);
}

TEST(StackAllocator, PlacesHeaderSpaceOfTheAlignmentBeforeTheBlockWhenAlignmentExceeds16)
{
    using namespace StackAllocatorTests;
    struct Case
    {
        size_t alignment;
        size_t headerSpace;
    };
    // The space before the block grows with the alignment, so that the block behind the header is
    // itself aligned.
    const Case cases[] = {{16, 16}, {32, 32}, {64, 64}, {256, 256}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment);
        StackWithFallback fixture(4096);
        StackAllocator& stack = fixture.Stack();
        // One byte leaves the free start unaligned, so the next request has to round up before it
        // places its header space.
        char* first = static_cast<char*>(stack.Allocate(1, 16));
        char* aligned = static_cast<char*>(stack.Allocate(40, c.alignment));
        ASSERT_TRUE(stack.IsInBuffer(aligned));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % c.alignment, 0u);
        // Where the header space starts. For alignment 64 and a first block at 4112, 4113 rounds
        // up to 4160 and the block lies 64 bytes further, at 4224.
        const uintptr_t alignedStart = AlignUp(reinterpret_cast<uintptr_t>(first + 1), c.alignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) - alignedStart, c.headerSpace);
        EXPECT_EQ(stack.GetPtrSize(aligned), 40u);
        stack.Deallocate(aligned);
        stack.Deallocate(first);
        EXPECT_TRUE(stack.IsEmpty());
    }
}

TEST(StackAllocator, ServesFromTheFallbackLabelWhenTheRequestDoesNotFit)
{
    using namespace StackAllocatorTests;
    constexpr size_t kCapacity = 1024;
    struct Case
    {
        size_t size;
        size_t alignment;
        bool onStack;
    };
    // An empty 1024-byte buffer holds one block of up to 1008 bytes behind its 16-byte header.
    const Case cases[] = {{1007, 16, true}, {1008, 16, true}, {1009, 16, false}, {2000, 32, false}, {8, 1024, false}};
    // 1008 + 16 fills the 1024 bytes exactly and 1009 is one too many. The 8-byte request fails
    // for its alignment, since 1024 bytes of header space leave no room for the block.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " alignment " << c.alignment);
        StackWithFallback fixture(kCapacity);
        StackAllocator& stack = fixture.Stack();
        void* ptr = stack.Allocate(c.size, c.alignment);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(stack.IsInBuffer(ptr), c.onStack);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % c.alignment, 0u);
        if (!c.onStack)
        {
            // The fallback must see the caller's size and alignment, without the stack's header
            // added.
            EXPECT_EQ(fixture.Fallback().GetLastSize(), c.size);
            EXPECT_EQ(fixture.Fallback().GetLastAlignment(), c.alignment);
            EXPECT_TRUE(stack.IsEmpty());
            EXPECT_TRUE(stack.Contains(ptr)); // the fallback allocator answers for its block
            EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
        }
        // Writes the whole requested size, which for 1008 bytes reaches the last byte of the
        // buffer.
        Fill(ptr, c.size, 3);
        // The caller releases both kinds of block the same way; the stack has to find out whether
        // the block is its own or the fallback's.
        EXPECT_TRUE(stack.TryDeallocate(ptr));
        EXPECT_FALSE(fixture.Fallback().Contains(ptr));
        EXPECT_TRUE(stack.IsEmpty());
    }
}

TEST(StackAllocator, FallsBackWhenTheRemainingBufferIsTooSmallBehindLiveBlocks)
{
    using namespace StackAllocatorTests;
    StackWithFallback fixture(1024);
    StackAllocator& stack = fixture.Stack();
    void* base = stack.Allocate(600, 16);
    // The first block ends at 616, so the next header would start at 624, and 624 + 16 + 600 =
    // 1240 exceeds 1024. The later 200 bytes end at 840 and fit.
    void* overflow = stack.Allocate(600, 16);
    EXPECT_TRUE(stack.IsInBuffer(base));
    EXPECT_FALSE(stack.IsInBuffer(overflow));
    // The overflowing block never became the top: releasing it leaves the stack as it was.
    stack.Deallocate(overflow);
    // Reads the size from the header of the live block, which the release of the foreign block
    // must leave untouched.
    EXPECT_EQ(stack.GetPtrSize(base), 600u);
    void* small = stack.Allocate(200, 16);
    EXPECT_TRUE(stack.IsInBuffer(small));
    stack.Deallocate(small);
    stack.Deallocate(base);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, ResizesInPlaceOnlyWhenTheBlockIsTheTopOrShrinksWhenReallocated)
{
    using namespace StackAllocatorTests;
    struct Case
    {
        const char* what;
        bool top;
        size_t newSize;
        // In place means that the returned pointer equals the old one. A block can move and still
        // stay on the stack, as the growing lower block does.
        bool inPlace;
        bool onStack;
    };
    // Below: a 100-byte block; on top of it (for the non-top cases) a 50-byte block; 4096 bytes in all.
    const Case cases[] = {
        {"top grows within the buffer", true, 3000, true, true},
        // In place while old size + the bytes behind the aligned free start exceed the new size:
        // 100 + (4096 - 128) = 4068.
        {"top grows just below the in-place limit", true, 4067, true, true},
        {"top grows to the in-place limit", true, 4068, false, false},
        {"top grows past the buffer end", true, 5000, false, false},
        {"top shrinks", true, 10, true, true},
        {"lower block grows", false, 120, false, true},
        {"lower block shrinks", false, 60, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StackWithFallback fixture(4096);
        StackAllocator& stack = fixture.Stack();
        void* lower = stack.Allocate(100, 16);
        Fill(lower, 100, 11);
        // Null in the top cases, so the release of upper at the end must accept null.
        void* upper = c.top ? nullptr : stack.Allocate(50, 16);
        void* moved = stack.Reallocate(lower, c.newSize, 16);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved == lower, c.inPlace);
        EXPECT_EQ(stack.IsInBuffer(moved), c.onStack);
        // Only bytes that both sizes share can be compared: 10 after the shrink to 10, and 100
        // after the growth to 3000.
        EXPECT_TRUE(HasFill(moved, std::min<size_t>(100, c.newSize), 11));
        if (c.onStack)
        {
            EXPECT_EQ(stack.GetPtrSize(moved), c.newSize);
        }
        const size_t upperSize = upper != nullptr ? 50 : 0;
        // A block that moved to the fallback no longer counts here. When the lower block grows,
        // its old 100 bytes are counted off and 120 + 50 = 170 remain.
        const size_t movedSize = c.onStack ? c.newSize : 0;
        EXPECT_EQ(stack.GetAllocatedMemorySize(), movedSize + upperSize);
        // The shrunken lower block is released from under upper here, so in that case the stack
        // becomes empty only with the next release.
        stack.Deallocate(moved);
        stack.Deallocate(upper);
        EXPECT_TRUE(stack.IsEmpty());
        EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    }
}

TEST(StackAllocator, AllocatesWhenReallocatingNullAndReallocatesFallbackBlocksThere)
{
    using namespace StackAllocatorTests;
    // The buffer is small enough that 1000 bytes overflow while the first 32 fit.
    StackWithFallback fixture(256);
    StackAllocator& stack = fixture.Stack();
    void* ptr = stack.Reallocate(nullptr, 32, 16);
    EXPECT_TRUE(stack.IsInBuffer(ptr));
    void* big = stack.Allocate(1000, 16);
    ASSERT_FALSE(stack.IsInBuffer(big));
    void* bigger = stack.Reallocate(big, 2000, 16);
    EXPECT_FALSE(stack.IsInBuffer(bigger));
    // The recorded size shows that the larger request reached the fallback too, instead of being
    // tried on the stack.
    EXPECT_EQ(fixture.Fallback().GetLastSize(), 2000u);
    free(big); // the recording allocator's reallocation only allocates
    stack.Deallocate(bigger);
    stack.Deallocate(ptr);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocator, OwnsBufferAddressesOnlyWhileTheStackHoldsBlocksWhenAskedContains)
{
    using namespace StackAllocatorTests;
    StackWithFallback fixture(1024);
    StackAllocator& stack = fixture.Stack();
    char* block = static_cast<char*>(stack.Allocate(64, 16));
    EXPECT_TRUE(stack.Contains(block));
    EXPECT_TRUE(stack.Contains(block + 10));
    // Byte 500 lies far behind the 64-byte block. The answer depends on the buffer's range, not on
    // the bounds of single blocks.
    EXPECT_TRUE(stack.Contains(block + 500)); // inside the buffer while it is not empty
    EXPECT_FALSE(stack.Contains(nullptr));
    int onStack = 0;
    EXPECT_FALSE(stack.Contains(&onStack));
    stack.Deallocate(block);
    // Empty: the buffer owns nothing, and the fallback allocator is asked instead.
    EXPECT_FALSE(stack.Contains(block));
    EXPECT_FALSE(stack.Contains(block + 10));
}

TEST(StackAllocator, EmptiesTheStackAndItsCountsWhenAllIsReleased)
{
    using namespace StackAllocatorTests;
    StackWithFallback fixture(2048);
    StackAllocator& stack = fixture.Stack();
    void* a = stack.Allocate(100, 16);
    void* b = stack.Allocate(200, 16);
    stack.Allocate(300, 16);
    // Leaves a released block beneath a live one, so ReleaseAll has to clear a marked block as
    // well as live ones.
    stack.Deallocate(b);
    stack.ReleaseAll();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.GetUsedBytes(), 0u);
    EXPECT_EQ(stack.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(stack.GetNumberOfAllocations(), 0);
    // The buffer is whole again.
    void* again = stack.Allocate(2048 - 16, 16);
    // 2032 bytes and the 16-byte header take all 2048, so this fits only if nothing is left over.
    // The address of the first block shows that carving starts again at the front.
    EXPECT_EQ(again, a);
    stack.Deallocate(again);
}

TEST(StackAllocator, KeepsTheConfiguredBufferWhenFrameMaintenanceRuns)
{
    using namespace StackAllocatorTests;
    StackWithFallback fixture(512);
    StackAllocator& stack = fixture.Stack();
    void* ptr = stack.Allocate(100, 16);
    // Run once with a live block and once on the empty stack; neither run may change the capacity
    // or lose the block.
    stack.FrameMaintenance(false);
    EXPECT_EQ(stack.GetCapacity(), 512u);
    EXPECT_TRUE(stack.Contains(ptr));
    stack.Deallocate(ptr);
    stack.FrameMaintenance(true);
    EXPECT_EQ(stack.GetCapacity(), stack.GetConfiguredSize());
}

#if defined(QUARN_ADDRESS_SANITIZER)
TEST(StackAllocatorDeathTest, ReportsTouchOfCarvedMemoryWhenItIsNotHandedOut)
{
    const ExpectedChildSanitizerFaults expected;
    using namespace StackAllocatorTests;
    struct Case
    {
        const char* what;
        int touch; // 0: past the live block's end, 1: a popped block, 2: a block released out of order
    };
    for (Case c : {Case{"past the end", 0}, Case{"popped", 1}, Case{"released below a live block", 2}})
    {
        SCOPED_TRACE(c.what);
        // The statement runs in a child process, so the write does not end the test run. The block
        // is 40 bytes, a multiple of the sanitizer's 8-byte granule, so the first byte behind it
        // can be poisoned on its own.
        EXPECT_DEATH(
            {
                static StackAllocator stack(4096, kMemTempOverflow, "TEST_STACK");
                char* block = static_cast<char*>(stack.Allocate(40, 16));
                char* target = block + 40;
                if (c.touch != 0)
                {
                    // Puts a live block on top. Deallocate then releases the lower block out of
                    // order, while ReleaseAll pops both.
                    stack.Allocate(16, 16);
                    if (c.touch == 1)
                        stack.ReleaseAll();
                    else
                        stack.Deallocate(block);
                    target = block;
                }
                *static_cast<volatile char*>(target) = 1;
            },
            "use-after-poison");
    }
}
#endif
