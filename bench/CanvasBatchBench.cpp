// One overlay canvas of 1,000 quad images (two materials, four textures, rows that half overlap) whose
// colours change every frame, rebuilt through the canvas batch build on the null device with 7 job
// workers (instructions, sort on the overlap grid, batches with their sheets, geometry fill), against a
// plain loop in the same binary that sorts the same quads by material and texture with std::sort and
// writes them into one vertex and index array with the same colour products. Goal: the build at most 3
// times the plain loop, and under 1 ms a rebuild. Also reported: 10,000 quads, each with 1 and 7 workers.
// Runs its repetitions interleaved at random (5 by default), medians reported; `--check-goals` times
// the two by turns and exits 1 when the goal is missed. Both sides' vertex counts are checked once
// outside the timing.
#include "Modules/UI/CanvasBatchBuild.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "bench/FrameBench.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

namespace CanvasBatchBench
{
namespace
{
constexpr double kGoalRatio = 3.0;
constexpr double kGoalMicroseconds = 1000.0;

struct PeerVertex
{
    float position[3];
    uint32_t colour;
    float uv[2];
};

struct Frame
{
    explicit Frame(uint32_t quads) : count(quads)
    {
        materials[0] = Object::Produce<Material>()->GetInstanceID();
        materials[1] = Object::Produce<Material>()->GetInstanceID();
        Mesh* mesh = Object::Produce<Mesh>();
        const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(0, 20, 0), Vector3f(20, 20, 0), Vector3f(20, 0, 0)};
        mesh->SetVertices(corners, 4);
        mesh->SetSubMeshCount(1);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(indices, 6, 0, MeshTopology::Triangles);
        quad = mesh->AcquireSharedMeshData();
        elements.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            CanvasElement& e = elements[i];
            e.SetMeshData(quad);
            e.subBatchCount = 1;
            e.materials[0] = materials[i % 2];
            e.subMeshes[0] = quad->m_SubMeshes[0];
            e.texture = static_cast<int32_t>(1 + (i / 2) % 4);
            // Rows of 40 quads 10 apart (each 20 wide): every quad half overlaps its neighbours.
            const float x = float(i % 40) * 10.0f, y = float(i / 40) * 10.0f;
            const float packed[8] = {x, y, -(x + 20), -(y + 20), x + 20, y + 20, -x, -y};
            memcpy(e.packedRect, packed, sizeof(packed));
            e.canvasBounds.m_Min = Vector3f(x, y, 0);
            e.canvasBounds.m_Max = Vector3f(x + 20, y + 20, 0);
            e.transform.Get(0, 3) = x;
            e.transform.Get(1, 3) = y;
        }
        peerVertices.resize(size_t(count) * 4);
        peerIndices.resize(size_t(count) * 6);
        order.resize(count);
    }

    void ChangeColours()
    {
        ++frame;
        for (uint32_t i = 0; i < count; ++i)
            elements[i].colour[0] = float((frame + i) % 8) / 8.0f;
    }

    void RunBuild()
    {
        WaitForBatchBuild(batchData);
        ChangeColours();
        ScheduleBatchBuild(batchData, count, elements.data(), count * 4, count * 6, CanvasBatchSettings());
        WaitForBatchBuild(batchData);
    }

    void RunPeer()
    {
        ChangeColours();
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
                  [this](uint32_t a, uint32_t b)
                  {
                      const CanvasElement& x = elements[a];
                      const CanvasElement& y = elements[b];
                      if (x.materials[0] != y.materials[0])
                          return x.materials[0] < y.materials[0];
                      if (x.texture != y.texture)
                          return x.texture < y.texture;
                      return a < b;
                  });
        const VertexData& vertices = quad->m_VertexData;
        const uint8_t* positions = vertices.GetData() + vertices.GetChannelOffset(0);
        const uint32_t stride = vertices.GetChannelStride(0);
        uint32_t written = 0;
        for (uint32_t k = 0; k < count; ++k)
        {
            const CanvasElement& e = elements[order[k]];
            const Matrix4x4f& m = e.transform;
            float c[4];
            for (int j = 0; j < 4; ++j)
                c[j] = e.colour[j] * (j == 3 ? e.inheritedAlpha : 1.0f);
            uint32_t packed = 0;
            for (int j = 0; j < 4; ++j)
                packed |= (uint32_t(std::clamp(c[j], 0.0f, 1.0f) * 255.0f + 0.5f) & 0xFF) << (8 * j);
            for (uint32_t v = 0; v < 4; ++v)
            {
                float p[3];
                memcpy(p, positions + v * stride, sizeof(p));
                PeerVertex& out = peerVertices[written + v];
                for (int r = 0; r < 3; ++r)
                    out.position[r] = m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2] + m.Get(r, 3);
                out.colour = packed;
                out.uv[0] = out.uv[1] = 0.0f;
            }
            for (uint32_t j = 0; j < 6; ++j)
                peerIndices[size_t(k) * 6 + j] = static_cast<uint16_t>(quad->GetIndex(j) + written);
            written += 4;
        }
    }

    bool BuildWritten() const
    {
        uint32_t vertices = 0;
        for (int32_t i = 0; i < batchData.subBatchesUsed; ++i)
            vertices += batchData.subBatches[i].range.vertexCount;
        return vertices == count * 4 && batchData.geometry != nullptr;
    }

    uint32_t count;
    int32_t materials[2] = {};
    SharedMeshData* quad = nullptr;
    std::vector<CanvasElement> elements;
    CanvasBatchData batchData;
    std::vector<PeerVertex> peerVertices;
    std::vector<uint16_t> peerIndices;
    std::vector<uint32_t> order;
    uint32_t frame = 0;
};

GfxDeviceNull& Device()
{
    static GfxDeviceNull* device = new GfxDeviceNull();
    return *device;
}

Frame& FrameOf(uint32_t quads)
{
    static Frame* small = new Frame(1000);
    static Frame* large = new Frame(10000);
    return quads == 1000 ? *small : *large;
}

FrameSide BuildSide(uint32_t quads)
{
    Frame& frame = FrameOf(quads);
    return {[&frame] { frame.RunBuild(); }, [&frame] { return frame.BuildWritten(); },
            "the canvas build drew another number of vertices"};
}

FrameSide PeerSide(uint32_t quads)
{
    Frame& frame = FrameOf(quads);
    return {[&frame] { frame.RunPeer(); }, [&frame] { return frame.peerVertices.size() == frame.count * 4u; },
            "the plain loop wrote another number of vertices"};
}

int CheckGoals()
{
    const FrameSide subject = BuildSide(1000);
    const FrameSide peer = PeerSide(1000);
    subject.run();
    CheckResult(subject.agrees(), subject.wrongResult);
    peer.run();
    CheckResult(peer.agrees(), peer.wrongResult);
    return MeetsRatioGoals({{"canvas batch build: 1,000 quads / plain sort and fill", kGoalRatio, subject.run, peer.run,
                             nullptr, kGoalMicroseconds}},
                           20, kMinimumPairs)
               ? 0
               : kGoalMissedStatus;
}
} // namespace

// The main queue with the given worker count.
void UseWorkers(int workers)
{
    if (GetJobQueue() != nullptr && GetJobWorkerCount() == workers)
        return;
    if (GetJobQueue() != nullptr)
    {
        WaitForBatchBuild(FrameOf(1000).batchData);
        WaitForBatchBuild(FrameOf(10000).batchData);
        DestroyJobQueue();
    }
    CreateJobQueue("Job", "Worker", workers);
}

// Arguments: quads, job workers.
void BM_CanvasBatchBuild(benchmark::State& state)
{
    UseWorkers(static_cast<int>(state.range(1)));
    MeasureFrames(state, state.range(0), BuildSide(static_cast<uint32_t>(state.range(0))));
    UseWorkers(7);
}
BENCHMARK(BM_CanvasBatchBuild)
    ->Args({1000, 7})
    ->Args({1000, 1})
    ->Args({10000, 7})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_PlainSortAndFill(benchmark::State& state)
{
    MeasureFrames(state, state.range(0), PeerSide(static_cast<uint32_t>(state.range(0))));
}
BENCHMARK(BM_PlainSortAndFill)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace CanvasBatchBench

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    if (GetJobQueue() == nullptr)
        CreateJobQueue("Job", "Worker", 7);
    SetGfxDevice(&CanvasBatchBench::Device());
    bool goals = false;
    for (int i = 1; i < argc; ++i)
        goals = goals || std::string(argv[i]) == "--check-goals";
    return goals ? CanvasBatchBench::CheckGoals() : RunInterleavedRepetitions(argc, argv, 5);
}
