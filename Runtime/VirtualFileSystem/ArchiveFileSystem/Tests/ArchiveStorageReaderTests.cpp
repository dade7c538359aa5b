/*
 * Feeds ArchiveStorageReader with archives that the tests assemble in memory or write to a
 * temporary folder, and checks what it reports and reads. Most tests go from SplitIntoBlocks
 * through AssembleFS to ReadHeader, then compare block table, directory and data with the source;
 * bad input is made by patching or cutting finished bytes. The results done, truncated and not an
 * archive are the core contract, together with which of them log a message. The last tests follow
 * the open count, because a successful ReadHeader leaves the file open and each Close gives one
 * open back.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveHeaderReaders.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ArchiveStorageReaderTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;

// Three files spread over the blocks of one data stream (the middle one crosses a block boundary).
struct Sample
{
    Bytes data = MakeText(200000, 7);
    // The nodes touch and cover all 200000 bytes. In blocks of 65536 the second one runs from 1000
    // to 151000, across the boundaries at 65536 and 131072.
    std::vector<Node> nodes = {{0, 1000, 4, "a/first"}, {1000, 150000, 0, "a/second.resS"},
                               {151000, 49000, 4, "third.assets"}};
};

// Compares directory and node contents with the sample, in the order the nodes were assembled. A
// failed ASSERT leaves only this helper, so the calling test goes on with its own checks.
void ExpectNodesRead(ArchiveStorageReader& reader, const Sample& sample)
{
    ASSERT_TRUE(reader.IsDirectoryComplete());
    const dynamic_array<ArchiveNode>& directory = reader.GetDirectory();
    ASSERT_EQ(directory.size(), sample.nodes.size());
    for (size_t i = 0; i < directory.size(); ++i)
    {
        SCOPED_TRACE(sample.nodes[i].path);
        EXPECT_STREQ(directory[i].path.c_str(), sample.nodes[i].path.c_str());
        EXPECT_EQ(directory[i].flags, sample.nodes[i].flags);
        EXPECT_TRUE(ReadNode(reader, directory[i]) == Slice(sample.data, sample.nodes[i].offset, sample.nodes[i].size));
    }
}
} // namespace ArchiveStorageReaderTests

TEST(ArchiveStorageReader, ReadsEveryVariantTheAssemblerMakesWhenWellFormed)
{
    using namespace ArchiveStorageReaderTests;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> codes; // per block, repeated over the blocks
        bool streamed;
        uint32_t blocksInfoCode;
        bool atEnd;
        bool legacy;
        uint32_t version;
    };
    // As the row names tell, code 0 is stored, 1 LZMA, 2 LZ4 and 3 LZ4 HC. Blocks and blocks info
    // choose their codes independently.
    const Case cases[] = {
        {"stored", {0}, false, 0, false, false, 6},
        {"lz4", {2}, false, 0, false, false, 6},
        {"lz4 hc", {3}, false, 0, false, false, 6},
        {"lzma", {1}, false, 0, false, false, 6},
        {"streamed lzma", {1}, true, 0, false, false, 6},
        {"streamed stored", {0}, true, 0, false, false, 6},
        {"mixed codes", {0, 2, 3, 1}, false, 0, false, false, 6},
        {"blocks info lz4", {2}, false, 2, false, false, 6},
        {"blocks info lz4 hc", {3}, false, 3, false, false, 6},
        {"blocks info lzma", {1}, false, 1, false, false, 6},
        {"blocks info at end", {2}, false, 0, true, false, 6},
        {"compressed blocks info at end", {3}, false, 1, true, false, 6},
        {"legacy web signature", {2}, false, 0, false, true, 6},
        {"version 0", {2}, false, 0, false, false, 0},
        {"version 5", {3}, false, 2, false, false, 5},
    };
    Sample sample;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Streamed blocks are few and large (several 64 KiB windows each); the others 64 KiB.
        std::vector<Block> blocks = SplitIntoBlocks(sample.data, c.streamed ? 120000 : 65536, 0, c.streamed);
        // The code can still be set after splitting because AssembleFS produces the stored bytes.
        // 200000 bytes give four blocks of up to 65536, so the mixed row uses 0, 2, 3 and 1 once
        // each; streamed rows get two blocks, 120000 and 80000.
        for (size_t i = 0; i < blocks.size(); ++i)
            blocks[i].code = c.codes[i % c.codes.size()];
        FSOptions options;
        options.blocksInfoCode = c.blocksInfoCode;
        options.blocksInfoAtEnd = c.atEnd;
        options.legacyWebSignature = c.legacy;
        options.version = c.version;
        Bytes bytes = AssembleFS(blocks, sample.nodes, options);

        ReaderHandle reader;
        // Created before the header is read, so the check for no log entries at the end covers the
        // header and all data reads.
        LogCapture capture;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        // This holds for the legacy row too, although its file begins with the web signature.
        EXPECT_STREQ(reader->GetHeader().signature.c_str(), "QuarnFS");
        EXPECT_EQ(reader->GetHeader().version, c.version);
        EXPECT_EQ(reader->GetBlocks().size(), blocks.size());
        EXPECT_EQ(reader->GetUncompressedDataSize(), sample.data.size());
        // A stored stream does not count as compressed. Looking at codes[0] is enough, since the
        // streamed rows have one code for all their blocks.
        EXPECT_EQ(reader->HasStreamedCompressedBlocks(), c.streamed && c.codes[0] != 0);
        ExpectNodesRead(*reader, sample);
        EXPECT_TRUE(ReadAllData(*reader, 7777) == sample.data);
        EXPECT_EQ(capture.GetEntries().size(), 0u);
    }
}

TEST(ArchiveStorageReader, SeeksBlocksInfoPastTheLegacyHeaderWhenTheFileBeginsWithTheWebSignature)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    FSOptions options;
    options.legacyWebSignature = true;
    options.engineVersion = "2.3.4f5";
    Layout layout;
    Bytes bytes = AssembleFS(SplitIntoBlocks(MakeText(1000), 400, 2), {{0, 1000, 0, "x"}}, options, &layout);
    // 36 bytes plus the two strings' lengths: the 9-byte signature and the reserved byte.
    EXPECT_EQ(layout.blocksInfoOffset, 36u + 5u + 7u);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    EXPECT_NE(reader->GetHeader().flags & kArchiveLegacyWebSignature, 0u);
    // An ordinary header with these strings takes 34 + 5 + 7 = 46 bytes. The size must therefore
    // depend on the legacy flag: with 46 instead of 48 the blocks info would be read two bytes
    // early.
    EXPECT_EQ(GetArchiveHeaderSize(reader->GetHeader()), 36u + 5u + 7u);
    EXPECT_EQ(reader->GetDataOffset(), layout.dataOffset);
    // MakeText gives the same text for the same arguments, so the expected data can simply be made
    // again.
    EXPECT_TRUE(ReadAllData(*reader) == MakeText(1000));
}

TEST(ArchiveStorageReader, LeavesDirectoryEmptyWhenItIsNotInTheBlocksInfo)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    FSOptions options;
    options.directoryInBlocksInfo = false;
    // The node is handed over but left out of the archive, so its name must not turn up in the
    // reader.
    Bytes bytes = AssembleFS(SplitIntoBlocks(MakeText(5000), 2048, 2), {{0, 10, 0, "ignored"}}, options);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    // A directory that is not stored counts as complete and empty, not as cut off.
    EXPECT_TRUE(reader->IsDirectoryComplete());
    EXPECT_EQ(reader->GetDirectory().size(), 0u);
    // The data stays readable without a directory, because the block table alone locates it.
    EXPECT_TRUE(ReadAllData(*reader) == MakeText(5000));
}

TEST(ArchiveStorageReader, ReadsArchiveThatBeginsInsideALargerFile)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    using FileSystemTestSupport::TemporaryFolder;
    const Bytes data = MakeText(30000);
    Bytes archive = AssembleFS(SplitIntoBlocks(data, 8192, 3), {{100, 20000, 0, "inner"}});
    // Foreign bytes on both sides: the reader can take neither the start nor the end of the file
    // for that of the archive.
    Bytes file(777, 'P');
    PutBytes(file, archive);
    file.insert(file.end(), 50, 'S');
    TemporaryFolder folder;
    const std::string path = folder / "bundle.pack";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, std::string(file.begin(), file.end())));

    Layout layout;
    // Assembled again just for the layout; equal input gives equal offsets, and the returned bytes
    // are dropped.
    AssembleFS(SplitIntoBlocks(data, 8192, 3), {{100, 20000, 0, "inner"}}, {}, &layout);
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(FileEntry(path.c_str()), 777, true, true), kArchiveReadDone);
    // The data offset counts from the start of the file, so it includes the 777 bytes in front.
    // Node offsets stay relative to the uncompressed data, which is why the slice below starts at
    // 100.
    EXPECT_EQ(reader->GetDataOffset(), 777u + layout.dataOffset);
    EXPECT_TRUE(ReadNode(*reader, reader->GetDirectory()[0]) == Slice(data, 100, 20000));
}

TEST(ArchiveStorageReader, RefusesForeignFilesWithTheHeaderMessageWhenReportingErrors)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    const Bytes good = AssembleFS(SplitIntoBlocks(MakeText(3000), 1024, 2), {{0, 3000, 0, "n"}});
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* extraMessage; // logged before the header message, or null
    };
    Bytes futureVersion = good;
    // The version follows the 8 signature bytes, seven letters and a null. 7 is one above the
    // highest version that the variants test reads.
    PatchU32(futureVersion, 8, 7);
    Bytes biggerStored = good;
    // compressed blocks-info size (after the strings and the u64 total) above the uncompressed one
    const size_t sizesAt = 8 + 4 + 6 + 8 + 8;
    // 65536 bytes would also run past the end of this small file. The expected result is still not
    // an archive, so comparing the two sizes has to come before finding the input too short.
    PatchU32(biggerStored, sizesAt, 0x10000);
    FSOptions unsupported;
    unsupported.blocksInfoCode = 2;
    Bytes code4 = AssembleFS(SplitIntoBlocks(MakeText(3000), 1024, 2), {}, unsupported);
    // Skips the two 4-byte sizes, which puts the flags at 42.
    const size_t flagsAt = sizesAt + 8;
    // The low bits of the flags select the compression of the blocks info. Only they change; the
    // section still holds LZ4 bytes, and the code alone must lead to the refusal.
    PatchU32(code4, flagsAt, 0x40 | 4);
    Bytes code9 = code4;
    PatchU32(code9, flagsAt, 0x40 | 9);
    Bytes oldArchiveVersion4 = AssembleOldArchive(SplitIntoBlocks(MakeText(100), 50, 0), {{0, 100, 0, "z"}}, 4);
    const Case cases[] = {
        {"foreign text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 0, 1, 2, 3, 4}, nullptr},
        {"cut signature", Bytes{'Q', 'u', 'a', 'r'}, nullptr},
        {"version 7", futureVersion, nullptr},
        {"stored blocks info larger than decoded", biggerStored, nullptr},
        {"blocks info code 4", code4, "Decompressing this format (4) is not supported on this platform."},
        {"blocks info code 9", code9, "Decompressing this format (9) is not supported on this platform."},
        {"old archive version 4", oldArchiveVersion4, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy for this row, because the rows in cases are const.
        Bytes bytes = c.bytes;
        {
            ReaderHandle reader;
            LogCapture capture;
            EXPECT_EQ(ReadHeaderFromMemory(*reader, bytes, 0, true), kArchiveReadNotArchive);
            const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
            // The header message comes last and exactly once; an unsupported code adds its own
            // entry before it.
            ASSERT_EQ(entries.size(), c.extraMessage != nullptr ? 2u : 1u);
            if (c.extraMessage != nullptr)
            {
                EXPECT_STREQ(entries[0].message.c_str(), c.extraMessage);
            }
            // A memory block has no path: the message names an empty one.
            EXPECT_STREQ(entries.back().message.c_str(), "Unable to read header from archive file: ");
            EXPECT_EQ(entries.back().type, LogType::Error);
        }
        {
            ReaderHandle reader;
            LogCapture capture;
            // With reporting off only the header message disappears. The message about an
            // unsupported code is still logged, hence one entry rather than none.
            EXPECT_EQ(ReadHeaderFromMemory(*reader, bytes, 0, false), kArchiveReadNotArchive);
            EXPECT_EQ(capture.GetEntries().size(), c.extraMessage != nullptr ? 1u : 0u);
        }
    }
}

TEST(ArchiveStorageReader, NamesThePathWhenAnArchiveFileCannotBeOpenedOrRead)
{
    using namespace ArchiveTestSupport;
    using FileSystemTestSupport::TemporaryFolder;
    TemporaryFolder folder;
    const std::string missing = folder / "missing.pack";
    {
        ReaderHandle reader;
        LogCapture capture;
        EXPECT_EQ(reader->ReadHeader(FileEntry(missing.c_str()), 0, true, true), kArchiveReadNotArchive);
        EXPECT_TRUE(capture.HasEntryContaining(("Unable to open archive file: " + missing).c_str()));
        // A failed open must not raise the count, or a later Close would be out of step.
        EXPECT_EQ(reader->GetOpenCount(), 0);
    }
    const std::string foreign = folder / "foreign.pack";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(foreign, "not an archive at all"));
    ReaderHandle reader;
    LogCapture capture;
    EXPECT_EQ(reader->ReadHeader(FileEntry(foreign.c_str()), 0, true, true), kArchiveReadNotArchive);
    EXPECT_TRUE(capture.HasEntryContaining(("Unable to read header from archive file: " + foreign).c_str()));
    EXPECT_EQ(reader->GetOpenCount(), 0); // closed again
}

TEST(ArchiveStorageReader, ReportsTruncationQuietlyAndNeverReadsPastTheEndWhenCutAnywhere)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    const Bytes data = MakeText(3000, 3);
    struct Variant
    {
        const char* name;
        uint32_t blockCode;
        bool streamed;
        uint32_t blocksInfoCode;
        bool atEnd;
    };
    // The rows put each code where a cut can hit it: in the data, in a streamed block, in the
    // blocks info, and in blocks info that stands last.
    const Variant variants[] = {{"stored", 0, false, 0, false},  {"lz4", 2, false, 0, false},
                                {"lzma", 1, true, 0, false},     {"lz4 blocks info", 3, false, 2, false},
                                {"lzma blocks info", 2, false, 1, false}, {"at end", 2, false, 0, true}};
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.name);
        FSOptions options;
        options.blocksInfoCode = v.blocksInfoCode;
        options.blocksInfoAtEnd = v.atEnd;
        Layout layout;
        const Bytes whole = AssembleFS(SplitIntoBlocks(data, 1000, v.blockCode, v.streamed),
                                       {{0, 1500, 0, "one"}, {1500, 1500, 0, "two"}}, options, &layout);
        // Every length short of the whole archive: each section boundary and everything between.
        for (size_t cut = 0; cut < whole.size(); ++cut)
        {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << whole.size());
            // An exact-size heap copy, so the sanitizer sees any read past the cut.
            Bytes bytes(whole.begin(), whole.begin() + long(cut));
            ReaderHandle reader;
            LogCapture capture;
            const int result = ReadHeaderFromMemory(*reader, bytes);
            // An empty input counts as cut, not foreign. 1 to 6 bytes hold only part of the
            // seven-letter signature; from 7 on it is recognised, even without its null. With the
            // blocks info at the end, any cut removes part of it. Otherwise the header is complete
            // from dataOffset on, even when no data byte follows.
            if (cut == 0)
                EXPECT_EQ(result, kArchiveReadTruncated);
            else if (cut < 7)
                EXPECT_EQ(result, kArchiveReadNotArchive); // a cut signature is no known one
            else if (v.atEnd || cut < layout.dataOffset)
                EXPECT_EQ(result, kArchiveReadTruncated);
            else
                EXPECT_EQ(result, kArchiveReadDone);
            // Truncated input must log nothing, just like success; only the foreign result brings
            // a message.
            if (result != kArchiveReadNotArchive)
            {
                EXPECT_EQ(capture.GetEntries().size(), 0u);
            }
            if (result == kArchiveReadDone)
            {
                // Data cut short reads short (or fails): what comes back is a true prefix.
                const Bytes read = ReadAllData(*reader, 700);
                // Stored bytes come back one for one, so no more can be read than the cut left.
                // Compressed blocks may decode to more bytes than remain in the file, so they get
                // no such bound.
                if (v.blockCode == 0)
                {
                    EXPECT_LE(read.size(), cut - layout.dataOffset);
                }
                // An empty read passes as well, since a block that is cut may fail as a whole.
                EXPECT_TRUE(std::equal(read.begin(), read.end(), data.begin()));
            }
        }
    }
}

TEST(ArchiveStorageReader, EstimatesTheLargestBlockFromStoredSizesAndTheBestRatio)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> storedAndSize; // stored size, uncompressed size
        bool streamed;
        uint32_t expected;
    };
    // The estimate scales the largest stored size by the best ratio of any block: 100000 times 4
    // gives 400000, although no block there decodes to more than 200000. It is at least 65536 once
    // there is a block, a fixed 131072 for the streamed row, and stops at the largest 32-bit value
    // when a stored size of 0 makes the ratio zero.
    const Case cases[] = {
        {"no blocks", {}, false, 0},
        {"small stored blocks", {{100, 100}}, false, 65536},
        {"large block halves", {{100000, 200000}}, false, 200000},
        {"best ratio wins", {{100000, 200000}, {1000, 4000}}, false, 400000},
        {"streamed size ignored", {{100000, 200000}}, true, 131072},
        {"empty block never lowers", {{0, 0}, {50000, 50000}}, false, 65536},
        {"zero ratio saturates", {{0, 100}}, false, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Block> blocks;
        for (const auto& [stored, size] : c.storedAndSize)
        {
            Block block;
            block.code = 0;
            block.streamed = c.streamed;
            // Only the two lengths matter. The blocks are not decoded here, so the contents need
            // not fit the code.
            block.data.assign(size, 'x');
            block.stored.assign(stored, 'x');
            // Makes the assembler keep the given stored bytes, so that the table can hold any pair
            // of sizes.
            block.storedGiven = true;
            blocks.push_back(block);
        }
        Bytes bytes = AssembleFS(blocks, {});
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        EXPECT_EQ(reader->GetLargestBlockEstimate(), c.expected);
    }
}

TEST(ArchiveStorageReader, PassesHeaderButFailsEveryReadWhenThereAreNoBlocks)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    // No blocks, yet one node of size 0: header and directory must still be accepted.
    Bytes bytes = AssembleFS({}, {{0, 0, 0, "empty"}});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    EXPECT_EQ(reader->GetLargestBlockEstimate(), 0u);
    EXPECT_EQ(reader->GetDirectory().size(), 1u);
    uint8_t buffer[4];
    // A value other than 0, so the check below proves that a failed Read resets the count.
    uint64_t got = 99;
    EXPECT_FALSE(reader->Read(0, 4, buffer, got));
    EXPECT_EQ(got, 0u);
    // A read of no bytes fails too, because offset 0 lies in no block.
    EXPECT_FALSE(reader->Read(0, 0, buffer, got));
    size_t block = 0;
    EXPECT_FALSE(reader->FindBlock(0, block));
}

TEST(ArchiveStorageReader, RefusesCountsLargerThanTheBytesLeftBeforeAllocating)
{
    using namespace ArchiveTestAssembler;
    std::vector<Block> blocks = SplitIntoBlocks(MakeText(100), 50, 0);
    // The section builder takes the stored sizes from here, and these blocks do not pass through
    // AssembleFS, which would fill them in. With code 0 the stored bytes equal the data.
    for (Block& block : blocks)
        block.stored = block.data;
    const Bytes section = BlocksInfoSection(blocks, {{0, 100, 0, "n"}}, true);
    // The 16 hash bytes come first, then the block count and 10 bytes per block. Two blocks put
    // the node count at 16 + 4 + 20 = 40.
    const size_t blockCountAt = 16;
    const size_t nodeCountAt = blockCountAt + 4 + 2 * 10;
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
        bool blocksOnly; // parse just the block table
        int expected;
    };
    // After the block count 20 bytes are left: two entries of 10 fit, a third does not. The node
    // rows work alike, as the section holds the bytes of just one node. Checking the count against
    // the bytes left keeps a huge value from asking for gigabytes.
    const Case cases[] = {{"block count of 4 billion", blockCountAt, 0xFFFFFFFFu, true, kArchiveReadTruncated},
                          {"block count that fills the rest", blockCountAt, 2, true, kArchiveReadDone},
                          {"block count one past the rest", blockCountAt, 3, true, kArchiveReadTruncated},
                          {"node count of 2 billion", nodeCountAt, 0x7FFFFFFFu, false, kArchiveReadTruncated},
                          {"node count one past", nodeCountAt, 2, false, kArchiveReadTruncated},
                          {"node count as written", nodeCountAt, 1, false, kArchiveReadDone}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = section;
        PatchU32(bytes, c.at, c.value);
        // Without this cut the directory bytes would count as room for more blocks, and a count of
        // 3 would not be one too many.
        if (c.blocksOnly)
            bytes.resize(nodeCountAt); // the section ends after the block table
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(
            CreateEntryForMemoryBlock(kMemFile, FileOpenMode::Read, bytes.data(), bytes.size(), false),
            FileOpenMode::Read));
        uint8_t hash[16];
        dynamic_array<ArchiveBlockInfo> readBlocks(kMemFile);
        dynamic_array<ArchiveNode> nodes(kMemFile);
        // The directory starts where this call leaves the accessor, so it must run first, and the
        // directory is parsed only if it succeeds.
        int result = ReadArchiveBlocksInfo(accessor, hash, readBlocks);
        if (!c.blocksOnly && result == kArchiveReadDone)
            result = ReadArchiveDirectory(accessor, nodes);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(ArchiveStorageReader, CountsOpensAndClosesTheFileOnlyWhenIdleAndAllowed)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    using FileSystemTestSupport::TemporaryFolder;
    TemporaryFolder folder;
    const std::string path = folder / "a.pack";
    const Bytes archive = AssembleFS(SplitIntoBlocks(MakeText(4000), 1000, 2), {{0, 4000, 0, "n"}});
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, std::string(archive.begin(), archive.end())));
    {
        ReaderHandle reader;
        // The header read opens the file and keeps it open, which is the first of the counted
        // opens.
        ASSERT_EQ(reader->ReadHeader(FileEntry(path.c_str()), 0, true, true), kArchiveReadDone);
        EXPECT_EQ(reader->GetOpenCount(), 1);
        EXPECT_TRUE(reader->Open(true));
        EXPECT_EQ(reader->GetOpenCount(), 2);
        // Two closes balance the open made by ReadHeader and the one made by Open; the file is let
        // go at the second.
        reader->Close();
        reader->Close();
        EXPECT_EQ(reader->GetOpenCount(), 0);
        EXPECT_EQ(reader->GetCachedBlockCount(), 0u);
        reader->Close(); // not below zero
        EXPECT_EQ(reader->GetOpenCount(), 0);
        // Reopened on demand, and reads again.
        EXPECT_TRUE(reader->Open(true));
        // The block table from the first header read still serves after reopening; ReadHeader is
        // not called again.
        EXPECT_TRUE(ReadAllData(*reader) == MakeText(4000));
        reader->Close();
    }
    ReaderHandle reader;
    // The third argument is false this time, so the Close below must leave the count at 1.
    ASSERT_EQ(reader->ReadHeader(FileEntry(path.c_str()), 0, false, true), kArchiveReadDone);
    reader->Close();
    EXPECT_EQ(reader->GetOpenCount(), 1); // close-when-idle off: the file stays open
}

TEST(ArchiveStorageReader, FailsReopenInsteadOfReachingAFreedStreamWhenItsOneOpenWasClosed)
{
    using namespace ArchiveTestAssembler;
    using namespace ArchiveTestSupport;
    // A memory block can be opened once only, unlike the file on disk in the previous test, which
    // its path can reopen.
    Bytes bytes = AssembleFS(SplitIntoBlocks(MakeText(400), 100, 0), {});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    reader->Close(); // the memory block's one open ends here
    LogCapture capture;
    // The reader must return false and log the message, here with an empty path, instead of using
    // the stream that Close has released.
    EXPECT_FALSE(reader->Open(true));
    EXPECT_TRUE(capture.HasEntryContaining("Unable to open archive file: "));
}
