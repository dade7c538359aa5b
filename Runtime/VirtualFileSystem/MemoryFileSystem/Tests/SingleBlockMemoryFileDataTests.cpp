/*
 * Exercises data kept in one contiguous buffer, which may be the caller's, handed over by the
 * caller, or the object's own. A caller's buffer is used in place and fixes the capacity, while a
 * buffer that was handed over can be outgrown and is freed by the object. The tests write, resize,
 * lock and clone, then compare the result through ReadAll or by looking into the original buffer.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace SingleBlockMemoryFileDataTests
{
using namespace MemoryFileTestSupport;

// A buffer passed with false stays the caller's and must outlive the object. With true it passes
// to the object, and the tests allocate it under the same label. A null buffer only reserves the
// given length, and the size starts at zero.
SingleBlockMemoryFileData* MakeData(void* buffer, uint64_t length, bool takesOwnership, MemLabelId label = kMemFile)
{
    return QUARN_NEW_ARGS(SingleBlockMemoryFileData, label, label, buffer, length, takesOwnership);
}
} // namespace SingleBlockMemoryFileDataTests

using namespace SingleBlockMemoryFileDataTests;

TEST(SingleBlockMemoryFileData, CutsWritesAtBufferEndWhenOverCallersBuffer)
{
    uint8_t buffer[10];
    memset(buffer, '.', sizeof(buffer));
    // Declared after the buffer, so it is destroyed first and never refers to a dead array.
    DataRef<SingleBlockMemoryFileData> data(MakeData(buffer, sizeof(buffer), false));
    EXPECT_EQ(data->GetSize(), 10u); // the caller's bytes are the contents

    const std::vector<uint8_t> twenty = Pattern(20);
    EXPECT_EQ(data->Write(0, twenty.size(), twenty.data()), 10u);
    EXPECT_EQ(memcmp(buffer, twenty.data(), 10), 0); // written in place
    EXPECT_EQ(data->Write(10, 1, twenty.data()), 0u);
    // From 8 only 10 - 8 = 2 of the 5 bytes fit. A caller's buffer is never replaced by a larger
    // one.
    EXPECT_EQ(data->Write(8, 5, twenty.data()), 2u);
    EXPECT_EQ(data->GetSize(), 10u);
}

TEST(SingleBlockMemoryFileData, ReadsCallersBytesWhenMadeOverTheirBuffer)
{
    std::vector<uint8_t> bytes = Pattern(64, 4);
    DataRef<SingleBlockMemoryFileData> data(MakeData(bytes.data(), bytes.size(), false));
    struct Case
    {
        uint64_t position;
        uint64_t size;
        uint64_t expected;
    };
    // Reading 10 bytes from 60 yields 64 - 60 = 4. Starting at the end or past it yields zero.
    const Case cases[] = {{0, 64, 64}, {0, 100, 64}, {60, 10, 4}, {63, 1, 1}, {64, 1, 0}, {65, 1, 0}, {10, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " size " << c.size);
        // The extra byte keeps the buffer pointer from being null when the size is zero.
        std::vector<uint8_t> got(c.size + 1);
        ASSERT_EQ(data->Read(c.position, c.size, got.data()), c.expected);
        EXPECT_EQ(memcmp(got.data(), bytes.data() + c.position, static_cast<size_t>(c.expected)), 0);
    }
}

TEST(SingleBlockMemoryFileData, GrowsPastBufferAndFreesItWhenOwnershipIsTaken)
{
    // Leak or double-free checks of the sanitizer watch the handed-over buffer.
    uint8_t* buffer = static_cast<uint8_t*>(QUARN_MALLOC(kMemFile, 8));
    memcpy(buffer, "abcdefgh", 8);
    DataRef<SingleBlockMemoryFileData> data(MakeData(buffer, 8, true));
    const std::vector<uint8_t> more = Pattern(100, 2);
    // The write ends at 4 + 100 = 104, far past the 8 bytes handed over, so the storage has to be
    // replaced. The first four bytes must move along, and buffer must not be used after this.
    EXPECT_EQ(data->Write(4, more.size(), more.data()), 100u);
    EXPECT_EQ(data->GetSize(), 104u);
    std::vector<uint8_t> expected = {'a', 'b', 'c', 'd'};
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(ReadAll(*data.get()), expected);
}

TEST(SingleBlockMemoryFileData, FreesOwnedBufferWhenNeverOutgrown)
{
    uint8_t* buffer = static_cast<uint8_t*>(QUARN_MALLOC(kMemFile, 16));
    memset(buffer, 0, 16);
    DataRef<SingleBlockMemoryFileData> data(MakeData(buffer, 16, true));
    EXPECT_EQ(data->Write(0, 4, "1234"), 4u);
    // Four bytes fit into 16, so the handed-over buffer is still the storage and shows the write
    // directly.
    EXPECT_EQ(buffer[0], '1');

    // Handed over with no length: still the object's to free.
    DataRef<SingleBlockMemoryFileData> empty(MakeData(QUARN_MALLOC(kMemFile, 8), 0, true));
    EXPECT_EQ(empty->GetSize(), 0u);
}

TEST(SingleBlockMemoryFileData, ReadsZerosInGapWhenWrittenPastTheEnd)
{
    DataRef<SingleBlockMemoryFileData> data(MakeData(nullptr, 32, false));
    EXPECT_EQ(data->GetSize(), 0u); // reserved, not filled
    EXPECT_EQ(data->Write(0, 3, "abc"), 3u);
    // The contents end at 3, so this leaves a gap from 3 to 9 whose seven bytes must read as zero.
    EXPECT_EQ(data->Write(10, 2, "xy"), 2u);
    const std::vector<uint8_t> expected = {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 'x', 'y'};
    EXPECT_EQ(ReadAll(*data.get()), expected);

    // Cuts off the "c" and then grows over its place. Index 2 must read as zero afterwards and not
    // as the old byte.
    data->SetSize(2);
    data->SetSize(5);
    const std::vector<uint8_t> resized = {'a', 'b', 0, 0, 0};
    EXPECT_EQ(ReadAll(*data.get()), resized);
}

TEST(SingleBlockMemoryFileData, LockDataGivesStorageWhenLocked)
{
    DataRef<SingleBlockMemoryFileData> data(MakeData(nullptr, 0, false));
    // Starts out non-null to show that locking empty data succeeds and stores a null.
    void* locked = reinterpret_cast<void*>(1);
    ASSERT_TRUE(data->LockData(locked));
    EXPECT_EQ(locked, nullptr);
    data->UnlockData(locked);

    std::vector<uint8_t> bytes = Pattern(40);
    DataRef<SingleBlockMemoryFileData> over(MakeData(bytes.data(), bytes.size(), false));
    ASSERT_TRUE(over->LockData(locked));
    // The lock hands out the storage itself and not a copy, so unlocking must leave the vector's
    // memory alone.
    EXPECT_EQ(locked, bytes.data());
    over->UnlockData(locked);
}

TEST(SingleBlockMemoryFileData, CloneOwnsItsCopyUnderFileLabelWhenSourceIsCallersBuffer)
{
    std::vector<uint8_t> bytes = Pattern(50, 8);
    const std::vector<uint8_t> original = bytes;
    // Made under kMemTest so that kMemFile on the copy shows that Clone chooses the label itself.
    DataRef<SingleBlockMemoryFileData> data(MakeData(bytes.data(), bytes.size(), false, kMemTest));
    DataRef<MemoryFileData> copy(data->Clone());
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_TRUE(copy->GetMemLabel() == kMemFile);
    // Assigning the same number of bytes keeps the vector's storage, so the source's pointer stays
    // valid while its contents change. A clone that shared the buffer would now read zeros.
    bytes.assign(bytes.size(), 0); // the caller reuses its buffer
    EXPECT_EQ(ReadAll(*copy.get()), original);
    // The copy is not bound to the caller's capacity.
    EXPECT_EQ(copy->Write(50, 10, bytes.data()), 10u);
}
