/*
 * Builds the bloom texture for one image and hands it to the uber material. MakeBloomPyramid turns
 * the camera size and radius into target sizes; Prepare then draws the prefiltered image, shrinks
 * it level by level and combines the levels back up. Temporary targets come from the context's
 * factory through Target, and each one Prepare takes is released there except the result, which
 * the uber pass still has to read.
 */
#include "Packages/PostProcessing/BloomComponent.h"

#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Vector4.h"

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

// Traced for 1920 x 1080 and radius 4: the prefiltered size is 960 x 540, log2(540) is about 9.08,
// and 9.08 + 4 - 8 gives 5.08. That makes 5 levels, from 480 x 270 down to 30 x 16, and a sample
// scale of about 0.58.
BloomPyramid MakeBloomPyramid(int32_t pixelWidth, int32_t pixelHeight, float radius)
{
    BloomPyramid pyramid;
    pyramid.prefiltered = {pixelWidth / 2, pixelHeight / 2};
    // Radius 8 down from the half height's own depth; the fraction left over widens the up-sampling.
    const float logh = std::log2(static_cast<float>(pyramid.prefiltered.height)) + radius - 8.0f;
    const int32_t loghInt = static_cast<int32_t>(logh);
    // At least one level is always made, which Prepare relies on, and kMaxLevels keeps the index
    // inside the levels array. A half height of 32 with radius 1 gives -2 and is raised to 1.
    pyramid.iterations = std::clamp(loghInt, 1, BloomPyramid::kMaxLevels);
    // Uses the unclamped whole part, so only the fraction counts: for a positive depth the scale
    // runs from 0.5 up to just under 1.5.
    pyramid.sampleScale = 0.5f + logh - static_cast<float>(loghInt);
    BloomPyramid::Size last = pyramid.prefiltered;
    for (int32_t level = 0; level < pyramid.iterations; ++level)
    {
        last = {last.width / 2, last.height / 2};
        pyramid.levels[static_cast<size_t>(level)] = last;
    }
    return pyramid;
}

Vector4 BloomComponent::ThresholdCurve(float threshold, float softKnee)
{
    // The knee never reaches 0, so the curve's 0.25 / knee stays finite.
    const float knee = threshold * softKnee + 0.00001f;
    // A threshold of 1 with a soft knee of 0.5 gives roughly (0.5, 1, 0.5, 0).
    return Vector4{threshold - knee, knee * 2.0f, 0.25f / knee, 0.0f};
}

const char* BloomComponent::UberKeyword(const BloomModel::LensDirtSettings& lensDirt)
{
    return lensDirt.intensity > 0.0f && lensDirt.texture ? Names::kBloomLensDirt : Names::kBloom;
}

bool BloomComponent::get_active()
{
    // The settings are read only once ModelActive has passed.
    return ModelActive() && Model()->get_settings().bloom.intensity > 0.0f;
}

Ref<QuarnEngine::RenderTexture> BloomComponent::Target(int32_t width, int32_t height, GraphicsFormat format)
{
    // Clamp makes samples beyond the border repeat the edge texels; wrapping would bleed light in
    // from the opposite side.
    return context->renderTextureFactory->Get(width, height, 0, format, false, QuarnEngine::FilterMode::Bilinear,
                                              QuarnEngine::TextureWrapMode::Clamp,
                                              Text(RenderTextureFactory::kTargetName));
}

void BloomComponent::Prepare(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::Material> uberMaterial,
                             Ref<QuarnEngine::Texture> autoExposure)
{
    // The arrays are made on the first call and kept. Their slots are set back to null at the end
    // of each Prepare, so no target carries over to the next.
    if (!m_BlurBuffer1)
    {
        m_BlurBuffer1 = System::Array<QuarnEngine::RenderTexture>::New(BloomPyramid::kMaxLevels);
        m_BlurBuffer2 = System::Array<QuarnEngine::RenderTexture>::New(BloomPyramid::kMaxLevels);
    }
    BloomModel::BloomSettings bloom = Model()->get_settings().bloom;
    const BloomModel::LensDirtSettings lensDirt = Model()->get_settings().lensDirt;
    Ref<QuarnEngine::Material> material = context->materialFactory->Get(Text(Names::kBloomShader));
    // The code below only ever enables the anti-flicker keyword, so a material that still had it
    // from an earlier call would ignore the setting being turned off.
    material->set_shaderKeywords(System::Array<System::String>::New(0));
    material->SetTexture(Text(Names::kAutoExposure), autoExposure);

    const BloomPyramid pyramid = MakeBloomPyramid(context->get_width(), context->get_height(), bloom.radius);
    // Mobile targets stay 8-bit: half float there costs bandwidth the effect does not need.
    const GraphicsFormat format = QuarnEngine::SystemInfo::GetGraphicsFormat(
        QuarnEngine::Application::get_isMobilePlatform() ? QuarnEngine::Experimental::Rendering::DefaultFormat::Color
                                                         : QuarnEngine::Experimental::Rendering::DefaultFormat::HDR);

    const float threshold = bloom.get_thresholdLinear();
    material->SetFloat(Text(Names::kThreshold), threshold);
    material->SetVector(Text(Names::kCurve), ThresholdCurve(threshold, bloom.softKnee));
    material->SetFloat(Text(Names::kPrefilterOffs), bloom.antiFlicker ? -0.5f : 0.0f);
    material->SetFloat(Text(Names::kSampleScale), pyramid.sampleScale);
    if (bloom.antiFlicker)
        material->EnableKeyword(Text(Names::kAntiFlicker));

    Ref<QuarnEngine::RenderTexture> prefiltered = Target(pyramid.prefiltered.width, pyramid.prefiltered.height, format);
    QuarnEngine::Graphics::Blit(source, prefiltered, material, kPrefilterPass);
    Ref<QuarnEngine::RenderTexture> last = prefiltered;
    for (int32_t level = 0; level < pyramid.iterations; ++level)
    {
        const BloomPyramid::Size size = pyramid.levels[static_cast<size_t>(level)];
        (*m_BlurBuffer1)[level] = Target(size.width, size.height, format);
        // Level 0 reads the prefiltered image and has its own pass; each later level reads the one
        // above it.
        QuarnEngine::Graphics::Blit(last, (*m_BlurBuffer1)[level], material,
                                    level == 0 ? kFirstDownsamplePass : kDownsamplePass);
        last = (*m_BlurBuffer1)[level];
    }
    // Starts at the second smallest level, because the smallest is already in last. With 5 levels
    // it runs 3, 2, 1, 0 and the result is m_BlurBuffer2[0]; with 1 level it doesn't run and the
    // result is m_BlurBuffer1[0].
    for (int32_t level = pyramid.iterations - 2; level >= 0; --level)
    {
        Ref<QuarnEngine::RenderTexture> base = (*m_BlurBuffer1)[level];
        // Must be set before the Blit: the pass takes two inputs, the smaller image as its source
        // and the same-size down level through this property.
        material->SetTexture(Text(Names::kBaseTex), base);
        (*m_BlurBuffer2)[level] = Target(base->get_width(), base->get_height(), format);
        QuarnEngine::Graphics::Blit(last, (*m_BlurBuffer2)[level], material, kUpsamplePass);
        last = (*m_BlurBuffer2)[level];
    }
    // The result stays out until the image pass's ReleaseAll (the single down level too, when there is
    // no up-sampling, so no later target of the pass is handed its surface); every other level goes
    // back now.
    for (int32_t i = 0; i < BloomPyramid::kMaxLevels; ++i)
    {
        // The null tests skip slots this call didn't fill: with 5 levels, m_BlurBuffer1 holds 0 to
        // 4 and m_BlurBuffer2 only 0 to 3.
        if ((*m_BlurBuffer1)[i] && (*m_BlurBuffer1)[i].Get() != last.Get())
            context->renderTextureFactory->Release((*m_BlurBuffer1)[i]);
        if ((*m_BlurBuffer2)[i] && (*m_BlurBuffer2)[i].Get() != last.Get())
            context->renderTextureFactory->Release((*m_BlurBuffer2)[i]);
        (*m_BlurBuffer1)[i] = nullptr;
        (*m_BlurBuffer2)[i] = nullptr;
    }
    // Needs no comparison with last: since at least one level is drawn, the prefiltered target is
    // never the result.
    context->renderTextureFactory->Release(prefiltered);

    uberMaterial->SetTexture(Text(Names::kBloomTex), last);
    uberMaterial->SetVector(Text(Names::kBloomSettings), Vector4{pyramid.sampleScale, bloom.intensity, 0.0f, 0.0f});
    const char* keyword = UberKeyword(lensDirt);
    // Compares addresses, not text, which works because UberKeyword returns one of these same
    // constants. A match also means the dirt texture is present.
    if (keyword == Names::kBloomLensDirt)
    {
        uberMaterial->SetTexture(Text(Names::kBloomDirtTex), lensDirt.texture);
        uberMaterial->SetFloat(Text(Names::kBloomDirtIntensity), lensDirt.intensity);
    }
    uberMaterial->EnableKeyword(Text(keyword));
}
} // namespace PostProcessing
