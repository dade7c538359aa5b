// Script writes while a system's update job runs on a job worker: the job is held inside its update until
// another thread lets it go, and reads the settings the writes change once it goes on. Each script
// setter and operation finishes the job before it writes (the job has ended when the call returns, and a
// ThreadSanitizer build sees every read of the job ordered before the write). Animated writes through the
// particle systems' animation binding wait the same way.
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemScriptFixture.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace ParticleScriptWriteThreadTests
{
using ParticleSystemScriptTests::ParticleSystemScriptTest;
using ScriptParticles = QuarnEngine::ParticleSystem;

// The handshake between the main thread and the update job. The worker raises s_Entered when it
// arrives, a separate thread raises s_Release, and the worker raises s_Finished as its last act.
// Sequentially consistent atomics make a true s_Finished mean that the job's reads of the settings
// are behind it.
std::atomic<bool> s_Entered{false};
std::atomic<bool> s_Release{false};
std::atomic<bool> s_Finished{false};
// Storing the sum of the values read gives those reads a visible result, so the compiler can't
// drop them.
std::atomic<float> s_Seen{0.0f};

// On the worker, after the update body: held until released, then reads what the script writes change.
void HoldThenRead(const ParticleSystemUpdateData& data)
{
    s_Entered.store(true);
    // The main thread can't open this gate: by then it is blocked in the write that waits for the
    // job. Another thread has to, or both would wait forever.
    while (!s_Release.load())
        std::this_thread::yield();
    const ParticleSystem& system = *data.system;
    const ParticleSystemModules& modules = system.GetModules();
    const ParticleSystemReadOnlyState& settings = system.GetSettings();
    float seen = settings.looping ? 1.0f : 0.0f;
    seen += settings.simulationSpeed + static_cast<float>(settings.moveWithTransform + settings.scalingMode);
    seen += static_cast<float>(modules.initialModule.maxNumParticles);
    // These are the curves the script writes below change. A setter added to the table needs its
    // field read here as well, or ThreadSanitizer has no read to order against the write.
    for (const MinMaxCurve* curve : {&modules.initialModule.startLifetime, &modules.initialModule.startSpeed,
                                     &modules.initialModule.startSize, &modules.initialModule.startRotation,
                                     &modules.initialModule.startRotationX, &modules.initialModule.startRotationY,
                                     &modules.initialModule.gravityModifier, &settings.startDelay,
                                     &modules.emissionModule.GetData().rateOverTime,
                                     &modules.emissionModule.GetData().rateOverDistance})
        seen += curve->GetScalar();
    seen += modules.initialModule.startColor.GetMaxColor().r + (modules.emissionModule.GetEnabled() ? 1.0f : 0.0f);
    s_Seen.store(seen);
    // Must stay the last statement: a flag raised earlier would let a write pass as having waited
    // while the job still reads.
    s_Finished.store(true);
}

// Runs the script scene with a job queue, so that the update is a real job on a worker, and hooks
// HoldThenRead into it.
class ParticleScriptWriteOnWorkers : public ParticleSystemScriptTest
{
protected:
    void SetUp() override
    {
        ParticleSystemScriptTest::SetUp();
        m_Managers.Create(0.02);
        CreateJobQueue("Job", "Worker", 2);
        ParticleSystem::SetUpdateObserver(&HoldThenRead);
    }

    void TearDown() override
    {
        // A job may still be inside HoldThenRead, so the jobs are finished before the observer is
        // cleared and the queue they run on is destroyed.
        ParticleSystem::SyncAllJobs();
        ParticleSystem::SetUpdateObserver(nullptr);
        DestroyJobQueue();
        m_Managers.Destroy();
        ParticleSystemScriptTest::TearDown();
    }

    LoopTestManagers m_Managers;
};

TEST_F(ParticleScriptWriteOnWorkers, EveryWriteWaitsForTheRunningUpdateJob)
{
    ::ParticleSystem* native = nullptr;
    ScriptRuntime::Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    ScriptParticles::MainModule main = system->get_main();
    ScriptParticles::EmissionModule emission = system->get_emission();
    ScriptParticles::MinMaxCurve rate{};
    rate.Ctor(3.0f);
    ScriptParticles::MinMaxGradient color{};
    color.Ctor(QuarnEngine::Color{0.5f, 0.5f, 0.5f, 1.0f});
    // The rows run in order on the same system, so their changes add up. "emission off" comes
    // before "emission on" so that the rate and emit rows meet an enabled module again.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"loop", [&] { main.set_loop(true); }},
        {"start delay", [&] { main.set_startDelayMultiplier(0.0f); }},
        {"start lifetime", [&] { main.set_startLifetimeMultiplier(2.0f); }},
        {"start speed", [&] { main.set_startSpeedMultiplier(3.0f); }},
        {"start size", [&] { main.set_startSizeMultiplier(0.5f); }},
        {"start rotation", [&] { main.set_startRotationMultiplier(0.25f); }},
        {"start rotation x", [&] { main.set_startRotationXMultiplier(0.25f); }},
        {"start rotation y", [&] { main.set_startRotationYMultiplier(0.25f); }},
        {"start rotation z", [&] { main.set_startRotationZMultiplier(0.5f); }},
        {"start colour", [&] { main.set_startColor(color); }},
        {"gravity", [&] { main.set_gravityModifierMultiplier(0.5f); }},
        {"simulation space", [&] { main.set_simulationSpace(QuarnEngine::ParticleSystemSimulationSpace::Local); }},
        {"simulation speed", [&] { main.set_simulationSpeed(1.5f); }},
        {"scaling mode", [&] { main.set_scalingMode(QuarnEngine::ParticleSystemScalingMode::Local); }},
        {"max particles", [&] { main.set_maxParticles(500); }},
        {"emission off", [&] { emission.set_enabled(false); }},
        {"emission on", [&] { emission.set_enabled(true); }},
        {"rate over time", [&] { emission.set_rateOverTime(rate); }},
        {"rate over distance", [&] { emission.set_rateOverDistance(rate); }},
        {"emission rate", [&] { system->set_emissionRate(4.0f); }},
        {"start rotation 3D", [&] { system->set_startRotation3D(QuarnEngine::Vector3{0.1f, 0.2f, 0.3f}); }},
        {"emit", [&] { system->Emit(1); }},
    };
    system->Play();
    for (const auto& [name, write] : writes)
    {
        SCOPED_TRACE(name);
        // Cleared before the update begins: a release left over from the previous row would let
        // the job run through unheld, and an old s_Finished would satisfy the check below.
        s_Entered = false;
        s_Release = false;
        s_Finished = false;
        ::ParticleSystem::BeginUpdateAll();
        // Fatal on failure, since without a job nobody would raise s_Entered and the loop below
        // would never end.
        ASSERT_TRUE(native->IsJobPending());
        while (!s_Entered.load())
            std::this_thread::yield();
        // From here to the join the checks are EXPECT, not ASSERT: returning early would destroy a
        // joinable std::thread, which terminates the process.
        std::thread releaser([] { s_Release.store(true); });
        write();
        EXPECT_TRUE(s_Finished.load()) << "the job had ended before the write";
        // Checked before EndUpdateAll, so it is the write that finished the job and not the end of
        // the frame's update.
        EXPECT_FALSE(native->IsJobPending());
        releaser.join();
        ::ParticleSystem::EndUpdateAll();
    }
    EXPECT_GT(s_Seen.load(), 0.0f);
}

TEST_F(ParticleScriptWriteOnWorkers, AnimatedWritesWaitForTheRunningUpdateJob)
{
    ::ParticleSystem* native = nullptr;
    ScriptRuntime::Ref<ScriptParticles> system = MakeEffect(native)->GetComponent<ScriptParticles>();
    const ParticleSystemPropertyBinding binding;
    // Attribute paths with the value to write. HoldThenRead does not read the ColorModule
    // gradient, yet a write to it has to wait for the job like the others.
    const std::pair<const char*, float> writes[] = {
        {"looping", 0.0f},
        {"simulationSpeed", 1.5f},
        {"startDelay", 0.0f},
        {"InitialModule.startLifetime.scalar", 2.0f},
        {"InitialModule.startSpeed.scalar", 3.0f},
        {"InitialModule.startColor.maxColor.r", 0.5f},
        {"InitialModule.gravityModifier.scalar", 0.5f},
        {"EmissionModule.enabled", 1.0f},
        {"EmissionModule.rateOverTime.scalar", 4.0f},
        {"EmissionModule.rateOverDistance.scalar", 2.0f},
        {"ColorModule.gradient.maxColor.g", 0.25f},
    };
    system->Play();
    for (const auto& [name, value] : writes)
    {
        SCOPED_TRACE(name);
        // Looked up before the update begins, so an unknown path ends the test while no job is
        // held.
        const int32_t index = binding.FindAttribute(name, false);
        ASSERT_GE(index, 0);
        s_Entered = false;
        s_Release = false;
        s_Finished = false;
        ::ParticleSystem::BeginUpdateAll();
        ASSERT_TRUE(native->IsJobPending());
        while (!s_Entered.load())
            std::this_thread::yield();
        std::thread releaser([] { s_Release.store(true); });
        binding.SetFloatValue(*native, index, value);
        EXPECT_TRUE(s_Finished.load()) << "the job had ended before the write";
        EXPECT_FALSE(native->IsJobPending());
        // Reads back through the same index, which shows that the write took effect after the wait
        // and was not dropped.
        EXPECT_FLOAT_EQ(binding.GetFloatValue(*native, index), value);
        releaser.join();
        ::ParticleSystem::EndUpdateAll();
    }
}
} // namespace ParticleScriptWriteThreadTests
