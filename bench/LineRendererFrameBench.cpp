// One frame of 2,000 line renderers of 16 positions on the null device with 7 job workers: their
// strips built by geometry jobs into the frame's one vertex buffer, each made into a strip render
// node and drawn node by node, the frame's geometry then ended; against a plain loop writing the same
// strips (the same builder, one after the other on the main thread) into one buffer and drawing it
// with one draw. Goal: at most 2 times the plain loop. Runs its repetitions interleaved at random (5
// by default), medians reported; `--check-goals` times the two by turns and exits 1 when the goal is
// missed. Both sides' vertex bytes are checked once outside the timing.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace LineRendererFrameBench
{
namespace
{
constexpr int kLines = 2000;
constexpr int kPositions = 16;
constexpr uint32_t kVerticesPerLine = 2 * kPositions;
constexpr double kGoalRatio = 2.0;

struct Frame
{
    GfxDeviceNull device;
    std::vector<LineRenderer*> lines;
    RenderNodeQueue queue{kMemTempAlloc};
    LineViewContext view;
    // The plain loop's buffer and its one draw.
    std::vector<uint8_t> plain = std::vector<uint8_t>(size_t{kLines} * kVerticesPerLine * kLineVertexStride);
    GfxBuffer* plainBuffer = nullptr;
    // The subject's bytes of its last frame, copied before the frame's end.
    std::vector<uint8_t> lastSubject;

    Frame()
    {
        SetGfxDevice(&device);
        view.worldToView.SetIdentity();
        for (int i = 0; i < kLines; ++i)
        {
            LineRenderer* line = Object::Produce<LineRenderer>();
            line->Reset();
            line->SetPositionsCount(kPositions);
            for (int k = 0; k < kPositions; ++k)
                line->SetPosition(k, Vector3f(0.25f * k, 0.01f * i + 0.1f * std::sin(0.5f * k + i), 10.0f));
            line->SetWidthMultiplier(0.05f);
            lines.push_back(line);
        }
        GfxBufferDesc desc;
        desc.size = static_cast<uint32_t>(plain.size());
        desc.target = kGfxBufferTargetVertex;
        desc.mode = kGfxBufferModeDynamic;
        plainBuffer = device.CreateBuffer(desc);
    }

    void RunLines(bool keepBytes)
    {
        LineRenderer::PrepareForRendering(lines.data(), lines.size(), view);
        queue.Clear(true);
        queue.GetNodeArray().resize(kLines);
        uint32_t nodes = 0;
        for (LineRenderer* line : lines)
        {
            RenderNodeRequest request;
            request.outputIndex = nodes;
            if (line->AddAsRenderNode(queue, request) >= 0)
                ++nodes;
        }
        for (uint32_t i = 0; i < nodes; ++i)
            DrawRenderNodeMaterials(device, queue, i, 0);
        if (keepBytes)
        {
            const StripGeometrySlot& slot = lines.front()->GetStripGeometry();
            const auto* bytes = static_cast<const uint8_t*>(slot.vertexBuffer.mapped);
            lastSubject.assign(bytes, bytes + plain.size());
        }
        GetGeometryJobTasks().KickPendingJobs(device);
        EndDynamicGeometryFrame(device);
    }

    void RunPlain()
    {
        for (int i = 0; i < kLines; ++i)
            lines[i]->BuildStripNow(plain.data() + size_t{static_cast<size_t>(i)} * kVerticesPerLine * kLineVertexStride, view);
        device.SetBufferData(plainBuffer, plain.data(), plain.size());
        DrawBuffersRange range;
        range.topology = GfxPrimitiveType::TriangleStrip;
        range.vertexCount = kLines * kVerticesPerLine;
        GfxBuffer* streams[1] = {plainBuffer};
        const uint32_t strides[1] = {kLineVertexStride};
        device.DrawBuffers(nullptr, GfxPrimitiveType::TriangleStrip, streams, strides, 1, &range, 1, nullptr);
        benchmark::DoNotOptimize(plain.data());
    }

    // Every line has its strip and the two sides wrote the same bytes.
    bool Agree()
    {
        RunLines(true);
        RunPlain();
        for (LineRenderer* line : lines)
            if (line->GetStripGeometry().vertexCount != kVerticesPerLine)
                return false;
        return lastSubject == plain;
    }
};

Frame& GetFrame()
{
    static Frame* frame = new Frame();
    return *frame;
}

int CheckGoals()
{
    Frame& frame = GetFrame();
    CheckResult(frame.Agree(), "the geometry jobs wrote other strips than the plain loop");
    const bool met = MeetsRatioGoals({{"line renderers: a frame of " + std::to_string(kLines) + " / the plain loop",
                                       kGoalRatio, [&] { frame.RunLines(false); }, [&] { frame.RunPlain(); }}},
                                     5, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace

void BM_LineRendererFrame(benchmark::State& state)
{
    Frame& frame = GetFrame();
    for (auto _ : state)
        frame.RunLines(false);
    CheckResult(frame.Agree(), "the geometry jobs wrote other strips than the plain loop");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LineRendererFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainStripLoopOneDraw(benchmark::State& state)
{
    Frame& frame = GetFrame();
    for (auto _ : state)
        frame.RunPlain();
    CheckResult(frame.Agree(), "the plain loop wrote other strips than the geometry jobs");
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PlainStripLoopOneDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace LineRendererFrameBench

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    if (GetJobQueue() == nullptr)
        CreateJobQueue("Job", "Worker", 7);
    bool checkGoals = false;
    for (int i = 1; i < argc; ++i)
        checkGoals = checkGoals || std::string(argv[i]) == "--check-goals";
    return checkGoals ? LineRendererFrameBench::CheckGoals() : RunInterleavedRepetitions(argc, argv, 5);
}
