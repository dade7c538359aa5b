// The archive reader on any bytes: read as an archive from memory (through CreateEntryForMemoryBlock),
// then its data stream and every node read back in several piece sizes, a range that starts inside
// a block, and the direct file locations of the nodes. Reads stop after a budget, so a small input
// that claims gigabytes of data cannot stall the run.
//
// Properties: no read gives more bytes than it asked for, bytes lent out of the block cache are the
// bytes a read copies, and a node location is never claimed for an archive held in memory.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ArchiveReaderFuzz
{
// Bytes of decoded data one input may ask for in all.
constexpr uint64_t kReadBudget = 8u << 20;

// Reads [offset, offset + size) in pieces of pieceSize, within the budget.
void ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, uint64_t pieceSize,
               std::vector<uint8_t>& buffer, uint64_t& budget)
{
    while (size > 0 && budget > 0)
    {
        const uint64_t wanted = std::min<uint64_t>({size, pieceSize, budget, buffer.size()});
        uint64_t got = 0;
        const bool ok = reader.Read(offset, wanted, buffer.data(), got);
        FUZZ_CHECK(got <= wanted);
        if (!ok || got == 0)
            return;
        budget -= got;
        offset += got;
        size -= got;
    }
}

// Lends [offset, offset + size) in pieces of at most pieceSize, each checked against a read of the
// same bytes, within the budget.
void LendRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, uint64_t pieceSize,
               std::vector<uint8_t>& buffer, uint64_t& budget)
{
    ArchiveBlockLoan loan;
    while (size > 0 && budget > 0)
    {
        const uint64_t wanted = std::min<uint64_t>({size, pieceSize, budget, buffer.size()});
        const uint8_t* lentData = nullptr;
        uint64_t lent = 0;
        const bool ok = reader.Lend(offset, wanted, lentData, lent, loan);
        FUZZ_CHECK(lent <= wanted);
        if (!ok || lent == 0)
            break;
        uint64_t got = 0;
        if (reader.Read(offset, lent, buffer.data(), got) && got == lent)
            FUZZ_CHECK(memcmp(buffer.data(), lentData, static_cast<size_t>(lent)) == 0);
        budget -= lent;
        offset += lent;
        size -= lent;
    }
    reader.ReturnLoan(loan);
}
} // namespace ArchiveReaderFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ArchiveReaderFuzz;
    // An exact-size copy: any read past the input's end lands outside the block.
    std::vector<uint8_t> input(data, data + size);
    ArchiveStorageReader* reader = QUARN_NEW_ARGS(ArchiveStorageReader, kMemFile, kMemFile);
    const int result = reader->ReadHeader(
        CreateEntryForMemoryBlock(kMemFile, FileOpenMode::Read, input.data(), input.size(), false), 0, true, false);
    FUZZ_CHECK(result == kArchiveReadDone || result == kArchiveReadTruncated || result == kArchiveReadNotArchive);
    if (result == kArchiveReadDone)
    {
        std::vector<uint8_t> buffer(65536);
        uint64_t budget = kReadBudget;
        // From the start in whole and odd pieces (the streamed directory of old web archives is
        // collected this way), then every node, then a range that starts mid-block.
        const uint64_t total = reader->GetUncompressedDataSize();
        ReadRange(*reader, 0, total, 65536, buffer, budget);
        ReadRange(*reader, 0, total, 777, buffer, budget);
        if (reader->IsDirectoryComplete())
        {
            for (const ArchiveNode& node : reader->GetDirectory())
            {
                ReadRange(*reader, node.offset, node.size, 4096, buffer, budget);
                core::string path;
                uint64_t position = 0, length = 0;
                FUZZ_CHECK(!reader->GetNodeFileLocation(node, path, position, length));
            }
        }
        if (total > 2)
            ReadRange(*reader, total / 3, total / 2, 1000, buffer, budget);
        LendRange(*reader, total / 5, total, 5000, buffer, budget);
        size_t block = 0;
        FUZZ_CHECK(!reader->FindBlock(total, block));
        reader->Close();
    }
    reader->Release();
    return 0;
}
