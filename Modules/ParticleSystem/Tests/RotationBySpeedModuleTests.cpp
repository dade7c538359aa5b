// Rotation by speed on a buffer of its own: the axes it writes, the direction threshold, the speed
// range and the stored form's range clamp.
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Modules/ParticleSystem/Tests/BySpeedModuleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

namespace RotationBySpeedModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// count particles at rest with three-axis angular velocities of 0; particle i moves at speeds[i] along y.
struct SpinningParticles
{
    // A speeds list shorter than count leaves the remaining particles at rest. The fill uses a
    // fixed number, so each run sees the same random seeds.
    explicit SpinningParticles(size_t count, std::vector<float> speeds = {})
    {
        FillRandomParticles(particles, count, 11);
        particles.EnableRotation3D();
        particles.EnableAngularVelocity();
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
            {
                particles.angularVelocity[c][i] = 0.0f;
                // Cleared together with the velocity, so that the speed the module sees comes from
                // speeds alone. With just y set, the length of the velocity is the given value
                // itself.
                particles.animatedVelocity[c][i] = 0.0f;
                particles.velocity[c][i] = c == 1 && i < speeds.size() ? speeds[i] : 0.0f;
            }
    }
    // axis counts in the arrays' order: 0 is z, 1 is x and 2 is y.
    float Angular(int axis, size_t i) const { return particles.angularVelocity[axis][i]; }
    ParticleSystemParticles particles;
};

// A ramp from 0 at t = 0 to 1 at t = 1 (scaled by 1).
void SetRamp(MinMaxCurve& curve)
{
    curve.Reset(MinMaxCurveState::Curve, 1.0f);
    // Both keys have slope 1, which makes the curve a straight line: a result read back from the
    // particle is then the curve time t itself.
    SetKeys(curve.EditMaxCurve(), {Key(0.0f, 0.0f, 1.0f, 1.0f), Key(1.0f, 1.0f, 1.0f, 1.0f)});
    // Has to follow the key edit: the optimized form is built from the keys, and its success
    // decides whether the curve is marked as having a valid polynomial.
    curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
}
} // namespace RotationBySpeedModuleTestsDetail

using namespace RotationBySpeedModuleTestsDetail;

TEST(RotationBySpeedModule, SeparateAxesOffChangesOnlyZ)
{
    for (bool separate : {false, true})
    {
        SCOPED_TRACE(separate ? "separate axes" : "z alone");
        RotationBySpeedModule module(kMemParticles);
        // Three different constants, so a value written to the wrong axis shows up. x and y are
        // set in both rounds, which proves that they are ignored while separateAxes is off.
        module.x.Reset(MinMaxCurveState::Constant, 2.0f);
        module.y.Reset(MinMaxCurveState::Constant, 3.0f);
        module.curve.Reset(MinMaxCurveState::Constant, 5.0f);
        module.separateAxes = separate;
        SpinningParticles p(9);
        // Threshold -1: every particle turns the positive way. The arrays' axis order is z, x, y.
        module.Update(p.particles, 0, 9, -1.0f);
        for (size_t i = 0; i < 9; ++i)
        {
            EXPECT_EQ(p.Angular(0, i), 5.0f);
            EXPECT_EQ(p.Angular(1, i), separate ? 2.0f : 0.0f);
            EXPECT_EQ(p.Angular(2, i), separate ? 3.0f : 0.0f);
        }
    }
}

TEST(RotationBySpeedModule, TheDirectionThresholdPicksEachParticlesSign)
{
    RotationBySpeedModule module(kMemParticles);
    module.curve.Reset(MinMaxCurveState::Constant, 1.0f);
    // The two ends of the threshold. A particle turns the positive way when its draw is above the
    // threshold, and no draw is above 1.
    for (float threshold : {0.0f, 1.0f})
    {
        SCOPED_TRACE(threshold);
        SpinningParticles p(64);
        module.Update(p.particles, 0, 64, threshold);
        for (size_t i = 0; i < 64; ++i)
        {
            // Repeats the module's draw from the particle's seed and the rotation direction
            // stream, so the expected sign is known for each particle.
            const float r = ParticleRandom01(p.particles.randomSeed[i], InitialModuleRandom::kRotationDirection);
            // Threshold 0: every particle whose draw is above 0 turns the positive way; 1: every one the negative.
            const float expected = threshold == 0.0f ? (r > 0.0f ? 1.0f : -1.0f) : -1.0f;
            EXPECT_EQ(p.Angular(0, i), expected) << i;
        }
    }
}

TEST(RotationBySpeedModule, TheSpeedRangeMapsOntoTheCurve)
{
    struct Case
    {
        const char* name;
        Vector2f range;
        float speed;
        float expected; // the ramp's value: t
    };
    // t is the speed's distance from the lower bound divided by the range's width, held at 1 above
    // it. For (1, 5) and speed 4 that is 3 / 4 = 0.75. Equal bounds behave like a width of 0.5
    // rather than dividing by zero: (2.25 - 2) / 0.5 = 0.5, and 2.5 already gives 1.
    const Case cases[] = {
        {"equal bounds (2, 2): 2.25 is t 0.5", Vector2f(2.0f, 2.0f), 2.25f, 0.5f},
        {"equal bounds (2, 2): 2.5 reaches 1", Vector2f(2.0f, 2.0f), 2.5f, 1.0f},
        {"equal bounds (2, 2): above 2.5 stays 1", Vector2f(2.0f, 2.0f), 7.0f, 1.0f},
        {"at rest", Vector2f(0.0f, 1.0f), 0.0f, 0.0f},
        {"inside the range", Vector2f(1.0f, 5.0f), 4.0f, 0.75f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RotationBySpeedModule module(kMemParticles);
        SetRamp(module.curve);
        module.range = c.range;
        SpinningParticles p(1, {c.speed});
        module.Update(p.particles, 0, 1, -1.0f);
        EXPECT_NEAR(p.Angular(0, 0), c.expected, 1e-5f);
    }
}

TEST(RotationBySpeedModule, AConstantIgnoresSpeedAndAddsEveryStep)
{
    RotationBySpeedModule module(kMemParticles);
    module.curve.Reset(MinMaxCurveState::Constant, 0.5f);
    SpinningParticles p(3, {0.0f, 1.0f, 40.0f});
    module.Update(p.particles, 0, 3, -1.0f);
    // The module adds to the angular velocity instead of setting it: 0.5 + 0.5 = 1.0 after two
    // steps, the same at speeds 0, 1 and 40.
    module.Update(p.particles, 0, 3, -1.0f);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(p.Angular(0, i), 1.0f) << i;
}

TEST(RotationBySpeedModule, TwoCurvesBlendByTheParticlesOwnDraw)
{
    RotationBySpeedModule module(kMemParticles);
    MakeCurveFor(MinMaxCurveKernel::TwoCurves, module.curve);
    // Covers the default range of 0 to 1 in steps, plus two speeds beyond its end.
    SpinningParticles p(13, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.5f, 3.0f});
    module.Update(p.particles, 0, 13, -1.0f);
    for (size_t i = 0; i < 13; ++i)
    {
        // With the default range t equals the speed, so 1.5 and 3.0 both read the curves at their
        // end.
        const float t = std::min(p.particles.velocity[1][i], 1.0f);
        // This draw, which places the particle between the two curves, uses another stream than
        // the direction draw, so the two choices are independent.
        const float r = ParticleRandom01(p.particles.randomSeed[i], RotationBySpeedModuleRandom::kBySpeed);
        EXPECT_NEAR(p.Angular(0, i), module.curve.Evaluate(t, r), 1e-4f) << i;
    }
}

TEST(RotationBySpeedModule, StoredFormClampsTheRangeAndKeepsTheCurves)
{
    // The checks shared by the by-speed modules live in this helper; what follows covers the
    // defaults particular to this one.
    ExpectBySpeedStoredFormClampsTheRangeAndKeepsTheCurves<RotationBySpeedModule>();

    RotationBySpeedModule defaults(kMemParticles);
    // pi / 4 radians, the default turn rate.
    EXPECT_FLOAT_EQ(defaults.curve.GetScalar(), 0.7853982f);
    EXPECT_EQ(defaults.range, Vector2f(0.0f, 1.0f));
}
