// The command-buffer effects' shared helpers, ambient occlusion and deferred fog.
#include "Packages/PostProcessing/PostProcessingComponents.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/RenderSettings.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/SystemInfo.h"

namespace PostProcessing
{
namespace CommandBufferComponentsCpp
{
namespace Names = ShaderNames;
using QuarnEngine::FilterMode;
using QuarnEngine::Rendering::CommandBuffer;
using QuarnEngine::Rendering::RenderTargetIdentifier;
using GraphicsFormat = QuarnEngine::Experimental::Rendering::GraphicsFormat;
using Source = AmbientOcclusionComponent::OcclusionSource;

// The ambient occlusion shader's passes (the estimating ones are the source's value).
constexpr int32_t kAoFirstBlurPass = 3;
// Replaces pass 3 as the first blur when occlusion was estimated from the G-buffer; the second
// blur is the same for all sources.
constexpr int32_t kAoFirstBlurGBufferPass = 4;
constexpr int32_t kAoSecondBlurPass = 5;
constexpr int32_t kAoCompositePass = 6;
// Drawn as a quad into two render targets at once, unlike the composite and the view, which are
// blits to the camera target.
constexpr int32_t kAoAmbientOnlyPass = 7;
constexpr int32_t kAoOcclusionViewPass = 8;


// A mode outside the three cases falls out of the switch and gets the fog-off keyword, so callers
// always have a valid name to enable. Both ambient occlusion and deferred fog use this mapping.
const char* FogKeyword(QuarnEngine::FogMode mode)
{
    switch (mode)
    {
    case QuarnEngine::FogMode::Linear: return Names::kFogLinear;
    case QuarnEngine::FogMode::Exponential: return Names::kFogExp;
    case QuarnEngine::FogMode::ExponentialSquared: return Names::kFogExp2;
    }
    return Names::kFogOff;
}
} // namespace CommandBufferComponentsCpp

using namespace CommandBufferComponentsCpp;

// Command buffer calls here take integer ids, while the material setters take names; an id for a
// temporary texture names it from GetTemporaryRT until its release.
int32_t PropertyId(const char* name)
{
    return QuarnEngine::Shader::PropertyToID(Text(name));
}

// The identifier is set up by an explicit Ctor call rather than by a C++ constructor, so that call
// has to come before the value is used.
RenderTargetIdentifier PostProcessingComponentCommandBuffer::Target(int32_t nameID)
{
    RenderTargetIdentifier id;
    id.Ctor(nameID);
    return id;
}

RenderTargetIdentifier PostProcessingComponentCommandBuffer::CameraTarget()
{
    RenderTargetIdentifier id;
    id.Ctor(QuarnEngine::Rendering::BuiltinRenderTextureType::CameraTarget);
    return id;
}

// Copies of the camera image use this format, so that an HDR camera's values above 1 are not cut
// off on the way through a temporary texture.
GraphicsFormat PostProcessingComponentCommandBuffer::CameraColorFormat()
{
    return QuarnEngine::SystemInfo::GetGraphicsFormat(context->get_isHdr()
                                                          ? QuarnEngine::Experimental::Rendering::DefaultFormat::HDR
                                                          : QuarnEngine::Experimental::Rendering::DefaultFormat::Color);
}

// Pass true when the caller goes on to enable keywords, so that none from an earlier setup remain.
// The plain camera copy passes false because it enables none.
Ref<QuarnEngine::Material> PostProcessingComponentCommandBuffer::MaterialOf(const char* shaderName, bool clearKeywords)
{
    Ref<QuarnEngine::Material> material = context->materialFactory->Get(Text(shaderName));
    if (clearKeywords)
        material->set_shaderKeywords(System::Array<System::String>::New(0));
    return material;
}

// The result also serves as the shader pass index in PopulateCommandBuffer, so the enumerators'
// values must stay in step with the shader. Forcing forward compatibility ignores an available
// G-buffer, and high precision then decides between the two depth sources.
AmbientOcclusionComponent::OcclusionSource AmbientOcclusionComponent::get_occlusionSource()
{
    const AmbientOcclusionModel::Settings settings = Model()->get_settings();
    if (context->get_isGBufferAvailable() && !settings.forceForwardCompatibility)
        return Source::GBuffer;
    return settings.highPrecision ? Source::DepthTexture : Source::DepthNormalsTexture;
}

// The last two conditions are the ones that select the G-buffer source, so whenever this is true
// the occlusion comes from the G-buffer. GetCameraEvent and Compose both consult it and must
// agree, since one picks the moment and the other the targets.
bool AmbientOcclusionComponent::get_ambientOnlySupported()
{
    const AmbientOcclusionModel::Settings settings = Model()->get_settings();
    return context->get_isHdr() && settings.ambientOnly && context->get_isGBufferAvailable() &&
           !settings.forceForwardCompatibility;
}

// An intensity of 0 or less switches the effect off, which saves the whole chain of passes.
bool AmbientOcclusionComponent::get_active()
{
    return ModelActive() && Model()->get_settings().intensity > 0.0f;
}

QuarnEngine::DepthTextureMode AmbientOcclusionComponent::GetCameraFlags()
{
    using Mode = QuarnEngine::DepthTextureMode;
    switch (get_occlusionSource())
    {
    case Source::DepthTexture:
        // The separate depth texture is requested in addition to depth-normals, not instead of it.
        // The enum is combined through int32_t casts because it is a scoped type.
        return static_cast<Mode>(static_cast<int32_t>(Mode::Depth) | static_cast<int32_t>(Mode::DepthNormals));
    case Source::DepthNormalsTexture: return Mode::DepthNormals;
    case Source::GBuffer: break;
    }
    // The G-buffer source needs no extra camera textures.
    return Mode::None;
}

// The debug view is tested here just as Compose tests it first: it overwrites the camera image, so
// it keeps the later event even when ambient-only mode is possible.
int32_t AmbientOcclusionComponent::GetCameraEvent()
{
    if (get_ambientOnlySupported() && !context->profile->debugViews->IsModeActive(DebugViewsModel::Mode::AmbientOcclusion))
        return CameraEvents::kBeforeReflections;
    return CameraEvents::kBeforeImageEffectsOpaque;
}

Ref<System::String> AmbientOcclusionComponent::GetName()
{
    return Text(Names::kAmbientOcclusionBuffer);
}

// Chooses the fog variant for the occlusion shader. With a G-buffer, fog is drawn separately by
// FogComponent, so it is switched off here, as it is when the scene has none; the parameters are
// then left unset. Exactly one fog keyword is enabled either way, which relies on the caller
// having cleared the rest.
void AmbientOcclusionComponent::SetFogInputs(const Ref<QuarnEngine::Material>& material)
{
    if (context->get_isGBufferAvailable() || !QuarnEngine::RenderSettings::get_fog())
    {
        material->EnableKeyword(Text(Names::kFogOff));
        return;
    }
    material->SetVector(Text(Names::kFogParams),
                        QuarnEngine::Vector4{QuarnEngine::RenderSettings::get_fogDensity(),
                                             QuarnEngine::RenderSettings::get_fogStartDistance(),
                                             QuarnEngine::RenderSettings::get_fogEndDistance(), 0.0f});
    material->EnableKeyword(Text(FogKeyword(QuarnEngine::RenderSettings::get_fogMode())));
}

// Records estimate, first blur, second blur and composition. Only the estimate can be downsampled:
// at 1920x1080 it is 960x540, and the first blur brings it back to full size. Each temporary
// texture is released right after the last command that reads it.
void AmbientOcclusionComponent::PopulateCommandBuffer(Ref<CommandBuffer> cb)
{
    const AmbientOcclusionModel::Settings settings = Model()->get_settings();
    Ref<QuarnEngine::Material> material = MaterialOf(Names::kAmbientOcclusionShader, true);
    material->SetFloat(Text(Names::kIntensity), settings.intensity);
    material->SetFloat(Text(Names::kRadius), settings.radius);
    material->SetFloat(Text(Names::kDownsample), settings.downsampling ? 0.5f : 1.0f);
    // The enumerator's numeric value is itself the sample count, so it is cast to an integer and
    // then to a float.
    material->SetFloat(Text(Names::kSampleCount), static_cast<float>(static_cast<int32_t>(settings.sampleCount)));
    SetFogInputs(material);

    const int32_t tw = context->get_width();
    const int32_t th = context->get_height();
    const int32_t ts = settings.downsampling ? 2 : 1;
    const GraphicsFormat format = GraphicsFormat::R8G8B8A8_UNorm;
    const Source source = get_occlusionSource();
    const int32_t mainTex = PropertyId(Names::kMainTex);

    const int32_t first = PropertyId(Names::kOcclusionTexture1);
    cb->GetTemporaryRT(first, tw / ts, th / ts, 0, FilterMode::Bilinear, format);
    // There is no source image; the shader works from the camera's depth, normals or G-buffer, and
    // the source's value picks the pass.
    cb->Blit(Ref<QuarnEngine::Texture>(), Target(first), material, static_cast<int32_t>(source));

    const int32_t second = PropertyId(Names::kOcclusionTexture2);
    cb->GetTemporaryRT(second, tw, th, 0, FilterMode::Bilinear, format);
    cb->SetGlobalTexture(mainTex, Target(first));
    cb->Blit(Target(first), Target(second), material, source == Source::GBuffer ? kAoFirstBlurGBufferPass : kAoFirstBlurPass);
    // The release is recorded, not immediate: it takes effect after the blur above has run, and
    // the memory can then serve a later temporary texture.
    cb->ReleaseTemporaryRT(first);

    const int32_t occlusion = PropertyId(Names::kOcclusionTexture);
    cb->GetTemporaryRT(occlusion, tw, th, 0, FilterMode::Bilinear, format);
    cb->SetGlobalTexture(mainTex, Target(second));
    cb->Blit(Target(second), Target(occlusion), material, kAoSecondBlurPass);
    cb->ReleaseTemporaryRT(second);

    // Compose must record all its reads of the occlusion texture before the release that follows.
    Compose(cb, material, occlusion);
    cb->ReleaseTemporaryRT(occlusion);
}

// Three exclusive endings, with the debug view ahead of ambient-only and the ordinary composite
// last. The caller keeps ownership of the occlusion texture and releases it.
void AmbientOcclusionComponent::Compose(const Ref<CommandBuffer>& cb, const Ref<QuarnEngine::Material>& material,
                                        int32_t occlusion)
{
    const int32_t mainTex = PropertyId(Names::kMainTex);
    if (context->profile->debugViews->IsModeActive(DebugViewsModel::Mode::AmbientOcclusion))
    {
        cb->SetGlobalTexture(mainTex, Target(occlusion));
        cb->Blit(Target(occlusion), CameraTarget(), material, kAoOcclusionViewPass);
        context->Interrupt();
    }
    else if (get_ambientOnlySupported())
    {
        // The two targets never change, so the array is built once and reused for later
        // recordings.
        if (!m_MRT)
        {
            m_MRT = System::Array<RenderTargetIdentifier>::New(2);
            (*m_MRT)[0].Ctor(QuarnEngine::Rendering::BuiltinRenderTextureType::GBuffer0);
            (*m_MRT)[1] = CameraTarget();
        }
        // The camera target appears twice: as the second colour target in the array and as the
        // depth target.
        cb->SetRenderTarget(m_MRT, CameraTarget());
        cb->DrawMesh(GraphicsUtils::get_quad(), QuarnEngine::Matrix4x4::get_identity(), material, 0, kAoAmbientOnlyPass,
                     nullptr);
    }
    else
    {
        // The composite reads the camera image and writes it as well, and a target cannot be
        // reliably sampled while it is being drawn to, so it reads from a copy.
        const int32_t copy = PropertyId(Names::kCameraCopy);
        cb->GetTemporaryRT(copy, context->get_width(), context->get_height(), 0, FilterMode::Bilinear,
                           CameraColorFormat());
        cb->Blit(CameraTarget(), Target(copy), MaterialOf(Names::kBlit, false), 0);
        cb->SetGlobalTexture(mainTex, Target(copy));
        cb->Blit(Target(copy), CameraTarget(), material, kAoCompositePass);
        cb->ReleaseTemporaryRT(copy);
    }
}

// Needs a G-buffer and the scene's fog setting.
bool FogComponent::get_active()
{
    return ModelActive() && context->get_isGBufferAvailable() && QuarnEngine::RenderSettings::get_fog();
}

Ref<System::String> FogComponent::GetName()
{
    return Text(Names::kFogBuffer);
}

// In linear colour space the fog colour is converted before it reaches the shader: a channel of
// 0.5 becomes about 0.214. In gamma space it is sent unchanged.
QuarnEngine::Color FogComponent::ShaderFogColor()
{
    const QuarnEngine::Color color = QuarnEngine::RenderSettings::get_fogColor();
    return QuarnEngine::QualitySettings::get_activeColorSpace() == QuarnEngine::ColorSpace::Linear ? color.get_linear()
                                                                                                  : color;
}

// Density, start and end are all sent whatever the mode is; the keyword decides which formula the
// shader uses.
void FogComponent::PopulateCommandBuffer(Ref<CommandBuffer> cb)
{
    Ref<QuarnEngine::Material> material = MaterialOf(Names::kFogShader, true);
    material->SetColor(Text(Names::kFogColor), ShaderFogColor());
    material->SetFloat(Text(Names::kFogDensity), QuarnEngine::RenderSettings::get_fogDensity());
    material->SetFloat(Text(Names::kFogStart), QuarnEngine::RenderSettings::get_fogStartDistance());
    material->SetFloat(Text(Names::kFogEnd), QuarnEngine::RenderSettings::get_fogEndDistance());
    material->EnableKeyword(Text(FogKeyword(QuarnEngine::RenderSettings::get_fogMode())));

    const int32_t copy = PropertyId(Names::kCameraCopy);
    cb->GetTemporaryRT(copy, context->get_width(), context->get_height(), 24, FilterMode::Bilinear, CameraColorFormat());
    // As with the occlusion composite, the camera image is copied first, because the fog pass
    // reads it while writing the camera target.
    cb->Blit(CameraTarget(), Target(copy));
    // The skybox setting picks the pass: 1 when fog should cover the sky, 0 when it should not.
    cb->Blit(Target(copy), CameraTarget(), material, Model()->get_settings().affectSkybox ? 1 : 0);
    cb->ReleaseTemporaryRT(copy);
}
} // namespace PostProcessing
