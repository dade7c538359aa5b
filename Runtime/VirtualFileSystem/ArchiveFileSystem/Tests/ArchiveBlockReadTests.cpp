// Reads of the uncompressed data stream: finding blocks, reads across and at the ends of blocks,
// the shared block cache, corrupt and cut-off blocks, and direct file locations of stored nodes.
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace ArchiveBlockReadTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;

// Cuts data into consecutive blocks of the given sizes. The sizes must not add up to more than
// data holds, as the iterators are not checked. A size of 0 makes an empty block that keeps its
// place in the list.
std::vector<Block> BlocksOfSizes(const Bytes& data, const std::vector<size_t>& sizes, uint32_t code)
{
    std::vector<Block> blocks;
    size_t at = 0;
    for (size_t size : sizes)
    {
        Block block;
        block.code = code;
        block.data.assign(data.begin() + long(at), data.begin() + long(at + size));
        blocks.push_back(block);
        // Sizes {100, 0, 0, 150, 50} give the starts 0, 100, 100, 100 and 250.
        at += size;
    }
    return blocks;
}
} // namespace ArchiveBlockReadTests

// The lookup has to pick the one block that holds the offset even when several blocks start at the
// same place, and has to refuse an offset equal to the data's size.
TEST(ArchiveBlockRead, FindsTheBlockOfEveryOffsetAndSkipsEmptyBlocks)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(300);
    Bytes bytes = AssembleFS(BlocksOfSizes(data, {100, 0, 0, 150, 50}, 2), {});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    struct Case
    {
        uint64_t offset;
        bool found;
        // Compared only when found is true; the 0 in the failing cases has no meaning.
        size_t block;
    };
    // Empty blocks share their start with the next block, which holds the offset.
    const Case cases[] = {{0, true, 0},   {99, true, 0},   {100, true, 3}, {249, true, 3},
                          {250, true, 4}, {299, true, 4}, {300, false, 0}, {1u << 31, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        // 99 is no index in this table of five blocks, so a lookup that succeeds without setting
        // block is noticed.
        size_t block = 99;
        ASSERT_EQ(reader->FindBlock(c.offset, block), c.found);
        if (c.found)
        {
            EXPECT_EQ(block, c.block);
        }
    }
    // Reads run over the empty blocks without stopping.
    EXPECT_TRUE(ReadAllData(*reader) == data);
    Bytes piece(120);
    uint64_t got = 0;
    // Covers offsets 90 to 209: 10 bytes from block 0, then 110 from block 3, with the two empty
    // blocks in between.
    ASSERT_TRUE(reader->Read(90, 120, piece.data(), got));
    EXPECT_EQ(got, 120u);
    EXPECT_TRUE(piece == Slice(data, 90, 120));
}

// Two different outcomes at the end of the data: a read that starts there fails, while one that
// starts before it succeeds with fewer bytes than asked for.
TEST(ArchiveBlockRead, FailsAtTheEndOfTheDataAndStopsThereWhenCrossingIt)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(1000);
    for (uint32_t code : {0u, 2u, 1u})
    {
        SCOPED_TRACE(testing::Message() << "code " << code);
        Bytes bytes = AssembleFS(SplitIntoBlocks(data, 300, code), {});
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        Bytes piece(500);
        // Starts at a value other than 0 so that the failing read is seen to reset it.
        uint64_t got = 7;
        EXPECT_FALSE(reader->Read(1000, 10, piece.data(), got));
        EXPECT_EQ(got, 0u);
        // Blocks start at 0, 300, 600 and 900, so the 200 bytes left come half from block 2 and
        // half from the shorter last block.
        ASSERT_TRUE(reader->Read(800, 500, piece.data(), got));
        EXPECT_EQ(got, 200u);
        EXPECT_TRUE(Slice(piece, 0, 200) == Slice(data, 800, 200));
    }
}

TEST(ArchiveBlockRead, DecodesEachBlockOnceWhenAReadSpansTwoBlocks)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(200000);
    std::vector<Block> blocks = SplitIntoBlocks(data, 100000, 2);
    Layout layout;
    const Bytes bytes = AssembleFS(blocks, {}, {}, &layout);
    CountingFile file(bytes);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromCountingFile(*reader, file), kArchiveReadDone);
    // Taken after the header is read, so that the reads made for the header and the block table
    // are not counted.
    const int readsBefore = file.reads;
    Bytes piece(20000);
    uint64_t got = 0;
    // Offsets 90000 to 109999: the last 10000 bytes of block 0 and the first 10000 of block 1.
    ASSERT_TRUE(reader->Read(90000, 20000, piece.data(), got));
    EXPECT_EQ(got, 20000u);
    EXPECT_TRUE(piece == Slice(data, 90000, 20000));
    EXPECT_EQ(file.reads - readsBefore, 2); // one stored read per block
    // An entry nobody holds is reused for the next block, so one entry served both; the second
    // block stays cached and a read inside it reads nothing from the file.
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    // Lies wholly inside block 1, which was decoded last. Only the first 10000 bytes of piece are
    // written, hence the Slice in the check.
    ASSERT_TRUE(reader->Read(105000, 10000, piece.data(), got));
    EXPECT_TRUE(Slice(piece, 0, 10000) == Slice(data, 105000, 10000));
    EXPECT_EQ(file.reads - readsBefore, 2);
}

// Neighbouring files often share a block, so closing the archive between them should not cost a
// second decode. The stored bytes are damaged between the two reads to prove that the second one
// is answered from memory.
TEST(ArchiveBlockRead, KeepsTheLatestSmallDecodedBlockWhileTheArchiveIsClosed)
{
    using namespace ArchiveBlockReadTests;
    using FileSystemTestSupport::TemporaryFolder;
    TemporaryFolder folder;
    const std::string path = folder / "a.pack";
    const Bytes data = MakeText(4000);
    Layout layout;
    const Bytes archive = AssembleFS(SplitIntoBlocks(data, 1000, 2), {}, {}, &layout);
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, std::string(archive.begin(), archive.end())));
    ReaderHandle reader;
    // The reader is given a path and not an open file, so that Close and Open really let go of the
    // file and take it up again while the test rewrites it.
    ASSERT_EQ(reader->ReadHeader(FileEntry(path.c_str()), 0, true, true), kArchiveReadDone);
    Bytes piece(500);
    uint64_t got = 0;
    // Only 300 bytes are asked for, but the whole of block 1 (offsets 1000 to 1999) is decoded and
    // cached.
    ASSERT_TRUE(reader->Read(1500, 300, piece.data(), got)); // the end of one file, inside block 1
    reader->Close();
    ASSERT_EQ(reader->GetOpenCount(), 0);
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    // Block 1's stored bytes spoilt on disk: only the kept decoded block can still give its data.
    Bytes spoilt = archive;
    // blockOffsets are positions in the assembled archive, so this range is exactly block 1's
    // stored bytes. XOR with a nonzero mask changes each byte it touches.
    for (size_t at = layout.blockOffsets[1]; at < layout.blockOffsets[2]; ++at)
        spoilt[at] ^= 0x5A;
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, std::string(spoilt.begin(), spoilt.end())));
    ASSERT_TRUE(reader->Open(true)); // the next file begins in that block
    // These bytes were not part of the earlier read; they are there because the cache holds
    // decoded blocks, not the ranges that were asked for.
    ASSERT_TRUE(reader->Read(1000, 500, piece.data(), got));
    EXPECT_EQ(got, 500u);
    EXPECT_TRUE(piece == Slice(data, 1000, 500));
    reader->Close();

    // A block of several megabytes (an archive compressed whole) is not kept while idle.
    const Bytes large = MakeText(3 << 20);
    // The block size equals the data size, so the archive has a single block of 3 MiB.
    Bytes whole = AssembleFS(SplitIntoBlocks(large, large.size(), 2), {});
    ReaderHandle wholeReader;
    ASSERT_EQ(ReadHeaderFromMemory(*wholeReader, whole, 0, true, true), kArchiveReadDone);
    ASSERT_TRUE(wholeReader->Read(100, 300, piece.data(), got));
    // While the archive is open the large block is cached like a small one; the size matters only
    // at Close.
    EXPECT_EQ(wholeReader->GetCachedBlockCount(), 1u);
    wholeReader->Close();
    EXPECT_EQ(wholeReader->GetCachedBlockCount(), 0u);
}

// Equal sizes in the block table mean the bytes were kept as they are, whatever code the block
// carries. Running plain text through the LZ4 decoder would fail or give other bytes, so the
// comparison with data shows which way was taken.
TEST(ArchiveBlockRead, ReturnsBlockAsStoredWhenItsStoredSizeEqualsItsSize)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(4000);
    std::vector<Block> blocks = SplitIntoBlocks(data, 2000, 2);
    blocks[1].stored = blocks[1].data; // labelled LZ4, kept as it is: it must not be decoded
    blocks[1].storedGiven = true;
    Bytes bytes = AssembleFS(blocks, {});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    // Read with two different piece sizes, so that block 1 is reached by reads that cover part of
    // it as well as by larger ones.
    EXPECT_TRUE(ReadAllData(*reader, 700) == data);
    EXPECT_TRUE(ReadAllData(*reader) == data);
}

// The two offsets lie in the same block, so whichever thread comes second has to use the first
// one's decoded block instead of starting a decode of its own.
TEST(ArchiveBlockRead, DecodesASharedBlockOnceWhenTwoThreadsReadIt)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(1 << 20);
    Layout layout;
    const Bytes bytes = AssembleFS(SplitIntoBlocks(data, 1 << 20, 1), {}, {}, &layout);
    // Thread timing differs from run to run; each round begins with a new file and reader, hence
    // an empty cache, to give the two reads several chances to overlap.
    for (int round = 0; round < 5; ++round)
    {
        CountingFile file(bytes);
        // Limits the count to the data part of the archive, so that header and table reads do not
        // disturb the expected value of 1.
        file.rangeBegin = layout.dataOffset;
        file.rangeEnd = bytes.size();
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromCountingFile(*reader, file), kArchiveReadDone);
        Bytes first(1000), second(1000);
        uint64_t gotFirst = 0, gotSecond = 0;
        // Each thread writes only its own buffer, count and flag, and the main thread looks at
        // them after both joins, so no lock is needed here.
        bool okFirst = false, okSecond = false;
        std::thread a([&] { okFirst = reader->Read(1000, 1000, first.data(), gotFirst); });
        std::thread b([&] { okSecond = reader->Read(900000, 1000, second.data(), gotSecond); });
        a.join();
        b.join();
        ASSERT_TRUE(okFirst && okSecond);
        EXPECT_TRUE(first == Slice(data, 1000, 1000));
        EXPECT_TRUE(second == Slice(data, 900000, 1000));
        EXPECT_EQ(file.readsInRange.load(), 1); // the LZMA block's stored bytes were read once
        EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    }
}

// A streamed block is decoded front to back, so going on from where the last read stopped is
// cheap, while an earlier offset forces a new start from the block's first stored byte.
TEST(ArchiveBlockRead, RestartsAStreamedBlockInTheLeastRecentlyUsedFreeEntryWhenReadBackwards)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(400000);
    Layout layout;
    const Bytes bytes = AssembleFS(SplitIntoBlocks(data, 400000, 1, true), {}, {}, &layout);
    CountingFile file(bytes);
    file.rangeBegin = layout.dataOffset;
    // One byte wide on purpose: a read that touches the block's first stored byte marks a start of
    // the stream, and later fetches of the same stream are left out of the count.
    file.rangeEnd = layout.dataOffset + 1;
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromCountingFile(*reader, file), kArchiveReadDone);
    Bytes piece(5000);
    uint64_t got = 0;
    // The stream has to be decoded from offset 0 to get here, which is the one start counted so
    // far.
    ASSERT_TRUE(reader->Read(300000, 5000, piece.data(), got));
    EXPECT_TRUE(piece == Slice(data, 300000, 5000));
    ASSERT_TRUE(reader->Read(305000, 5000, piece.data(), got)); // forwards: continues the stream
    EXPECT_TRUE(piece == Slice(data, 305000, 5000));
    EXPECT_EQ(file.readsInRange.load(), 1);
    ASSERT_TRUE(reader->Read(10, 5000, piece.data(), got)); // backwards: from the block's start again
    EXPECT_TRUE(piece == Slice(data, 10, 5000));
    // The second start: offset 10 lies behind the position the decoder had reached.
    EXPECT_EQ(file.readsInRange.load(), 2);
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u); // the one free entry was reused
}

// A failed decode must not leave an entry behind that a later read takes for good data, and must
// not harm the other blocks. Runs for LZ4, whole LZMA and streamed LZMA.
TEST(ArchiveBlockRead, FailsCorruptBlockAndDecodesItAgainOnTheNextRead)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(30000);
    for (uint32_t code : {2u, 1u})
    {
        for (bool streamed : {false, true})
        {
            if (code == 2 && streamed)
                continue; // LZ4 has no streamed form
            SCOPED_TRACE(testing::Message() << "code " << code << (streamed ? " streamed" : ""));
            std::vector<Block> blocks = SplitIntoBlocks(data, 10000, code, streamed);
            blocks[1].stored = Encode(code, blocks[1].data);
            // The first 8 bytes stay as they are, which keeps LZMA's 5 property bytes intact: the
            // failure has to come from the compressed data itself. The stored size does not change
            // either, so the block table still matches.
            for (size_t i = 8; i < blocks[1].stored.size(); i += 3)
                blocks[1].stored[i] ^= 0x5A;
            blocks[1].storedGiven = true;
            Bytes bytes = AssembleFS(blocks, {});
            ReaderHandle reader;
            ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
            Bytes piece(10000);
            uint64_t got = 0;
            // The second round is the important one: it would succeed if the first had left the
            // broken block in the cache.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                EXPECT_FALSE(reader->Read(10000, 10000, piece.data(), got)); // whole block
                EXPECT_FALSE(reader->Read(12000, 100, piece.data(), got));   // through the cache
            }
            // The blocks around it are unharmed.
            ASSERT_TRUE(reader->Read(20000, 10000, piece.data(), got));
            // The slice is as long as got, so the comparison also fails when fewer than 10000
            // bytes were read.
            EXPECT_TRUE(Slice(piece, 0, got) == Slice(data, 20000, 10000));
            ASSERT_TRUE(reader->Read(100, 100, piece.data(), got));
            EXPECT_TRUE(Slice(piece, 0, got) == Slice(data, 100, 100));
        }
    }
}

// An unknown code does not stop the archive from being opened. It fails only the reads that reach
// the block, and the log entry carries the code's number.
TEST(ArchiveBlockRead, FailsAndNamesTheCodeWhenABlockUsesAnUnsupportedCompression)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(3000);
    for (uint32_t code : {4u, 5u, 63u})
    {
        SCOPED_TRACE(testing::Message() << "code " << code);
        std::vector<Block> blocks = SplitIntoBlocks(data, 1000, 0);
        blocks[1].code = code;
        // The stored bytes need a size different from the block's own: with equal sizes the block
        // would be taken as stored and its code would not matter.
        blocks[1].stored = Lz4(blocks[1].data);
        blocks[1].storedGiven = true;
        Bytes bytes = AssembleFS(blocks, {});
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        LogCapture capture;
        Bytes piece(1000);
        uint64_t got = 0;
        EXPECT_FALSE(reader->Read(1000, 1000, piece.data(), got));
        // A read of part of the block, next to the whole-block read above; both have to refuse it.
        EXPECT_FALSE(reader->Read(1500, 10, piece.data(), got));
        const std::string expected =
            "Decompressing this format (" + std::to_string(code) + ") is not supported on this platform.";
        EXPECT_TRUE(capture.HasEntryContaining(expected.c_str()));
        ASSERT_TRUE(reader->Read(2000, 1000, piece.data(), got));
        EXPECT_TRUE(piece == Slice(data, 2000, 1000));
    }
}

// Missing bytes inside the data count as a short read, not as a failure. That differs from an
// offset past the data's end, where Read returns false.
TEST(ArchiveBlockRead, ReadsShortNotPastTheEndWhenStoredDataIsCutOff)
{
    using namespace ArchiveBlockReadTests;
    using FileSystemTestSupport::TemporaryFolder;
    const Bytes data = MakeText(10000);
    TemporaryFolder folder;
    for (uint32_t code : {0u, 2u})
    {
        SCOPED_TRACE(testing::Message() << "code " << code);
        Layout layout;
        const Bytes whole = AssembleFS(SplitIntoBlocks(data, 4000, code), {}, {}, &layout);
        // Keeps block 0, the first 100 stored bytes of block 1 and nothing after them.
        const size_t cut = layout.blockOffsets[1] + 100;
        const Bytes bytes(whole.begin(), whole.begin() + long(cut));
        const std::string path = folder / ("cut" + std::to_string(code)).c_str();
        ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, Text(bytes)));
        ReaderHandle reader;
        ASSERT_EQ(reader->ReadHeader(FileEntry(path.c_str()), 0, true, true), kArchiveReadDone);
        Bytes piece(10000);
        uint64_t got = 0;
        // With code 0 the result is 4000 + 100 bytes, as stored bytes can be used one by one. With
        // LZ4 the cut block gives nothing, so 4000 remain.
        ASSERT_TRUE(reader->Read(0, 10000, piece.data(), got));
        // The first block whole; of the cut one only what a stored block can give.
        EXPECT_EQ(got, code == 0 ? 4100u : 4000u);
        EXPECT_TRUE(Slice(piece, 0, got) == Slice(data, 0, got));
        // Offset 5000 is inside block 1 but beyond the 100 bytes that are left of it, so the read
        // succeeds with a count of 0.
        ASSERT_TRUE(reader->Read(5000, 100, piece.data(), got));
        EXPECT_EQ(got, code == 0 ? 0u : 0u);
    }
}

// One reader lives through three states of the same path: whole, cut, whole. What it learned about
// the file's size while open must be found out anew after each Open, both when the file has shrunk
// and when it has grown back.
TEST(ArchiveBlockRead, ReadsShortAfterReopeningWhenTheFileWasCutWhileClosedAndWholeOnceItIsBack)
{
    using namespace ArchiveBlockReadTests;
    using FileSystemTestSupport::TemporaryFolder;
    const Bytes data = MakeText(10000);
    TemporaryFolder folder;
    for (uint32_t code : {0u, 2u})
    {
        SCOPED_TRACE(testing::Message() << "code " << code);
        Layout layout;
        const Bytes whole = AssembleFS(SplitIntoBlocks(data, 4000, code), {}, {}, &layout);
        // The same cut as in the test above: all of block 0 and 100 stored bytes of block 1.
        const Bytes cut(whole.begin(), whole.begin() + long(layout.blockOffsets[1] + 100));
        const std::string path = folder / ("reopened" + std::to_string(code)).c_str();
        // The file is rewritten only before the header is read or after Close, so the reader never
        // has it open at that moment.
        ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, Text(whole)));
        ReaderHandle reader;
        ASSERT_EQ(reader->ReadHeader(FileEntry(path.c_str()), 0, true, true), kArchiveReadDone);
        Bytes piece(10000);
        uint64_t got = 0;
        ASSERT_TRUE(reader->Read(0, 10000, piece.data(), got)); // the whole file's size becomes known
        EXPECT_EQ(got, 10000u);
        reader->Close();

        // Cut while closed: the size known from before must not make the reader trust bytes
        // that are gone.
        ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, Text(cut)));
        ASSERT_TRUE(reader->Open(true));
        ASSERT_TRUE(reader->Read(0, 10000, piece.data(), got));
        EXPECT_EQ(got, code == 0 ? 4100u : 4000u);
        EXPECT_TRUE(Slice(piece, 0, got) == Slice(data, 0, got));
        ASSERT_TRUE(reader->Read(5000, 100, piece.data(), got));
        EXPECT_EQ(got, 0u);
        reader->Close();

        // Back whole: read whole again.
        ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, Text(whole)));
        // The table was read once and is kept across Close and Open; ReadHeader is not called
        // again.
        ASSERT_TRUE(reader->Open(true));
        ASSERT_TRUE(reader->Read(0, 10000, piece.data(), got));
        EXPECT_EQ(got, 10000u);
        EXPECT_TRUE(piece == data);
        reader->Close();
    }
}

// A node can be read straight from the archive file only when its whole range is stored as is,
// because only then are its bytes one unbroken run in the file.
TEST(ArchiveBlockRead, LocatesStoredNodesInTheArchiveFileAndRefusesCompressedOnes)
{
    using namespace ArchiveBlockReadTests;
    using FileSystemTestSupport::TemporaryFolder;
    const Bytes data = MakeText(12000);
    std::vector<Block> blocks = SplitIntoBlocks(data, 4000, 0);
    // Only block 2, offsets 8000 to 11999, is compressed; blocks 0 and 1 stay stored.
    blocks[2].code = 2;
    Layout layout;
    const Bytes archive = AssembleFS(blocks, {}, {}, &layout);
    // The archive begins 333 bytes into the file. ReadHeader is told so below, and the position
    // that comes back must include these bytes, since it counts from the start of the file.
    Bytes file(333, 'x');
    PutBytes(file, archive);
    TemporaryFolder folder;
    const std::string path = folder / "located.pack";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, Text(file)));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(FileEntry(path.c_str()), 333, true, true), kArchiveReadDone);

    ArchiveNode stored;
    stored.offset = 3000;
    // Offsets 3000 to 7499.
    stored.size = 4500; // spans blocks 0 and 1, both stored
    core::string located;
    uint64_t position = 0, size = 0;
    ASSERT_TRUE(reader->GetNodeFileLocation(stored, located, position, size));
    EXPECT_STREQ(located.c_str(), path.c_str());
    EXPECT_EQ(size, 4500u);
    // Cuts the range out of the file's own bytes, so a position that left out the 333 leading
    // bytes or the header would not match.
    EXPECT_TRUE(Slice(file, position, size) == Slice(data, 3000, 4500));

    ArchiveNode compressed;
    compressed.offset = 7000;
    // Offsets 7000 to 8999: the first 1000 bytes are stored, and the rest is enough to refuse the
    // node.
    compressed.size = 2000; // reaches into the LZ4 block
    EXPECT_FALSE(reader->GetNodeFileLocation(compressed, located, position, size));
    ArchiveNode outside;
    // Equal to the size of the data, so even a single byte lies outside.
    outside.offset = 12000;
    outside.size = 1;
    EXPECT_FALSE(reader->GetNodeFileLocation(outside, located, position, size));

    // A memory block is no physical file.
    Bytes memory = archive;
    ReaderHandle inMemory;
    ASSERT_EQ(ReadHeaderFromMemory(*inMemory, memory), kArchiveReadDone);
    // The same node that was located on disk, so the refusal comes from where the archive lives
    // and not from the node.
    EXPECT_FALSE(inMemory->GetNodeFileLocation(stored, located, position, size));
}

// Six threads share one reader and its cache over a mix of block codes. Each read is checked for
// its byte count and its content, so an entry reused while another thread still copies from it
// would show as a mismatch.
TEST(ArchiveBlockRead, GivesTheSameBytesToManyThreadsReadingAtRandom)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(600000, 5);
    std::vector<Block> blocks = SplitIntoBlocks(data, 50000, 0);
    const uint32_t codes[] = {0, 1, 2, 3};
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        blocks[i].code = codes[i % 4];
        // Code 1 falls on blocks 1, 5 and 9 of the twelve; of these only block 1 also has i % 5 ==
        // 1 and is streamed.
        blocks[i].streamed = i % 5 == 1 && blocks[i].code == 1;
    }
    Bytes bytes = AssembleFS(blocks, {});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    // Counted in an atomic and checked once after the joins, as the threads fail independently.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        threads.emplace_back([&, t] {
            // The shifts below would turn 0 into 0 for ever. t + 1 is never 0 and the multiplier
            // is odd, so each thread gets a nonzero start and a sequence of its own.
            uint32_t x = 0x9E3779B9u * uint32_t(t + 1);
            Bytes piece(70000);
            for (int i = 0; i < 60; ++i)
            {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                const uint64_t offset = x % data.size();
                // Between 1 and 70000, so piece is large enough. With blocks of 50000 a read can
                // touch three of them: 70000 bytes from offset 49999 end in block 2.
                const uint64_t size = 1 + (x >> 8) % 70000;
                uint64_t got = 0;
                // A read near the end must return exactly what is left: from offset 590000 at most
                // 10000 bytes.
                if (!reader->Read(offset, size, piece.data(), got) ||
                    got != std::min<uint64_t>(size, data.size() - offset) ||
                    !std::equal(piece.begin(), piece.begin() + long(got), data.begin() + long(offset)))
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// A dictionary size larger than needed is still valid LZMA, as no match can reach back further
// than the output made so far. The blocks therefore have to decode normally.
TEST(ArchiveBlockRead, DecodesLzmaWhosePropertiesAskForADictionaryFarLargerThanTheBlock)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(20000);
    for (bool streamed : {false, true})
    {
        SCOPED_TRACE(streamed ? "streamed" : "whole");
        std::vector<Block> blocks = SplitIntoBlocks(data, 10000, 1, streamed);
        for (Block& block : blocks)
        {
            block.stored = Lzma(block.data);
            // 0xFFFFF000: nearly 4 GiB of dictionary for 10000 bytes of output.
            block.stored[1] = 0x00;
            // The size sits in property bytes 1 to 4, lowest byte first, so 00 F0 FF FF reads as
            // 0xFFFFF000. Byte 0 holds the other properties and stays as the encoder wrote it.
            block.stored[2] = 0xF0;
            block.stored[3] = 0xFF;
            block.stored[4] = 0xFF;
            block.storedGiven = true;
        }
        FSOptions options;
        options.blocksInfoCode = 1; // the blocks-info section too
        Bytes bytes = AssembleFS(blocks, {}, options);
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        EXPECT_TRUE(ReadAllData(*reader) == data);
        // Small pieces as well, so that a streamed block is continued over many reads.
        EXPECT_TRUE(ReadAllData(*reader, 333) == data);
    }
}

// The claimed size is compared with what the stored bytes could give at most, so an impossible
// block is refused with a log entry that names its index. The checks at the end fix the exact
// limits for each code.
TEST(ArchiveBlockRead, RefusesLz4BlockThatClaimsMoreThanLz4CanExpandTo)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(3000);
    std::vector<Block> blocks = SplitIntoBlocks(data, 1000, 2);
    blocks[1].stored = Lz4(blocks[1].data);
    blocks[1].storedGiven = true;
    // Changes only the size the block claims, because the stored bytes were set before. Block 1
    // still starts at offset 1000, as block 0 is unchanged.
    blocks[1].data.assign(blocks[1].stored.size() * 255 + 256, 'x'); // one byte past the bound
    Bytes bytes = AssembleFS(blocks, {});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    Bytes piece(100);
    uint64_t got = 0;
    LogCapture log;
    EXPECT_FALSE(reader->Read(1000, 100, piece.data(), got));
    EXPECT_TRUE(log.HasEntryContaining("Archive block 1 of '"));
    EXPECT_TRUE(reader->Read(0, 100, piece.data(), got));
    // Arguments are code, stored size and claimed size. For LZ4 the limit is 255 times the stored
    // size plus 255: 10 * 255 + 255 = 2805.
    EXPECT_TRUE(IsArchiveBlockSizePlausible(2, 10, 2805));
    EXPECT_FALSE(IsArchiveBlockSizePlausible(2, 10, 2806));
    // LZMA gives at most about 7100 bytes per stored byte: bounded at 8192 times plus 4 KiB.
    EXPECT_TRUE(IsArchiveBlockSizePlausible(1, 10, 10 * 8192 + 4096));
    // 10 * 8192 + 4096 = 86016 is the last size accepted for 10 stored bytes, so 86017 is refused.
    EXPECT_FALSE(IsArchiveBlockSizePlausible(1, 10, 10 * 8192 + 4097));
    EXPECT_FALSE(IsArchiveBlockSizePlausible(1, 10, 0xFFFFFFFFu));
    EXPECT_TRUE(IsArchiveBlockSizePlausible(0, 10, 0xFFFFFFFFu)); // stored blocks are bounded by the file
}

// Patches block 1's sizes in a finished archive and reads from it. Claims that cannot be true must
// fail with a log entry; a block stored as is must end as a short read without one.
TEST(ArchiveBlockRead, FailsNamingTheArchiveWhenABlockClaimsMoreThanItsStoredBytesCanGive)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(3000);
    struct Case
    {
        uint32_t code;
        uint32_t claimed;
        bool logged; // refused as corrupt; otherwise read short, as a cut-off block is
        bool streamed = false; // decoded window by window, its dictionary sized from the claim
        uint32_t storedClaimed = 0; // the stored size the table claims instead of the true one
    };
    // Fields left out at the end of a case take their defaults: not streamed, and the true stored
    // size kept.
    const Case cases[] = {{1, 0xFFFFFFF0u, true}, {2, 0xFFFFFFF0u, true}, {3, 0x80000000u, true},
                          {1, 0xFFFFFFF0u, true, true}, {1, 0xC0000000u, true, true},
                          // A stored size that makes the claim plausible, in an archive of 3 KB: a
                          // streamed block starts before its stored bytes are all there.
                          {1, 0xC0000000u, true, true, 400000},
                          // Stored as is (its stored size says so): the file holds too few bytes.
                          {2, 0u, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " claiming " << c.claimed
                                        << (c.streamed ? " streamed" : ""));
        Bytes bytes = AssembleFS(SplitIntoBlocks(data, 1000, c.code, c.streamed), {});
        // Reads the untouched archive only to learn where the block table begins. The patched
        // bytes need a second reader, as this one has already read the old table.
        ReaderHandle probe;
        ASSERT_EQ(ReadHeaderFromMemory(*probe, bytes), kArchiveReadDone);
        // The block table (stored uncompressed) follows the hash and the count: block 1's sizes.
        const size_t record = size_t(GetArchiveBlocksInfoPosition(probe->GetHeader())) + 16 + 4 + 10;
        // A record is 10 bytes long, with the block's size in the first four and its stored size
        // in the next four. Skipping 16 + 4 bytes and block 0's record leads to block 1.
        PatchU32(bytes, record, c.claimed != 0 ? c.claimed : 0x7FFFFFF0u);
        // claimed == 0 marks the stored case: both sizes get the same value, and equal sizes mean
        // the block is not decoded.
        if (c.claimed == 0)
            PatchU32(bytes, record + 4, 0x7FFFFFF0u);
        if (c.storedClaimed != 0)
            PatchU32(bytes, record + 4, c.storedClaimed);
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        LogCapture log;
        Bytes piece(100);
        uint64_t got = 0;
        const bool ok = reader->Read(1000, 100, piece.data(), got);
        EXPECT_EQ(got, 0u);
        // The refused claims return false; the stored block returns true with a count of 0.
        EXPECT_EQ(ok, !c.logged);
        EXPECT_EQ(log.HasEntryContaining("Archive block 1 of '"), c.logged);
        EXPECT_TRUE(reader->Read(0, 100, piece.data(), got)); // the blocks before still read
    }
}

// The table and the bytes behind it disagree in different ways. A read may come back short or
// fail, but what it does return has to be real data.
TEST(ArchiveBlockRead, ReadsShortOrFailsWhenSizesAndOffsetsPointOutsideTheFile)
{
    using namespace ArchiveBlockReadTests;
    const Bytes data = MakeText(3000);
    struct Case
    {
        const char* name;
        std::vector<Block> blocks;
        uint64_t readOffset;
        bool readOk;
        uint64_t expectedBytes;
    };
    std::vector<Block> storedTooLong = SplitIntoBlocks(data, 1000, 0);
    storedTooLong[2].stored = storedTooLong[2].data; // 1000 bytes in the file...
    storedTooLong[2].storedGiven = true;
    // The table takes the block's size from data and the file holds only stored, so resizing data
    // after the copy makes the two differ.
    storedTooLong[2].data.resize(1000000, 'y'); // ...for a block that claims a million
    std::vector<Block> compressedTooLong = SplitIntoBlocks(data, 1000, 2);
    compressedTooLong[2].stored = Lz4(compressedTooLong[2].data);
    // Unlike a file cut at its end, the table here records the halved stored size. The block looks
    // complete and its decoding fails.
    compressedTooLong[2].stored.resize(compressedTooLong[2].stored.size() / 2); // stored bytes cut
    compressedTooLong[2].storedGiven = true;
    std::vector<Case> cases;
    // 500 bytes remain in block 1 from offset 1500, then come the 1000 bytes that block 2 really
    // has; nothing is filled in for the rest of the million.
    cases.push_back({"stored block longer than the file", storedTooLong, 1500, true, 500 + 1000});
    cases.push_back({"compressed block's bytes cut short", compressedTooLong, 1500, false, 0});
    cases.push_back({"offset past the data", SplitIntoBlocks(data, 1000, 2), 5000, false, 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The block table claims what the blocks say; the file holds what they store.
        Bytes bytes = AssembleFS(c.blocks, {});
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        // 1 MiB is more than the 1000500 bytes claimed after offset 1500, so the read runs to the
        // end of the data by its own size.
        Bytes piece(1 << 20);
        uint64_t got = 0;
        const bool ok = reader->Read(c.readOffset, piece.size(), piece.data(), got);
        if (c.readOk)
        {
            EXPECT_TRUE(ok);
            EXPECT_EQ(got, c.expectedBytes);
        }
        else
            EXPECT_TRUE(!ok || got == 0);
        // Both limits keep the iterators within data: at most 1500 bytes follow offset 1500, and
        // offset 5000 is pulled back to the end.
        EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + long(std::min<uint64_t>(got, 1500)),
                               data.begin() + long(std::min<uint64_t>(c.readOffset, data.size()))));
    }
    // An old archive whose data offset lies past the end of the file.
    Bytes oldArchive = AssembleOldArchive(SplitIntoBlocks(data, 1000, 0), {{0, 3000, 0, "n"}});
    oldArchive.resize(oldArchive.size() - 3000 - 1); // the data gone, and one byte of the table
    ReaderHandle reader;
    // The missing table byte is noticed while the header is read, so no read of the data is tried.
    EXPECT_EQ(ReadHeaderFromMemory(*reader, oldArchive), kArchiveReadTruncated);
}
