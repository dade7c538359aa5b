// The colours handed to the geometry jobs: the two tints in order against their single-particle forms,
// and the sRGB-to-linear conversion against the transfer function recomputed here.
#include "Modules/ParticleSystem/ParticleSystemRenderColors.h"

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Tests/ParticleGradientTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace ParticleSystemRenderColorsTests
{
using namespace ParticleModuleTestSupport;
using namespace ParticleGradientTestSupport;

// The order is r, g, b, a, so k = 3 is alpha. Returning int lets the caller subtract two channels
// and get a negative difference.
int Channel(ColorRGBA32 c, int k)
{
    const uint8_t channels[4] = {c.r, c.g, c.b, c.a};
    return channels[k];
}

// The sRGB decoding in double precision, rounded to nearest. For 128: 128 / 255 = 0.502, ((0.502 +
// 0.055) / 1.055)^2.4 = 0.216, and 0.216 * 255 + 0.5 truncates to 55. For 10 the value 0.039 lies
// in the linear segment and gives 1.
uint8_t ToLinearByTheFormula(uint8_t value)
{
    const double c = value / 255.0;
    const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return static_cast<uint8_t>(std::min(std::max(linear, 0.0), 1.0) * 255.0 + 0.5);
}

// Particle i as the single-particle queries read it: velocities, seed, lifetime and what is left of it.
ParticleExplicitRecord RecordOf(const ParticleSystemParticles& particles, size_t i)
{
    ParticleExplicitRecord record;
    for (int c = 0; c < 3; ++c)
    {
        // Words 3 to 5 take the velocity and 6 to 8 the animated velocity. The indices must match
        // what ApplyToParticle reads, or the expected colours come from other data.
        record.SetFloat(3 + c, particles.velocity[c][i]);
        record.SetFloat(6 + c, particles.animatedVelocity[c][i]);
    }
    // The particles store the inverse of the lifetime and the age in percent. An inverse of 0.5
    // and an age of 25 give a lifetime of 2 and 1.5 left.
    const float lifetime = 1.0f / particles.invStartLifetime[i];
    record.words[25] = particles.randomSeed[i];
    record.SetFloat(26, lifetime * (1.0f - particles.age[i] / 100.0f));
    record.SetFloat(27, lifetime);
    return record;
}

// Particles and modules with both colour tints switched on. The random seeds are constants, so a
// failing particle index can be found again in the next run.
struct Fixture
{
    Fixture() : modules(kMemParticles)
    {
        FillRandomParticles(particles, kCount, 41);
        std::mt19937 random(43);
        for (size_t i = 0; i < kCount; ++i)
            particles.color[i] = ColorRGBA32(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                             static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
        // Fixed gradients and constant colours: the batch and the query then differ by rounding only.
        modules.colorModule.SetEnabled(true);
        modules.colorModule.gradient.SetMode(MinMaxGradientState::TwoColors);
        modules.colorModule.gradient.SetMinColor(ColorRGBAf(0.9f, 0.2f, 0.6f, 1.0f));
        modules.colorModule.gradient.SetMaxColor(ColorRGBAf(0.3f, 1.0f, 0.8f, 0.5f));
        modules.colorBySpeedModule.SetEnabled(true);
        modules.colorBySpeedModule.range = Vector2f(0.0f, 5.0f);
        modules.colorBySpeedModule.gradient.SetMode(MinMaxGradientState::Gradient);
        SetGradient(modules.colorBySpeedModule.gradient.EnsureMaxGradient(),
                    {{ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f), 0.0f}, {ColorRGBAf(0.2f, 0.9f, 1.0f, 1.0f), 0.5f}},
                    {{1.0f, 0.0f}, {0.4f, 0.6f}}, GradientMode::Fixed);
    }

    // The vector gets its full size first because PrepareRenderColors writes through a bare
    // pointer and cannot grow it.
    std::vector<ColorRGBA32> Prepare(bool linear) const
    {
        std::vector<ColorRGBA32> out(kCount);
        PrepareRenderColors(modules, particles, out.data(), linear);
        return out;
    }

    static constexpr size_t kCount = 150;
    ParticleSystemModules modules;
    ParticleSystemParticles particles;
};

TEST(PrepareRenderColors, TintsByLifetimeThenBySpeedAsTheSingleParticleFormsDo)
{
    Fixture f;
    const std::vector<ColorRGBA32> out = f.Prepare(false);
    for (size_t i = 0; i < Fixture::kCount; ++i)
    {
        // Starts from the particle's own colour and applies lifetime before speed. Each step
        // stores bytes again, so the order belongs to the expected result.
        ColorRGBA32 expected = f.particles.color[i];
        const ParticleExplicitRecord record = RecordOf(f.particles, i);
        f.modules.colorModule.ApplyToParticle(record, expected);
        f.modules.colorBySpeedModule.ApplyToParticle(record, expected);
        // The batch tints round to nearest where the queries truncate: one step for each of the two.
        for (int k = 0; k < 4; ++k)
            ASSERT_LE(std::abs(Channel(out[i], k) - Channel(expected, k)), 2) << i << " channel " << k;
    }
    // With both tints off no rounding is left, so this half compares exactly instead of allowing
    // two steps.
    f.modules.colorModule.SetEnabled(false);
    f.modules.colorBySpeedModule.SetEnabled(false);
    const std::vector<ColorRGBA32> own = f.Prepare(false);
    for (size_t i = 0; i < Fixture::kCount; ++i)
        ASSERT_EQ(own[i], f.particles.color[i]) << i << ": without tints each particle keeps its colour";
}

TEST(PrepareRenderColors, LinearConvertsColourChannelsByTheTransferFunctionAndKeepsAlpha)
{
    Fixture f;
    // The same tinted colours serve as input for the formula, which shows that the conversion
    // works on the finished tint and not on the particle's raw colour.
    const std::vector<ColorRGBA32> gamma = f.Prepare(false);
    const std::vector<ColorRGBA32> linear = f.Prepare(true);
    for (size_t i = 0; i < Fixture::kCount; ++i)
    {
        EXPECT_EQ(linear[i].r, ToLinearByTheFormula(gamma[i].r)) << i;
        EXPECT_EQ(linear[i].g, ToLinearByTheFormula(gamma[i].g)) << i;
        EXPECT_EQ(linear[i].b, ToLinearByTheFormula(gamma[i].b)) << i;
        EXPECT_EQ(linear[i].a, gamma[i].a) << i;
    }
    // Both ends stay, the linear segment below 0.04045 and mid-grey.
    const std::pair<uint8_t, uint8_t> known[] = {{0, 0}, {255, 255}, {10, 1}, {128, 55}, {188, 128}};
    // Literal pairs that do not pass through the helper above, so an error shared by the helper
    // and the conversion would still show here.
    for (const auto& [in, expected] : known)
        EXPECT_EQ(SrgbByteToLinearByte(in), expected) << int(in);
}

TEST(PrepareRenderColors, NoParticlesWriteNothing)
{
    ParticleSystemModules modules(kMemParticles);
    ParticleSystemParticles particles;
    // A single colour stands at the output pointer. Linear output is requested, so a conversion
    // that touched even the first element would change 1, 2, 3.
    ColorRGBA32 untouched(1, 2, 3, 4);
    PrepareRenderColors(modules, particles, &untouched, true);
    EXPECT_EQ(untouched, ColorRGBA32(1, 2, 3, 4));
}
} // namespace ParticleSystemRenderColorsTests
