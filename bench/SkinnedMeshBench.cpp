// One frame's CPU skinning of 64 renderers of 4,096 vertices (4 bones per vertex, normals, tangents, 8
// active blend shapes of 512 sparse vertices each): the engine's skinning records (SkinJobData, blend
// shapes then bones through the vector kernel) deformed as jobs on a queue of one worker, the main thread
// sleeping on the fences, against a plain loop on the main thread doing the same deformation: the
// blend-shape additions and the four-bone blend and transform of each vertex in plain C++. Goal: at most 1.25 times
// the loop. Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 or more. Both
// sides' vertices are compared before timing and after each side's timing; a difference fails the run.
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr int32_t kRenderers = 64;
constexpr int32_t kVertices = 4096;
constexpr int32_t kBones = 32;
constexpr int32_t kFloats = 10; // position, normal, tangent
constexpr int32_t kShapes = 8;
constexpr int32_t kShapeVertices = 512;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Mesh
{
    std::vector<float> source;
    std::vector<BoneWeights4> weights;
    BlendShapeData shapes;
    std::vector<Matrix4x4f> skin;
    float shapeWeights[kShapes] = {};
};

struct Data
{
    std::vector<Mesh> meshes;
    Data() : meshes(kRenderers)
    {
        std::mt19937 engine(4096);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_int_distribution<uint32_t> bone(0, kBones - 1);
        for (Mesh& mesh : meshes)
        {
            mesh.source.resize(static_cast<size_t>(kVertices) * kFloats);
            for (float& v : mesh.source)
                v = value(engine);
            mesh.weights.resize(kVertices);
            for (BoneWeights4& w : mesh.weights)
                for (int32_t k = 0; k < 4; ++k)
                {
                    w.weight[k] = 0.25f + 0.1f * value(engine);
                    w.boneIndex[k] = bone(engine);
                }
            mesh.skin.resize(kBones);
            for (Matrix4x4f& m : mesh.skin)
                for (float& v : m.m_Data)
                    v = value(engine);
            for (int32_t s = 0; s < kShapes; ++s)
            {
                MeshBlendShapeChannel channel;
                channel.frameIndex = s;
                channel.frameCount = 1;
                mesh.shapes.channels.push_back(channel);
                mesh.shapes.fullWeights.push_back(100.0f);
                MeshBlendShape shape;
                shape.firstVertex = static_cast<uint32_t>(mesh.shapes.vertices.size());
                shape.vertexCount = kShapeVertices;
                shape.hasNormals = true;
                shape.hasTangents = true;
                mesh.shapes.shapes.push_back(shape);
                for (int32_t i = 0; i < kShapeVertices; ++i)
                {
                    BlendShapeVertex delta;
                    delta.vertex = Vector3f(value(engine), value(engine), value(engine));
                    delta.normal = Vector3f(value(engine), value(engine), value(engine));
                    delta.tangent = Vector3f(value(engine), value(engine), value(engine));
                    delta.index = static_cast<uint32_t>(i * (kVertices / kShapeVertices) + s);
                    mesh.shapes.vertices.push_back(delta);
                }
                mesh.shapeWeights[s] = 10.0f + 10.0f * s;
            }
        }
    }
};

const Data& GetData()
{
    static const Data data;
    return data;
}

using Outputs = std::vector<std::vector<float>>;

Outputs MakeOutputs()
{
    return Outputs(kRenderers, std::vector<float>(static_cast<size_t>(kVertices) * kFloats));
}

// The engine: one record a renderer, as a skinned renderer prepares it, deformed by a job each.
void EngineFrame(const Data& data, Outputs& out)
{
    JobFence fences[kRenderers];
    for (int32_t r = 0; r < kRenderers; ++r)
    {
        const Mesh& mesh = data.meshes[r];
        SkinJobData* job = SkinJobData::Allocate(kBones, kShapes);
        std::memcpy(job->skinMatrices, mesh.skin.data(), sizeof(Matrix4x4f) * kBones);
        std::memcpy(job->blendShapeWeights, mesh.shapeWeights, sizeof(mesh.shapeWeights));
        job->blendShapes = &mesh.shapes;
        job->weightClampMin = -kInfinity;
        job->weightClampMax = kInfinity;
        job->sourceVertices = mesh.source.data();
        job->destinationVertices = out[r].data();
        job->stride = kFloats * 4;
        job->boneInfluences = mesh.weights.data();
        job->bonesPerVertex = 4;
        job->vertexCount = kVertices;
        job->skinNormals = true;
        job->skinTangents = true;
        ScheduleJob(fences[r], static_cast<JobFunc*>(&SkinJobCallback), job);
    }
    for (JobFence& fence : fences)
        SyncFence(fence, kSyncFenceSleep);
}

// One vertex run deformed plainly: the four bones' matrices blended by their weights column by column,
// the position taken as a point and the normal and tangent as directions, the tangent's sign copied; the
// products summed in the order any 4x4 transform sums them.
void PlainSkin(const Matrix4x4f* skin, const float* source, const BoneWeights4* weights, int32_t count, float* destination)
{
    for (int32_t v = 0; v < count; ++v, source += kFloats, destination += kFloats)
    {
        const BoneWeights4& w = weights[v];
        const float* m0 = skin[w.boneIndex[0]].m_Data;
        const float* m1 = skin[w.boneIndex[1]].m_Data;
        const float* m2 = skin[w.boneIndex[2]].m_Data;
        const float* m3 = skin[w.boneIndex[3]].m_Data;
        float m[16];
        for (int32_t e = 0; e < 16; ++e)
            m[e] = m0[e] * w.weight[0] + m1[e] * w.weight[1] + m2[e] * w.weight[2] + m3[e] * w.weight[3];
        float point[4], normal[4], tangent[4];
        for (int32_t i = 0; i < 4; ++i)
        {
            point[i] = m[i] * source[0] + m[4 + i] * source[1] + m[8 + i] * source[2] + m[12 + i];
            normal[i] = m[i] * source[3] + m[4 + i] * source[4] + m[8 + i] * source[5];
            tangent[i] = m[i] * source[6] + m[4 + i] * source[7] + m[8 + i] * source[8];
        }
        std::memcpy(destination, point, 12);
        std::memcpy(destination + 3, normal, 12);
        std::memcpy(destination + 6, tangent, 12);
        destination[9] = source[9];
    }
}

// The peer: the same deltas added in the same order into a copy, then the plain deformation, on this
// thread.
void LoopFrame(const Data& data, Outputs& out)
{
    std::vector<float> blended(static_cast<size_t>(kVertices) * kFloats);
    for (int32_t r = 0; r < kRenderers; ++r)
    {
        const Mesh& mesh = data.meshes[r];
        std::memcpy(blended.data(), mesh.source.data(), blended.size() * sizeof(float));
        for (int32_t s = 0; s < kShapes; ++s)
        {
            const float w = mesh.shapeWeights[s] / mesh.shapes.fullWeights[s];
            const MeshBlendShape& shape = mesh.shapes.shapes[s];
            for (uint32_t i = shape.firstVertex; i < shape.firstVertex + shape.vertexCount; ++i)
            {
                const BlendShapeVertex& d = mesh.shapes.vertices[i];
                float* v = blended.data() + static_cast<size_t>(d.index) * kFloats;
                v[0] += d.vertex.x * w;
                v[1] += d.vertex.y * w;
                v[2] += d.vertex.z * w;
                v[3] += d.normal.x * w;
                v[4] += d.normal.y * w;
                v[5] += d.normal.z * w;
                v[6] += d.tangent.x * w;
                v[7] += d.tangent.y * w;
                v[8] += d.tangent.z * w;
            }
        }
        PlainSkin(mesh.skin.data(), blended.data(), mesh.weights.data(), kVertices, out[r].data());
    }
}

bool Same(const Outputs& a, const Outputs& b)
{
    for (int32_t r = 0; r < kRenderers; ++r)
        if (std::memcmp(a[r].data(), b[r].data(), a[r].size() * sizeof(float)) != 0)
            return false;
    return true;
}

template <void (*Run)(const Data&, Outputs&), void (*Other)(const Data&, Outputs&)> void BM_Frame(benchmark::State& state)
{
    const Data& data = GetData();
    Outputs out = MakeOutputs();
    for (auto _ : state)
    {
        Run(data, out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers * kVertices);
    Outputs other = MakeOutputs();
    Other(data, other);
    CheckResult(Same(out, other), "the engine's skinned vertices differ from the loop's");
}
BENCHMARK_TEMPLATE(BM_Frame, &EngineFrame, &LoopFrame)->Name("BM_SkinningRecordsOnOneWorker")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_TEMPLATE(BM_Frame, &LoopFrame, &EngineFrame)->Name("BM_SkinningPlainLoop")->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    CreateJobQueue("Job", "Worker", 1);
    Outputs engine = MakeOutputs();
    Outputs loop = MakeOutputs();
    EngineFrame(GetData(), engine);
    LoopFrame(GetData(), loop);
    CheckResult(Same(engine, loop), "the engine's skinned vertices differ from the loop's");
    const int status =
        RunBenchmarksOrGoals(argc, argv, {{"BM_SkinningRecordsOnOneWorker/real_time", "BM_SkinningPlainLoop/real_time", 1.25}});
    DestroyJobQueue();
    return status;
}
