#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(IphoneNewLabelAllocator, OwnsOnlyItsLiveBlocksWhenAskedAboutAnyPointer)
{
    IphoneNewLabelAllocator allocator;
    char* ptr = static_cast<char*>(allocator.Allocate(64, 16));
    ASSERT_NE(ptr, nullptr);
    int onStack = 0;
    void* foreign = malloc(64);
    struct Case
    {
        const char* what;
        const void* ptr;
        bool expected;
    };
    const Case cases[] = {
        {"its block", ptr, true},
        {"a stack address", &onStack, false},
        {"a block of the system heap it did not hand out", foreign, false},
        {"one byte into its block", ptr + 1, false},
        {"null", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(allocator.Contains(c.ptr), c.expected);
    }
    allocator.Deallocate(ptr);
    EXPECT_FALSE(allocator.Contains(ptr));
    free(foreign);
}

TEST(IphoneNewLabelAllocator, HonoursAlignmentAndKeepsNoStatisticsWhenAllocating)
{
    IphoneNewLabelAllocator allocator("TEST new_delete");
    EXPECT_STREQ(allocator.GetName(), "TEST new_delete");
    const size_t alignments[] = {1, 8, 16, 64, 4096};
    for (size_t alignment : alignments)
    {
        SCOPED_TRACE(testing::Message() << "alignment=" << alignment);
        void* ptr = allocator.Allocate(100, alignment);
        ASSERT_NE(ptr, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % alignment, 0u);
        EXPECT_GE(allocator.GetPtrSize(ptr), 100u);
        EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
        EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
        allocator.Deallocate(ptr);
    }
}

TEST(IphoneNewLabelAllocator, KeepsDataAndOwnershipWhenReallocating)
{
    struct Case
    {
        size_t fromSize, toSize, alignment;
    };
    const Case cases[] = {
        {32, 4096, 8}, // realloc
        {4096, 32, 8},
        {100, 300, 64}, // a fresh aligned block
        {300, 100, 64},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromSize << " -> " << c.toSize << " @" << c.alignment);
        IphoneNewLabelAllocator allocator;
        unsigned char* ptr = static_cast<unsigned char*>(allocator.Allocate(c.fromSize, c.alignment));
        ASSERT_NE(ptr, nullptr);
        for (size_t i = 0; i < c.fromSize; ++i)
            ptr[i] = static_cast<unsigned char>(i);
        unsigned char* moved = static_cast<unsigned char*>(allocator.Reallocate(ptr, c.toSize, c.alignment));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % c.alignment, 0u);
        for (size_t i = 0; i < std::min(c.fromSize, c.toSize); ++i)
            ASSERT_EQ(moved[i], static_cast<unsigned char>(i)) << i;
        EXPECT_TRUE(allocator.Contains(moved));
        if (moved != ptr)
        {
            EXPECT_FALSE(allocator.Contains(ptr));
        }
        allocator.Deallocate(moved);
    }
}

TEST(IphoneNewLabelAllocator, ReleasesBlockWhenReallocatingToZero)
{
    IphoneNewLabelAllocator allocator;
    void* ptr = allocator.Allocate(32, 8);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(allocator.Reallocate(ptr, 0, 8), nullptr);
    EXPECT_FALSE(allocator.Contains(ptr));

    void* fresh = allocator.Reallocate(nullptr, 16, 8);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(allocator.Contains(fresh));
    allocator.Deallocate(fresh);
}
