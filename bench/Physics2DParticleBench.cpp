// Particles against the 2D world: 10,000 particles (2,500 blocks of four) falling 0.5 a step among 100
// static unit boxes (polygon colliders, a 10 x 10 grid 3 apart) through the manager's
// FindParticleCollisions, against a direct loop on the same world: for each particle b2World::QueryAABB
// over its swept box, then b2TimeOfImpact against every fixture reported whose own box the swept box
// meets, keeping the earliest. Goal: within 1.2x of the peer.
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when the goal is missed;
// both that and the benchmark run first check that both sides find the same colliding particles.
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/Physics2DParticleScene.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace Physics2DParticleBench
{
using namespace Physics2DParticleScene;

void Subject(Scene& scene)
{
    const float steps[4] = {kTimeStep, kTimeStep, kTimeStep, kTimeStep};
    scene.collisions.clear();
    GetPhysicsManager2D()->FindParticleCollisions(scene.scene->GetHandle(), steps, scene.blocks.data(),
                                                  scene.blocks.size(), kParticles, scene.settings, scene.collisions,
                                                  scene.forces);
    scene.subjectHits = scene.collisions.size();
}

bool SidesAgree(Scene& scene)
{
    Subject(scene);
    Peer(scene);
    std::vector<int32_t> subject;
    for (const ParticleCollisionRecord& record : scene.collisions)
        subject.push_back(record.m_ParticleIndex);
    CheckResult(subject == scene.peerHits, "the particle collisions found other particles than the peer");
    CheckResult(subject.size() > kParticles / 50, "too few particles collided to measure the collisions");
    return true;
}

template <class Work> void Run(benchmark::State& state, Work work)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        work(scene);
    CheckResult(scene.subjectHits > 0 || !scene.peerHits.empty(), "no particle collided");
}

void BM_FindParticleCollisions10000(benchmark::State& state)
{
    Run(state, &Subject);
}
void BM_Box2DQueryAABBTimeOfImpactPeer(benchmark::State& state)
{
    Run(state, &Peer);
}

BENCHMARK(BM_FindParticleCollisions10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DQueryAABBTimeOfImpactPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met = MeetsRatioGoals(
        {{"10,000 particle collisions / the peer", 1.2, [&] { Subject(scene); }, [&] { Peer(scene); }}}, 1,
        kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace Physics2DParticleBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (!Physics2DParticleBench::SidesAgree(Physics2DParticleBench::GetScene()))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return Physics2DParticleBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
