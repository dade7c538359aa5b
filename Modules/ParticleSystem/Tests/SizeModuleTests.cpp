// The size step: size over lifetime and size by speed on a buffer of their own, their edge cases,
// the four-particle kernels against the one-particle rule, the single-record forms and the stored
// form.
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include "Modules/ParticleSystem/Tests/BySpeedModuleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace SizeModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// One particle of start size (1, 2, 3) at the given age and velocity.
struct OneParticle
{
    // Random data fills the particle first, then age, sizes and velocity are overwritten. Animated
    // velocity is zeroed so that the speed is exactly the length of the velocity passed in.
    explicit OneParticle(float agePercent = 50.0f, Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f))
    {
        FillRandomParticles(particles, 1, 5);
        particles.age[0] = agePercent;
        for (int c = 0; c < 3; ++c)
        {
            particles.startSize[c][0] = static_cast<float>(c + 1);
            // The current size starts at ten times the start size, so a step that scaled the wrong
            // one would show: a constant curve of 0.5 must give x = 0.5, where the stale current
            // size would give 5.
            particles.currentSize[c][0] = 10.0f * static_cast<float>(c + 1);
            particles.velocity[c][0] = velocity[c];
            particles.animatedVelocity[c][0] = 0.0f;
        }
    }
    Vector3f Size() const
    {
        return Vector3f(particles.currentSize[0][0], particles.currentSize[1][0], particles.currentSize[2][0]);
    }
    ParticleSystemParticles particles;
};

// Builds a record by writing its slots directly. The seed goes into the raw words as an integer,
// because storing it as a float would change its bits and with them the random value drawn from
// it.
ParticleExplicitRecord RecordOf(float startLifetime, float remaining, Vector3f velocity, uint32_t seed)
{
    ParticleExplicitRecord record;
    record.SetFloat(27, startLifetime);
    record.SetFloat(26, remaining);
    for (int c = 0; c < 3; ++c)
        record.SetFloat(3 + c, velocity[c]);
    record.words[25] = seed;
    return record;
}
} // namespace SizeModuleTestsDetail

using namespace SizeModuleTestsDetail;

TEST(SizeModule, EdgeCasesOfTheSizeStep)
{
    struct Case
    {
        const char* name;
        float curveX;            // constant of the x curve
        bool separateAxes;       // y curve constant 3, z curve constant -1 when separate
        Vector3f expected;       // from start size (1, 2, 3)
    };
    // The curve value is clamped at 0 before it scales the start size. With separate axes y gives
    // 2 * 3 = 6, and z gives 0 because its -1 is clamped.
    const Case cases[] = {
        {"a negative curve gives size 0", -2.0f, false, Vector3f(0.0f, 0.0f, 0.0f)},
        {"y and z follow the x curve without separate axes", 0.5f, false, Vector3f(0.5f, 1.0f, 1.5f)},
        {"separate axes use their own curves, clamped", 0.5f, true, Vector3f(0.5f, 6.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SizeModule module(kMemParticles);
        module.curve.Reset(MinMaxCurveState::Constant, c.curveX);
        // The y and z curves are set in the non-separate cases too, which shows that they are
        // ignored there: if they were used, the second case would end with y = 6 and z = 0.
        module.y.Reset(MinMaxCurveState::Constant, 3.0f);
        module.z.Reset(MinMaxCurveState::Constant, -1.0f);
        module.separateAxes = c.separateAxes;
        OneParticle p;
        module.Update(p.particles, 0, 1);
        EXPECT_EQ(p.Size(), c.expected);
    }
}

TEST(SizeBySpeedModule, EdgeCasesOfTheSpeedRange)
{
    // The curve is the default ramp (value = t), so the size x is start size 1 times t.
    struct Case
    {
        const char* name;
        Vector2f range;
        float speed;
        float expectedT;
    };
    // With bounds (1, 5) speed 3 gives (3 - 1) / 4 = 0.5. Equal bounds of 2 give 2 * (2.25 - 2) =
    // 0.5, and speed 4 gives 4, clamped to 1. Reversed bounds (4, 0) give (1 - 4) / (0 - 4) = 0.75
    // at speed 1.
    const Case cases[] = {
        {"equal bounds 0 map every speed to 0", Vector2f(0.0f, 0.0f), 5.0f, 0.0f},
        {"equal bounds a: a times (speed - a)", Vector2f(2.0f, 2.0f), 2.25f, 0.5f},
        {"equal bounds a clamp at 1", Vector2f(2.0f, 2.0f), 4.0f, 1.0f},
        {"a particle at rest with a range from 0", Vector2f(0.0f, 4.0f), 0.0f, 0.0f},
        {"inside the range", Vector2f(1.0f, 5.0f), 3.0f, 0.5f},
        {"reversed bounds: above the minimum gives 0", Vector2f(4.0f, 0.0f), 5.0f, 0.0f},
        {"reversed bounds: below the minimum towards 1", Vector2f(4.0f, 0.0f), 1.0f, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SizeBySpeedModule module(kMemParticles);
        module.range = c.range;
        OneParticle p(50.0f, Vector3f(0.0f, c.speed, 0.0f));
        module.Update(p.particles, 0, 1, false);
        EXPECT_NEAR(p.particles.currentSize[0][0], c.expectedT, 1e-6f);
    }
}

TEST(SizeBySpeedModule, ScalesTheStartSizesAloneAndTheSizeModulesOutputAfterIt)
{
    SizeModule size(kMemParticles);
    size.curve.Reset(MinMaxCurveState::Constant, 0.5f);
    SizeBySpeedModule bySpeed(kMemParticles);
    bySpeed.curve.Reset(MinMaxCurveState::Constant, 3.0f);

    OneParticle alone;
    // The last argument picks the base that is scaled. False takes the start size, so the result
    // is 3 * (1, 2, 3), whatever the current size held before.
    bySpeed.Update(alone.particles, 0, 1, false);
    EXPECT_EQ(alone.Size(), Vector3f(3.0f, 6.0f, 9.0f));

    OneParticle both;
    size.Update(both.particles, 0, 1);
    // True scales the current size in place, so the size module has to run first: (1, 2, 3) * 0.5
    // * 3 = (1.5, 3, 4.5).
    bySpeed.Update(both.particles, 0, 1, true);
    EXPECT_EQ(both.Size(), Vector3f(1.5f, 3.0f, 4.5f));
}

TEST(SizeModule, FourParticleKernelsMatchTheOneParticleRuleForEveryCurveMode)
{
    constexpr size_t kCount = 1001;
    for (MinMaxCurveKernel kernel : kAllKernels)
        for (bool bySpeed : {false, true})
        {
            SCOPED_TRACE(static_cast<int>(kernel));
            SCOPED_TRACE(bySpeed);
            SizeModule size(kMemParticles);
            SizeBySpeedModule speed(kMemParticles);
            MinMaxCurve& x = bySpeed ? speed.curve : size.curve;
            MakeCurveFor(kernel, x);
            // Makes sure that the generated curve really selects the kernel under test. Otherwise
            // the loop could pass while running a different kernel than the trace names.
            ASSERT_EQ(SelectMinMaxCurveKernel(x), kernel);
            speed.range = Vector2f(0.5f, 4.0f);
            ParticleSystemParticles particles;
            FillRandomParticles(particles, kCount, 11);
            // An odd range start and end: the kernels see a count that is not a multiple of four.
            constexpr size_t kFirst = 3;
            if (bySpeed)
                speed.Update(particles, kFirst, kCount, false);
            else
                size.Update(particles, kFirst, kCount);
            // The pair is used as a factor (first) and an offset (second), so t = second + speed *
            // first. Speed 2.25, halfway between 0.5 and 4, gives t = 0.5.
            const auto scale = CalculateInverseLerpParams(0.5f, 4.0f);
            for (size_t i = kFirst; i < kCount; ++i)
            {
                float t = particles.age[i] * 0.01f;
                // Both modules draw from the particle's one seed but with a different use value.
                // The expected value must be drawn with the same one, or curve modes that blend by
                // a random value would not match.
                uint32_t use = SizeModuleRandom::kOverLifetime;
                if (bySpeed)
                {
                    float squared = 0.0f;
                    for (int c = 0; c < 3; ++c)
                    {
                        // The speed comes from the sum of both velocities on each axis, added
                        // before squaring. Taking the two lengths separately would give another
                        // speed.
                        const float v = particles.velocity[c][i] + particles.animatedVelocity[c][i];
                        squared += v * v;
                    }
                    t = std::clamp(scale.second + std::sqrt(squared) * scale.first, 0.0f, 1.0f);
                    use = SizeModuleRandom::kBySpeed;
                }
                const float value = std::max(x.Evaluate(t, ParticleRandom01(particles.randomSeed[i], use)), 0.0f);
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(particles.currentSize[c][i], particles.startSize[c][i] * value, 1e-5f) << i;
            }
        }
}

TEST(SizeModule, ARecordReportsTheSizeItsParticleIsSimulatedWith)
{
    SizeModule size(kMemParticles);
    MakeCurveFor(MinMaxCurveKernel::TwoCurves, size.curve);
    size.separateAxes = true;
    SizeBySpeedModule bySpeed(kMemParticles);
    // The velocity (3, 0, 4) has speed 5, so this range gives t = 5 / 8 = 0.625.
    bySpeed.range = Vector2f(0.0f, 8.0f);

    const uint32_t seed = 0x1234567u;
    OneParticle p(25.0f, Vector3f(3.0f, 0.0f, 4.0f));
    p.particles.randomSeed[0] = seed;
    size.Update(p.particles, 0, 1);
    bySpeed.Update(p.particles, 0, 1, true);

    // Lifetime 2 with 1.5 left is age 25 %.
    float values[3] = {1.0f, 2.0f, 3.0f};
    const ParticleExplicitRecord record = RecordOf(2.0f, 1.5f, Vector3f(3.0f, 0.0f, 4.0f), seed);
    // The array goes in holding the start size and is scaled in place. The calls follow the order
    // of the two updates above, and the flag true asks for three axes instead of x alone.
    size.EvaluateForParticle(record, true, values);
    bySpeed.EvaluateForParticle(record, true, values);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(values[c], p.particles.currentSize[c][0], 1e-6f);

    // A start lifetime of 0 is age 0; one axis leaves the others alone.
    float atBirth[3] = {1.0f, 7.0f, 7.0f};
    size.EvaluateForParticle(RecordOf(0.0f, 0.0f, Vector3f(0.0f, 0.0f, 0.0f), seed), false, atBirth);
    EXPECT_FLOAT_EQ(atBirth[0],
                    std::max(size.curve.Evaluate(0.0f, ParticleRandom01(seed, SizeModuleRandom::kOverLifetime)), 0.0f));
    EXPECT_EQ(atBirth[1], 7.0f);
}

TEST(SizeBySpeedModule, StoredFormKeepsTheCurvesAndClampsTheRange)
{
    ExpectBySpeedStoredFormClampsTheRangeAndKeepsTheCurves<SizeBySpeedModule>();

    // A newly built size module is off, with one shared curve that is a ramp: t = 0.25 evaluates
    // to 0.25.
    SizeModule defaults(kMemParticles);
    EXPECT_FALSE(defaults.GetEnabled());
    EXPECT_EQ(defaults.curve.GetState(), MinMaxCurveState::Curve);
    EXPECT_FLOAT_EQ(defaults.curve.Evaluate(0.25f, 0.0f), 0.25f);
    EXPECT_FALSE(defaults.separateAxes);
}
