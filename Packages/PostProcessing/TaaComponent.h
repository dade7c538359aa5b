#pragma once
// Temporal anti-aliasing: every pre-cull the camera's projection is jittered by the next sub-pixel
// offset of an eight-step Halton sequence (undone after rendering); the image pass blends the jittered
// frame with the accumulated history through the motion vectors and writes the new history in the same
// pass. The history comes from the engine's pool and is started afresh from the source on the first
// frame, after a reset and whenever the size changes. Main thread.
#include "Packages/PostProcessing/PostProcessingComponents.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Delegate.h"

namespace PostProcessing
{
using JitteredMatrixFunc = System::Func<QuarnEngine::Matrix4x4(QuarnEngine::Vector2)>;

class TaaComponent final : public PostProcessingComponentRenderTexture
{
    SCRIPT_CLASS(TaaComponent, PostProcessingComponentRenderTexture)

public:
    SCRIPT_HIDDEN static constexpr int32_t kSampleCount = 8;
    // The resolve passes (perspective, orthographic camera) and the copy into a fresh history.
    SCRIPT_HIDDEN static constexpr int32_t kResolvePerspectivePass = 0;
    SCRIPT_HIDDEN static constexpr int32_t kResolveOrthographicPass = 1;
    SCRIPT_HIDDEN static constexpr int32_t kHistoryCopyPass = 2;
    SCRIPT_HIDDEN static constexpr const char* kHistoryName = "TAA History";

    bool get_active() override;
    QuarnEngine::DepthTextureMode GetCameraFlags() override;
    void OnDisable() override;
    void ResetHistory() { m_ResetHistory = true; }
    // Jitters the camera's projection: through the function when one is given, else our own matrix.
    void SetProjectionMatrix(Ref<JitteredMatrixFunc> jitteredFunc);
    // Blends the source with the history into the destination and the new history.
    void Render(Ref<QuarnEngine::RenderTexture> source, Ref<QuarnEngine::RenderTexture> destination);
    QuarnEngine::Vector2 get_jitterVector() { return m_JitterVector; }
    void set_jitterVector(QuarnEngine::Vector2 value) { m_JitterVector = value; }
    // The history (null before the first image pass and after disabling).
    Ref<QuarnEngine::RenderTexture> get_history() { return m_HistoryTexture; }

    // The radical inverse of the index in the radix: its digits mirrored about the point.
    static float GetHaltonValue(int32_t index, int32_t radix);
    // The next offset of the sequence, in [0, 1) and not centred; the sample index moves on.
    QuarnEngine::Vector2 GenerateRandomOffset();
    // The projections jittered by an offset in pixels, for a camera of the pixel size.
    static QuarnEngine::Matrix4x4 GetPerspectiveProjectionMatrix(QuarnEngine::Vector2 offset, float fieldOfView,
                                                                 float aspect, float nearPlane, float farPlane,
                                                                 int32_t pixelWidth, int32_t pixelHeight);
    static QuarnEngine::Matrix4x4 GetOrthographicProjectionMatrix(QuarnEngine::Vector2 offset, float orthographicSize,
                                                                  float aspect, float nearPlane, float farPlane,
                                                                  int32_t pixelWidth, int32_t pixelHeight);

private:
    Ref<AntialiasingModel> Model() { return ScriptRuntime::Cast<AntialiasingModel>(model.Get()); }

    int32_t m_SampleIndex = 0;
    bool m_ResetHistory = true;
    Ref<QuarnEngine::RenderTexture> m_HistoryTexture;
    QuarnEngine::Vector2 m_JitterVector{0.0f, 0.0f};
};
} // namespace PostProcessing
