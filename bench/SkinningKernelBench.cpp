// The vector kernels of skinning and of the batch pre-transform against plain C++ loops doing the same
// arithmetic on the same data: 4-bone skinning of 65,536 vertices with normals and tangents
// (s_SkinVertices4Bones_Tangents_NEON), and the strided transform of 65,536 vertices with normals and two
// copied words (s_TransformVertices_Strided_XYZN_2_NEON). Goal: each kernel at most 0.7 times its loop.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 or more. Each side's
// output is compared with the other's before timing and after each side's timing; a difference fails
// the run.
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexKernels.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t kVertices = 65536;
constexpr uint32_t kBones = 64;
constexpr uint32_t kSkinFloats = 10;       // position, normal, tangent
constexpr uint32_t kStridedFloats = 6 + 2; // position, normal, two copied words
constexpr uint32_t kStride = (kStridedFloats + 2) * 4;

struct Data
{
    std::vector<Matrix4x4f> skin;
    std::vector<float> skinSource;
    std::vector<BoneWeights4> weights;
    std::vector<float> stridedSource;
    Matrix4x4f matrix;

    Data() : skin(kBones), skinSource(kVertices * kSkinFloats), weights(kVertices), stridedSource(kVertices * kStride / 4)
    {
        std::mt19937 engine(65536);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f);
        std::uniform_int_distribution<uint32_t> bone(0, kBones - 1);
        for (Matrix4x4f& m : skin)
            for (float& v : m.m_Data)
                v = value(engine);
        for (float& v : skinSource)
            v = value(engine);
        for (BoneWeights4& w : weights)
            for (int k = 0; k < 4; ++k)
            {
                w.weight[k] = 0.25f + 0.1f * value(engine);
                w.boneIndex[k] = bone(engine);
            }
        for (float& v : stridedSource)
            v = value(engine);
        for (float& v : matrix.m_Data)
            v = value(engine);
    }
};

const Data& GetData()
{
    static const Data data;
    return data;
}

void SkinKernel(const Data& d, float* out)
{
    s_SkinVertices4Bones_Tangents_NEON(d.skin.data(), d.skinSource.data(), d.skinSource.data() + d.skinSource.size(),
                                       d.weights.data(), out);
}

// The peer: the blend of the four matrices and the transform as plain loops, added in the same order.
void SkinLoop(const Data& d, float* out)
{
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        const BoneWeights4& w = d.weights[v];
        float m[16];
        for (int e = 0; e < 16; ++e)
            m[e] = d.skin[w.boneIndex[0]].m_Data[e] * w.weight[0] + d.skin[w.boneIndex[1]].m_Data[e] * w.weight[1] +
                   d.skin[w.boneIndex[2]].m_Data[e] * w.weight[2] + d.skin[w.boneIndex[3]].m_Data[e] * w.weight[3];
        const float* in = d.skinSource.data() + static_cast<size_t>(v) * kSkinFloats;
        float* o = out + static_cast<size_t>(v) * kSkinFloats;
        for (int r = 0; r < 3; ++r)
        {
            o[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
            o[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
            o[6 + r] = m[r] * in[6] + m[4 + r] * in[7] + m[8 + r] * in[8];
        }
        o[9] = in[9];
    }
}

void StridedKernel(const Data& d, float* out)
{
    const uint8_t* source = reinterpret_cast<const uint8_t*>(d.stridedSource.data());
    s_TransformVertices_Strided_XYZN_2_NEON(source, source + static_cast<size_t>(kVertices) * kStride, source + 24,
                                            &d.matrix, out, kStride);
}

void StridedLoop(const Data& d, float* out)
{
    const float* m = d.matrix.m_Data;
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        const float* in = d.stridedSource.data() + static_cast<size_t>(v) * (kStride / 4);
        float* o = out + static_cast<size_t>(v) * kStridedFloats;
        for (int r = 0; r < 3; ++r)
        {
            o[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
            o[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
        }
        std::memcpy(o + 6, in + 6, 8);
    }
}

bool Same(void (*a)(const Data&, float*), void (*b)(const Data&, float*), uint32_t floats)
{
    std::vector<float> x(static_cast<size_t>(kVertices) * floats), y(x.size());
    a(GetData(), x.data());
    b(GetData(), y.data());
    return std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0;
}

// Times Run; afterwards its last output is compared with Other's.
template <void (*Run)(const Data&, float*), void (*Other)(const Data&, float*), uint32_t Floats>
void BM_Run(benchmark::State& state)
{
    const Data& data = GetData();
    std::vector<float> out(static_cast<size_t>(kVertices) * Floats);
    for (auto _ : state)
    {
        Run(data, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    std::vector<float> other(out.size());
    Other(data, other.data());
    CheckResult(std::memcmp(out.data(), other.data(), out.size() * sizeof(float)) == 0,
                "the kernel's vertices differ from the loop's");
}
BENCHMARK_TEMPLATE(BM_Run, &SkinKernel, &SkinLoop, kSkinFloats)->Name("BM_Skin4BonesTangentsKernel");
BENCHMARK_TEMPLATE(BM_Run, &SkinLoop, &SkinKernel, kSkinFloats)->Name("BM_Skin4BonesTangentsLoop");
BENCHMARK_TEMPLATE(BM_Run, &StridedKernel, &StridedLoop, kStridedFloats)->Name("BM_StridedXYZN2Kernel");
BENCHMARK_TEMPLATE(BM_Run, &StridedLoop, &StridedKernel, kStridedFloats)->Name("BM_StridedXYZN2Loop");
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    CheckResult(Same(&SkinKernel, &SkinLoop, kSkinFloats), "the skinning kernel's vertices differ from the loop's");
    CheckResult(Same(&StridedKernel, &StridedLoop, kStridedFloats),
                "the strided kernel's vertices differ from the loop's");
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_Skin4BonesTangentsKernel", "BM_Skin4BonesTangentsLoop", 0.7},
                                 {"BM_StridedXYZN2Kernel", "BM_StridedXYZN2Loop", 0.7}});
}
