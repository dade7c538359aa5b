#pragma once
// Depth of field: each pixel's circle of confusion from a thin-lens model of the camera and its depth,
// optionally steadied over frames with temporal anti-aliasing's jitter and a history of its own (from
// the engine's pool), then a half-resolution bokeh blur the uber pass mixes in by that circle; the
// focus-plane view shows the circle instead and stops the frame's later effects. Main thread.
#include "Packages/PostProcessing/PostProcessingComponents.h"
#include "ScriptAPI/Core/Vector2.h"

namespace PostProcessing
{
class DepthOfFieldComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(DepthOfFieldComponent, PostProcessingComponentRenderTexture)

public:
    // The film's height in metres.
    SCRIPT_HIDDEN static constexpr float kFilmHeight = 0.024f;
    // The largest circle of confusion, as a share of the screen height.
    SCRIPT_HIDDEN static constexpr float kMaxCoCCap = 0.05f;
    SCRIPT_HIDDEN static constexpr int32_t kCoCPass = 0;
    SCRIPT_HIDDEN static constexpr int32_t kTemporalCoCPass = 1;
    SCRIPT_HIDDEN static constexpr int32_t kPrefilterPass = 2;
    SCRIPT_HIDDEN static constexpr int32_t kFirstBokehPass = 3;
    SCRIPT_HIDDEN static constexpr int32_t kPostfilterPass = 7;

    bool get_active() override { return ModelActive(); }
    QuarnEngine::DepthTextureMode GetCameraFlags() override { return QuarnEngine::DepthTextureMode::Depth; }
    void OnDisable() override;
    using PostProcessingComponentRenderTexture::Prepare;
    void Prepare(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::Material> uberMaterial, bool antialiasCoC,
                 QuarnEngine::Vector2 taaJitter, float taaBlending);

    // The focal length in metres: the setting's millimetres, or the camera's vertical field of view (in
    // degrees) over the film height.
    SCRIPT_HIDDEN static float FocalLength(const DepthOfFieldModel::Settings& settings, float fieldOfView);
    // The largest circle of confusion for a screen height: the bokeh radius in pixels over the height,
    // at most 0.05.
    SCRIPT_HIDDEN static float MaxCoCRadius(DepthOfFieldModel::KernelSize kernelSize, float screenHeight);
    // The focus distance as used: never below the focal length.
    SCRIPT_HIDDEN static float FocusDistance(float focusDistance, float focalLength) { return focusDistance > focalLength ? focusDistance : focalLength; }
    SCRIPT_HIDDEN static float LensCoefficient(float focalLength, float distance, float aperture);

private:
    Ref<DepthOfFieldModel> Model() { return ScriptRuntime::Cast<DepthOfFieldModel>(model.Get()); }
    bool CheckHistory(int32_t width, int32_t height);

    Ref<QuarnEngine::RenderTexture> m_CoCHistory;
};
} // namespace PostProcessing
