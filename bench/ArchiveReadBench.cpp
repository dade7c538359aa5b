// Reading every file of a 64 MB archive of LZ4 HC blocks (code 3, 128 KiB blocks, made by the
// test-side assembler) through the archive file system, against decoding the same blocks straight
// from the archive file with liblz4, in the same process. The archive is written once before the
// runs (both sides read it from the page cache) and deleted afterwards. Goal: the archive file
// system at 0.9x or better of the direct decode.
//
// Files are read whole (one read per file) and in 64 KiB pieces; file boundaries fall inside
// blocks, as they do in real archives.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <benchmark/benchmark.h>

#include <lz4.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ArchiveReadBench
{
using namespace ArchiveTestAssembler;

constexpr size_t kDataSize = 64u << 20;
constexpr size_t kBlockSize = 128u << 10;

std::string s_Folder;
std::string s_ArchivePath;
std::vector<Node> s_Nodes;
Layout s_Layout;
std::vector<std::pair<uint32_t, uint32_t>> s_Blocks; // stored size, uncompressed size
ArchiveFileSystem* s_Handler = nullptr;

bool CreateArchive()
{
    char pattern[] = "/tmp/quarn-archivebench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    s_Folder = pattern;
    s_ArchivePath = s_Folder + "/data.pack";
    const Bytes data = MakeText(kDataSize, 99);
    // Files of 256 KiB to 1.75 MiB, in order, covering the data.
    uint32_t x = 0x2545F491u;
    for (uint64_t offset = 0; offset < data.size();)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const uint64_t size = std::min<uint64_t>((256u << 10) + x % (1536u << 10), data.size() - offset);
        s_Nodes.push_back(Node{offset, size, 0, "files/" + std::to_string(s_Nodes.size())});
        offset += size;
    }
    std::vector<Block> blocks = SplitIntoBlocks(data, kBlockSize, 3);
    const Bytes archive = AssembleFS(blocks, s_Nodes, {}, &s_Layout);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const size_t end = i + 1 < blocks.size() ? s_Layout.blockOffsets[i + 1] : archive.size();
        s_Blocks.emplace_back(uint32_t(end - s_Layout.blockOffsets[i]), uint32_t(blocks[i].data.size()));
    }
    FILE* file = fopen(s_ArchivePath.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    return fclose(file) == 0 && written;
}

// A buffer under the label a reader of file data would use, faulted in outside the timed loop.
struct Buffer
{
    explicit Buffer(size_t size) : size(size)
    {
        data = static_cast<uint8_t*>(AllocateWithLabel(size, kMemFile, 64, __FILE__, __LINE__));
        memset(data, 0, size);
    }
    ~Buffer() { FreeWithLabel(data, kMemFile); }
    uint8_t* data;
    size_t size;
};

FileEntry EntryFor(const std::string& path)
{
    FileEntry entry;
    entry.SetPath(path.c_str());
    s_Handler->BindEntry(entry);
    return entry;
}

size_t LargestNode()
{
    size_t largest = 0;
    for (const Node& node : s_Nodes)
        largest = std::max<size_t>(largest, node.size);
    return largest;
}

void Finish(benchmark::State& state, uint64_t total)
{
    if (total != kDataSize)
        state.SkipWithError("short read");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}
} // namespace ArchiveReadBench

using namespace ArchiveReadBench;

// The peer: each block's stored bytes read from the archive file and decoded with liblz4.
static void BM_DecodeBlocksWithLz4(benchmark::State& state)
{
    Buffer stored(kBlockSize * 2);
    Buffer decoded(kBlockSize);
    uint64_t total = 0;
    for (auto _ : state)
    {
        const int descriptor = open(s_ArchivePath.c_str(), O_RDONLY);
        total = 0;
        uint64_t position = s_Layout.dataOffset;
        for (const auto& [storedSize, size] : s_Blocks)
        {
            if (pread(descriptor, stored.data, storedSize, off_t(position)) != ssize_t(storedSize))
                break;
            const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data),
                                                     reinterpret_cast<char*>(decoded.data), int(storedSize), int(size));
            if (produced != int(size))
                break;
            total += uint64_t(produced);
            position += storedSize;
        }
        close(descriptor);
        benchmark::DoNotOptimize(decoded.data);
    }
    Finish(state, total);
}

// Every file opened through the archive file system and read with one read, or in pieces.
static void BM_ReadFilesThroughArchiveFileSystem(benchmark::State& state)
{
    const uint64_t piece = uint64_t(state.range(0)); // 0: the whole file at once
    Buffer buffer(piece != 0 ? piece : LargestNode());
    uint64_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (const Node& node : s_Nodes)
        {
            FileAccessor file;
            file.Open(EntryFor("/archive/" + node.path), FileOpenMode::Read);
            const uint64_t want = piece != 0 ? piece : node.size;
            uint64_t got = 0;
            while (file.Read(want, buffer.data, got) && got != 0)
                total += got;
            file.Close();
        }
        benchmark::DoNotOptimize(buffer.data);
    }
    Finish(state, total);
}

BENCHMARK(BM_DecodeBlocksWithLz4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFilesThroughArchiveFileSystem)->Arg(0)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    benchmark::Initialize(&argc, argv);
    if (!CreateArchive())
    {
        fprintf(stderr, "ArchiveReadBench: cannot write the archive in /tmp\n");
        return 1;
    }
    s_Handler = QUARN_NEW_ARGS(ArchiveFileSystem, kMemFile, kMemFile, "/archive");
    if (!s_Handler->MountArchive(s_ArchivePath.c_str(), nullptr))
    {
        fprintf(stderr, "ArchiveReadBench: cannot mount %s\n", s_ArchivePath.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    QUARN_DELETE(s_Handler, kMemFile);
    unlink(s_ArchivePath.c_str());
    rmdir(s_Folder.c_str());
    return 0;
}
