// The cached cursors over block sources and sinks: values and runs across block ends, the
// readable range, the corruption message, and the memory sources and sinks.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/CachedWriter.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacherReadBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

namespace CachedReaderTestsLocal
{
// A source of bytes i & 0xFF in blocks of a chosen size, recording how it is asked.
class PatternSource : public CacheReaderBase
{
public:
    PatternSource(size_t length, size_t blockSize) : m_Bytes(length), m_BlockSize(blockSize)
    {
        // Neighbouring bytes differ by 7 modulo 256, so a run copied one byte off does not compare
        // equal to the source.
        for (size_t i = 0; i < length; ++i)
            m_Bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    void DirectRead(void* destination, size_t position, size_t size) override
    {
        // Noted before the copy and in call order, so a test can tell bytes that went straight to
        // their destination from bytes that came through locked blocks.
        m_DirectReads.push_back({position, size});
        std::memcpy(destination, m_Bytes.data() + position, size);
    }
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override
    {
        // Hands out pointers into m_Bytes, so nothing is copied and m_Bytes must not be resized
        // while a block is held. The end is cut at the last byte: with 300 bytes in blocks of 256,
        // block 1 spans 44. The block has to start inside the bytes, because the subtraction is
        // unsigned.
        ++m_Locks;
        *begin = m_Bytes.data() + block * m_BlockSize;
        *end = *begin + std::min(m_BlockSize, m_Bytes.size() - block * m_BlockSize);
    }
    void UnlockCacheBlock(size_t block) override { ++m_Unlocks; }
    size_t GetCacheSize() const override { return m_BlockSize; }
    const char* GetPathName() const override { return "pattern.bytes"; }
    size_t GetFileLength() const override { return m_Bytes.size(); }

    uint8_t At(size_t i) const { return m_Bytes[i]; }
    std::vector<uint8_t> m_Bytes;
    size_t m_BlockSize;
    std::vector<std::pair<size_t, size_t>> m_DirectReads;
    int m_Locks = 0;
    int m_Unlocks = 0;
};
} // namespace CachedReaderTestsLocal

TEST(CachedReader, ReadsValueThatStraddlesTwoBlocks)
{
    using namespace CachedReaderTestsLocal;
    PatternSource source(20000, 7168);
    CachedReader reader;
    reader.InitRead(source, 0, source.GetFileLength());
    // Two bytes before block 0 ends at 7168, so the value takes bytes 7166 and 7167 from block 0
    // and bytes 7168 and 7169 from block 1.
    reader.SetAbsolutePosition(7166);
    uint32_t value = 0;
    reader.Read(value);
    uint32_t expected;
    // Copying the raw bytes gives the expected value in the machine's own byte order, so the check
    // does not depend on endianness.
    std::memcpy(&expected, source.m_Bytes.data() + 7166, 4);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(reader.GetAbsolutePosition(), 7170u);
    reader.End();
    // Compared only after End, because until then the reader may still hold its current block.
    EXPECT_EQ(source.m_Locks, source.m_Unlocks);
}

TEST(CachedReader, ReadsLongRunThroughBlockDirectReadAndBlockAgain)
{
    using namespace CachedReaderTestsLocal;
    PatternSource source(30000, 7168);
    CachedReader reader;
    reader.InitRead(source, 0, source.GetFileLength());
    reader.SetAbsolutePosition(100);
    std::vector<uint8_t> run(20000);
    reader.ReadDirect(run.data(), run.size());
    // 7068 bytes from the first block, one whole block straight from the source, 5764 through blocks.
    ASSERT_EQ(source.m_DirectReads.size(), 1u);
    EXPECT_EQ(source.m_DirectReads[0].first, 7168u);
    EXPECT_EQ(source.m_DirectReads[0].second, 7168u);
    EXPECT_EQ(0, std::memcmp(run.data(), source.m_Bytes.data() + 100, run.size()));
    // The direct read has to move the position just as the copies from blocks do: 100 + 20000.
    EXPECT_EQ(reader.GetAbsolutePosition(), 20100u);
    reader.End();
}

TEST(CachedReader, EndsTheLastBlockAtTheLastByteOfTheSource)
{
    using namespace CachedReaderTestsLocal;
    PatternSource source(300, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 300);
    reader.SetAbsolutePosition(296);
    uint32_t value = 0;
    reader.Read(value); // the last four bytes, inside the short last block
    EXPECT_EQ(static_cast<uint8_t>(value >> 24), source.At(299));
    EXPECT_EQ(reader.GetBytesLeft(), 0u);
    // Opened just before End, so the check covers what ending logs: stopping exactly at the end of
    // the range is not an error.
    LogCapture capture;
    reader.End();
    EXPECT_TRUE(capture.GetEntries().empty());
}

TEST(CachedReader, LogsCorruptionOnceThenGivesZerosWhenReadingPastTheEnd)
{
    using namespace CachedReaderTestsLocal;
    PatternSource source(300, 256);
    LogCapture capture;
    CachedReader reader;
    reader.InitRead(source, 0, 300);
    reader.SetAbsolutePosition(298);
    // Starts with all bits set, so the zero below proves that the failed read wrote the value.
    // Bytes 298 and 299 exist, but 298 + 4 passes 300, and the read gives zeros for the whole
    // value, not just for the missing half.
    uint32_t value = 0xFFFFFFFF;
    reader.Read(value);
    EXPECT_EQ(value, 0u);
    uint8_t byte = 0xFF;
    reader.SetAbsolutePosition(0); // once out of bounds, nothing moves and every read is zero
    // Byte 0 of the source is 3, so a zero here cannot have come from the source.
    reader.Read(byte);
    EXPECT_EQ(byte, 0);
    reader.End();
    const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    // Two reads failed, yet one entry is expected; the assertion also guards the access to
    // entries[0].
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].message.c_str(), "The file 'pattern.bytes' is corrupted! Remove it and launch quarn again!\n"
                                             "[Position out of bounds!]");
    EXPECT_TRUE(reader.IsOutOfBounds());
}

TEST(CachedReader, RefusesPositionsOutsideTheRangeWhenTheSourceHoldsThem)
{
    using namespace CachedReaderTestsLocal;
    struct Case
    {
        size_t position;
        size_t readSize;
        bool valid;
    };
    // Range [100, 200) of a 1000-byte source.
    const Case cases[] = {{99, 1, false}, {100, 4, true}, {196, 4, true}, {197, 4, false}, {200, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position=" << c.position << " size=" << c.readSize);
        PatternSource source(1000, 256);
        LogCapture capture;
        CachedReader reader;
        // The arguments are a start and a length. The end, 200, is no readable byte but is a valid
        // position: 196 + 4 reaches it and passes, 197 + 4 reaches 201 and fails.
        reader.InitRead(source, 100, 100);
        reader.SetAbsolutePosition(c.position);
        std::vector<uint8_t> bytes(c.readSize, 0xAA);
        // The case with size 0 makes no read, so it tests that merely standing at the end raises
        // no error.
        if (c.readSize > 0)
            reader.ReadDirect(bytes.data(), bytes.size());
        EXPECT_EQ(reader.IsOutOfBounds(), !c.valid);
        EXPECT_EQ(capture.GetEntries().size(), c.valid ? 0u : 1u);
        if (c.valid && c.readSize > 0)
        {
            EXPECT_EQ(bytes[0], source.At(c.position));
        }
        reader.End();
    }
}

TEST(CachedReader, SkipsAndAlignsRelativeToTheStreamPosition)
{
    using namespace CachedReaderTestsLocal;
    PatternSource source(1000, 256);
    CachedReader reader;
    reader.InitRead(source, 0, 1000);
    reader.Skip(253);
    reader.Align();
    EXPECT_EQ(reader.GetAbsolutePosition(), 256u);
    reader.Align();
    EXPECT_EQ(reader.GetAbsolutePosition(), 256u) << "no move when aligned";
    // From 256 this passes over blocks 1 and 2 whole and lands 88 bytes into block 3, so the read
    // below needs a different block from the one the skip started in.
    reader.Skip(600);
    EXPECT_EQ(reader.GetAbsolutePosition(), 856u);
    uint8_t byte;
    reader.Read(byte);
    EXPECT_EQ(byte, source.At(856));
    reader.End();
}

TEST(CachedWriter, WritesZerosToTheNextMultipleOfFourWhenAligning)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter sink(bytes);
    CachedWriter writer;
    writer.InitWrite(sink);
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    writer.Write(five, 5);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 8u);
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 8u);
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[5] | bytes[6] | bytes[7], 0);
}

TEST(MemoryCacheWriter, LeavesExactlyTheBytesWrittenWhenCompleted)
{
    struct Case
    {
        size_t size;
    };
    // Inside one block, exactly one block, past it, several blocks.
    const Case cases[] = {{10}, {256}, {300}, {1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size=" << c.size);
        dynamic_array<uint8_t> bytes(kMemTest);
        MemoryCacheWriter sink(bytes);
        CachedWriter writer;
        writer.InitWrite(sink);
        for (size_t i = 0; i < c.size; ++i)
            writer.Write(static_cast<uint8_t>(i));
        writer.CompleteWriting();
        // Blocks are locked whole, so 300 bytes take a second block that reaches to 512;
        // completing has to cut the array back to 300.
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes[c.size - 1], static_cast<uint8_t>(c.size - 1));
        // Completing must also release the block the writer was in, even when the data stops
        // partway through it.
        EXPECT_EQ(sink.GetLockCount(), 0);
    }
}

TEST(MemoryCacheWriter, KeepsItsCapacityAndTheBytesWhenWrittenAgain)
{
    // Long, shorter, long again: each pass leaves exactly its own bytes, and once the first pass
    // grew the array no later pass reallocates it.
    const size_t sizes[] = {5000, 300, 5000, 4097};
    dynamic_array<uint8_t> bytes(kMemTest);
    const uint8_t* buffer = nullptr;
    size_t capacity = 0;
    for (size_t pass = 0; pass < std::size(sizes); ++pass)
    {
        const size_t size = sizes[pass];
        SCOPED_TRACE(testing::Message() << "pass=" << pass << " size=" << size);
        bytes.clear();
        MemoryCacheWriter sink(bytes);
        CachedWriter writer;
        writer.InitWrite(sink);
        // Adding the pass number makes the value at each index differ from what earlier passes
        // left there, so stale bytes cannot pass for new ones.
        for (size_t i = 0; i < size; ++i)
            writer.Write(static_cast<uint8_t>(i * 13 + pass));
        ASSERT_TRUE(writer.CompleteWriting());
        ASSERT_EQ(bytes.size(), size);
        for (size_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], static_cast<uint8_t>(i * 13 + pass)) << "at " << i;
        if (pass == 0)
        {
            // Taken after CompleteWriting, so this is the state after the cut to 5000. The third
            // pass locks blocks up to 5120 again, so the cut must not shrink the allocation.
            buffer = bytes.data();
            capacity = bytes.capacity();
            continue;
        }
        EXPECT_EQ(bytes.capacity(), capacity);
        EXPECT_EQ(bytes.data(), buffer);
    }
}

TEST(MemoryCacheWriter, GrowsToTheLockedBlockWhenLocking)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter sink(bytes);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Block 3 spans bytes 768 to 1023. Locking it without blocks 0 to 2 still has to grow the
    // array to 4 * 256, and begin has to point into the array as it is after growing.
    sink.LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(begin, bytes.data() + 768);
    EXPECT_EQ(end - begin, 256);
    sink.UnlockCacheBlock(3);
    sink.CompleteWriting(1000);
    EXPECT_EQ(bytes.size(), 1000u);
}

TEST(MemoryCacheReader, HandsOutTheShortLastBlockAndNothingAfterIt)
{
    dynamic_array<uint8_t> bytes(300, 0, kMemTest);
    MemoryCacheReader source(bytes);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(end - begin, 44);
    source.UnlockCacheBlock(1);
    // Block 2 would start at 512, past the 300 bytes, so both pointers become null. The unlock is
    // still made, to pair with the lock.
    source.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(begin, nullptr);
    EXPECT_EQ(end, nullptr);
    source.UnlockCacheBlock(2);
    EXPECT_EQ(source.GetAddressOfMemory(), bytes.data());
}

TEST(CacheWriterBase, LogsAndReturnsNullWhenAskedForItsMemory)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    MemoryCacheWriter sink(bytes);
    LogCapture capture;
    EXPECT_EQ(sink.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(BlockMemoryCacheWriter, ReadsBackThroughMemoryCacherReadBlocksWhenWritten)
{
    BlockMemoryCacheWriter sink(kMemTest);
    CachedWriter writer;
    writer.InitWrite(sink);
    for (uint32_t i = 0; i < 200; ++i)
        writer.Write(i * 3);
    writer.CompleteWriting();
    EXPECT_EQ(sink.GetFinalSize(), 800u);
    // 800 bytes fill three blocks of 256 and put the last 32 bytes in a fourth.
    EXPECT_EQ(sink.GetBlockCount(), 800u / 256 + 1);

    // The block size must be the one the sink wrote with, as it decides which block and offset a
    // position maps to.
    MemoryCacherReadBlocks source(sink.GetBlocks(), sink.GetFinalSize(), BlockMemoryCacheWriter::kBlockSize);
    CachedReader reader;
    reader.InitRead(source, 0, source.GetFileLength());
    std::vector<uint32_t> values(200);
    reader.ReadDirect(values.data(), 800); // one whole block goes through DirectRead
    EXPECT_EQ(reader.End(), 800u);
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(values[i], i * 3) << i;
}

TEST(MemoryCacherReadBlocks, ZeroesWhatLiesPastItsDataWhenReadDirectly)
{
    // Two 4-byte blocks holding 6 bytes of data; readers fill arrays they did not clear first, so
    // every byte asked for is written.
    uint8_t first[4] = {1, 2, 3, 4};
    // The 0xEE bytes lie inside the block but behind the 6 bytes of data; a read limited by the
    // block size instead of the data length would return them.
    uint8_t second[4] = {5, 6, 0xEE, 0xEE};
    uint8_t* const blocks[] = {first, second};
    MemoryCacherReadBlocks source(blocks, 6, 4);
    struct Case
    {
        size_t position;
        size_t size;
        std::vector<uint8_t> expected;
    };
    // The first case takes 4 from the first block, 5 and 6 from the second, then zeros. The second
    // starts exactly at the end of the data, the third past both blocks, where there is no block
    // to look up, and the last stays inside the first block.
    const Case cases[] = {{3, 5, {4, 5, 6, 0, 0}}, {6, 2, {0, 0}}, {9, 3, {0, 0, 0}}, {1, 3, {2, 3, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position=" << c.position << " size=" << c.size);
        // 0xAA appears in no expected result, so a byte left unwritten fails the comparison.
        std::vector<uint8_t> out(c.size, 0xAA);
        source.DirectRead(out.data(), c.position, c.size);
        EXPECT_EQ(out, c.expected);
    }
}
