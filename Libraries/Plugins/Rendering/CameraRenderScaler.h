#pragma once
// CameraRenderScaler: on the game camera's object, renders that camera into an off-screen texture of
// the screen size times the render scale (below 1 for speed, above 1 for supersampling); a hidden
// output camera made beside it (with ScaledCameraBlit) puts the texture on the screen each frame
// through the plain copy or a filter. Quality presets or explicit values choose scale and filter; a
// capture request renders one frame at a requested size times a factor and writes it as a PNG file.
// Main thread.
#include "Libraries/Plugins/Rendering/RenderScalePreset.h"
#include "Libraries/Plugins/Rendering/ScreenCaptureSettings.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include <cstdint>

namespace OstrevanPlugins
{
class ScaledCameraBlit;

class CameraRenderScaler final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraRenderScaler, QuarnEngine::MonoBehaviour)

public:
    enum class ScaleSource : int32_t
    {
        QualityMode = 0,
        Percent = 1,
        Value = 2,
    };
    enum class QualityMode : int32_t
    {
        Native = 0,
        Low = 1,
        High = 2,
        Ultra = 3,
    };

    SCRIPT_HIDDEN static constexpr const char* kOutputObjectName = "Scaled camera output";
    SCRIPT_HIDDEN static constexpr const char* kResizeError =
        "The scaled camera texture could not be resized; back to native resolution";
    SCRIPT_HIDDEN static constexpr const char* kResolutionSeparator = " x ";
    // The filter values SetFilter keeps to, narrower than the inspector's.
    SCRIPT_HIDDEN static constexpr float kMinSampleDistance = 0.5f;
    SCRIPT_HIDDEN static constexpr float kMaxSampleDistance = 1.5f;
    SCRIPT_HIDDEN static constexpr float kTypeSharpness = 0.85f;
    SCRIPT_HIDDEN static constexpr float kTypeSampleDistance = 0.9f;
    SCRIPT_HIDDEN static constexpr int32_t kDepthBits = 24;

    void Ctor();
    void OnEnable();
    // The per-frame step: after the game's updates, before the cameras render.
    void LateUpdate();
    void OnDisable();
    void OnPreRender();
    void OnPostRender();

    void SetQualityMode(int32_t mode);
    void SetScalePercent(int32_t percent);
    void SetScale(float scale);
    void SetScalePercentFiltered(int32_t percent, int32_t type, float sharpness, float distance);
    void SetScaleFiltered(float scale, int32_t type, float sharpness, float distance);
    void SetFilter(int32_t type, float sharpness, float distance);
    void SetFilterType(int32_t type);
    void RequestCapture(ScriptRuntime::Ref<System::String> folder, int32_t factor, int32_t width, int32_t height);
    void RequestFilteredCapture(ScriptRuntime::Ref<System::String> folder, int32_t factor, int32_t width,
                                int32_t height, float quality);
    ScriptRuntime::Ref<System::String> ResolutionText();
    // The ray of the mouse through the output camera, the one that matches the screen.
    QuarnEngine::Ray ScreenPointToRay();
    static void CopyCamera(ScriptRuntime::Ref<QuarnEngine::Camera> destination,
                           ScriptRuntime::Ref<QuarnEngine::Camera> source,
                           ScriptRuntime::Ref<QuarnEngine::RenderTexture> target);

    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Camera> OutputCamera() const { return outputCamera; }
    SCRIPT_HIDDEN ScriptRuntime::Ref<ScaledCameraBlit> Blit() const { return blit; }

    int32_t scaleSource = 0;
    float renderScale = 1.0f;
    ScriptRuntime::Ref<RenderScalePreset> presetHigh;
    ScriptRuntime::Ref<RenderScalePreset> presetUltra;
    ScriptRuntime::Ref<RenderScalePreset> presetLow;
    int32_t qualityMode = 0;
    bool useShader = false;
    int32_t filterType = 1;
    float sharpness = 0.8f;
    float sampleDistance = 1.0f;
    SCRIPT_ATTR(SerializeField) bool outputCullsAll = false;
    ScriptRuntime::Ref<ScreenCaptureSettings> capture;

private:
    void ResizeTarget(int32_t width, int32_t height);
    void ResizeToScreen(float scale);
    void ResizeForCapture(float factor);
    void SetFilterOff();

    ScriptRuntime::Ref<QuarnEngine::Camera> sourceCamera;
    ScriptRuntime::Ref<QuarnEngine::Camera> outputCamera;
    ScriptRuntime::Ref<QuarnEngine::GameObject> outputObject;
    ScriptRuntime::Ref<ScaledCameraBlit> blit;
    QuarnEngine::Rect savedViewport{0.0f, 0.0f, 1.0f, 1.0f};
};
} // namespace OstrevanPlugins
