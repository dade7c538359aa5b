// The worker's rules: when the loop publishes its read position, what a range error and an
// unhandled id do, quitting and destruction, GPU program requests from many threads, and the
// statistics snapshot with the idle time taken out.
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/Tests/TestWatchdog.h"
#include "Runtime/GfxDeviceThreaded/Tests/ThreadedDeviceTestSupport.h"
#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace GfxDeviceWorkerTests
{
// Notes, at each InvalidateState, how far the reader had published its position: what the writer
// saw of the free space at that command.
class ProbeDevice : public CallLogGfxDevice
{
public:
    ThreadedStreamBuffer* queue = nullptr;
    std::vector<uint32_t> published;
    void InvalidateState() override { published.push_back(queue->GetPublishedReadCount()); }
};

class GfxDeviceWorkerRules : public ThreadedDeviceTest
{
};

TEST_F(GfxDeviceWorkerRules, PublishesAfterSixtyFourCommandsAndAfterEachBlockAndReportsUnhandledIds)
{
    struct Case
    {
        const char* name;
        std::function<void(GfxDeviceClient&)> write; // then the worker's loop runs to the quit command
        std::vector<uint32_t> published;             // at each probe (InvalidateState)
        const char* error;                           // logged, or null
        int line;                                    // of the error entry
    };
    const Case cases[] = {
        {"the 63rd command leaves the writer's view unchanged, the 64th publishes",
         [](GfxDeviceClient& c)
         {
             for (int i = 0; i < 63; ++i)
                 c.WriteCommand(GfxCommand::IncrementDrawCounter);
             c.WriteCommand(GfxCommand::InvalidateState); // the 64th: sees the state after 63
             c.WriteCommand(GfxCommand::InvalidateState); // sees the 64th's release: 64 ids of 4 bytes
         },
         {0, 256},
         nullptr,
         0},
        {"an out-of-range buffer write logs, skips the copy and still releases its block",
         [](GfxDeviceClient& c)
         {
             GfxBufferDesc desc;
             desc.size = 64;
             GfxBuffer* buffer = c.CreateBuffer(desc);
             const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
             c.WriteCommand(GfxCommand::EndBufferWrite);
             c.WritePayload(GfxCmdEndBufferWrite{{buffer, 60, 8}});
             c.WriteBufferData(bytes, sizeof(bytes), false);
             c.WriteCommand(GfxCommand::InvalidateState); // the command after it reads correctly
         },
         {40},
         "Illegal offset/size in BeginBufferWrite()",
         1983},
        {"an unhandled id names itself and the command before it",
         [](GfxDeviceClient& c)
         {
             c.WriteCommand(GfxCommand::BeginFrame);
             // What no writer produces; it has no payload to skip, so the quit after it reads.
             c.WriteValue<uint32_t>(10050);
         },
         {},
         "Gfx command not handled: 10050 (Last command: 10095)",
         2538},
        {"an id past the last one is not handled either",
         [](GfxDeviceClient& c) { c.WriteValue<uint32_t>(kGfxLastCommand + 1); },
         {},
         "Gfx command not handled: 10215 (Last command: 0)",
         2538},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        // The worker's loop runs on this thread once everything is written.
        GfxDeviceClient client(kMemGfxDevice, 0, 16384);
        // Not the registered real device: the worker deletes it itself.
        ProbeDevice* device = QUARN_NEW(ProbeDevice, kMemGfxDevice);
        device->Start();
        device->queue = client.GetCurrentQueue();
        client.GetWorker().SetRealDevice(device);
        client.AttachRealDevice(device);
        c.write(client);
        client.WriteCommand(GfxCommand::Quit);
        client.SubmitCommands();
        LogCapture capture;
        client.GetWorker().Run(*client.GetCurrentQueue());
        EXPECT_EQ(device->published, c.published);
        for (const std::string& line : device->GetLog())
            EXPECT_EQ(line.find("BeginBufferWrite"), std::string::npos) << "the refused write reached the buffer";
        if (c.error == nullptr)
        {
            EXPECT_TRUE(capture.GetEntries().empty());
            continue;
        }
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        const CapturedLogEntry& entry = entries[0];
        EXPECT_EQ(entry.message, c.error);
        EXPECT_EQ(entry.type, LogType::Error);
        EXPECT_EQ(entry.file, "./Runtime/GfxDevice/threaded/GfxDeviceWorker");
        EXPECT_EQ(entry.line, c.line);
    }
}

// A worker that has caught up publishes what it read before it waits: a writer that needs that room
// (fewer than 64 commands filled the ring, or in-place arrays of over a quarter of it) would
// otherwise wait for a reader that waits for it.
TEST_F(GfxDeviceWorkerRules, AWorkerThatCaughtUpFreesTheRoomTheWriterWaitsFor)
{
    TestWatchdog watchdog("a small ring filled by fewer than 64 commands");
    constexpr uint32_t kRing = 4096;
    struct Case
    {
        const char* name;
        std::function<void(GfxDevice&)> write;
    };
    const Case cases[] = {
        {"90 world matrices, 68 bytes each, pass the ring without a batch of 64 in each pass",
         [](GfxDevice& d)
         {
             for (int i = 0; i < 90; ++i)
             {
                 Matrix4x4f matrix;
                 matrix.SetIdentity();
                 matrix.Get(0, 3) = static_cast<float>(i);
                 d.SetWorldMatrix(matrix);
             }
         }},
        {"draws of 40 ranges (1,280 bytes in place) back to back",
         [](GfxDevice& d)
         {
             std::vector<DrawBuffersRange> ranges(40);
             for (int draw = 0; draw < 12; ++draw)
             {
                 for (size_t i = 0; i < ranges.size(); ++i)
                     ranges[i] = DrawBuffersRange{GfxPrimitiveType::Triangles, static_cast<uint32_t>(draw), 3,
                                                  static_cast<uint32_t>(i), 0, 0, 1, 0};
                 d.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, nullptr, nullptr, 0, ranges.data(),
                               static_cast<int32_t>(ranges.size()), nullptr);
             }
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CallLogGfxDevice* direct = static_cast<CallLogGfxDevice*>(CreateCallLogGfxDevice(kGfxRendererNull));
        c.write(*direct);
        const std::vector<std::string> expected = direct->GetLog();
        QUARN_DELETE(direct, kMemGfxDevice);
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(GfxThreadingMode::Threaded, kRing, device);
        c.write(*client);
        Finish(*client);
        EXPECT_GT(expected.size(), 90u) << "the calls reached the device";
        ExpectSameLog(expected, device->GetLog());
        DestroyClient(client);
    }
}

TEST_F(GfxDeviceWorkerRules, QuitJoinsTheThreadAndTheRealDeviceIsDestroyedOnceInEveryMode)
{
    TestWatchdog watchdog("quit and destruction");
    struct Case
    {
        GfxThreadingMode mode;
        bool stopFirst; // the graphics shutdown's StopWorkerThread before the destruction
    };
    const Case cases[] = {{GfxThreadingMode::Threaded, false},
                          {GfxThreadingMode::Threaded, true},
                          {GfxThreadingMode::LegacyGraphicsJobs, false},
                          {GfxThreadingMode::SingleThreaded, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.stopFirst);
        std::atomic<int> destroyed{0};
        CallLogGfxDevice* device = nullptr;
        GfxDeviceClient* client = MakeClient(c.mode, 64 * 1024, device);
        device->destroyedCount = &destroyed;
        EXPECT_EQ(client->GetWorker().HasThread(), c.mode != GfxThreadingMode::SingleThreaded);
        EXPECT_EQ(GetUncheckedRealGfxDevice(), device);
        if (c.stopFirst)
        {
            client->StopWorkerThread();
            EXPECT_FALSE(client->GetWorker().HasThread()) << "the thread was joined";
            EXPECT_TRUE(IsRealGfxDeviceThread());
            EXPECT_FALSE(client->IsThreaded());
            EXPECT_FALSE(client->IsSerializing());
            // From now on every operation forwards, on this thread.
            device->ResetThreadCounts();
            client->SetViewport(RectInt{1, 2, 3, 4});
            EXPECT_EQ(device->GetCallsOnMainThread(), 1u);
            EXPECT_EQ(destroyed.load(), 0);
        }
        // The destructor records the quit only while still threaded; a second one would never be
        // answered.
        DestroyClient(client);
        EXPECT_EQ(destroyed.load(), 1);
        EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
        EXPECT_TRUE(IsRealGfxDeviceThread());
    }
}

// Notes where the device's context was last taken and given back; the destructor keeps the notes.
struct OwnershipNotes
{
    bool lastWasRelease = false;
    bool lastOnWorker = false;
    bool owned = true;              // made current where the device was made
    int releasesWithoutOwning = 0;  // a release by a thread that had given the device back already
};
OwnershipNotes s_NotesAtDestruction;

class OwnershipDevice : public CallLogGfxDevice
{
public:
    ~OwnershipDevice() override { s_NotesAtDestruction = notes; }
    void AcquireThreadOwnership() override { Note(false); }
    void ReleaseThreadOwnership() override { Note(true); }
    void Note(bool release)
    {
        std::lock_guard<std::mutex> lock(mutex);
        notes.releasesWithoutOwning += release && !notes.owned ? 1 : 0;
        notes.owned = !release;
        notes.lastWasRelease = release;
        notes.lastOnWorker = !CurrentThread::IsMainThread();
    }
    std::mutex mutex;
    OwnershipNotes notes;
};

TEST_F(GfxDeviceWorkerRules, TheWorkerGivesTheDeviceBackOnceBeforeItsThreadEnds)
{
    TestWatchdog watchdog("ownership at the worker's end");
    for (bool stopFirst : {false, true})
    {
        SCOPED_TRACE(stopFirst);
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 65536u);
        OwnershipDevice* device = QUARN_NEW(OwnershipDevice, kMemGfxDevice);
        device->Start();
        client->StartWithRealDevice(device); // the main thread releases, the worker acquires
        Finish(*client);
        if (stopFirst)
            client->StopWorkerThread(); // the worker releases on request, the main thread acquires
        DestroyClient(client);
        if (stopFirst)
        {
            EXPECT_FALSE(s_NotesAtDestruction.lastWasRelease);
            EXPECT_FALSE(s_NotesAtDestruction.lastOnWorker);
        }
        else
        {
            EXPECT_TRUE(s_NotesAtDestruction.lastWasRelease) << "a context left current on an ended thread cannot move";
            EXPECT_TRUE(s_NotesAtDestruction.lastOnWorker);
        }
        EXPECT_EQ(s_NotesAtDestruction.releasesWithoutOwning, 0);
    }
}

// --- GPU program requests ---

struct TestProgram : GpuProgram
{
    int32_t type = 0;
    bool onMainThread = false;
};

class ProgramDevice : public CallLogGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                 CreateGpuProgramOutput&) override
    {
        TestProgram* program = new TestProgram;
        program->type = programType + static_cast<int32_t>(source.size());
        program->onMainThread = CurrentThread::IsMainThread();
        ++created;
        return program;
    }
    int created = 0; // worker thread
};

TEST_F(GfxDeviceWorkerRules, GpuProgramRequestsFromFourThreadsAreAllCreatedOnTheWorker)
{
    TestWatchdog watchdog("GPU program requests");
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 65536u);
    ProgramDevice* device = QUARN_NEW(ProgramDevice, kMemGfxDevice);
    device->Start();
    client->StartWithRealDevice(device);

    alignas(8) unsigned char outputStorage[64] = {};
    CreateGpuProgramOutput* output = reinterpret_cast<CreateGpuProgramOutput*>(outputStorage);
    std::atomic<int> pushed{0};
    std::vector<std::vector<GpuProgram*>> results(kThreads, std::vector<GpuProgram*>(kPerThread, nullptr));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::vector<std::unique_ptr<GfxCreateGpuProgramRequest>> requests;
                for (int i = 0; i < kPerThread; ++i)
                {
                    auto request = std::make_unique<GfxCreateGpuProgramRequest>();
                    request->programType = t * 1000 + i;
                    request->code.resize_initialized(static_cast<size_t>(t), 0);
                    request->output = output;
                    request->result = &results[t][i];
                    client->GetWorker().GetProgramQueue().Push(request.get());
                    requests.push_back(std::move(request));
                    pushed.fetch_add(1);
                }
                // Each request is answered on its own semaphore.
                for (auto& request : requests)
                    request->semaphore.WaitForSignal(-1);
            });
    }
    while (pushed.load() < kThreads * kPerThread)
        Thread::YieldThread();
    // Only the main thread writes the command queue.
    client->WriteCommand(GfxCommand::CreateGpuProgram);
    client->SubmitCommands();
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        for (int i = 0; i < kPerThread; ++i)
        {
            const TestProgram* program = static_cast<const TestProgram*>(results[t][i]);
            ASSERT_NE(program, nullptr);
            EXPECT_EQ(program->type, t * 1000 + i + t);
            EXPECT_FALSE(program->onMainThread);
            delete program;
        }
    }
    Finish(*client);
    EXPECT_EQ(device->created, kThreads * kPerThread);
    DestroyClient(client);
}

// --- statistics ---

// Every counter of the record holds the same number, so a snapshot copied half-way would show it.
class CountingStatsDevice : public CallLogGfxDevice
{
public:
    void IncrementDrawCounter() override
    {
        GfxDeviceStats& stats = GetStats();
        ++stats.drawCalls;
        stats.batches = stats.batchedDrawCalls = stats.batchedVertices = stats.primitives = stats.vertices =
            stats.drawCalls;
    }
    void BeginStatsTiming() override
    {
        GfxDeviceNull::BeginStatsTiming();
        timingStarted.store(true);
    }
    std::atomic<bool> timingStarted{false};
};

TEST_F(GfxDeviceWorkerRules, TheStatisticsSnapshotIsNeverTornWhileTheWorkerWritesIt)
{
    TestWatchdog watchdog("statistics snapshot");
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 65536u);
    CountingStatsDevice* device = QUARN_NEW(CountingStatsDevice, kMemGfxDevice);
    device->Start();
    client->StartWithRealDevice(device);
    uint32_t lastSeen = 0;
    for (int i = 0; i < 3000; ++i)
    {
        client->WriteCommand(GfxCommand::IncrementDrawCounter);
        client->WriteCommand(GfxCommand::SynchronizeStats);
        client->SubmitCommands();
        GfxDeviceStats stats;
        client->GetWorker().GetLastFrameStats(stats);
        EXPECT_TRUE(stats.batches == stats.drawCalls && stats.vertices == stats.drawCalls &&
                    stats.primitives == stats.drawCalls && stats.batchedVertices == stats.drawCalls)
            << "torn at " << stats.drawCalls;
        EXPECT_GE(stats.drawCalls, lastSeen) << "snapshots only move forward";
        lastSeen = stats.drawCalls;
    }
    Finish(*client);
    GfxDeviceStats stats;
    client->GetWorker().GetLastFrameStats(stats);
    EXPECT_EQ(stats.drawCalls, 3000u);
    DestroyClient(client);
}

namespace
{
// A clock the test moves: nanoseconds, read by the engine clock (the device's timing) and by the
// worker's idle-time hook (as platform ticks).
std::atomic<uint64_t> s_Nanoseconds{0};
std::atomic<bool>* s_TimingStarted = nullptr;
std::atomic<bool> s_SleepEntered{false};

double FakeSeconds(void*)
{
    return static_cast<double>(s_Nanoseconds.load()) / 1e9;
}

uint64_t FakeTicks()
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    const uint64_t ticks = s_Nanoseconds.load() * denominator / numerator;
    // The first read after the timing began is the hook's, as the worker goes to sleep.
    if (s_TimingStarted != nullptr && s_TimingStarted->load())
        s_SleepEntered.store(true);
    return ticks;
}
} // namespace

TEST_F(GfxDeviceWorkerRules, EndStatsTimingTakesTheWorkersIdleTimeOut)
{
    TestWatchdog watchdog("idle time");
    s_Nanoseconds.store(1000000000ull);
    s_SleepEntered.store(false);
    const EngineClockSource fakeClock{&FakeSeconds, nullptr};
    const EngineClockSource* previousClock = SetEngineClockSource(&fakeClock);
    GfxDeviceWorker::SetIdleTickSource(&FakeTicks);
    SetGfxThreadingMode(GfxThreadingMode::Threaded);
    GfxDeviceClient* client = QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, 65536u);
    CountingStatsDevice* device = QUARN_NEW(CountingStatsDevice, kMemGfxDevice);
    device->Start();
    s_TimingStarted = &device->timingStarted;
    client->StartWithRealDevice(device);

    client->WriteCommand(GfxCommand::BeginStatsTiming);
    client->SubmitCommands();
    // The worker ran it and sleeps for the next command: 50 ms pass on the clock meanwhile.
    while (!s_SleepEntered.load())
        Thread::YieldThread();
    s_Nanoseconds.fetch_add(50000000ull);
    client->WriteCommand(GfxCommand::EndStatsTiming);
    client->WriteCommand(GfxCommand::SynchronizeStats);
    Finish(*client);
    GfxDeviceStats stats;
    client->GetWorker().GetLastFrameStats(stats);
    EXPECT_LT(stats.timingTotal, 0.005) << "the 50 ms asleep are not busy time";
    EXPECT_GE(stats.timingTotal, -1e-9);
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    EXPECT_EQ(GfxDeviceWorker::GetIdleTicks() * numerator / denominator, 50000000ull);

    DestroyClient(client);
    s_TimingStarted = nullptr;
    GfxDeviceWorker::SetIdleTickSource(nullptr);
    SetEngineClockSource(previousClock);
}
} // namespace GfxDeviceWorkerTests
