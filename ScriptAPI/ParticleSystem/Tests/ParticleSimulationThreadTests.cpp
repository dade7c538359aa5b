// The particle simulation on the job workers: the same particles on every run for fixed seeds,
// whatever the number of workers and of systems updated beside them, and the default gravity's
// warning logged once by many jobs at once.
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSimulationFixture.h"

#include <vector>

namespace ParticleSimulationThreadTests
{
using namespace ParticleSimulation;

class ParticleSimulationOnWorkers : public ParticleSimulationTest
{
protected:
    // A lively row: random speeds and lifetimes, gravity, a burst, world space for every other one.
    static SystemSettings Row(int index)
    {
        SystemSettings row;
        row.rate = 40.0f + static_cast<float>(index % 7);
        row.lifetime = 1.5f;
        row.gravityModifier = 0.5f;
        row.burstCount = 10;
        row.space = index % 2 == 0 ? ParticleSystemSimulationSpace::Local : ParticleSystemSimulationSpace::World;
        row.seed = 1000u + static_cast<uint32_t>(index);
        return row;
    }

    // The hashes of `systems` systems after 300 frames on `workers` workers.
    std::vector<uint64_t> Run(int workers, int systems)
    {
        CreateJobQueue("Job", "Worker", workers);
        std::vector<ParticleSystem*> made;
        for (int i = 0; i < systems; ++i)
        {
            ParticleSystem& system = MakeConfigured(Row(i));
            system.GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::TwoConstants, 4.0f);
            system.GetModules().initialModule.startSpeed.SetMinScalar(1.0f);
            system.GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::TwoConstants, 1.5f);
            system.GetModules().initialModule.startLifetime.SetMinScalar(0.5f);
            made.push_back(&system);
        }
        for (int frame = 0; frame < 300; ++frame)
        {
            // The world-space emitters move, so their particles trail behind them.
            for (size_t i = 1; i < made.size(); i += 2)
                made[i]->GetGameObject().QueryTransform()->SetPosition(
                    Vector3f(0.01f * static_cast<float>(frame), 0.0f, 0.0f));
            RunFrame();
        }
        std::vector<uint64_t> hashes;
        for (ParticleSystem* system : made)
            hashes.push_back(Hash(*system));
        DestroyMade();
        DestroyJobQueue();
        return hashes;
    }
};

TEST_F(ParticleSimulationOnWorkers, FixedSeedsGiveTheSameParticlesOnEveryRunWorkerCountAndCrowd)
{
    InitialModule::ResetDefaultGravityWarning();
    LogCapture log;
    const std::vector<uint64_t> single = Run(1, 1);
    EXPECT_EQ(Run(1, 1), single);
    EXPECT_EQ(Run(7, 1), single);
    const std::vector<uint64_t> crowd = Run(7, 50);
    ASSERT_EQ(crowd.size(), 50u);
    EXPECT_EQ(crowd[0], single[0]);
    EXPECT_EQ(Run(1, 50), crowd);
    EXPECT_NE(crowd[0], crowd[2]); // different seeds, different particles

    // Every run's systems asked for the default gravity from many jobs: one warning in all.
    int warnings = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        if (entry.message.find("gravityModifier") != core::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
}
} // namespace ParticleSimulationThreadTests
