// The particle value MinMaxGradient against its script structure: what colour module setters take in
// and getters hand out, with script gradients the engine copies and never shares.
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

namespace MinMaxGradientScriptTests
{
using ScriptGradientValue = QuarnEngine::ParticleSystem::MinMaxGradient;
using QuarnEngine::ParticleSystemGradientMode;
using ScriptRuntime::Ref;

// The binary's environment (ParticleSystemScriptTests.cpp) registers the images and bindings.
class MinMaxGradientScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    MinMaxGradientScriptTest() : ScriptAPIFixture({"QuarnEngine.ParticleSystemModule.dll"}) {}

    // A script gradient from red at 0 to the given colour at 1.
    static Ref<QuarnEngine::Gradient> RedTo(const ColorRGBAf& end)
    {
        Ref<QuarnEngine::Gradient> gradient = ScriptRuntime::New<QuarnEngine::Gradient>();
        // Just the colour keys are replaced; the alpha keys stay as a new gradient has them.
        const GradientColorKey keys[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {end, 1.0f}};
        gradient->GetNative()->SetColorKeys(keys, 2);
        return gradient;
    }
};

// Compares a script colour with an engine colour channel by channel. Exact equality is right here
// because the values are copied, not computed.
bool SameColor(const QuarnEngine::Color& a, const ColorRGBAf& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST_F(MinMaxGradientScriptTest, ScriptStructureRoundTripsInEveryModeWhenSetAndRead)
{
    // The two gradients end in different colours, so a mix-up of minimum and maximum would fail
    // the comparisons.
    const Ref<QuarnEngine::Gradient> toBlue = RedTo(ColorRGBAf(0, 0, 1, 1));
    const Ref<QuarnEngine::Gradient> toGreen = RedTo(ColorRGBAf(0, 1, 0, 1));
    // No channel is 0 or 1, so neither colour can be mistaken for the white or the zero that
    // unused fields hold.
    const QuarnEngine::Color low{0.1f, 0.2f, 0.3f, 0.4f};
    const QuarnEngine::Color high{0.9f, 0.8f, 0.7f, 0.6f};
    // One mode with the fields it uses. The same four flags serve both directions: what
    // SetFromScript takes from the structure and what ToScript fills in.
    struct Case
    {
        ParticleSystemGradientMode mode;
        bool usesMinColor, usesMaxColor, usesMinGradient, usesMaxGradient;
    };
    // RandomColor uses the maximum gradient alone, just as Gradient does; the two modes differ
    // here in their mode number.
    const Case cases[] = {
        {ParticleSystemGradientMode::Color, false, true, false, false},
        {ParticleSystemGradientMode::Gradient, false, false, false, true},
        {ParticleSystemGradientMode::TwoColors, true, true, false, false},
        {ParticleSystemGradientMode::TwoGradients, false, false, true, true},
        {ParticleSystemGradientMode::RandomColor, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ScriptGradientValue in{};
        // All four fields are filled whatever the mode, so a setter that took an unused one would
        // be caught.
        in.m_Mode = c.mode;
        in.m_ColorMin = low;
        in.m_ColorMax = high;
        in.m_GradientMin = toGreen;
        in.m_GradientMax = toBlue;
        MinMaxGradient value;
        value.SetFromScript(in);
        // The engine and the script have separate mode enums, whose numbers must stay equal; hence
        // the comparison as integers.
        EXPECT_EQ(static_cast<int>(value.GetMode()), static_cast<int>(c.mode));
        // A false flag demands a difference: in Gradient mode the minimum colour is still white,
        // which is not equal to low.
        EXPECT_EQ(SameColor(low, value.GetMinColor()), c.usesMinColor) << "colours the mode leaves unused stay white";
        EXPECT_EQ(SameColor(high, value.GetMaxColor()), c.usesMaxColor);
        if (c.usesMaxGradient)
        {
            ASSERT_NE(value.GetMaxGradient(), nullptr);
            EXPECT_TRUE(*value.GetMaxGradient() == *toBlue->GetNative());
            // Equal contents at a different address: a later change to the script's gradient
            // cannot reach the particle value.
            EXPECT_NE(value.GetMaxGradient(), toBlue->GetNative()) << "copied, never shared";
        }
        if (c.usesMinGradient)
        {
            ASSERT_NE(value.GetMinGradient(), nullptr);
            EXPECT_TRUE(*value.GetMinGradient() == *toGreen->GetNative());
        }

        const ScriptGradientValue out = value.ToScript();
        EXPECT_EQ(out.m_Mode, c.mode);
        // Unused colours differ between the two forms: in Color mode the value holds a white
        // minimum, while the structure carries (0, 0, 0, 0).
        EXPECT_TRUE(c.usesMinColor ? SameColor(out.m_ColorMin, value.GetMinColor())
                                   : SameColor(out.m_ColorMin, ColorRGBAf(0, 0, 0, 0)))
            << "fields the mode does not use stay zero";
        EXPECT_TRUE(c.usesMaxColor ? SameColor(out.m_ColorMax, value.GetMaxColor())
                                   : SameColor(out.m_ColorMax, ColorRGBAf(0, 0, 0, 0)));
        // A gradient reference is null exactly when the mode does not use that gradient.
        EXPECT_EQ(out.m_GradientMin.Get() != nullptr, c.usesMinGradient);
        EXPECT_EQ(out.m_GradientMax.Get() != nullptr, c.usesMaxGradient);
        if (c.usesMaxGradient)
        {
            EXPECT_NE(out.m_GradientMax->GetNative(), value.GetMaxGradient()) << "a new script gradient each time";
            EXPECT_TRUE(*out.m_GradientMax->GetNative() == *value.GetMaxGradient());
        }
        MinMaxGradient back;
        back.SetFromScript(out);
        // Both sides get the same time and the same random number, so the modes that blend or pick
        // by it can be compared too.
        EXPECT_EQ(back.Evaluate(0.5f, 0.25f), value.Evaluate(0.5f, 0.25f)) << "the round trip evaluates the same";
    }
}

TEST_F(MinMaxGradientScriptTest, NullScriptGradientsGiveDefaultWhiteWhenSet)
{
    MinMaxGradient value;
    value.SetMode(MinMaxGradientState::TwoGradients);
    // Gives the value a gradient that is not the default, so that a setter which merely skipped
    // null references would leave red to blue behind and fail.
    value.EnsureMaxGradient() = *RedTo(ColorRGBAf(0, 0, 1, 1))->GetNative();
    ScriptGradientValue in{};
    in.Ctor(Ref<QuarnEngine::Gradient>(), Ref<QuarnEngine::Gradient>());
    value.SetFromScript(in);
    EXPECT_TRUE(*value.GetMaxGradient() == ::Gradient()) << "a gradient held before is overwritten";
    EXPECT_TRUE(*value.GetMinGradient() == ::Gradient());
    // The default gradient is white all along, so the time and the blend between the two gradients
    // make no difference.
    EXPECT_EQ(value.Evaluate(0.3f, 0.7f), ColorRGBA32(255, 255, 255, 255));

    ScriptGradientValue color{};
    color.Ctor(QuarnEngine::Color{1, 0, 0, 1});
    value.SetFromScript(color);
    // The mode decides what Evaluate reads: the white gradients are still held, yet the result is
    // the plain red of the colour.
    EXPECT_NE(value.GetMinGradient(), nullptr) << "gradients outlive a switch to a colour mode";
    EXPECT_EQ(value.Evaluate(0.3f, 0.7f), ColorRGBA32(255, 0, 0, 255));

    const ScriptGradientValue shared = MinMaxGradient::SharedDefault().ToScript();
    EXPECT_EQ(shared.m_Mode, ParticleSystemGradientMode::Color);
    EXPECT_TRUE(SameColor(shared.m_ColorMax, ColorRGBAf(1, 1, 1, 1)));
}
} // namespace MinMaxGradientScriptTests
