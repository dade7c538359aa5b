// Cost of the stream's fast path: recording commands into a growable buffer on one thread, and
// streaming them through a ring to a reader thread (the graphics device's command queue shape).
#include "Startup/EngineStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace ThreadedStreamBufferBench
{
struct Matrix
{
    float m[16];
};

// No payload follows a stop command, so the reader has to test for it before it reads a matrix.
constexpr uint32_t kStopCommand = 0;
constexpr uint32_t kSetMatrixCommand = 10017;

struct Reader
{
    ThreadedStreamBuffer* stream = nullptr;
    std::atomic<uint64_t> checksum{0};
};

// The reads must mirror the writer's order and types: a uint32_t, then a Matrix, then a pointer. A
// mismatch would make payload bytes pass for the next command.
void* ReadCommands(void* userData)
{
    Reader* reader = static_cast<Reader*>(userData);
    ThreadedStreamBuffer& stream = *reader->stream;
    uint64_t checksum = 0;
    for (;;)
    {
        const uint32_t command = stream.ReadValueType<uint32_t>();
        if (command == kStopCommand)
            break;
        const Matrix matrix = stream.ReadValueType<Matrix>();
        const void* object = stream.ReadValueType<const void*>();
        // The ring benchmark writes m[0] = 1 and a null pointer, so a command adds exactly 1 and
        // the sum counts the commands read.
        checksum += static_cast<uint64_t>(matrix.m[0]) + reinterpret_cast<uintptr_t>(object);
        // The matrix and the pointer are copied into locals first, so nothing here touches the
        // ring's bytes after the release.
        stream.ReleaseRead();
    }
    // The break skips the release inside the loop, so the stop command gets its own.
    stream.ReleaseRead();
    reader->checksum = checksum;
    return nullptr;
}
} // namespace ThreadedStreamBufferBench

using namespace ThreadedStreamBufferBench;

static void BM_RecordCommandsGrowable(benchmark::State& state)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::Mode::Growable, 0, kMemDefault);
    Matrix matrix = {};
    uint32_t count = 0;
    for (auto _ : state)
    {
        stream.WriteValueType<uint32_t>(kSetMatrixCommand);
        stream.WriteValueType<Matrix>(matrix);
        stream.WriteValueType<const void*>(&matrix);
        // Resetting after 4096 commands bounds the payload at 4096 * 76 = 311,296 bytes, however
        // long the run.
        if (++count == 4096)
        {
            stream.ResetWriter(); // reuse the recording, as a display list does
            count = 0;
        }
    }
    benchmark::DoNotOptimize(stream.GetReadBuffer());
    // The recording since the last reset: `count` commands, the first one a matrix command.
    uint32_t first = kStopCommand;
    // A count of 0 means that the last write was followed by a reset (or none was made), so there
    // is no first command to copy.
    if (count > 0)
        std::memcpy(&first, stream.GetReadBuffer(), sizeof(first));
    // The payload is 4 + 64 + 8 = 76 bytes a command, so 3 commands need at least 228; >= leaves
    // room for alignment padding.
    CheckResult(count == 0 || (first == kSetMatrixCommand && stream.GetDataSize() >= count * (4 + sizeof(Matrix) + 8)),
                "the recording does not hold the commands written since its reset");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordCommandsGrowable);

// Commands published every 'submit interval' commands (setters are not submitted on their own).
static void BM_StreamCommandsThroughRing(benchmark::State& state)
{
    const int submitInterval = static_cast<int>(state.range(0));
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::Mode::Circular, 1024 * 1024, kMemDefault);
    Reader reader;
    // Set before the thread starts, since ReadCommands dereferences it at once.
    reader.stream = &stream;
    Thread thread;
    thread.Run(&ReadCommands, &reader);

    Matrix matrix = {};
    matrix.m[0] = 1.0f;
    int count = 0;
    for (auto _ : state)
    {
        stream.WriteValueType<uint32_t>(kSetMatrixCommand);
        stream.WriteValueType<Matrix>(matrix);
        stream.WriteValueType<const void*>(nullptr);
        if (++count == submitInterval)
        {
            stream.SubmitWrite();
            count = 0;
        }
    }
    // With 100 iterations at an interval of 16, six submits publish 96 commands; the last four go
    // out with the stop command.
    stream.WriteValueType<uint32_t>(kStopCommand);
    stream.SubmitWrite();
    // The reader stores its sum last, so the join must come before the checksum is read. It also
    // keeps the stream and the reader, both locals, alive while the thread uses them.
    thread.WaitForExit();
    benchmark::DoNotOptimize(reader.checksum.load());
    CheckResult(reader.checksum.load() == static_cast<uint64_t>(state.iterations()),
                "the reader did not read every command once");
    state.SetItemsProcessed(state.iterations());
}
// Wall time counts because the work is spread over two threads. UseRealTime also adds the
// "/real_time" suffix that the goal name in main contains.
BENCHMARK(BM_StreamCommandsThroughRing)->Arg(1)->Arg(16)->UseRealTime();

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_RecordCommandsGrowable", ""}, {"BM_StreamCommandsThroughRing/16/real_time", ""}});
}
