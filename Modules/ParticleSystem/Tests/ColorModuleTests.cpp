// Colour over lifetime: the one-particle tint and the per-frame kernels with their 8-bit rounding,
// each kernel against a plain per-particle statement of its rule, and the stored form.
#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Tests/ParticleGradientTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ColorModuleTestsDetail
{
using namespace ParticleModuleTestSupport;
using namespace ParticleGradientTestSupport;

ParticleExplicitRecord RecordOf(float startLifetime, float remaining, uint32_t seed)
{
    ParticleExplicitRecord record;
    record.SetFloat(27, startLifetime);
    record.SetFloat(26, remaining);
    record.words[25] = seed;
    return record;
}

struct ColorParticles
{
    explicit ColorParticles(size_t count)
    {
        FillRandomParticles(particles, count, 23);
        std::mt19937 random(29);
        for (size_t i = 0; i < count; ++i)
        {
            colors.emplace_back(static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                                static_cast<uint8_t>(random()), static_cast<uint8_t>(random()));
            particles.color[i] = colors.back();
        }
    }
    ParticleSystemParticles particles;
    std::vector<ColorRGBA32> colors;
};
} // namespace ColorModuleTestsDetail

using namespace ColorModuleTestsDetail;

TEST(ColorModule, OneParticleTintEdgeCases)
{
    struct Case
    {
        const char* name;
        MinMaxGradientState mode;
        ColorRGBAf maxColor;  // max colour, or the max gradient's flat colour
        ColorRGBAf minColor;  // min colour, or the min gradient's flat colour
        float startLifetime;
        ColorRGBA32 start;
        ColorRGBA32 expected;
    };
    const ColorRGBAf white(1, 1, 1, 1);
    const ColorRGBAf black(0, 0, 0, 0);
    const Case cases[] = {
        {"white leaves the colour", MinMaxGradientState::Color, white, white, 2.0f, ColorRGBA32(1, 100, 200, 255),
         ColorRGBA32(1, 100, 200, 255)},
        {"0 gives 0", MinMaxGradientState::Color, black, black, 2.0f, ColorRGBA32(1, 100, 200, 255),
         ColorRGBA32(0, 0, 0, 0)},
        {"two colours above 1 give 255", MinMaxGradientState::TwoColors, ColorRGBAf(3, 2, 1.5f, 9),
         ColorRGBAf(1, 1.5f, 2, 1), 2.0f, ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)},
        {"a start lifetime of 0 is age 0", MinMaxGradientState::Gradient, white, white, 0.0f,
         ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ColorModule module(kMemParticles);
        module.gradient.SetMode(c.mode);
        module.gradient.SetMaxColor(c.maxColor);
        module.gradient.SetMinColor(c.minColor);
        if (c.mode == MinMaxGradientState::Gradient) // red at 0, blue at 1
            SetGradient(module.gradient.EnsureMaxGradient(), {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}},
                        {{1.0f, 0.0f}, {1.0f, 1.0f}});
        ColorRGBA32 color = c.start;
        module.ApplyToParticle(RecordOf(c.startLifetime, 0.5f, 42), color);
        EXPECT_EQ(color, c.expected);
    }
}

TEST(ColorModule, TwoGradientsBlendIn255thsWithRounding)
{
    MinMaxGradient setting;
    setting.SetMode(MinMaxGradientState::TwoGradients);
    SetFlat(setting.EnsureMinGradient(), ColorRGBAf(0, 1, 0, 0));
    SetFlat(setting.EnsureMaxGradient(), ColorRGBAf(1, 0, 1, 1));
    // r = 0 is the min gradient exactly; r just below 1 is w = 254: 0 + ((255 * 254 + 128) >> 8) = 253.
    EXPECT_EQ(setting.EvaluateColor32(0.5f, 0.0f), ColorRGBA32(0, 255, 0, 0));
    EXPECT_EQ(setting.EvaluateColor32(0.5f, 0.9999f), ColorRGBA32(253, 2, 253, 253));

    // The per-frame kernel: r = 1 gives w = 255, 0 to 255 is 254.
    OptimizedGradient first{};
    OptimizedGradient second{};
    setting.BuildPrecomputed(&first, &second);
    const float times[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float randoms[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ColorRGBA32 out[4];
    EvaluatePackedGradientPair(first, second, PackedGradientPairKind::BlendBlend, times, randoms, out);
    EXPECT_EQ(out[0], ColorRGBA32(0, 255, 0, 0));
    EXPECT_EQ(out[1], ColorRGBA32(254, 1, 254, 254));
}

TEST(ColorModule, PerFrameTintAndKernelEdgeCases)
{
    EXPECT_EQ(TintByte(200, 128), 100); // 200 * 128 / 255 = 100.39
    EXPECT_EQ(TintByte(255, 64), 64);
    EXPECT_EQ(TintByte(255, 0), 0);
    EXPECT_EQ(TintByte(77, 255), 77);

    // Mode 0 with a colour out of range tints by (255, 0, 128, 255).
    ColorModule module(kMemParticles);
    module.gradient.SetMode(MinMaxGradientState::Color);
    module.gradient.SetMaxColor(ColorRGBAf(2, -1, 0.5f, 1));
    ColorParticles p(5);
    std::vector<ColorRGBA32> colors(p.colors.size(), ColorRGBA32(255, 255, 255, 255));
    module.ApplyToColors(p.particles, colors.data());
    for (const ColorRGBA32& c : colors)
        EXPECT_EQ(c, ColorRGBA32(255, 0, 128, 255));

    // A blend record whose first key lies above 0: age 0 takes key 0; an inner key's exact time takes that
    // key. The key times are whole 65535ths, as gradients store them.
    ::Gradient gradient;
    SetGradient(gradient, {{ColorRGBAf(1, 0, 0, 1), 0.2f}, {ColorRGBAf(0, 1, 0, 1), 0.6f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}},
                {{1.0f, 0.0f}, {1.0f, 1.0f}});
    OptimizedGradient packed{};
    BuildOptimizedGradient(gradient, &packed);
    const float times[4] = {0.0f, 0.6f, 0.2f, 0.1f};
    ColorRGBA32 out[4];
    EvaluatePackedGradientBlend(packed, times, out);
    EXPECT_EQ(out[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(out[1], ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(out[2], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(out[3], ColorRGBA32(255, 0, 0, 255));
}

TEST(ColorModule, RandomColourFollowsTheSeedAtEveryAge)
{
    ColorModule module(kMemParticles);
    module.gradient.SetMode(MinMaxGradientState::RandomColor);
    std::mt19937 random(5);
    SetRandomGradient(module.gradient.EnsureMaxGradient(), random, GradientMode::Blend);
    ColorParticles p(8);
    for (size_t i = 0; i < 8; ++i)
    {
        p.particles.randomSeed[i] = i < 4 ? 1234u : 98765u;
        p.particles.age[i] = 12.5f * static_cast<float>(i);
    }
    std::vector<ColorRGBA32> colors(8, ColorRGBA32(255, 255, 255, 255));
    module.ApplyToColors(p.particles, colors.data());
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(colors[i], colors[0]);
        EXPECT_EQ(colors[4 + i], colors[4]);
    }
    EXPECT_NE(colors[0], colors[4]);
}

TEST(ColorModule, EveryKernelMatchesThePerParticleRuleBitForBit)
{
    struct Case
    {
        MinMaxGradientState mode;
        GradientMode minMode;
        GradientMode maxMode;
    };
    const Case cases[] = {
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
    constexpr size_t kCount = 1001;
    std::mt19937 random(41);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.minMode) * 2 + static_cast<int>(c.maxMode));
        ColorModule module(kMemParticles);
        module.gradient.SetMode(c.mode);
        module.gradient.SetMinColor(ColorRGBAf(0.2f, 1.3f, -0.1f, 0.5f));
        module.gradient.SetMaxColor(ColorRGBAf(0.9f, 0.1f, 0.6f, 1.0f));
        SetRandomGradient(module.gradient.EnsureMaxGradient(), random, c.maxMode);
        SetRandomGradient(module.gradient.EnsureMinGradient(), random, c.minMode);
        ColorParticles p(kCount);
        std::vector<ColorRGBA32> colors = p.colors;
        module.ApplyToColors(p.particles, colors.data());
        for (size_t i = 0; i < kCount; ++i)
        {
            const float t = p.particles.age[i] * 0.01f;
            const float r = ParticleRandom01(p.particles.randomSeed[i], ColorModuleRandom::kOverLifetime);
            ASSERT_EQ(colors[i], RuleTint(p.colors[i], RuleColor(module.gradient, t, r))) << i;
        }
    }
}

TEST(ColorModule, StoredFormKeepsTheGradientSetting)
{
    ColorModule written(kMemParticles);
    written.SetEnabled(true);
    written.gradient.SetMode(MinMaxGradientState::TwoGradients);
    SetFlat(written.gradient.EnsureMinGradient(), ColorRGBAf(0.5f, 0, 0, 1));
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    ColorModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.gradient.GetMode(), MinMaxGradientState::TwoGradients);
    EXPECT_EQ(*read.gradient.GetMinGradient(), *written.gradient.GetMinGradient());

    ColorModule defaults(kMemParticles);
    EXPECT_FALSE(defaults.GetEnabled());
    EXPECT_EQ(defaults.gradient.GetMode(), MinMaxGradientState::Gradient);
    EXPECT_EQ(*defaults.gradient.GetMaxGradient(), ::Gradient());
}
