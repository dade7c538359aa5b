// Reading a 256 MB file through the virtual file system (FileAccessor, and the File utility)
// against plain read(2) of the same file, chunk for chunk, in the same process. The file is
// written once before the runs (so every variant reads from the page cache alike) and deleted
// afterwards. Goal: the file-system path at 0.9x or better of plain read(2).
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Startup/EngineStartup.h"
#include "Runtime/FileUtilities/FileVFS.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace FileReadBench
{
constexpr uint64_t kFileSize = 256ull * 1024 * 1024;
std::string s_Path;

bool CreateTestFile()
{
    char pattern[] = "/tmp/quarn-readbench-XXXXXX";
    const int descriptor = mkstemp(pattern);
    if (descriptor < 0)
        return false;
    s_Path = pattern;
    const size_t chunk = 1 << 20;
    char* block = static_cast<char*>(malloc(chunk));
    for (size_t i = 0; i < chunk; ++i)
        block[i] = static_cast<char>(i * 31 + 7);
    bool ok = true;
    for (uint64_t written = 0; ok && written < kFileSize; written += chunk)
        ok = write(descriptor, block, chunk) == static_cast<ssize_t>(chunk);
    free(block);
    return close(descriptor) == 0 && ok;
}

// Buffer of one chunk, under the label a reader of file data would use.
struct ChunkBuffer
{
    explicit ChunkBuffer(size_t size) : size(size)
    {
        data = static_cast<char*>(AllocateWithLabel(size, kMemFile, 64, __FILE__, __LINE__));
        memset(data, 0, size); // fault the pages in outside the timed loop
    }
    ~ChunkBuffer() { FreeWithLabel(data, kMemFile); }
    char* data;
    size_t size;
};

void Finish(benchmark::State& state, uint64_t total)
{
    CheckResult(total == kFileSize, "the last read did not read the whole file");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}
} // namespace FileReadBench

using namespace FileReadBench;

static void BM_PlainRead(benchmark::State& state)
{
    ChunkBuffer buffer(static_cast<size_t>(state.range(0)));
    uint64_t total = 0;
    for (auto _ : state)
    {
        const int descriptor = open(s_Path.c_str(), O_RDONLY);
        total = 0;
        ssize_t count;
        while ((count = read(descriptor, buffer.data, buffer.size)) > 0)
            total += static_cast<uint64_t>(count);
        close(descriptor);
        benchmark::DoNotOptimize(buffer.data);
    }
    Finish(state, total);
}

static void BM_FileAccessorRead(benchmark::State& state)
{
    ChunkBuffer buffer(static_cast<size_t>(state.range(0)));
    uint64_t total = 0;
    for (auto _ : state)
    {
        FileAccessor accessor;
        accessor.Open(s_Path.c_str(), FileOpenMode::Read);
        total = 0;
        uint64_t count = 0;
        while (accessor.Read(buffer.size, buffer.data, count))
            total += count;
        accessor.Close();
        benchmark::DoNotOptimize(buffer.data);
    }
    Finish(state, total);
}

static void BM_FileUtilityRead(benchmark::State& state)
{
    ChunkBuffer buffer(static_cast<size_t>(state.range(0)));
    uint64_t total = 0;
    for (auto _ : state)
    {
        File file;
        file.Open(s_Path.c_str(), FileOpenMode::Read);
        total = 0;
        uint64_t count;
        while ((count = file.Read(buffer.data, buffer.size)) > 0)
            total += count;
        file.Close();
        benchmark::DoNotOptimize(buffer.data);
    }
    Finish(state, total);
}

// Interleaved, so a drift of the machine's speed during the run touches every variant alike.
BENCHMARK(BM_PlainRead)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileAccessorRead)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileUtilityRead)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    if (!CreateTestFile())
    {
        fprintf(stderr, "FileReadBench: cannot create the 256 MB test file in /tmp (errno %d)\n", errno);
        if (!s_Path.empty())
            unlink(s_Path.c_str());
        return 1;
    }
    const int result = RunBenchmarksOrGoals(argc, argv,
                                            {{"BM_FileAccessorRead/65536", "BM_PlainRead/65536", 1.0 / 0.9},
                                             {"BM_FileAccessorRead/1048576", "BM_PlainRead/1048576", 1.0 / 0.9},
                                             {"BM_FileUtilityRead/65536", "BM_PlainRead/65536", 1.0 / 0.9},
                                             {"BM_FileUtilityRead/1048576", "BM_PlainRead/1048576", 1.0 / 0.9}});
    unlink(s_Path.c_str());
    return result;
}
