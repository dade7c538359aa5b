// Reading every file of a 64 MB archive of LZ4 HC blocks (code 3, 128 KiB blocks, made by the
// test-side assembler) through the archive file system, against decoding the same blocks straight
// from the archive file with liblz4, in the same process. The archive is written once before the
// runs (both sides read it from the page cache) and deleted afterwards. Goal: reads that borrow the
// decoded block (ReadLent) at 0.9x or better of the direct decode. A copying read (Read) must also
// deliver every byte into the caller's buffer, which the direct decode leaves in its own block buffer:
// its peer does that work with liblz4 alone (a block whole inside a read decoded straight into the
// caller's buffer, any other decoded aside and copied out), and its goal is 0.9x of that peer. A third
// peer, the direct decode with every byte copied out, shows what copying alone costs. The archives and
// the read pattern: at the fixture.
#include "Runtime/Allocator/MemoryManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <lz4.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ArchiveReadBench
{
using namespace ArchiveTestAssembler;

constexpr size_t kDataSize = 64u << 20;
constexpr size_t kBlockSize = 128u << 10;

// Files are read whole (one read per file) and in 64 KiB pieces; file boundaries fall inside
// blocks, as they do in real archives. Two archives: text that LZ4 shrinks about fivefold and
// decodes at memory speed (the hardest case for any overhead), and asset-like data where every
// other 64 KiB run is already-compressed noise.
struct Fixture
{
    std::string archivePath;
    std::vector<Node> nodes;
    std::vector<uint64_t> fileSizes; // the nodes' sizes in order, which the liblz4 peers deliver by
    Layout layout;
    std::vector<std::pair<uint32_t, uint32_t>> blocks; // stored size, uncompressed size
    ArchiveFileSystem* handler = nullptr;
    std::string root;
};

std::string s_Folder;
Fixture s_Fixtures[2]; // 0: text, 1: asset-like

Bytes MakeData(int kind)
{
    Bytes data = MakeText(kDataSize, 99);
    if (kind == 1)
    {
        const Bytes noise = MakeNoise(kDataSize / 2, 77);
        for (size_t run = 0; run * 2 * 65536 < kDataSize; ++run)
            memcpy(data.data() + run * 2 * 65536, noise.data() + run * 65536, 65536);
    }
    return data;
}

bool CreateArchive(int kind)
{
    Fixture& fixture = s_Fixtures[kind];
    fixture.archivePath = s_Folder + "/data" + std::to_string(kind) + ".pack";
    fixture.root = "/archive" + std::to_string(kind);
    const Bytes data = MakeData(kind);
    // Files of 256 KiB to 1.75 MiB, in order, covering the data.
    uint32_t x = 0x2545F491u;
    for (uint64_t offset = 0; offset < data.size();)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const uint64_t size = std::min<uint64_t>((256u << 10) + x % (1536u << 10), data.size() - offset);
        fixture.nodes.push_back(Node{offset, size, 0, "files/" + std::to_string(fixture.nodes.size())});
        fixture.fileSizes.push_back(size);
        offset += size;
    }
    std::vector<Block> blocks = SplitIntoBlocks(data, kBlockSize, 3);
    const Bytes archive = AssembleFS(blocks, fixture.nodes, {}, &fixture.layout);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const size_t end = i + 1 < blocks.size() ? fixture.layout.blockOffsets[i + 1] : archive.size();
        fixture.blocks.emplace_back(uint32_t(end - fixture.layout.blockOffsets[i]), uint32_t(blocks[i].data.size()));
    }
    FILE* file = fopen(fixture.archivePath.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(archive.data(), 1, archive.size(), file) == archive.size();
    if (fclose(file) != 0 || !written)
        return false;
    fixture.handler = QUARN_NEW_ARGS(ArchiveFileSystem, kMemFile, kMemFile, fixture.root.c_str());
    return fixture.handler->MountArchive(fixture.archivePath.c_str(), nullptr);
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

FileEntry EntryFor(const Fixture& fixture, const std::string& path)
{
    FileEntry entry;
    entry.SetPath(path.c_str());
    fixture.handler->BindEntry(entry);
    return entry;
}

size_t LargestNode(const Fixture& fixture)
{
    size_t largest = 0;
    for (const Node& node : fixture.nodes)
        largest = std::max<size_t>(largest, node.size);
    return largest;
}

void Finish(benchmark::State& state, uint64_t total)
{
    CheckResult(total == kDataSize, "the last read did not read the whole archive file");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}
} // namespace ArchiveReadBench

using namespace ArchiveReadBench;

// The peer: each block's stored bytes read from the archive file and decoded with liblz4.
// Argument: the archive (0 text, 1 asset-like).
static void BM_DecodeBlocksWithLz4(benchmark::State& state)
{
    const Fixture& fixture = s_Fixtures[state.range(0)];
    Buffer stored(kBlockSize * 2);
    Buffer decoded(kBlockSize);
    uint64_t total = 0;
    for (auto _ : state)
    {
        const int descriptor = open(fixture.archivePath.c_str(), O_RDONLY);
        total = 0;
        uint64_t position = fixture.layout.dataOffset;
        for (const auto& [storedSize, size] : fixture.blocks)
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

// The least work a copying read can do over a block decoder that cannot stop inside a block: the
// peer's reads and decodes, and every decoded byte copied into the caller's buffer, file by file in
// the given pieces (0: each file's bytes into one buffer of the largest file). Arguments: the
// archive, the piece size.
static void BM_DecodeBlocksWithLz4AndCopy(benchmark::State& state)
{
    const Fixture& fixture = s_Fixtures[state.range(0)];
    const uint64_t piece = uint64_t(state.range(1));
    Buffer stored(kBlockSize * 2);
    Buffer decoded(kBlockSize);
    Buffer caller(piece != 0 ? piece : LargestNode(fixture));
    uint64_t total = 0;
    for (auto _ : state)
    {
        const int descriptor = open(fixture.archivePath.c_str(), O_RDONLY);
        total = 0;
        uint64_t position = fixture.layout.dataOffset;
        size_t node = 0;
        uint64_t nodeDone = 0; // bytes of the current node delivered
        for (const auto& [storedSize, size] : fixture.blocks)
        {
            if (pread(descriptor, stored.data, storedSize, off_t(position)) != ssize_t(storedSize))
                break;
            const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data),
                                                     reinterpret_cast<char*>(decoded.data), int(storedSize), int(size));
            if (produced != int(size))
                break;
            // Hand the block's bytes to the files that hold them, as the reads ask for them.
            for (uint64_t at = 0; at < size && node < fixture.fileSizes.size();)
            {
                const uint64_t fileSize = fixture.fileSizes[node];
                const uint64_t callerOffset = piece != 0 ? nodeDone % piece : nodeDone;
                const uint64_t room = piece != 0 ? piece - callerOffset : fileSize - nodeDone;
                const uint64_t count = std::min({size - at, fileSize - nodeDone, room});
                memcpy(caller.data + callerOffset, decoded.data + at, count);
                at += count;
                nodeDone += count;
                total += count;
                if (nodeDone == fileSize)
                {
                    ++node;
                    nodeDone = 0;
                }
            }
            position += storedSize;
        }
        close(descriptor);
        benchmark::DoNotOptimize(caller.data);
    }
    Finish(state, total);
}

// What a copying read has to do with liblz4 alone, file by file in the given pieces (0: each file's
// bytes into one buffer of the largest file): a block that lies whole inside a piece decoded straight
// into the caller's buffer, any other decoded into a block buffer and its bytes copied out, each block
// decoded once (the pieces that share it copy from the block buffer). The peer's reads and decodes with
// the caller's bytes delivered, which BM_DecodeBlocksWithLz4 leaves in its own block buffer. Arguments:
// the archive, the piece size.
static void BM_DecodeBlocksIntoReadsWithLz4(benchmark::State& state)
{
    const Fixture& fixture = s_Fixtures[state.range(0)];
    const uint64_t piece = uint64_t(state.range(1));
    Buffer stored(kBlockSize * 2);
    Buffer decoded(kBlockSize);
    Buffer caller(piece != 0 ? piece : LargestNode(fixture));
    uint64_t total = 0;
    for (auto _ : state)
    {
        const int descriptor = open(fixture.archivePath.c_str(), O_RDONLY);
        total = 0;
        uint64_t position = fixture.layout.dataOffset;
        size_t node = 0;
        uint64_t nodeDone = 0; // bytes of the current node delivered
        for (const auto& [storedSize, size] : fixture.blocks)
        {
            if (node >= fixture.fileSizes.size() ||
                pread(descriptor, stored.data, storedSize, off_t(position)) != ssize_t(storedSize))
                break;
            position += storedSize;
            const uint64_t callerOffset = piece != 0 ? nodeDone % piece : nodeDone;
            const uint64_t room = piece != 0 ? piece - callerOffset : fixture.fileSizes[node] - nodeDone;
            const uint64_t leftInNode = fixture.fileSizes[node] - nodeDone;
            if (size <= room && size <= leftInNode)
            {
                // The block lies whole inside the piece: straight into the caller's buffer.
                if (LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data),
                                        reinterpret_cast<char*>(caller.data + callerOffset), int(storedSize),
                                        int(size)) != int(size))
                    break;
                nodeDone += size;
                total += size;
                if (nodeDone == fixture.fileSizes[node])
                {
                    ++node;
                    nodeDone = 0;
                }
                continue;
            }
            if (LZ4_decompress_safe(reinterpret_cast<const char*>(stored.data), reinterpret_cast<char*>(decoded.data),
                                    int(storedSize), int(size)) != int(size))
                break;
            for (uint64_t at = 0; at < size && node < fixture.fileSizes.size();)
            {
                const uint64_t fileSize = fixture.fileSizes[node];
                const uint64_t offset = piece != 0 ? nodeDone % piece : nodeDone;
                const uint64_t space = piece != 0 ? piece - offset : fileSize - nodeDone;
                const uint64_t count = std::min({size - at, fileSize - nodeDone, space});
                memcpy(caller.data + offset, decoded.data + at, count);
                at += count;
                nodeDone += count;
                total += count;
                if (nodeDone == fileSize)
                {
                    ++node;
                    nodeDone = 0;
                }
            }
        }
        close(descriptor);
        benchmark::DoNotOptimize(caller.data);
    }
    Finish(state, total);
}

// Every file opened through the archive file system and read with one read (piece 0) or in
// pieces. Arguments: the archive, the piece size.
static void BM_ReadFilesThroughArchiveFileSystem(benchmark::State& state)
{
    const Fixture& fixture = s_Fixtures[state.range(0)];
    const uint64_t piece = uint64_t(state.range(1));
    Buffer buffer(piece != 0 ? piece : LargestNode(fixture));
    uint64_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (const Node& node : fixture.nodes)
        {
            FileAccessor file;
            file.Open(EntryFor(fixture, fixture.root + "/" + node.path), FileOpenMode::Read);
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

// The same reads with the decoded bytes lent out of the block cache instead of copied into a
// buffer (ArchiveReadFile::ReadLent): what the peer does, which leaves its bytes in its own buffer.
// Arguments: the archive, the piece size (0: the whole file asked for at once; each loan still
// ends at a block's end).
static void BM_LendFilesThroughArchiveFileSystem(benchmark::State& state)
{
    const Fixture& fixture = s_Fixtures[state.range(0)];
    const uint64_t piece = uint64_t(state.range(1));
    uint64_t total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (const Node& node : fixture.nodes)
        {
            FileEntry entry = EntryFor(fixture, fixture.root + "/" + node.path);
            if (!fixture.handler->Open(entry, FileOpenMode::Read, 0))
                break;
            ArchiveReadFile* file = ArchiveFileSystem::OpenFileOf(entry);
            const uint64_t want = piece != 0 ? piece : node.size;
            const uint8_t* data = nullptr;
            uint64_t got = 0;
            while (file->ReadLent(want, data, got) && got != 0)
            {
                benchmark::DoNotOptimize(data);
                total += got;
            }
            fixture.handler->Close(entry);
        }
    }
    Finish(state, total);
}

BENCHMARK(BM_DecodeBlocksWithLz4)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBlocksWithLz4AndCopy)
    ->Args({0, 0})
    ->Args({0, 64 << 10})
    ->Args({1, 0})
    ->Args({1, 64 << 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBlocksIntoReadsWithLz4)
    ->Args({0, 0})
    ->Args({0, 64 << 10})
    ->Args({1, 0})
    ->Args({1, 64 << 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFilesThroughArchiveFileSystem)
    ->Args({0, 0})
    ->Args({0, 64 << 10})
    ->Args({1, 0})
    ->Args({1, 64 << 10})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LendFilesThroughArchiveFileSystem)
    ->Args({0, 0})
    ->Args({0, 64 << 10})
    ->Args({1, 0})
    ->Args({1, 64 << 10})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    char pattern[] = "/tmp/quarn-archivebench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Folder = pattern;
    for (int kind = 0; kind < 2; ++kind)
    {
        if (!CreateArchive(kind))
        {
            fprintf(stderr, "ArchiveReadBench: cannot write or mount an archive in %s\n", s_Folder.c_str());
            return 1;
        }
    }
    const int result =
        RunBenchmarksOrGoals(argc, argv,
                             {{"BM_LendFilesThroughArchiveFileSystem/0/0", "BM_DecodeBlocksWithLz4/0", 1.0 / 0.9},
                              {"BM_LendFilesThroughArchiveFileSystem/0/65536", "BM_DecodeBlocksWithLz4/0", 1.0 / 0.9},
                              {"BM_LendFilesThroughArchiveFileSystem/1/0", "BM_DecodeBlocksWithLz4/1", 1.0 / 0.9},
                              {"BM_LendFilesThroughArchiveFileSystem/1/65536", "BM_DecodeBlocksWithLz4/1", 1.0 / 0.9},
                              {"BM_ReadFilesThroughArchiveFileSystem/0/0", "BM_DecodeBlocksIntoReadsWithLz4/0/0", 1.0 / 0.9},
                              {"BM_ReadFilesThroughArchiveFileSystem/0/65536", "BM_DecodeBlocksIntoReadsWithLz4/0/65536", 1.0 / 0.9},
                              {"BM_ReadFilesThroughArchiveFileSystem/1/0", "BM_DecodeBlocksIntoReadsWithLz4/1/0", 1.0 / 0.9},
                              {"BM_ReadFilesThroughArchiveFileSystem/1/65536", "BM_DecodeBlocksIntoReadsWithLz4/1/65536", 1.0 / 0.9}});
    for (Fixture& fixture : s_Fixtures)
    {
        QUARN_DELETE(fixture.handler, kMemFile);
        unlink(fixture.archivePath.c_str());
    }
    rmdir(s_Folder.c_str());
    return result;
}
