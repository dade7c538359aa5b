/*
 * Checks where a growable byte buffer places values, how far it grows and what a copy takes over.
 * A write rounds the used count up to the value's alignment, returns that offset and pads the end
 * to the same alignment, and reads go by the returned offsets. When a value does not fit, the
 * capacity rises by the increment or by the size of the write if that is larger. Contents have to
 * survive each growth, which the tests check by reading earlier values back.
 */
#include "Runtime/Containers/GrowableBuffer.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace GrowableBufferTestsLocal
{
// Its alignment of 16 exceeds that of the plain integers, so writing it makes the padding visible.
struct alignas(16) Wide
{
    float values[4];
};

// A command buffer's recording buffer: 256 bytes, growing by 8192.
GrowableBuffer MakeCommandBuffer(int32_t mode)
{
    return GrowableBuffer(kMemRenderer, 256, 8192, mode);
}
} // namespace GrowableBufferTestsLocal

TEST(GrowableBuffer, AllocatesCapacityAlignedTo64UnderLabelWhenConstructed)
{
    AllocationRecorder recorder;
    {
        GrowableBuffer buffer(kMemRenderer, 256, 8192, 0);
        ASSERT_EQ(recorder.Allocations(), 1u);
        const RecordedAllocation& record = recorder.Records()[0];
        EXPECT_EQ(record.size, 256u);
        EXPECT_EQ(record.alignment, 64u);
        EXPECT_EQ(record.label, kMemRenderer);
        EXPECT_STREQ(record.file, "Runtime/Containers/GrowableBuffer");
        EXPECT_EQ(record.line, 13);
        // The address itself is checked too, since an offset is only as well aligned as the start
        // of the buffer.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);
        EXPECT_EQ(buffer.GetUsed(), 0u);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(GrowableBuffer, GrowsByIncrementAndDoublesOnlyInModeOneWhenFull)
{
    struct Case
    {
        int32_t mode;
        size_t expectedCapacity;
    };
    // The starting 256 bytes plus the increment of 8192 give 8448. Mode 1 doubles that sum to
    // 16896, and mode 2 behaves like mode 0 here.
    const Case cases[] = {{0, 8448}, {1, 16896}, {2, 8448}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        GrowableBuffer buffer = GrowableBufferTestsLocal::MakeCommandBuffer(c.mode);
        for (uint32_t i = 0; i < 64; ++i) // exactly the capacity: no growth
            buffer.WriteValueType<uint32_t>(i);
        EXPECT_EQ(buffer.GetCapacity(), 256u);
        // Made after the buffer is full, so the first record is the reallocation and not the
        // initial allocation.
        AllocationRecorder recorder;
        // The value goes to the old end, 256, and its 4 bytes bring the used count to 260.
        EXPECT_EQ(buffer.WriteValueType<uint32_t>(0xC0FFEE), 256u);
        EXPECT_EQ(buffer.GetCapacity(), c.expectedCapacity);
        EXPECT_EQ(buffer.GetUsed(), 260u);
        ASSERT_EQ(recorder.Reallocations(), 1u);
        EXPECT_EQ(recorder.Records()[0].size, c.expectedCapacity);
        EXPECT_EQ(recorder.Records()[0].alignment, 64u);
        EXPECT_EQ(recorder.Records()[0].line, 42);
        for (uint32_t i = 0; i < 64; ++i) // kept across the reallocation
            ASSERT_EQ(buffer.ReadValueType<uint32_t>(i * 4), i);
        EXPECT_EQ(buffer.ReadValueType<uint32_t>(256), 0xC0FFEEu);
    }
}

TEST(GrowableBuffer, GrowsByWriteSizeWhenWriteExceedsIncrement)
{
    // An increment of 16 would give only 80 bytes, too few for the 200-byte value, so the capacity
    // has to rise by the value's size to 264.
    GrowableBuffer buffer(kMemRenderer, 64, 16, 0);
    struct Big
    {
        uint8_t bytes[200];
    } big{};
    big.bytes[199] = 9;
    // The explicit alignment of 8 adds no padding: the value starts at 0 and 200 is a multiple of
    // 8.
    EXPECT_EQ(buffer.WriteValueType(big, 8), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 64u + 200u);
    EXPECT_EQ(buffer.ReadValueType<Big>(0).bytes[199], 9);
}

TEST(GrowableBuffer, PlacesEachValueAtItsAlignmentAndPadsTheEnd)
{
    GrowableBuffer buffer(kMemRenderer, 256, 8192, 0);
    EXPECT_EQ(buffer.WriteValueType<uint8_t>(1), 0u);
    EXPECT_EQ(buffer.GetUsed(), 1u);
    // The used count of 1 is rounded up to 4, so bytes 1 to 3 are padding and the value ends at 8.
    EXPECT_EQ(buffer.WriteValueType<uint32_t>(2), 4u);
    // One byte written with alignment 4 occupies offset 8, and the end moves on to 12 instead of
    // 9.
    EXPECT_EQ(buffer.WriteValueType<uint8_t>(3, 4), 8u);
    EXPECT_EQ(buffer.GetUsed(), 12u); // the end is padded to the value's alignment
    // From 12 the next multiple of 16 is 16. The 16 bytes end at 32, which already suits the
    // 8-byte value that follows.
    EXPECT_EQ(buffer.WriteValueType(GrowableBufferTestsLocal::Wide{{1, 2, 3, 4}}), 16u);
    EXPECT_EQ(buffer.WriteValueType<uint64_t>(5), 32u);
    EXPECT_EQ(buffer.GetUsed(), 40u);
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(4), 2u);
    EXPECT_EQ(buffer.ReadValueType<GrowableBufferTestsLocal::Wide>(16).values[3], 4.0f);
}

// A head and body written together land where two single writes put them, from every starting
// offset, across a grow, and leave the same bytes and the same used count.
TEST(GrowableBuffer, WritesHeadAndBodyWhereTwoSingleWritesWould)
{
    struct Case
    {
        size_t headAlignment;
        size_t bodyAlignment;
    };
    // Example for {4, 16} from 5: the head goes to 8 and ends at 12, the body goes to 16 and ends
    // at 32. With {16, 4} the head goes to 16 and ends at 20; padding that end to 16 puts the body
    // at 32, not at 20.
    const Case cases[] = {{4, 4}, {4, 16}, {16, 4}, {1, 8}, {8, 1}};
    for (const Case& c : cases)
        for (size_t start = 0; start < 40; ++start)
        {
            SCOPED_TRACE(testing::Message() << "head " << c.headAlignment << ", body " << c.bodyAlignment
                                            << ", from " << start);
            // A capacity of 48 makes the later starts grow inside the paired write.
            GrowableBuffer single(kMemRenderer, 48, 16, 0);
            GrowableBuffer paired(kMemRenderer, 48, 16, 0);
            for (size_t i = 0; i < start; ++i)
            {
                // Single bytes need no padding, so after the loop both buffers have used exactly
                // start bytes.
                single.WriteValueType<uint8_t>(static_cast<uint8_t>(i));
                paired.WriteValueType<uint8_t>(static_cast<uint8_t>(i));
            }
            const uint32_t head = 0xA1B2C3D4u;
            const GrowableBufferTestsLocal::Wide body{{1.0f, 2.0f, 3.0f, 4.0f}};
            single.Write(&head, sizeof head, c.headAlignment);
            const size_t bodyAt = single.Write(&body, sizeof body, c.bodyAlignment);
            // The paired write returns the body's offset, not the head's, so the head's is worked
            // out below.
            EXPECT_EQ(paired.WriteValueTypes(head, c.headAlignment, body, c.bodyAlignment), bodyAt);
            ASSERT_EQ(paired.GetUsed(), single.GetUsed());
            // Rounds up to a power of two: from 5 with alignment 4, 5 + 3 = 8, and clearing the
            // low two bits leaves 8.
            const size_t headAt = (start + c.headAlignment - 1) & ~(c.headAlignment - 1);
            EXPECT_EQ(paired.ReadValueType<uint32_t>(headAt), head);
            EXPECT_EQ(paired.ReadValueType<GrowableBufferTestsLocal::Wide>(bodyAt).values[3], 4.0f);
            // The bytes written before the pair must be intact even when the pair made the buffer
            // grow.
            for (size_t i = 0; i < start; ++i)
                EXPECT_EQ(paired.GetData()[i], static_cast<uint8_t>(i));
        }
}

// A capacity that is not a multiple of the alignment leaves the padding before the value past
// the old end; the grown buffer must still hold the whole value.
TEST(GrowableBuffer, FitsAlignedWriteWhenPaddingPassesOldCapacity)
{
    // With 98 bytes used, a 64-aligned value goes to 128, past the capacity of 100. Adding just
    // its 256 bytes would give 356, short of the 384 needed, so the padding has to count towards
    // the growth.
    GrowableBuffer buffer(kMemRenderer, 100, 16, 0);
    for (int i = 0; i < 98; ++i)
        buffer.WriteValueType<uint8_t>(static_cast<uint8_t>(i));
    struct alignas(64) Block
    {
        uint8_t bytes[256];
    } block{};
    block.bytes[255] = 0xAB;
    EXPECT_EQ(buffer.WriteValueType(block), 128u);
    EXPECT_GE(buffer.GetCapacity(), 128u + 256u);
    EXPECT_EQ(buffer.GetUsed(), 384u);
    // Byte 383 is the value's last, 128 + 255, and the first to be lost if the buffer were too
    // small.
    EXPECT_EQ(buffer.GetData()[383], 0xAB);
}

TEST(GrowableBuffer, StartsEmptyAndGrowsWhenCapacityIsZero)
{
    // Growth adds to the capacity before any doubling, so it also works from 0: 0 + 32 = 32.
    GrowableBuffer buffer(kMemRenderer, 0, 32, 0);
    EXPECT_EQ(buffer.WriteValueType<uint32_t>(77), 0u);
    EXPECT_EQ(buffer.GetCapacity(), 32u);
    EXPECT_EQ(buffer.ReadValueType<uint32_t>(0), 77u);
}

TEST(GrowableBuffer, CopiesUsedBytesIntoOwnBufferWhenCopied)
{
    AllocationRecorder recorder;
    {
        GrowableBuffer original(kMemRenderer, 128, 512, 1);
        original.WriteValueType<uint64_t>(0x1122334455667788ull);
        original.WriteValueType<uint32_t>(42);
        GrowableBuffer copy(original);
        EXPECT_NE(copy.GetData(), original.GetData());
        // The copy takes over the full capacity of 128, not just the 12 bytes in use (8 for the
        // first value, 4 for the second).
        EXPECT_EQ(copy.GetCapacity(), 128u);
        EXPECT_EQ(copy.GetUsed(), 12u);
        EXPECT_EQ(copy.GetIncrement(), 512u);
        EXPECT_EQ(copy.GetGrowthMode(), 1);
        EXPECT_EQ(copy.GetMemoryLabel(), kMemRenderer);
        EXPECT_EQ(copy.ReadValueType<uint64_t>(0), 0x1122334455667788ull);
        EXPECT_EQ(copy.ReadValueType<uint32_t>(8), 42u);
        // The line tells the copy's allocation apart from the constructor's at 13 and the growth's
        // at 42.
        EXPECT_EQ(recorder.Records().back().line, 23);
        original.WriteValueType<uint32_t>(7); // the copy is independent
        EXPECT_EQ(copy.GetUsed(), 12u);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
}
