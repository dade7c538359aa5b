// The threaded device's costs on a frame of 10,000 draws, each a world matrix, three state objects and
// a draw of one stream and one range:
// - recording: the main thread's time to write the frame's commands through the client (mode 2, the
//   worker replaying them meanwhile on the null device), against memcpy of the same payload bytes
//   into a plain array, the floor of any recorder; goal <= 1.5x;
// - the whole frame: recorded, replayed by the worker and FinishRendering waited for, against the same
//   calls on the null device driven directly (mode 0); wall time; goal <= 1.3x.
// --check-goals times the sides by turns and exits 1 when a goal is missed.
#include "CheckResult.h"
#include "InterleavedRepetitions.h"
#include "MedianTime.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/ClientDeviceStates.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Misc/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ThreadedDeviceBenchImpl
{
constexpr int kDraws = 10000;
constexpr double kRecordGoal = 1.5;
constexpr double kFrameGoal = 1.3;

struct Frame
{
    std::vector<Matrix4x4f> matrices;
    DrawBuffersRange range{GfxPrimitiveType::Triangles, 0, 36, 0, 0, 24, 1, 0};

    Frame() : matrices(kDraws)
    {
        for (int i = 0; i < kDraws; ++i)
            matrices[i].m_Data[12] = static_cast<float>(i);
    }
};

// One side's device: a null device alone (mode 0), or a client in mode 2 whose worker drives one.
class Sides
{
public:
    Sides()
    {
        m_Direct = static_cast<GfxDeviceNull*>(CreateNullGfxDevice(kGfxRendererNull));
        m_DirectBuffer = m_Direct->CreateBuffer(BufferDesc());
        m_DirectBlend = m_Direct->CreateBlendState(BlendStateDesc());
        m_DirectDepth = m_Direct->CreateDepthState(DepthStateDesc());
        m_DirectRaster = m_Direct->CreateRasterState(RasterStateDesc());

        SetGfxThreadingMode(GfxThreadingMode::Threaded);
        m_Client =
            QUARN_NEW_ARGS(GfxDeviceClient, kMemGfxDevice, kMemGfxDevice, 0u, GfxDeviceClient::kCommandQueueSize);
        m_Real = static_cast<GfxDeviceNull*>(CreateNullGfxDevice(kGfxRendererNull));
        m_Client->StartWithRealDevice(m_Real);
        m_Buffer = m_Client->CreateBuffer(BufferDesc());
        // The client states the recorded frame sets, created once on the worker.
        for (GfxCommand create :
             {GfxCommand::CreateBlendState, GfxCommand::CreateDepthState, GfxCommand::CreateRasterState})
        {
            m_Client->WriteCommand(create);
            const void* state = create == GfxCommand::CreateBlendState   ? static_cast<const void*>(&m_Blend)
                                : create == GfxCommand::CreateDepthState ? static_cast<const void*>(&m_Depth)
                                                                         : static_cast<const void*>(&m_Raster);
            m_Client->WritePayload(GfxCmdAddress{state});
        }
        FinishRecorded();
        m_Floor.resize(static_cast<size_t>(kDraws) * 256);
    }

    ~Sides()
    {
        QUARN_DELETE(m_Client, kMemGfxDevice);
        QUARN_DELETE(m_Direct, kMemGfxDevice);
        SetGfxThreadingMode(GfxThreadingMode::Direct);
    }

    // The main thread's part of a recorded frame: the commands written and submitted.
    void RecordFrame()
    {
        GfxDeviceClient& client = *m_Client;
        GfxCmdDrawBuffers draw;
        draw.record = {nullptr, static_cast<uint8_t>(GfxPrimitiveType::Triangles), 0, 1, 1, nullptr};
        for (int i = 0; i < kDraws; ++i)
        {
            client.WriteCommand(GfxCommand::SetWorldMatrix);
            client.WritePayload(GfxCmdMatrix{m_Frame.matrices[i]});
            client.WriteCommand(GfxCommand::SetBlendState);
            client.WritePayload(GfxCmdBlendState{&m_Blend});
            client.WriteCommand(GfxCommand::SetDepthState);
            client.WritePayload(GfxCmdDepthState{&m_Depth});
            client.WriteCommand(GfxCommand::SetRasterState);
            client.WritePayload(GfxCmdRasterState{&m_Raster});
            client.WriteCommand(GfxCommand::DrawBuffers);
            client.WritePayload(draw);
            client.WriteArray(&m_Buffer, 1, sizeof(GfxBuffer*), 8);
            client.WriteArray(&m_Frame.range, 1, sizeof(DrawBuffersRange));
            client.SubmitCommands();
        }
    }

    // The worker finishes the frame; the main thread waits for it.
    void FinishRecorded()
    {
        m_Client->WriteCommand(GfxCommand::FinishRendering);
        m_Client->SubmitCommands();
        m_Client->GetWorker().WaitForSignal();
    }

    void RecordedFrame()
    {
        RecordFrame();
        FinishRecorded();
    }

    void DirectFrame()
    {
        GfxDeviceNull& device = *m_Direct;
        for (int i = 0; i < kDraws; ++i)
        {
            device.SetWorldMatrix(m_Frame.matrices[i]);
            device.SetBlendState(m_DirectBlend);
            device.SetDepthState(m_DirectDepth);
            device.SetRasterState(m_DirectRaster);
            device.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &m_DirectBuffer, nullptr, 1, &m_Frame.range, 1,
                               nullptr);
        }
        device.FinishRendering();
    }

    // The same payload values the recording writes, copied one item after another into a plain array.
    void MemcpyFrame()
    {
        uint8_t* out = m_Floor.data();
        const uint32_t ids[5] = {10017, 10012, 10013, 10015, 10131};
        const void* states[3] = {&m_Blend, &m_Depth, &m_Raster};
        GfxCmdDrawBuffers::Rec draw{nullptr, static_cast<uint8_t>(GfxPrimitiveType::Triangles), 0, 1, 1, nullptr};
        for (int i = 0; i < kDraws; ++i)
        {
            memcpy(out, &ids[0], 4);
            memcpy(out + 4, &m_Frame.matrices[i], sizeof(Matrix4x4f));
            out += 68;
            for (int s = 0; s < 3; ++s)
            {
                memcpy(out, &ids[1 + s], 4);
                memcpy(out + 4, &states[s], sizeof(void*));
                out += 12;
            }
            memcpy(out, &ids[4], 4);
            memcpy(out + 4, &draw, sizeof(draw));
            memcpy(out + 28, &m_Buffer, sizeof(GfxBuffer*));
            memcpy(out + 36, &m_Frame.range, sizeof(DrawBuffersRange));
            out += 68;
        }
        benchmark::DoNotOptimize(m_Floor.data());
        benchmark::ClobberMemory();
    }

    // Whether both devices drew every draw of every frame run, and the floor, once a memcpy frame
    // wrote it, holds the last frame's last matrix.
    bool IsRight(int framesRecorded, int framesDirect, bool floorWritten) const
    {
        const uint32_t recorded = m_Real->GetStats().drawCalls;
        const uint32_t direct = m_Direct->GetStats().drawCalls;
        Matrix4x4f last;
        memcpy(&last, m_Floor.data() + static_cast<size_t>(kDraws - 1) * 172 + 4, sizeof(last));
        return recorded == static_cast<uint32_t>(framesRecorded) * kDraws &&
               direct == static_cast<uint32_t>(framesDirect) * kDraws &&
               (!floorWritten || last.m_Data[12] == static_cast<float>(kDraws - 1));
    }

    int recordedFrames = 0;
    int directFrames = 0;
    bool floorWritten = false;

private:
    static GfxBufferDesc BufferDesc()
    {
        GfxBufferDesc desc;
        desc.size = 24 * 32;
        desc.target = kGfxBufferTargetVertex;
        return desc;
    }

    Frame m_Frame;
    GfxDeviceNull* m_Direct = nullptr;
    GfxBuffer* m_DirectBuffer = nullptr;
    DeviceBlendState* m_DirectBlend = nullptr;
    DeviceDepthState* m_DirectDepth = nullptr;
    DeviceRasterState* m_DirectRaster = nullptr;
    GfxDeviceClient* m_Client = nullptr;
    GfxDeviceNull* m_Real = nullptr;
    GfxBuffer* m_Buffer = nullptr;
    ClientBlendState m_Blend;
    ClientDepthState m_Depth;
    ClientRasterState m_Raster;
    std::vector<uint8_t> m_Floor;
};

Sides& GetSides()
{
    static Sides* sides = new Sides; // lives to the process's end, past the benchmarks' registration
    return *sides;
}

void Check(const Sides& sides)
{
    CheckResult(sides.IsRight(sides.recordedFrames, sides.directFrames, sides.floorWritten),
                "a frame lost a draw, or the memcpy frame did not copy the last matrix");
}

int CheckGoals()
{
    Sides& sides = GetSides();
    // One frame of each side first, so that every buffer has grown to its size.
    sides.RecordedFrame();
    sides.DirectFrame();
    sides.MemcpyFrame();
    int recorded = 1, direct = 1;
    const std::string draws = std::to_string(kDraws) + " draws a frame: ";
    // One frame a round of the recording: a frame more would wait for the worker to free the ring.
    const bool met = MeetsPairGoals({{draws + "recording / memcpy", kRecordGoal,
                                      [&]
                                      {
                                          return MedianMicroseconds(
                                              [&]
                                              {
                                                  sides.RecordFrame();
                                                  ++recorded;
                                              },
                                              1, [&] { sides.FinishRecorded(); });
                                      },
                                      [&] { return MedianMicroseconds([&] { sides.MemcpyFrame(); }, 5); }},
                                     {draws + "whole frame / direct", kFrameGoal,
                                      [&]
                                      {
                                          return MedianMicroseconds(
                                              [&]
                                              {
                                                  sides.RecordedFrame();
                                                  ++recorded;
                                              },
                                              5);
                                      },
                                      [&]
                                      {
                                          return MedianMicroseconds(
                                              [&]
                                              {
                                                  sides.DirectFrame();
                                                  ++direct;
                                              },
                                              5);
                                      }}},
                                    kMinimumPairs);
    CheckResult(sides.IsRight(recorded, direct, true),
                "a frame lost a draw, or the memcpy frame did not copy the last matrix");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ThreadedDeviceBenchImpl

using namespace ThreadedDeviceBenchImpl;

static void BM_RecordFrame(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
    {
        sides.RecordFrame();
        ++sides.recordedFrames;
        state.PauseTiming();
        sides.FinishRecorded();
        state.ResumeTiming();
    }
    Check(sides);
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMicrosecond);

static void BM_MemcpyFramePayload(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
        sides.MemcpyFrame();
    sides.floorWritten = true;
    Check(sides);
}
BENCHMARK(BM_MemcpyFramePayload)->Unit(benchmark::kMicrosecond);

static void BM_RecordedFrameReplayedAndFinished(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
    {
        sides.RecordedFrame();
        ++sides.recordedFrames;
    }
    Check(sides);
}
BENCHMARK(BM_RecordedFrameReplayedAndFinished)->Unit(benchmark::kMicrosecond)->UseRealTime();

static void BM_DirectFrameOnNullDevice(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
    {
        sides.DirectFrame();
        ++sides.directFrames;
    }
    Check(sides);
}
BENCHMARK(BM_DirectFrameOnNullDevice)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--check-goals")
            return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
