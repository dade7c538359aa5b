// Inherit velocity's share over the particles' life on a buffer of its own: the emitter velocity now
// or at birth, the spaces that get none, and particles started procedurally with an age behind them.
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

namespace InheritVelocityModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// Runs InheritVelocityModule::Update on hand-built buffers and compares the animated velocity it
// leaves with a share worked out again in the test. InheritingParticles supplies particles,
// settings and state in world space, and Inheriting supplies an enabled module whose curve suits
// one kernel. The expected value is a source velocity times the curve at the particle's age, with
// the random number taken from the particle's own seed. The last test gets its particles from
// InitialModule::StartProcedural instead, which must run before the update because it stores the
// birth velocity that the update reads.
const Vector3f kEmitter(3.0f, -1.0f, 0.5f);

struct InheritingParticles
{
    // Leaves the particles with no animated velocity, so what is there after Run came from the
    // module.
    explicit InheritingParticles(size_t count)
    {
        FillRandomParticles(particles, count, 19);
        particles.EnableInitialVelocity();
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
            {
                particles.animatedVelocity[c][i] = 0.0f;
                // Gives 0.5, 1 and 1.5 on x, y and z, which differs from kEmitter on each axis, so
                // a module reading the wrong source fails the comparison.
                particles.initialVelocity[c][i] = static_cast<float>(c + 1) * 0.5f; // the birth velocity
            }
        settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        state.emitterVelocity = kEmitter;
    }
    void Run(const InheritVelocityModule& module)
    {
        module.Update(settings, state, particles, 0, particles.Count());
    }
    ParticleSystemParticles particles;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
};

InheritVelocityModule Inheriting(InheritVelocityMode mode, MinMaxCurveKernel kernel)
{
    InheritVelocityModule module(kMemParticles);
    module.SetEnabled(true);
    module.mode = mode;
    MakeCurveFor(kernel, module.curve);
    return module;
}
} // namespace InheritVelocityModuleTestsDetail

using namespace InheritVelocityModuleTestsDetail;

TEST(InheritVelocityModule, TheShareOverLifeOfTheVelocityNowOrAtBirth)
{
    for (InheritVelocityMode mode : {InheritVelocityMode::Current, InheritVelocityMode::Initial})
        for (MinMaxCurveKernel kernel : kAllKernels)
        {
            // The tens digit tells the mode and the rest the kernel in a failure message.
            SCOPED_TRACE(static_cast<int>(mode) * 10 + static_cast<int>(kernel));
            const InheritVelocityModule module = Inheriting(mode, kernel);
            // 23 is no multiple of four, so a range handled in fours ends with three particles
            // over.
            InheritingParticles p(23);
            p.Run(module);
            // A constant share at birth went into the velocity then: nothing over life.
            const bool overLife = mode == InheritVelocityMode::Current || module.SharesOverLifetime();
            for (size_t i = 0; i < 23; ++i)
            {
                // The random number depends only on the particle's seed and the module's own
                // constant, so the test can repeat it without knowing any draw order.
                const float r = ParticleRandom01(p.particles.randomSeed[i], InheritVelocityModuleRandom::kShare);
                // Age is a percentage of the lifetime: 50 gives 0.5 on the curve. The cap keeps a
                // particle at 100 or beyond just below the curve's end, as in the module.
                const float share = module.curve.Evaluate(std::min(p.particles.age[i] * 0.01f, 0.99999f), r);
                for (int c = 0; c < 3; ++c)
                {
                    const float source = mode == InheritVelocityMode::Current ? kEmitter[c] : p.particles.initialVelocity[c][i];
                    // With a share of 0.5, Current mode expects 1.5 on x, from 3 times 0.5, and a
                    // constant kernel in Initial mode expects 0.
                    ASSERT_NEAR(p.particles.animatedVelocity[c][i], overLife ? source * share : 0.0f, 1e-4f) << i;
                }
            }
        }
}

TEST(InheritVelocityModule, LocalAndCustomSpaceGetNothingOverLife)
{
    for (ParticleSystemSimulationSpace space : {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::Custom})
        for (InheritVelocityMode mode : {InheritVelocityMode::Current, InheritVelocityMode::Initial})
        {
            SCOPED_TRACE(static_cast<int>(space) * 10 + static_cast<int>(mode));
            InheritingParticles p(9);
            p.settings.moveWithTransform = static_cast<int32_t>(space);
            // The Curve kernel has a share over life in both modes, so a zero here can only come
            // from the simulation space.
            p.Run(Inheriting(mode, MinMaxCurveKernel::Curve));
            for (size_t i = 0; i < 9; ++i)
                EXPECT_EQ(p.particles.animatedVelocity[0][i], 0.0f) << i;
        }
}

TEST(InheritVelocityModule, ProceduralParticlesInheritOnlyThroughTheirStoredVelocity)
{
    InitialModule initial(kMemParticles);
    initial.SeedEmissionRandom(5);
    ParticleSystemReadOnlyState settings;
    settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    ParticleProceduralEmission record;
    record.time = 1.0f;
    // Particle i starts with an age of 0.4 + 0.05 i seconds, from 0.4 up to 0.75 for the eighth.
    record.timeOffset = 0.4f;
    record.interval = 0.05f;
    record.particleCount = 8;
    record.validCount = 8;
    ParticleSystemParticles particles;
    // The array for birth velocities has to be there before the start, which fills it with the
    // emitter velocity passed in.
    particles.EnableInitialVelocity();
    size_t appended = 0;
    initial.StartProcedural(settings, particles, Matrix4x4f::Identity, kEmitter, record, appended);
    ASSERT_EQ(particles.Count(), 8u);
    ParticleSystemState state;
    // With the current velocity at zero, a nonzero result can only come from the stored one.
    state.emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f); // the emitter has stopped since
    for (MinMaxCurveKernel kernel : {MinMaxCurveKernel::Constant, MinMaxCurveKernel::TwoConstants, MinMaxCurveKernel::Curve})
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        const InheritVelocityModule module = Inheriting(InheritVelocityMode::Initial, kernel);
        // The same buffer serves all three kernels, so the result of the one before must be
        // cleared.
        for (int c = 0; c < 3; ++c)
            std::fill(particles.animatedVelocity[c].begin(), particles.animatedVelocity[c].end(), 0.0f);
        module.Update(settings, state, particles, 0, particles.Count());
        for (size_t i = 0; i < particles.Count(); ++i)
        {
            // No birth share in their velocity; a curve share from the velocity stored at their start.
            EXPECT_EQ(particles.initialVelocity[0][i], kEmitter.x) << i;
            const float r = ParticleRandom01(particles.randomSeed[i], InheritVelocityModuleRandom::kShare);
            const float share = module.curve.Evaluate(std::min(particles.age[i] * 0.01f, 0.99999f), r);
            const float expected = kernel == MinMaxCurveKernel::Curve ? kEmitter.x * share : 0.0f;
            EXPECT_NEAR(particles.animatedVelocity[0][i], expected, 1e-4f) << i;
        }
    }
}
