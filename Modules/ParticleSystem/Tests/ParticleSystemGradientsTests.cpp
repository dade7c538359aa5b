/*
 * Checks how a MinMaxGradient turns a time and a random factor into an 8-bit colour, and when it
 * creates, keeps, copies or resets the gradients it owns. SetMode creates the gradients a mode
 * needs, and EnsureMaxGradient and EnsureMinGradient give a reference through which a test
 * replaces one. Evaluate then reads the colours or gradients the mode selects, while
 * BuildPrecomputed writes the gradient modes into a form for repeated lookup. The last test covers
 * the repair of a gradient that has too few colour keys.
 */
#include "Modules/ParticleSystem/ParticleSystemGradients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParticleSystemGradientsTestsDetail
{
const ColorRGBA32 kWhite32(255, 255, 255, 255);

::Gradient RedToBlue(GradientMode mode)
{
    ::Gradient gradient;
    // Red at time 0 and blue at time 1. The alpha keys are left at their default, which is why the
    // expected colours below have alpha 255.
    const GradientColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    gradient.SetColorKeys(keys, 2);
    gradient.m_Mode = static_cast<int32_t>(mode);
    return gradient;
}
} // namespace ParticleSystemGradientsTestsDetail

using namespace ParticleSystemGradientsTestsDetail;

TEST(MinMaxGradient, NewValueIsWhiteWithoutGradientsWhenConstructed)
{
    MinMaxGradient value;
    EXPECT_EQ(value.GetMode(), MinMaxGradientState::Color);
    EXPECT_EQ(value.GetMaxColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(value.GetMinColor(), ColorRGBAf(1, 1, 1, 1));
    // No gradient exists until a mode asks for one, so callers have to expect null here.
    EXPECT_EQ(value.GetMaxGradient(), nullptr);
    EXPECT_EQ(value.GetMinGradient(), nullptr);
    EXPECT_EQ(value.Evaluate(0.5f, 0.5f), kWhite32);
}

TEST(MinMaxGradient, ModesMakeTheGradientsTheyUseAndKeepThemWhenSwitchedBack)
{
    // max and min tell which gradients must exist after SetMode on a new value.
    struct Case
    {
        MinMaxGradientState mode;
        bool max;
        bool min;
    };
    const std::vector<Case> cases = {
        {MinMaxGradientState::Color, false, false},      {MinMaxGradientState::Gradient, true, false},
        {MinMaxGradientState::TwoColors, false, false},  {MinMaxGradientState::TwoGradients, true, true},
        {MinMaxGradientState::RandomColor, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A new value for each case: gradients survive a change of mode, so a reused one would
        // still hold those of the case before.
        MinMaxGradient value;
        value.SetMode(c.mode);
        EXPECT_EQ(value.GetMaxGradient() != nullptr, c.max);
        EXPECT_EQ(value.GetMinGradient() != nullptr, c.min);
        if (c.max)
        {
            EXPECT_EQ(*value.GetMaxGradient(), ::Gradient()) << "default white";
        }
        // White in each mode, because both the colours and the gradients just created start out
        // white.
        EXPECT_EQ(value.Evaluate(0.3f, 0.6f), kWhite32);
    }

    MinMaxGradient value;
    value.SetMode(MinMaxGradientState::TwoGradients);
    value.EnsureMaxGradient() = RedToBlue(GradientMode::Blend);
    // Colour mode does not use the gradients, but switching to it leaves them in place, so edited
    // keys come back when the mode does.
    value.SetMode(MinMaxGradientState::Color);
    ASSERT_NE(value.GetMaxGradient(), nullptr);
    ASSERT_NE(value.GetMinGradient(), nullptr);
    EXPECT_EQ(*value.GetMaxGradient(), RedToBlue(GradientMode::Blend)) << "kept untouched";
    // Unlike SetMode, Reset discards the edited keys. The gradient object itself stays, so the
    // pointer is still not null in colour mode.
    value.Reset(MinMaxGradientState::Color);
    EXPECT_EQ(*value.GetMaxGradient(), ::Gradient()) << "Reset overwrites existing gradients with the default";
}

TEST(MinMaxGradient, GradientsBlendOrHoldByModeWhenEvaluated)
{
    struct Case
    {
        std::string name;
        GradientMode mode;
        float t;
        ColorRGBA32 expected;
    };
    // Halfway in blend mode, 0.5 x 255 = 127.5 rounds to 128. In fixed mode a time between two
    // keys takes the colour of the later key, so 0.001 is already blue while 0 is still red.
    const std::vector<Case> cases = {
        {"blend at 0.5", GradientMode::Blend, 0.5f, ColorRGBA32(128, 0, 128, 255)},
        {"blend at 0", GradientMode::Blend, 0.0f, ColorRGBA32(255, 0, 0, 255)},
        {"fixed at 0", GradientMode::Fixed, 0.0f, ColorRGBA32(255, 0, 0, 255)},
        {"fixed just above 0", GradientMode::Fixed, 0.001f, ColorRGBA32(0, 0, 255, 255)},
        {"fixed at 0.5", GradientMode::Fixed, 0.5f, ColorRGBA32(0, 0, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MinMaxGradient value;
        value.SetMode(MinMaxGradientState::Gradient);
        value.EnsureMaxGradient() = RedToBlue(c.mode);
        // The factor 0.9 has no influence in this mode; the expected colours follow from the time
        // alone.
        EXPECT_EQ(value.Evaluate(c.t, 0.9f), c.expected);
    }
}

TEST(MinMaxGradient, RandomModesPickByTheFactorWhenEvaluated)
{
    MinMaxGradient random;
    random.SetMode(MinMaxGradientState::RandomColor);
    random.EnsureMaxGradient() = RedToBlue(GradientMode::Blend);
    // The time 0.8 is ignored and the factor is used as the position in the gradient: 0 gives red,
    // and 0.5 below gives the midpoint.
    EXPECT_EQ(random.Evaluate(0.8f, 0.0f), ColorRGBA32(255, 0, 0, 255)) << "the gradient at time r";
    EXPECT_EQ(random.Evaluate(0.0f, 0.5f), ColorRGBA32(128, 0, 128, 255));

    MinMaxGradient colors;
    colors.SetMode(MinMaxGradientState::TwoColors);
    colors.SetMinColor(ColorRGBAf(0, 0, 0, 0));
    colors.SetMaxColor(ColorRGBAf(1, 0.5f, 0, 1));
    // The factor runs from the min colour to the max colour. At 0.5, red and alpha are 127.5 and
    // round to 128; green is 0.25 x 255 = 63.75 and rounds to 64.
    EXPECT_EQ(colors.Evaluate(0.2f, 0.5f), ColorRGBA32(128, 64, 0, 128));

    MinMaxGradient gradients;
    gradients.SetMode(MinMaxGradientState::TwoGradients);
    // Only the min gradient is replaced; the max gradient keeps its default white.
    gradients.EnsureMinGradient() = RedToBlue(GradientMode::Blend);
    EXPECT_EQ(gradients.Evaluate(0.0f, 0.0f), ColorRGBA32(255, 0, 0, 255)) << "the min gradient at r = 0";
    // Halfway from red to white. Green and blue come out as 127 here, where two plain colours gave
    // 128 for the same 127.5, so the two modes do not round alike.
    EXPECT_EQ(gradients.Evaluate(0.0f, 0.5f), ColorRGBA32(255, 127, 127, 255));
}

TEST(MinMaxGradient, PrecomputedFormsFollowTheModeWhenBuilt)
{
    MinMaxGradient value;
    value.SetMode(MinMaxGradientState::TwoGradients);
    value.EnsureMaxGradient() = RedToBlue(GradientMode::Blend);
    OptimizedGradient first{};
    OptimizedGradient second{};
    // The max gradient goes to the first output and the min gradient to the second; the min was
    // never edited, so the second starts white.
    value.BuildPrecomputed(&first, &second);
    OptimizedGradient expectedFirst{};
    BuildOptimizedGradient(RedToBlue(GradientMode::Blend), &expectedFirst);
    ASSERT_EQ(first.count, expectedFirst.count);
    EXPECT_EQ(first.colors[0], expectedFirst.colors[0]);
    EXPECT_EQ(second.colors[0], kWhite32);

    OptimizedGradient untouched{};
    // A marker count that no build would store, so a write to the output shows.
    untouched.count = -7;
    value.SetMode(MinMaxGradientState::TwoColors);
    value.BuildPrecomputed(&untouched, &untouched);
    EXPECT_EQ(untouched.count, -7) << "colour modes write nothing";
}

TEST(MinMaxGradient, CopyOwnsItsGradientsWhenCopied)
{
    MinMaxGradient source;
    source.SetMode(MinMaxGradientState::Gradient);
    source.EnsureMaxGradient() = RedToBlue(GradientMode::Fixed);
    MinMaxGradient copy(source);
    ASSERT_NE(copy.GetMaxGradient(), nullptr);
    // Two addresses with equal contents: the copy has its own gradient, and editing or destroying
    // one value leaves the other alone.
    EXPECT_NE(copy.GetMaxGradient(), source.GetMaxGradient());
    EXPECT_EQ(*copy.GetMaxGradient(), *source.GetMaxGradient());
    // A gradient the source never had is not created by copying.
    EXPECT_EQ(copy.GetMinGradient(), nullptr);
    MinMaxGradient assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Evaluate(0.5f, 0.0f), ColorRGBA32(0, 0, 255, 255));
}

TEST(Gradient, OneColorKeyCompletesToTwoWhenValidated)
{
    ::Gradient gradient;
    // The fields are set directly to get a single key that is not at either end of the range.
    gradient.m_NumColorKeys = 1;
    gradient.m_ColorKeyTimes[0] = 30000;
    gradient.m_Keys[0] = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    gradient.ValidateColorKeys();
    ASSERT_EQ(gradient.m_NumColorKeys, 2);
    // The key's own time, 30000, is dropped: the key moves to 0 and a second one with the same
    // colour is put at 65535, so the gradient has one colour over its full range.
    EXPECT_EQ(gradient.m_ColorKeyTimes[0], 0);
    EXPECT_EQ(gradient.m_ColorKeyTimes[1], 65535);
    EXPECT_EQ(gradient.m_Keys[1].r, 0.2f);
    EXPECT_EQ(gradient.m_Keys[1].g, 0.4f);
    EXPECT_EQ(gradient.m_Keys[1].b, 0.6f);
}
