// The particle simulation on the job workers: the same particles on every run for fixed seeds,
// whatever the number of workers and of systems updated beside them, also where several parents
// emit into one sub-emitter, and the default gravity's warning logged once by many jobs at once.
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

    // Parents emitting into one shared child: two roots, two siblings below one root (the child under
    // the first), and a child that a deeper parent takes over from a shallower one. Each parent's birth
    // emission feeds the child, whose buffer is small enough to fill, so the order of the parents'
    // emissions shows in the particles it keeps.
    enum class Shape
    {
        TwoRoots,              // one -> child, two -> child
        SiblingsOfOneRoot,     // root -> one -> child, root -> two -> child
        DeeperParentTakesOver, // root -> one -> child, root -> two -> three -> child
    };

    static SystemSettings Emitter(uint32_t seed, float rate)
    {
        SystemSettings row;
        row.rate = rate;
        row.lifetime = 0.6f;
        row.speed = 3.0f;
        row.seed = seed;
        return row;
    }

    // The hash of every system's particles after 60 frames on `workers` workers.
    std::vector<uint64_t> RunShared(Shape shape, int workers)
    {
        CreateJobQueue("Job", "Worker", workers);
        // Systems of their own first in the live list: the main thread's syncs help with their jobs
        // while the workers run the parents'.
        for (int i = 0; i < 20; ++i)
            MakeConfigured(Emitter(100u + static_cast<uint32_t>(i), 2000.0f));
        // Busy parents beside a quiet one, so the parents' jobs overlap where nothing orders them.
        ParticleSystem& one = MakeConfigured(Emitter(11u, 2000.0f));
        ParticleSystem& two = MakeConfigured(Emitter(22u, 5.0f));
        SystemSettings childRow = Emitter(33u, 30.0f);
        childRow.maxParticles = 150;
        ParticleSystem& child = MakeConfigured(childRow);
        std::vector<ParticleSystem*> made{&one, &two, &child};
        // Random start speeds, so each parent particle hands its child a different velocity.
        for (ParticleSystem* system : made)
        {
            system->GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::TwoConstants, 4.0f);
            system->GetModules().initialModule.startSpeed.SetMinScalar(1.0f);
        }
        AddSubEmitter(one, child);
        if (shape == Shape::TwoRoots)
        {
            AddSubEmitter(two, child);
        }
        else
        {
            ParticleSystem& root = MakeConfigured(Emitter(44u, 20.0f));
            made.push_back(&root);
            AddSubEmitter(root, one);
            AddSubEmitter(root, two);
            if (shape == Shape::SiblingsOfOneRoot)
            {
                AddSubEmitter(two, child);
            }
            else
            {
                ParticleSystem& three = MakeConfigured(Emitter(55u, 2000.0f));
                made.push_back(&three);
                AddSubEmitter(two, three);
                AddSubEmitter(three, child);
            }
        }
        for (int frame = 0; frame < 60; ++frame)
            RunFrame();
        std::vector<uint64_t> hashes;
        for (ParticleSystem* system : made)
            hashes.push_back(Hash(*system));
        EXPECT_GT(child.GetParticles().Count(), 0u);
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

TEST_F(ParticleSimulationOnWorkers, AChildOfSeveralParentsGetsTheSameParticlesOnEveryRunAndWorkerCount)
{
    struct Case
    {
        const char* name;
        Shape shape;
    };
    const Case cases[] = {{"two roots", Shape::TwoRoots},
                          {"siblings of one root", Shape::SiblingsOfOneRoot},
                          {"a deeper parent takes over", Shape::DeeperParentTakesOver}};
    LogCapture log; // two roots naming one child is reported every frame (the frame tests check it)
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint64_t> single = RunShared(c.shape, 1);
        EXPECT_EQ(RunShared(c.shape, 7), single);
        EXPECT_EQ(RunShared(c.shape, 7), single);
        EXPECT_EQ(RunShared(c.shape, 1), single);
    }
}
} // namespace ParticleSimulationThreadTests
