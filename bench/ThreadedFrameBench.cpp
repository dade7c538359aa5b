// A frame's wall time with the graphics worker (mode 2) against the device driven directly (mode 0):
// 2 ms of main-thread work (updates, scripts) before the frame begins, then 5,000 draws, the frame's
// end and its present, on a device whose draw costs about 0.4 us. In mode 2 the main thread records
// the draws and the worker replays them while the main thread works on the next frame (the frame
// begin waits once for the previous present), so the two overlap; goal: mode 2's frame <= 0.7x mode
// 0's. The main thread's time blocked on a full command queue is reported from the client's counter.
// --check-goals times the sides by turns and exits 1 when the goal is missed.
#include "CheckResult.h"
#include "InterleavedRepetitions.h"
#include "MedianTime.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Startup/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace ThreadedFrameBenchImpl
{
constexpr int kDraws = 5000;
constexpr auto kMainWork = std::chrono::microseconds(2000);
constexpr auto kDrawCost = std::chrono::nanoseconds(400);
constexpr double kGoal = 0.7;

void Spin(std::chrono::nanoseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

// A null device whose draw takes about 0.4 us, counting draws and presents.
class CostlyDrawDevice : public GfxDeviceNull
{
public:
    void DrawBuffers(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                     const DrawBuffersRange*, int32_t, VertexDeclaration*) override
    {
        Spin(kDrawCost);
        draws.fetch_add(1, std::memory_order_relaxed);
    }
    void PresentFrame() override { presents.fetch_add(1, std::memory_order_relaxed); }

    std::atomic<uint64_t> draws{0};
    std::atomic<uint64_t> presents{0};
};

class Sides
{
public:
    Sides()
    {
        m_Direct = QUARN_NEW(CostlyDrawDevice, kMemGfxDevice);
        m_Direct->Start();
        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        m_Client =
            QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, GfxDeviceClient::kCommandQueueSize);
        m_Real = QUARN_NEW(CostlyDrawDevice, kMemGfxDevice);
        m_Real->Start();
        m_Client->StartWithRealDevice(m_Real);
    }

    // Mode 2: the work, then the draws recorded for the worker.
    void ThreadedFrame()
    {
        GfxDeviceClient& client = *m_Client;
        Spin(kMainWork);
        client.BeginFrame();
        GfxCmdDrawBuffers draw;
        draw.record = {nullptr, static_cast<uint8_t>(GfxPrimitiveType::Triangles), 0, 1, 1, nullptr};
        for (int i = 0; i < kDraws; ++i)
        {
            client.WriteCommand(GfxCommand::DrawBuffers);
            client.WritePayload(draw);
            client.WriteArray(&m_NoBuffer, 1, sizeof(GfxBuffer*), 8);
            client.WriteArray(&m_Range, 1, sizeof(DrawBuffersRange));
            client.SubmitCommands();
        }
        client.EndFrame();
        client.PresentFrame();
        ++threadedFrames;
    }

    // Mode 0: the same work and draws on the device itself.
    void DirectFrame()
    {
        Spin(kMainWork);
        m_Direct->BeginFrame();
        for (int i = 0; i < kDraws; ++i)
            m_Direct->DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &m_NoBuffer, nullptr, 1, &m_Range, 1, nullptr);
        m_Direct->EndFrame();
        m_Direct->PresentFrame();
        ++directFrames;
    }

    // Waits until the worker ran everything recorded.
    void Drain()
    {
        m_Client->WriteCommand(GfxCommand::FinishRendering);
        m_Client->SubmitCommands();
        m_Client->GetWorker().WaitForSignal();
    }

    void Check()
    {
        Drain();
        CheckResult(m_Real->draws == threadedFrames * kDraws && m_Real->presents == threadedFrames &&
                        m_Direct->draws == directFrames * kDraws && m_Direct->presents == directFrames,
                    "a frame lost a draw or a present");
    }

    uint64_t threadedFrames = 0;
    uint64_t directFrames = 0;

private:
    CostlyDrawDevice* m_Direct = nullptr;
    CostlyDrawDevice* m_Real = nullptr;
    GfxDeviceClient* m_Client = nullptr;
    GfxBuffer* m_NoBuffer = nullptr;
    DrawBuffersRange m_Range{GfxPrimitiveType::Triangles, 0, 36, 0, 0, 24, 1, 0};
};

Sides& GetSides()
{
    static Sides* sides = new Sides; // lives to the process's end, past the benchmarks' registration
    return *sides;
}

double BlockedMicroseconds(uint64_t ticks)
{
    uint32_t numerator = 1, denominator = 1;
    GetTimebase(numerator, denominator);
    return static_cast<double>(ticks) * numerator / denominator / 1000.0;
}

int CheckGoals()
{
    Sides& sides = GetSides();
    sides.ThreadedFrame();
    sides.DirectFrame();
    sides.Drain();
    GfxDeviceClient::ResetWriterBlockedTicks();
    const bool met = MeetsRatioGoals({{std::to_string(kDraws) + " draws and 2 ms of work a frame: mode 2 / mode 0",
                                       kGoal, [&] { sides.ThreadedFrame(); }, [&] { sides.DirectFrame(); }}},
                                     5, kMinimumPairs);
    const uint64_t threadedFrames = sides.threadedFrames - 1;
    const double blockedUs = BlockedMicroseconds(GfxDeviceClient::GetWriterBlockedTicks());
    sides.Check();
    std::fprintf(stderr, "main thread blocked on the queue %.1f us a frame\n",
                 blockedUs / static_cast<double>(threadedFrames));
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ThreadedFrameBenchImpl

using namespace ThreadedFrameBenchImpl;

static void BM_FrameWithGraphicsWorker(benchmark::State& state)
{
    Sides& sides = GetSides();
    GfxDeviceClient::ResetWriterBlockedTicks();
    uint64_t frames = 0;
    for (auto _ : state)
    {
        sides.ThreadedFrame();
        ++frames;
    }
    state.counters["blocked_us_per_frame"] =
        BlockedMicroseconds(GfxDeviceClient::GetWriterBlockedTicks()) / static_cast<double>(frames);
    sides.Check();
}
BENCHMARK(BM_FrameWithGraphicsWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_FrameDirect(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
        sides.DirectFrame();
    sides.Check();
}
BENCHMARK(BM_FrameDirect)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--check-goals")
            return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
