// Velocity over lifetime, linear stage and speed modifier, on a buffer of its own: the spaces, the
// shared mode of x, y and z with its error, per-axis draws, the speed modifier's stable per-particle
// value, and the kernels against the one-particle rule.
#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Math/Random/Rand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VelocityModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// Holds what one update of the module needs: default settings and state, a buffer of random
// particles, and the time steps. Tests change the settings or state first, then call Update and
// read the particle arrays back. The same count and seed are meant to give the same particles.
struct VelocitySetup
{
    explicit VelocitySetup(size_t count, uint32_t seed = 19)
    {
        FillRandomParticles(particles, count, seed);
        // This has to come before any Update with an active speed modifier, which writes into
        // velocityScale. The tests expect entries that nothing has written to hold 1.
        particles.EnableVelocityScale();
        // Starting from zero makes whatever is read after Update the module's own contribution.
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < count; ++i)
                particles.animatedVelocity[c][i] = 0.0f;
        // The four extra entries leave room for code that takes time steps in groups of four and
        // reads past the last particle.
        deltaTimes.assign(count + 4, 0.02f);
    }
    // Particles before first must stay untouched; the range runs from there to the end of the
    // buffer.
    void Update(const VelocityModule& module, size_t first = 0)
    {
        module.Update(settings, state, particles, first, particles.Count(), deltaTimes.data());
    }
    Vector3f Animated(size_t i) const
    {
        return Vector3f(particles.animatedVelocity[0][i], particles.animatedVelocity[1][i],
                        particles.animatedVelocity[2][i]);
    }
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
    std::vector<float> deltaTimes;
};

// Repeats the module's draws for one particle: a single generator seeded from the particle's seed
// plus an offset, then three values taken in the order x, y, z. The order matters, since taking y
// first would give it the value that belongs to x. The sum is unsigned, so a large seed wraps
// around instead of overflowing.
void LinearRandoms(uint32_t seed, float r[3])
{
    Rand random(static_cast<int32_t>(seed + VelocityModuleRandom::kLinear));
    for (int c = 0; c < 3; ++c)
        r[c] = random.GetFloat();
}
} // namespace VelocityModuleTestsDetail

using namespace VelocityModuleTestsDetail;

TEST(VelocityModule, LinearStageEdgeCases)
{
    struct Case
    {
        const char* name;
        bool worldSimulation;
        bool inWorldSpace;
        float scale;
        Vector3f expected;
    };
    // In the second case the emitter scale multiplies the world-space value, 5 times 2 giving 10.
    const Case cases[] = {
        {"local: y constant 5 adds 5", false, false, 1.0f, Vector3f(0.0f, 5.0f, 0.0f)},
        {"world values in a world simulation with scale 2 add 10", true, true, 2.0f, Vector3f(0.0f, 10.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VelocityModule module(kMemParticles);
        module.y.Reset(MinMaxCurveState::Constant, 5.0f);
        module.inWorldSpace = c.inWorldSpace;
        // Seven is not a multiple of four, so a full group and a partial one are both covered.
        VelocitySetup s(7);
        s.settings.moveWithTransform =
            static_cast<int32_t>(c.worldSimulation ? ParticleSystemSimulationSpace::World : ParticleSystemSimulationSpace::Local);
        s.state.emitterScale = Vector3f(c.scale, c.scale, c.scale);
        s.Update(module);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(s.Animated(i), c.expected);
    }

    // A reset module adds nothing and needs no speed-modifier array.
    VelocityModule reset(kMemParticles);
    EXPECT_FALSE(reset.NeedsSpeedModifier());
    VelocitySetup s(5);
    s.Update(reset);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(s.Animated(i), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(s.particles.velocityScale[i], 1.0f);
    }
}

TEST(VelocityModule, TwoConstantsOfZeroStillRunAndDrawPerAxis)
{
    VelocityModule module(kMemParticles);
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
    {
        // The main scalar is the maximum and is 0, while the minimum is 1, so the value runs from
        // 1 down as the draw rises: 1 - r, or 0.75 for a draw of 0.25. Skipping the module because
        // its main scalar is zero would lose this motion.
        c->Reset(MinMaxCurveState::TwoConstants, 0.0f);
        c->SetMinScalar(1.0f);
    }
    VelocitySetup s(16);
    s.Update(module);
    for (size_t i = 0; i < 16; ++i)
    {
        float r[3];
        LinearRandoms(s.particles.randomSeed[i], r);
        const Vector3f v = s.Animated(i);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_GT(v[c], 0.0f);
            EXPECT_LE(v[c], 1.0f);
            EXPECT_FLOAT_EQ(v[c], 1.0f - r[c]);
        }
        // Different values on two axes with equal curves show that each axis has its own draw.
        EXPECT_NE(v.x, v.y);
    }
}

TEST(VelocityModule, MixedModesLogOnEveryCallAndChangeNothing)
{
    VelocityModule module(kMemParticles);
    // x is a curve and y a constant, which breaks the rule that the three axes share one mode. The
    // error stops the whole update: the speed modifier of 4 is valid by itself, yet velocityScale
    // stays at 1. Two calls give two messages, so the error is not limited to the first time.
    MakeCurveFor(MinMaxCurveKernel::Curve, module.x);
    module.y.Reset(MinMaxCurveState::Constant, 3.0f);
    module.speedModifier.Reset(MinMaxCurveState::Constant, 4.0f);
    VelocitySetup s(4);
    ParticleModuleTestSupport::LogCapture capture;
    s.Update(module);
    s.Update(module);
    ASSERT_EQ(ParticleModuleTestSupport::LogCapture::Messages().size(), 2u);
    EXPECT_EQ(ParticleModuleTestSupport::LogCapture::Messages()[0], VelocityModule::kMixedModesError);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(s.Animated(i), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(s.particles.velocityScale[i], 1.0f);
    }
}

TEST(VelocityModule, SpeedModifierIsEachParticlesOwnAndStable)
{
    VelocityModule module(kMemParticles);
    module.speedModifier.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    module.speedModifier.SetMinScalar(0.5f);
    EXPECT_TRUE(module.NeedsSpeedModifier());
    VelocitySetup s(40);
    s.Update(module);
    // A copy is needed because the second Update writes to the same array. Equal results after the
    // ages change show that the draw depends on the particle and not on its age, and that the
    // modifier replaces the old value instead of multiplying it.
    std::vector<float> first(s.particles.velocityScale.begin(), s.particles.velocityScale.end());
    for (size_t i = 0; i < 40; ++i)
        s.particles.age[i] += 10.0f;
    s.Update(module);
    for (size_t i = 0; i < 40; ++i)
    {
        EXPECT_GE(first[i], 0.5f);
        EXPECT_LE(first[i], 2.0f);
        EXPECT_EQ(s.particles.velocityScale[i], first[i]);
    }
    EXPECT_NE(first[0], first[1]);
}

TEST(VelocityModule, FourParticleKernelsMatchTheOneParticleRuleForEveryCurveMode)
{
    constexpr size_t kCount = 1001;
    for (MinMaxCurveKernel kernel : kAllKernels)
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        VelocityModule module(kMemParticles);
        for (MinMaxCurve* c : {&module.x, &module.y, &module.z, &module.speedModifier})
            MakeCurveFor(kernel, *c);
        // Lowering only y's minimum sets it apart from x and z in the modes that use a minimum, so
        // mixed-up axes would show there.
        module.y.SetMinScalar(module.y.GetMinScalar() - 1.0f);
        VelocitySetup s(kCount, 31);
        // Starting at 5 puts the first particle off a multiple of four. The five before it must
        // keep a velocity of 0 and a scale of 1.
        s.Update(module, 5);
        for (size_t i = 0; i < kCount; ++i)
        {
            // Age is kept as a percentage of the lifetime, while curves take 0 to 1, so an age of
            // 50 is evaluated at 0.5.
            const float t = s.particles.age[i] * 0.01f;
            float r[3];
            LinearRandoms(s.particles.randomSeed[i], r);
            const MinMaxCurve* axes[3] = {&module.x, &module.y, &module.z};
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(s.Animated(i)[c], i < 5 ? 0.0f : axes[c]->Evaluate(t, r[c]), 1e-6f) << i;
            // The speed modifier has a draw of its own, separate from the three linear ones.
            const float modifier = module.speedModifier.Evaluate(
                t, ParticleRandom01(s.particles.randomSeed[i], VelocityModuleRandom::kSpeedModifier));
            ASSERT_NEAR(s.particles.velocityScale[i], i < 5 ? 1.0f : modifier, 1e-6f) << i;
        }
    }
}

TEST(VelocityModule, StoredFormKeepsEveryCurveInOrder)
{
    VelocityModule written(kMemParticles);
    written.SetEnabled(true);
    written.orbitalZ.Reset(MinMaxCurveState::Constant, 1.0f);
    written.radial.Reset(MinMaxCurveState::Constant, -2.0f);
    written.speedModifier.Reset(MinMaxCurveState::Constant, 3.0f);
    MakeCurveFor(MinMaxCurveKernel::TwoCurves, written.x);
    written.inWorldSpace = true;
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    VelocityModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_TRUE(read.inWorldSpace);
    EXPECT_EQ(read.orbitalZ.GetScalar(), 1.0f);
    EXPECT_EQ(read.radial.GetScalar(), -2.0f);
    EXPECT_EQ(read.speedModifier.GetScalar(), 3.0f);
    // Comparing one evaluation of a two-curve x covers both curves, since the draw of 0.6 mixes
    // them. orbitalOffsetY was never set, so its 0 shows that no neighbouring value has slipped
    // into it.
    EXPECT_EQ(read.x.Evaluate(0.3f, 0.6f), written.x.Evaluate(0.3f, 0.6f));
    EXPECT_EQ(read.orbitalOffsetY.GetScalar(), 0.0f);
}

TEST(VelocityModule, ClosedFormAddsTheIntegralOverTheAgeForEveryCurveMode)
{
    constexpr size_t kCount = 1001;
    for (MinMaxCurveKernel kernel : kAllKernels)
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        VelocityModule module(kMemParticles);
        for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
            MakeCurveFor(kernel, *c);
        // Halving z makes it differ from x and y. The scalar is changed after the curve was built,
        // so the optimised form has to be rebuilt and its validity set again before the module
        // uses it.
        module.z.SetScalar(module.z.GetScalar() * 0.5f);
        module.z.SetPolynomialValid(module.z.RebuildOptimizedCurves());
        VelocitySetup s(kCount, 37);
        std::vector<float> startX(s.particles.position[0].begin(), s.particles.position[0].end());
        module.ApplyClosedForm(s.settings, s.state, s.particles);
        // Every seventh particle is enough, as each one costs 2000 curve evaluations.
        for (size_t i = 0; i < kCount; i += 7)
        {
            const float t = s.particles.age[i] * 0.01f;
            float r[3];
            LinearRandoms(s.particles.randomSeed[i], r);
            // The midpoint rule over the age, in seconds.
            constexpr int kSteps = 2000;
            double integral = 0.0;
            for (int k = 0; k < kSteps; ++k)
                integral += module.x.Evaluate(static_cast<float>((k + 0.5) * t / kSteps), r[0]) * (t / kSteps);
            // The integral is over normalised age, so dividing by the inverse lifetime turns it
            // into a distance. A constant 3 at half of a 4 second life gives 1.5, then 1.5 / 0.25
            // = 6, which is 3 units a second for 2 seconds.
            const double seconds = integral / s.particles.invStartLifetime[i];
            ASSERT_NEAR(s.particles.position[0][i] - startX[i], seconds, 5e-4) << i;
            // Animated velocity gets the curve's value at the present age, not the integral. The
            // position check above allows a larger error because its reference is itself a
            // numerical sum.
            ASSERT_NEAR(s.particles.animatedVelocity[2][i], module.z.Evaluate(t, r[2]), 1e-6f) << i;
        }
    }

    // Mixed modes: the error, and nothing moves.
    VelocityModule mixed(kMemParticles);
    mixed.z.Reset(MinMaxCurveState::TwoConstants, 1.0f);
    VelocitySetup s(4);
    const float before = s.particles.position[1][2];
    ParticleModuleTestSupport::LogCapture capture;
    mixed.ApplyClosedForm(s.settings, s.state, s.particles);
    ASSERT_EQ(ParticleModuleTestSupport::LogCapture::Messages().size(), 1u);
    EXPECT_EQ(s.particles.position[1][2], before);
}

TEST(VelocityModule, DisplacementBoundsScaleTheIntegralRangeByTheLongestLife)
{
    VelocityModule module(kMemParticles);
    module.y.Reset(MinMaxCurveState::Constant, 5.0f);
    module.x.Reset(MinMaxCurveState::Constant, -1.0f);
    MinMaxAABB box;
    module.DisplacementBounds(box, Matrix4x4f::Identity, 2.0f);
    // Each axis is its speed times the longest life of 2: x reaches -2 and y reaches 10. Zero
    // stays inside the range because a newborn particle has not moved yet.
    EXPECT_EQ(box.m_Min, Vector3f(-2.0f, 0.0f, 0.0f));
    EXPECT_EQ(box.m_Max, Vector3f(0.0f, 10.0f, 0.0f));

    // World-space values: the box is turned into the local space (a quarter turn about z), never moved.
    module.inWorldSpace = true;
    // The turn maps x to y and y to -x, so y's 0 to 10 becomes x's -10 to 0, and x's -2 to 0
    // becomes y's. The offset of 50 in z would appear in the box if displacements were treated as
    // points.
    Matrix4x4f worldToLocal = Matrix4x4f::Identity;
    worldToLocal.Get(0, 0) = 0.0f;
    worldToLocal.Get(1, 0) = 1.0f;
    worldToLocal.Get(0, 1) = -1.0f;
    worldToLocal.Get(1, 1) = 0.0f;
    worldToLocal.Get(2, 3) = 50.0f;
    // The same box is passed again, and its earlier maximum of 10 in y is gone afterwards, so the
    // call replaces the box instead of growing it.
    module.DisplacementBounds(box, worldToLocal, 2.0f);
    EXPECT_EQ(box.m_Min, Vector3f(-10.0f, -2.0f, 0.0f));
    EXPECT_EQ(box.m_Max, Vector3f(0.0f, 0.0f, 0.0f));
}
