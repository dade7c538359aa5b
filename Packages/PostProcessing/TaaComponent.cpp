/*
 * Shifts the camera's projection by a fraction of a pixel before a frame is drawn, then blends
 * that frame with an accumulated history texture. SetProjectionMatrix comes first: it picks the
 * offset, changes the camera and leaves the offset on the material, where Render relies on it.
 * Render makes sure a history of the source's size exists, draws the destination and the next
 * history together, and swaps the histories. One pooled texture is held between frames, until
 * Render replaces it or OnDisable returns it.
 */
#include "Packages/PostProcessing/TaaComponent.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include <cmath>

namespace PostProcessing
{
namespace
{
namespace Names = ShaderNames;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector2;
using QuarnEngine::Vector4;
} // namespace

// Two render targets are required because Render writes the image and the new history in one draw.
bool TaaComponent::get_active()
{
    return ModelActive() && Model()->get_settings().method == AntialiasingModel::Method::Taa &&
           QuarnEngine::SystemInfo::get_supportsMotionVectors() &&
           QuarnEngine::SystemInfo::get_supportedRenderTargetCount() >= 2;
}

QuarnEngine::DepthTextureMode TaaComponent::GetCameraFlags()
{
    return static_cast<QuarnEngine::DepthTextureMode>(static_cast<int32_t>(QuarnEngine::DepthTextureMode::Depth) |
                                                      static_cast<int32_t>(QuarnEngine::DepthTextureMode::MotionVectors));
}

// Clearing the reference after the release keeps a later Render from sampling or releasing a
// texture the pool may have handed on.
void TaaComponent::OnDisable()
{
    if (m_HistoryTexture)
        QuarnEngine::RenderTexture::ReleaseTemporary(m_HistoryTexture);
    m_HistoryTexture = nullptr;
    m_SampleIndex = 0;
    ResetHistory();
}

// Takes the index's digits from the lowest up, each weighted by the next smaller power of the
// radix. Index 6 in radix 2 has digits 0, 1, 1 from the lowest: 0 + 0.25 + 0.125 = 0.375. Index 0
// gives 0. The radix must be at least 2, since dividing by 1 would never end the loop.
float TaaComponent::GetHaltonValue(int32_t index, int32_t radix)
{
    float result = 0.0f;
    float fraction = 1.0f / static_cast<float>(radix);
    while (index > 0)
    {
        result += static_cast<float>(index % radix) * fraction;
        index /= radix;
        fraction /= static_cast<float>(radix);
    }
    return result;
}

Vector2 TaaComponent::GenerateRandomOffset()
{
    // Radix 2 drives x and radix 3 drives y, so the axes do not move in step: index 1 gives (0.5,
    // 0.333), index 5 gives (0.625, 0.778).
    const Vector2 offset{GetHaltonValue(m_SampleIndex & 1023, 2), GetHaltonValue(m_SampleIndex & 1023, 3)};
    // The index runs from 0 to 7 and wraps, so the same eight offsets repeat.
    if (++m_SampleIndex >= kSampleCount)
        m_SampleIndex = 0;
    return offset;
}

// Builds an off-centre frustum. The offset moves both opposite edges alike, so the scale terms m00
// and m11 stay the same and only m02 and m12 carry the jitter. The planes must differ, as their
// distance is a divisor.
Matrix4x4 TaaComponent::GetPerspectiveProjectionMatrix(Vector2 offset, float fieldOfView, float aspect, float nearPlane,
                                                       float farPlane, int32_t pixelWidth, int32_t pixelHeight)
{
    const float vertical = std::tan(0.5f * QuarnEngine::Mathf::Deg2Rad * fieldOfView);
    const float horizontal = vertical * aspect;
    // Turns pixels into view-space extent at distance 1, where the half width covers half the
    // pixels. An offset of 0.5 at 1920 pixels ends up as m02 = 0.5 / 960, about 0.00052.
    offset.x *= horizontal / (0.5f * pixelWidth);
    offset.y *= vertical / (0.5f * pixelHeight);
    const float left = (offset.x - horizontal) * nearPlane;
    const float right = (offset.x + horizontal) * nearPlane;
    const float top = (offset.y + vertical) * nearPlane;
    const float bottom = (offset.y - vertical) * nearPlane;
    Matrix4x4 matrix = Matrix4x4::get_zero();
    matrix.m00 = 2.0f * nearPlane / (right - left);
    matrix.m02 = (right + left) / (right - left);
    matrix.m11 = 2.0f * nearPlane / (top - bottom);
    matrix.m12 = (top + bottom) / (top - bottom);
    // With m32 = -1, w is the distance in front of the camera; these two terms then map the near
    // plane to -1 and the far plane to 1 after the division.
    matrix.m22 = -(farPlane + nearPlane) / (farPlane - nearPlane);
    matrix.m23 = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    matrix.m32 = -1.0f;
    return matrix;
}

Matrix4x4 TaaComponent::GetOrthographicProjectionMatrix(Vector2 offset, float orthographicSize, float aspect,
                                                        float nearPlane, float farPlane, int32_t pixelWidth,
                                                        int32_t pixelHeight)
{
    // The orthographic size is half the view's height, so at size 5 and 1080 pixels one pixel is 5
    // / 540, about 0.0093 units. The shift is the same at every depth, hence no near-plane factor.
    const float vertical = orthographicSize;
    const float horizontal = vertical * aspect;
    offset.x *= horizontal / (0.5f * pixelWidth);
    offset.y *= vertical / (0.5f * pixelHeight);
    return Matrix4x4::Ortho(offset.x - horizontal, offset.x + horizontal, offset.y - vertical, offset.y + vertical,
                            nearPlane, farPlane);
}

void TaaComponent::SetProjectionMatrix(Ref<JitteredMatrixFunc> jitteredFunc)
{
    const AntialiasingModel::TaaSettings settings = Model()->get_settings().taaSettings;
    // Each call advances the sequence, so it is made once and the same jitter serves both the
    // matrix and the shader.
    Vector2 jitter = GenerateRandomOffset();
    jitter.x *= settings.jitterSpread;
    jitter.y *= settings.jitterSpread;
    Ref<QuarnEngine::Camera> camera = context->camera;
    // Saved before the projection is overwritten. The camera must hold its unjittered matrix here,
    // or the previous jitter would be saved as part of it.
    camera->set_nonJitteredProjectionMatrix(camera->get_projectionMatrix());
    const int32_t width = context->get_width();
    const int32_t height = context->get_height();
    // The two built-in matrices are computed from the camera's lens settings and ignore its
    // current matrix, so a custom projection needs the function. It receives the offset in pixels,
    // already scaled by the spread.
    if (jitteredFunc)
        camera->set_projectionMatrix(jitteredFunc->Invoke(jitter));
    else if (camera->get_orthographic())
        camera->set_projectionMatrix(GetOrthographicProjectionMatrix(jitter, camera->get_orthographicSize(),
                                                                     camera->get_aspect(), camera->get_nearClipPlane(),
                                                                     camera->get_farClipPlane(), width, height));
    else
        camera->set_projectionMatrix(GetPerspectiveProjectionMatrix(jitter, camera->get_fieldOfView(),
                                                                    camera->get_aspect(), camera->get_nearClipPlane(),
                                                                    camera->get_farClipPlane(), width, height));
    // Blended surfaces have no history to resolve their jitter against.
    camera->set_useJitteredProjectionMatrixForTransparentRendering(false);
    // From pixels to fractions of the screen, only after the matrices have used the pixel values.
    // The stored jitter vector is therefore in this unit too.
    jitter.x /= static_cast<float>(width);
    jitter.y /= static_cast<float>(height);
    context->materialFactory->Get(Text(Names::kTaaShader))
        ->SetVector(Text(Names::kTaaJitter), Vector4{jitter.x, jitter.y, 0.0f, 0.0f});
    m_JitterVector = jitter;
}

void TaaComponent::Render(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination)
{
    Ref<QuarnEngine::Material> material = context->materialFactory->Get(Text(Names::kTaaShader));
    material->set_shaderKeywords(System::Array<System::String>::New(0));
    // The null test must precede the size tests, which read the texture.
    if (m_ResetHistory || !m_HistoryTexture || m_HistoryTexture->get_width() != source->get_width() ||
        m_HistoryTexture->get_height() != source->get_height())
    {
        if (m_HistoryTexture)
            QuarnEngine::RenderTexture::ReleaseTemporary(m_HistoryTexture);
        m_HistoryTexture = QuarnEngine::RenderTexture::GetTemporary(source->get_width(), source->get_height(), 0,
                                                                   source->get_graphicsFormat());
        m_HistoryTexture->set_name(Text(kHistoryName));
        // A pooled texture can hold old contents, so it is filled from the source before the
        // resolve samples it; the first blend then mixes the frame with itself.
        QuarnEngine::Graphics::Blit(source, m_HistoryTexture, material, kHistoryCopyPass);
    }
    const AntialiasingModel::TaaSettings settings = Model()->get_settings().taaSettings;
    // 6000 scales the motion's length in texture units into the blend between the two weights.
    material->SetVector(Text(Names::kTaaSharpenParameters), Vector4{settings.sharpen, 0.0f, 0.0f, 0.0f});
    material->SetVector(Text(Names::kTaaFinalBlendParameters),
                        Vector4{settings.stationaryBlending, settings.motionBlending, 6000.0f, 0.0f});
    material->SetTexture(Text(Names::kMainTex), source);
    material->SetTexture(Text(Names::kTaaHistoryTex), m_HistoryTexture);
    // A second texture is needed because the pass samples the old history while writing the new
    // one.
    Ref<QuarnEngine::RenderTexture> history = QuarnEngine::RenderTexture::GetTemporary(
        source->get_width(), source->get_height(), 0, source->get_graphicsFormat());
    history->set_name(Text(kHistoryName));
    Ref<System::Array<QuarnEngine::RenderBuffer>> targets = System::Array<QuarnEngine::RenderBuffer>::New(2);
    (*targets)[0] = destination->get_colorBuffer();
    (*targets)[1] = history->get_colorBuffer();
    // The blit below is given no target and draws into whatever is bound, so the binding comes
    // first. The destination must not be null, as its colour buffer is read above.
    QuarnEngine::Graphics::SetRenderTarget(targets, source->get_depthBuffer());
    GraphicsUtils::Blit(material, context->camera->get_orthographic() ? kResolveOrthographicPass : kResolvePerspectivePass);
    // The old history goes back to the pool only after the draw that samples it.
    QuarnEngine::RenderTexture::ReleaseTemporary(m_HistoryTexture);
    m_HistoryTexture = history;
    m_ResetHistory = false;
}
} // namespace PostProcessing
