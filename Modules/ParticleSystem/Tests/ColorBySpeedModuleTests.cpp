// Colour by speed: each kernel against the one-particle rule with the speed as the gradient's time,
// the range's ends, the tint after colour over lifetime, the single-particle query and the stored form.
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Tests/ParticleGradientTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Math/FastReciprocal.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ColorBySpeedModuleTestsDetail
{
using namespace ParticleModuleTestSupport;
using namespace ParticleGradientTestSupport;

const ColorRGBAf kRed(1, 0, 0, 1);
const ColorRGBAf kBlue(0, 0, 1, 1);

// count random particles (speeds up to about 5) with random colours.
struct SpeedParticles
{
    explicit SpeedParticles(size_t count, uint32_t seed = 31)
    {
        FillRandomParticles(particles, count, seed);
        std::mt19937 random(seed + 1);
        for (size_t i = 0; i < count; ++i)
            colors.emplace_back(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
    }
    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors;
};

// The speed time of particle i by the rule: |v + a| as s * refined 1/sqrt(s), s = x^2 + (y^2 + z^2).
float RuleSpeedTime(const ParticleSystemParticles& particles, size_t i, Vector2f range)
{
    float v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = particles.velocity[c][i] + particles.animatedVelocity[c][i];
    const float s = v[0] * v[0] + (v[1] * v[1] + v[2] * v[2]);
    const float speed = s > 0.0f ? s * ReciprocalSqrtNewton(s) : 0.0f;
    const std::pair<float, float> so = CalculateInverseLerpParams(range.x, range.y);
    return std::min(std::max(so.second + speed * so.first, 0.0f), 1.0f);
}

ParticleExplicitRecord RecordOf(const ParticleSystemParticles& particles, size_t i)
{
    ParticleExplicitRecord record;
    for (int c = 0; c < 3; ++c)
    {
        record.SetFloat(3 + c, particles.velocity[c][i]);
        record.SetFloat(6 + c, particles.animatedVelocity[c][i]);
    }
    record.words[25] = particles.randomSeed[i];
    return record;
}

// One particle moving at speed along x, with no animated velocity.
void SetSpeed(ParticleSystemParticles& particles, size_t i, float speed)
{
    for (int c = 0; c < 3; ++c)
    {
        particles.velocity[c][i] = c == 0 ? speed : 0.0f;
        particles.animatedVelocity[c][i] = 0.0f;
    }
}

int Channel(ColorRGBA32 c, int k)
{
    const uint8_t channels[4] = {c.r, c.g, c.b, c.a};
    return channels[k];
}

struct KernelCase
{
    MinMaxGradientState mode;
    GradientMode minMode;
    GradientMode maxMode;
};

const KernelCase kKernelCases[] = {
    {MinMaxGradientState::Gradient, GradientMode::Blend, GradientMode::Blend},
    {MinMaxGradientState::Gradient, GradientMode::Blend, GradientMode::Fixed},
    {MinMaxGradientState::TwoGradients, GradientMode::Blend, GradientMode::Blend},
    {MinMaxGradientState::TwoGradients, GradientMode::Blend, GradientMode::Fixed},
    {MinMaxGradientState::TwoGradients, GradientMode::Fixed, GradientMode::Blend},
    {MinMaxGradientState::TwoGradients, GradientMode::Fixed, GradientMode::Fixed},
    {MinMaxGradientState::Color, GradientMode::Blend, GradientMode::Blend},
    {MinMaxGradientState::TwoColors, GradientMode::Blend, GradientMode::Blend},
    {MinMaxGradientState::RandomColor, GradientMode::Blend, GradientMode::Fixed},
};

// Random colours on keys whose colour and alpha times agree, so that the packed records and the float
// evaluation see the same segments.
void SetAlignedGradient(::Gradient& gradient, std::mt19937& random, GradientMode mode)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    for (float time : {0.0f, 0.35f, 0.8f, 1.0f})
    {
        colors.push_back({ColorRGBAf(unit(random), unit(random), unit(random), 1.0f), time});
        alphas.push_back({unit(random), time});
    }
    SetGradient(gradient, colors, alphas, mode);
}

void Configure(ColorBySpeedModule& module, const KernelCase& c, std::mt19937& random, bool aligned = false)
{
    module.SetEnabled(true);
    module.gradient.SetMode(c.mode);
    module.gradient.SetMinColor(ColorRGBAf(0.2f, 1.3f, -0.1f, 0.5f));
    module.gradient.SetMaxColor(ColorRGBAf(0.9f, 0.1f, 0.6f, 1.0f));
    const auto set = aligned ? SetAlignedGradient : SetRandomGradient;
    set(module.gradient.EnsureMaxGradient(), random, c.maxMode);
    set(module.gradient.EnsureMinGradient(), random, c.minMode);
}
} // namespace ColorBySpeedModuleTestsDetail

using namespace ColorBySpeedModuleTestsDetail;

TEST(ColorBySpeedModule, EveryKernelMatchesTheOneParticleRuleBitForBit)
{
    constexpr size_t kCount = 1000;
    std::mt19937 random(43);
    for (const KernelCase& c : kKernelCases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.minMode) * 2 + static_cast<int>(c.maxMode));
        ColorBySpeedModule module(kMemParticles);
        Configure(module, c, random);
        module.range = Vector2f(0.5f, 4.5f);
        SpeedParticles p(kCount);
        std::vector<ColorRGBA32> colors = p.colors;
        module.Update(p.particles, colors.data());
        for (size_t i = 0; i < kCount; ++i)
        {
            const float t = RuleSpeedTime(p.particles, i, module.range);
            const float r = ParticleRandom01(p.particles.randomSeed[i], ColorBySpeedModuleRandom::kBySpeed);
            ASSERT_EQ(colors[i], RuleTint(p.colors[i], RuleColor(module.gradient, t, r))) << i;
        }
    }
}

TEST(ColorBySpeedModule, SpeedsOutsideTheRangeTakeTheGradientsEnds)
{
    struct Case
    {
        const char* name;
        Vector2f range;
        float speed;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {"below the range: the start", Vector2f(2.0f, 4.0f), 1.0f, ColorRGBA32(255, 0, 0, 255)},
        {"at rest: the start", Vector2f(2.0f, 4.0f), 0.0f, ColorRGBA32(255, 0, 0, 255)},
        {"above the range: the end", Vector2f(2.0f, 4.0f), 10.0f, ColorRGBA32(0, 0, 255, 255)},
        {"reversed range: the low speed is the end", Vector2f(5.0f, 1.0f), 1.0f, ColorRGBA32(0, 0, 255, 255)},
        {"reversed range: the high speed is the start", Vector2f(5.0f, 1.0f), 5.0f, ColorRGBA32(255, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ColorBySpeedModule module(kMemParticles);
        SetGradient(module.gradient.EnsureMaxGradient(), {{kRed, 0.0f}, {kBlue, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
        module.range = c.range;
        SpeedParticles p(1);
        SetSpeed(p.particles, 0, c.speed);
        ColorRGBA32 color(255, 255, 255, 255);
        module.Update(p.particles, &color);
        // The 8-bit blend stops one short of the last key: 255 * 255 / 256 + 0.5 floors to 254.
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(Channel(color, k) - Channel(c.expected, k)), 1) << k;
    }
}

TEST(ColorBySpeedModule, AfterColourOverLifetimeBothTintsMultiply)
{
    ParticleSystemModules modules(kMemParticles);
    modules.colorModule.SetEnabled(true);
    modules.colorModule.gradient.Reset(MinMaxGradientState::Color);
    modules.colorModule.gradient.SetMaxColor(ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    modules.colorBySpeedModule.SetEnabled(true);
    modules.colorBySpeedModule.gradient.Reset(MinMaxGradientState::Color);
    modules.colorBySpeedModule.gradient.SetMaxColor(ColorRGBAf(0.5f, 0.5f, 1.0f, 0.2f));
    SpeedParticles p(7);
    std::vector<ColorRGBA32> colors = p.colors;
    modules.TintColors(p.particles, colors.data());
    const ColorRGBA32 overLifetime = ToColorRGBA32(ColorRGBAf(0.5f, 1.0f, 0.25f, 1.0f));
    const ColorRGBA32 bySpeed = ToColorRGBA32(ColorRGBAf(0.5f, 0.5f, 1.0f, 0.2f));
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(colors[i], RuleTint(RuleTint(p.colors[i], overLifetime), bySpeed)) << i;

    // The single-particle query goes through the same two modules.
    ColorRGBA32 queried(255, 255, 255, 255);
    modules.TintParticleColor(RecordOf(p.particles, 0), queried);
    EXPECT_EQ(queried, TintQueriedColor(TintQueriedColor(ColorRGBA32(255, 255, 255, 255), overLifetime), bySpeed));
}

TEST(ColorBySpeedModule, TheSingleParticleFormGivesTheBatchColour)
{
    std::mt19937 random(47);
    for (const KernelCase& c : kKernelCases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.minMode) * 2 + static_cast<int>(c.maxMode));
        ColorBySpeedModule module(kMemParticles);
        Configure(module, c, random, true);
        // Every speed inside the range: no time sits exactly on a key, where fixed lookups may take either side.
        module.range = Vector2f(0.0f, 10.0f);
        SpeedParticles p(200);
        // On white the batch tint is the gradient colour itself.
        std::vector<ColorRGBA32> colors(200, ColorRGBA32(255, 255, 255, 255));
        module.Update(p.particles, colors.data());
        // The query evaluates blend gradients in float, the batch in 8-bit steps (the weight truncated to
        // 255ths): they may part by two for each blend gradient taking part; every other kind is exact.
        int tolerance = 0;
        if (c.mode == MinMaxGradientState::Gradient)
            tolerance = c.maxMode == GradientMode::Blend ? 2 : 0;
        if (c.mode == MinMaxGradientState::TwoGradients)
            tolerance = (c.maxMode == GradientMode::Blend ? 2 : 0) + (c.minMode == GradientMode::Blend ? 2 : 0);
        for (size_t i = 0; i < 200; ++i)
        {
            ColorRGBA32 white(255, 255, 255, 255);
            const ColorRGBA32 g = module.ApplyToParticle(RecordOf(p.particles, i), white);
            EXPECT_EQ(white, g) << i;
            for (int k = 0; k < 4; ++k)
                ASSERT_LE(std::abs(Channel(g, k) - Channel(colors[i], k)), tolerance) << i << " channel " << k;
        }
    }
}

TEST(ColorBySpeedModule, TheQueryRoundsDownWhereTheKernelRoundsToNearest)
{
    ColorBySpeedModule module(kMemParticles);
    module.gradient.Reset(MinMaxGradientState::Color);
    module.gradient.SetMaxColor(ColorRGBAf(128.0f / 255.0f, 50.0f / 255.0f, 128.0f / 255.0f, 1.0f));
    SpeedParticles p(1);
    ColorRGBA32 queried(1, 100, 200, 255);
    ColorRGBA32 batch = queried;
    module.ApplyToParticle(RecordOf(p.particles, 0), queried);
    module.Update(p.particles, &batch);
    EXPECT_EQ(queried, ColorRGBA32(0, 19, 100, 255));
    EXPECT_EQ(batch, ColorRGBA32(1, 20, 100, 255));
}

TEST(ColorBySpeedModule, StoredFormClampsTheRangeAndKeepsTheGradient)
{
    ColorBySpeedModule written(kMemParticles);
    written.SetEnabled(true);
    written.gradient.SetMode(MinMaxGradientState::TwoColors);
    written.gradient.SetMinColor(kRed);
    written.range = Vector2f(-2.0f, 3.0f);
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    EXPECT_EQ(written.range, Vector2f(0.0f, 3.0f)); // the live value follows the stored one
    ColorBySpeedModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.gradient.GetMode(), MinMaxGradientState::TwoColors);
    EXPECT_EQ(read.gradient.GetMinColor(), kRed);
    EXPECT_EQ(read.range, Vector2f(0.0f, 3.0f));

    read.Reset();
    EXPECT_FALSE(read.GetEnabled());
    EXPECT_EQ(read.gradient.GetMode(), MinMaxGradientState::Gradient);
    EXPECT_EQ(read.range, Vector2f(0.0f, 1.0f));
}
