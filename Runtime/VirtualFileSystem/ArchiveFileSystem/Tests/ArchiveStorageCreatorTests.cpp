/*
 * Writes archives with ArchiveStorageCreator into temporary folders and checks the results from
 * outside: by reading them back, by comparing them with bytes made by a separate assembler, and
 * through return values and captured log text. WriteArchive wraps one whole run, Open, BeginBlock,
 * AddData, AddNode and Finalize, for three of the tests; the others call the creator directly to
 * reach refusals and block changes. The second argument of Open picks the mode: false writes
 * straight to the target with the blocks info last, true goes through a temporary file so that the
 * blocks info can stand before the data.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/BuildVersion.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

namespace ArchiveStorageCreatorTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;
using FileSystemTestSupport::TemporaryFolder;

Bytes ReadFileBytes(const std::string& path)
{
    const std::string text = FileSystemTestSupport::ReadWholeFile(path);
    return Bytes(text.begin(), text.end());
}

// What one writer run leaves behind. Only Finalize can turn ok true; after an earlier failure file
// is still empty and checksum 0, so the tests assert ok before they look at the rest.
struct Written
{
    Bytes file;
    uint32_t checksum = 0;
    bool ok = false;
};

// Writes data as nodes of 1/3 and 2/3 of it, through AddData calls of pieceSize.
Written WriteArchive(const std::string& path, const Bytes& data, bool blocksInfoAtStart, bool streamed,
                     uint32_t code, uint32_t blockSize, size_t pieceSize)
{
    Written written;
    ArchiveStorageCreator creator;
    // One BeginBlock covers all the data: the creator itself cuts it into blocks of blockSize,
    // however the AddData calls are sized.
    if (!creator.Open(path.c_str(), blocksInfoAtStart) || !creator.BeginBlock(streamed, code, 0, blockSize))
        return written;
    // The last piece may be shorter: 100000 bytes in pieces of 777 make 128 full calls and one of
    // 544. A pieceSize of 0 would never advance the loop.
    for (size_t at = 0; at < data.size(); at += pieceSize)
        if (!creator.AddData(data.data() + at, std::min(pieceSize, data.size() - at)))
            return written;
    // The division rounds down and the second node takes the remainder, so the two nodes touch and
    // cover everything: 100000 bytes become 33333 and 66667.
    const uint64_t third = data.size() / 3;
    if (!creator.AddNode("first", 4, 0, third) || !creator.AddNode("dir/second", 0, third, data.size() - third))
        return written;
    // The block is still open here, as EndBlock is not called; Finalize has to end it and write
    // its last bytes.
    written.ok = creator.Finalize(written.checksum);
    // Read while the creator still exists, so Finalize itself, not the destructor, must have
    // brought the archive to its target path.
    written.file = ReadFileBytes(path);
    return written;
}
} // namespace ArchiveStorageCreatorTests

TEST(ArchiveStorageCreator, WritesArchivesThatReadBackInBothModes)
{
    using namespace ArchiveStorageCreatorTests;
    struct Case
    {
        const char* name;
        bool atStart;
        bool streamed;
        uint32_t code;
        uint32_t blockSize;
        size_t pieceSize;
    };
    // The piece sizes are set against the block size: equal to it, smaller and out of step with
    // it, and so large that one call spans many blocks. Code 0 stores and 2 is LZ4; both streamed
    // rows store.
    const Case cases[] = {
        {"direct lz4, whole blocks per call", false, false, 2, 4096, 4096},
        {"direct lz4, odd pieces", false, false, 2, 4096, 1000},
        {"temporary file lz4, large pieces", true, false, 2, 4096, 50000},
        {"direct stored blocks", false, false, 0, 3000, 777},
        {"temporary file streamed stored", true, true, 0, ArchiveStorageCreator::kMaxBlockSize, 3333},
        {"direct streamed stored", false, true, 0, ArchiveStorageCreator::kMaxBlockSize, 100000},
    };
    const Bytes data = MakeText(100000, 11);
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows share one path, so Open must replace the archive of the row before. Leftover
        // bytes would make the file longer than header.totalSize.
        const std::string path = folder / "out.pack";
        const Written written = WriteArchive(path, data, c.atStart, c.streamed, c.code, c.blockSize, c.pieceSize);
        ASSERT_TRUE(written.ok);
        EXPECT_FALSE(FileSystemTestSupport::PathExists(path + ".tmp"));
        // The checksum covers the uncompressed data, whatever the code, and is computed in
        // temporary-file mode only; direct mode reports 0.
        EXPECT_EQ(written.checksum, c.atStart ? ComputeCRC32(data.data(), data.size()) : 0u);

        Bytes bytes = written.file;
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        const ArchiveStorageHeader& header = reader->GetHeader();
        EXPECT_EQ(header.version, 6u);
        EXPECT_STREQ(header.playerVersion.c_str(), "5.x.x");
        EXPECT_STREQ(header.engineVersion.c_str(), GetEngineVersion());
        EXPECT_EQ(header.totalSize, bytes.size());
        EXPECT_EQ(header.flags & kArchiveBlocksInfoAtEnd, c.atStart ? 0u : uint32_t(kArchiveBlocksInfoAtEnd));
        EXPECT_NE(header.flags & kArchiveDirectoryInBlocksInfo, 0u);
        // Direct mode: header, data, blocks info. Temporary-file mode: header, blocks info, data.
        const uint64_t headerSize = GetArchiveHeaderSize(header);
        EXPECT_EQ(reader->GetDataOffset(), c.atStart ? headerSize + header.compressedBlocksInfoSize : headerSize);
        // A streamed run becomes a single table entry for all 100000 bytes. Otherwise the count
        // rounds up: (100000 + 4095) / 4096 gives 25 blocks, the last with 1696 bytes, and blocks
        // of 3000 give 34.
        if (c.streamed)
        {
            ASSERT_EQ(reader->GetBlocks().size(), 1u);
            // Equality rather than a mask test: any further bit, such as a compression code, would
            // fail here.
            EXPECT_EQ(reader->GetBlocks()[0].flags, kArchiveBlockStreamed);
            EXPECT_EQ(reader->GetBlocks()[0].uncompressedSize, data.size());
        }
        else
            EXPECT_EQ(reader->GetBlocks().size(), (data.size() + c.blockSize - 1) / c.blockSize);
        ASSERT_EQ(reader->GetDirectory().size(), 2u);
        EXPECT_STREQ(reader->GetDirectory()[1].path.c_str(), "dir/second");
        EXPECT_TRUE(ReadAllData(*reader) == data);
    }
}

TEST(ArchiveStorageCreator, WritesTheSameBytesAsTheIndependentAssembler)
{
    using namespace ArchiveStorageCreatorTests;
    const Bytes data = MakeText(20000, 4);
    TemporaryFolder folder;
    const std::string path = folder / "same.pack";
    const Written written = WriteArchive(path, data, true, false, 2, 8192, 20000);
    ASSERT_TRUE(written.ok);
    FSOptions options;
    // The engine version is written into the header, so the assembler needs the same string or the
    // bytes differ from there on.
    options.engineVersion = GetEngineVersion();
    // These values must follow WriteArchive: 6666 is 20000 / 3 rounded down, and the flags 4 and 0
    // and both names are the ones it passes to AddNode.
    const Bytes expected = AssembleFS(SplitIntoBlocks(data, 8192, 2),
                                      {{0, 6666, 4, "first"}, {6666, 20000 - 6666, 0, "dir/second"}}, options);
    // Comparing whole files also catches a format mistake that writer and reader share, which
    // reading back would hide.
    EXPECT_TRUE(written.file == expected);
}

TEST(ArchiveStorageCreator, StoresABlockWithCodeZeroWhenLz4DoesNotShrinkIt)
{
    using namespace ArchiveStorageCreatorTests;
    Bytes data = MakeText(8192);
    const Bytes noise = MakeNoise(8192);
    // The text fills exactly one block of 8192, so the boundary falls where the noise starts and
    // neither block mixes the two.
    data.insert(data.end(), noise.begin(), noise.end());
    TemporaryFolder folder;
    const std::string path = folder / "noise.pack";
    const Written written = WriteArchive(path, data, false, false, 2, 8192, 16384);
    ASSERT_TRUE(written.ok);
    Bytes bytes = written.file;
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    ASSERT_EQ(reader->GetBlocks().size(), 2u);
    EXPECT_EQ(reader->GetBlocks()[0].GetCompression(), 2u);
    EXPECT_LT(reader->GetBlocks()[0].storedSize, 8192u);
    // The code is chosen per block: the noise falls back to 0 although BeginBlock asked for 2, and
    // its stored size equals its uncompressed size.
    EXPECT_EQ(reader->GetBlocks()[1].GetCompression(), 0u);
    EXPECT_EQ(reader->GetBlocks()[1].storedSize, 8192u);
    EXPECT_TRUE(ReadAllData(*reader) == data);
}

TEST(ArchiveStorageCreator, RefusesRepeatedAndOverlappingNodesAndKeepsTheirNames)
{
    using namespace ArchiveStorageCreatorTests;
    TemporaryFolder folder;
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Open((folder / "nodes.pack").c_str(), false));
    struct Case
    {
        const char* path;
        uint64_t offset;
        uint64_t size;
        bool accepted;
        const char* message;
    };
    // The order matters, as the rows share one creator. 'a' takes bytes 0 to 99, so 'b' at 99 hits
    // its last byte, while 'a' at 200 is refused for its name alone. 'empty' lies inside 'c' and
    // still passes. 'far' ends exactly at UINT64_MAX. The end of 'wrap' overflows to 7; a check
    // relying on that sum would place it before 'far' and miss the overlap.
    const Case cases[] = {
        {"a", 0, 100, true, nullptr},
        {"a", 200, 10, false, "Node 'a' already exists in the archive"},
        {"b", 99, 10, false, "Node 'b' overlaps with existing node 'a' in the archive"},
        {"b", 500, 10, false, "Node 'b' already exists in the archive"}, // the refused name stays taken
        {"c", 100, 50, true, nullptr},                                   // touching is no overlap
        {"empty", 120, 0, true, nullptr},                                // zero-size overlaps nothing
        {"far", UINT64_MAX - 5, 5, true, nullptr},
        {"wrap", UINT64_MAX - 2, 10, false, "Node 'wrap' overlaps with existing node 'far' in the archive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A new capture per row, so the entry count below belongs to this one AddNode call.
        LogCapture capture;
        EXPECT_EQ(creator.AddNode(c.path, 0, c.offset, c.size), c.accepted);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        if (c.message != nullptr)
        {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_STREQ(entries[0].message.c_str(), c.message);
        }
        else
            EXPECT_EQ(entries.size(), 0u);
    }
    // Accepted are 'a', 'c', 'empty' and 'far'; the refused 'b' blocks its name but is not listed.
    EXPECT_EQ(creator.GetNodes().size(), 4u);
}

TEST(ArchiveStorageCreator, ReportsMisuseAndUnwritableBlocksWithTheArchivePath)
{
    using namespace ArchiveStorageCreatorTests;
    TemporaryFolder folder;
    const std::string path = folder / "misuse.pack";
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Open(path.c_str(), false));
    struct Case
    {
        const char* name;
        // A plain function pointer: the lambdas capture nothing and get the creator as their
        // argument.
        bool (*call)(ArchiveStorageCreator&);
        // A printf format that takes the archive path; null means that only the refusal is
        // checked.
        const char* message;
    };
    // The first two rows rely on no block having been begun yet, so a row with a successful
    // BeginBlock must not be put before them.
    const Case cases[] = {
        {"data before a block",
         [](ArchiveStorageCreator& c) {
             const char byte = 1;
             return c.AddData(&byte, 1);
         },
         "BeginBlock must be called before adding any data to the archive '%s'!"},
        {"end before a block", [](ArchiveStorageCreator& c) { return c.EndBlock(true); },
         "BeginBlock must be called before adding any data to the archive '%s'!"},
        {"lzma blocks", [](ArchiveStorageCreator& c) { return c.BeginBlock(false, 1, 0, 4096); },
         "Compressing this format (1) is not supported on this platform."},
        {"streamed lz4", [](ArchiveStorageCreator& c) { return c.BeginBlock(true, 2, 0, 4096); }, nullptr},
        {"blocks of no bytes", [](ArchiveStorageCreator& c) { return c.BeginBlock(false, 0, 0, 0); },
         "Block size must not be 0 in the archive '%s'!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        EXPECT_FALSE(c.call(creator));
        if (c.message != nullptr)
        {
            char expected[512];
            // A message without %s ignores the extra argument. A path too long for the buffer
            // would cut the text, which still matches because only containment is tested.
            snprintf(expected, sizeof(expected), c.message, path.c_str());
            EXPECT_TRUE(capture.HasEntryContaining(expected)) << capture.GetConsoleText().c_str();
        }
    }
}

TEST(ArchiveStorageCreator, NamesThePathAndErrorWhenTheOutputCannotBeOpened)
{
    using namespace ArchiveStorageCreatorTests;
    TemporaryFolder folder;
    for (bool atStart : {false, true})
    {
        SCOPED_TRACE(atStart ? "temporary file" : "direct");
        // The parent folders do not exist, and Open must fail instead of creating them.
        const std::string path = folder / "no/such/folder/x.pack";
        ArchiveStorageCreator creator;
        LogCapture capture;
        EXPECT_FALSE(creator.Open(path.c_str(), atStart));
        // ENOENT is the file system's error 1.
        const std::string expected =
            "Unable to open archive file for writing: '" + path + (atStart ? ".tmp" : "") + "', error: 1";
        EXPECT_TRUE(capture.HasEntryContaining(expected.c_str())) << capture.GetConsoleText().c_str();
    }
}

TEST(ArchiveStorageCreator, EndsAnOpenBlockWhenTheNextOneBegins)
{
    using namespace ArchiveStorageCreatorTests;
    TemporaryFolder folder;
    const std::string path = folder / "two.pack";
    const Bytes first = MakeText(5000, 1);
    const Bytes second = MakeText(7000, 2);
    ArchiveStorageCreator creator;
    ASSERT_TRUE(creator.Open(path.c_str(), true));
    ASSERT_TRUE(creator.BeginBlock(false, 2, 0, 4096));
    ASSERT_TRUE(creator.AddData(first.data(), first.size()));
    // 5000 bytes in blocks of 4096 leave 904 pending. This call must write them as a short LZ4
    // block before it switches to the stored stream, or they would be lost or land in the wrong
    // block.
    ASSERT_TRUE(creator.BeginBlock(true, 0, 0, ArchiveStorageCreator::kMaxBlockSize));
    ASSERT_TRUE(creator.AddData(second.data(), second.size()));
    uint32_t checksum = 0;
    // No node was added, so this also shows that Finalize accepts an empty directory.
    ASSERT_TRUE(creator.Finalize(checksum));
    Bytes all = first;
    PutBytes(all, second);
    // The checksum runs on across both BeginBlock calls, over all 12000 bytes in the order they
    // were added.
    EXPECT_EQ(checksum, ComputeCRC32(all.data(), all.size()));
    Bytes bytes = ReadFileBytes(path);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    ASSERT_EQ(reader->GetBlocks().size(), 3u); // 4096 + 904 (LZ4), then one stored stream
    EXPECT_EQ(reader->GetBlocks()[1].uncompressedSize, 904u);
    EXPECT_EQ(reader->GetBlocks()[2].flags, kArchiveBlockStreamed);
    EXPECT_TRUE(ReadAllData(*reader) == all);
}
