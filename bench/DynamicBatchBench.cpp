// A dynamic batch of 1,000 quads (4 vertices of position and texture coordinates, 6 indices each,
// each quad with its own world matrix) through BeginDynamicBatch, DynamicBatchMesh and
// EndDynamicBatch on the null device, against a plain loop that writes the same transformed vertices
// and rebased indices into one array. Goal: the device at most 1.3 times the plain loop.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 or more. The two
// outputs are compared once before timing, and each benchmark's last batch with the other side's after
// its timing; a difference fails the run.
#include "Runtime/GfxDevice/BatchGeometry.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kQuads = 1000;
constexpr uint32_t kStride = 20; // position, then two texture-coordinate floats
constexpr uint64_t kLayout = PackBatchSourceLayout(kStride, kStride, 8, 12);

struct Scene
{
    float vertices[4 * 5] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    std::vector<Matrix4x4f> matrices;

    Scene()
    {
        for (uint32_t q = 0; q < kQuads; ++q)
        {
            Matrix4x4f m;
            m.SetTranslate(Vector3f(static_cast<float>(q % 40), static_cast<float>(q / 40), 0.5f));
            m.Get(0, 0) = 1.0f + 0.001f * static_cast<float>(q);
            matrices.push_back(m);
        }
    }
};

void RunDeviceBatch(GfxDeviceNull& device, const Scene& scene)
{
    device.BeginDynamicBatch(0, 0, kStride, nullptr, kQuads * 4, kQuads * 6, GfxPrimitiveType::Triangles);
    for (uint32_t q = 0; q < kQuads; ++q)
        device.DynamicBatchMesh(scene.matrices[q], scene.vertices, 0, 4, scene.indices, 6, kLayout, 0);
    device.EndDynamicBatch(0);
}

// The peer: the same arithmetic as plain loops into one vertex and one index array.
void RunPlainLoop(const Scene& scene, std::vector<float>& vertices, std::vector<uint16_t>& indices)
{
    float* v = vertices.data();
    uint16_t* i = indices.data();
    for (uint32_t q = 0; q < kQuads; ++q)
    {
        const Matrix4x4f& m = scene.matrices[q];
        const uint16_t base = static_cast<uint16_t>(q * 4);
        for (int k = 0; k < 6; ++k)
            *i++ = static_cast<uint16_t>(scene.indices[k] + base);
        for (int k = 0; k < 4; ++k)
        {
            const float* in = scene.vertices + k * 5;
            v[0] = m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12];
            v[1] = m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13];
            v[2] = m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14];
            v[3] = in[3];
            v[4] = in[4];
            v += 5;
        }
    }
}

// Whether the device's last batch holds the plain loop's arrays, and its counters show every batch it drew
// whole.
bool SameBatch(GfxDeviceNull& device, uint64_t batches, const std::vector<float>& vertices,
               const std::vector<uint16_t>& indices)
{
    const NullDynamicVBO& vbo = *static_cast<NullDynamicVBO*>(device.GetDynamicVBO());
    const GfxDeviceStats& stats = device.GetStats();
    return vbo.GetLastChunk().vertexCount == kQuads * 4 && vbo.GetLastChunk().indexCount == kQuads * 6 &&
           memcmp(vbo.GetVertexBytes(), vertices.data(), vertices.size() * sizeof(float)) == 0 &&
           memcmp(vbo.GetIndices(), indices.data(), indices.size() * sizeof(uint16_t)) == 0 &&
           stats.batches == static_cast<uint32_t>(batches) &&
           stats.batchedDrawCalls == static_cast<uint32_t>(batches * kQuads) &&
           stats.primitives == static_cast<uint32_t>(batches * kQuads * 2);
}

void BM_DeviceDynamicBatch(benchmark::State& state)
{
    Scene scene;
    GfxDeviceNull device;
    for (auto _ : state)
    {
        RunDeviceBatch(device, scene);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    std::vector<float> vertices(kQuads * 4 * 5);
    std::vector<uint16_t> indices(kQuads * 6);
    RunPlainLoop(scene, vertices, indices);
    CheckResult(SameBatch(device, state.iterations(), vertices, indices),
                "the device's last batch differs from the plain loop's arrays, or a batch was not drawn whole");
}
BENCHMARK(BM_DeviceDynamicBatch);

void BM_PlainLoopBatch(benchmark::State& state)
{
    Scene scene;
    std::vector<float> vertices(kQuads * 4 * 5);
    std::vector<uint16_t> indices(kQuads * 6);
    for (auto _ : state)
    {
        RunPlainLoop(scene, vertices, indices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    GfxDeviceNull device;
    RunDeviceBatch(device, scene);
    CheckResult(SameBatch(device, 1, vertices, indices), "the plain loop's arrays differ from the device's batch");
}
BENCHMARK(BM_PlainLoopBatch);

bool OutputsMatch()
{
    Scene scene;
    GfxDeviceNull device;
    RunDeviceBatch(device, scene);
    std::vector<float> vertices(kQuads * 4 * 5);
    std::vector<uint16_t> indices(kQuads * 6);
    RunPlainLoop(scene, vertices, indices);
    return SameBatch(device, 1, vertices, indices);
}
} // namespace

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    CheckResult(OutputsMatch(), "the device's batch differs from the plain loop's arrays");
    return RunBenchmarksOrGoals(argc, argv, {{"BM_DeviceDynamicBatch", "BM_PlainLoopBatch", 1.3}});
}
