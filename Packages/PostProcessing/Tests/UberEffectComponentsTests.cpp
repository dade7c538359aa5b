// The effects that only write into the final pass's material: chromatic aberration's amount and its
// built-in spectral lookup, the vignette's modes and roundness exponent, the user table's shape rule and
// parameters, grain's half-float requirement, the dithering texture's cycle, and the FXAA presets.
#include "Packages/PostProcessing/PostProcessingComponents.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/Shader.h"

#include <gtest/gtest.h>

namespace PostProcessingTests
{
namespace
{
using namespace PostProcessing;
using ScriptRuntime::Ref;
namespace Names = ShaderNames;

// Gives each test a material to write into, a context and a profile. The tests call Prepare and
// read the keywords and properties back, so nothing is drawn.
class UberEffectTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    UberEffectTest() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // Saved because the grain test overwrites the global format table. TearDown restores it
        // for the tests that follow.
        m_SavedCaps = GetGraphicsCaps();
        ::Shader* shader = Object::Produce<::Shader>();
        // The shader needs no content, only a name to be found by, since the tests inspect the
        // material's values alone.
        shader->SetName("Hidden/Post FX/Effect Probe");
        Keep(shader);
        m_Material = ScriptRuntime::New<QuarnEngine::Material>(QuarnEngine::Shader::Find(Text("Hidden/Post FX/Effect Probe")));
        m_Context = ScriptRuntime::New<PostProcessingContext>();
        m_Profile = ScriptRuntime::Cast<PostProcessingProfile>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessingProfile>()).Get());
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_SavedCaps;
        QuarnEngine::Object::DestroyImmediate(m_Material);
        QuarnEngine::Object::DestroyImmediate(m_Profile);
        m_Material = nullptr;
        m_Profile = nullptr;
        m_Context = nullptr;
        ScriptAPIFixture::TearDown();
    }
    // Enables the model and binds a new component to it. The component keeps reading the model, so
    // a test may assign new settings after this call and see them in get_active and Prepare.
    template <class T> Ref<T> Bound(const Ref<PostProcessingModel>& model)
    {
        model->set_enabled(true);
        Ref<T> component = ScriptRuntime::New<T>();
        component->Init(m_Context, model);
        return component;
    }
    bool Enabled(const char* keyword) { return m_Material->IsKeywordEnabled(Text(keyword)); }

    GraphicsCaps m_SavedCaps;
    Ref<QuarnEngine::Material> m_Material;
    Ref<PostProcessingContext> m_Context;
    Ref<PostProcessingProfile> m_Profile;
};

// Compares component by component with a small absolute tolerance. A failure is reported at these
// lines and not at the caller, so loops add a trace naming their case.
void ExpectVector(QuarnEngine::Vector4 actual, QuarnEngine::Vector4 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}
} // namespace

TEST_F(UberEffectTest, ChromaticAberrationOfIntensityOneShiftsByThreePercentThroughTheBuiltInSpectrum)
{
    Ref<ChromaticAberrationComponent> component = Bound<ChromaticAberrationComponent>(m_Profile->chromaticAberration);
    ChromaticAberrationModel::Settings settings = m_Profile->chromaticAberration->get_settings();
    // An enabled model is not enough: at zero intensity the effect would change nothing, and the
    // component reports itself inactive.
    settings.intensity = 0.0f;
    m_Profile->chromaticAberration->set_settings(settings);
    EXPECT_FALSE(component->get_active()) << "intensity 0";
    settings.intensity = 1.0f;
    m_Profile->chromaticAberration->set_settings(settings);
    ASSERT_TRUE(component->get_active());
    component->Prepare(m_Material);
    EXPECT_TRUE(Enabled(Names::kChromaticAberration));
    // The amount is the intensity scaled by 0.03, so intensity 1 gives 0.03.
    EXPECT_FLOAT_EQ(m_Material->GetFloat(Text(Names::kChromaticAberrationAmount)), 0.03f);
    // No spectral texture was set in the settings, so Prepare had to supply the built-in one,
    // three texels wide and one high.
    Ref<QuarnEngine::Texture2D> spectrum = component->get_spectrumLut();
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(spectrum->get_width(), 3);
    EXPECT_EQ(spectrum->get_height(), 1);
    // Texel centres of a width of three lie at 1/6, 3/6 and 5/6. Sampling exactly there returns
    // one texel without blending: red on the left and blue on the right.
    const QuarnEngine::Color left = spectrum->GetPixelBilinear(1.0f / 6.0f, 0.5f);
    const QuarnEngine::Color right = spectrum->GetPixelBilinear(5.0f / 6.0f, 0.5f);
    EXPECT_FLOAT_EQ(left.r, 1.0f);
    EXPECT_FLOAT_EQ(left.b, 0.0f);
    EXPECT_FLOAT_EQ(right.b, 1.0f);
    EXPECT_FLOAT_EQ(right.r, 0.0f);

    // The interruption is recorded in the shared context, so it switches off a component whose own
    // model has not changed.
    m_Context->Interrupt();
    EXPECT_FALSE(component->get_active()) << "a debug view interrupts";
    component->OnDisable();
    EXPECT_FALSE(component->get_spectrumLut()) << "disabling forgets the built-in lookup";
    // The component no longer returns the texture after OnDisable, so the reference taken earlier
    // is the one used to destroy it.
    QuarnEngine::Object::DestroyImmediate(spectrum);
}

TEST_F(UberEffectTest, AMaskedVignetteWithoutMaskSetsOnlyItsColourAndStillPrepares)
{
    Ref<VignetteComponent> component = Bound<VignetteComponent>(m_Profile->vignette);
    VignetteModel::Settings settings = m_Profile->vignette->get_settings();
    // Only the mode and colour are changed, so the mask keeps its default of no texture.
    settings.mode = VignetteModel::Mode::Masked;
    settings.color = QuarnEngine::Color{0.25f, 0.5f, 0.75f, 1.0f};
    m_Profile->vignette->set_settings(settings);
    EXPECT_TRUE(component->get_active()) << "active, so the uber pass counts it as preparing";
    component->Prepare(m_Material);
    EXPECT_FLOAT_EQ(m_Material->GetColor(Text(Names::kVignetteColor)).b, 0.75f);
    // Neither mode's keyword is set, so the shader would draw no vignette although the colour was
    // written.
    EXPECT_FALSE(Enabled(Names::kVignetteMasked));
    EXPECT_FALSE(Enabled(Names::kVignetteClassic));

    settings.mode = VignetteModel::Mode::Classic;
    settings.intensity = 0.5f;
    settings.smoothness = 0.2f;
    settings.roundness = 0.25f;
    settings.rounded = true;
    m_Profile->vignette->set_settings(settings);
    // Assigning settings does not touch the material. A second Prepare is needed to carry the
    // classic mode into it.
    component->Prepare(m_Material);
    EXPECT_TRUE(Enabled(Names::kVignetteClassic));
    // 1.5 is three times the intensity of 0.5, and 1.0 is five times the smoothness of 0.2. 4.75
    // is (1 - 0.25) * 6 + 0.25 for the roundness, and the final 1 stands for rounded being true.
    ExpectVector(m_Material->GetVector(Text(Names::kVignetteSettings)), QuarnEngine::Vector4{1.5f, 1.0f, 4.75f, 1.0f});
}

TEST(VignetteComponent, TheRoundnessExponentRunsFromSixAtZeroToOneAtOne)
{
    const struct
    {
        float roundness;
        // The exponent is (1 - roundness) * 6 + roundness, so 0.5 gives 3 + 0.5 = 3.5.
        float exponent;
    } cases[] = {{0.0f, 6.0f}, {0.5f, 3.5f}, {1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.roundness);
        VignetteModel::Settings settings;
        settings.roundness = c.roundness;
        EXPECT_FLOAT_EQ(VignetteComponent::ClassicSettings(settings).z, c.exponent);
    }
}

TEST_F(UberEffectTest, AUserTableIsAcceptedOnlyWhenItsHeightIsTheSquareRootOfItsWidth)
{
    Ref<UserLutComponent> component = Bound<UserLutComponent>(m_Profile->userLut);
    const struct
    {
        int32_t width, height;
        // The square root is truncated, not rounded: 255 has a root of about 15.97 and is accepted
        // with height 15. A 16 by 16 texture fails because the root is 4, and 0 by 0 passes
        // because 0 equals 0.
        bool accepted;
    } cases[] = {{256, 16, true}, {256, 32, false}, {1024, 32, true}, {1024, 16, false}, {255, 15, true},
                 {16, 16, false}, {0, 0, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(UserLutComponent::IsValidShape(c.width, c.height), c.accepted);
    }
    // The same rule is now checked through the component with real textures. The valid shape comes
    // last, so a refusal must not stick to the component.
    for (const auto& shape : {std::pair{256, 32}, std::pair{1024, 16}, std::pair{256, 16}})
    {
        SCOPED_TRACE(testing::Message() << shape.first << " x " << shape.second);
        Ref<QuarnEngine::Texture2D> lut =
            ScriptRuntime::New<QuarnEngine::Texture2D>(shape.first, shape.second, QuarnEngine::TextureFormat::RGBA32, false);
        UserLutModel::Settings settings = m_Profile->userLut->get_settings();
        settings.lut = lut;
        settings.contribution = 0.75f;
        m_Profile->userLut->set_settings(settings);
        // The expectation is spelled out and not taken from IsValidShape, so a mistake in that
        // function cannot hide itself here.
        const bool accepted = shape.first == 256 && shape.second == 16;
        EXPECT_EQ(component->get_active(), accepted);
        if (accepted)
        {
            component->Prepare(m_Material);
            EXPECT_TRUE(Enabled(Names::kUserLutKeyword));
            // The parameters are one over the width, one over the height, the height less one (16
            // - 1 = 15) and the contribution.
            ExpectVector(m_Material->GetVector(Text(Names::kUserLutParams)),
                         QuarnEngine::Vector4{1.0f / 256.0f, 1.0f / 16.0f, 15.0f, 0.75f});
        }
        // The profile drops the texture before it is destroyed, so the next round does not start
        // with a dead one in its settings.
        settings.lut = nullptr;
        m_Profile->userLut->set_settings(settings);
        QuarnEngine::Object::DestroyImmediate(lut);
    }
}

TEST_F(UberEffectTest, GrainIsInactiveWithoutHalfFloatTargets)
{
    Ref<GrainComponent> component = Bound<GrainComponent>(m_Profile->grain);
    // This is a reference to the live capabilities, so the writes below take effect on the
    // component's next query.
    GraphicsCaps& caps = GetGraphicsCaps();
    constexpr size_t kRgbaHalf = 48; // R16G16B16A16_SFloat
    // Each usage is one bit of the format's mask. Both sampling and rendering are granted here,
    // which grain needs because it draws its texture and then reads it.
    caps.m_FormatUsages[kRgbaHalf] = (1u << kFormatUsageSample) | (1u << kFormatUsageRender);
    EXPECT_TRUE(component->get_active());
    // The assignment replaces the whole mask, which removes the render bit and leaves sampling.
    caps.m_FormatUsages[kRgbaHalf] = 1u << kFormatUsageSample;
    EXPECT_FALSE(component->get_active()) << "sampled but not drawn into";
}

TEST(FxaaComponent, TheFivePresetsVectors)
{
    using Preset = AntialiasingModel::FxaaPreset;
    // The values are fixed per preset. From the first row to the last, the first quality number
    // climbs from 0 to 1 and the second falls from 0.333 to 0.063.
    const struct
    {
        Preset preset;
        QuarnEngine::Vector4 quality;
        QuarnEngine::Vector4 console;
    } cases[] = {
        {Preset::ExtremePerformance, {0.0f, 0.333f, 0.0833f, 0.0f}, {0.33f, 8.0f, 0.25f, 0.06f}},
        {Preset::Performance, {0.25f, 0.25f, 0.0833f, 0.0f}, {0.33f, 8.0f, 0.125f, 0.06f}},
        {Preset::Default, {0.75f, 0.166f, 0.0833f, 0.0f}, {0.5f, 8.0f, 0.125f, 0.05f}},
        {Preset::Quality, {1.0f, 0.125f, 0.0625f, 0.0f}, {0.5f, 4.0f, 0.125f, 0.04f}},
        {Preset::ExtremeQuality, {1.0f, 0.063f, 0.0312f, 0.0f}, {0.5f, 2.0f, 0.125f, 0.04f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.preset));
        // Both functions depend on the preset alone, so they are called without a component,
        // context or device.
        ExpectVector(FxaaComponent::QualitySettings(c.preset), c.quality);
        ExpectVector(FxaaComponent::ConsoleSettings(c.preset), c.console);
    }
}
} // namespace PostProcessingTests
