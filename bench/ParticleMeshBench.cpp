// Writing 2,000 copies of a 24-vertex cube (position, normal, colour, UV: 36 bytes a vertex, and the
// cube's 36 indices offset per copy) through the engine's mesh particle writer on its vertex path,
// against a plain loop transforming the same vertices by the same per-particle matrices (computed
// before timing) into a buffer of the same layout. Both must agree within 1e-4 before any timing.
// Goal: the writer at most 1.3x of the loop.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshWriters.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleMeshTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace ParticleMeshBenchImpl
{
constexpr size_t kParticles = 2000;
constexpr size_t kVertexBytes = 36;
constexpr size_t kCubeVertices = 24;
constexpr size_t kCubeIndices = 36;
constexpr uint8_t kStreams[] = {0, 1, 3, 4, kParticleStreamEnd};

// What the loop applies to each copy: L and T for positions, the inverse transpose of L for normals.
struct PlainCopy
{
    Vector3f linear[3];
    Vector3f translation;
    Matrix3x3f normalMatrix;
    ColorRGBA32 color;
};

struct Scene
{
    ParticleSystemParticles particles{kMemTempAlloc};
    std::unique_ptr<ParticleJobScratch> scratch;
    ParticleMeshTestSupport::TestMesh cube;
    ParticleMeshTestSupport::MeshSource source;
    ParticleGeometryJobData job;
    ParticleMeshWriter writer = nullptr;
    std::vector<PlainCopy> plain;
    std::vector<uint8_t> engineVertices, plainVertices;
    std::vector<uint16_t> engineIndices, plainIndices;
};
Scene* s_Scene = nullptr;

void BuildScene(Scene& scene)
{
    std::mt19937 random(303);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    ParticleSystemParticles& p = scene.particles;
    p.Reserve(RoundUpParticles(kParticles, ParticleSystemParticles::kCapacityGranule));
    p.Resize(kParticles);
    p.EnableRotation3D();
    scene.scratch = std::make_unique<ParticleJobScratch>(kParticles, false, false);
    for (size_t i = 0; i < kParticles; ++i)
    {
        for (int a = 0; a < 3; ++a)
        {
            p.position[a][i] = 5.0f * unit(random);
            p.velocity[a][i] = 0.0f;
            p.animatedVelocity[a][i] = 0.0f;
            p.rotation[a][i] = 3.0f * unit(random);
        }
        p.startSize[0][i] = 0.5f + 0.25f * unit(random);
        p.age[i] = 50.0f;
        p.randomSeed[i] = static_cast<uint32_t>(random());
        scene.scratch->colors[i] = ColorRGBA32(static_cast<uint8_t>(random()), 200, 128, 255);
    }
    scene.source = ParticleMeshTestSupport::CubeSource();
    ParticleMeshTestSupport::BuildMesh(scene.cube, scene.source);
    ParticleGeometryJobData& job = scene.job;
    std::memcpy(job.settings.streams, kStreams, sizeof(kStreams));
    job.settings.meshUVSets = 1;
    job.settings.alignment = ParticleRenderAlignment::World;
    job.meshTable.meshCount = 1;
    job.meshTable.meshes[0] = scene.cube.Entry();
    job.meshTable.vertexTotal = static_cast<uint32_t>(kParticles * kCubeVertices);
    job.meshTable.indexTotal = static_cast<uint32_t>(kParticles * kCubeIndices);
    scene.writer = GetParticleMeshWriter(job);
    CheckResult(scene.writer == &WriteParticleMeshes<ParticleMeshChoice::SingleMesh, ParticleMeshAlignment::AlignWorld>,
                "the writer chosen is not the world-aligned single-mesh one");

    // World alignment rotates each copy from the world axes, as the writer's own call does.
    MeshTransformCall call;
    call.sizes = p.startSize;
    call.basis[0] = Vector3f(1.0f, 0.0f, 0.0f);
    call.basis[1] = Vector3f(0.0f, 1.0f, 0.0f);
    call.basis[2] = Vector3f(0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i < kParticles; ++i)
    {
        const MeshParticleTransform t = ComputeMeshParticleTransform(i, call, p);
        PlainCopy copy;
        Matrix3x3f n;
        for (int c = 0; c < 3; ++c)
        {
            copy.linear[c] = t.linear[c];
            n.SetColumn(c, t.linear[c]);
        }
        n.InvertTranspose();
        copy.translation = t.translation;
        copy.normalMatrix = n;
        copy.color = scene.scratch->colors[i];
        scene.plain.push_back(copy);
    }
    scene.engineVertices.assign(kParticles * kCubeVertices * kVertexBytes, 0);
    scene.plainVertices.assign(kParticles * kCubeVertices * kVertexBytes, 0);
    scene.engineIndices.assign(kParticles * kCubeIndices, 0);
    scene.plainIndices.assign(kParticles * kCubeIndices, 0);
}

uint32_t EngineWrite(Scene& scene)
{
    return scene.writer(scene.job.meshTable, scene.job, scene.particles, *scene.scratch, scene.engineVertices.data(),
                        reinterpret_cast<uint8_t*>(scene.engineIndices.data()));
}

void PlainWrite(Scene& scene)
{
    uint8_t* cursor = scene.plainVertices.data();
    uint16_t* indices = scene.plainIndices.data();
    const ParticleMeshTestSupport::MeshSource& mesh = scene.source;
    for (size_t i = 0; i < kParticles; ++i)
    {
        const PlainCopy& copy = scene.plain[i];
        for (size_t v = 0; v < kCubeVertices; ++v)
        {
            const Vector3f& p = mesh.positions[v];
            const Vector3f position = copy.linear[0] * p.x + copy.linear[1] * p.y + copy.linear[2] * p.z + copy.translation;
            const Vector3f n = copy.normalMatrix.MultiplyVector3(mesh.normals[v]);
            const float length2 = SqrMagnitude(n);
            const Vector3f normal = length2 > 1e-30f ? n * (1.0f / std::sqrt(length2)) : Vector3f(0, 0, 0);
            uint8_t color[4];
            std::memcpy(color, &copy.color, 4);
            for (uint8_t& c : color)
                c = static_cast<uint8_t>((256u * c) >> 8);
            std::memcpy(cursor, &position, 12);
            std::memcpy(cursor + 12, &normal, 12);
            std::memcpy(cursor + 24, color, 4);
            std::memcpy(cursor + 28, &mesh.uv0[v], 8);
            cursor += kVertexBytes;
        }
        const auto base = static_cast<uint16_t>(i * kCubeVertices);
        for (size_t k = 0; k < kCubeIndices; ++k)
            *indices++ = static_cast<uint16_t>(mesh.indices[k] + base);
    }
}

// The two writes agree: positions and normals within 1e-4, colours, UVs and indices exactly.
bool SameOutput(const Scene& scene)
{
    for (size_t v = 0; v < kParticles * kCubeVertices; ++v)
    {
        const uint8_t* a = scene.engineVertices.data() + v * kVertexBytes;
        const uint8_t* b = scene.plainVertices.data() + v * kVertexBytes;
        float fa[6], fb[6];
        std::memcpy(fa, a, 24);
        std::memcpy(fb, b, 24);
        for (int c = 0; c < 6; ++c)
            if (std::fabs(fa[c] - fb[c]) > 1e-4f)
                return false;
        if (std::memcmp(a + 24, b + 24, 12) != 0)
            return false;
    }
    return scene.engineIndices == scene.plainIndices;
}
} // namespace ParticleMeshBenchImpl

using namespace ParticleMeshBenchImpl;

static void BM_EngineMeshWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(EngineWrite(*s_Scene));
        benchmark::DoNotOptimize(s_Scene->engineVertices.data());
    }
    CheckResult(SameOutput(*s_Scene), "the writer's vertices changed while it was timed");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

static void BM_PlainMeshWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainWrite(*s_Scene);
        benchmark::DoNotOptimize(s_Scene->plainVertices.data());
    }
    CheckResult(SameOutput(*s_Scene), "the loop's vertices changed while it was timed");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

BENCHMARK(BM_EngineMeshWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainMeshWrite)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    CheckResult(RunStartup(StartupStage::ObjectModel, StartupOptions()), "the engine did not start");
    GetGraphicsCaps().m_Has32BitIndexBuffer = false;
    Scene scene;
    s_Scene = &scene;
    BuildScene(scene);
    CheckResult(EngineWrite(scene) == kParticles, "the writer left copies out");
    PlainWrite(scene);
    CheckResult(SameOutput(scene), "the writer and the plain loop wrote different vertices");
    const int result = RunBenchmarksOrGoals(argc, argv, {{"BM_EngineMeshWrite", "BM_PlainMeshWrite", 1.3}}, 5);
    s_Scene = nullptr;
    return result;
}
