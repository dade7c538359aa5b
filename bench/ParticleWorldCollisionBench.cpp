// A particle system's world collision in 2D for one frame: one system of 10,000 particles at high
// quality among the 100 Box2D boxes of the 2D particle scene (bench/Physics2DParticleScene.h), its
// collision module's step (the segment blocks, the manager's query, the response and the events)
// against the direct Box2D loop over the same particle blocks. Goal: within 1.3x of the peer. Before
// each subject run the particles are put back where they fell from, so every run collides alike.
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when the goal is missed;
// both that and the benchmark run first check that both sides find the same colliding particles.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/Physics2DParticleScene.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <set>
#include <vector>

namespace ParticleWorldCollisionBench
{
using namespace Physics2DParticleScene;

struct Emitter
{
    ParticleSystem* system = nullptr;
    std::vector<float> deltaTimes;
    size_t hits = 0;
};

Emitter& GetEmitter()
{
    static Emitter* s_Emitter = nullptr;
    if (s_Emitter != nullptr)
        return *s_Emitter;
    GetScene();
    s_Emitter = new Emitter();
    const char* const components[] = {"Transform", "ParticleSystem", nullptr};
    GameObject& object = CreateGameObjectWithComponents("particles", true, 0, components);
    ParticleSystem& system = *object.QueryComponent<ParticleSystem>();
    system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    system.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    CollisionModule& collision = system.GetModules().collisionModule;
    collision.SetEnabled(true);
    collision.type = static_cast<int32_t>(ParticleCollisionType::World);
    collision.collisionMode = static_cast<int32_t>(ParticleCollisionMode::Collision2D);
    collision.maxCollisionShapes = kBoxes;
    collision.collisionMessages = true;
    ParticleSystemParticles& particles = system.GetParticles();
    particles.Reserve(RoundUpParticles(kParticles, ParticleSystemParticles::kCapacityGranule));
    particles.Resize(kParticles);
    for (size_t i = 0; i < static_cast<size_t>(kParticles); ++i)
    {
        particles.startSize[0][i] = kRadius * 2.0f;
        particles.age[i] = 10.0f;
        particles.invStartLifetime[i] = 1.0f;
        particles.randomSeed[i] = static_cast<uint32_t>(i);
    }
    s_Emitter->system = &system;
    s_Emitter->deltaTimes.assign(RoundUpParticles(kParticles, 4), kTimeStep);
    return *s_Emitter;
}

// The particles at the ends of the scene's segments, moving along them.
void PlaceParticles(const Scene& scene, ParticleSystemParticles& particles)
{
    for (size_t i = 0; i < static_cast<size_t>(kParticles); ++i)
    {
        const ParticleSegmentBlock& block = scene.blocks[i / 4];
        const int lane = static_cast<int>(i % 4);
        particles.position[0][i] = block.m_EndX[lane];
        particles.position[1][i] = block.m_EndY[lane];
        particles.position[2][i] = 0.0f;
        particles.velocity[0][i] = (block.m_EndX[lane] - block.m_StartX[lane]) / kTimeStep;
        particles.velocity[1][i] = (block.m_EndY[lane] - block.m_StartY[lane]) / kTimeStep;
        particles.velocity[2][i] = 0.0f;
        for (int c = 0; c < 3; ++c)
            particles.animatedVelocity[c][i] = 0.0f;
    }
}

void Subject(Scene& scene, Emitter& emitter)
{
    ParticleSystem& system = *emitter.system;
    ParticleSystemParticles& particles = system.GetParticles();
    PlaceParticles(scene, particles);
    ParticleSystemUpdateData data(&system, &system.GetSettings(), &system.GetState(), kTimeStep, 0);
    CollisionModule& collision = system.GetModules().collisionModule;
    collision.PreparePlanes(data);
    collision.Update(data, particles, 0, kParticles, emitter.deltaTimes.data());
    emitter.hits = particles.collisionEvents.size();
    particles.collisionEvents.clear();
}

bool SidesAgree(Scene& scene, Emitter& emitter)
{
    Subject(scene, emitter);
    Peer(scene);
    CheckResult(emitter.hits == scene.peerHits.size(), "the system's collisions differ from the peer's");
    CheckResult(emitter.hits > kParticles / 50, "too few particles collided to measure the collisions");
    return true;
}

void BM_ParticleSystemWorldCollision10000(benchmark::State& state)
{
    Scene& scene = GetScene();
    Emitter& emitter = GetEmitter();
    for (auto _ : state)
        Subject(scene, emitter);
    CheckResult(emitter.hits > 0, "no particle collided");
}
void BM_Box2DQueryAABBTimeOfImpactPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        Peer(scene);
    CheckResult(!scene.peerHits.empty(), "no particle collided");
}

BENCHMARK(BM_ParticleSystemWorldCollision10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DQueryAABBTimeOfImpactPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    Emitter& emitter = GetEmitter();
    const bool met = MeetsRatioGoals({{"one frame of 10,000 particles' world collisions / the peer", 1.3,
                                       [&] { Subject(scene, emitter); }, [&] { Peer(scene); }}},
                                     1, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ParticleWorldCollisionBench

int main(int argc, char** argv)
{
    using namespace ParticleWorldCollisionBench;
    PinToOneCore();
    if (!SidesAgree(Physics2DParticleScene::GetScene(), GetEmitter()))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
