// Rotation over lifetime on a buffer of its own: the direction sign, the axes it writes, the
// integrated form for particles started with an age, and the kernels against the one-particle rule.
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

namespace RotationModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// Random seeds, ages and lifetimes with rotation and angular velocity cleared, so that after one
// update these arrays hold the module's contribution alone. The fixed seed keeps runs repeatable.
struct RotatingParticles
{
    explicit RotatingParticles(size_t count, uint32_t seed = 3)
    {
        FillRandomParticles(particles, count, seed);
        particles.EnableRotation3D();
        particles.EnableAngularVelocity();
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < count; ++i)
            {
                particles.rotation[c][i] = 0.0f;
                particles.angularVelocity[c][i] = 0.0f;
            }
    }
    ParticleSystemParticles particles;
};

// The integral of the setting from 0 to t by Simpson's rule: the reference for the integrated kernels.
float IntegrateNumerically(const MinMaxCurve& curve, float t, float random)
{
    // Simpson's rule needs an even number of steps, because it fits one parabola over each pair.
    constexpr int kSteps = 1000;
    const double h = static_cast<double>(t) / kSteps;
    // The two ends have weight 1; the points between alternate between 4 and 2, starting and
    // ending with 4. At t = 0 the step is 0 and so is the result.
    double sum = curve.Evaluate(0.0f, random) + curve.Evaluate(t, random);
    for (int k = 1; k < kSteps; ++k)
        sum += (k % 2 == 1 ? 4.0 : 2.0) * curve.Evaluate(static_cast<float>(k * h), random);
    // The integral is taken over the fraction of life, not over seconds, so callers still have to
    // scale it by the particle's lifetime.
    return static_cast<float>(sum * h / 3.0);
}
} // namespace RotationModuleTestsDetail

using namespace RotationModuleTestsDetail;

TEST(RotationModule, EdgeCasesOfTheAngularVelocity)
{
    struct Case
    {
        const char* name;
        float z;                 // constant of "curve"; NaN keeps the default
        bool separateAxes;       // x constant 2, y constant -3
        float randomize;         // the initial module's randomizeRotationDirection
        Vector3f expected;       // angular velocity (z, x, y)
    };
    const float kQuarter = RotationModule::kDefaultAngularVelocity;
    const Case cases[] = {
        {"pi/4 per second about z by default", NAN, false, 0.0f, Vector3f(kQuarter, 0.0f, 0.0f)},
        {"a direction of 1 reverses every particle", NAN, false, 1.0f, Vector3f(-kQuarter, 0.0f, 0.0f)},
        {"a negative curve turns back", -2.0f, false, 0.0f, Vector3f(-2.0f, 0.0f, 0.0f)},
        {"separate axes write x and y too", 1.0f, true, 0.0f, Vector3f(1.0f, 2.0f, -3.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RotationModule module(kMemParticles);
        // NaN is the table's mark for leaving the curve alone. It is tested with isnan because NaN
        // compares unequal even to itself.
        if (!std::isnan(c.z))
            module.curve.Reset(MinMaxCurveState::Constant, c.z);
        // Set for each case, including those with separateAxes off, where the zeros expected for x
        // and y show that these constants are not read.
        module.x.Reset(MinMaxCurveState::Constant, 2.0f);
        module.y.Reset(MinMaxCurveState::Constant, -3.0f);
        module.separateAxes = c.separateAxes;
        RotatingParticles p(64);
        module.Update(p.particles, c.randomize, 0, 64);
        for (size_t i = 0; i < 64; ++i)
        {
            // A random of exactly 0 never beats a direction of 0; these seeds have none.
            ASSERT_GT(ParticleRandom01(p.particles.randomSeed[i], InitialModuleRandom::kRotationDirection), 0.0f);
            // expected follows the arrays' axis order, not its own member names: in the last case
            // 1 comes from curve, 2 from the module's x and -3 from its y.
            ASSERT_EQ(p.particles.angularVelocity[0][i], c.expected.x) << i;
            ASSERT_EQ(p.particles.angularVelocity[1][i], c.expected.y) << i;
            ASSERT_EQ(p.particles.angularVelocity[2][i], c.expected.z) << i;
        }
    }
}

TEST(RotationModule, TheDirectionSignComesFromEachParticlesSeed)
{
    RotationModule module(kMemParticles);
    RotatingParticles p(200);
    // A direction of 0.5 should reverse about half the particles. Each one must agree with the
    // shared sign function, so that its direction depends on its seed and not on its index.
    module.Update(p.particles, 0.5f, 0, 200);
    int reversed = 0;
    for (size_t i = 0; i < 200; ++i)
    {
        const float sign = ParticleRotationDirectionSign(p.particles.randomSeed[i], 0.5f);
        ASSERT_EQ(p.particles.angularVelocity[0][i], sign * RotationModule::kDefaultAngularVelocity);
        reversed += sign < 0.0f ? 1 : 0;
    }
    // Wide bounds around the expected 100: they catch a sign that hardly varies without asking for
    // an exact split.
    EXPECT_GT(reversed, 50);
    EXPECT_LT(reversed, 150);
}

TEST(RotationModule, ProceduralTurnIsTheIntegralOverTheAgeAndUsesTheSameRandom)
{
    RotationModule module(kMemParticles);
    // Constants of -1 and 3 make the rate differ from particle to particle, so the integrated form
    // passes only if it uses the same draw as the per-step form.
    module.curve.Reset(MinMaxCurveState::TwoConstants, 3.0f);
    module.curve.SetMinScalar(-1.0f);
    RotatingParticles p(8);
    for (size_t i = 0; i < 8; ++i)
    {
        // Age is a percentage of the lifetime: the first four are newborn and the last four have
        // lived it all.
        p.particles.age[i] = i < 4 ? 0.0f : 100.0f;
        p.particles.invStartLifetime[i] = 0.5f; // two seconds
    }
    // The two updates fill different arrays, rotation here and angular velocity below, so both
    // results can be compared on the same particles. A rate of 1.5 over two seconds must give a
    // turn of 3.
    module.UpdateProcedural(p.particles, 0.0f);
    module.Update(p.particles, 0.0f, 0, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        if (i < 4)
            EXPECT_EQ(p.particles.rotation[0][i], 0.0f);
        else // the whole life at this particle's own constant speed: the speed it keeps spinning at
            EXPECT_NEAR(p.particles.rotation[0][i], 2.0f * p.particles.angularVelocity[0][i], 1e-6f);
    }
}

TEST(RotationModule, FourParticleKernelsMatchTheOneParticleRuleForEveryCurveMode)
{
    constexpr size_t kCount = 1001;
    // Starting at 1 leaves 1000 particles for Update, beginning off a multiple of four, and one
    // particle that it must not touch. UpdateProcedural takes no range and covers all 1001, which
    // is 250 groups of four and one left over.
    constexpr size_t kFirst = 1;
    for (MinMaxCurveKernel kernel : kAllKernels)
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        RotationModule module(kMemParticles);
        MakeCurveFor(kernel, module.curve);
        // Makes sure the curve built for this round really selects the kernel under test;
        // otherwise the loop could check one kernel several times.
        ASSERT_EQ(SelectMinMaxCurveKernel(module.curve), kernel);
        RotatingParticles p(kCount, 17);
        module.Update(p.particles, 0.3f, kFirst, kCount);
        module.UpdateProcedural(p.particles, 0.3f);
        for (size_t i = 0; i < kCount; ++i)
        {
            const uint32_t seed = p.particles.randomSeed[i];
            // Turns the age from percent into the 0 to 1 time that the curve expects.
            const float t = p.particles.age[i] * 0.01f;
            const float r = ParticleRandom01(seed, RotationModuleRandom::kOverLifetime);
            const float sign = ParticleRotationDirectionSign(seed, 0.3f);
            // Particle 0 lies before the updated range, so its angular velocity keeps the 0 it
            // started with.
            const float expected = i < kFirst ? 0.0f : module.curve.Evaluate(t, r) * sign;
            ASSERT_NEAR(p.particles.angularVelocity[0][i], expected, 1e-6f) << i;
            // Dividing by the inverse lifetime turns the integral over the life fraction into one
            // over seconds: with an inverse of 0.5, a two-second life, it doubles. Particle 0 is
            // included, because the procedural update covers it.
            const float turned = IntegrateNumerically(module.curve, t, r) * sign / p.particles.invStartLifetime[i];
            // The tolerance is wider than for the rate, since the reference is itself a numerical
            // sum and is multiplied by the lifetime.
            ASSERT_NEAR(p.particles.rotation[0][i], turned, 2e-4f) << i;
        }
    }
}

TEST(RotationModule, StoredFormRoundTripsEveryAxis)
{
    RotationModule written(kMemParticles);
    // The values written here differ from the defaults of a new module, so a field lost on the way
    // would show in the one read back.
    written.SetEnabled(true);
    MakeCurveFor(MinMaxCurveKernel::TwoCurves, written.x);
    written.y.Reset(MinMaxCurveState::Constant, -7.0f);
    written.separateAxes = true;
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    RotationModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_TRUE(read.separateAxes);
    // Reading must leave the curve with a valid polynomial form, without a separate rebuild by the
    // caller.
    EXPECT_TRUE(read.x.IsPolynomialValid());
    EXPECT_EQ(read.x.Evaluate(0.6f, 0.25f), written.x.Evaluate(0.6f, 0.25f));
    EXPECT_EQ(read.y.GetScalar(), -7.0f); // no clamp
    // This axis was left alone before writing, so its default has to survive the trip beside the
    // changed ones.
    EXPECT_EQ(read.curve.GetScalar(), RotationModule::kDefaultAngularVelocity);
}
