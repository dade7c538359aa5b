/*
 * Checks a converter that takes an archive as a stream of pieces and writes it out again with
 * another compression code, or copies it unchanged when the code already fits. A test assembles an
 * archive in memory and pushes it in with Write; the listener is called back once the header is
 * known and there chooses the output through Initialize. Finish ends the input and has to come
 * before the output is examined, which is done by parsing the written file with
 * ArchiveStorageReader. With a threaded converter the callbacks can run beside the test, so the
 * listener's settings must be in place before the first Write.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace ArchiveStorageConverterTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;
using FileSystemTestSupport::TemporaryFolder;

// Initialises the converter when the header is known, and records what it was told.
class Listener : public IArchiveStorageConverterListener
{
public:
    // This and the four settings below are plain members without locking. They are set before the
    // first write and not changed while a converter may be calling back.
    std::string outputPath;
    // Code 2 is LZ4 and 0 is stored. Whether a test recompresses or copies depends on this value
    // compared with the codes of the source's blocks.
    uint32_t code = 2;
    uint32_t blockSize = 16384;
    bool refuseHeader = false;
    bool refuseDirectory = false;
    // The counters are atomic because a threaded converter may raise them while the test's own
    // thread reads them.
    std::atomic<int> headerCalls{0};
    std::atomic<int> directoryCalls{0};
    std::atomic<bool> initialized{false};

    // Returning false stops the conversion. The call is counted before the refusal, so a test can
    // tell a refused header from one that was never reached.
    bool OnHeaderRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        ++headerCalls;
        if (refuseHeader)
            return false;
        initialized = converter.Initialize(outputPath.c_str(), code, blockSize, 0);
        return initialized;
    }
    // Comes after OnHeaderRead has accepted, so a refusal here stops a converter that already has
    // its output chosen.
    bool OnDirectoryRead(ArchiveStorageConverter&, ArchiveStorageReader&) override
    {
        ++directoryCalls;
        return !refuseDirectory;
    }
};

Bytes ReadFileBytes(const std::string& path)
{
    // The bytes are copied by iterator range, so zero bytes inside the archive are kept and the
    // result can be compared with the assembled source.
    const std::string text = FileSystemTestSupport::ReadWholeFile(path);
    return Bytes(text.begin(), text.end());
}

// Feeds the source in pieces; false when a write reports a failure.
bool Feed(ArchiveStorageConverter& converter, const Bytes& source, size_t piece)
{
    // The last piece is cut to what is left: 10 bytes in pieces of 4 go in as 4, 4 and 2. The
    // piece size must not be 0, or the loop would never advance.
    for (size_t at = 0; at < source.size(); at += piece)
        if (converter.Write(source.data() + at, std::min(piece, source.size() - at)) < 0)
            return false;
    return true;
}

// An archive together with what it must contain, so that one check fits every format: bytes is
// what gets fed, data is the uncompressed stream that the node offsets point into.
struct Source
{
    const char* name;
    Bytes bytes;
    std::vector<Node> nodes; // offsets in the data stream
    Bytes data;
};

// Other tests pick entries 0 and 1 by position and rely on their block layout, and one compares
// the name "lz4 blocks". New entries belong at the end.
std::vector<Source> Sources()
{
    std::vector<Source> sources;
    const Bytes data = MakeText(150000, 21);
    const std::vector<Node> nodes = {{0, 50000, 4, "one"}, {50000, 100000, 0, "two.resS"}};
    sources.push_back({"lz4 blocks", AssembleFS(SplitIntoBlocks(data, 32768, 2), nodes), nodes, data});
    // 150000 bytes at 40000 make four blocks, which end up with the codes 3, 1, 0 and 3, so
    // decoding has to switch method from block to block.
    std::vector<Block> mixed = SplitIntoBlocks(data, 40000, 3);
    mixed[1].code = 1;
    mixed[2].code = 0;
    FSOptions compressedInfo;
    compressedInfo.blocksInfoCode = 1;
    sources.push_back({"mixed, lzma blocks info", AssembleFS(mixed, nodes, compressedInfo), nodes, data});
    // One block holds the whole stream, so its decoding has to continue across many writes.
    sources.push_back({"streamed lzma", AssembleFS(SplitIntoBlocks(data, 150000, 1, true), nodes), nodes, data});
    std::vector<Node> oldNodes;
    const Bytes oldData = OldData({{"level0", MakeText(60000, 1)}, {"a.resS", MakeText(40000, 2)}}, &oldNodes);
    // The old formats store no flags, so the expected ones come from the extension: level0 gets
    // the serialized file flag and a.resS gets 0. The converted archive does store flags and must
    // carry these values.
    for (Node& node : oldNodes)
        node.flags = GetOldArchiveNodeFlags(core::string(node.path.c_str()));
    sources.push_back({"old web", AssembleOldWeb(true, oldData, 4), oldNodes, oldData});
    sources.push_back({"old raw", AssembleOldWeb(false, oldData, 3), oldNodes, oldData});
    return sources;
}

// Paths, flags and contents are compared node by node in directory order. The offsets in the new
// archive are not compared, so a conversion may lay out its data differently as long as each node
// still reads the same.
void ExpectArchiveHolds(const std::string& path, const Source& source)
{
    Bytes bytes = ReadFileBytes(path);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    ASSERT_TRUE(reader->IsDirectoryComplete());
    // Guards the loop, which indexes the written directory by the positions of the expected nodes.
    ASSERT_EQ(reader->GetDirectory().size(), source.nodes.size());
    for (size_t i = 0; i < source.nodes.size(); ++i)
    {
        SCOPED_TRACE(source.nodes[i].path);
        const ArchiveNode& node = reader->GetDirectory()[i];
        EXPECT_STREQ(node.path.c_str(), source.nodes[i].path.c_str());
        EXPECT_EQ(node.flags, source.nodes[i].flags);
        EXPECT_TRUE(ReadNode(*reader, node) == Slice(source.data, source.nodes[i].offset, source.nodes[i].size));
    }
}
} // namespace ArchiveStorageConverterTests

TEST(ArchiveStorageConverter, RecompressesArchivesFedInPiecesWithAndWithoutAThread)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    // The sizes run from one byte, which splits every header field, to 100000, which can bring the
    // header, the directory and much of the data in a single write.
    const size_t pieces[] = {1, 13, 4096, 100000};
    for (const Source& source : Sources())
    {
        for (bool threaded : {false, true})
        {
            for (size_t piece : pieces)
            {
                if (piece == 1 && source.bytes.size() > 100000 && threaded)
                    continue; // a byte at a time through the thread adds nothing the others miss
                SCOPED_TRACE(testing::Message() << source.name << (threaded ? ", threaded" : "") << ", pieces of "
                                                << piece);
                Listener listener;
                listener.outputPath = folder / "converted.pack";
                // The "lz4 blocks" source already has code 2 and would merely be copied with that
                // target, failing the IsRecompressing check below. The comparison needs a
                // std::string, since two char pointers would be compared by address.
                listener.code = source.name == std::string("lz4 blocks") ? 0 : 2;
                ArchiveStorageConverter converter(&listener, threaded);
                ASSERT_TRUE(Feed(converter, source.bytes, piece));
                // Starts at a value other than the expected 0, so the check below also proves that
                // Finish wrote the result.
                uint32_t checksum = 99;
                ASSERT_TRUE(converter.Finish(checksum));
                EXPECT_EQ(checksum, 0u);
                EXPECT_TRUE(converter.IsRecompressing());
                // Each callback must come exactly once, even when the header arrives a byte at a
                // time and parsing has to be tried again.
                EXPECT_EQ(listener.headerCalls.load(), 1);
                EXPECT_EQ(listener.directoryCalls.load(), 1);
                EXPECT_FLOAT_EQ(converter.GetProgress(), 1.0f);
                ExpectArchiveHolds(listener.outputPath, source);
            }
        }
    }
}

// Streamed LZMA blocks read whole by the converter's transfer (larger than a block) while their
// stored bytes still arrive: the input the reader has passed is freed, so a block must go on from
// where its decoding stopped, and each byte is decoded once whatever the piece size.
TEST(ArchiveStorageConverter, DecodesStreamedBlocksOnceAsTheirBytesArriveWhenReadWhole)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    struct Case
    {
        const char* name;
        Bytes data;
        size_t blockSize;
    };
    // 70000 bytes give blocks of 32768, 32768 and 4464; the second case is a single block. Noise
    // hardly shrinks, so the stored bytes of a block are spread over many writes.
    const Case cases[] = {{"noise, blocks of 32768", MakeNoise(70000, 5), 32768},
                          {"noise, one block of 51000", MakeNoise(51000, 9), 51000}};
    for (const Case& c : cases)
    {
        const std::vector<Node> nodes = {{0, c.data.size(), 0, "data.resS"}};
        const Bytes archive = AssembleFS(SplitIntoBlocks(c.data, c.blockSize, 1, true), nodes);
        for (size_t piece : {size_t(1), size_t(61), size_t(4096)})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << piece);
            Listener listener;
            listener.outputPath = folder / "streamed.pack";
            // Larger than either data set, so one transfer asks for more than the whole stream and
            // always meets blocks whose input is still incomplete.
            listener.blockSize = 131072;
            LogCapture capture;
            ArchiveStorageConverter converter(&listener, false);
            ASSERT_TRUE(Feed(converter, archive, piece));
            uint32_t checksum = 0;
            ASSERT_TRUE(converter.Finish(checksum));
            ASSERT_TRUE(converter.IsRecompressing());
            const ArchiveStorageReader* reader = converter.GetReader();
            ASSERT_NE(reader, nullptr);
            // Starting a block again from its beginning after a wait would count its bytes twice
            // and push the total above the data size.
            EXPECT_EQ(reader->GetDecodedByteCount(), c.data.size());
            // Running out of input in the middle of a block is normal here and must not be logged
            // as an error.
            EXPECT_TRUE(capture.GetEntries().empty());
            ExpectArchiveHolds(listener.outputPath, {c.name, archive, nodes, c.data});
        }
    }
}

TEST(ArchiveStorageConverter, WritesOneStreamedStoredBlockWhenConvertingToCodeZero)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Source source = Sources()[0];
    Listener listener;
    listener.outputPath = folder / "stored.pack";
    // The listener's block size of 16384 would cut 150000 bytes into ten blocks. For stored output
    // it must not do so: the checks below expect one block that covers the whole stream.
    listener.code = 0;
    ArchiveStorageConverter converter(&listener, false);
    ASSERT_TRUE(Feed(converter, source.bytes, 5000));
    uint32_t checksum = 0;
    ASSERT_TRUE(converter.Finish(checksum));
    Bytes bytes = ReadFileBytes(listener.outputPath);
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    ASSERT_EQ(reader->GetBlocks().size(), 1u);
    // Equality with the streamed bit alone also proves that the compression code in the low bits
    // is 0.
    EXPECT_EQ(reader->GetBlocks()[0].flags, kArchiveBlockStreamed);
    EXPECT_EQ(reader->GetBlocks()[0].uncompressedSize, source.data.size());
    EXPECT_NE(reader->GetHeader().flags & kArchiveBlocksInfoAtEnd, 0u); // the converter writes direct
    ExpectArchiveHolds(listener.outputPath, source);
}

TEST(ArchiveStorageConverter, CopiesByteForByteWhenBlocksAlreadyHaveTheWantedCode)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Bytes data = MakeText(90000);
    // The blocks are 20000 bytes while the listener asks for 16384. Only the compression code
    // decides about copying, so a different block size must not cause a recompression.
    std::vector<Block> blocks = SplitIntoBlocks(data, 20000, 2);
    blocks[1].code = 3; // LZ4 HC counts as LZ4
    const Bytes source = AssembleFS(blocks, {{0, 90000, 0, "all"}});
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "caller's thread");
        Listener listener;
        listener.outputPath = folder / "copy.pack";
        listener.code = 2;
        ArchiveStorageConverter converter(&listener, threaded);
        ASSERT_TRUE(Feed(converter, source, 3000));
        uint32_t checksum = 99;
        ASSERT_TRUE(converter.Finish(checksum));
        EXPECT_EQ(checksum, 0u);
        EXPECT_TRUE(converter.IsCopying());
        // The whole file is compared, not just the nodes, so header, blocks info and stored blocks
        // must all pass through unaltered.
        EXPECT_TRUE(ReadFileBytes(listener.outputPath) == source);
        EXPECT_EQ(converter.GetSourceArchiveSize(), source.size());
    }
}

TEST(ArchiveStorageConverter, WaitsForThirteenBytesBeforeParsingAndForeverForAnUnknownSize)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Bytes data = MakeText(5000);
    const Bytes source = AssembleFS(SplitIntoBlocks(data, 1000, 2), {{0, 5000, 0, "n"}});
    {
        Listener listener;
        listener.outputPath = folder / "short.pack";
        ArchiveStorageConverter converter(&listener, false);
        // The ring buffer publishes whole chunks only, so without Finish the parser sees nothing:
        // feed the first 12 bytes and end the input.
        EXPECT_EQ(converter.Write(source.data(), 12), ArchiveStorageConverter::kNeedsInput);
        uint32_t checksum = 0;
        // Finish hands over the 12 bytes that were held back. They are one short of what parsing
        // needs, so the conversion fails without calling the listener, and both sizes stay 0.
        EXPECT_FALSE(converter.Finish(checksum));
        EXPECT_EQ(listener.headerCalls.load(), 0);
        EXPECT_EQ(converter.GetSourceArchiveSize(), 0u);
        EXPECT_EQ(converter.GetUncompressedArchiveSize(), 0u);
    }
    // Blocks info at the end can only be located from the total size. With that size left
    // unwritten, no amount of input tells the converter where the info begins.
    FSOptions unknownSize;
    unknownSize.blocksInfoAtEnd = true;
    unknownSize.writeTotalSize = false;
    const Bytes growing = AssembleFS(SplitIntoBlocks(MakeText(100000), 1000, 2), {{0, 100000, 0, "n"}}, unknownSize);
    Listener listener;
    listener.outputPath = folder / "never.pack";
    ArchiveStorageConverter converter(&listener, false);
    // Finish is deliberately not called for this converter: each write must keep asking for input
    // rather than fail, since more bytes could still follow.
    for (size_t at = 0; at < growing.size(); at += 40000)
        EXPECT_EQ(converter.Write(growing.data() + at, std::min<size_t>(40000, growing.size() - at)),
                  ArchiveStorageConverter::kNeedsInput);
    EXPECT_EQ(listener.headerCalls.load(), 0);
}

TEST(ArchiveStorageConverter, ReportsSizesOnceTheHeaderIsRead)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Source source = Sources()[1];
    Listener listener;
    listener.outputPath = folder / "sizes.pack";
    ArchiveStorageConverter converter(&listener, false);
    // The piece is larger than the archive, so everything goes in with one write.
    ASSERT_TRUE(Feed(converter, source.bytes, 1 << 20));
    uint32_t checksum = 0;
    ASSERT_TRUE(converter.Finish(checksum));
    EXPECT_EQ(converter.GetSourceArchiveSize(), source.bytes.size());
    // Data and blocks info stored uncompressed: header (5 + 7 + 34), 20 + 10 per block + 4, and
    // 21 plus the path per node.
    const uint64_t expected = source.data.size() + (5 + 7 + 34) + 20 + 10 * 4 + 4 + (21 + 3) + (21 + 8);
    // Entry 1 of Sources has four blocks, and its node names are 3 and 8 characters long. Besides
    // the 150000 data bytes that makes 46 + 64 + 53 = 163, so 150163 in total. It describes the
    // source archive with its own blocks, not the file that was written.
    EXPECT_EQ(converter.GetUncompressedArchiveSize(), expected);
    ASSERT_NE(converter.GetDirectory(), nullptr);
    EXPECT_EQ(converter.GetDirectory()->size(), 2u);
}

TEST(ArchiveStorageConverter, FailsLaterWritesAndFreesAWaitingWriterWhenTheThreadStopsOnAnError)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    // Large enough that the bounded ring buffer fills while the thread is stopped.
    const Bytes data = MakeNoise(3 << 20);
    const Bytes source = AssembleFS(SplitIntoBlocks(data, 65536, 0), {{0, data.size(), 0, "big"}});
    Listener listener;
    listener.outputPath = folder / "refused.pack";
    // The header is accepted and the directory refused, so the thread stops after the output was
    // set up and while most of the 3 MB is still to come.
    listener.refuseDirectory = true;
    ArchiveStorageConverter converter(&listener, true);
    // One large write: the thread bounds the buffer, then stops; the write must still return.
    const int first = converter.Write(source.data(), source.size());
    // Which of the two comes back depends on timing: the write may finish handing over its bytes
    // before the thread has stopped, or find it stopped. What matters is that it returns at all.
    EXPECT_TRUE(first == 0 || first == -1);
    // The failure is raised on the other thread, so it is polled for at most 1000 waits of 5 ms,
    // about five seconds, instead of being expected at once.
    for (int i = 0; i < 1000 && !converter.HasFailed(); ++i)
        Thread::Sleep(0.005);
    EXPECT_TRUE(converter.HasFailed());
    // After a failure even a small write that would fit the buffer is refused, so a caller cannot
    // go on feeding a stopped converter.
    EXPECT_EQ(converter.Write(source.data(), 100), -1);
    uint32_t checksum = 0;
    EXPECT_FALSE(converter.Finish(checksum));
}

TEST(ArchiveStorageConverter, StopsWhenTheListenerRefusesTheHeader)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Source source = Sources()[0];
    Listener listener;
    // No output path is given, because the listener returns before it reaches Initialize.
    listener.refuseHeader = true;
    ArchiveStorageConverter converter(&listener, false);
    // The result is ignored on purpose: Finish is where the refusal must be visible, whether or
    // not the write has reported it already.
    Feed(converter, source.bytes, 1 << 20);
    uint32_t checksum = 0;
    EXPECT_FALSE(converter.Finish(checksum));
    EXPECT_EQ(listener.headerCalls.load(), 1);
    EXPECT_FALSE(converter.IsCopying() || converter.IsRecompressing());
}

TEST(ArchiveStorageConverter, FailsOnACorruptBlockOrAForeignStream)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Bytes data = MakeText(100000);
    std::vector<Block> blocks = SplitIntoBlocks(data, 30000, 2);
    blocks[2].stored = Lz4(blocks[2].data);
    // XOR with a value other than 0 changes every byte it touches, so each seventh byte from
    // position 5 on is sure to differ from valid LZ4 output.
    for (size_t i = 5; i < blocks[2].stored.size(); i += 7)
        blocks[2].stored[i] ^= 0x77;
    // Makes the assembler take the damaged bytes as they are instead of compressing the block's
    // data again.
    blocks[2].storedGiven = true;
    const Bytes corrupt = AssembleFS(blocks, {{0, 100000, 0, "n"}});
    Listener listener;
    listener.outputPath = folder / "corrupt.pack";
    // Code 0 forces the blocks to be decoded. With code 2 the LZ4 source would go through the
    // copying path, which is not what this test is after.
    listener.code = 0;
    LogCapture capture;
    ArchiveStorageConverter converter(&listener, false);
    Feed(converter, corrupt, 1 << 20);
    uint32_t checksum = 0;
    EXPECT_FALSE(converter.Finish(checksum));

    ArchiveStorageConverter foreign(&listener, false);
    Bytes text(40000, 'z');
    // The input is long enough to reach the parser without Finish. A signature that matches no
    // format must fail in the write itself instead of asking for more input.
    EXPECT_EQ(foreign.Write(text.data(), text.size()), ArchiveStorageConverter::kFailed);
}

TEST(ArchiveStorageConverter, KeepsNodesThatShareBytesAndFailsNamingANameListedTwiceWhenRecompressing)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Bytes data = MakeText(100000, 5);
    // A reader serves nodes that share bytes, and a copy keeps them: so must a recompression.
    const std::vector<Node> sharing = {{0, 60000, 4, "level"}, {40000, 60000, 0, "level.resS"},
                                       {40000, 0, 0, "empty"}, {0, 100000, 0, "all"}};
    // The first two nodes both hold bytes 40000..60000, the third is empty and lies inside the
    // first, and the last spans everything. Each must read back in full, although a writer that
    // simply advances from node to node would not meet them in rising order.
    Source source{"sharing", AssembleFS(SplitIntoBlocks(data, 30000, 2), sharing), sharing, data};
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "caller's thread");
        Listener listener;
        listener.outputPath = folder / "sharing.pack";
        // The source blocks are LZ4, so a target of 0 makes this a recompression; a copy would
        // keep the shared bytes without any work on the nodes.
        listener.code = 0;
        LogCapture capture;
        ArchiveStorageConverter converter(&listener, threaded);
        ASSERT_TRUE(Feed(converter, source.bytes, 7000));
        uint32_t checksum = 0;
        ASSERT_TRUE(converter.Finish(checksum));
        EXPECT_TRUE(converter.IsRecompressing());
        ExpectArchiveHolds(listener.outputPath, source);
        EXPECT_TRUE(capture.GetEntries().empty());
    }
    // One of two nodes of one name could never be opened: the conversion fails and says which.
    const Bytes twice = AssembleFS(SplitIntoBlocks(data, 30000, 2), {{0, 50000, 0, "one"}, {50000, 50000, 0, "one"}});
    Listener listener;
    listener.outputPath = folder / "twice.pack";
    listener.code = 0;
    LogCapture capture;
    ArchiveStorageConverter converter(&listener, false);
    // The write is still accepted; the repeated name has to show up as a failure in Finish,
    // together with the message checked below.
    ASSERT_TRUE(Feed(converter, twice, 1 << 20));
    uint32_t checksum = 0;
    EXPECT_FALSE(converter.Finish(checksum));
    EXPECT_TRUE(capture.HasEntryContaining("Node 'one' already exists in the archive"));
}

TEST(ArchiveStorageConverter, RecompressesLz4BlocksStoredLargerThanTheirDataWhenFedInPieces)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Bytes data = MakeNoise(150000, 77);
    // Blocks of 30000 against reads of 16384: reads run from one block into the next.
    std::vector<Block> blocks = SplitIntoBlocks(data, 30000, 2);
    for (Block& block : blocks)
    {
        // The LZ4 output is stored even though it is larger than the data. Left to itself the
        // assembler might choose otherwise, so the bytes are handed over as given.
        block.stored = Lz4(block.data);
        block.storedGiven = true;
        // Confirms that every block really grew; otherwise the test would pass without covering
        // stored sizes above the uncompressed size.
        ASSERT_GT(block.stored.size(), block.data.size()); // noise does not shrink
    }
    const std::vector<Node> nodes = {{0, 50000, 4, "one"}, {50000, 100000, 0, "two.resS"}};
    const Source source{"noise", AssembleFS(blocks, nodes), nodes, data};
    for (bool threaded : {false, true})
    {
        for (size_t piece : {size_t(4096), size_t(40000), size_t(1 << 20)})
        {
            SCOPED_TRACE(testing::Message() << (threaded ? "threaded" : "caller's thread") << ", pieces of " << piece);
            // The block size stays at 16384, so the second read, 16384..32768, crosses the block
            // edge at 30000 and needs stored bytes of two blocks.
            Listener listener;
            listener.outputPath = folder / "noise.pack";
            listener.code = 0;
            LogCapture capture;
            ArchiveStorageConverter converter(&listener, threaded);
            ASSERT_TRUE(Feed(converter, source.bytes, piece));
            uint32_t checksum = 0;
            ASSERT_TRUE(converter.Finish(checksum));
            ExpectArchiveHolds(listener.outputPath, source);
            EXPECT_TRUE(capture.GetEntries().empty());
        }
    }
}

// The writer asks for the progress after each piece while the converter's thread converts: it only
// grows, from 0 to 1 at the finish (the thread publishes it; the writer never reads its counters).
TEST(ArchiveStorageConverterThreads, ProgressReadByTheWriterWhileTheThreadConvertsOnlyGrows)
{
    using namespace ArchiveStorageConverterTests;
    TemporaryFolder folder;
    const Source source = Sources()[0];
    Listener listener;
    listener.outputPath = folder / "progress.pack";
    // The listener keeps code 2, which the source's blocks already have, so the progress watched
    // here is that of a copying run.
    ArchiveStorageConverter converter(&listener, true);
    float last = 0.0f;
    for (size_t at = 0; at < source.bytes.size(); at += 4096)
    {
        ASSERT_GE(converter.Write(source.bytes.data() + at, std::min<size_t>(4096, source.bytes.size() - at)), 0);
        // Asked many times, so some questions meet the thread's steps.
        for (int question = 0; question < 200; ++question)
        {
            const float progress = converter.GetProgress();
            // Equal values are allowed, as many questions fall between two steps of the thread.
            // Carrying last across the writes also catches a step back between one piece and the
            // next.
            ASSERT_GE(progress, last);
            ASSERT_LE(progress, 1.0f);
            last = progress;
        }
    }
    uint32_t checksum = 0;
    ASSERT_TRUE(converter.Finish(checksum));
    // Inside the loop 1 is only an upper limit; the exact value is required after Finish, once no
    // input is outstanding.
    EXPECT_FLOAT_EQ(converter.GetProgress(), 1.0f);
}
