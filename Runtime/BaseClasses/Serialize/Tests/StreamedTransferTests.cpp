// The streamed backends: StreamedBinaryWrite then StreamedBinaryRead restore every field, with the
// bytes laid out as the stored form fixes (natural widths, counts before elements, padding only
// where the transfer aligns), and damaged counts never resize a container.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <gtest/gtest.h>

#include <cstring>

namespace StreamedTransferTestsLocal
{
// The values are chosen so that the stored bytes tell: 0x1234 shows the byte order, -2 fills four
// bytes with its sign, and the three bytes before the aligned field force one byte of padding.
struct Scalars
{
    bool m_Flag = true;
    uint16_t m_Short = 0x1234;
    int32_t m_Int = -2;
    static const char* GetTypeString() { return "Scalars"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Flag, "m_Flag");
        transfer.Transfer(m_Short, "m_Short"); // no padding between fields that are not aligned
        // Three bytes are written so far, so this adds one zero to reach offset 4. Without it
        // m_Int would start at offset 3 and the record would be seven bytes long.
        transfer.Align();
        transfer.Transfer(m_Int, "m_Int");
    }
};

// Transfer makes no Align call of its own, so the padding expected after the text and after the
// bytes comes from the container transfers themselves.
struct Containers
{
    core::string m_Text{"abcde"};
    dynamic_array<uint8_t> m_Bytes{1, 2};
    static const char* GetTypeString() { return "Containers"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Text, "m_Text");
        transfer.Transfer(m_Bytes, "m_Bytes");
    }
};
} // namespace StreamedTransferTestsLocal

TEST(StreamedBinaryRead, RestoresEveryFieldWhenReadingWhatStreamedBinaryWriteWrote)
{
    TestRecord written = MakeFilledRecord();
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);

    TestRecord read;
    const size_t end = ReadValue(read, bytes);
    ExpectRecordsEqual(written, read);
    EXPECT_EQ(end, bytes.size()) << "the reader consumes exactly what the writer wrote";
}

TEST(StreamedBinaryWrite, WritesNaturalWidthsWithPaddingOnlyAfterAlignedFieldsWhenWritingScalars)
{
    StreamedTransferTestsLocal::Scalars value;
    ByteBuffer bytes(kMemTest);
    WriteValue(value, bytes);
    const uint8_t expected[] = {1, 0x34, 0x12, 0, 0xFE, 0xFF, 0xFF, 0xFF};
    // Fatal on a mismatch, because the memcmp below reads sizeof(expected) bytes and would run
    // past a shorter buffer.
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof(expected)));
}

TEST(StreamedBinaryWrite, StoresCountBytesAndPaddingWhenWritingStringsAndArrays)
{
    StreamedTransferTestsLocal::Containers value;
    ByteBuffer bytes(kMemTest);
    WriteValue(value, bytes);
    // The text takes a count of 5, five characters and three zeros, 12 bytes in all. The array
    // takes a count of 2, two bytes and two zeros, 8 bytes, so the total is 20.
    const uint8_t expected[] = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 2, 0, 0, 0, 1, 2, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, sizeof(expected)));
}

TEST(StreamedBinaryWrite, StoresInstanceIDAndZeroPathWhenReferencesAreNotFileRelative)
{
    PPtr<GameObject> reference(-42);
    ByteBuffer bytes(kMemTest);
    // Without the file-relative flag the instance ID itself goes into the file index slot, and the
    // path ID is written as zero.
    WriteValue(reference, bytes);
    ASSERT_EQ(bytes.size(), 12u) << "a 32-bit file index and a 64-bit path ID, no padding";
    int32_t fileID;
    int64_t pathID;
    std::memcpy(&fileID, bytes.data(), 4);
    // The path ID begins at offset 4, which is not a multiple of eight, so it is copied out
    // instead of being read through an int64_t pointer.
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(fileID, -42);
    EXPECT_EQ(pathID, 0);
}

TEST(StreamedBinaryRead, ReadsNullAndReportsOnceWhenFileRelativeReferencesHaveNoPersistentManager)
{
    // The report is once per process: an earlier test that read such a reference must not hide it.
    ClearReportedOnceEntries();
    LogCapture capture;
    PPtr<GameObject> reference(-42);
    ByteBuffer bytes(kMemTest);
    WriteValue(reference, bytes, kTransferFileRelativeReferences);
    // Starts at a non-zero ID, so the 0 checked below proves that the read replaced the reference
    // instead of leaving it alone.
    PPtr<GameObject> read(7);
    ReadValue(read, bytes, kTransferFileRelativeReferences);
    EXPECT_EQ(read.GetInstanceID(), 0);
    EXPECT_TRUE(capture.HasEntryContaining("persistent manager"));
}

TEST(StreamedBinaryRead, ReadsAnyNonZeroByteAsTrueWhenReadingBools)
{
    ByteBuffer bytes(kMemTest);
    bytes.push_back(5);
    bool value = false;
    ReadValue(value, bytes);
    EXPECT_TRUE(value);
}

namespace StreamedTransferTestsLocal
{
struct NumberList
{
    // Starts with two elements, so a refused count can be told from one that emptied or resized
    // the array.
    dynamic_array<int32_t> m_Numbers{7, 8};
    dynamic_array<core::string> m_Words;
    static const char* GetTypeString() { return "NumberList"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Numbers, "m_Numbers");
        transfer.Transfer(m_Words, "m_Words");
    }
};

// Builds a four-byte count followed by zeros, whether or not the two agree: (5, 16) gives 20 bytes
// that claim five elements but have room for four 4-byte ones.
ByteBuffer BytesWithCount(int32_t count, size_t trailingBytes)
{
    ByteBuffer bytes(kMemTest);
    bytes.resize_initialized(4 + trailingBytes, 0);
    std::memcpy(bytes.data(), &count, 4);
    return bytes;
}
} // namespace StreamedTransferTestsLocal

TEST(StreamedBinaryRead, LeavesContainerAndReportsCorruptionOnceWhenCountIsImpossible)
{
    using namespace StreamedTransferTestsLocal;
    struct Case
    {
        // The count 5 needs 20 bytes where 16 are left. The count 0x7fffffff needs 0x1FFFFFFFC
        // bytes, which cut to 32 signed bits is -4, so a size check done in 32 bits would let it
        // through.
        int32_t count;
        size_t trailingBytes;
    };
    // Negative; more 4-byte elements than the bytes left; the largest count.
    const Case cases[] = {{-1, 16}, {5, 16}, {0x7fffffff, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count=" << c.count);
        // Capture and list are made anew in each pass, so the single expected entry and the kept
        // elements 7 and 8 belong to this case alone.
        LogCapture capture;
        NumberList list;
        ReadValue(list, BytesWithCount(c.count, c.trailingBytes));
        EXPECT_EQ(list.m_Numbers.size(), 2u) << "the container keeps its elements";
        EXPECT_EQ(list.m_Numbers[0], 7);
        // One entry for the whole value: reading m_Words after the refused count must add no
        // second message.
        EXPECT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_TRUE(capture.HasEntryContaining("' is corrupted! Remove it and launch quarn again!"));
    }
}

TEST(StreamedBinaryRead, ReadsElementsWhenCountExactlyFillsTheBytesLeft)
{
    using namespace StreamedTransferTestsLocal;
    LogCapture capture;
    ByteBuffer bytes = BytesWithCount(4, 16);
    // Four 4-byte elements use up the 16 bytes, so m_Words needs a count of its own. The buffer
    // becomes 4 + 16 + 4 = 24 bytes, and no read runs off its end.
    bytes.resize_initialized(bytes.size() + 4, 0); // the empty m_Words that follows
    NumberList list;
    ReadValue(list, bytes);
    EXPECT_EQ(list.m_Numbers.size(), 4u);
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST(StreamedBinaryRead, GivesZerosAfterOneMessageWhenDataEndsEarly)
{
    TestRecord written = MakeFilledRecord();
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    bytes.resize_uninitialized(20); // cut inside m_Int64

    LogCapture capture;
    // Starts filled instead of empty, so the zeros and the empty string below come from the read
    // and are not leftovers of construction.
    TestRecord read = MakeFilledRecord();
    ReadValue(read, bytes);
    EXPECT_EQ(read.m_Int32, written.m_Int32) << "fields before the cut are read";
    EXPECT_EQ(read.m_Int64, 0) << "the field crossing the cut reads as zeros";
    EXPECT_EQ(read.m_Float, 0.0f);
    EXPECT_TRUE(read.m_Name.empty()) << "a zero count empties the string";
    // The fields after the cut also find no data, yet they stay silent: the first failure is the
    // one that is reported.
    EXPECT_EQ(capture.GetEntries().size(), 1u);
}

TEST(StreamedBinaryRead, SkipsOrCopiesTypelessDataWhenCountFits)
{
    ByteBuffer bytes(kMemTest);
    {
        StreamedBinaryWrite write;
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        int32_t size = 3;
        const uint8_t data[] = {9, 8, 7};
        // Typeless data goes in two steps, the count first and then the bytes, and the second call
        // also pads. The next field therefore lands at offset 4 + 3 + 1 = 8.
        write.TransferTypeless(&size, "m_Data");
        write.TransferTypelessData(size, data);
        int32_t after = 77;
        write.Transfer(after, "m_After");
        write.GetCachedWriter().CompleteWriting();
    }
    ASSERT_EQ(bytes.size(), 12u) << "count, three bytes, one byte of padding, then the next field";

    // Both passes must find 77 in the next field, which shows that skipping moves the reader past
    // the same three bytes and one byte of padding as copying does.
    for (bool copy : {true, false})
    {
        SCOPED_TRACE(copy ? "copy" : "skip");
        StreamedBinaryRead read;
        MemoryCacheReader source(bytes);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        int32_t size = 0;
        uint8_t data[3] = {};
        read.TransferTypeless(&size, "m_Data");
        // Fatal on a mismatch, because data has room for three bytes and a larger count would make
        // the copy below overrun it.
        ASSERT_EQ(size, 3);
        // A null destination asks for the skip; the count must still be passed, since it tells how
        // far to move.
        read.TransferTypelessData(size, copy ? data : nullptr);
        int32_t after = 0;
        read.Transfer(after, "m_After");
        EXPECT_EQ(after, 77);
        if (copy)
        {
            EXPECT_EQ(data[2], 7);
        }
        read.GetCachedReader().End();
    }
}
