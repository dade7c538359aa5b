// Writing 2,000 copies of a 24-vertex cube (position, normal, colour, UV: 36 bytes a vertex, and the
// cube's 36 indices offset per copy) through the engine's mesh particle writer on its vertex path,
// against a plain loop over the same particle arrays that builds each copy's matrices as it goes (the
// rotation from the three angles by the standard sine and cosine, the size, the emitter's scale, the
// particle-to-world move, the normals' inverse transpose) and writes a buffer of the same layout. Both
// must agree within 1e-4 before any timing. Goal: the writer at most 1.3x of the loop.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshWriters.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleMeshTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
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

// The loop's inputs: the particles' own arrays, the colours the writer reads, the emitter's scale and
// particle-to-world matrix (column-major), as the writer finds them in the job.
struct PlainInputs
{
    const float* position[3];
    const float* rotation[3];
    const float* size;
    const float* age;
    const ColorRGBA32* colors;
    float scale[3];
    float toWorld[16];
};

struct Scene
{
    ParticleSystemParticles particles{kMemTempAlloc};
    std::unique_ptr<ParticleJobScratch> scratch;
    ParticleMeshTestSupport::TestMesh cube;
    ParticleMeshTestSupport::MeshSource source;
    ParticleGeometryJobData job;
    ParticleMeshWriter writer = nullptr;
    PlainInputs plain;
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

    PlainInputs& plain = scene.plain;
    for (int a = 0; a < 3; ++a)
    {
        plain.position[a] = p.position[a].data();
        plain.rotation[a] = p.rotation[a].data();
        plain.scale[a] = job.params.emitterScale[a];
    }
    plain.size = p.startSize[0].data();
    plain.age = p.age.data();
    plain.colors = scene.scratch->colors;
    for (int k = 0; k < 16; ++k)
        plain.toWorld[k] = job.params.particleToWorld[k];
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
    const PlainInputs& in = scene.plain;
    const float* m = in.toWorld;
    for (size_t i = 0; i < kParticles; ++i)
    {
        // R = Ry Rx Rz (z first, then x, then y); rotation[0] is about z, [1] about x, [2] about y.
        const float cz = std::cos(in.rotation[0][i]), sz = std::sin(in.rotation[0][i]);
        const float cx = std::cos(in.rotation[1][i]), sx = std::sin(in.rotation[1][i]);
        const float cy = std::cos(in.rotation[2][i]), sy = std::sin(in.rotation[2][i]);
        const Vector3f r[3] = {Vector3f(cy * cz + sy * sx * sz, cx * sz, -sy * cz + cy * sx * sz),
                               Vector3f(-cy * sz + sy * sx * cz, cx * cz, sy * sz + cy * sx * cz),
                               Vector3f(sy * cx, -sx, cy * cx)};
        // An expired particle's copy collapses to its centre.
        const float size = in.age[i] < 100.0f ? in.size[i] : 0.0f;
        Vector3f linear[3];
        for (int k = 0; k < 3; ++k)
            linear[k] = Vector3f(r[k].x * in.scale[0], r[k].y * in.scale[1], r[k].z * in.scale[2]) * size;
        const float px = in.position[0][i], py = in.position[1][i], pz = in.position[2][i];
        const Vector3f translation(m[0] * px + m[4] * py + m[8] * pz + m[12], m[1] * px + m[5] * py + m[9] * pz + m[13],
                                   m[2] * px + m[6] * py + m[10] * pz + m[14]);
        // The normals' matrix: the inverse transpose of L, its columns the cross products of L's over the
        // determinant (the scale it leaves does not change a normalised direction).
        const Vector3f n0 = Cross(linear[1], linear[2]), n1 = Cross(linear[2], linear[0]), n2 = Cross(linear[0], linear[1]);
        const float determinant = Dot(linear[0], n0);
        const float inverse = std::fabs(determinant) > 1e-30f ? 1.0f / determinant : 0.0f;
        const Vector3f normalColumns[3] = {n0 * inverse, n1 * inverse, n2 * inverse};
        uint8_t particleColor[4];
        std::memcpy(particleColor, &in.colors[i], 4);
        for (size_t v = 0; v < kCubeVertices; ++v)
        {
            const Vector3f& p = mesh.positions[v];
            const Vector3f position = linear[0] * p.x + linear[1] * p.y + linear[2] * p.z + translation;
            const Vector3f& a = mesh.normals[v];
            const Vector3f n = normalColumns[0] * a.x + normalColumns[1] * a.y + normalColumns[2] * a.z;
            const float length2 = SqrMagnitude(n);
            const Vector3f normal = length2 > 1e-30f ? n * (1.0f / std::sqrt(length2)) : Vector3f(0, 0, 0);
            // The mesh has no colours of its own: white, times the particle's.
            uint8_t color[4];
            for (int c = 0; c < 4; ++c)
                color[c] = static_cast<uint8_t>((256u * particleColor[c]) >> 8);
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
