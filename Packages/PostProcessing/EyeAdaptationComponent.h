#pragma once
// Eye adaptation: every frame a compute kernel counts a half-size copy of the image into a 64-bin
// histogram of log luminance, and a pass turns the histogram into an exposure in a 1 x 1 float target:
// at once on the first frame after enabling or a reset, otherwise moving from the previous frame's
// exposure at the adaptation speeds (two targets, ping-ponged). The uber pass and bloom read the
// exposure; without compute shaders the effect is inactive and they read white. Main thread.
#include "Packages/PostProcessing/PostProcessingComponents.h"
#include "ScriptAPI/Core/ComputeBuffer.h"
#include "ScriptAPI/Core/ComputeShader.h"

#include <utility>

namespace PostProcessing
{
class EyeAdaptationComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(EyeAdaptationComponent, PostProcessingComponentRenderTexture)

public:
    SCRIPT_HIDDEN static constexpr int32_t kHistogramBins = 64;
    // The kernel's thread group covers a 16 x 16 tile of the copy.
    SCRIPT_HIDDEN static constexpr int32_t kGroupSize = 16;
    // The passes: progressive, fixed (both by the adaptation type's number) and the histogram picture.
    SCRIPT_HIDDEN static constexpr int32_t kHistogramPicturePass = 2;

    bool get_active() override;
    void OnEnable() override { m_FirstFrame = true; }
    void OnDisable() override;
    void ResetHistory() { m_FirstFrame = true; }
    // Counts the source and returns the exposure texture for the frame.
    Ref<QuarnEngine::Texture> Prepare(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::Material> uberMaterial);
    using PostProcessingComponentRenderTexture::Prepare;
    // The eye-adaptation view: the histogram picture, 8 pixels in from the viewport's top left.
    void OnGUI();

    // (1 / (logMax - logMin), -logMin / (logMax - logMin), the copy's width and height: half the
    // camera's, rounded down).
    SCRIPT_HIDDEN static QuarnEngine::Vector4 ScaleOffsetRes(int32_t logMin, int32_t logMax, int32_t width,
                                                             int32_t height);
    // The percents as used: high within 1.01 to 99, low within 1 to high - 0.01.
    SCRIPT_HIDDEN static std::pair<float, float> ClampedPercents(float lowPercent, float highPercent);
    // The thread groups covering a copy of that size.
    SCRIPT_HIDDEN static std::pair<int32_t, int32_t> ThreadGroups(int32_t width, int32_t height);

private:
    Ref<EyeAdaptationModel> Model() { return ScriptRuntime::Cast<EyeAdaptationModel>(model.Get()); }
    Ref<QuarnEngine::RenderTexture> MadeExposureTarget(Ref<QuarnEngine::RenderTexture> target);

    Ref<QuarnEngine::ComputeShader> m_EyeCompute;
    Ref<QuarnEngine::ComputeBuffer> m_HistogramBuffer;
    Ref<QuarnEngine::RenderTexture> m_AutoExposurePool0;
    Ref<QuarnEngine::RenderTexture> m_AutoExposurePool1;
    int32_t m_AutoExposurePingPong = 0;
    Ref<QuarnEngine::RenderTexture> m_CurrentAutoExposure;
    Ref<QuarnEngine::RenderTexture> m_DebugHistogram;
    bool m_FirstFrame = true;
    Ref<System::Array<uint32_t>> m_HistogramZeros;
};
} // namespace PostProcessing
