// Screen-space reflections on the deferred path: pack, trace, a five-level blurred mip chain, composite.
#include "Packages/PostProcessing/PostProcessingComponents.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Shader.h"

#include <cmath>
#include <limits>
#include <string>

namespace PostProcessing
{
namespace ScreenSpaceReflectionComponentCpp
{
namespace Names = ShaderNames;
using QuarnEngine::FilterMode;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector4;
using QuarnEngine::Rendering::CommandBuffer;
using GraphicsFormat = QuarnEngine::Experimental::Rendering::GraphicsFormat;

// These numbers are positions in the list ReflectionPasses builds and cases of ReflectionFragment,
// so renumbering one means changing all three places together. Positions 4 and 7 have no constant
// here.
constexpr int32_t kSsrTracePass = 0;
constexpr int32_t kSsrCompositePass = 1;
constexpr int32_t kSsrBlurPass = 2;
constexpr int32_t kSsrResolvePass = 3;
constexpr int32_t kSsrBilateralKeyPass = 5;
constexpr int32_t kSsrPackNormalsPass = 6;
constexpr int32_t kSsrFirstResolvePass = 8;
constexpr float kSsrPi = 3.14159265358979f;


// The shaders take switches as floats, so a bool becomes exactly 1 or 0.
void SetFlag(const Ref<QuarnEngine::Material>& material, const char* name, bool value)
{
    material->SetFloat(Text(name), value ? 1.0f : 0.0f);
}
} // namespace ScreenSpaceReflectionComponentCpp

using namespace ScreenSpaceReflectionComponentCpp;

bool ScreenSpaceReflectionComponent::get_active()
{
    // The G-buffer is required because the pack pass takes normals and smoothness from it. The
    // context is asked only once the model is found active.
    return ModelActive() && context->get_isGBufferAvailable();
}

void ScreenSpaceReflectionComponent::OnEnable()
{
    // Turns the names _ReflectionTexture0, _ReflectionTexture1 and so on into ids once, to be
    // reused for each recording. The resolve shader samples _ReflectionTexture2 by its full name,
    // so the plain decimal suffix and at least three levels must stay.
    m_ReflectionTextures = System::Array<int32_t>::New(kMipLevels);
    for (int32_t i = 0; i < kMipLevels; ++i)
        (*m_ReflectionTextures)[i] = PropertyId((Names::kReflectionTexturePrefix + std::to_string(i)).c_str());
}

Ref<System::String> ScreenSpaceReflectionComponent::GetName()
{
    return Text(Names::kScreenSpaceReflectionBuffer);
}

int32_t ScreenSpaceReflectionComponent::Downsample(ScreenSpaceReflectionModel::ReflectionQuality quality)
{
    // Value 0 traces at full size and any other at half: a 1920 x 1080 view gives 1920 x 1080 or
    // 960 x 540 targets.
    return static_cast<int32_t>(quality) == 0 ? 1 : 2;
}

Vector4 ScreenSpaceReflectionComponent::ClipInfo(float nearPlane, float farPlane)
{
    // The packed terms give eye distance as x / (y * d + z): near 0.3 and far 1000 give (300,
    // -999.7, 1000), so d = 0 yields 0.3 and d = 1 yields 1000. An infinite far plane would put
    // infinities into these terms and the division would lose its meaning, so that case uses the
    // limit, near / (1 - d).
    if (farPlane == std::numeric_limits<float>::infinity())
        return Vector4{nearPlane, -1.0f, 1.0f, 0.0f};
    return Vector4{nearPlane * farPlane, nearPlane - farPlane, farPlane, 0.0f};
}

void ScreenSpaceReflectionComponent::SetMaterialInputs(const Ref<QuarnEngine::Material>& material, int32_t rtW,
                                                       int32_t rtH)
{
    const ScreenSpaceReflectionModel::Settings settings = Model()->get_settings();
    const Ref<QuarnEngine::Camera>& camera = context->camera;
    const float sWidth = static_cast<float>(context->get_width());
    const float sHeight = static_cast<float>(context->get_height());
    material->SetFloat(Text(Names::kRayStepSize), static_cast<float>(settings.reflection.stepSize));
    SetFlag(material, Names::kAdditiveReflection,
            settings.reflection.blendType == ScreenSpaceReflectionModel::BlendType::Additive);
    SetFlag(material, Names::kBilateralUpsampling, m_BilateralUpsample);
    SetFlag(material, Names::kTreatBackfaceHitAsMiss, m_TreatBackfaceHitAsMiss);
    SetFlag(material, Names::kAllowBackwardsRays, settings.reflection.reflectBackfaces);
    SetFlag(material, Names::kTraceBehindObjects, m_TraceBehindObjects);
    material->SetFloat(Text(Names::kMaxSteps), static_cast<float>(settings.reflection.iterationCount));
    material->SetFloat(Text(Names::kFullResolutionFiltering), 0.0f);
    SetFlag(material, Names::kHalfResolution, static_cast<int32_t>(settings.reflection.reflectionQuality) != 0);
    SetFlag(material, Names::kHighlightSuppression, m_HighlightSuppression);
    // The field of view goes from degrees to radians and is halved. At 60 degrees and 1920 pixels
    // this is 1920 / (-2 * 0.57735), about -1663.
    material->SetFloat(Text(Names::kPixelsPerMeterAtOneMeter),
                       sWidth / (-2.0f * std::tan(camera->get_fieldOfView() / 180.0f * kSsrPi * 0.5f)));
    material->SetFloat(Text(Names::kScreenEdgeFading), settings.screenEdgeMask.intensity);
    material->SetFloat(Text(Names::kReflectionBlur), settings.reflection.reflectionBlur);
    material->SetFloat(Text(Names::kMaxRayTraceDistance), settings.reflection.maxDistance);
    material->SetFloat(Text(Names::kFadeDistance), settings.intensity.fadeDistance);
    material->SetFloat(Text(Names::kLayerThickness), settings.reflection.widthModifier);
    material->SetFloat(Text(Names::kSsrMultiplier), settings.intensity.reflectionMultiplier);
    material->SetFloat(Text(Names::kFresnelFade), settings.intensity.fresnelFade);
    material->SetFloat(Text(Names::kFresnelFadePower), settings.intensity.fresnelFadePower);

    const Matrix4x4 p = camera->get_projectionMatrix();
    material->SetVector(Text(Names::kReflectionBufferSize),
                        Vector4{static_cast<float>(rtW), static_cast<float>(rtH), 0.0f, 0.0f});
    material->SetVector(Text(Names::kScreenSize), Vector4{sWidth, sHeight, 0.0f, 0.0f});
    material->SetVector(Text(Names::kInvScreenSize), Vector4{1.0f / sWidth, 1.0f / sHeight, 0.0f, 0.0f});
    // Lets the trace turn a pixel into a camera-space position: (pixel * xy + zw) * -z. For a
    // centred projection, pixel 0 gives x = -z / m00, the left edge, and pixel sWidth gives +z /
    // m00, the right edge.
    material->SetVector(Text(Names::kProjInfo), Vector4{-2.0f / (sWidth * p.m00), -2.0f / (sHeight * p.m11),
                                                        (1.0f - p.m20) / p.m00, (1.0f + p.m21) / p.m11});
    material->SetVector(Text(Names::kCameraClipInfo), ClipInfo(camera->get_nearClipPlane(), camera->get_farClipPlane()));

    // Maps -1..1 to pixels: at width 1920, -1 becomes 0, 0 becomes 960 and 1 becomes 1920. The
    // offsets sit in the fourth column, where they are multiplied by w, so they come out right
    // after the shader's division by w. That is also why warp stands to the left of the
    // projection.
    Matrix4x4 warp = Matrix4x4::get_identity();
    warp.m00 = sWidth / 2.0f;
    warp.m03 = sWidth / 2.0f;
    warp.m11 = sHeight / 2.0f;
    warp.m13 = sHeight / 2.0f;
    const Matrix4x4 worldToCamera = camera->get_worldToCameraMatrix();
    material->SetMatrix(Text(Names::kProjectToPixelMatrix), warp * p);
    material->SetMatrix(Text(Names::kWorldToCameraMatrix), worldToCamera);
    material->SetMatrix(Text(Names::kCameraToWorldMatrix), worldToCamera.get_inverse());
}

void ScreenSpaceReflectionComponent::PopulateCommandBuffer(Ref<CommandBuffer> cb)
{
    const ScreenSpaceReflectionModel::Settings settings = Model()->get_settings();
    // Covers a recording that starts before OnEnable has made the ids, which the target requests
    // below index.
    if (!m_ReflectionTextures)
        OnEnable();
    const int32_t downsample = Downsample(settings.reflection.reflectionQuality);
    const int32_t rtW = context->get_width() / downsample;
    const int32_t rtH = context->get_height() / downsample;
    Ref<QuarnEngine::Material> material = MaterialOf(Names::kScreenSpaceReflectionShader, false);
    SetMaterialInputs(material, rtW, rtH);

    const GraphicsFormat format = context->get_isHdr() ? GraphicsFormat::R16G16B16A16_SFloat
                                                       : GraphicsFormat::R8G8B8A8_UNorm;
    const int32_t normals = PropertyId(Names::kNormalAndRoughnessTexture);
    const int32_t hitPoint = PropertyId(Names::kHitPointTexture);
    const int32_t filtered = PropertyId(Names::kFilteredReflections);
    const int32_t finalReflection = PropertyId(Names::kFinalReflectionTexture);
    // Each target is requested under the property name the shader samples it by, which is how a
    // later pass finds an earlier one's result. Point filtering keeps neighbouring normals from
    // mixing. The hit target is half float since it stores coordinates, and 8 bits could tell
    // apart just 256 positions across the screen.
    cb->GetTemporaryRT(normals, -1, -1, 0, FilterMode::Point, GraphicsFormat::R8G8B8A8_UNorm);
    cb->GetTemporaryRT(hitPoint, rtW, rtH, 0, FilterMode::Bilinear, GraphicsFormat::R16G16B16A16_SFloat);
    for (int32_t i = 0; i < kMipLevels; ++i)
        cb->GetTemporaryRT((*m_ReflectionTextures)[i], rtW >> i, rtH >> i, 0, FilterMode::Bilinear, format);
    cb->GetTemporaryRT(filtered, rtW, rtH, 0, m_BilateralUpsample ? FilterMode::Point : FilterMode::Bilinear, format);
    cb->GetTemporaryRT(finalReflection, rtW, rtH, 0, FilterMode::Point, format);

    // The order is a chain of inputs: the trace reads the packed normals, the key pass reads the
    // hits, level 0 copies the key pass's result, and the resolve needs the blurred levels besides
    // level 0.
    cb->Blit(CameraTarget(), Target(normals), material, kSsrPackNormalsPass);
    cb->Blit(CameraTarget(), Target(hitPoint), material, kSsrTracePass);
    cb->Blit(CameraTarget(), Target(filtered), material, kSsrBilateralKeyPass);
    cb->Blit(Target(filtered), Target((*m_ReflectionTextures)[0]), material, kSsrFirstResolvePass);
    BlurMipChain(cb, material, rtW, rtH, format);
    cb->Blit(Target((*m_ReflectionTextures)[0]), Target(finalReflection), material, kSsrResolvePass);

    const int32_t copy = PropertyId(Names::kTempTexture);
    cb->GetTemporaryRT(copy, context->get_width(), context->get_height(), 0, FilterMode::Bilinear, format);
    // The composite reads the camera colour while producing the new one, so it draws into a copy
    // first and the second blit brings the result back.
    cb->Blit(CameraTarget(), Target(copy), material, kSsrCompositePass);
    cb->Blit(Target(copy), CameraTarget());
    cb->ReleaseTemporaryRT(copy);
}

void ScreenSpaceReflectionComponent::BlurMipChain(const Ref<CommandBuffer>& cb,
                                                  const Ref<QuarnEngine::Material>& material, int32_t rtW, int32_t rtH,
                                                  GraphicsFormat format)
{
    const int32_t blur = PropertyId(Names::kBlurTexture);
    const int32_t axis = PropertyId(Names::kAxis);
    const int32_t mipLevel = PropertyId(Names::kCurrentMipLevel);
    for (int32_t i = 1; i < kMipLevels; ++i)
    {
        // Each level is made from the one before in two draws, across and then down. The scratch
        // target already has the new level's size, so the first draw also shrinks the image. From
        // 960 x 540, level 1 is 480 x 270 and level 2 is 240 x 135. The axis is recorded as a
        // command so that it changes between the draws; a material value would be the same for
        // both. The scratch is released each round because the next level needs another size.
        cb->GetTemporaryRT(blur, rtW >> i, rtH >> i, 0, FilterMode::Bilinear, format);
        cb->SetGlobalVector(axis, Vector4{1.0f, 0.0f, 0.0f, 0.0f});
        cb->SetGlobalFloat(mipLevel, i - 1.0f);
        cb->Blit(Target((*m_ReflectionTextures)[i - 1]), Target(blur), material, kSsrBlurPass);
        cb->SetGlobalVector(axis, Vector4{0.0f, 1.0f, 0.0f, 0.0f});
        cb->Blit(Target(blur), Target((*m_ReflectionTextures)[i]), material, kSsrBlurPass);
        cb->ReleaseTemporaryRT(blur);
    }
}
} // namespace PostProcessing
