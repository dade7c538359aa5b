// The sample level's arrival effect, built by the data builder's own table on a zone of the game's scene:
// stepped through whole player-loop frames, its particle count stays within what the table's rate,
// burst and lifetimes allow (never above its cap), every particle stays in the region the cone, the
// speeds, the force and the lifetimes reach, shrinks, fades and falls by the force's share of every frame,
// and the particles are the same bits on every run and for one or seven job workers.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/ParticleSystem/ParticleRunReport.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tools/PlayerDataBuilder/ArrivalEffect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace GameTests
{
namespace
{
using ArrivalEffect::kSettings;

// Where the sample's level places its arrival zone's middle (the loader's root depth included).
constexpr Vector3f kZonePosition{21.0f, 3.0f, 3.0f};

struct CountBounds
{
    size_t low, high;
};

// Cycle starts (bursts) at whole cycles c with from <= c <= to.
int CycleStartsBetween(float from, float to)
{
    int starts = 0;
    for (float c = 0.0f; c <= to; c += kSettings.cycleSeconds)
        if (c >= from)
            ++starts;
    return starts;
}

// After t seconds of play in steps of dt: every particle born within the shortest lifetime lives, none
// born before the longest one does; a step's margin each way for where the frames cut the time.
CountBounds AliveBounds(float t, float dt)
{
    const float rate = kSettings.ratePerSecond;
    const float burst = static_cast<float>(kSettings.burstAtCycleStart);
    const float low = std::max(0.0f, rate * (std::min(t, kSettings.lifetime.min) - dt) - 1.0f) +
                      burst * static_cast<float>(CycleStartsBetween(t - kSettings.lifetime.min + dt, t - dt));
    const float high = rate * (std::min(t, kSettings.lifetime.max) + dt) + 1.0f +
                       burst * static_cast<float>(CycleStartsBetween(t - kSettings.lifetime.max - dt, t + dt));
    const float cap = static_cast<float>(kSettings.maxParticles);
    return {static_cast<size_t>(std::min(low, cap)), static_cast<size_t>(std::min(high, cap))};
}

// Each particle against the region and ranges the table allows, in world space around the zone: it
// rises from the cone at most as fast as its start speed, falls under the force, and moves away from the
// up axis through the middle no faster than its start speed's horizontal part (circling keeps the distance).
void ExpectParticlesWithinTheCone(::ParticleSystem& system)
{
    const ParticleSystemParticles& p = system.GetParticles();
    const float sinAngle = std::sin(kSettings.coneAngle * 3.14159265f / 180.0f);
    const float longest = kSettings.lifetime.max;
    const float reach = kSettings.speed.max * longest;
    const float drop = -0.5f * kSettings.forceY * longest * longest;
    constexpr float kSlack = 1e-3f;
    for (size_t i = 0; i < p.Count(); ++i)
    {
        const float dx = p.position[0][i] - kZonePosition.x;
        const float up = p.position[1][i] - kZonePosition.y;
        const float dz = p.position[2][i] - kZonePosition.z;
        const float across = std::sqrt(dx * dx + dz * dz);
        EXPECT_GE(up, -drop - kSlack) << "particle " << i;
        EXPECT_LE(up, reach + kSlack) << "particle " << i;
        EXPECT_LE(across, kSettings.coneRadius + kSettings.speed.max * sinAngle * longest + kSlack)
            << "particle " << i << " at height " << up;
        const float horizontal = std::sqrt(p.velocity[0][i] * p.velocity[0][i] + p.velocity[2][i] * p.velocity[2][i]);
        EXPECT_LE(horizontal, kSettings.speed.max * sinAngle + kSlack) << "particle " << i;
        EXPECT_LE(p.velocity[1][i], kSettings.speed.max + kSlack) << "particle " << i;
        const float lifetime = 1.0f / p.invStartLifetime[i];
        EXPECT_GE(lifetime, kSettings.lifetime.min - kSlack) << "particle " << i;
        EXPECT_LE(lifetime, kSettings.lifetime.max + kSlack) << "particle " << i;
        EXPECT_LE(p.age[i], 100.0f) << "particle " << i;
        EXPECT_GE(p.startSize[0][i], kSettings.size.min - kSlack) << "particle " << i;
        EXPECT_LE(p.startSize[0][i], kSettings.size.max + kSlack) << "particle " << i;
        EXPECT_LE(p.currentSize[0][i], p.startSize[0][i] + kSlack) << "particle " << i;
        EXPECT_GE(p.currentSize[0][i], kSettings.sizeAtEnd * p.startSize[0][i] - kSlack) << "particle " << i;
        EXPECT_GE(p.color[i].g, std::min(kSettings.firstGreen[1], kSettings.secondGreen[1])) << "particle " << i;
        EXPECT_LE(p.color[i].g, std::max(kSettings.firstGreen[1], kSettings.secondGreen[1])) << "particle " << i;
    }
}

// What one particle showed at the end of a frame, found again by its seed in the next.
struct Seen
{
    float size;
    uint8_t alpha;
    float velocityY;
};

std::map<uint32_t, Seen> Look(::ParticleSystem& system)
{
    const ParticleSystemParticles& p = system.GetParticles();
    std::vector<ColorRGBA32> colours(p.color.begin(), p.color.end());
    system.GetModules().colorModule.ApplyToColors(p, colours.data());
    std::map<uint32_t, Seen> seen;
    for (size_t i = 0; i < p.Count(); ++i)
        seen[p.randomSeed[i]] = Seen{p.currentSize[0][i], colours[i].a, p.velocity[1][i]};
    return seen;
}

class ArrivalEffectScene : public SimulationSceneFixture
{
protected:
    // The zone is made into a loaded scene, as the player's level makes it: the report counts only those.
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        ASSERT_NE(GetSceneManager(), nullptr);
        m_Scene = GetSceneManager()->CreateAndActivateEmptyScene();
    }

    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        GetSceneManager()->RemoveScene(m_Scene);
    }

    // Counts after 1, 60 and 300 frames of the effect on a zone, checked against the bounds, and the
    // hash of its particles at the end, on a job queue of that many workers.
    uint64_t Run(int workers)
    {
        EXPECT_EQ(GetJobQueue(), nullptr) << "the test sizes the job queue itself";
        CreateJobQueue("Job", "Worker", workers);
        Ref<QuarnEngine::GameObject> zone = Make("Arrival Zone");
        zone->get_transform()->set_position(QuarnEngine::Vector3{kZonePosition.x, kZonePosition.y, kZonePosition.z});
        ::GameObject& effect = ArrivalEffect::AddTo(*static_cast<::GameObject*>(zone->GetCachedPtr()));
        ::ParticleSystem& system = *effect.QueryComponent<::ParticleSystem>();
        EXPECT_TRUE(system.IsPlaying());
        int frames = 0;
        for (int checkpoint : {1, 60, 300})
        {
            for (; frames < checkpoint; ++frames)
                RunFrame();
            SCOPED_TRACE(std::to_string(frames) + " frames, " + std::to_string(workers) + " workers");
            system.SyncJobs(false);
            const CountBounds bounds = AliveBounds(static_cast<float>(frames) * kFixedStep, kFixedStep);
            EXPECT_GE(system.GetParticleCount(), bounds.low);
            EXPECT_LE(system.GetParticleCount(), bounds.high);
            ExpectParticlesWithinTheCone(system);
        }
        // Frame after frame each particle shrinks, fades and is pulled down by exactly the force's share
        // of the frame (the circling turns it about the up axis and leaves its y alone).
        std::map<uint32_t, Seen> before = Look(system);
        size_t followed = 0;
        for (int more = 0; more < 30; ++more, ++frames)
        {
            RunFrame();
            system.SyncJobs(false);
            const std::map<uint32_t, Seen> now = Look(system);
            for (const auto& [seed, seen] : now)
            {
                const auto earlier = before.find(seed);
                if (earlier == before.end())
                    continue;
                ++followed;
                EXPECT_LE(seen.size, earlier->second.size) << "seed " << seed;
                EXPECT_LE(seen.alpha, earlier->second.alpha) << "seed " << seed;
                EXPECT_NEAR(seen.velocityY, earlier->second.velocityY + kSettings.forceY * kFixedStep, 1e-4f)
                    << "seed " << seed;
            }
            before = now;
        }
        EXPECT_GT(followed, 1000u);
        const uint64_t hash = system.GetParticles().HashChannels();
        // The player's report over this scene: its one system, hashed as the system's own buffer.
        const ParticleRunReport report = MakeParticleRunReport();
        EXPECT_EQ(report.systems, 1u);
        EXPECT_EQ(report.playing, 1u);
        EXPECT_EQ(report.alive, system.GetParticleCount());
        EXPECT_EQ(report.hash, hash);
        QuarnEngine::Object::DestroyImmediate(zone);
        DestroyJobQueue();
        return hash;
    }

    QuarnScene* m_Scene = nullptr;
};

TEST_F(ArrivalEffectScene, KeepsItsCountAndRegionAndTheSameParticlesOnEveryRunAndWorkerCount)
{
    const uint64_t single = Run(1);
    EXPECT_EQ(Run(1), single);
    EXPECT_EQ(Run(7), single);
    EXPECT_NE(single, ParticleSystemParticles::kHashBasis);
}

TEST(ArrivalEffectBounds, TheCountBoundsFollowTheBurstRateAndLifetimes)
{
    // Just after the first burst: the burst, and at most a step's worth of the rate.
    EXPECT_EQ(AliveBounds(0.02f, 0.02f).low, 30u);
    EXPECT_LE(AliveBounds(0.02f, 0.02f).high, 32u);
    // Past every lifetime: the cap holds.
    EXPECT_LE(AliveBounds(6.0f, 0.02f).high, static_cast<size_t>(kSettings.maxParticles));
    EXPECT_GT(AliveBounds(6.0f, 0.02f).low, 0u);
}
} // namespace
} // namespace GameTests
