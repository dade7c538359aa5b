#pragma once
// EffectDemoPanel: a demonstration panel on the game camera's object. It shows the smoothed frame time
// and drives the camera render scaler there: its four quality modes, or a custom percentage applied
// with a fixed filter. Draws in the GUI pass. Main thread.
#include "Libraries/Plugins/Rendering/CameraRenderScaler.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace OstrevanPlugins
{
class EffectDemoPanel final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(EffectDemoPanel, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kFrameFormat = "{0:F1} ms\n{1:F0} fps";
    SCRIPT_HIDDEN static constexpr const char* kCustomCaption = "Custom scale";
    SCRIPT_HIDDEN static constexpr const char* kPresetsCaption = "Quality modes";
    SCRIPT_HIDDEN static constexpr const char* kPercentSuffix = " %";
    SCRIPT_HIDDEN static constexpr const char* kApplyCaption = "Apply";
    SCRIPT_HIDDEN static constexpr const char* kModeCaptions[4] = {"Native", "Low", "High", "Ultra"};
    SCRIPT_HIDDEN static constexpr float kMinPercent = 50.0f;
    SCRIPT_HIDDEN static constexpr float kMaxPercent = 200.0f;
    // The filter the custom scale is shown through: type, sharpness, sample distance.
    SCRIPT_HIDDEN static constexpr int32_t kCustomFilter = 2;
    SCRIPT_HIDDEN static constexpr float kCustomSharpness = 0.8f;
    SCRIPT_HIDDEN static constexpr float kCustomDistance = 0.7f;
    // The share of each frame's time that moves the shown frame time.
    SCRIPT_HIDDEN static constexpr float kSmoothing = 0.1f;

    void Start();
    void Update();
    void OnGUI();

    ScriptRuntime::Ref<CameraRenderScaler> effect;
    bool customMode = false;
    float percent = 100.0f;
    float smoothedFrameTime = 0.0f;

private:
    void CustomControls();
    void ModeButtons();
};
} // namespace OstrevanPlugins
