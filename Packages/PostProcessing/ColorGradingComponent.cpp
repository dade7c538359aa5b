/*
 * Turns the grading settings into shader parameters, renders them into the lookup table, and hands
 * that table to the uber material. Prepare drives everything: it calls GenerateLut when the model
 * is dirty or its table fails IsLogLutValid, clears the dirty flag, then binds the table.
 * GenerateLut fills the generator material from the static conversion functions and from
 * GetCurveTexture before its blit. The table is stored on the model, while the curve texture and
 * its pixel buffer belong to the component. OnDisable destroys both textures, so the next Prepare
 * has to bake again.
 */
#include "Packages/PostProcessing/ColorGradingComponent.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include <algorithm>
#include <cmath>

namespace PostProcessing
{
namespace
{
using QuarnEngine::Color;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
namespace Names = ShaderNames;

// Needs low <= high. A NaN fails both comparisons and comes out as NaN, so callers keep their
// inputs finite.
float Clamp(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

Vector3 Clamped(float r, float g, float b, float low, float high)
{
    return Vector3{Clamp(r, low, high), Clamp(g, low, high), Clamp(b, low, high)};
}

// Takes an xy chromaticity at luminance 1 to X, Y and Z, then through a 3x3 matrix. y is a divisor
// and must not be 0; for zero temperature and tint the caller passes about 0.329.
Vector3 Lms(float x, float y)
{
    const float bigY = 1.0f;
    const float bigX = bigY * x / y;
    const float bigZ = bigY * (1.0f - x - y) / y;
    return Vector3{0.7328f * bigX + 0.4296f * bigY - 0.1624f * bigZ, -0.7036f * bigX + 1.6975f * bigY + 0.0061f * bigZ,
                   0.0030f * bigX + 0.0136f * bigY + 0.9834f * bigZ};
}

// t may lie outside 0 to 1. Lerp(0.57, 0.37, 1.4) gives 0.29, and a t of 3 gives -0.03, which is
// why NeutralParams1 cuts two of its results off at 0.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t; // unclamped, as the neutral parameters ask
}

Vector4 AsVector4(Vector3 v, float w = 0.0f)
{
    return Vector4{v.x, v.y, v.z, w};
}

// Both of the grading's textures are read between texels and never past their edges.
void SampleBilinearClamped(const Ref<QuarnEngine::Texture>& texture)
{
    texture->set_filterMode(QuarnEngine::FilterMode::Bilinear);
    texture->set_wrapMode(QuarnEngine::TextureWrapMode::Clamp);
    texture->set_anisoLevel(0);
}

// Per component k of the wheel colour: its normalised value minus the normalised average.
struct WheelTerms
{
    // The three colour terms sum to about 0, so they shift hue without a common offset; alpha is
    // the wheel's raw alpha, neither normalised nor centred, and moves all channels together.
    float r, g, b, alpha;
};

// For (1, 0.5, 0) the mean is 0.5, the normalised colour (2, 1, 0) and its average 1, so the terms
// are (1, 0, -1). Any grey gives terms of 0, and so does black, because NormalizeColor turns it
// white.
WheelTerms TermsOf(Color c)
{
    const Color n = ColorGradingComponent::NormalizeColor(c);
    const float average = (n.r + n.g + n.b) / 3.0f;
    return WheelTerms{n.r - average, n.g - average, n.b - average, c.a};
}
} // namespace

// Returns the per-channel ratio of a fixed reference white to the white that temperature and tint
// select. At 0 and 0, x is 0.31271 and y about 0.329, which gives almost exactly (1, 1, 1), so the
// balance changes nothing.
Vector3 ColorGradingComponent::CalculateColorBalance(float temperature, float tint)
{
    const float t1 = temperature / 55.0f;
    const float t2 = tint / 55.0f;
    // Negative temperatures move x twice as far as positive ones: -55 gives 0.41271, while 55
    // gives 0.26271.
    const float x = 0.31271f - t1 * (t1 < 0.0f ? 0.1f : 0.05f);
    // The quadratic ties y to x, so that temperature alone moves the white along a curve; tint
    // then shifts y off that curve, by 0.05 for each 55 units.
    const float y = 2.87f * x - 3.0f * x * x - 0.27509508f + t2 * 0.05f;
    const Vector3 w1{0.949237f, 1.03542f, 1.08728f};
    const Vector3 w2 = Lms(x, y);
    return Vector3{w1.x / w2.x, w1.y / w2.y, w1.z / w2.z};
}

// Divides by the channel mean, so brightness drops out and only the proportions stay; alpha is
// passed through. A mean near 0 returns white, which avoids the division and leaves the wheel
// neutral.
Color ColorGradingComponent::NormalizeColor(Color c)
{
    const float sum = (c.r + c.g + c.b) / 3.0f;
    if (QuarnEngine::Mathf::Approximately(sum, 0.0f))
        return Color{1.0f, 1.0f, 1.0f, c.a};
    return Color{c.r / sum, c.g / sum, c.b / sum, c.a};
}

// Neutral is 0. Terms of (1, 0, -1) with an alpha of 0.2 give (0.3, 0.2, 0.1).
Vector3 ColorGradingComponent::GetLiftValue(Color lift)
{
    const WheelTerms w = TermsOf(lift);
    return Clamped(w.r * 0.1f + w.alpha, w.g * 0.1f + w.alpha, w.b * 0.1f + w.alpha, -1.0f, 1.0f);
}

// Returns the inverse gamma, as the kInvGamma parameter takes it, so a higher alpha gives a
// smaller value: 0 gives 1, 0.2 gives 1 / (1 + 1) = 0.5.
Vector3 ColorGradingComponent::GetGammaValue(Color gamma)
{
    const WheelTerms w = TermsOf(gamma);
    const float a = w.alpha < 0.0f ? w.alpha * 0.8f : w.alpha * 5.0f;
    // The floor of 0.01 keeps a strongly negative alpha from dividing by 0 or flipping the sign;
    // the 100 it can yield is then clamped to 5.
    auto one = [a](float k) { return 1.0f / std::max(0.01f, std::pow(2.0f, k * 0.5f) + a); };
    return Clamped(one(w.r), one(w.g), one(w.b), 0.0f, 5.0f);
}

// Neutral is 1. Positive alpha counts three times, so a grey wheel with alpha 1 reaches the upper
// limit of 4, and with alpha -1 it reaches 0.
Vector3 ColorGradingComponent::GetGainValue(Color gain)
{
    const WheelTerms w = TermsOf(gain);
    const float a = w.alpha > 0.0f ? w.alpha * 3.0f : w.alpha;
    auto one = [a](float k) { return std::pow(2.0f, k * 0.5f) + a; };
    return Clamped(one(w.r), one(w.g), one(w.b), 0.0f, 4.0f);
}

// Neutral is 1; alpha 1 on a grey wheel gives 1.5 and alpha -1 gives 0.5.
Vector3 ColorGradingComponent::GetSlopeValue(Color slope)
{
    const WheelTerms w = TermsOf(slope);
    auto one = [&w](float k) { return k * 0.1f + w.alpha * 0.5f + 1.0f; };
    return Clamped(one(w.r), one(w.g), one(w.b), 0.0f, 2.0f);
}

// The reciprocal of the slope formula, with a floor under the divisor: on a grey wheel alpha 1
// gives about 0.667 and alpha -1 gives 2.
Vector3 ColorGradingComponent::GetPowerValue(Color power)
{
    const WheelTerms w = TermsOf(power);
    auto one = [&w](float k) { return 1.0f / std::max(0.01f, k * 0.1f + w.alpha * 0.5f + 1.0f); };
    return Clamped(one(w.r), one(w.g), one(w.b), 0.5f, 2.5f);
}

// Added rather than multiplied, so neutral is 0 and the formula has no + 1; alpha 1 on a grey
// wheel gives 0.5.
Vector3 ColorGradingComponent::GetOffsetValue(Color offset)
{
    const WheelTerms w = TermsOf(offset);
    auto one = [&w](float k) { return k * 0.05f + w.alpha * 0.5f; };
    return Clamped(one(w.r), one(w.g), one(w.b), -0.8f, 0.8f);
}

Vector4 ColorGradingComponent::NeutralParams1(const ColorGradingModel::TonemappingSettings& s)
{
    // With a black-in of 0.02 and a black-out of 0 this is 1.4, which makes the second component
    // 0.29 and the fourth 0.272.
    const float r = (s.neutralBlackIn * 20.0f + 1.0f) / (s.neutralBlackOut * 10.0f + 1.0f);
    const float whiteRatio = (s.neutralWhiteIn / 20.0f) / (1.0f - s.neutralWhiteOut / 20.0f);
    return Vector4{0.2f, std::max(0.0f, Lerp(0.57f, 0.37f, r)), Lerp(0.01f, 0.24f, whiteRatio),
                   std::max(0.0f, Lerp(0.02f, 0.20f, r))};
}

Vector4 ColorGradingComponent::NeutralParams2(const ColorGradingModel::TonemappingSettings& s)
{
    return Vector4{0.02f, 0.30f, s.neutralWhiteLevel, s.neutralWhiteClip / 10.0f};
}

// False for no table, for one whose GPU resource is not created, and for one of another height.
// Both Prepare and GenerateLut rely on it, so they agree on when a table must be replaced.
bool ColorGradingComponent::IsLogLutValid(const Ref<QuarnEngine::RenderTexture>& lut)
{
    return static_cast<bool>(lut) && lut->IsCreated() && lut->get_height() == kLutSize;
}

// The texture and the array are created once and reused, but the pixels are evaluated afresh on
// each call, so a curve edit shows up at the next bake.
Ref<QuarnEngine::Texture2D> ColorGradingComponent::GetCurveTexture()
{
    if (!m_GradingCurves)
    {
        const bool half = QuarnEngine::SystemInfo::SupportsTextureFormat(QuarnEngine::TextureFormat::RGBAHalf);
        m_GradingCurves = ScriptRuntime::New<QuarnEngine::Texture2D>(
            kCurvePrecision, 2, half ? QuarnEngine::TextureFormat::RGBAHalf : QuarnEngine::TextureFormat::RGBA32,
            false);
        m_GradingCurves->set_name(Text("Internal Curves Texture"));
        m_GradingCurves->set_hideFlags(QuarnEngine::HideFlags::DontSave);
        SampleBilinearClamped(m_GradingCurves);
    }
    if (!m_Pixels)
        m_Pixels = System::Array<Color>::New(kCurvePrecision * 2);
    const ColorGradingModel::CurvesSettings curves = Model()->get_settings().curves;
    curves.hueVShue->Cache();
    curves.hueVSsat->Cache();
    for (int32_t i = 0; i < kCurvePrecision; ++i)
    {
        // Samples run from 0 to 127/128 = 0.9921875, so a curve's value at exactly 1 is never
        // stored. Column i goes to index i for row 0 and to i + 128 for row 1.
        const float t = static_cast<float>(i) * (1.0f / kCurvePrecision);
        (*m_Pixels)[i] = Color{curves.hueVShue->Evaluate(t), curves.hueVSsat->Evaluate(t),
                               curves.satVSsat->Evaluate(t), curves.lumVSsat->Evaluate(t)};
        (*m_Pixels)[i + kCurvePrecision] = Color{curves.red->Evaluate(t), curves.green->Evaluate(t),
                                                 curves.blue->Evaluate(t), curves.master->Evaluate(t)};
    }
    m_GradingCurves->SetPixels(m_Pixels);
    // The texture has no mipmaps to update and stays readable, since later bakes write to it
    // again.
    m_GradingCurves->Apply(false, false);
    return m_GradingCurves;
}

void ColorGradingComponent::OnGUI()
{
    Ref<QuarnEngine::RenderTexture> lut = Model()->get_bakedLut();
    if (!lut)
        return;
    DrawAtViewportCorner(lut, lut->get_width(), lut->get_height());
}

// Bakes regardless of the dirty flag and leaves it set; Prepare clears it afterwards.
void ColorGradingComponent::GenerateLut()
{
    Ref<ColorGradingModel> grading = Model();
    const ColorGradingModel::Settings settings = grading->get_settings();
    if (!IsLogLutValid(grading->get_bakedLut()))
    {
        // The old table goes first, because set_bakedLut below drops the model's reference to it.
        GraphicsUtils::Destroy(grading->get_bakedLut());
        const bool half = QuarnEngine::SystemInfo::SupportsRenderTextureFormat(QuarnEngine::RenderTextureFormat::RgbaHalfFloat);
        QuarnEngine::RenderTextureDescriptor desc;
        // 32 slices of 32x32 side by side make the strip 1024 wide and 32 high.
        desc.Ctor(kLutSize * kLutSize, kLutSize,
                  half ? QuarnEngine::Experimental::Rendering::GraphicsFormat::R16G16B16A16_SFloat
                       : QuarnEngine::Experimental::Rendering::GraphicsFormat::R8G8B8A8_UNorm,
                  0);
        desc.set_useMipMap(false);
        Ref<QuarnEngine::RenderTexture> lut = ScriptRuntime::New<QuarnEngine::RenderTexture>(desc);
        lut->set_name(Text("Color Grading Log LUT"));
        lut->set_hideFlags(QuarnEngine::HideFlags::DontSave);
        SampleBilinearClamped(lut);
        lut->Create();
        grading->set_bakedLut(lut);
    }
    Ref<QuarnEngine::Material> material = context->materialFactory->Get(Text(Names::kLutGenerator));
    // The values are 32, half a texel across (0.5 / 1024), half a texel down (0.5 / 32) and 32 /
    // 31, about 1.032. The half texels and the last factor let texel centres map onto the full 0
    // to 1 range.
    material->SetVector(Text(Names::kLutParams), Vector4{static_cast<float>(kLutSize), 0.5f / (kLutSize * kLutSize),
                                                         0.5f / kLutSize, kLutSize / (kLutSize - 1.0f)});
    // Clears the keywords before the switch, so a tonemapper picked for an earlier bake cannot
    // stay enabled; None relies on this, as it enables nothing.
    material->set_shaderKeywords(System::Array<System::String>::New(0));
    const ColorGradingModel::TonemappingSettings& tonemapping = settings.tonemapping;
    switch (tonemapping.tonemapper)
    {
    case ColorGradingModel::Tonemapper::Filmic:
        material->EnableKeyword(Text(Names::kTonemappingFilmic));
        break;
    case ColorGradingModel::Tonemapper::Neutral:
        material->EnableKeyword(Text(Names::kTonemappingNeutral));
        material->SetVector(Text(Names::kNeutralTonemapperParams1), NeutralParams1(tonemapping));
        material->SetVector(Text(Names::kNeutralTonemapperParams2), NeutralParams2(tonemapping));
        break;
    case ColorGradingModel::Tonemapper::None:
        break;
    }
    const ColorGradingModel::BasicSettings& basic = settings.basic;
    // Degrees become turns: 180 is sent as 0.5.
    material->SetFloat(Text(Names::kHueShift), basic.hueShift / 360.0f);
    material->SetFloat(Text(Names::kSaturation), basic.saturation);
    material->SetFloat(Text(Names::kContrast), basic.contrast);
    material->SetVector(Text(Names::kBalance), AsVector4(CalculateColorBalance(basic.temperature, basic.tint)));
    const ColorGradingModel::ColorWheelsSettings& wheels = settings.colorWheels;
    material->SetVector(Text(Names::kLift), AsVector4(GetLiftValue(wheels.linear.lift)));
    material->SetVector(Text(Names::kInvGamma), AsVector4(GetGammaValue(wheels.linear.gamma)));
    material->SetVector(Text(Names::kGain), AsVector4(GetGainValue(wheels.linear.gain)));
    material->SetVector(Text(Names::kSlope), AsVector4(GetSlopeValue(wheels.log.slope)));
    material->SetVector(Text(Names::kPower), AsVector4(GetPowerValue(wheels.log.power)));
    material->SetVector(Text(Names::kOffset), AsVector4(GetOffsetValue(wheels.log.offset)));
    material->SetVector(Text(Names::kChannelMixerRed), AsVector4(settings.channelMixer.red));
    material->SetVector(Text(Names::kChannelMixerGreen), AsVector4(settings.channelMixer.green));
    material->SetVector(Text(Names::kChannelMixerBlue), AsVector4(settings.channelMixer.blue));
    material->SetTexture(Text(Names::kCurves), GetCurveTexture());
    // No source texture is needed, since the generator's input is all on the material; everything
    // must be set before this draw.
    QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(), grading->get_bakedLut(), material, 0);
    ++m_BakeCount;
}

void ColorGradingComponent::Prepare(Ref<QuarnEngine::Material> uberMaterial)
{
    Ref<ColorGradingModel> grading = Model();
    if (grading->get_isDirty() || !IsLogLutValid(grading->get_bakedLut()))
    {
        GenerateLut();
        grading->set_isDirty(false);
    }
    const bool logView = context->profile->debugViews->IsModeActive(DebugViewsModel::Mode::PreGradingLog);
    // One keyword is enabled and none disabled, so the material must arrive without the other one
    // still set.
    uberMaterial->EnableKeyword(Text(logView ? Names::kColorGradingLogView : Names::kColorGrading));
    Ref<QuarnEngine::RenderTexture> lut = grading->get_bakedLut();
    uberMaterial->SetTexture(Text(Names::kLogLut), lut);
    // For the 1024x32 table this is (1/1024, 1/32, 31, 0).
    uberMaterial->SetVector(Text(Names::kLogLutParams),
                            Vector4{1.0f / lut->get_width(), 1.0f / lut->get_height(), lut->get_height() - 1.0f, 0.0f});
    // Exposure is in stops: 1 doubles the image, 0 leaves it and -1 halves it. It is sent on each
    // call and is not part of the table.
    uberMaterial->SetFloat(Text(Names::kExposureEV), std::exp2(grading->get_settings().basic.postExposure));
}

// Clearing both references matters as much as destroying the textures: GetCurveTexture recreates
// its texture on null, and a missing table makes Prepare bake even when the model is not dirty.
void ColorGradingComponent::OnDisable()
{
    GraphicsUtils::Destroy(m_GradingCurves);
    m_GradingCurves = nullptr;
    if (Ref<ColorGradingModel> grading = Model())
    {
        GraphicsUtils::Destroy(grading->get_bakedLut());
        grading->set_bakedLut(nullptr);
    }
}
} // namespace PostProcessing
