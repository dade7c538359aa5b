// Fuzz target of the archive reader: any bytes, read as an archive from memory, then its
// directory and data read back in several piece sizes. Reports nothing itself: the sanitizers
// and the fuzzer's limits catch faults. Reads stop after a budget so a tiny input that claims
// gigabytes of data cannot stall the run.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/EngineLogSink.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ArchiveReaderFuzz
{
// Bytes of decoded data one input may ask for in all.
constexpr uint64_t kReadBudget = 8u << 20;

bool Silent(LogType, const char*, va_list)
{
    return false; // the reader's messages about corrupt input are expected by the thousand
}

// Reads [offset, offset + size) in pieces of pieceSize, within the budget.
void ReadRange(ArchiveStorageReader& reader, uint64_t offset, uint64_t size, uint64_t pieceSize,
               std::vector<uint8_t>& buffer, uint64_t& budget)
{
    while (size > 0 && budget > 0)
    {
        const uint64_t wanted = std::min<uint64_t>({size, pieceSize, budget});
        uint64_t got = 0;
        if (!reader.Read(offset, wanted, buffer.data(), got) || got == 0)
            return;
        budget -= got;
        offset += got;
        size -= got;
    }
}
} // namespace ArchiveReaderFuzz

// The steps of the engine's static start-up the reader relies on (log sink, main thread, memory
// manager); the rest of the engine is not linked, so the fuzzer builds with any compiler that
// builds the file-system library.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InstallEngineLogSink();
    CurrentThread::SetAsMainThread();
    GetMemoryManager().InitializeMainThread();
    // QUARN_FUZZ_VERBOSE keeps the console, to see what a failing input logged.
    if (getenv("QUARN_FUZZ_VERBOSE") == nullptr)
        SetConsolePrintHook(&ArchiveReaderFuzz::Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ArchiveReaderFuzz;
    // An exact-size copy: any read past the input's end lands outside the block.
    std::vector<uint8_t> input(data, data + size);
    ArchiveStorageReader* reader = QUARN_NEW_ARGS(ArchiveStorageReader, kMemFile, kMemFile);
    const int result = reader->ReadHeader(
        CreateEntryForMemoryBlock(kMemFile, FileOpenMode::Read, input.data(), input.size(), false), 0, true, false);
    if (result == kArchiveReadDone)
    {
        std::vector<uint8_t> buffer(65536);
        uint64_t budget = kReadBudget;
        // The data stream from the start in whole and odd pieces (the streamed directory of old web
        // archives is collected this way), then every node, then a range that starts mid-block.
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
                reader->GetNodeFileLocation(node, path, position, length);
            }
        }
        if (total > 2)
            ReadRange(*reader, total / 3, total / 2, 1000, buffer, budget);
        size_t block = 0;
        reader->FindBlock(total, block);
        reader->Close();
    }
    reader->Release();
    return 0;
}
