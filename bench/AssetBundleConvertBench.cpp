// A 64 MB asset bundle stored as one streamed LZMA block, fed as a download in pieces of 128 KiB into
// the bundle cache (the cache load: LZMA decoded by the archive converter on its thread, written as
// 128 KiB LZ4 blocks into a locked temporary folder, moved into place, described by "__info", opened),
// against decoding the same stream with liblzma and writing LZ4 blocks of the same size with liblz4
// straight to one file, in the same process. Goal: the cache load within 1.3x of the direct work, in
// the process's CPU time.
// The source is made once before the runs and kept in memory (both sides read it from there); the
// cache's entry and the peer's file are deleted between iterations, outside the timing.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <lz4.h>
#include <lzma.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace AssetBundleConvertBench
{
using namespace ArchiveTestAssembler;

constexpr size_t kDataSize = 64u << 20;
constexpr size_t kPiece = 128u << 10;
constexpr const char* kURL = "https://host/bundles/level.bundle";

std::string s_Folder;
Bytes s_Data;    // the bundle's uncompressed data
Bytes s_Archive; // the bundle: one streamed LZMA block
size_t s_StreamOffset = 0; // where the LZMA block (properties, then stream) starts in s_Archive
size_t s_StreamSize = 0;

// Asset-like data: text that compresses, every other 64 KiB run already-compressed noise.
Bytes MakeData()
{
    Bytes data = MakeText(kDataSize, 99);
    const Bytes noise = MakeNoise(kDataSize / 2, 77);
    for (size_t run = 0; run * 2 * 65536 < kDataSize; ++run)
        memcpy(data.data() + run * 2 * 65536, noise.data() + run * 65536, 65536);
    return data;
}

Hash128 Version()
{
    Hash128 version;
    version.bytes[0] = 7;
    return version;
}

core::string EntryPath()
{
    return GetCachingManager().GetDefaultCache()->GetEntryPath(MakeEntryRelativePath(kURL, "", Version()), false);
}

// The download: the cache tried, the pieces fed, the conversion finished (moved into the cache and
// opened). False when the load failed.
bool ConvertIntoCache()
{
    AssetBundleLoadFromCacheAsyncOperation* operation = AssetBundleLoadFromCacheAsyncOperation::Create(kURL, "", Version(), 0);
    bool fed = !operation->TryLoadFromCache();
    for (size_t at = 0; fed && at < s_Archive.size(); at += kPiece)
        fed = operation->FeedChunk(s_Archive.data() + at, std::min(kPiece, s_Archive.size() - at));
    const bool converted = fed && operation->FinishConversion();
    operation->EndFeeding();
    operation->Release(); // the entry stays, released from use
    return converted;
}

// The peer: the LZMA stream decoded in the same pieces, its output cut into 128 KiB blocks, each
// compressed with LZ4 and written to one file.
bool DecodeAndWriteLz4Blocks(const std::string& path)
{
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, s_Archive.data() + s_StreamOffset, 5) != LZMA_OK)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    const bool started = lzma_raw_decoder(&stream, filters) == LZMA_OK;
    free(filters[0].options);
    if (!started)
        return false;
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<uint8_t> block(kPiece);
    std::vector<char> compressed(LZ4_compressBound(int(kPiece)));
    size_t produced = 0;
    bool good = descriptor >= 0;
    const uint8_t* input = s_Archive.data() + s_StreamOffset + 5;
    size_t left = s_StreamSize - 5;
    stream.next_out = block.data();
    stream.avail_out = block.size();
    while (good && produced < s_Data.size())
    {
        if (stream.avail_in == 0 && left > 0)
        {
            stream.next_in = input;
            stream.avail_in = std::min(kPiece, left);
            input += stream.avail_in;
            left -= stream.avail_in;
        }
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        good = result == LZMA_OK || result == LZMA_STREAM_END;
        const size_t filled = block.size() - stream.avail_out;
        if (good && (stream.avail_out == 0 || result == LZMA_STREAM_END || produced + filled == s_Data.size()))
        {
            const int size = LZ4_compress_default(reinterpret_cast<const char*>(block.data()), compressed.data(),
                                                  int(filled), int(compressed.size()));
            good = size > 0 && write(descriptor, compressed.data(), size_t(size)) == size;
            produced += filled;
            stream.next_out = block.data();
            stream.avail_out = block.size();
        }
        if (result == LZMA_STREAM_END)
            break;
    }
    lzma_end(&stream);
    if (descriptor >= 0)
        close(descriptor);
    return good && produced == s_Data.size();
}

void DeleteEntry()
{
    DeleteIfExists(EntryPath().c_str(), true);
}

static void BM_ConvertStreamedLzmaIntoCache(benchmark::State& state)
{
    bool converted = true;
    for (auto _ : state)
    {
        converted = ConvertIntoCache() && converted;
        state.PauseTiming();
        DeleteEntry();
        state.ResumeTiming();
    }
    CheckResult(converted, "AssetBundleConvertBench: the cache load failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

static void BM_DecodeLzmaAndWriteLz4Blocks(benchmark::State& state)
{
    const std::string path = s_Folder + "/peer.lz4";
    bool decoded = true;
    for (auto _ : state)
    {
        decoded = DecodeAndWriteLz4Blocks(path) && decoded;
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
    }
    CheckResult(decoded, "AssetBundleConvertBench: the direct decode failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

// The process's CPU time: the cache load decodes on the converter's thread while the feeding thread
// waits, and wall time on a shared machine follows the other processes.
BENCHMARK(BM_ConvertStreamedLzmaIntoCache)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DecodeLzmaAndWriteLz4Blocks)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The cache entry holds the data: its archive read back whole, once, outside the timing.
bool CheckEntry()
{
    if (!ConvertIntoCache())
        return false;
    ArchiveStorageReader* reader = nullptr;
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    const core::string data = AppendPathName(EntryPath(), "__data");
    const bool opened = OpenAssetBundleArchive(data.c_str(), 0, 0, "level", reader, result, message) ==
                        AssetBundleArchiveOpen::kOpened;
    const bool same = opened && ComputeArchiveCRC(*reader) == lzma_crc32(s_Data.data(), s_Data.size(), 0);
    if (reader != nullptr)
        reader->Release();
    DeleteEntry();
    return same;
}
} // namespace AssetBundleConvertBench

int main(int argc, char** argv)
{
    using namespace AssetBundleConvertBench;
    RunStartup(StartupStage::Static);
    char pattern[] = "/tmp/quarn-bundleconvertbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Folder = pattern;
    ApplicationFolderPaths folders;
    folders.libraryPath = s_Folder.c_str();
    SetApplicationFolders(folders);
    s_Data = MakeData();
    Block block;
    block.code = 1;
    block.streamed = true;
    block.data = s_Data;
    Layout layout;
    s_Archive = AssembleFS({block}, {{0, s_Data.size(), kArchiveNodeSerializedFile, "CAB-level"}}, {}, &layout);
    s_StreamOffset = layout.blockOffsets[0];
    s_StreamSize = s_Archive.size() - s_StreamOffset;
    CheckResult(CheckEntry(), "AssetBundleConvertBench: the cache entry does not hold the bundle's data");
    const int result = RunBenchmarksOrGoals(
        argc, argv, {{"BM_ConvertStreamedLzmaIntoCache/process_time", "BM_DecodeLzmaAndWriteLz4Blocks/process_time", 1.3}});
    CleanupCachingManager();
    DeleteIfExists(s_Folder.c_str(), true);
    return result;
}
