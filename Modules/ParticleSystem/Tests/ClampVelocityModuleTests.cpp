// Limit velocity on a buffer of its own: the dampen share on the magnitude and per axis, the limits'
// space, drag that never reverses a particle, the kernels chosen for the axes, reset and stored form.
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Math/Random/Rand.h"

#include <gtest/gtest.h>

#include <vector>

namespace ClampVelocityModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// At this step length a dampen of 0.5 removes half of the excess speed, so the expected 3.5 in the
// dampen table depends on it.
constexpr float kStep = 1.0f / 30.0f;

// Particles moving at the given velocities (no animated velocity unless set), of size 1.
struct MovingParticles
{
    // The vector's length sets the particle count. World simulation is the default here; a test
    // that needs another space, a transform or other sizes edits the public fields between
    // construction and Run.
    explicit MovingParticles(std::vector<Vector3f> velocities)
    {
        // The loop below replaces velocities and sizes, while ages and random seeds stay as filled
        // here. The curve and two-constant tests read those back to work out the limit they
        // expect.
        FillRandomParticles(particles, velocities.size(), 17);
        for (size_t i = 0; i < velocities.size(); ++i)
            for (int c = 0; c < 3; ++c)
            {
                particles.velocity[c][i] = velocities[i][c];
                particles.animatedVelocity[c][i] = 0.0f;
                particles.startSize[c][i] = 1.0f;
                particles.currentSize[c][i] = 1.0f;
            }
        settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    }
    void Run(const ClampVelocityModule& module, float dt = kStep)
    {
        // One time step per particle, all equal, with four spare entries behind the last.
        std::vector<float> steps(particles.Count() + 4, dt);
        module.Update(settings, state, particles, 0, particles.Count(), steps.data());
    }
    // Gives the particle's own velocity without the animated part, which is what Update is
    // expected to change.
    Vector3f Velocity(size_t i = 0) const
    {
        return Vector3f(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
    }
    ParticleSystemParticles particles;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
};

// Compares axis by axis, so a failure names the axis; a NaN fails too, because no difference from
// it is within the tolerance.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "axis " << c;
}

// Gives the magnitude and the three axes the same constant limit, so a test can switch
// separateAxis on without changing the number it expects. Drag and the drag multipliers stay as
// constructed.
ClampVelocityModule Limiting(float dampen, float limit)
{
    ClampVelocityModule module(kMemParticles);
    module.SetEnabled(true);
    module.dampen = dampen;
    module.magnitude.Reset(MinMaxCurveState::Constant, limit);
    for (MinMaxCurve* axis : {&module.x, &module.y, &module.z})
        axis->Reset(MinMaxCurveState::Constant, limit);
    return module;
}

TEST(ClampVelocityModule, TheDampenSharePullsTheSpeedTowardTheLimit)
{
    struct Case
    {
        const char* name;
        float dampen;
        bool separateAxis;
        Vector3f velocity;
        Vector3f animated;
        // With full dampen even a step of 0.001 s must reach the limit, whereas a step of zero
        // must leave the velocity alone.
        float dt;
        Vector3f expected;
    };
    // The limit is 2 in every row. Speed 5 exceeds it by 3, so a dampen of 0.5 takes off 1.5 and
    // leaves 3.5. With an animated velocity of 1 the total 4 + 1 = 5 comes down to 2, and taking
    // the animated 1 off again leaves 1. Per axis, -6 and 3 are cut separately to -2 and 2.
    const Case cases[] = {
        {"dampen 0 limits nothing", 0.0f, false, Vector3f(5, 0, 0), Vector3f(0, 0, 0), kStep, Vector3f(5, 0, 0)},
        {"dampen 1: the limit in one step", 1.0f, false, Vector3f(0, 5, 0), Vector3f(0, 0, 0), 0.001f,
         Vector3f(0, 2, 0)},
        {"dampen 0.5 at 1/30 s: half the excess", 0.5f, false, Vector3f(5, 0, 0), Vector3f(0, 0, 0), kStep,
         Vector3f(3.5f, 0, 0)},
        {"a zero step limits nothing", 1.0f, false, Vector3f(5, 0, 0), Vector3f(0, 0, 0), 0.0f, Vector3f(5, 0, 0)},
        {"below the limit: unchanged", 1.0f, false, Vector3f(1, 1, 0), Vector3f(0, 0, 0), kStep, Vector3f(1, 1, 0)},
        {"the animated velocity counts but stays", 1.0f, false, Vector3f(4, 0, 0), Vector3f(1, 0, 0), kStep,
         Vector3f(1, 0, 0)},
        {"at rest stays at rest", 1.0f, false, Vector3f(0, 0, 0), Vector3f(0, 0, 0), kStep, Vector3f(0, 0, 0)},
        {"per axis keeps each sign", 1.0f, true, Vector3f(-6, 3, 0), Vector3f(0, 0, 0), kStep, Vector3f(-2, 2, 0)},
        {"per axis at rest stays at rest", 1.0f, true, Vector3f(0, 0, 0), Vector3f(0, 0, 0), kStep, Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClampVelocityModule module = Limiting(c.dampen, 2.0f);
        module.separateAxis = c.separateAxis;
        MovingParticles p({c.velocity});
        for (int k = 0; k < 3; ++k)
            p.particles.animatedVelocity[k][0] = c.animated[k];
        p.Run(module, c.dt);
        ExpectNear(p.Velocity(), c.expected);
        // Exact equality, since Update may read the animated velocity but must not write it.
        EXPECT_EQ(p.particles.animatedVelocity[0][0], c.animated.x);
    }
}

TEST(ClampVelocityModule, PerAxisLimitsAreTakenInTheirOwnSpace)
{
    // The emitter is scaled by 2: a local limit of 1 is a world speed of 2, and a world limit of 1 a local one of 0.5.
    struct Case
    {
        const char* name;
        ParticleSystemSimulationSpace space;
        bool inWorldSpace;
        float expected;
    };
    const Case cases[] = {
        {"world simulation, world limits", ParticleSystemSimulationSpace::World, true, 1.0f},
        {"world simulation, local limits", ParticleSystemSimulationSpace::World, false, 2.0f},
        {"local simulation, local limits", ParticleSystemSimulationSpace::Local, false, 1.0f},
        {"local simulation, world limits", ParticleSystemSimulationSpace::Local, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClampVelocityModule module = Limiting(1.0f, 1.0f);
        // The space setting is tested on the per-axis limits, so the single magnitude limit has to
        // be out of play.
        module.separateAxis = true;
        module.inWorldSpace = c.inWorldSpace;
        // Speed 5 lies above the largest expected limit of 2, so with full dampen the result is
        // the converted limit itself.
        MovingParticles p({Vector3f(5, 0, 0)});
        p.settings.moveWithTransform = static_cast<int32_t>(c.space);
        // Nothing links the two matrices here: both are set by hand and must stay inverse to each
        // other, 2 against 0.5, for the four rows to agree.
        p.state.localToWorld.SetScale(Vector3f(2, 2, 2));
        p.state.worldToLocal.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
        p.Run(module);
        ExpectNear(p.Velocity(), Vector3f(c.expected, 0, 0));
    }
}

TEST(ClampVelocityModule, DragSlowsButNeverReverses)
{
    struct Case
    {
        const char* name;
        float drag;
        bool bySize;
        bool bySpeed;
        float size;
        float expectedSpeed; // from 3 along (0.6, 0.8, 0), one step of 0.1 s
    };
    constexpr float kPi = 3.1415927f;
    // The speed lost is the drag times the 0.1 s step: a drag of 5 takes 0.5 off 3. By size it is
    // also multiplied by the area of a circle of diameter 2, which is pi; by speed it is
    // multiplied by 3 squared, so a drag of 0.5 takes 0.45. The last row would lose 10, more than
    // the 3 there is, and must end at 0.
    const Case cases[] = {
        {"plain drag", 5.0f, false, false, 1.0f, 2.5f},
        {"drag by the cross-section", 5.0f, true, false, 2.0f, 3.0f - 0.1f * 5.0f * kPi},
        {"drag by the squared speed", 0.5f, false, true, 1.0f, 3.0f - 0.1f * 0.5f * 9.0f},
        {"drag larger than the speed stops the particle", 100.0f, false, false, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A dampen of 0 turns the limit off although 1 is below the starting speed of 3, so the
        // whole change comes from drag.
        ClampVelocityModule module = Limiting(0.0f, 1.0f);
        module.drag.Reset(MinMaxCurveState::Constant, c.drag);
        module.multiplyDragByParticleSize = c.bySize;
        module.multiplyDragByParticleVelocity = c.bySpeed;
        // A current size of 2 read over a start size of 1, and the largest axis of the three.
        MovingParticles p({Vector3f(1.8f, 2.4f, 0.0f)});
        // The x size is deliberately the smallest: using it in place of the largest axis would
        // give a sixteenth of the expected drag in the cross-section row.
        p.particles.currentSize[0][0] = 0.5f;
        p.particles.currentSize[2][0] = c.size;
        p.Run(module, 0.1f);
        ExpectNear(p.Velocity(), Vector3f(0.6f, 0.8f, 0.0f) * c.expectedSpeed, 1e-4f);
    }
    // Drag with a dampen of 0 still acts, and a particle at rest stays at rest.
    ClampVelocityModule module = Limiting(0.0f, 1.0f);
    module.drag.Reset(MinMaxCurveState::Constant, 2.0f);
    MovingParticles p({Vector3f(0, 0, 0), Vector3f(0, 0, 4)});
    p.particles.animatedVelocity[2][1] = 1.0f;
    // The size multiplier is on in a reset module, so it is turned off here to make the loss the
    // plain 2 * 0.5 s = 1.
    module.multiplyDragByParticleSize = false;
    module.multiplyDragByParticleVelocity = false;
    p.Run(module, 0.5f);
    // A particle with no speed has no direction to scale; a division by its zero length would show
    // up here as NaN and fail.
    ExpectNear(p.Velocity(0), Vector3f(0, 0, 0));
    ExpectNear(p.Velocity(1), Vector3f(0, 0, 3)); // the total 5 slowed to 4, less the animated 1
}

TEST(ClampVelocityModule, AxesFollowTheKernelOfX)
{
    // x in two constants: y and z use their own constants with their own draws; y holds a single
    // constant, so its own scalar.
    ClampVelocityModule module = Limiting(1.0f, 1.0f);
    module.separateAxis = true;
    // Reset gives the upper constant and SetMinScalar the lower one, so x is limited somewhere
    // from 1 to 3, and z below from 2 to 4.
    module.x.Reset(MinMaxCurveState::TwoConstants, 3.0f);
    module.x.SetMinScalar(1.0f);
    module.y.Reset(MinMaxCurveState::Constant, 1.5f);
    module.z.Reset(MinMaxCurveState::TwoConstants, 4.0f);
    module.z.SetMinScalar(2.0f);
    // All axes start at 10, above the highest limit of 4, so each ends on its limit. The negative
    // y shows that the sign survives a per-axis limit.
    std::vector<Vector3f> velocities(20, Vector3f(10, -10, 10));
    MovingParticles p(velocities);
    p.Run(module);
    for (size_t i = 0; i < velocities.size(); ++i)
    {
        // Repeats the module's own random sequence: the particle's seed plus the module's offset,
        // then one draw each for x, y and z in that order. A change to the offset or the order in
        // Update has to be matched here.
        Rand random(static_cast<int32_t>(p.particles.randomSeed[i] + ClampVelocityModuleRandom::kLimit));
        const float rx = random.GetFloat();
        // The draw for y is thrown away but must still be taken, or rz would receive y's number.
        random.GetFloat();
        const float rz = random.GetFloat();
        // Lower constant plus the draw times the spread: a draw of 0.5 limits x to 2 and z to 3,
        // while y ignores its draw and stays at 1.5.
        ExpectNear(p.Velocity(i), Vector3f(1.0f + 2.0f * rx, -1.5f, 2.0f + 2.0f * rz), 1e-5f);
    }

    // x on a curve, y a constant: y lacks the curve the case reads and is held at its constant.
    MakeCurveFor(MinMaxCurveKernel::Curve, module.x);
    // y keeps its constant 1.5 from the first half, and z now has a constant too, so x alone
    // follows a curve.
    module.z.Reset(MinMaxCurveState::Constant, 0.25f);
    // A new set of particles is needed because those in p have already been slowed to their
    // limits.
    MovingParticles q(velocities);
    q.Run(module);
    for (size_t i = 0; i < velocities.size(); ++i)
    {
        // The curve dips below 0 here: a negative limit is taken as it is.
        const float limitX = module.x.Evaluate(q.particles.age[i] * 0.01f, 0.0f);
        // A limit can lower the speed of 10 but not raise it: a curve value of 0.8 gives 0.8,
        // while one of 12 would leave 10.
        EXPECT_NEAR(q.Velocity(i).x, std::min(limitX, 10.0f), 1e-4f) << i;
        EXPECT_NEAR(q.Velocity(i).y, -1.5f, 1e-5f) << i;
        EXPECT_NEAR(q.Velocity(i).z, 0.25f, 1e-5f) << i;
    }
}

TEST(ClampVelocityModule, MagnitudeKernelsMatchTheSettingAtTheParticlesAge)
{
    for (MinMaxCurveKernel kernel : kAllKernels)
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        ClampVelocityModule module = Limiting(1.0f, 1.0f);
        MakeCurveFor(kernel, module.magnitude);
        // The result is compared with the limit directly, with no minimum taken, so the curves
        // under test have to stay below 50.
        std::vector<Vector3f> velocities(37, Vector3f(0, 0, 50));
        MovingParticles p(velocities);
        p.Run(module);
        for (size_t i = 0; i < velocities.size(); ++i)
        {
            // The magnitude uses a single draw per particle, from the same seed offset as the
            // axes. Age is a percentage of the lifetime, hence the factor 0.01 that turns it into
            // curve time.
            const float r = ParticleRandom01(p.particles.randomSeed[i], ClampVelocityModuleRandom::kLimit);
            const float limit = module.magnitude.Evaluate(p.particles.age[i] * 0.01f, r);
            EXPECT_NEAR(p.Velocity(i).z, limit, 1e-4f) << i;
        }
    }
}

TEST(ClampVelocityModule, ResetKeepsTheLimitsAndTheStoredFormClamps)
{
    // The component's reset resets every module of its block.
    ParticleSystemModules modules(kMemParticles);
    // A reference into the block, so the checks after modules.Reset() see the module that was
    // reset.
    ClampVelocityModule& module = modules.clampVelocityModule;
    EXPECT_EQ(module.drag.GetScalar(), 0.0f);
    EXPECT_EQ(module.magnitude.GetScalar(), 1.0f);
    EXPECT_TRUE(module.multiplyDragByParticleSize);
    module.SetEnabled(true);
    module.magnitude.Reset(MinMaxCurveState::Constant, 7.0f);
    module.x.Reset(MinMaxCurveState::Constant, 3.0f);
    module.drag.Reset(MinMaxCurveState::Constant, 2.0f);
    module.dampen = 0.4f;
    module.separateAxis = true;
    module.multiplyDragByParticleSize = false;
    // Drag, dampen and the flags return to their defaults, but the limits of 7 and 3 must survive.
    modules.Reset();
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.magnitude.GetScalar(), 7.0f);
    EXPECT_EQ(module.x.GetScalar(), 3.0f);
    EXPECT_EQ(module.drag.GetScalar(), 0.0f);
    EXPECT_EQ(module.dampen, 0.0f);
    EXPECT_FALSE(module.separateAxis);
    EXPECT_TRUE(module.multiplyDragByParticleSize);

    module.SetEnabled(true);
    // Both constants are negative so that the lower one is shown to be clamped as well: -2 and -3
    // are each read back as 0.
    module.y.Reset(MinMaxCurveState::TwoConstants, -2.0f);
    module.y.SetMinScalar(-3.0f);
    module.drag.Reset(MinMaxCurveState::Constant, 200000.0f);
    module.dampen = 1.5f;
    module.inWorldSpace = true;
    ByteBuffer bytes(kMemTest);
    WriteValue(module, bytes);
    // A freshly built module, so the 7 read back for the magnitude can have come from the stored
    // bytes and not from earlier settings.
    ClampVelocityModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.magnitude.GetScalar(), 7.0f);
    EXPECT_EQ(read.y.GetScalar(), 0.0f);
    EXPECT_EQ(read.y.GetMinScalar(), 0.0f);
    // Drag is held to at most 100000 and dampen to at most 1 after the round trip, from 200000 and
    // 1.5.
    EXPECT_EQ(read.drag.GetScalar(), 100000.0f);
    EXPECT_EQ(read.dampen, 1.0f);
    EXPECT_TRUE(read.inWorldSpace);
    EXPECT_TRUE(read.multiplyDragByParticleSize);
}

} // namespace ClampVelocityModuleTestsDetail
