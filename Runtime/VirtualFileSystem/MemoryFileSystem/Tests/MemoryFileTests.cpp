/*
 * Exercises a file object that puts an open mode and a current position on top of
 * reference-counted bytes in memory. Most tests build the bytes with MakeData, hold them in a
 * DataRef, wrap a stack MemoryFile around the same pointer and compare what the file reports with
 * what the data holds. The last two go through CreateEntryForMemoryBlock and a FileAccessor
 * instead, where the bytes are a caller's block and the final argument settles who frees it.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/Tests/MemoryFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace MemoryFileTests
{
using namespace MemoryFileTestSupport;

// The result carries one reference, which the DataRef at the call site takes over without adding
// another. The terminating null is not stored, so "hello" gives a size of 5.
MultiBlocksMemoryFileData* MakeData(const char* contents)
{
    MultiBlocksMemoryFileData* data = QUARN_NEW_ARGS(MultiBlocksMemoryFileData, kMemFile, kMemFile);
    data->Write(0, strlen(contents), contents);
    return data;
}
} // namespace MemoryFileTests

using namespace MemoryFileTests;

TEST(MemoryFile, AllowsOnlyWhatItsModePermitsWhenOpened)
{
    struct Case
    {
        FileOpenMode mode;
        bool reads;
        bool writes;
    };
    const Case cases[] = {{FileOpenMode::Read, true, false},
                          {FileOpenMode::Write, false, true},
                          {FileOpenMode::ReadWrite, true, true},
                          {FileOpenMode::Append, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode));
        // Each mode gets fresh data, because a permitted WriteAt or SetSize changes the size that
        // the next round starts from.
        DataRef<MultiBlocksMemoryFileData> data(MakeData("hello"));
        MemoryFile file(kMemFile, data.get(), c.mode);
        char buffer[8] = {};
        // The odd start value shows that a refused read sets the count to zero itself instead of
        // leaving it alone.
        uint64_t count = 99;
        EXPECT_EQ(file.ReadAt(0, 5, buffer, count), c.reads);
        EXPECT_EQ(count, c.reads ? 5u : 0u);
        EXPECT_EQ(file.WriteAt(5, 1, "!", count), c.writes);
        EXPECT_EQ(count, c.writes ? 1u : 0u);
        // Where writing is allowed, the "!" at 5 has grown the data to 6 bytes and this cuts it to
        // 3. Where it is not, both calls must leave the original 5.
        EXPECT_EQ(file.SetSize(3), c.writes);
        EXPECT_EQ(data->GetSize(), c.writes ? 3u : 5u);
    }
}

TEST(MemoryFile, ReadAtSucceedsAtTheEndButNotBeyondWhenNothingIsLeft)
{
    DataRef<MultiBlocksMemoryFileData> data(MakeData("0123456789"));
    MemoryFile file(kMemFile, data.get(), FileOpenMode::Read);
    char buffer[4];
    uint64_t count = 0;
    // From 8 only 10 - 8 = 2 of the 4 bytes are left. The short read still succeeds, and it moves
    // the file's position to 8 + 2 = 10.
    ASSERT_TRUE(file.ReadAt(8, 4, buffer, count));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(file.GetPosition(), 10u);

    // A start equal to the size is a valid read of nothing, while a start one past it is an error.
    // The count alone cannot tell the two apart.
    EXPECT_TRUE(file.ReadAt(10, 4, buffer, count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(file.ReadAt(11, 4, buffer, count));
    EXPECT_EQ(file.GetPosition(), 10u); // a read of nothing leaves the position

    ASSERT_TRUE(file.Seek(3, FileSeekOrigin::Begin));
    // Read starts from the position that Seek set and advances it by the bytes delivered, 3 + 2 =
    // 5.
    ASSERT_TRUE(file.Read(2, buffer, count));
    EXPECT_EQ(memcmp(buffer, "34", 2), 0);
    EXPECT_EQ(file.GetPosition(), 5u);
}

TEST(MemoryFile, SeeksWithinZeroToSizeOnlyWhenOriginIsKnown)
{
    DataRef<MultiBlocksMemoryFileData> data(MakeData("0123456789"));
    struct Case
    {
        int64_t offset;
        // Kept as a plain int so that the table can also hold 0 and 4, which are not known origins
        // and must be refused.
        int origin;
        bool ok;
        uint64_t position;
    };
    // Every case starts at position 4.
    const Case cases[] = {{0, 1, true, 0},          {10, 1, true, 10},        {11, 1, false, 4}, {-1, 1, false, 4},
                          {3, 2, true, 7},          {-4, 2, true, 0},         {-5, 2, false, 4}, {7, 2, false, 4},
                          {0, 3, true, 10},         {10, 3, true, 0},         {11, 3, false, 4}, {-1, 3, false, 4},
                          {INT64_MIN, 2, false, 4}, {INT64_MAX, 3, false, 4}, {0, 0, false, 4},  {0, 4, false, 4}};
    // Origin 1 counts from the start, 2 from the current position and 3 backwards from the end.
    // Offset 3 from position 4 gives 7, and offset 10 from the end gives 10 - 10 = 0. A target
    // outside 0 to 10 fails and leaves the position at 4.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << c.origin);
        // Seeking does not change the data, so the cases share it, but each needs its own file to
        // start from a known position.
        MemoryFile file(kMemFile, data.get(), FileOpenMode::Read);
        ASSERT_TRUE(file.Seek(4, FileSeekOrigin::Begin));
        EXPECT_EQ(file.Seek(c.offset, static_cast<FileSeekOrigin>(c.origin)), c.ok);
        EXPECT_EQ(file.GetPosition(), c.position);
    }
}

TEST(MemoryFile, DropsDataReferenceWhenClosed)
{
    DataRef<MultiBlocksMemoryFileData> data(MakeData("abc"));
    MemoryFile file(kMemFile, data.get(), FileOpenMode::ReadWrite);
    // One reference belongs to the DataRef above and one to the file.
    EXPECT_EQ(data->GetRefCount(), 2);
    FileEntry unused;
    // Open succeeds here because the file still has its data. The same call fails after Close.
    EXPECT_TRUE(file.Open(unused, FileOpenMode::ReadWrite, 0));
    EXPECT_TRUE(file.IsAvailable());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_TRUE(file.Close()); // twice is harmless

    char buffer[4];
    uint64_t count = 0;
    // With the data reference gone the file refuses each of these operations and reports a size of
    // zero. The data keeps its 3 bytes, since the test's own reference holds it alive.
    EXPECT_FALSE(file.Open(unused, FileOpenMode::ReadWrite, 0));
    EXPECT_FALSE(file.ReadAt(0, 1, buffer, count));
    EXPECT_FALSE(file.WriteAt(0, 1, "x", count));
    EXPECT_FALSE(file.SetSize(0));
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(data->GetSize(), 3u);
}

TEST(MemoryFile, MakesItsOwnBlockDataWhenGivenNone)
{
    MemoryFile file(kMemTest, nullptr, FileOpenMode::ReadWrite);
    // With null data the file creates its own and passes its label on to it, so the write below
    // has somewhere to go.
    ASSERT_NE(file.GetData(), nullptr);
    EXPECT_TRUE(file.GetData()->GetMemLabel() == kMemTest);
    uint64_t count = 0;
    EXPECT_TRUE(file.Write(4, "data", count));
    EXPECT_EQ(file.GetSize(), 4u);
}

TEST(MemoryFile, SharesBytesWhenTwoFilesUseOneData)
{
    DataRef<MultiBlocksMemoryFileData> data(MakeData(""));
    MemoryFile writer(kMemFile, data.get(), FileOpenMode::Write);
    MemoryFile reader(kMemFile, data.get(), FileOpenMode::Read);
    uint64_t count = 0;
    ASSERT_TRUE(writer.Write(5, "shared", count));
    // Zero-filled so that the five bytes read are followed by a terminator for the string
    // comparison.
    char buffer[8] = {};
    // Each file keeps its own position, so the reader still starts at 0 although the writer has
    // moved on to 5.
    ASSERT_TRUE(reader.Read(5, buffer, count));
    EXPECT_STREQ(buffer, "share");
    EXPECT_EQ(reader.GetPosition(), 5u);
    EXPECT_EQ(writer.GetPosition(), 5u);
}

TEST(MemoryFile, ReadsAndWritesCallersBlockWhenOpenedThroughEntryForIt)
{
    char block[12];
    memcpy(block, "original....", sizeof(block));
    // The final false leaves ownership with the caller, which a block on the stack requires.
    FileEntry entry = CreateEntryForMemoryBlock(kMemFile, FileOpenMode::ReadWrite, block, sizeof(block), false);
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, FileOpenMode::ReadWrite));
    EXPECT_EQ(file.GetSize(), 12u);
    char buffer[12];
    uint64_t count = 0;
    ASSERT_TRUE(file.ReadAt(0, 8, buffer, count));
    EXPECT_EQ(memcmp(buffer, "original", 8), 0);

    ASSERT_TRUE(file.WriteAt(8, 10, "!!!!tail", count));
    EXPECT_EQ(count, 4u); // the caller's block ends at 12
    EXPECT_EQ(memcmp(block, "original!!!!", 12), 0);
    EXPECT_TRUE(file.Close()); // destroys the file and its data; the block stays the caller's
    EXPECT_EQ(memcmp(block, "original!!!!", 12), 0);
}

TEST(MemoryFile, FreesHandedOverBlockWhenEntryIsClosed)
{
    char* block = static_cast<char*>(QUARN_MALLOC(kMemTest, 6));
    memcpy(block, "owned!", 6);
    // The final true hands the block over, so the test never frees it. The block was allocated
    // under the same label that is passed here.
    FileEntry entry = CreateEntryForMemoryBlock(kMemTest, FileOpenMode::Read, block, 6, true);
    FileAccessor file;
    ASSERT_TRUE(file.Open(entry, FileOpenMode::Read));
    char buffer[6];
    uint64_t count = 0;
    ASSERT_TRUE(file.Read(6, buffer, count));
    EXPECT_EQ(memcmp(buffer, "owned!", 6), 0);
    EXPECT_FALSE(file.Write(1, "x", count)); // read mode
    // The sanitizer's leak check sees the block freed by this close.
}
