// The threaded device's costs on a frame of 10,000 draws, each a world matrix and a draw of one stream
// and one range after the pass's three state objects, and of display-list calls:
// - recording: the main thread's time to make the frame's draws on the client through its run of
//   draws (GfxDrawRun, the path a render loop's run of mesh nodes takes; mode 2, which records them,
//   the worker replaying them meanwhile on the null device), against memcpy of the same payload bytes
//   into a plain array, the floor of any recorder; both sides in the thread's own CPU time, as a
//   worker woken on the same core replays its blocks in the middle of the recording's wall time;
//   goal <= 1.5x;
// - the whole frame: recorded, replayed by the worker and FinishRendering waited for, against the same
//   calls on the null device driven directly (mode 0); wall time; goal <= 1.3x;
// - display lists: 2,000 calls of a recorded pass of 30 commands with 8 patched values (2 floats, 4
//   vectors, a matrix, a texture from the pass context's sheet), the main thread's time, against memcpy
//   of the bytes the calls write (the command, the list's address, the patch values); goal <= 1.5x;
// - copied texture uploads: 64 textures of 512 x 512 RGBA32 with their mips (1,398,100 bytes each),
//   the main thread's time in mode 2 (the pixels copied or streamed into the queue while the worker
//   reads them out), against memcpy of the same bytes into an array of the queue's size; goal <= 1.5x;
// - transient geometry: 10,000 chunks of the dynamic vertex buffer of 1 KiB (32 vertices of 32
//   bytes), each acquired, written from the caller's vertices, released and drawn, the main thread's
//   time in mode 2, against memcpy of the same bytes into an array of the queue's size; goal <= 1.5x.
// --check-goals times the sides by turns and exits 1 when a goal is missed.
#include "CheckResult.h"
#include "InterleavedRepetitions.h"
#include "MedianTime.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

namespace ThreadedDeviceBenchImpl
{
constexpr int kDraws = 10000;
constexpr double kRecordGoal = 1.5;
constexpr double kFrameGoal = 1.3;
constexpr int kListCalls = 2000;
constexpr int kListDraws = 12; // with the viewport, states and programs: 30 commands and the end
constexpr double kListGoal = 1.5;
// The bytes a call writes: the command (with the address's alignment) and the address, then the
// values: 2 floats, 4 vectors, a matrix, a texture binding.
constexpr size_t kCallHead = 16;
constexpr size_t kCallValues = 2 * 4 + 4 * 16 + 64 + 16;
constexpr int kTextures = 64;
constexpr int kTextureSize = 512;
constexpr int kTextureMips = 10;
constexpr int32_t kGraphicsFormatRGBA8UNorm = 8;
constexpr double kUploadGoal = 1.5;
constexpr int kChunks = 10000;
constexpr uint32_t kChunkStride = 32;
constexpr uint32_t kChunkVertices = 32; // 1 KiB
constexpr double kChunkGoal = 1.5;

// The bytes of a square RGBA32 texture with every mip down to 1 x 1.
constexpr size_t MipChainBytes(size_t size)
{
    return size == 0 ? 0 : size * size * 4 + MipChainBytes(size / 2);
}
constexpr size_t kTextureBytes = MipChainBytes(kTextureSize);
static_assert(kTextureBytes == 1398100, "512 x 512 RGBA32 with its ten mips");

// A run's draw of one stream and one range: matrix, record, stream, range.
constexpr size_t kFloorDrawBytes = 128;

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
        // The client's states, created once on the worker.
        m_Blend = m_Client->CreateBlendState(BlendStateDesc());
        m_Depth = m_Client->CreateDepthState(DepthStateDesc());
        m_Raster = m_Client->CreateRasterState(RasterStateDesc());
        RecordList();
        FinishRecorded();
        // The frame's draws as a render loop hands them to the client: each its matrix and draw.
        m_RunDraws.resize(kDraws);
        for (int i = 0; i < kDraws; ++i)
        {
            GfxDrawRun::Draw& draw = m_RunDraws[i];
            draw.worldMatrix = &m_Frame.matrices[i];
            draw.vertexBuffers = &m_Buffer;
            draw.streamCount = 1;
            draw.range = &m_Frame.range;
        }
        m_Floor.resize(static_cast<size_t>(kDraws) * 256);
        m_CallFloor.resize(static_cast<size_t>(kListCalls) * (kCallHead + kCallValues));
        m_QueueFloor.resize(GfxDeviceClient::kCommandQueueSize);
        // Each texture's own pixels, so that neither side reads them from a warm cache.
        m_Pixels.resize(kTextures * kTextureBytes);
        for (size_t i = 0; i < m_Pixels.size(); i += 4096)
            m_Pixels[i] = static_cast<uint8_t>(i >> 12);
        for (TextureID& texture : m_Textures)
            texture = m_Client->AllocTextureID();
        m_ChunkVertices.resize(static_cast<size_t>(kChunks) * kChunkStride * kChunkVertices);
        for (size_t i = 0; i < m_ChunkVertices.size(); ++i)
            m_ChunkVertices[i] = static_cast<uint8_t>(i * 7);
    }

    ~Sides()
    {
        for (TextureID texture : m_Textures)
        {
            m_Client->DeleteTexture(texture);
            m_Client->FreeTextureID(texture);
        }
        m_List->Release();
        m_Sheet->Release();
        QUARN_DELETE(m_Client, kMemGfxDevice);
        QUARN_DELETE(m_Direct, kMemGfxDevice);
        SetGfxThreadingMode(GfxThreadingMode::Direct);
    }

    // The main thread's part of a recorded frame: the client's operations, which record, the pass's
    // states and then the draws through its run of draws, asked for once a frame as a render loop asks
    // for it once a run.
    void RecordFrame()
    {
        m_Client->SetBlendState(m_Blend);
        m_Client->SetDepthState(m_Depth);
        m_Client->SetRasterState(m_Raster);
        m_Client->GetDrawRun()->RecordDraws(m_RunDraws.data(), static_cast<uint32_t>(kDraws));
    }

    // The main thread's part of the display-list calls: each call's command, address and values.
    void CallList()
    {
        for (int i = 0; i < kListCalls; ++i)
            m_List->Call(m_Sheet);
    }

    // The bytes the calls write, copied one call after another into a plain array.
    void MemcpyCalls()
    {
        uint8_t* out = m_CallFloor.data();
        const uint32_t id = 10136;
        const void* list = m_List;
        for (int i = 0; i < kListCalls; ++i)
        {
            memcpy(out, &id, 4);
            memcpy(out + 8, &list, sizeof(list));
            memcpy(out + kCallHead, m_CallValues, kCallValues);
            out += kCallHead + kCallValues;
        }
        benchmark::DoNotOptimize(m_CallFloor.data());
        benchmark::ClobberMemory();
    }

    // The main thread's part of the copied uploads: each texture's header and pixels into the queue.
    void UploadTextures()
    {
        for (int i = 0; i < kTextures; ++i)
            m_Client->UploadTexture2D(m_Textures[i], kTexDim2D, m_Pixels.data() + i * kTextureBytes,
                                      static_cast<uint32_t>(kTextureBytes), kTextureSize, kTextureSize,
                                      kGraphicsFormatRGBA8UNorm, kTextureMips + 1, 0, 0);
    }

    // The same pixels copied one texture after another into an array of the queue's size, from its
    // start again when the next one would not fit.
    void MemcpyTextures()
    {
        size_t at = 0;
        for (int i = 0; i < kTextures; ++i)
        {
            if (at + kTextureBytes > m_QueueFloor.size())
                at = 0;
            memcpy(m_QueueFloor.data() + at, m_Pixels.data() + i * kTextureBytes, kTextureBytes);
            at += kTextureBytes;
        }
        NoteLastCopy(at - kTextureBytes, m_Pixels.data() + (kTextures - 1) * kTextureBytes, kTextureBytes);
        benchmark::DoNotOptimize(m_QueueFloor.data());
        benchmark::ClobberMemory();
    }

    // The main thread's part of the chunks: acquired, written from the caller's vertices, released
    // and drawn through the client's dynamic vertex buffer.
    void WriteChunks()
    {
        DynamicVBO& vbo = *m_Client->GetDynamicVBO();
        const size_t bytes = kChunkStride * kChunkVertices;
        for (int i = 0; i < kChunks; ++i)
        {
            DynamicVBOChunkMemory memory;
            if (!vbo.AcquireChunk(kChunkStride, kChunkVertices, 0, 0, GfxPrimitiveType::Triangles, memory))
                continue;
            memcpy(memory.vertices, m_ChunkVertices.data() + i * bytes, bytes);
            vbo.ReleaseChunk(kChunkVertices, 0);
            vbo.DrawChunk(nullptr);
        }
        vbo.RecycleBuffers();
    }

    // The chunks' bytes copied one after another into an array of the queue's size, wrapping.
    void MemcpyChunks()
    {
        const size_t bytes = kChunkStride * kChunkVertices;
        size_t at = 0;
        for (int i = 0; i < kChunks; ++i)
        {
            if (at + bytes > m_QueueFloor.size())
                at = 0;
            memcpy(m_QueueFloor.data() + at, m_ChunkVertices.data() + i * bytes, bytes);
            at += bytes;
        }
        NoteLastCopy(at - bytes, m_ChunkVertices.data() + (kChunks - 1) * bytes, bytes);
        benchmark::DoNotOptimize(m_QueueFloor.data());
        benchmark::ClobberMemory();
    }

    // The queue-sized floor holds the last texture's or chunk's bytes where the last copy put them.
    bool FloorHoldsLastCopy() const
    {
        return m_LastCopySource != nullptr &&
               memcmp(m_QueueFloor.data() + m_LastCopyAt, m_LastCopySource, m_LastCopyBytes) == 0;
    }

    // After the worker finished: every texture reached the real device.
    bool TexturesArrived() const { return m_Real->GetTextureCount() == static_cast<size_t>(kTextures); }
    // After the worker finished: the last chunk reached the real buffer with its counts.
    bool ChunkArrived() const
    {
        const DynamicVBOChunkRecord& last = m_Real->GetDynamicVBO()->GetLastChunk();
        return last.vertexCount == kChunkVertices && last.vertexStride == kChunkStride;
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
        device.SetBlendState(m_DirectBlend);
        device.SetDepthState(m_DirectDepth);
        device.SetRasterState(m_DirectRaster);
        for (int i = 0; i < kDraws; ++i)
        {
            device.SetWorldMatrix(m_Frame.matrices[i]);
            device.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &m_DirectBuffer, nullptr, 1, &m_Frame.range, 1,
                               nullptr);
        }
        device.FinishRendering();
    }

    // The same payload values the recording writes a draw, copied one item after another into a plain
    // array: each draw's matrix and its draw record, stream and range, as the run lays them out (the
    // pass's states and the run's head once a frame, no id a draw).
    void MemcpyFrame()
    {
        uint8_t* out = m_Floor.data();
        GfxCmdDrawBuffers::Rec draw{nullptr, static_cast<uint8_t>(GfxPrimitiveType::Triangles), 0, 1, 1, nullptr};
        for (int i = 0; i < kDraws; ++i)
        {
            memcpy(out, &m_Frame.matrices[i], sizeof(Matrix4x4f));
            memcpy(out + 64, &draw, sizeof(draw));
            memcpy(out + 88, &m_Buffer, sizeof(GfxBuffer*));
            memcpy(out + 96, &m_Frame.range, sizeof(DrawBuffersRange));
            out += kFloorDrawBytes;
        }
        benchmark::DoNotOptimize(m_Floor.data());
        benchmark::ClobberMemory();
    }

    // Whether both devices drew every draw of every frame run and of every list call (the recording's
    // own call among them), and the floor, once a memcpy frame wrote it, holds the last frame's last
    // matrix.
    bool IsRight(int framesRecorded, int framesDirect, bool floorWritten) const
    {
        const uint32_t recorded = m_Real->GetStats().drawCalls;
        const uint32_t direct = m_Direct->GetStats().drawCalls;
        Matrix4x4f last;
        memcpy(&last, m_Floor.data() + static_cast<size_t>(kDraws - 1) * kFloorDrawBytes, sizeof(last));
        const uint32_t listDraws = static_cast<uint32_t>(1 + listRounds * kListCalls) * kListDraws;
        const uint32_t chunkDraws = static_cast<uint32_t>(chunkRounds) * kChunks;
        return recorded == static_cast<uint32_t>(framesRecorded) * kDraws + listDraws + chunkDraws &&
               direct == static_cast<uint32_t>(framesDirect) * kDraws &&
               (!floorWritten || last.m_Data[12] == static_cast<float>(kDraws - 1));
    }

    int recordedFrames = 0;
    int directFrames = 0;
    int listRounds = 0;
    int chunkRounds = 0;
    bool floorWritten = false;

private:
    // A pass of 30 commands whose program reads 8 values of the pass context's sheet.
    void RecordList()
    {
        SetGfxPropertyNameResolver(&FastPropertyName::ToID);
        for (const char* name : {"_BenchA", "_BenchB"})
            m_Params.AddValueParam(name, 0, 0, 0, 1, -1, -1, nullptr);
        for (const char* name : {"_BenchC", "_BenchD", "_BenchE", "_BenchF"})
            m_Params.AddValueParam(name, 0, 0, 0, 4, -1, -1, nullptr);
        m_Params.AddMatrixParam("_BenchM", 0, 0, 0, 4, 4, -1, -1, kGpuParamMatrix, nullptr);
        m_Params.AddTextureParam("_BenchT", 0, -1, 2, 0, nullptr);
        SetGfxPropertyNameResolver(nullptr);
        m_Params.Finalize();
        m_Sheet = QUARN_NEW_ARGS(ShaderPropertySheet, kMemShader, kMemShader);
        m_Sheet->SetTextureWithDimension(FastPropertyName::ToID("_BenchT"), TextureID(3), 2, 0);
        m_Sheet->SetFloat(FastPropertyName::ToID("_BenchA"), 0, 1.0f);
        m_Sheet->SetFloat(FastPropertyName::ToID("_BenchB"), 0, 2.0f);
        for (const char* name : {"_BenchC", "_BenchD", "_BenchE", "_BenchF"})
            m_Sheet->SetVector(FastPropertyName::ToID(name), Vector4f(1.0f, 2.0f, 3.0f, 4.0f), 0);
        m_Sheet->SetMatrix(FastPropertyName::ToID("_BenchM"), Matrix4x4f(), 0);
        m_Sheet->SetLookupSource(ShaderPropertySource::Global);
        for (uint8_t& byte : m_CallValues)
            byte = static_cast<uint8_t>(&byte - m_CallValues);

        GfxDeviceClient& client = *m_Client;
        client.BeginRecording();
        client.SetViewport(RectInt{0, 0, 64, 64});
        client.SetBlendState(m_Blend);
        client.SetDepthState(m_Depth);
        client.SetRasterState(m_Raster);
        GpuProgram* programs[kShaderStageCount] = {&m_Program};
        const GpuProgramParameters* parameters[kShaderStageCount] = {&m_Params};
        client.SetShadersMainThread(programs, parameters, nullptr, m_Sheet);
        for (int i = 0; i < kListDraws; ++i)
        {
            client.SetWorldMatrix(m_Frame.matrices[i]);
            client.DrawBuffers(nullptr, GfxPrimitiveType::Triangles, &m_Buffer, nullptr, 1, &m_Frame.range, 1, nullptr);
        }
        client.EndRecording(&m_List, m_Sheet);
    }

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
    DeviceBlendState* m_Blend = nullptr;
    DeviceDepthState* m_Depth = nullptr;
    DeviceRasterState* m_Raster = nullptr;
    std::vector<GfxDrawRun::Draw> m_RunDraws;
    std::vector<uint8_t> m_Floor;
    GpuProgram m_Program;
    GpuProgramParams m_Params;
    ShaderPropertySheet* m_Sheet = nullptr;
    ThreadedDisplayList* m_List = nullptr;
    uint8_t m_CallValues[kCallValues] = {};
    std::vector<uint8_t> m_CallFloor;
    void NoteLastCopy(size_t at, const uint8_t* source, size_t bytes)
    {
        m_LastCopyAt = at;
        m_LastCopySource = source;
        m_LastCopyBytes = bytes;
    }

    std::vector<uint8_t> m_QueueFloor;
    size_t m_LastCopyAt = 0;
    const uint8_t* m_LastCopySource = nullptr;
    size_t m_LastCopyBytes = 0;
    std::vector<uint8_t> m_Pixels;
    TextureID m_Textures[kTextures];
    std::vector<uint8_t> m_ChunkVertices;
};

// The calling thread's own CPU time in microseconds.
double ThreadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// MedianMicroseconds in the calling thread's own CPU time: the median of 9 rounds of calls calls.
template <class Fn, class Between> double MedianThreadCpuMicroseconds(Fn fn, int calls, Between betweenRounds)
{
    std::vector<double> rounds;
    for (int round = 0; round < 9; ++round)
    {
        const double start = ThreadCpuMicroseconds();
        for (int i = 0; i < calls; ++i)
            fn();
        rounds.push_back((ThreadCpuMicroseconds() - start) / calls);
        betweenRounds();
    }
    return MedianOf(rounds);
}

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
    sides.MemcpyCalls();
    sides.UploadTextures();
    sides.WriteChunks();
    sides.FinishRecorded();
    int chunkRounds = 1;
    const std::string uploads = std::to_string(kTextures) + " textures of 512 x 512 RGBA32 with mips: ";
    const std::string chunks = std::to_string(kChunks) + " chunks of 1 KiB: ";
    const std::string calls = std::to_string(kListCalls) + " display-list calls: ";
    // One frame a round of the recording: a frame more would wait for the worker to free the ring.
    const bool met = MeetsPairGoals(
        {{draws + "recording / memcpy", kRecordGoal,
          [&]
          {
              return MedianThreadCpuMicroseconds(
                  [&]
                  {
                      sides.RecordFrame();
                      ++recorded;
                  },
                  1, [&] { sides.FinishRecorded(); });
          },
          [&] { return MedianThreadCpuMicroseconds([&] { sides.MemcpyFrame(); }, 5, [] {}); }},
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
          }},
         {calls + "calls / memcpy", kListGoal,
          [&]
          {
              return MedianThreadCpuMicroseconds(
                  [&]
                  {
                      sides.CallList();
                      ++sides.listRounds;
                  },
                  1, [&] { sides.FinishRecorded(); });
          },
          [&] { return MedianThreadCpuMicroseconds([&] { sides.MemcpyCalls(); }, 5, [] {}); }},
         {uploads + "copied uploads / memcpy", kUploadGoal,
          [&] { return MedianMicroseconds([&] { sides.UploadTextures(); }, 1, [&] { sides.FinishRecorded(); }); },
          [&] { return MedianMicroseconds([&] { sides.MemcpyTextures(); }, 1); }},
         {chunks + "dynamic-buffer chunks / memcpy", kChunkGoal,
          [&]
          {
              return MedianMicroseconds(
                  [&]
                  {
                      sides.WriteChunks();
                      ++chunkRounds;
                  },
                  1, [&] { sides.FinishRecorded(); });
          },
          [&] { return MedianMicroseconds([&] { sides.MemcpyChunks(); }, 1); }}},
        kMinimumPairs);
    sides.FinishRecorded();
    sides.chunkRounds = chunkRounds;
    CheckResult(sides.TexturesArrived() && sides.ChunkArrived(), "an upload or a chunk did not reach the real device");
    CheckResult(sides.FloorHoldsLastCopy(), "the memcpy did not copy the last chunk");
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

static void BM_DisplayListCalls(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
    {
        sides.CallList();
        ++sides.listRounds;
        state.PauseTiming();
        sides.FinishRecorded();
        state.ResumeTiming();
    }
    Check(sides);
}
BENCHMARK(BM_DisplayListCalls)->Unit(benchmark::kMicrosecond);

static void BM_MemcpyDisplayListCallBytes(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
        sides.MemcpyCalls();
    Check(sides);
}
BENCHMARK(BM_MemcpyDisplayListCallBytes)->Unit(benchmark::kMicrosecond);

static void BM_CopiedTextureUploads(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
    {
        sides.UploadTextures();
        state.PauseTiming();
        sides.FinishRecorded();
        state.ResumeTiming();
    }
    CheckResult(sides.TexturesArrived(), "an upload did not reach the real device");
}
BENCHMARK(BM_CopiedTextureUploads)->Unit(benchmark::kMicrosecond);

static void BM_MemcpyTextureBytes(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
        sides.MemcpyTextures();
    CheckResult(sides.FloorHoldsLastCopy(), "the memcpy did not copy the last texture");
}
BENCHMARK(BM_MemcpyTextureBytes)->Unit(benchmark::kMicrosecond);

static void BM_DynamicVBOChunks(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
    {
        sides.WriteChunks();
        ++sides.chunkRounds;
        state.PauseTiming();
        sides.FinishRecorded();
        state.ResumeTiming();
    }
    CheckResult(sides.ChunkArrived(), "a chunk did not reach the real buffer");
    Check(sides);
}
BENCHMARK(BM_DynamicVBOChunks)->Unit(benchmark::kMicrosecond);

static void BM_MemcpyChunkBytes(benchmark::State& state)
{
    Sides& sides = GetSides();
    for (auto _ : state)
        sides.MemcpyChunks();
    CheckResult(sides.FloorHoldsLastCopy(), "the memcpy did not copy the last chunk");
}
BENCHMARK(BM_MemcpyChunkBytes)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--check-goals")
            return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
