/*
 * Runs one frame of automatic exposure: Prepare creates whatever is missing, clears the histogram,
 * dispatches the compute kernel on a reduced copy of the image, then draws the exposure from the
 * filled buffer. The kernel and the material receive the same buffer and the same scale and
 * offset, so bins are written and read by one mapping. The first-frame flag decides between a
 * fresh start that fills both exposure targets and a step from one target to the other. The
 * targets and the buffer live across frames until OnDisable lets them go, and OnGUI shows the
 * picture that the debug view last drew.
 */
#include "Packages/PostProcessing/EyeAdaptationComponent.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"

#include <algorithm>
#include <cmath>

namespace PostProcessing
{
namespace
{
namespace Names = ShaderNames;
using QuarnEngine::Vector4;
using QuarnEngine::Experimental::Rendering::GraphicsFormat;
} // namespace

Vector4 EyeAdaptationComponent::ScaleOffsetRes(int32_t logMin, int32_t logMax, int32_t width, int32_t height)
{
    // Maps the log range onto 0 to 1: with -8 and 4 the scale is 1/12 and the offset 8/12, so -8
    // lands on 0 and 4 on 1. logMax has to be above logMin.
    const float scale = 1.0f / static_cast<float>(logMax - logMin);
    const float offset = -static_cast<float>(logMin) * scale;
    return Vector4{scale, offset, std::floor(width * 0.5f), std::floor(height * 0.5f)};
}

std::pair<float, float> EyeAdaptationComponent::ClampedPercents(float lowPercent, float highPercent)
{
    // High is settled first because low's ceiling depends on it: 50 and 40 become 39.99 and 40.
    // The floor of 1.01 keeps that ceiling from dropping under 1, as std::clamp needs its bounds
    // in order.
    const float high = std::clamp(highPercent, 1.01f, 99.0f);
    return {std::clamp(lowPercent, 1.0f, high - 0.01f), high};
}

std::pair<int32_t, int32_t> EyeAdaptationComponent::ThreadGroups(int32_t width, int32_t height)
{
    // Rounds up so that a partial tile at the edge is still counted: 960 x 540 gives 60 x 34
    // groups, the last row covering 12 pixels.
    return {(width + kGroupSize - 1) / kGroupSize, (height + kGroupSize - 1) / kGroupSize};
}

bool EyeAdaptationComponent::get_active()
{
    return ModelActive() && QuarnEngine::SystemInfo::get_supportsComputeShaders();
}

void EyeAdaptationComponent::OnDisable()
{
    // With the references cleared, the next Prepare builds these objects again. OnEnable sets the
    // first-frame flag, so the new exposure targets are filled before one is read as history.
    GraphicsUtils::Destroy(m_AutoExposurePool0);
    GraphicsUtils::Destroy(m_AutoExposurePool1);
    m_AutoExposurePool0 = nullptr;
    m_AutoExposurePool1 = nullptr;
    if (m_HistogramBuffer)
        m_HistogramBuffer->Release();
    m_HistogramBuffer = nullptr;
    if (m_DebugHistogram)
        m_DebugHistogram->Release();
    m_DebugHistogram = nullptr;
}

Ref<QuarnEngine::RenderTexture> EyeAdaptationComponent::MadeExposureTarget(Ref<QuarnEngine::RenderTexture> target)
{
    // A target that exists but is no longer created on the GPU is replaced, so the caller has to
    // store the returned reference.
    if (target && target->IsCreated())
        return target;
    QuarnEngine::RenderTextureDescriptor desc;
    desc.Ctor(1, 1, GraphicsFormat::R32_SFloat, 0);
    desc.set_useMipMap(false);
    Ref<QuarnEngine::RenderTexture> made = ScriptRuntime::New<QuarnEngine::RenderTexture>(desc);
    made->set_hideFlags(QuarnEngine::HideFlags::DontSave);
    made->Create();
    return made;
}

Ref<QuarnEngine::Texture> EyeAdaptationComponent::Prepare(Ref<QuarnEngine::RenderTexture> source,
                                                          Ref<QuarnEngine::Material> uberMaterial)
{
    const EyeAdaptationModel::Settings settings = Model()->get_settings();
    // Loaded once and then kept. A missing resource throws here, before any target or buffer is
    // requested.
    if (!m_EyeCompute)
    {
        m_EyeCompute = QuarnEngine::Resources::Load<QuarnEngine::ComputeShader>(Text(Names::kEyeHistogramResource));
        if (!m_EyeCompute)
            ScriptRuntime::ThrowInvalidOperation(std::string("EyeAdaptationComponent: no compute shader at ") +
                                                 Names::kEyeHistogramResource);
    }
    Ref<QuarnEngine::Material> material = context->materialFactory->Get(Text(Names::kEyeAdaptationShader));
    // The material comes from the factory with whatever keywords it last had. The key-value
    // keyword is only ever enabled below, so without this reset it would stay on after the setting
    // is turned off.
    material->set_shaderKeywords(System::Array<System::String>::New(0));
    // 64 bins of 4 bytes, the same size as the uint32_t array of zeros uploaded into it.
    if (!m_HistogramBuffer)
        m_HistogramBuffer = ScriptRuntime::New<QuarnEngine::ComputeBuffer>(kHistogramBins, 4);
    if (!m_HistogramZeros)
        m_HistogramZeros = System::Array<uint32_t>::New(kHistogramBins);

    const Vector4 scaleOffsetRes =
        ScaleOffsetRes(settings.logMin, settings.logMax, context->get_width(), context->get_height());
    Ref<QuarnEngine::RenderTexture> copy = context->renderTextureFactory->Get(
        static_cast<int32_t>(scaleOffsetRes.z), static_cast<int32_t>(scaleOffsetRes.w), 0, source->get_graphicsFormat(),
        false, QuarnEngine::FilterMode::Bilinear, QuarnEngine::TextureWrapMode::Clamp,
        Text(RenderTextureFactory::kTargetName));
    QuarnEngine::Graphics::Blit(source, copy);
    m_AutoExposurePool0 = MadeExposureTarget(m_AutoExposurePool0);
    m_AutoExposurePool1 = MadeExposureTarget(m_AutoExposurePool1);

    // The counts start from zero in every frame; otherwise they would add to those of the frame
    // before.
    m_HistogramBuffer->SetData(Ref<ScriptRuntime::ArrayObject>(m_HistogramZeros->Object()));
    const int32_t kernel = m_EyeCompute->FindKernel(Text(Names::kEyeHistogramKernel));
    m_EyeCompute->SetBuffer(kernel, Text(Names::kHistogram), m_HistogramBuffer);
    m_EyeCompute->SetTexture(kernel, Text(Names::kHistogramSource), copy);
    m_EyeCompute->SetVector(Text(Names::kScaleOffsetRes), scaleOffsetRes);
    // Taken from the copy's real size, not the camera's, so the groups match the texture being
    // counted.
    const std::pair<int32_t, int32_t> groups = ThreadGroups(copy->get_width(), copy->get_height());
    m_EyeCompute->Dispatch(kernel, groups.first, groups.second, 1);
    // The kernel is the copy's last reader, so it can go back once the dispatch is issued.
    context->renderTextureFactory->Release(copy);

    const std::pair<float, float> percents = ClampedPercents(settings.lowPercent, settings.highPercent);
    material->SetBuffer(Text(Names::kHistogram), m_HistogramBuffer);
    // Percents become fractions, and the luminance limits are powers of two: a minimum of -5
    // becomes 0.03125 and a maximum of 1 becomes 2.
    material->SetVector(Text(Names::kEyeParams), Vector4{percents.first * 0.01f, percents.second * 0.01f,
                                                         std::exp2(settings.minLuminance), std::exp2(settings.maxLuminance)});
    material->SetVector(Text(Names::kEyeSpeed), Vector4{settings.speedDown, settings.speedUp, 0.0f, 0.0f});
    material->SetVector(Text(Names::kScaleOffsetRes), scaleOffsetRes);
    material->SetFloat(Text(Names::kExposureCompensation), settings.keyValue);
    // The engine's shaders have no built-in frame time: the progressive pass takes it as an input.
    material->SetFloat(Text(Names::kEyeDeltaTime), QuarnEngine::Time::get_deltaTime());
    if (settings.dynamicKeyValue)
        material->EnableKeyword(Text(Names::kAutoKeyValue));

    // Outside play mode the fixed pass runs on every call, so the exposure there doesn't depend on
    // earlier frames.
    if (m_FirstFrame || !QuarnEngine::Application::get_isPlaying())
    {
        m_CurrentAutoExposure = m_AutoExposurePool0;
        QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(), m_AutoExposurePool0, material,
                                    static_cast<int32_t>(EyeAdaptationModel::AdaptationType::Fixed));
        // Both targets get the value because the ping-pong index isn't reset: whichever one the
        // next step reads then holds a valid exposure.
        QuarnEngine::Graphics::Blit(m_AutoExposurePool0, m_AutoExposurePool1);
    }
    else
    {
        const int32_t pp = m_AutoExposurePingPong;
        // With index 0 this reads pool 1, writes pool 0 and moves to index 1; with index 1 it
        // reads pool 0, writes pool 1 and returns to 0. Source and destination therefore always
        // differ.
        Ref<QuarnEngine::RenderTexture> src = (pp + 1) % 2 == 0 ? m_AutoExposurePool0 : m_AutoExposurePool1;
        Ref<QuarnEngine::RenderTexture> dst = (pp + 2) % 2 == 0 ? m_AutoExposurePool0 : m_AutoExposurePool1;
        QuarnEngine::Graphics::Blit(src, dst, material, static_cast<int32_t>(settings.adaptationType));
        m_AutoExposurePingPong = (pp + 3) % 2;
        m_CurrentAutoExposure = dst;
    }

    if (context->profile->debugViews->IsModeActive(DebugViewsModel::Mode::EyeAdaptation))
    {
        // Made on the first use of the view, and again if the GPU texture is lost.
        if (!m_DebugHistogram || !m_DebugHistogram->IsCreated())
        {
            QuarnEngine::RenderTextureDescriptor desc;
            desc.Ctor(256, 128, GraphicsFormat::R8G8B8A8_UNorm, 0);
            desc.set_useMipMap(false);
            m_DebugHistogram = ScriptRuntime::New<QuarnEngine::RenderTexture>(desc);
            m_DebugHistogram->set_filterMode(QuarnEngine::FilterMode::Point);
            m_DebugHistogram->set_wrapMode(QuarnEngine::TextureWrapMode::Clamp);
            m_DebugHistogram->set_hideFlags(QuarnEngine::HideFlags::DontSave);
            m_DebugHistogram->Create();
        }
        material->SetFloat(Text(Names::kDebugWidth), static_cast<float>(m_DebugHistogram->get_width()));
        QuarnEngine::Graphics::Blit(Ref<QuarnEngine::Texture>(), m_DebugHistogram, material, kHistogramPicturePass);
    }
    // Cleared last, so a call that throws on the missing compute shader leaves the fresh start
    // pending.
    m_FirstFrame = false;
    return m_CurrentAutoExposure;
}

void EyeAdaptationComponent::OnGUI()
{
    // Nothing is drawn until Prepare has run with the view active, nor after OnDisable.
    if (m_DebugHistogram && m_DebugHistogram->IsCreated())
        DrawAtViewportCorner(m_DebugHistogram, m_DebugHistogram->get_width(), m_DebugHistogram->get_height());
}
} // namespace PostProcessing
