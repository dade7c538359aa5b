// The particle simulation through the frame: closed forms of emission, movement and gravity, the
// sub-steps and their coarsening, end of life and the ring buffer, world-space placement, the
// emitter transform's scaling modes, Simulate with prewarm and restart, and the seeds.
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSimulationFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ParticleSimulationTests
{
using namespace ParticleSimulation;

// Checks the simulation against values worked out by hand. Most tests make a system from a
// SystemSettings row, run whole frames of 0.02 s and compare the particle channels or their hash
// with a formula. The three fixture classes add nothing to ParticleSimulationTest; they only split
// the tests into closed forms, stepping and Simulate.
class ParticleSimulationClosedForms : public ParticleSimulationTest
{
};

// Ages in seconds, youngest first, so that a test can compare them with a list without relying on
// the order of particles in the buffer.
std::vector<float> SortedAges(ParticleSystem& system)
{
    std::vector<float> ages;
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
        ages.push_back(AgeSeconds(system, i));
    std::sort(ages.begin(), ages.end());
    return ages;
}

TEST_F(ParticleSimulationClosedForms, RateLifetimeAndSpeedGiveTheParticlesTheirAgesAndPlaces)
{
    struct Case
    {
        const char* name;
        float simulationSpeed;
        int frames;
    };
    // Both cases cover 0.52 s of simulated time. At speed 2 a frame is worth 0.04 s, which is cut
    // into two sub-steps of 0.02 s, so 13 frames take the same 26 sub-steps as the first case.
    const Case cases[] = {{"speed 1, 26 frames", 1.0f, 26}, {"speed 2, 13 frames", 2.0f, 13}};
    uint64_t firstHash = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SystemSettings row;
        row.simulationSpeed = c.simulationSpeed;
        ParticleSystem& system = MakeConfigured(row);
        Step(c.frames);
        // 0.52 s of 10 a second owe 5.2 particles, born when the owed amount reached each whole one.
        ASSERT_EQ(system.GetParticleCount(), 5u);
        const std::vector<float> ages = SortedAges(system);
        // The births fall at 0.1, 0.2, 0.3, 0.4 and 0.5 s, so at 0.52 s the youngest particle is
        // 0.02 s old and the oldest 0.42 s. A particle's age counts from its exact birth time, not
        // from the frame it appeared in.
        const float expected[] = {0.02f, 0.12f, 0.22f, 0.32f, 0.42f};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(ages[i], expected[i], 1e-4f) << i;
        const ParticleSystemParticles& particles = system.GetParticles();
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(particles.position[2][i], 2.0f * AgeSeconds(system, i), 1e-5f) << i;
            EXPECT_EQ(particles.position[0][i], 0.0f);
            EXPECT_EQ(particles.velocity[2][i], 2.0f);
        }
        // Twice the speed in half the frames takes the same sub-steps: the same particles.
        const uint64_t hash = Hash(system);
        // 0 stands for "no hash yet": the first case stores its hash and the second is compared
        // with it.
        if (firstHash == 0)
            firstHash = hash;
        else
            EXPECT_EQ(hash, firstHash);
    }
}

TEST_F(ParticleSimulationClosedForms, SpeedZeroMovesNothing)
{
    ParticleSystem& system = MakeConfigured(SystemSettings());
    // Runs first so that there are live particles and a moving timeline to freeze; an empty system
    // would pass without showing anything.
    Step(26);
    const uint64_t before = Hash(system);
    const float time = system.GetState().time;
    system.EditSettings().simulationSpeed = 0.0f;
    Step(20);
    // Compared exactly: at speed 0 no channel may change by even a rounding error.
    EXPECT_EQ(Hash(system), before);
    EXPECT_EQ(system.GetState().time, time);
}

TEST_F(ParticleSimulationClosedForms, ABurstAtTheStartGivesParticlesOfEqualAge)
{
    SystemSettings row;
    row.rate = 0.0f;
    row.burstCount = 30;
    ParticleSystem& system = MakeConfigured(row);
    Step(3);
    ASSERT_EQ(system.GetParticleCount(), 30u);
    const ParticleSystemParticles& particles = system.GetParticles();
    // Equal to the bit, since the whole burst is born at one moment and then goes through the same
    // steps.
    for (size_t i = 1; i < 30; ++i)
    {
        EXPECT_EQ(particles.age[i], particles.age[0]);
        EXPECT_EQ(particles.position[2][i], particles.position[2][0]);
    }
    // Three frames, but only two steps of ageing: the frame that gives birth to the burst doesn't
    // age it, hence 0.04 s and not 0.06 s.
    EXPECT_NEAR(AgeSeconds(system, 0), 0.04f, 1e-5f);
}

TEST_F(ParticleSimulationClosedForms, NothingIsEmittedBeforeTheStartDelay)
{
    // With two constants both ends are 0.3, so whatever value is drawn between them the delay is
    // the same, and both forms share the checks below.
    for (bool twoConstants : {false, true})
    {
        SCOPED_TRACE(twoConstants);
        SystemSettings row;
        row.rate = 100.0f;
        row.startDelay = 0.3f;
        row.delayAsTwoConstants = twoConstants;
        ParticleSystem& system = MakeConfigured(row);
        EXPECT_FLOAT_EQ(system.GetState().delayRemaining, 0.3f);
        // The delay lasts 15 frames. After 14 of them, 0.28 s, it is still running; the 6 frames
        // that follow reach 0.4 s.
        Step(14);
        EXPECT_EQ(system.GetParticleCount(), 0u);
        EXPECT_EQ(system.GetState().time, 0.0f); // the timeline waits for the delay too
        Step(6);
        // 0.1 s past the delay at 100 a second.
        EXPECT_NEAR(static_cast<float>(system.GetParticleCount()), 10.0f, 1.0f);
        EXPECT_NEAR(system.GetState().time, 0.1f, 1e-4f);
    }
}

TEST_F(ParticleSimulationClosedForms, DefaultGravityPullsDownInSemiImplicitSteps)
{
    // The warning is logged once and then held back, so it is rearmed here; otherwise the count at
    // the end would depend on which tests ran before. The capture has to start before the first
    // step for the same reason.
    InitialModule::ResetDefaultGravityWarning();
    LogCapture log;
    SystemSettings row;
    row.rate = 0.0f;
    row.burstCount = 1;
    row.speed = 0.0f;
    row.gravityModifier = 1.0f;
    ParticleSystem& system = MakeConfigured(row);
    int done = 0;
    // Frame totals, not increments: the loop steps 10, 15 and 15 frames. The particle stays inside
    // its lifetime of 1 s throughout.
    for (int frames : {10, 25, 40})
    {
        Step(frames - done);
        done = frames;
        SCOPED_TRACE(frames);
        // After 10 frames the particle has aged 9 steps, so t is 0.18 s: the height is -0.5 x 9.81
        // x 0.18 x 0.20 = -0.1766 and the velocity -9.81 x 0.18 = -1.766.
        const float t = AgeSeconds(system, 0);
        // Each step adds g dt to the velocity, then moves by the new velocity: y = g t (t + dt) / 2.
        EXPECT_NEAR(system.GetParticles().position[1][0], -0.5f * 9.81f * t * (t + kFrameDelta), 1e-4f);
        EXPECT_NEAR(system.GetParticles().velocity[1][0], -9.81f * t, 1e-4f);
    }
    int warnings = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
    {
        if (entry.message.find("gravityModifier") == core::string::npos)
            continue;
        ++warnings;
        // The text is compared to the byte, the double space after "value" included.
        EXPECT_EQ(entry.message, "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so "
                                 "using a default value  of 9.81m/sec/sec for gravity. Disable stripping in Player "
                                 "Settings to fix this.");
        EXPECT_EQ(entry.type, LogType::Warning);
        EXPECT_EQ(entry.file, "Modules/ParticleSystem/Modules/InitialModule");
        EXPECT_EQ(entry.column, -1);
        EXPECT_EQ(entry.instanceID, 0);
    }
    // Gravity acted on every one of the steps, yet a single warning is allowed.
    EXPECT_EQ(warnings, 1);
}

class ParticleSimulationSteps : public ParticleSimulationTest
{
};

TEST_F(ParticleSimulationSteps, LargeTimeDebtsAreWorkedOffInCoarserSteps)
{
    constexpr int32_t kFine = ParticleSystemUpdateFlags::kNoStepCoarsening;
    // The fields follow the argument order of CoarsenSubStep: the time still owed, the fine step,
    // the step taken before, the cycle length and the flags.
    struct Case
    {
        float accumulated;
        float h0;
        float previous;
        float duration;
        int32_t flags;
        float expected;
    };
    // The rows cover three bands of debt: a small one keeps the fine step, 7 s raises it to 0.2
    // and 12 s to 1. The cycle length caps the raised step, a longer previous step is kept, and
    // the step never exceeds what is owed.
    const Case cases[] = {
        {0.02f, 0.03f, 0.03f, 5.0f, 0, 0.02f},     // the rest of the debt
        {4.9f, 0.03f, 0.03f, 5.0f, 0, 0.03f},      // below 5 s: the fine step
        {7.0f, 0.03f, 0.03f, 5.0f, 0, 0.2f},       // a 7 s hitch
        {7.0f, 0.03f, 0.03f, 0.1f, 0, 0.1f},       // ... no longer than the cycle
        {7.0f, 0.5f, 0.5f, 5.0f, 0, 0.5f},         // a previous step above 0.2 stays
        {12.0f, 0.03f, 0.03f, 5.0f, 0, 1.0f},      // a 12 s hitch
        {12.0f, 0.03f, 0.03f, 0.5f, 0, 0.5f},      // ... no longer than the cycle
        {12.0f, 0.03f, 2.0f, 5.0f, 0, 2.0f},       // a previous step above 1 stays
        {12.0f, 0.03f, 0.03f, 5.0f, kFine, 0.03f}, // flag bit 2 keeps the fine steps
        {7.0f, 0.03f, 0.03f, 5.0f, kFine, 0.03f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.accumulated << " " << c.previous << " " << c.flags);
        EXPECT_FLOAT_EQ(ParticleSystem::CoarsenSubStep(c.accumulated, c.h0, c.previous, c.duration, c.flags),
                        c.expected);
    }
    // The sub-step covers a frame in equal parts no longer than the maximum particle step.
    EXPECT_FLOAT_EQ(ParticleSystem::SubStepLength(false, false, 0.02f), 0.02f);
    // Three equal parts of about 0.0233 s; two parts of 0.035 s would be longer than the maximum
    // particle step.
    EXPECT_FLOAT_EQ(ParticleSystem::SubStepLength(false, false, 0.07f), 0.07f / 3.0f);
    // With the first argument true the step is the time manager's fixed delta, whatever the length
    // of the frame.
    EXPECT_FLOAT_EQ(ParticleSystem::SubStepLength(true, false, 0.07f), m_Managers.Time().GetFixedDeltaTime());
}

TEST_F(ParticleSimulationSteps, AHitchIsSimulatedWholeAndATinyFrameOnlyKeepsTheBooks)
{
    for (int32_t flags : {0, ParticleSystemSimulateFlags::kExactTime})
    {
        SCOPED_TRACE(flags);
        SystemSettings row;
        // A cycle longer than the 7 s simulated, so the timeline doesn't wrap and can be compared
        // with 7 directly.
        row.duration = 20.0f;
        ParticleSystem& system = MakeConfigured(row);
        system.Simulate(7.0f, flags);
        EXPECT_NEAR(system.GetState().time, 7.0f, 1e-3f);
        // Nothing may be left owed, or the next frame would go on working off the hitch.
        EXPECT_EQ(system.GetState().accumulatedTime, 0.0f);
        // The last second's particles are alive, the older ones died.
        EXPECT_NEAR(static_cast<float>(system.GetParticleCount()), 10.0f, 1.0f);
    }
    // A debt so large that a step no longer lessens it ends after that step instead of never.
    ParticleSystem& huge = MakeConfigured(SystemSettings());
    // Near 1e9 neighbouring floats are 64 apart, so taking a step of 1 s off the debt gives the
    // same number again. The loop has to notice this; the time of 1 s below shows that exactly one
    // such step was taken.
    huge.Simulate(1e9f, 0);
    EXPECT_EQ(huge.GetState().accumulatedTime, 0.0f);
    EXPECT_NEAR(huge.GetState().time, 1.0f, 1e-4f);

    ParticleSystem& system = MakeConfigured(SystemSettings());
    Step(30);
    const uint64_t hash = Hash(system);
    const float time = system.GetState().time;
    // Five microseconds is too little for a step: neither the particles nor the timeline may move.
    system.Simulate(5e-6f, 0);
    EXPECT_EQ(Hash(system), hash);
    EXPECT_EQ(system.GetState().time, time);
}

TEST_F(ParticleSimulationSteps, ANonLoopingSystemStopsEmittingAtItsEndAndIsDestroyedWhenEmpty)
{
    SystemSettings row;
    row.looping = false;
    // The cycle is 25 frames long and a particle lives for 10, so the end of emission and the
    // death of the last particle can be seen apart.
    row.duration = 0.5f;
    row.lifetime = 0.2f;
    ParticleSystem& system = MakeConfigured(row);
    system.EditSettings().stopAction = static_cast<int32_t>(ParticleSystemStopAction::Destroy);
    // Kept as a number, because the system and its game object can't be touched once the stop
    // action has destroyed them.
    const int32_t gameObjectID = system.GetGameObject().GetInstanceID();
    Step(24);
    EXPECT_TRUE(system.IsEmitting());
    Step(1); // 0.5 s: the end of the cycle
    EXPECT_FALSE(system.IsEmitting());
    EXPECT_TRUE(system.IsAlive());
    const size_t left = system.GetParticleCount();
    EXPECT_GT(left, 0u);
    // 0.58 s: the particle born at 0.4 s lives until 0.6 s, so the system is no longer emitting
    // but not yet empty.
    Step(4);
    EXPECT_GT(system.GetParticleCount(), 0u);
    EXPECT_LE(system.GetParticleCount(), left); // none born after the end
    Step(2); // 0.62 s: the last particle (born at 0.4 s) has died
    // The destruction is deferred: the system is already stopped, but its object stays alive until
    // the delayed calls run.
    ASSERT_NE(FindLiveObject(gameObjectID), nullptr);
    EXPECT_TRUE(system.IsStopped());
    m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
    EXPECT_EQ(FindLiveObject(gameObjectID), nullptr);
}

TEST_F(ParticleSimulationSteps, RingBuffersKeepTheirParticlesAndTheCapHolds)
{
    struct Case
    {
        const char* name;
        ParticleSystemRingBufferMode mode;
        float rate;
        int burst;
        size_t expected;
    };
    const Case cases[] = {
        {"no ring buffer: the cap refuses the rest", ParticleSystemRingBufferMode::Disabled, 0.0f, 30, 5},
        {"paused: never dies by age", ParticleSystemRingBufferMode::PauseUntilReplaced, 0.0f, 30, 5},
        {"paused, replaced by new ones", ParticleSystemRingBufferMode::PauseUntilReplaced, 300.0f, 0, 5},
        {"looping: the first slots loop", ParticleSystemRingBufferMode::LoopUntilReplaced, 0.0f, 5, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SystemSettings row;
        // Five frames, so a particle ages by 20 % of its life in each frame.
        row.lifetime = 0.1f;
        row.maxParticles = 5;
        row.rate = c.rate;
        row.burstCount = c.burst;
        row.ringBuffer = c.mode;
        ParticleSystem& system = MakeConfigured(row);
        // Two frames are enough to reach the cap in each case: at 300 a second 6 particles are
        // owed per frame against room for 5, and the burst of 30 is cut to 5.
        Step(2);
        EXPECT_EQ(system.GetParticleCount(), c.expected);
        Step(30); // 0.64 s: six lifetimes
        // Without a ring buffer the particles die of age and the burst doesn't repeat within the 5
        // s cycle, so none remain. Both ring buffer modes keep their slots full.
        const size_t alive = c.mode == ParticleSystemRingBufferMode::Disabled ? 0 : c.expected;
        EXPECT_EQ(system.GetParticleCount(), alive);
        // Ages are percentages of the lifetime. A particle waiting to be replaced may stand at 100
        // but not run past it.
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
            EXPECT_LE(system.GetParticles().age[i], 100.0f) << i;
        if (c.mode == ParticleSystemRingBufferMode::LoopUntilReplaced)
        {
            // Born in the first frame, aged 31 steps of 20%: round six times, at 20%.
            EXPECT_NEAR(system.GetParticles().age[0], 20.0f, 0.5f);
        }
    }
}

TEST_F(ParticleSimulationSteps, InWorldSpaceParticlesBornMidStepArePlacedBackAlongTheEmittersPath)
{
    SystemSettings row;
    // 130 a second is 2.6 per frame, so births fall at uneven moments inside a step and not only
    // at its end. With speed 0 a particle stays where it was born, which is what makes its place
    // checkable.
    row.rate = 130.0f;
    row.speed = 0.0f;
    row.space = ParticleSystemSimulationSpace::World;
    ParticleSystem& system = MakeConfigured(row);
    Transform& transform = *system.GetGameObject().QueryTransform();
    constexpr float kSpeed = 5.0f; // units a second along x
    float x = 0.0f;
    for (int frame = 0; frame < 20; ++frame)
    {
        // The emitter moves 0.1 units before each frame, so the frame's step sees the move as a
        // velocity of 5 along x.
        x += kSpeed * kFrameDelta;
        transform.SetPosition(Vector3f(x, 0.0f, 0.0f));
        RunFrame();
    }
    system.SyncJobs(false);
    ASSERT_GT(system.GetParticleCount(), 20u);
    // Every particle born after the first frame (whose step measured no velocity) is where the
    // emitter was when it was born.
    size_t checked = 0;
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
    {
        // Particles of 0.38 s or older come from the first frame and are left out.
        if (AgeSeconds(system, i) >= 19.0f * kFrameDelta)
            continue;
        ++checked;
        // A particle 0.01 s old has to lie 0.05 behind the emitter. If births were placed at the
        // emitter's current position, all those of one frame would share a point.
        EXPECT_NEAR(system.GetParticles().position[0][i], x - kSpeed * AgeSeconds(system, i), 1e-4f) << i;
    }
    // About 52 particles are born in 0.4 s and none has died, so more than 40 must have been
    // checked; this keeps the loop from passing by skipping them.
    EXPECT_GT(checked, 40u);
}

TEST_F(ParticleSimulationSteps, AMovingEmitterEmitsByDistanceAndLendsItsVelocity)
{
    struct Case
    {
        const char* name;
        float rateOverDistance;
        bool inherit;
        InheritVelocityMode mode;
    };
    const Case cases[] = {
        {"10 a unit", 10.0f, false, InheritVelocityMode::Initial},
        {"half the velocity at birth", 10.0f, true, InheritVelocityMode::Initial},
        {"the velocity now", 10.0f, true, InheritVelocityMode::Current},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SystemSettings row;
        row.rate = 0.0f;
        row.speed = 0.0f;
        row.space = ParticleSystemSimulationSpace::World;
        ParticleSystem& system = MakeConfigured(row);
        system.GetEmission().rateOverDistance.Reset(MinMaxCurveState::Constant, c.rateOverDistance);
        InheritVelocityModule& inherit = system.GetModules().inheritVelocityModule;
        inherit.SetEnabled(c.inherit);
        inherit.mode = c.mode;
        // Half of the emitter's 2 units a second gives the velocity of 1 expected below. The
        // setting has no effect in the first case, where the module is off.
        inherit.curve.Reset(MinMaxCurveState::Constant, 0.5f);
        Transform& transform = *system.GetGameObject().QueryTransform();
        RunFrame(); // at rest: the first update measures no velocity
        for (int frame = 1; frame <= 50; ++frame)
        {
            // Computed from the frame number and not summed up, so rounding errors don't gather in
            // the measured velocity.
            transform.SetPosition(Vector3f(0.04f * static_cast<float>(frame), 0.0f, 0.0f)); // 2 units a second
            RunFrame();
        }
        system.SyncJobs(false);
        // The velocity is measured from the emitter's movement whether or not the module that
        // lends it is enabled.
        EXPECT_NEAR(system.GetState().emitterVelocity.x, 2.0f, 1e-3f);
        // Two units travelled at 10 a unit.
        EXPECT_NEAR(static_cast<float>(system.GetParticleCount()), 20.0f, 1.0f);
        const ParticleSystemParticles& particles = system.GetParticles();
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
        {
            // Only the share taken at birth becomes part of the particle's own velocity. In the
            // Current mode that channel has to stay at 0.
            const bool initial = c.inherit && c.mode == InheritVelocityMode::Initial;
            EXPECT_NEAR(particles.velocity[0][i], initial ? 1.0f : 0.0f, 1e-3f) << i;
        }
    }
}

TEST_F(ParticleSimulationSteps, ACustomSpaceSimulatesInItsTransformsSpace)
{
    ParticleSystem& anchorSystem = MakeSystem();
    Transform& anchor = *anchorSystem.GetGameObject().QueryTransform();
    anchor.SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    SystemSettings row;
    row.space = ParticleSystemSimulationSpace::Custom;
    ParticleSystem& system = MakeConfigured(row);
    // Moved after the system was made, so the matrices are out of date until UpdateTransform below
    // works them out.
    system.GetGameObject().QueryTransform()->SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    system.EditSettings().moveWithCustomTransform = &anchor;
    Transform* source = nullptr;
    EXPECT_EQ(system.GetSimulationSpaceTransform(&source), ParticleSystemTransformSource::Custom);
    EXPECT_EQ(source, &anchor);
    system.UpdateTransform();
    const ParticleSystemState& state = system.GetState();
    // Particles live in the anchor's space: the emitter sits at (1, -5, 0) there.
    EXPECT_TRUE(CompareApproximately(state.simulationMatrix.GetPosition(), Vector3f(1.0f, -5.0f, 0.0f), 1e-5f));
    EXPECT_TRUE(CompareApproximately(state.localToWorld.GetPosition(), Vector3f(0.0f, 5.0f, 0.0f), 1e-5f));
    Step(30);
    ASSERT_GT(system.GetParticleCount(), 0u);
    // The particles leave along z, so their y keeps the emitter's height in the anchor's space.
    EXPECT_NEAR(system.GetParticles().position[1][0], -5.0f, 1e-5f);
    // The bounds in world space come back through the anchor.
    Vector3f center;
    Vector3f extents;
    // In the anchor's space the box is centred at y = -5; the anchor's height of 5 brings it back
    // to 0 in the world.
    ParticleSystem::GetWorldBounds(system.GetSettings(), state, center, extents);
    EXPECT_NEAR(center.y, 0.0f, 1e-4f);
    EXPECT_NEAR(center.x, 1.0f, 1e-4f);

    // The space is still Custom, but with no transform to simulate in, the system falls back to
    // its own. The out argument may be null when only the kind of source is wanted.
    system.EditSettings().moveWithCustomTransform = PPtr<Transform>();
    EXPECT_EQ(system.GetSimulationSpaceTransform(nullptr), ParticleSystemTransformSource::Own);
}

TEST_F(ParticleSimulationSteps, TheBoundsHoldTheParticlesWithTheirSizeMargin)
{
    // World space: no closed form, so the box is the particles' own.
    SystemSettings row;
    row.space = ParticleSystemSimulationSpace::World;
    ParticleSystem& system = MakeConfigured(row);
    system.SyncJobs(false);
    ParticleSystem::UpdateBounds(system, system.GetParticles(), system.GetState(), system.GetSettings());
    // With no particles the box is a tiny one around the origin and has no size margin.
    EXPECT_TRUE(CompareApproximately(system.GetState().boundsMax, Vector3f(1e-5f, 1e-5f, 1e-5f), 1e-9f));
    // Sizes between 0.5 and 2. The margin comes from the upper end, 2, and not from the sizes that
    // were drawn, so the test can work it out without knowing the random numbers.
    system.GetModules().initialModule.startSize.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    system.GetModules().initialModule.startSize.SetMinScalar(0.5f);
    Step(26);
    system.SyncJobs(false);
    const ParticleSystemParticles& particles = system.GetParticles();
    float highest = 0.0f;
    for (size_t i = 0; i < particles.Count(); ++i)
        highest = std::max(highest, particles.position[2][i]);
    // The largest start size, as far as a particle's corner reaches.
    const float margin = 2.0f * 0.71f;
    EXPECT_NEAR(system.GetState().boundsMax.z, highest + margin, 1e-5f);
    // The particles don't leave x = 0, so the lower edge on this axis is the margin alone.
    EXPECT_NEAR(system.GetState().boundsMin.x, -margin, 1e-5f);
}

TEST_F(ParticleSimulationSteps, AClosedFormSystemIsBoundedByWhereItsSettingsLetParticlesGo)
{
    struct Case
    {
        const char* name;
        bool cone;
        float gravityModifier;
        float forceY;    // force over lifetime, constant, when not 0
        float velocityX; // velocity over lifetime, constant, when not 0
        Vector3f low, high; // before the size margin of 0.71
    };
    // A lifetime of 1 s at speed 2: 2 along z without a shape; the default cone (radius 1, 25 degrees) reaches
    // 1 + 2 sin 25 sideways; gravity adds 0.5 x 9.81 x 1 downwards, a force of -2 adds 0.5 x 2 x 1, a
    // velocity of 3 adds 3 x 1.
    const float side = 1.0f + 2.0f * std::sin(25.0f * 0.017453292f);
    const Case cases[] = {
        {"no shape", false, 0.0f, 0.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 0, 2)},
        {"cone", true, 0.0f, 0.0f, 0.0f, Vector3f(-side, -side, 0), Vector3f(side, side, 2)},
        {"no shape, gravity", false, 1.0f, 0.0f, 0.0f, Vector3f(0, -4.905f, 0), Vector3f(0, 0, 2)},
        {"no shape, force", false, 0.0f, -2.0f, 0.0f, Vector3f(0, -1, 0), Vector3f(0, 0, 2)},
        {"no shape, velocity", false, 0.0f, 0.0f, 3.0f, Vector3f(0, 0, 0), Vector3f(3, 0, 2)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SystemSettings row;
        row.gravityModifier = c.gravityModifier;
        ParticleSystem& system = MakeConfigured(row);
        // The fixture switches the shape off, so the cone case has to switch it on again after the
        // system is configured.
        system.GetModules().shapeModule.SetEnabled(c.cone);
        if (c.forceY != 0.0f)
        {
            system.GetModules().forceModule.SetEnabled(true);
            system.GetModules().forceModule.y.Reset(MinMaxCurveState::Constant, c.forceY);
        }
        if (c.velocityX != 0.0f)
        {
            system.GetModules().velocityModule.SetEnabled(true);
            system.GetModules().velocityModule.x.Reset(MinMaxCurveState::Constant, c.velocityX);
        }
        // The closed-form box exists only for settings that support it; in any other case the
        // checks below would compare against the particles' own box.
        ASSERT_TRUE(system.GetState().proceduralSupported);
        system.SyncJobs(false);
        // Before any particle the box is already where they will be.
        ParticleSystem::UpdateBounds(system, system.GetParticles(), system.GetState(), system.GetSettings());
        const Vector3f margin(0.71f, 0.71f, 0.71f);
        EXPECT_TRUE(CompareApproximately(system.GetState().boundsMin, c.low - margin, 1e-4f));
        EXPECT_TRUE(CompareApproximately(system.GetState().boundsMax, c.high + margin, 1e-4f));
        // 1.2 s is longer than a lifetime, so particles of nearly every age are alive and the box
        // is tested along the whole path.
        Step(60);
        system.SyncJobs(false);
        const ParticleSystemParticles& particles = system.GetParticles();
        ASSERT_GT(particles.Count(), 0u);
        for (size_t i = 0; i < particles.Count(); ++i)
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_GE(particles.position[axis][i], system.GetState().boundsMin[axis]) << i;
                EXPECT_LE(particles.position[axis][i], system.GetState().boundsMax[axis]) << i;
            }
        // The box comes from the settings, so it is the same now as before the first particle.
        EXPECT_TRUE(CompareApproximately(system.GetState().boundsMax, c.high + margin, 1e-4f));
        // Particles touched from outside are bounded by themselves again.
        system.GetState().externallyModified = true;
        ParticleSystem::UpdateBounds(system, system.GetParticles(), system.GetState(), system.GetSettings());
        // A live particle is younger than 1 s and so has not quite reached z = 2. A box around the
        // particles therefore ends below the closed form's 2.71.
        EXPECT_LT(system.GetState().boundsMax.z, c.high.z + 0.71f);
    }
}

TEST_F(ParticleSimulationSteps, TheThreeScalingModesOnAScaledParent)
{
    struct Case
    {
        ParticleSystemScalingMode mode;
        Vector3f emitterScale;
        Vector3f shapeScale;
        float axisXLength;
    };
    // The parent is scaled by 2 and the emitter by (3, 1, 1). Hierarchy multiplies both to (6, 2,
    // 2), Local takes the emitter's own scale alone, and Shape leaves the emitter unscaled and
    // hands the product to the shape.
    const Case cases[] = {
        {ParticleSystemScalingMode::Hierarchy, Vector3f(6, 2, 2), Vector3f(1, 1, 1), 6.0f},
        {ParticleSystemScalingMode::Local, Vector3f(3, 1, 1), Vector3f(1, 1, 1), 3.0f},
        {ParticleSystemScalingMode::Shape, Vector3f(1, 1, 1), Vector3f(6, 2, 2), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ParticleSystem& parentSystem = MakeSystem();
        Transform& parent = *parentSystem.GetGameObject().QueryTransform();
        parent.SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        parent.SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
        ParticleSystem& system = MakeSystem();
        Transform& own = *system.GetGameObject().QueryTransform();
        own.SetParent(&parent);
        // Set after the parenting, so that position and scale are relative to the scaled parent.
        own.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
        own.SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
        system.EditSettings().scalingMode = static_cast<int32_t>(c.mode);
        system.UpdateTransform();
        const ParticleSystemState& state = system.GetState();
        EXPECT_TRUE(CompareApproximately(state.emitterScale, c.emitterScale, 1e-5f));
        EXPECT_TRUE(CompareApproximately(state.shapeScale, c.shapeScale, 1e-5f));
        EXPECT_NEAR(state.localToWorld.GetAxisXLength(), c.axisXLength, 1e-5f);
        // The same in all three modes: the parent's scale turns the local offset of 1 into 2 even
        // where the mode leaves it out of the emitter's scale.
        EXPECT_TRUE(CompareApproximately(state.localToWorld.GetPosition(), Vector3f(2.0f, 10.0f, 0.0f), 1e-5f));
        // The inverse is the matrix's.
        const Vector3f back = state.worldToLocal.MultiplyPoint3(state.localToWorld.MultiplyPoint3(Vector3f(1, 2, 3)));
        EXPECT_TRUE(CompareApproximately(back, Vector3f(1, 2, 3), 1e-4f));
    }
}

class ParticleSimulate : public ParticleSimulationTest
{
};

TEST_F(ParticleSimulate, WithoutRestartTheSystemStaysPausedUntilPlay)
{
    ParticleSystem& system = MakeConfigured(SystemSettings());
    // 0.55 s at 10 a second owe 5.5 particles: 5 are born and the half stays owed.
    system.Simulate(0.55f, 0);
    EXPECT_TRUE(system.IsPaused());
    // A paused system has no live index; the prewarm test below sees one of 0 or more on a playing
    // system.
    EXPECT_EQ(system.GetLiveIndex(), -1);
    EXPECT_NEAR(system.GetState().time, 0.55f, 1e-4f);
    EXPECT_EQ(system.GetParticleCount(), 5u);
    Step(5);
    EXPECT_NEAR(system.GetState().time, 0.55f, 1e-4f); // paused: the frames do not move it
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    Step(5);
    EXPECT_NEAR(system.GetState().time, 0.65f, 1e-4f);
    // Five more frames bring the total owed to 6.5. The half left over before the pause has to
    // survive it for the count to be 6.
    EXPECT_EQ(system.GetParticleCount(), 6u);
}

TEST_F(ParticleSimulate, WithRestartAPrewarmedLoopStartsItsCycleWithAFullSetOfParticles)
{
    SystemSettings row;
    ParticleSystem& system = MakeConfigured(row);
    system.EditSettings().prewarm = true;
    system.Simulate(0.0f, ParticleSystemSimulateFlags::kRestart | ParticleSystemSimulateFlags::kFixedStep);
    EXPECT_TRUE(system.IsPaused());
    const float time = system.GetState().time;
    // The warm-up ends where the cycle begins, and rounding may leave the time just after 0 or
    // just before the wrap at 5 s, so both sides are accepted.
    EXPECT_TRUE(time < 0.03f || time > row.duration - 0.03f) << time;
    // One lifetime at 10 a second.
    EXPECT_NEAR(static_cast<float>(system.GetParticleCount()), 10.0f, 1.0f);

    // Play on a prewarmed loop warms it the same way.
    ParticleSystem& played = MakeConfigured(row);
    played.EditSettings().prewarm = true;
    // MakeConfigured has already played the system without prewarm. Only a start from the cleared
    // state warms it up, hence the stop before Play.
    played.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    played.Play();
    EXPECT_TRUE(played.IsPlaying());
    EXPECT_GE(played.GetLiveIndex(), 0);
    EXPECT_NEAR(static_cast<float>(played.GetParticleCount()), 10.0f, 1.0f);

    // At speed 0 the warm-up simulates nothing.
    ParticleSystem& still = MakeConfigured(row);
    still.EditSettings().prewarm = true;
    still.EditSettings().simulationSpeed = 0.0f;
    still.Simulate(0.0f, ParticleSystemSimulateFlags::kRestart | ParticleSystemSimulateFlags::kFixedStep);
    EXPECT_EQ(still.GetParticleCount(), 0u);
}

TEST_F(ParticleSimulate, ValuesTooLargeForTheFixedStepLeaveTheSystemStoppedWithAnError)
{
    SystemSettings row;
    row.duration = 100000.0f;
    // The warm-up has to cover a lifetime. Against 1e9 s a fixed step of 0.02 s is lost in float
    // rounding, and with kFixedStep the step may not grow to make up for it.
    row.lifetime = 1e9f;
    ParticleSystem& system = MakeConfigured(row);
    system.EditSettings().prewarm = true;
    LogCapture log;
    system.Simulate(0.0f, ParticleSystemSimulateFlags::kRestart | ParticleSystemSimulateFlags::kFixedStep);
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
    {
        if (entry.message != "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is "
                             "likely a too large value.")
            continue;
        ++errors;
        EXPECT_EQ(entry.type, LogType::Error);
        EXPECT_EQ(entry.instanceID, system.GetInstanceID());
    }
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(system.IsStopped());
    EXPECT_EQ(system.GetParticleCount(), 0u);

    // A non-looping system simulated past its end and its particles' lives ends quietly the same way.
    SystemSettings once;
    once.looping = false;
    once.duration = 1.0f;
    ParticleSystem& over = MakeConfigured(once);
    // Drops the prewarm error, so that the empty log at the end speaks for the second system
    // alone.
    log.Clear();
    // The 1 s cycle and the 1 s lifetime of its last particles are over by 2 s, so 3 s leaves the
    // system empty.
    over.Simulate(3.0f, ParticleSystemSimulateFlags::kRestart);
    EXPECT_TRUE(over.IsStopped());
    EXPECT_EQ(over.GetParticleCount(), 0u);
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(ParticleSimulate, RestartRepeatsTheParticlesOfAFixedSeedAndDrawsNewOnesWithAnAutomaticSeed)
{
    for (bool automatic : {false, true})
    {
        SCOPED_TRACE(automatic);
        SystemSettings row;
        row.rate = 50.0f;
        row.autoRandomSeed = automatic;
        row.lifetime = 2.0f;
        ParticleSystem& system = MakeConfigured(row);
        // Speeds drawn between 1 and 5 make the particles' velocities and places depend on the
        // seed. Over 20 frames, 0.4 s, no particle reaches its lifetime of 2 s.
        system.GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::TwoConstants, 5.0f);
        system.GetModules().initialModule.startSpeed.SetMinScalar(1.0f);
        Step(20);
        const uint64_t first = Hash(system);
        system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        system.Play();
        Step(20);
        // One check for both cases: the hashes must agree with a fixed seed and differ with an
        // automatic one.
        EXPECT_EQ(Hash(system) == first, !automatic);
    }
}

TEST_F(ParticleSimulate, TheWarmUpCoversTheLongestLifetimeChainThroughTheSubEmitters)
{
    ParticleSystem& root = MakeConfigured(SystemSettings());
    ParticleSystem& child = MakeSystem();
    ParticleSystem& grandchild = MakeSystem();
    ParticleSystem& shortChild = MakeSystem();
    // A lifetime drawn between 0.5 and 2 s counts with its upper end, since the warm-up has to
    // cover the particle that lives longest.
    child.GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    child.GetModules().initialModule.startLifetime.SetMinScalar(0.5f);
    grandchild.GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 3.0f);
    shortChild.GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 4.0f);
    AddSubEmitter(root, child);
    AddSubEmitter(child, grandchild);
    AddSubEmitter(grandchild, child); // damaged data: a loop ends at the system already on the path
    AddSubEmitter(root, shortChild);
    // 1 (root) + 2 (child's longest) + 3 (grandchild) against 1 + 4.
    EXPECT_FLOAT_EQ(root.GetMaxSubEmitterLifetime(1.0f), 6.0f);
    root.EditSettings().prewarm = true;
    float prewarmTime = 0.0f;
    // Not a pure query: besides returning the warm-up length it also sets the system's timeline,
    // as the check of the time below shows.
    ASSERT_TRUE(root.GetPrewarmTime(0.0f, prewarmTime));
    EXPECT_FLOAT_EQ(prewarmTime, 6.0f);
    // The timeline stands where 6 s before the start of a 5 s cycle falls.
    EXPECT_FLOAT_EQ(root.GetState().time, 4.0f);
    root.EditSettings().simulationSpeed = 2.0f;
    ASSERT_TRUE(root.GetPrewarmTime(0.0f, prewarmTime));
    // At speed 2 the same 6 s of simulation pass in 3 s of unscaled time.
    EXPECT_FLOAT_EQ(prewarmTime, 3.0f);
}

TEST_F(ParticleSimulate, RestartReseedsTheSubEmittersOneLevelDeep)
{
    ParticleSystem& root = MakeSystem();
    ParticleSystem& child = MakeSystem();
    ParticleSystem& grandchild = MakeSystem();
    AddSubEmitter(root, child);
    AddSubEmitter(child, grandchild);
    const uint32_t childSeed = child.GetSettings().randomSeed;
    const uint32_t grandchildSeed = grandchild.GetSettings().randomSeed;
    // A copy taken before the restart, to compare the grandchild's generator with afterwards.
    const RandLanes grandchildLanes = grandchild.GetModules().initialModule.GetEmissionRandom();
    root.Restart();
    EXPECT_NE(child.GetSettings().randomSeed, childSeed);
    // Seeding a fresh generator with the child's new seed gives the lanes its module must hold.
    // This shows that the restart reseeded the generator too and did not just change the stored
    // seed.
    RandLanes reseeded;
    reseeded.SetSeed(static_cast<int32_t>(child.GetSettings().randomSeed));
    for (int lane = 0; lane < RandLanes::kLaneCount; ++lane)
        EXPECT_EQ(child.GetModules().initialModule.GetEmissionRandom().w[lane], reseeded.w[lane]);
    // The restart stops at the direct sub-emitters: the grandchild keeps both its seed and the
    // state of its generator.
    EXPECT_EQ(grandchild.GetSettings().randomSeed, grandchildSeed);
    EXPECT_EQ(grandchild.GetModules().initialModule.GetEmissionRandom().w[3], grandchildLanes.w[3]);
}
} // namespace ParticleSimulationTests
