// Writing 10,000 view-aligned billboards with 3D rotation in the default vertex layout (position,
// normal, colour, UV: 36 bytes a vertex) through the engine's quad writer, against a plain scalar loop
// writing the same vertices from the same particle arrays one particle at a time (the quad writer
// tests' reference). Both must agree within 1e-4 before any timing. Goal: the writer at most 0.6x
// of the loop.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadGroup.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadWriters.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/Tests/ParticleQuadReference.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace ParticleQuadBenchImpl
{
constexpr size_t kParticles = 10000;
// 12 bytes of position, 12 of normal, 4 of colour and 8 of UV, in that order; SameVertices relies
// on these offsets.
constexpr size_t kVertexBytes = 36;

struct Scene
{
    ParticleSystemParticles particles{kMemTempAlloc};
    std::unique_ptr<ParticleJobScratch> scratch;
    std::unique_ptr<ParticleSystemModules> modules;
    ParticleGeometryJobData job;
    ParticleQuadWriter writer = nullptr;
    std::vector<ParticleQuadReference::Particle> plain; // the loop's copy of each particle
    std::vector<uint8_t> engineVertices;
    std::vector<uint8_t> plainVertices;
};
Scene* s_Scene = nullptr;

// Draws each particle once and stores it in both forms, then sets up the camera, picks the writer
// and sizes the buffers. It appends to scene.plain, so it must be given a new scene.
void BuildScene(Scene& scene)
{
    std::mt19937 random(296);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    ParticleSystemParticles& p = scene.particles;
    p.Reserve(RoundUpParticles(kParticles, ParticleSystemParticles::kCapacityGranule));
    p.Resize(kParticles);
    // The loop below fills all three rotation channels, and the check on the chosen writer expects
    // Rotation3D.
    p.EnableRotation3D();
    scene.scratch = std::make_unique<ParticleJobScratch>(kParticles, false, false);
    for (size_t i = 0; i < kParticles; ++i)
    {
        ParticleQuadReference::Particle r;
        r.position = Vector3f(5.0f * unit(random), 5.0f * unit(random), 5.0f * unit(random));
        r.rotationX = 3.0f * unit(random), r.rotationY = 3.0f * unit(random), r.rotationZ = 3.0f * unit(random);
        // Sizes run from 0.25 to 0.75 and are equal in x and y, so the first size channel is
        // enough for the engine.
        r.sizeX = r.sizeY = 0.5f + 0.25f * unit(random);
        // Ages run from 10 to 90, below the 100 at which a particle is expired, so no quad
        // collapses.
        r.age = 50.0f + 40.0f * unit(random);
        for (int a = 0; a < 3; ++a)
        {
            p.position[a][i] = r.position[a];
            p.velocity[a][i] = 0.0f;
            p.animatedVelocity[a][i] = 0.0f;
        }
        // The engine's channels hold the angles in the order z, x, y, unlike the fields of the
        // plain record.
        p.rotation[0][i] = r.rotationZ, p.rotation[1][i] = r.rotationX, p.rotation[2][i] = r.rotationY;
        p.startSize[0][i] = r.sizeX;
        p.age[i] = r.age;
        p.invStartLifetime[i] = 0.1f;
        p.randomSeed[i] = static_cast<uint32_t>(random());
        p.color[i] = ColorRGBA32(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), 128, 255);
        // The writer is given the scratch colours while PlainWrite reads particles.color, so the
        // two must match.
        scene.scratch->colors[i] = p.color[i];
        scene.plain.push_back(r);
    }
    scene.modules = std::make_unique<ParticleSystemModules>(kMemTempAlloc);
    // A camera 20 units back along -z, looking at the particles; no size limits.
    ParticleRenderParams& params = scene.job.params;
    // These four values describe one camera and must change together. The depth row turns a
    // position into z - 20, so a particle at z = 5 gets -15, the same as its z after
    // worldToCamera.
    params.worldToCamera.SetTranslate(Vector3f(0.0f, 0.0f, -20.0f));
    params.cameraToWorld.SetTranslate(Vector3f(0.0f, 0.0f, 20.0f));
    params.cameraPosition = Vector3f(0.0f, 0.0f, 20.0f);
    params.depthRow = Vector4f(0.0f, 0.0f, 1.0f, -20.0f);
    params.maxOffset = -1.0f;
    // Comes after the camera and offset are set and before the writer is chosen, since the choice
    // and both writes read these parameters.
    CompleteQuadRenderParams(params, scene.job.settings);
    const ParticleQuadWriterChoice choice = ChooseParticleQuadWriter(scene.job, p);
    // PlainWrite has this same case fixed in its call to Corners, so another writer would be timed
    // against a loop doing different work.
    CheckResult(choice.kind == ParticleQuadKind::Axes && choice.rotation == ParticleRotationKind::Rotation3D &&
                    choice.pivot == ParticlePivotKind::NoPivot,
                "the writer chosen is not the view-aligned 3D one");
    scene.writer = GetParticleQuadWriter(choice);
    // Rounded up to whole groups of four quads. 10,000 already divides by four, but 10,001
    // particles would get room for 10,004.
    scene.engineVertices.assign(RoundUpParticles(kParticles, 4) * 4 * kVertexBytes, 0);
    scene.plainVertices.assign(kParticles * 4 * kVertexBytes, 0);
}

void EngineWrite(Scene& scene)
{
    // Every call starts again at the front of the buffer and writes the same bytes, so the result
    // doesn't depend on how many times it ran.
    uint8_t* cursor = scene.engineVertices.data();
    scene.writer(cursor, scene.job, *scene.modules, scene.particles, *scene.scratch);
}

void PlainWrite(Scene& scene)
{
    // WriteDefaultVertices moves the cursor on to the next quad; the loop itself doesn't advance
    // it.
    uint8_t* cursor = scene.plainVertices.data();
    const ParticleTextureSheetView sheet;
    for (size_t i = 0; i < kParticles; ++i)
    {
        const ParticleQuadReference::Quad quad = ParticleQuadReference::Corners(
            ParticleQuadKind::Axes, true, scene.job.params, scene.job.settings, sheet, scene.plain[i]);
        ParticleQuadReference::WriteDefaultVertices(quad, scene.job.params.normalBlend, scene.particles.color[i], cursor);
    }
}

// The two writes agree: positions and normals within 1e-4, colours and UVs exactly.
bool SameVertices(const Scene& scene)
{
    // Covers the real particles' vertices, leaving out any rounding space at the end of the
    // engine's buffer.
    for (size_t v = 0; v < kParticles * 4; ++v)
    {
        const uint8_t* a = scene.engineVertices.data() + v * kVertexBytes;
        const uint8_t* b = scene.plainVertices.data() + v * kVertexBytes;
        float fa[6], fb[6];
        // The buffers are plain bytes, so the six floats are copied out before being compared.
        std::memcpy(fa, a, 24);
        std::memcpy(fb, b, 24);
        for (int c = 0; c < 6; ++c)
            if (std::fabs(fa[c] - fb[c]) > 1e-4f)
                return false;
        // Bytes 24 to 35 are the colour and the two UV floats. A difference in the last bit of a
        // UV is enough to fail.
        if (std::memcmp(a + 24, b + 24, 12) != 0)
            return false;
    }
    return true;
}
} // namespace ParticleQuadBenchImpl

using namespace ParticleQuadBenchImpl;

static void BM_EngineQuadWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        EngineWrite(*s_Scene);
        benchmark::DoNotOptimize(s_Scene->engineVertices.data());
    }
    // Works even when this benchmark runs alone, because main has already filled the other side's
    // buffer.
    CheckResult(SameVertices(*s_Scene), "the writer's vertices changed while it was timed");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

static void BM_PlainQuadWrite(benchmark::State& state)
{
    for (auto _ : state)
    {
        PlainWrite(*s_Scene);
        benchmark::DoNotOptimize(s_Scene->plainVertices.data());
    }
    CheckResult(SameVertices(*s_Scene), "the loop's vertices changed while it was timed");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

// These names carry no suffix and must match the strings in main's goal.
BENCHMARK(BM_EngineQuadWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuadWrite)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    CheckResult(RunStartup(StartupStage::ObjectModel, StartupOptions()), "the engine did not start");
    // Created after startup, since its members allocate through the engine's memory labels.
    Scene scene;
    s_Scene = &scene;
    BuildScene(scene);
    // Both buffers must be written before the comparison, and the checks after each timed loop
    // rely on them too.
    EngineWrite(scene);
    PlainWrite(scene);
    CheckResult(SameVertices(scene), "the writer and the plain loop wrote different vertices");
    const int result = RunBenchmarksOrGoals(argc, argv, {{"BM_EngineQuadWrite", "BM_PlainQuadWrite", 0.6}}, 5);
    // Cleared before the local scene it points to is destroyed.
    s_Scene = nullptr;
    return result;
}
