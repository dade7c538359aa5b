/*
 * Turns the settings of the simpler effects into shader inputs. For most of them get_active
 * decides whether the effect takes part this frame, and Prepare then enables its keywords and sets
 * its textures and packed vectors on the material it is given, relying on what get_active has
 * checked. Lookup and noise textures are made or loaded on first use and kept in the component.
 * FXAA differs in drawing a pass of its own, from source to destination.
 */
#include "Packages/PostProcessing/PostProcessingComponents.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUI.h"

#include <cmath>
#include <string>

namespace PostProcessing
{
namespace
{
namespace Names = ShaderNames;
using QuarnEngine::Color;
using QuarnEngine::Vector4;
using Preset = AntialiasingModel::FxaaPreset;

// The FXAA presets by index: quality (sub-pixel removal, edge threshold, minimum luminance) and console
// (spread, sharpness, edge threshold, minimum luminance).
constexpr float kFxaaQuality[5][3] = {
    {0.0f, 0.333f, 0.0833f}, {0.25f, 0.25f, 0.0833f}, {0.75f, 0.166f, 0.0833f},
    {1.0f, 0.125f, 0.0625f}, {1.0f, 0.063f, 0.0312f}};
constexpr float kFxaaConsole[5][4] = {
    {0.33f, 8.0f, 0.25f, 0.06f}, {0.33f, 8.0f, 0.125f, 0.06f}, {0.5f, 8.0f, 0.125f, 0.05f},
    {0.5f, 4.0f, 0.125f, 0.04f}, {0.5f, 2.0f, 0.125f, 0.04f}};

// Clamps to the five rows of both tables, so a stored value outside the enum cannot read past
// them: -1 uses row 0 and 7 uses row 4.
size_t PresetIndex(Preset preset)
{
    const int32_t index = static_cast<int32_t>(preset);
    return static_cast<size_t>(index < 0 ? 0 : index > 4 ? 4 : index);
}
} // namespace

// The viewport's x is a fraction of the screen width, so a camera starting at 0.5 on a 1920-pixel
// screen draws at 960 + 8 = 968. The vertical position is a fixed 8 whatever the viewport.
void PostProcessingComponentBase::DrawAtViewportCorner(const Ref<QuarnEngine::Texture>& texture, int32_t width,
                                                       int32_t height)
{
    QuarnEngine::Rect rect;
    rect.Ctor(context->get_viewport().get_x() * QuarnEngine::Screen::get_width() + 8.0f, 8.0f,
              static_cast<float>(width), static_cast<float>(height));
    QuarnEngine::GUI::DrawImage(rect, texture);
}

bool ChromaticAberrationComponent::get_active()
{
    return ModelActive() && Model()->get_settings().intensity > 0.0f;
}

void ChromaticAberrationComponent::Prepare(Ref<QuarnEngine::Material> uberMaterial)
{
    const ChromaticAberrationModel::Settings settings = Model()->get_settings();
    Ref<QuarnEngine::Texture2D> lut = settings.spectralTexture;
    // A texture from the settings wins. The fallback is a 3 by 1 strip of red, green and blue,
    // built once and kept until OnDisable; bilinear filtering blends between the three texels.
    if (!lut)
    {
        if (!m_SpectrumLut)
        {
            m_SpectrumLut = ScriptRuntime::New<QuarnEngine::Texture2D>(3, 1, QuarnEngine::TextureFormat::RGB24, false);
            m_SpectrumLut->set_name(Text("Chromatic Aberration Spectrum Lookup"));
            m_SpectrumLut->set_filterMode(QuarnEngine::FilterMode::Bilinear);
            m_SpectrumLut->set_wrapMode(QuarnEngine::TextureWrapMode::Clamp);
            m_SpectrumLut->set_anisoLevel(0);
            m_SpectrumLut->set_hideFlags(QuarnEngine::HideFlags::DontSave);
            m_SpectrumLut->SetPixel(0, 0, Color{1.0f, 0.0f, 0.0f, 1.0f});
            m_SpectrumLut->SetPixel(1, 0, Color{0.0f, 1.0f, 0.0f, 1.0f});
            m_SpectrumLut->SetPixel(2, 0, Color{0.0f, 0.0f, 1.0f, 1.0f});
            // SetPixel changes the copy in main memory; without Apply the shader would not see the
            // colours.
            m_SpectrumLut->Apply();
        }
        lut = m_SpectrumLut;
    }
    uberMaterial->EnableKeyword(Text(Names::kChromaticAberration));
    // Scales the setting down to a small amount: an intensity of 1 reaches the shader as 0.03.
    uberMaterial->SetFloat(Text(Names::kChromaticAberrationAmount), settings.intensity * 0.03f);
    uberMaterial->SetTexture(Text(Names::kChromaticAberrationSpectrum), lut);
}

// Destroys the built strip, never a texture from the settings, since that is not stored in
// m_SpectrumLut. The null makes the next Prepare build a new one.
void ChromaticAberrationComponent::OnDisable()
{
    GraphicsUtils::Destroy(m_SpectrumLut);
    m_SpectrumLut = nullptr;
}

// The height must be the whole part of the width's square root, as in a strip of square tiles:
// 1024 by 32 passes, 1024 by 16 does not. The test for a negative width comes first because its
// root is not a number and could not be converted to an integer.
bool UserLutComponent::IsValidShape(int32_t width, int32_t height)
{
    return width >= 0 && height == static_cast<int32_t>(std::sqrt(static_cast<double>(width)));
}

bool UserLutComponent::get_active()
{
    if (!ModelActive())
        return false;
    const UserLutModel::Settings settings = Model()->get_settings();
    return settings.lut && settings.contribution > 0.0f &&
           IsValidShape(settings.lut->get_width(), settings.lut->get_height());
}

// Call only while get_active holds, as the texture is used unchecked. A 1024 by 32 texture packs
// as 1/1024, 1/32 and 31, followed by the contribution.
void UserLutComponent::Prepare(Ref<QuarnEngine::Material> uberMaterial)
{
    const UserLutModel::Settings settings = Model()->get_settings();
    const Ref<QuarnEngine::Texture2D>& lut = settings.lut;
    uberMaterial->EnableKeyword(Text(Names::kUserLutKeyword));
    uberMaterial->SetTexture(Text(Names::kUserLut), lut);
    uberMaterial->SetVector(Text(Names::kUserLutParams),
                            Vector4{1.0f / lut->get_width(), 1.0f / lut->get_height(), lut->get_height() - 1.0f,
                                    settings.contribution});
}

void UserLutComponent::OnGUI()
{
    const Ref<QuarnEngine::Texture2D> lut = Model()->get_settings().lut;
    DrawAtViewportCorner(lut, lut->get_width(), lut->get_height());
}

bool GrainComponent::get_active()
{
    // The lookup texture is a half-float target, so on a device without that format the effect
    // stays off instead of failing in Prepare.
    return ModelActive() && Model()->get_settings().intensity > 0.0f &&
           QuarnEngine::SystemInfo::SupportsRenderTextureFormat(QuarnEngine::RenderTextureFormat::RgbaHalfFloat);
}

void GrainComponent::Prepare(Ref<QuarnEngine::Material> material)
{
    const GrainModel::Settings settings = Model()->get_settings();
    material->EnableKeyword(Text(Names::kGrain));
    // The frame clock since the level loaded, not the wall clock: two runs of the same frames draw the
    // same grain, however long their loading took.
    const float time = QuarnEngine::Time::get_timeSinceLevelLoad();
    const float offsetX = QuarnEngine::Random::get_value();
    const float offsetY = QuarnEngine::Random::get_value();
    // A render texture can lose its device storage while the object lives on, so IsCreated is
    // tested as well as null, and the old object is destroyed before it is replaced.
    if (!m_GrainLookupRT || !m_GrainLookupRT->IsCreated())
    {
        GraphicsUtils::Destroy(m_GrainLookupRT);
        QuarnEngine::RenderTextureDescriptor desc;
        desc.Ctor(kTextureSize, kTextureSize, QuarnEngine::Experimental::Rendering::GraphicsFormat::R16G16B16A16_SFloat,
                  0);
        desc.set_useMipMap(false);
        m_GrainLookupRT = ScriptRuntime::New<QuarnEngine::RenderTexture>(desc);
        m_GrainLookupRT->set_filterMode(QuarnEngine::FilterMode::Bilinear);
        m_GrainLookupRT->set_wrapMode(QuarnEngine::TextureWrapMode::Repeat);
        m_GrainLookupRT->set_anisoLevel(0);
        m_GrainLookupRT->set_name(Text("Grain Lookup Texture"));
        m_GrainLookupRT->set_hideFlags(QuarnEngine::HideFlags::DontSave);
        m_GrainLookupRT->Create();
    }
    Ref<QuarnEngine::Material> generator = context->materialFactory->Get(Text(Names::kGrainGenerator));
    generator->SetFloat(Text(Names::kPhase), time / 20.0f);
    // The generator needs no source image, only the phase set above. Pass 1 makes coloured grain,
    // pass 0 the plain kind.
    QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(), m_GrainLookupRT, generator, settings.colored ? 1 : 0);
    material->SetTexture(Text(Names::kGrainTex), m_GrainLookupRT);
    material->SetVector(Text(Names::kGrainParams1), Vector4{settings.luminanceContribution, settings.intensity * 20.0f,
                                                            0.0f, 0.0f});
    const float width = static_cast<float>(context->get_width());
    const float height = static_cast<float>(context->get_height());
    // The first two numbers are how often the lookup repeats across the image; a size of 2 halves
    // them, which doubles the grain. The random offsets shift the pattern on each call, so the
    // repeats do not stay in place.
    material->SetVector(Text(Names::kGrainParams2),
                        Vector4{width / m_GrainLookupRT->get_width() / settings.size,
                                height / m_GrainLookupRT->get_height() / settings.size, offsetX, offsetY});
}

void GrainComponent::OnDisable()
{
    GraphicsUtils::Destroy(m_GrainLookupRT);
    m_GrainLookupRT = nullptr;
}

// Roundness runs backwards, from 6 at 0 through 3.5 at 0.5 down to 1 at 1. Intensity and
// smoothness are plain scales: 0.4 and 0.2 give 1.2 and 1.
Vector4 VignetteComponent::ClassicSettings(const VignetteModel::Settings& settings)
{
    return Vector4{settings.intensity * 3.0f, settings.smoothness * 5.0f,
                   (1.0f - settings.roundness) * 6.0f + settings.roundness, settings.rounded ? 1.0f : 0.0f};
}

void VignetteComponent::Prepare(Ref<QuarnEngine::Material> uberMaterial)
{
    const VignetteModel::Settings settings = Model()->get_settings();
    uberMaterial->SetColor(Text(Names::kVignetteColor), settings.color);
    switch (settings.mode)
    {
    case VignetteModel::Mode::Masked:
        // Without a mask or with zero opacity no keyword is enabled, and the opacity stays at the
        // zero ClearUberEffects gave it.
        if (settings.opacity > 0.0f && settings.mask)
        {
            uberMaterial->EnableKeyword(Text(Names::kVignetteMasked));
            uberMaterial->SetTexture(Text(Names::kVignetteMask), settings.mask);
            uberMaterial->SetFloat(Text(Names::kVignetteOpacity), settings.opacity);
        }
        break;
    case VignetteModel::Mode::Classic:
        uberMaterial->SetVector(Text(Names::kVignetteCenter), Vector4{settings.center.x, settings.center.y, 0.0f, 0.0f});
        uberMaterial->EnableKeyword(Text(Names::kVignetteClassic));
        uberMaterial->SetVector(Text(Names::kVignetteSettings), ClassicSettings(settings));
        break;
    }
}

// Fills a local array and hands it to the member only when all textures are there. If one is
// missing the throw leaves m_NoiseTextures null, so the next Prepare tries again instead of using
// a partial set.
void DitheringComponent::LoadNoiseTextures()
{
    Ref<System::Array<QuarnEngine::Texture2D>> textures = System::Array<QuarnEngine::Texture2D>::New(kTextureCount);
    for (int32_t i = 0; i < kTextureCount; ++i)
    {
        const std::string path = kTexturePathPrefix + std::to_string(i);
        (*textures)[i] = QuarnEngine::Resources::Load<QuarnEngine::Texture2D>(System::String::FromUtf8(path));
        if (!(*textures)[i])
            ScriptRuntime::ThrowInvalidOperation("DitheringComponent: no noise texture at " + path);
    }
    m_NoiseTextures = textures;
}

void DitheringComponent::Prepare(Ref<QuarnEngine::Material> material)
{
    // Moves to the next noise texture on each call and wraps to 0 after the last, which keeps the
    // index valid for the array.
    if (++m_TextureIndex >= kTextureCount)
        m_TextureIndex = 0;
    const float offsetX = QuarnEngine::Random::get_value();
    const float offsetY = QuarnEngine::Random::get_value();
    if (!m_NoiseTextures)
        LoadNoiseTextures();
    Ref<QuarnEngine::Texture2D> noise = (*m_NoiseTextures)[m_TextureIndex];
    material->EnableKeyword(Text(Names::kDithering));
    material->SetTexture(Text(Names::kDitheringTex), noise);
    // Repeats of the noise across the image, one texel per pixel: a texture 64 wide on a
    // 1920-pixel image gives 30.
    material->SetVector(Text(Names::kDitheringCoords),
                        Vector4{static_cast<float>(context->get_width()) / noise->get_width(),
                                static_cast<float>(context->get_height()) / noise->get_height(), offsetX, offsetY});
}

// The model also serves temporal anti-aliasing, so being enabled is not enough; the method has to
// be FXAA.
bool FxaaComponent::get_active()
{
    return ModelActive() && Model()->get_settings().method == AntialiasingModel::Method::Fxaa;
}

Vector4 FxaaComponent::QualitySettings(Preset preset)
{
    const float* q = kFxaaQuality[PresetIndex(preset)];
    return Vector4{q[0], q[1], q[2], 0.0f};
}

Vector4 FxaaComponent::ConsoleSettings(Preset preset)
{
    const float* c = kFxaaConsole[PresetIndex(preset)];
    return Vector4{c[0], c[1], c[2], c[3]};
}

// OnRenderImage has already put grain and dithering on this shader's material, so only the two
// preset vectors are set here; clearing keywords at this point would drop those effects.
void FxaaComponent::Render(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination)
{
    const Preset preset = Model()->get_settings().fxaaSettings.preset;
    Ref<QuarnEngine::Material> material = context->materialFactory->Get(Text(Names::kFxaaShader));
    material->SetVector(Text(Names::kFxaaQualitySettings), QualitySettings(preset));
    material->SetVector(Text(Names::kFxaaConsoleSettings), ConsoleSettings(preset));
    QuarnEngine::Graphics::Blit(source, destination, material, 0);
}
} // namespace PostProcessing
