// The older archive formats, assembled byte by byte: "QuarnRaw" (stored, directory at the start of
// the data), "QuarnWeb" (LZMA with an 8-byte length the decoder must not see, directory arriving
// with the data), a "QuarnWeb" of version 6 (the current format) and "QuarnArchive".
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace ArchiveOldFormatTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;

// The order and the differing lengths matter: ExpectFilesRead matches entries by index, and 78100
// bytes of contents in total make the stream far longer than its directory, so a read near the
// start can collect the directory without touching most files.
std::vector<OldFile> SampleFiles()
{
    // level0 has no extension and the others carry different ones. The noise entry hardly
    // compresses while the text entries do, so the LZMA variant gets both kinds of input.
    return {{"level0", MakeText(3000, 1)},
            {"shared/sharedassets0.assets", MakeText(70000, 2)},
            {"shared/audio.resS", MakeNoise(5000)},
            {"CAB-0/globals.sharedAssets", MakeText(100, 3)}};
}

void ExpectFilesRead(ArchiveStorageReader& reader, const std::vector<OldFile>& files)
{
    // An ASSERT leaves only this helper, not the calling test. The size check must come before the
    // loop, because the loop indexes the directory with positions taken from the expected list.
    ASSERT_TRUE(reader.IsDirectoryComplete());
    const dynamic_array<ArchiveNode>& directory = reader.GetDirectory();
    ASSERT_EQ(directory.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].path);
        EXPECT_STREQ(directory[i].path.c_str(), files[i].path.c_str());
        EXPECT_TRUE(ReadNode(reader, directory[i]) == files[i].contents);
    }
}
} // namespace ArchiveOldFormatTests

TEST(ArchiveOldFormat, ReadsRawArchiveWithItsDirectoryCompleteAtOnce)
{
    using namespace ArchiveOldFormatTests;
    // Version 1 differs from the later ones in one checked point: its total size is expected as 0,
    // while versions 2 to 4 must report the length of the whole archive.
    for (uint32_t version : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const std::vector<OldFile> files = SampleFiles();
        Bytes bytes = AssembleOldWeb(false, OldData(files), version, 3);
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        // The archive is assembled with three levels, yet the reader must present its data as a
        // single block.
        ASSERT_EQ(reader->GetBlocks().size(), 1u);
        EXPECT_EQ(reader->GetBlocks()[0].flags, kArchiveBlockStreamed); // stored, streamed
        EXPECT_EQ(reader->GetHeader().totalSize, version >= 2 ? bytes.size() : 0u);
        ExpectFilesRead(*reader, files);
    }
}

TEST(ArchiveOldFormat, GivesSerializedFileFlagByExtensionWhenFormatStoresNoFlags)
{
    struct Case
    {
        const char* path;
        uint32_t flags;
    };
    // Only the last extension counts and its case matters: "x.assets.resS" ends in .resS and gets
    // 0, and ".ASSETS" is not taken for ".assets". A name without an extension, such as level0,
    // does get the flag.
    const Case cases[] = {{"level0", kArchiveNodeSerializedFile},
                          {"a/b.assets", kArchiveNodeSerializedFile},
                          {"sharedassets0.sharedAssets", kArchiveNodeSerializedFile},
                          {"audio.resS", 0},
                          {"x.assets.resS", 0},
                          {"folder.v2/inside", kArchiveNodeSerializedFile}, // a dot in a folder is no extension
                          {"a/b.ASSETS", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetOldArchiveNodeFlags(core::string(c.path)), c.flags);
    }
}

TEST(ArchiveOldFormat, CollectsWebDirectoryFromTheDataWhenReadsPassOverIt)
{
    using namespace ArchiveOldFormatTests;
    const std::vector<OldFile> files = SampleFiles();
    const Bytes data = OldData(files);
    // Reads from the start in one piece, in pieces smaller than the directory, and in pieces that
    // overlap what was collected.
    struct Case
    {
        // Each read asks for piece bytes and the next one starts step bytes later. With 40 and 25
        // the reads cover 0..40, 25..65 and so on, so 15 bytes come a second time and must not be
        // collected twice.
        const char* name;
        uint64_t piece;
        uint64_t step;
    };
    const Case cases[] = {{"one read", 1 << 20, 1 << 20}, {"small pieces", 7, 7}, {"overlapping", 40, 25}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bytes = AssembleOldWeb(true, data, 4);
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        // The header is done although the directory is not known: it lies inside the compressed
        // data and can only be completed by reading that data.
        EXPECT_FALSE(reader->IsDirectoryComplete());
        ASSERT_EQ(reader->GetBlocks().size(), 1u);
        EXPECT_EQ(reader->GetBlocks()[0].GetCompression(), 1u);
        EXPECT_TRUE(reader->HasStreamedCompressedBlocks());
        Bytes piece(size_t(c.piece));
        // Offsets stop below 200, so a reader that fails to collect the directory ends the loop
        // instead of hanging it; the first assertion in ExpectFilesRead then reports the failure.
        // A step of 1 << 20 gives just one read.
        for (uint64_t offset = 0; offset < 200 && !reader->IsDirectoryComplete(); offset += c.step)
        {
            uint64_t got = 0;
            ASSERT_TRUE(reader->Read(offset, c.piece, piece.data(), got));
            // The first case asks for more than the stream holds, so a read may succeed with fewer
            // bytes than requested. Only the got bytes at the front of the buffer are compared.
            EXPECT_TRUE(Slice(piece, 0, got) == Slice(data, offset, got));
        }
        ExpectFilesRead(*reader, files);
    }
}

TEST(ArchiveOldFormat, IgnoresWebDirectoryBytesThatLeaveAGap)
{
    using namespace ArchiveOldFormatTests;
    const std::vector<OldFile> files = SampleFiles();
    const Bytes data = OldData(files);
    Bytes bytes = AssembleOldWeb(true, data, 3);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    Bytes piece(10);
    uint64_t got = 0;
    // After this read the collected part is 0..10. The next two reads succeed for their caller,
    // but start beyond 10 and so cannot extend it.
    ASSERT_TRUE(reader->Read(0, 10, piece.data(), got));
    ASSERT_TRUE(reader->Read(30, 10, piece.data(), got)); // a gap: 10..30 never read
    ASSERT_TRUE(reader->Read(5000, 10, piece.data(), got));
    EXPECT_FALSE(reader->IsDirectoryComplete());
    Bytes rest(200);
    // This read covers 10..210 and starts exactly where the collected part ends. The earlier stray
    // reads must have left nothing behind that would spoil the directory now.
    ASSERT_TRUE(reader->Read(10, 200, rest.data(), got)); // fills the gap and more
    ExpectFilesRead(*reader, files);
}

TEST(ArchiveOldFormat, ReadsWebArchiveOfVersionSixAsTheCurrentFormat)
{
    using namespace ArchiveOldFormatTests;
    const Bytes data = MakeText(9000);
    FSOptions options;
    options.legacyWebSignature = true;
    // 9000 bytes split at 4096 give blocks of 4096, 4096 and 808. Only the signature is the old
    // one; the layout is that of the current format.
    Bytes bytes = AssembleFS(SplitIntoBlocks(data, 4096, 2), {{0, 9000, 0, "web6"}}, options);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    // The reader reports the current format's signature, not the one stored in the archive, so
    // code that asks the header for the format need not know about this variant.
    EXPECT_STREQ(reader->GetHeader().signature.c_str(), "QuarnFS");
    EXPECT_EQ(reader->GetHeader().version, 6u);
    EXPECT_TRUE(reader->IsDirectoryComplete());
    EXPECT_TRUE(ReadAllData(*reader) == data);
}

TEST(ArchiveOldFormat, ReadsArchiveFormatWithPositionsFromTheFileStart)
{
    using namespace ArchiveOldFormatTests;
    const Bytes data = MakeText(150000, 9);
    // 150000 bytes at 40000 each make three full blocks and a last one of 30000. The codes set
    // below give every block a different one: 0, 2, 1 and 3.
    std::vector<Block> blocks = SplitIntoBlocks(data, 40000, 0);
    blocks[1].code = 2;
    blocks[2].code = 1;
    blocks[2].streamed = true;
    blocks[3].code = 3;
    // The nodes meet at 80000, a block edge. The first is served by blocks 0 and 1, the second by
    // the streamed block 2 and block 3, so the two reads together pass through all four codes.
    const std::vector<Node> nodes = {{0, 80000, 4, "CAB-1/CAB-1"}, {80000, 70000, 0, "CAB-1/CAB-1.resS"}};
    Bytes bytes = AssembleOldArchive(blocks, nodes);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    EXPECT_STREQ(reader->GetHeader().signature.c_str(), "QuarnArchive");
    ASSERT_EQ(reader->GetBlocks().size(), 4u);
    // The low bits of the flags hold the compression code and the streamed mark is a separate bit,
    // hence the combined value.
    EXPECT_EQ(reader->GetBlocks()[2].flags, uint16_t(1 | kArchiveBlockStreamed));
    EXPECT_EQ(reader->GetBlocks()[3].uncompressedSize, 30000u);
    ASSERT_EQ(reader->GetDirectory().size(), 2u);
    EXPECT_EQ(reader->GetDirectory()[1].flags, 0u);
    EXPECT_TRUE(ReadNode(*reader, reader->GetDirectory()[0]) == Slice(data, 0, 80000));
    EXPECT_TRUE(ReadNode(*reader, reader->GetDirectory()[1]) == Slice(data, 80000, 70000));
}

TEST(ArchiveOldFormat, ReadsArchiveFormatWithoutBlocksAsAnEmptyStream)
{
    using namespace ArchiveOldFormatTests;
    // A node of length 0 needs no block behind it, so the directory must still list it when the
    // data stream is empty.
    Bytes bytes = AssembleOldArchive({}, {{0, 0, 0, "nothing"}});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    EXPECT_EQ(reader->GetBlocks().size(), 0u);
    EXPECT_EQ(reader->GetDirectory().size(), 1u);
}

TEST(ArchiveOldFormat, RefusesLevelTableThatAsksForMoreLevelsThanItHasQuietly)
{
    using namespace ArchiveOldFormatTests;
    // The last argument is the level count, here 2. Raising the levels to download to 3 makes the
    // header ask for an entry that the table does not have.
    Bytes bytes = AssembleOldWeb(false, OldData(SampleFiles()), 3, 2);
    // levels to download sits before the level count; the header is: sig(9) u32 "5.x.x\0" "1.0.0f1\0" u32 u32
    const size_t levelsAt = 9 + 4 + 6 + 8 + 4 + 4;
    // The sum is 35: the 9 is the eight letters of the signature and its terminator. The offset
    // depends on the exact length of both version strings, so it must change along with them.
    PatchU32(bytes, levelsAt, 3);
    ReaderHandle reader;
    // The capture has to exist before the header is read. The result is "truncated", the same as
    // for input that is still too short, and such a result must not write to the log.
    LogCapture capture;
    EXPECT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadTruncated);
    EXPECT_EQ(capture.GetEntries().size(), 0u);
}
