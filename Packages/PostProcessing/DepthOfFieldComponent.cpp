/*
 * Turns the lens settings into shader values and draws the blur as a fixed chain of passes: the
 * circle of confusion at full size, an optional blend with the stored circle, then prefilter,
 * bokeh and postfilter at half size. The static helpers depend on one another, since the focus
 * distance and the lens coefficient both need the focal length first. The passes share one
 * material, so a value has to be set on it before the blit that reads it. The circle's history is
 * the texture kept from one call to the next, until OnDisable gives it back.
 */
#include "Packages/PostProcessing/DepthOfFieldComponent.h"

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
namespace Names = ShaderNames;
using QuarnEngine::Vector4;
using QuarnEngine::Experimental::Rendering::GraphicsFormat;

// The circle of confusion's single channel: 8 bits where it can be drawn into, else half float, else the
// default colour format.
GraphicsFormat CoCFormat()
{
    // Each test names a render texture format and each return the graphics format of the same
    // layout, so the two have to be changed together.
    if (QuarnEngine::SystemInfo::SupportsRenderTextureFormat(QuarnEngine::RenderTextureFormat::R8Unorm))
        return GraphicsFormat::R8_UNorm;
    if (QuarnEngine::SystemInfo::SupportsRenderTextureFormat(QuarnEngine::RenderTextureFormat::RHalfFloat))
        return GraphicsFormat::R16_SFloat;
    return QuarnEngine::SystemInfo::GetGraphicsFormat(QuarnEngine::Experimental::Rendering::DefaultFormat::Color);
}
} // namespace

float DepthOfFieldComponent::FocalLength(const DepthOfFieldModel::Settings& settings, float fieldOfView)
{
    // A setting of 50 gives 0.05 m. From the camera, 60 degrees gives 0.012 / tan(30 degrees),
    // about 0.0208 m.
    if (!settings.useCameraFov)
        return settings.focalLength / 1000.0f;
    return 0.5f * kFilmHeight / std::tan(0.5f * fieldOfView * QuarnEngine::Mathf::Deg2Rad);
}

float DepthOfFieldComponent::MaxCoCRadius(DepthOfFieldModel::KernelSize kernelSize, float screenHeight)
{
    // The enum's number is used directly: value 2 gives 14 pixels, which is about 0.013 of a
    // 1080-pixel height. On a 200-pixel height it would be 0.07, so the cap of 0.05 applies.
    const float radiusInPixels = static_cast<float>(kernelSize) * 4.0f + 6.0f;
    return std::min(kMaxCoCCap, radiusInPixels / screenHeight);
}

float DepthOfFieldComponent::LensCoefficient(float focalLength, float distance, float aperture)
{
    // All lengths are in metres: 0.05 focused at 10 with aperture 5.6 gives 0.0025 / 2.675, about
    // 0.00093. A distance below the focal length would turn the result negative, which is why
    // Prepare passes it through FocusDistance first.
    return focalLength * focalLength / (aperture * (distance - focalLength) * kFilmHeight * 2.0f);
}

bool DepthOfFieldComponent::CheckHistory(int32_t width, int32_t height)
{
    // False before the first stored frame, after OnDisable and after a change of size.
    return m_CoCHistory && m_CoCHistory->IsCreated() && m_CoCHistory->get_width() == width &&
           m_CoCHistory->get_height() == height;
}

void DepthOfFieldComponent::OnDisable()
{
    // Clearing the reference keeps a later call from releasing the same texture twice, and makes
    // CheckHistory fail until a new circle is stored.
    if (m_CoCHistory)
        QuarnEngine::RenderTexture::ReleaseTemporary(m_CoCHistory);
    m_CoCHistory = nullptr;
}

void DepthOfFieldComponent::Prepare(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::Material> uberMaterial,
                                    bool antialiasCoC, QuarnEngine::Vector2 taaJitter, float taaBlending)
{
    const DepthOfFieldModel::Settings settings = Model()->get_settings();
    const GraphicsFormat cocFormat = CoCFormat();
    const float focalLength = FocalLength(settings, context->camera->get_fieldOfView());
    const float distance = FocusDistance(settings.focusDistance, focalLength);
    const float aspect = static_cast<float>(source->get_width()) / static_cast<float>(source->get_height());
    const float lensCoeff = LensCoefficient(focalLength, distance, settings.aperture);
    const float maxCoC = MaxCoCRadius(settings.kernelSize, static_cast<float>(source->get_height()));

    Ref<QuarnEngine::Material> material = context->materialFactory->Get(Text(Names::kDepthOfFieldShader));
    material->SetFloat(Text(Names::kDofDistance), distance);
    material->SetFloat(Text(Names::kDofLensCoeff), lensCoeff);
    material->SetFloat(Text(Names::kDofMaxCoC), maxCoC);
    material->SetFloat(Text(Names::kDofRcpMaxCoC), 1.0f / maxCoC);
    material->SetFloat(Text(Names::kDofRcpAspect), 1.0f / aspect);

    const int32_t width = context->get_width();
    const int32_t height = context->get_height();
    Ref<QuarnEngine::RenderTexture> cocTexture = context->renderTextureFactory->Get(
        width, height, 0, cocFormat, false, QuarnEngine::FilterMode::Bilinear, QuarnEngine::TextureWrapMode::Clamp,
        Text(RenderTextureFactory::kTargetName));
    // No source image is passed, as the circle comes from the depth texture that GetCameraFlags
    // asks for.
    QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(), cocTexture, material, kCoCPass);
    if (antialiasCoC)
    {
        material->SetTexture(Text(Names::kDofCoCTex), cocTexture);
        // Without a history of this size the blend value is 0. The check has to come before
        // m_CoCHistory is replaced below.
        const float blend = CheckHistory(width, height) ? taaBlending : 0.0f;
        material->SetVector(Text(Names::kDofTaaParams), Vector4{taaJitter.x, taaJitter.y, blend, 0.0f});
        // This target comes from the engine's pool, not the factory, because it is kept as the
        // next frame's history.
        Ref<QuarnEngine::RenderTexture> stabilised = QuarnEngine::RenderTexture::GetTemporary(width, height, 0, cocFormat);
        QuarnEngine::Graphics::Blit(m_CoCHistory, stabilised, material, kTemporalCoCPass);
        context->renderTextureFactory->Release(cocTexture);
        // The old history is an input of the blit above, so it goes back to the pool after that
        // blit.
        if (m_CoCHistory)
            QuarnEngine::RenderTexture::ReleaseTemporary(m_CoCHistory);
        m_CoCHistory = stabilised;
        cocTexture = stabilised;
    }

    const GraphicsFormat colorFormat =
        QuarnEngine::SystemInfo::GetGraphicsFormat(QuarnEngine::Experimental::Rendering::DefaultFormat::HDR);
    auto half = [&]
    {
        return context->renderTextureFactory->Get(width / 2, height / 2, 0, colorFormat, false,
                                                  QuarnEngine::FilterMode::Bilinear, QuarnEngine::TextureWrapMode::Clamp,
                                                  Text(RenderTextureFactory::kTargetName));
    };
    Ref<QuarnEngine::RenderTexture> a = half();
    Ref<QuarnEngine::RenderTexture> b = half();
    material->SetTexture(Text(Names::kDofCoCTex), cocTexture);
    QuarnEngine::Graphics::Blit(source, a, material, kPrefilterPass);
    // The kernel size selects the pass: value 2 runs pass 5. Passes 3 to 6 leave room for four
    // sizes before the postfilter at 7.
    QuarnEngine::Graphics::Blit(a, b, material, kFirstBokehPass + static_cast<int32_t>(settings.kernelSize));
    // The result ends in the first half-size target, which the uber pass takes below.
    QuarnEngine::Graphics::Blit(b, a, material, kPostfilterPass);

    uberMaterial->SetVector(Text(Names::kDepthOfFieldParams), Vector4{distance, lensCoeff, maxCoC, 0.0f});
    // The view reads the circle too, so it is given in both cases.
    uberMaterial->SetTexture(Text(Names::kDepthOfFieldCoCTex), cocTexture);
    if (context->profile->debugViews->IsModeActive(DebugViewsModel::Mode::FocusPlane))
    {
        uberMaterial->EnableKeyword(Text(Names::kDepthOfFieldFocusPlane));
        uberMaterial->SetFloat(Text(Names::kDepthOfFieldView), 1.0f);
        context->Interrupt();
    }
    else
    {
        uberMaterial->SetTexture(Text(Names::kDepthOfFieldTex), a);
        uberMaterial->EnableKeyword(Text(Names::kDepthOfField));
    }
    // The second target was scratch space. The first one and the circle are not released here,
    // because the uber material may read them after this method returns.
    context->renderTextureFactory->Release(b);
}
} // namespace PostProcessing
