// Turbulence: the gradient noise functions against their plain formulas and their lattice rules,
// the noise module's settings, scroll, kernel choice, remap, size step and stored form, and the
// split of long ranges into jobs, whose results must not depend on the workers.
#include "Modules/ParticleSystem/Modules/NoiseFunctions.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/ParticleRandomOutputs.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/NoiseScalarReference.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace NoiseModuleTestsDetail
{
using namespace ParticleModuleTestSupport;

// Turns the run-time dimension count into the template argument. Anything other than 1 or 2 takes
// the 3D kernel, and all three coordinates are passed even when the kernel has fewer dimensions.
NoiseDerivatives4 Sample(int dimensions, const NoiseFloat4 (&p)[3], NoiseFloat4 f)
{
    if (dimensions == 1)
        return NoiseDerivative<1>(p, f);
    if (dimensions == 2)
        return NoiseDerivative<2>(p, f);
    return NoiseDerivative<3>(p, f);
}

// Gives the four lanes one shared frequency, scale and multiplier, so a group of points can differ
// in position but not in settings.
NoiseDerivatives4 SampleFractal(int dimensions, const NoiseFloat4 (&p)[3], float f, int octaves, float scale,
                                float multiplier)
{
    const NoiseFloat4 f4 = NoiseSplat(f);
    const NoiseFloat4 s4 = NoiseSplat(scale);
    const NoiseFloat4 m4 = NoiseSplat(multiplier);
    if (dimensions == 1)
        return FractalNoiseDerivative<1>(p, f4, octaves, s4, m4);
    if (dimensions == 2)
        return FractalNoiseDerivative<2>(p, f4, octaves, s4, m4);
    return FractalNoiseDerivative<3>(p, f4, octaves, s4, m4);
}

// Four points on a grid of exact binary fractions, so that shifting them by whole lattice periods
// is exact.
void GridPoints(std::mt19937& random, NoiseFloat4 (&p)[3])
{
    // Steps of 1/64 up to 62.5 either way. Adding 512 to such a value still fits a float's 24-bit
    // mantissa, so a shifted point keeps its fraction bit for bit.
    std::uniform_int_distribution<int> steps(-4000, 4000);
    for (int c = 0; c < 3; ++c)
        for (int lane = 0; lane < 4; ++lane)
            p[c][lane] = static_cast<float>(steps(random)) / 64.0f;
}

// Particles, settings and time steps for running the module without a particle system. Setups with
// the same count and seed start from identical particles, which the tests comparing two setups
// rely on. Take a fresh one for each run to be compared, because the kernels add to what the
// channels already hold.
struct NoiseSetup
{
    explicit NoiseSetup(size_t count, uint32_t seed = 23)
    {
        FillRandomParticles(particles, count, seed);
        particles.EnableNoise0();
        particles.EnableNoise1();
        particles.EnableRotation3D();
        for (int c = 0; c < 3; ++c)
            for (size_t i = 0; i < count; ++i)
            {
                // Switched-on channels start unset; the kernels add to these.
                particles.animatedVelocity[c][i] = 0.0f;
                particles.rotation[c][i] = 0.0f;
                particles.noise0[c][i] = 0.0f;
            }
        // The length is rounded up to whole groups of four plus one spare group, so reading four
        // steps at a time stays in bounds at the tail: 37 particles get 44 entries.
        deltaTimes.assign(RoundUpParticles(count, 4) + 4, 0.1f);
        settings.randomSeed = 1234;
    }
    // The end is cut to the particle count, so the default covers the whole range and a caller
    // stepping by a fixed block may overshoot. The module is taken as const, yet its scroll offset
    // still moves when advanceScroll is set.
    void Update(const NoiseModule& module, bool advanceScroll = true, size_t from = 0, size_t to = SIZE_MAX)
    {
        module.Update(settings, particles, from, std::min(to, particles.Count()), deltaTimes.data(), advanceScroll,
                      0.5f);
    }
    // Reads noise1, the vector after strength but before the position amount and the time step are
    // applied.
    Vector3f Noise(size_t i) const
    {
        return Vector3f(particles.noise1[0][i], particles.noise1[1][i], particles.noise1[2][i]);
    }
    // Lays the three arrays end to end, so component c of particle i is found at c * count + i.
    // Tests that index the result depend on this order.
    std::vector<float> Channel(const dynamic_array<float> (&arrays)[3]) const
    {
        std::vector<float> out;
        for (int c = 0; c < 3; ++c)
            out.insert(out.end(), arrays[c].begin(), arrays[c].end());
        return out;
    }
    // What the kernels write, as bits.
    std::vector<uint32_t> Written() const
    {
        // Comparing bits is stricter than comparing floats: 0 and -0 count as different, and equal
        // NaN patterns count as equal. The result holds four channels of three components, 12
        // values per particle.
        std::vector<uint32_t> bits;
        for (const dynamic_array<float>* arrays :
             {particles.animatedVelocity, particles.rotation, particles.noise0, particles.noise1})
            for (int c = 0; c < 3; ++c)
                for (float v : arrays[c])
                    bits.push_back(std::bit_cast<uint32_t>(v));
        return bits;
    }
    ParticleSystemReadOnlyState settings;
    ParticleSystemParticles particles;
    std::vector<float> deltaTimes;
};

// Leaves all other settings at their defaults: one octave, quality 2 (three dimensions), damping
// on, strength 1 and no size effect. A test changes just what it is about, so a changed default
// can shift the results of several tests.
NoiseModule EnabledModule()
{
    NoiseModule module(kMemParticles);
    module.SetEnabled(true);
    return module;
}
} // namespace NoiseModuleTestsDetail

using namespace NoiseModuleTestsDetail;

// Checks 10,000 points per dimension count against the scalar reference. Coordinates up to 300 at
// frequencies up to 3 reach about 900 cells either side of zero, so wrapping past 256 and negative
// cells are both covered. The fixed seed makes a failure repeatable.
TEST(NoiseFunctions, FourLanesMatchThePlainFormulasOverRandomPoints)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f);
    std::uniform_real_distribution<float> frequency(0.05f, 3.0f);
    std::uniform_int_distribution<int> octaves(1, 4);
    for (int dimensions = 1; dimensions <= 3; ++dimensions)
    {
        for (int group = 0; group < 2500; ++group)
        {
            NoiseFloat4 p[3];
            for (int c = 0; c < 3; ++c)
                for (int lane = 0; lane < 4; ++lane)
                    p[c][lane] = coordinate(random);
            // Frequency and octave count are drawn once per group, because the fractal call
            // spreads a single value over the four lanes.
            const float f = frequency(random);
            const int n = octaves(random);
            const NoiseDerivatives4 single = Sample(dimensions, p, NoiseSplat(f));
            const NoiseDerivatives4 fractal = SampleFractal(dimensions, p, f, n, 2.0f, 0.5f);
            for (int lane = 0; lane < 4; ++lane)
            {
                const float point[3] = {p[0][lane], p[1][lane], p[2][lane]};
                const std::pair<float, float> one = NoiseScalarReference::Noise(dimensions, point, f);
                const std::pair<float, float> many = NoiseScalarReference::Fractal(dimensions, point, f, n, 2.0f, 0.5f);
                ASSERT_NEAR(single.d1[lane], one.first, 1e-6f) << dimensions << "D at " << point[0];
                ASSERT_NEAR(single.d2[lane], one.second, 1e-6f) << dimensions << "D at " << point[0];
                ASSERT_NEAR(fractal.d1[lane], many.first, 1e-6f) << dimensions << "D, " << n << " octaves";
                ASSERT_NEAR(fractal.d2[lane], many.second, 1e-6f) << dimensions << "D, " << n << " octaves";
            }
        }
    }
}

// At a whole coordinate the fraction is 0, so the fade weight and its slope are 0 too and the
// gradient of the lower lattice point is all that remains. That allows exact comparison. The
// second derivative has no meaning in 1D and must be exactly 0, also with several octaves and off
// the lattice.
TEST(NoiseFunctions, LatticePointsGiveTwiceTheFrequencyTimesTheGradientAndTheSecondVectorIsZero)
{
    const NoiseFloat4 x = {3.0f, -7.0f, 0.0f, 200.0f};
    const NoiseFloat4 p[3] = {x, x, x};
    const float f = 1.0f;
    const NoiseDerivatives4 d = NoiseDerivative1D(x, NoiseSplat(f));
    const NoiseDerivatives4 fractal = SampleFractal(1, p, 0.7f, 4, 2.0f, 0.5f);
    for (int lane = 0; lane < 4; ++lane)
    {
        // The mask wraps negative cells upward: -7 becomes 249, while 200 stays 200.
        const int32_t i = static_cast<int32_t>(std::floor(x[lane])) & kNoiseLatticeMask;
        const float g0 = NoiseGradients1D[NoisePermutation[i] & 1];
        EXPECT_EQ(d.d1[lane], 2.0f * f * g0) << x[lane];
        EXPECT_EQ(d.d2[lane], 0.0f);
        EXPECT_EQ(fractal.d2[lane], 0.0f);
    }
}

// Exact equality is possible because the grid points, the shift and the product with 0.5 are all
// free of rounding. A frequency that is not a power of two would bring rounding in and call for a
// tolerance.
TEST(NoiseFunctions, TheLatticeRepeatsEvery256CellsOnEveryAxis)
{
    std::mt19937 random(9);
    const float f = 0.5f;
    // The period is counted in cells, so in particle space it grows as the frequency falls: at 0.5
    // it is 512 units, which the frequency turns back into 256 cells.
    const float period = 256.0f / f;
    for (int dimensions = 1; dimensions <= 3; ++dimensions)
        for (int axis = 0; axis < dimensions; ++axis)
            for (int group = 0; group < 50; ++group)
            {
                NoiseFloat4 p[3];
                GridPoints(random, p);
                NoiseFloat4 shifted[3] = {p[0], p[1], p[2]};
                shifted[axis] += period;
                const NoiseDerivatives4 a = Sample(dimensions, p, NoiseSplat(f));
                const NoiseDerivatives4 b = Sample(dimensions, shifted, NoiseSplat(f));
                for (int lane = 0; lane < 4; ++lane)
                {
                    ASSERT_EQ(a.d1[lane], b.d1[lane]) << dimensions << "D, axis " << axis;
                    ASSERT_EQ(a.d2[lane], b.d2[lane]) << dimensions << "D, axis " << axis;
                }
            }
}

TEST(NoiseFunctions, NegativeCoordinatesUseTheFloor)
{
    // -0.25 lies in cell -1 (index 255) at fraction 0.75, as 255.75 does; truncation would give cell 0.
    const NoiseDerivatives4 negative = NoiseDerivative1D(NoiseSplat(-0.25f), NoiseSplat(1.0f));
    const NoiseDerivatives4 wrapped = NoiseDerivative1D(NoiseSplat(255.75f), NoiseSplat(1.0f));
    const float g0 = NoiseGradients1D[NoisePermutation[255] & 1];
    // The upper neighbour of cell 255 is read at index 256 without wrapping, so the permutation
    // table has to go on past 255.
    const float g1 = NoiseGradients1D[NoisePermutation[256] & 1];
    const float r = 0.75f;
    // At 0.75 the fade weight is 0.421875 * 2.125 = 0.896484375 and its slope 0.5625 * 30 * 0.0625
    // = 1.0546875. Both are written out here so that the expected value does not come from the
    // kernel under test.
    const float s = r * r * r * (r * (r * 6.0f - 15.0f) + 10.0f);
    const float ds = r * r * 30.0f * (r * (r - 2.0f) + 1.0f);
    const float expected = 2.0f * (g0 + ds * (g1 * (r - 1.0f) - g0 * r) + s * (g1 - g0));
    EXPECT_FLOAT_EQ(negative.d1[0], expected);
    EXPECT_EQ(negative.d1[0], wrapped.d1[0]);
}

// With multiplier 0 the later octaves weigh nothing and the total stays 1, so the match is exact.
// With scale 1 the octaves are equal and the weighted mean (1 + 0.7 + 0.49) / 2.19 gives the first
// one back, but through rounding, hence the tolerance.
TEST(NoiseFunctions, OctavesWithoutWeightOrScaleEqualTheFirstOctave)
{
    std::mt19937 random(13);
    for (int dimensions = 1; dimensions <= 3; ++dimensions)
        for (int group = 0; group < 50; ++group)
        {
            NoiseFloat4 p[3];
            GridPoints(random, p);
            const NoiseDerivatives4 single = Sample(dimensions, p, NoiseSplat(0.8f));
            const NoiseDerivatives4 noWeight = SampleFractal(dimensions, p, 0.8f, 4, 2.0f, 0.0f);
            const NoiseDerivatives4 noScale = SampleFractal(dimensions, p, 0.8f, 3, 1.0f, 0.7f);
            for (int lane = 0; lane < 4; ++lane)
            {
                ASSERT_EQ(noWeight.d1[lane], single.d1[lane]);
                ASSERT_EQ(noWeight.d2[lane], single.d2[lane]);
                ASSERT_NEAR(noScale.d1[lane], single.d1[lane], 1e-5f);
                ASSERT_NEAR(noScale.d2[lane], single.d2[lane], 1e-5f);
            }
        }
}

// Quality counts dimensions from zero, so 2 selects the 3D kernel. The remap line runs from -1 at
// t = 0 to 1 at t = 1, for instance -0.5 at 0.25, which is what lets the default remap leave
// values inside its range unchanged.
TEST(NoiseModule, ResetGivesTheDefaultsAndTheStraightRemapLine)
{
    NoiseModule module(kMemParticles);
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.frequency, 0.5f);
    EXPECT_EQ(module.octaves, 1);
    EXPECT_EQ(module.quality, 2);
    EXPECT_TRUE(module.damping);
    EXPECT_EQ(module.strength.GetScalar(), 1.0f);
    EXPECT_EQ(module.positionAmount.GetScalar(), 1.0f);
    EXPECT_EQ(module.sizeAmount.GetScalar(), 0.0f);
    for (const MinMaxCurve* curve : {&module.remap, &module.remapY, &module.remapZ})
    {
        ASSERT_EQ(curve->GetState(), MinMaxCurveState::Curve);
        for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f})
            EXPECT_NEAR(curve->Evaluate(t, 1.0f), 2.0f * t - 1.0f, 1e-5f) << t;
    }
}

// The stored frequency has a floor of 0.0001, higher than the one millionth that Update uses for a
// live value of zero. The strength curve is limited as well, here from 300000 to 100000.
TEST(NoiseModule, StoredValuesOutOfRangeAreClamped)
{
    NoiseModule stored(kMemParticles);
    stored.octaves = 7;
    stored.quality = -1;
    stored.frequency = 0.0f;
    stored.octaveScale = 9.0f;
    stored.strength.Reset(MinMaxCurveState::Constant, 300000.0f);
    ByteBuffer bytes;
    WriteValue(stored, bytes);
    NoiseModule loaded(kMemParticles);
    ReadValue(loaded, bytes);
    EXPECT_EQ(loaded.octaves, 4);
    EXPECT_EQ(loaded.quality, 0);
    EXPECT_EQ(loaded.frequency, 0.0001f);
    EXPECT_EQ(loaded.octaveScale, 4.0f);
    EXPECT_EQ(loaded.strength.GetScalar(), 100000.0f);
    // The write clamps the live values too.
    EXPECT_EQ(stored.octaves, 4);
}

// The speed lies between -5 and 5. A blend of one picks 5, which over 0.1 s adds 0.5, whereas a
// middle blend would add 0. The offset adds up over updates, does not depend on the number of
// particles, and holds still when advanceScroll is false.
TEST(NoiseModule, ScrollAdvancesOnlyOnRegularUpdatesAtTheBlendOfOne)
{
    NoiseSetup setup(8);
    NoiseModule module = EnabledModule();
    module.scrollSpeed.Reset(MinMaxCurveState::TwoConstants, 5.0f);
    module.scrollSpeed.SetMinScalar(-5.0f);
    setup.Update(module);
    EXPECT_FLOAT_EQ(module.GetScrollOffset(), 0.5f);
    setup.Update(module, false);
    EXPECT_FLOAT_EQ(module.GetScrollOffset(), 0.5f);
    setup.Update(module);
    EXPECT_FLOAT_EQ(module.GetScrollOffset(), 1.0f);
    module.ResetScrollOffset();
    EXPECT_EQ(module.GetScrollOffset(), 0.0f);
}

TEST(NoiseModule, AnUnknownQualityLogsAtEveryUpdateAndLeavesParticlesButScrolls)
{
    // The capture must exist before the first update, or that update's message would be missing
    // from the count.
    LogCapture capture;
    NoiseSetup setup(12);
    NoiseModule module = EnabledModule();
    module.quality = 3;
    module.scrollSpeed.Reset(MinMaxCurveState::Constant, 2.0f);
    // The hash covers the channels as a whole, so a write to any hashed channel would show, not
    // just one to velocity.
    const uint64_t before = setup.particles.HashChannels();
    setup.Update(module);
    setup.Update(module);
    ASSERT_EQ(LogCapture::Messages().size(), 2u);
    EXPECT_EQ(LogCapture::Messages()[0], "Unexpected number of dimensions passed to particle noise");
    EXPECT_EQ(setup.particles.HashChannels(), before);
    // Two updates at speed 2 over 0.1 s each: the scroll moves on although no kernel ran.
    EXPECT_FLOAT_EQ(module.GetScrollOffset(), 0.4f);
}

TEST(NoiseModule, OneOctaveAndTwoWithoutWeightGiveTheSameVector)
{
    for (int quality = 0; quality <= 2; ++quality)
    {
        // 37 is not a multiple of four, so the last group is only partly filled. Both setups use
        // the default seed and so hold the same particles.
        NoiseSetup one(37);
        NoiseSetup two(37);
        NoiseModule module = EnabledModule();
        module.quality = quality;
        one.Update(module);
        // The same module serves both runs. That works because the default scroll speed is 0, so
        // the first update leaves no offset behind for the second.
        module.octaves = 2;
        module.octaveMultiplier = 0.0f;
        two.Update(module);
        EXPECT_EQ(one.Channel(one.particles.animatedVelocity), two.Channel(two.particles.animatedVelocity)) << quality;
    }
}

// In 1D the second derivatives are 0, so the curl loses one term per component and each keeps a
// single derivative along one coordinate. The reference's Curl shows the pairing: x takes the
// field sampled at y, y the one at z, and z the one at x.
TEST(NoiseModule, OneDimensionalCurlComponentsEachFollowOneCoordinate)
{
    NoiseSetup setup(4);
    NoiseModule module = EnabledModule();
    module.quality = 0;
    // Particle 1 differs from 0 in x and z, 2 in x and y, 3 in y and z.
    const float base[3] = {0.3f, -1.2f, 2.1f};
    // A zero offset leaves that coordinate bitwise equal to particle 0's, so the component that
    // follows it can be compared exactly.
    const float moved[4][3] = {{0, 0, 0}, {0.7f, 0, -1.1f}, {0.9f, 1.3f, 0}, {0, -0.6f, 0.8f}};
    for (size_t i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            setup.particles.position[c][i] = base[c] + moved[i][c];
    setup.Update(module);
    EXPECT_EQ(setup.Noise(1).x, setup.Noise(0).x); // N.x follows y
    EXPECT_NE(setup.Noise(3).x, setup.Noise(0).x);
    EXPECT_EQ(setup.Noise(2).y, setup.Noise(0).y); // N.y follows z
    EXPECT_NE(setup.Noise(1).y, setup.Noise(0).y);
    EXPECT_EQ(setup.Noise(3).z, setup.Noise(0).z); // N.z follows x
    EXPECT_NE(setup.Noise(2).z, setup.Noise(0).z);
}

// The particles are the same in all three setups, so a difference can come only from the settings'
// seed. That seed shifts the sample positions; the next test works the shift out.
TEST(NoiseModule, TheSeedFixesThePattern)
{
    NoiseSetup a(64);
    NoiseSetup b(64);
    NoiseSetup c(64);
    c.settings.randomSeed = 4321;
    NoiseModule module = EnabledModule();
    a.Update(module, false);
    b.Update(module, false);
    c.Update(module, false);
    EXPECT_EQ(a.Channel(a.particles.noise1), b.Channel(b.particles.noise1));
    EXPECT_NE(a.Channel(a.particles.noise1), c.Channel(c.particles.noise1));
}

// Follows one noise vector into each channel it feeds. noise1 holds it as it is, noise0 adds it
// times the time step, velocity takes it times the position amount without the time step, and
// rotation takes it times the rotation amount and the time step. The position amount must not leak
// into noise1 or noise0.
TEST(NoiseModule, TheVectorIsTheCurlTimesStrengthAndAmountAndFeedsTheChannels)
{
    NoiseSetup setup(21);
    NoiseModule module = EnabledModule();
    module.damping = false;
    module.frequency = 0.8f;
    module.octaves = 2;
    module.strength.Reset(MinMaxCurveState::Constant, 1.5f);
    module.positionAmount.Reset(MinMaxCurveState::Constant, 0.5f);
    module.rotationAmount.Reset(MinMaxCurveState::Constant, 2.0f);
    std::vector<float> rotations = setup.Channel(setup.particles.rotation);
    setup.Update(module, false);
    // The first three random outputs for the system seed, times 100, move the sample point on x, y
    // and z. The same offset applies to all particles, so neighbours still see a continuous field.
    float randoms[3];
    ParticleRandomOutputs(setup.settings.randomSeed, 0u, randoms);
    for (size_t i = 0; i < setup.particles.Count(); ++i)
    {
        float curl[3];
        // The octave scale 2 and multiplier 0.5 are not set on the module above, so this
        // comparison also depends on their defaults.
        NoiseScalarReference::Curl(3, setup.particles.position[0][i] + 100.0f * randoms[0],
                                   setup.particles.position[1][i] + 100.0f * randoms[1],
                                   setup.particles.position[2][i] + 100.0f * randoms[2], 0.0f, 0.8f, 2, 2.0f, 0.5f, curl);
        const int rotationOf[3] = {1, 2, 0}; // the rotation arrays hold z, x, y
        for (int c = 0; c < 3; ++c)
        {
            const float n = 1.5f * curl[c];
            ASSERT_NEAR(setup.particles.noise1[c][i], n, 1e-5f);
            ASSERT_NEAR(setup.particles.noise0[c][i], n * 0.1f, 1e-5f);
            ASSERT_NEAR(setup.particles.animatedVelocity[c][i], 0.5f * n, 1e-5f);
            // Picks the rotation array by axis, then the particle. With 21 particles, noise x of
            // particle 3 is checked at 1 * 21 + 3 = 24.
            const size_t at = static_cast<size_t>(rotationOf[c]) * setup.particles.Count() + i;
            ASSERT_NEAR(setup.Channel(setup.particles.rotation)[at] - rotations[at], 0.1f * 0.008726646f * 2.0f * n,
                        1e-6f);
        }
    }
}

// With frequency 1 the remap covers -2 to 2. A value of 1 sits at t = 0.75, where the line gives
// 0.5, and scaling by 2 returns 1. Values can go beyond the range because a curl component is the
// difference of two derivatives.
TEST(NoiseModule, TheDefaultRemapKeepsTheRangeOfTwiceTheFrequencyAndClampsBeyond)
{
    NoiseSetup plain(400);
    NoiseSetup remapped(400);
    NoiseModule module = EnabledModule();
    module.damping = false;
    module.frequency = 1.0f;
    plain.Update(module, false);
    module.remapEnabled = true;
    remapped.Update(module, false);
    int clamped = 0;
    for (size_t i = 0; i < plain.particles.Count(); ++i)
        for (int c = 0; c < 3; ++c)
        {
            const float n = plain.particles.noise1[c][i];
            clamped += std::fabs(n) > 2.0f ? 1 : 0;
            ASSERT_NEAR(remapped.particles.noise1[c][i], std::clamp(n, -2.0f, 2.0f), 1e-4f);
        }
    EXPECT_GT(clamped, 0) << "no sample beyond the range: the clamp went untested";
}

// Setting the field directly bypasses the clamp that storing applies, so Update has to cope with
// zero by itself. Equality with the tiny frequency pins the exact replacement, not just a finite
// result.
TEST(NoiseModule, AZeroFrequencyIsTakenAsOneMillionth)
{
    NoiseSetup zero(16);
    NoiseSetup tiny(16);
    NoiseModule module = EnabledModule();
    module.frequency = 0.0f;
    zero.Update(module, false);
    module.frequency = 0.000001f;
    tiny.Update(module, false);
    for (float v : zero.Channel(zero.particles.animatedVelocity))
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(zero.Channel(zero.particles.animatedVelocity), tiny.Channel(tiny.particles.animatedVelocity));
}

TEST(NoiseModule, SizeStepScalesBySizeAmountAndNoiseValue)
{
    // The factor is 1 + 0.5 * amount * noise, not below 0. Amount 1 with noise 0.5 gives 1.25. In
    // the last case the scalar is 0, so the step is skipped although the lower constant is 2.
    struct Case
    {
        MinMaxCurveState state;
        float scalar;
        float minScalar;
        float noise;
        float expected; // factor on the start size
    };
    const Case cases[] = {
        {MinMaxCurveState::Constant, 4.0f, 4.0f, -1.0f, 0.0f},   // 1 + 0.5 * 4 * -1 = -1, clamped at 0
        {MinMaxCurveState::Constant, 1.0f, 1.0f, 0.5f, 1.25f},
        {MinMaxCurveState::TwoConstants, 0.0f, 2.0f, 0.5f, 1.0f}, // the test is on the scalar alone
    };
    for (const Case& c : cases)
    {
        NoiseSetup setup(6);
        NoiseModule module = EnabledModule();
        module.sizeAmount.Reset(c.state, c.scalar);
        module.sizeAmount.SetMinScalar(c.minScalar);
        std::vector<float> before = setup.Channel(setup.particles.currentSize);
        // noise1 is filled by hand, so the size step is tested without the kernels. In normal use
        // an update has to write it first.
        for (int axis = 0; axis < 3; ++axis)
            for (size_t i = 0; i < 6; ++i)
                setup.particles.noise1[axis][i] = c.noise;
        module.UpdateSize(setup.particles, false, 0, 6);
        // The repeated call shows that the step starts from the start size when the flag is false:
        // the second case stays at 1.25 and does not grow to 1.5625.
        module.UpdateSize(setup.particles, false, 0, 6);
        for (int axis = 0; axis < 3; ++axis)
            for (size_t i = 0; i < 6; ++i)
            {
                // A skipped step leaves the current size as it was, which need not equal the start
                // size, so that case is compared with the earlier snapshot.
                const float expected = c.scalar == 0.0f ? before[axis * 6 + i]
                                                        : setup.particles.startSize[axis][i] * c.expected;
                ASSERT_FLOAT_EQ(setup.particles.currentSize[axis][i], expected) << c.scalar;
            }
    }
}

// With the flag set the factor applies to the size already written, so the work of earlier size
// modules survives. Here it is 1 + 0.5 * 1 * 1 = 1.5. Unlike the other mode, a second call would
// multiply again.
TEST(NoiseModule, SizeStepMultipliesTheWrittenSizeWhenTheSizeModulesRan)
{
    NoiseSetup setup(5);
    NoiseModule module = EnabledModule();
    module.sizeAmount.Reset(MinMaxCurveState::Constant, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        for (size_t i = 0; i < 5; ++i)
            setup.particles.noise1[axis][i] = 1.0f;
    const std::vector<float> before = setup.Channel(setup.particles.currentSize);
    module.UpdateSize(setup.particles, true, 0, 5);
    const std::vector<float> after = setup.Channel(setup.particles.currentSize);
    for (size_t k = 0; k < before.size(); ++k)
        ASSERT_FLOAT_EQ(after[k], before[k] * 1.5f);
}

// The job count is the range over 500, rounded up; the stride is the range over the jobs, rounded
// up to a multiple of four so that no group of four is shared by two jobs. For 5003 that is 11
// jobs and 454.8 rounded up to 456. The last job starts at 4560 and takes the remaining 443.
TEST(NoiseModuleJobs, LongRangesSplitIntoJobsOfAboutFiveHundred)
{
    struct Case
    {
        size_t count;
        size_t jobs;
        size_t stride;
    };
    const Case cases[] = {{1, 1, 4}, {500, 1, 500}, {501, 2, 252}, {1001, 3, 336}, {5003, 11, 456}};
    for (const Case& c : cases)
    {
        const NoiseModule::JobSplit split = NoiseModule::SplitRange(c.count);
        EXPECT_EQ(split.jobs, c.jobs) << c.count;
        EXPECT_EQ(split.stride, c.stride) << c.count;
        // No job is empty.
        EXPECT_LT((split.jobs - 1) * split.stride, c.count) << c.count;
    }
}

TEST(NoiseModuleJobs, ResultsDoNotDependOnTheWorkers)
{
    constexpr size_t kCount = 5003;
    NoiseModule module = EnabledModule();
    module.octaves = 3;
    module.separateAxes = true;
    module.strengthY.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    module.rotationAmount.Reset(MinMaxCurveState::Constant, 1.0f);
    // The queue is created before the update and destroyed after it, so the next run can start one
    // with a different number of workers. A new setup per run keeps results from adding up.
    auto run = [&](int workers) {
        if (workers > 0)
            CreateJobQueue("NoiseTest", "Worker", workers);
        NoiseSetup setup(kCount);
        setup.Update(module, false);
        if (workers > 0)
            DestroyJobQueue();
        return setup.Written();
    };
    const std::vector<uint32_t> one = run(1);
    const std::vector<uint32_t> seven = run(7);
    // Every range of at most 500 runs inline as one job.
    NoiseSetup inlined(kCount);
    // Blocks of 500 start on multiples of four, so the particles fall into the same groups as in
    // the split runs. The last block asks for 5500 and is cut to 5003.
    for (size_t from = 0; from < kCount; from += 500)
        inlined.Update(module, false, from, from + 500);
    EXPECT_TRUE(one == seven);
    EXPECT_TRUE(one == inlined.Written());
}

// Runs the noise through a whole particle system, where the system decides which channels are
// switched on.
class NoiseModuleInSystem : public ParticleSystemObjectTest
{
protected:
    // The particles' positions and sizes after 1 s from a restart.
    std::vector<float> Run()
    {
        // Restarting with a fixed step makes two runs comparable, provided that the automatic seed
        // is off.
        m_System->Simulate(1.0f, ParticleSystemSimulateFlags::kFixedStep | ParticleSystemSimulateFlags::kRestart);
        const ParticleSystemParticles& particles = m_System->GetParticles();
        std::vector<float> out;
        for (int c = 0; c < 3; ++c)
            out.insert(out.end(), particles.position[c].begin(), particles.position[c].end());
        // Sizes are added only when the channel is in use, so the length tells which case
        // occurred: three values per particle without it, four with it.
        if (particles.usesCurrentSize)
            out.insert(out.end(), particles.currentSize[0].begin(), particles.currentSize[0].end());
        return out;
    }
};

TEST_F(NoiseModuleInSystem, TheSystemsStepRunsTheNoiseAndItsSizeStep)
{
    m_System->EditSettings().autoRandomSeed = false;
    const std::vector<float> plain = Run();
    ASSERT_FALSE(plain.empty());
    NoiseModule& noise = m_System->GetModules().noiseModule;
    noise.SetEnabled(true);
    noise.strength.Reset(MinMaxCurveState::Constant, 3.0f);
    noise.sizeAmount.Reset(MinMaxCurveState::Constant, 1.0f);
    const std::vector<float> turbulent = Run();
    // The size amount is what calls for noise1 here. In the stream test below, where it stays 0,
    // the channel is off unless a stream asks for it.
    EXPECT_TRUE(m_System->GetParticles().usesNoise1);
    EXPECT_TRUE(m_System->GetParticles().usesCurrentSize);
    ASSERT_EQ(turbulent.size() - plain.size(), m_System->GetParticles().Count());
    // Cutting to the plain run's length leaves just the positions. Vectors of different length
    // would differ anyway and prove nothing.
    EXPECT_NE(std::vector<float>(turbulent.begin(), turbulent.begin() + plain.size()), plain);
    // The restart set the scroll back before the run; the constant 0 scroll kept it there.
    EXPECT_EQ(noise.GetScrollOffset(), 0.0f);
}

TEST_F(NoiseModuleInSystem, TheRenderersNoiseStreamsKeepTheSumAndTheLastImpulseOfEachParticle)
{
    m_System->EditSettings().autoRandomSeed = false;
    NoiseModule& noise = m_System->GetModules().noiseModule;
    noise.SetEnabled(true);
    noise.strength.Reset(MinMaxCurveState::Constant, 3.0f);
    ParticleSystemRenderer* renderer = m_Object->QueryComponent<ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    // The two flags are the expected state of noise0 and noise1. Stream 41 brings in the first and
    // stream 44 the second.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> streams;
        bool sum, impulse;
    };
    const Case cases[] = {
        {"no noise stream", {0, 3}, false, false},
        {"the sum alone", {0, 3, 41}, true, false},
        {"both", {0, 3, 41, 44}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer->SetUseCustomVertexStreams(true);
        renderer->SetVertexStreams(c.streams.data(), c.streams.size());
        // The layout is updated before the run so that the simulation starts with the channels the
        // new streams need.
        renderer->UpdateVertexLayout(false, nullptr);
        Run();
        const ParticleSystemParticles& particles = m_System->GetParticles();
        ASSERT_GT(particles.Count(), 0u);
        EXPECT_EQ(particles.usesNoise0, c.sum);
        EXPECT_EQ(particles.usesNoise1, c.impulse);
        float sum = 0.0f, impulse = 0.0f;
        for (size_t i = 0; i < particles.Count(); ++i)
            for (int axis = 0; axis < 3; ++axis)
            {
                // Magnitudes are added so that opposite signs cannot cancel to 0, and the usage
                // flag keeps the loop away from a channel that is switched off.
                sum += particles.usesNoise0 ? std::fabs(particles.noise0[axis][i]) : 0.0f;
                impulse += particles.usesNoise1 ? std::fabs(particles.noise1[axis][i]) : 0.0f;
            }
        EXPECT_EQ(sum > 0.0f, c.sum) << "the turbulence summed over each particle's steps";
        EXPECT_EQ(impulse > 0.0f, c.impulse) << "the last step's turbulence";
    }
}
