#pragma once
// Bloom: the pixels above a soft threshold, at half resolution, blurred down a pyramid whose depth
// follows the screen height and the radius (so the blur covers the same share of the screen at any
// resolution), combined back up and handed to the uber pass with its intensity and the lens dirt. The
// pyramid's targets come from the render-texture factory; all but the result go back within Prepare.
// Main thread.
#include "Packages/PostProcessing/PostProcessingComponents.h"

#include <array>

namespace PostProcessing
{
// The pyramid for a camera's pixel size and a radius: the prefiltered half-size target, the levels
// below it (each half of the one above, integer division) and the up-sampling's tap spacing.
struct BloomPyramid
{
    static constexpr int32_t kMaxLevels = 16;
    struct Size
    {
        int32_t width;
        int32_t height;
    };

    int32_t iterations = 1;
    float sampleScale = 0.5f;
    Size prefiltered{0, 0};
    std::array<Size, kMaxLevels> levels{};
};
BloomPyramid MakeBloomPyramid(int32_t pixelWidth, int32_t pixelHeight, float radius);

class BloomComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(BloomComponent, PostProcessingComponentRenderTexture)

public:
    // The bloom pass's prefilter, first and further down-samples and up-sample.
    SCRIPT_HIDDEN static constexpr int32_t kPrefilterPass = 0;
    SCRIPT_HIDDEN static constexpr int32_t kFirstDownsamplePass = 1;
    SCRIPT_HIDDEN static constexpr int32_t kDownsamplePass = 2;
    SCRIPT_HIDDEN static constexpr int32_t kUpsamplePass = 3;

    bool get_active() override;
    // The prefilter's threshold curve: (threshold - knee, 2 knee, 0.25 / knee, 0) with the knee
    // threshold * softKnee + 0.00001.
    SCRIPT_HIDDEN static QuarnEngine::Vector4 ThresholdCurve(float threshold, float softKnee);
    // The uber keyword: with lens dirt only when the dirt has a texture and an intensity above 0.
    SCRIPT_HIDDEN static const char* UberKeyword(const BloomModel::LensDirtSettings& lensDirt);
    using PostProcessingComponentRenderTexture::Prepare;
    // Draws the pyramid from the source and writes its result into the uber material.
    void Prepare(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::Material> uberMaterial,
                 Ref<QuarnEngine::Texture> autoExposure);

private:
    Ref<BloomModel> Model() { return ScriptRuntime::Cast<BloomModel>(model.Get()); }
    Ref<QuarnEngine::RenderTexture> Target(int32_t width, int32_t height,
                                           QuarnEngine::Experimental::Rendering::GraphicsFormat format);

    Ref<System::Array<QuarnEngine::RenderTexture>> m_BlurBuffer1;
    Ref<System::Array<QuarnEngine::RenderTexture>> m_BlurBuffer2;
};
} // namespace PostProcessing
