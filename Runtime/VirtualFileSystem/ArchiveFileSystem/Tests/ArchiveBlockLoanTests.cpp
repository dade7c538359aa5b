// Decoded bytes lent out of the block cache instead of copied: what a loan covers, that a lent
// block is neither reused nor freed underneath its holder, and lending through an open file.
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ArchiveBlockLoanTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;

// Every byte of the data lent in pieces of at most piece bytes, each loan checked against the
// block it comes from, then given back.
Bytes LendAll(ArchiveStorageReader& reader, uint64_t piece, uint64_t blockSize)
{
    Bytes all;
    ArchiveBlockLoan loan;
    for (uint64_t offset = 0; offset < reader.GetUncompressedDataSize();)
    {
        const uint8_t* data = nullptr;
        uint64_t lent = 0;
        if (!reader.Lend(offset, piece, data, lent, loan) || lent == 0)
        {
            ADD_FAILURE() << "nothing lent at " << offset;
            break;
        }
        EXPECT_LE(lent, piece);
        EXPECT_LE(offset % blockSize + lent, blockSize) << "a loan crossed a block's end at " << offset;
        all.insert(all.end(), data, data + lent);
        offset += lent;
    }
    reader.ReturnLoan(loan);
    return all;
}
} // namespace ArchiveBlockLoanTests

TEST(ArchiveBlockLoan, LendsEveryByteUpToEachBlockEndWhateverTheBlockCode)
{
    using namespace ArchiveBlockLoanTests;
    const Bytes data = MakeText(10000, 5);
    struct Case
    {
        const char* name;
        uint32_t code;
        bool streamed;
    };
    const Case cases[] = {{"stored", 0, false}, {"LZ4", 2, false}, {"LZMA streamed", 1, true}, {"LZ4 HC", 3, false}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Bytes bytes = AssembleFS(SplitIntoBlocks(data, 4000, test.code, test.streamed), {});
        ReaderHandle reader;
        ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
        for (uint64_t piece : {uint64_t(700), uint64_t(1) << 20})
        {
            SCOPED_TRACE(piece);
            EXPECT_TRUE(LendAll(*reader, piece, 4000) == data);
        }
        // Past the end nothing is lent and the loan stays empty.
        ArchiveBlockLoan loan;
        const uint8_t* lentData = nullptr;
        uint64_t lent = 1;
        EXPECT_FALSE(reader->Lend(data.size(), 10, lentData, lent, loan));
        EXPECT_EQ(lent, 0u);
        EXPECT_EQ(loan.entry, nullptr);
    }
}

TEST(ArchiveBlockLoan, KeepsALentBlockFromBeingReusedUntilItIsGivenBack)
{
    using namespace ArchiveBlockLoanTests;
    const Bytes data = MakeText(12000, 9);
    Bytes bytes = AssembleFS(SplitIntoBlocks(data, 4000, 2), {});
    ReaderHandle reader;
    ASSERT_EQ(ReadHeaderFromMemory(*reader, bytes), kArchiveReadDone);
    ArchiveBlockLoan loan;
    const uint8_t* lentData = nullptr;
    uint64_t lent = 0;
    ASSERT_TRUE(reader->Lend(1000, 2000, lentData, lent, loan));
    ASSERT_EQ(lent, 2000u);
    // Reads of the other blocks would recycle the least recently used free entry: the lent one is
    // not free, so they get an entry of their own and the lent bytes stay as they were.
    Bytes piece(3000);
    uint64_t got = 0;
    ASSERT_TRUE(reader->Read(4500, 3000, piece.data(), got));
    ASSERT_TRUE(reader->Read(8500, 3000, piece.data(), got));
    EXPECT_TRUE(piece == Slice(data, 8500, 3000));
    EXPECT_EQ(reader->GetCachedBlockCount(), 2u);
    EXPECT_TRUE(Bytes(lentData, lentData + lent) == Slice(data, 1000, 2000));
    // Given back, the entry is free again: the next block read reuses it instead of adding one.
    reader->ReturnLoan(loan);
    EXPECT_EQ(loan.entry, nullptr);
    ASSERT_TRUE(reader->Read(100, 3000, piece.data(), got));
    ASSERT_TRUE(reader->Read(4100, 3000, piece.data(), got));
    EXPECT_TRUE(piece == Slice(data, 4100, 3000));
    EXPECT_EQ(reader->GetCachedBlockCount(), 2u);
}

TEST(ArchiveBlockLoan, LendsAnOpenFilesBytesAndGivesThemBackWhenTheFileCloses)
{
    using namespace ArchiveBlockLoanTests;
    FileSystemTestSupport::TemporaryFolder folder;
    const std::string path = folder / "data.pack";
    const Bytes data = MakeText(30000, 3);
    const std::vector<Node> nodes = {{500, 20000, 0, "a"}, {20500, 9500, 0, "b"}};
    const Bytes bytes = AssembleFS(SplitIntoBlocks(data, 8192, 2), nodes);
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, Text(bytes)));
    ArchiveFileSystem handler(kMemFile, "/mount");
    ASSERT_TRUE(handler.MountArchive(path.c_str(), nullptr));
    FileEntry entry;
    entry.SetPath("/mount/a");
    handler.BindEntry(entry);
    ASSERT_TRUE(handler.Open(entry, FileOpenMode::Read, 0));
    ArchiveReadFile* file = ArchiveFileSystem::OpenFileOf(entry);
    ASSERT_NE(file, nullptr);
    Bytes all;
    const uint8_t* lentData = nullptr;
    uint64_t lent = 0;
    while (file->ReadLent(6000, lentData, lent) && lent != 0)
        all.insert(all.end(), lentData, lentData + lent);
    EXPECT_TRUE(all == Slice(data, 500, 20000));
    EXPECT_EQ(file->GetPosition(), 20000u);
    // A loan still out when the file closes is given back first: the archive's last close frees
    // the cache but for one idle block, which a loan would otherwise keep from being freed safely.
    ASSERT_TRUE(file->Seek(100, FileSeekOrigin::Begin));
    ASSERT_TRUE(file->ReadLent(100, lentData, lent));
    EXPECT_TRUE(Bytes(lentData, lentData + lent) == Slice(data, 600, 100));
    ArchiveStorageReader* reader = file->GetReader(); // the handler keeps its own reference
    EXPECT_TRUE(handler.Close(entry));
    EXPECT_EQ(reader->GetOpenCount(), 0);
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    // The block kept while idle is free again: the next file's first block reuses its entry.
    FileEntry other;
    other.SetPath("/mount/b");
    handler.BindEntry(other);
    ASSERT_TRUE(handler.Open(other, FileOpenMode::Read, 0));
    Bytes piece(3000);
    uint64_t got = 0;
    ASSERT_TRUE(ArchiveFileSystem::OpenFileOf(other)->Read(3000, piece.data(), got));
    EXPECT_TRUE(piece == Slice(data, 20500, 3000));
    EXPECT_EQ(reader->GetCachedBlockCount(), 1u);
    EXPECT_TRUE(handler.Close(other));
}
