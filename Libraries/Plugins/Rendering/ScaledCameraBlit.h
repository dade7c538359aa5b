#pragma once
// ScaledCameraBlit: the image step of the render scaler's hidden output camera. Each frame it draws the
// scaled camera's texture to the screen, through the selected filter material while a filter is on and
// the scale is not 1, else through the plain copy; while a capture is asked for it instead copies the
// capture-size image down to the requested size and writes it as a PNG file. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture2D.h"

#include <cstdint>

namespace OstrevanPlugins
{
class CameraRenderScaler;
class ScreenCaptureSettings;

class ScaledCameraBlit final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScaledCameraBlit, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kCaptureSeparator = "_";
    SCRIPT_HIDDEN static constexpr const char* kCaptureExtension = ".png";
    SCRIPT_HIDDEN static constexpr const char* kCaptureWriteError = "The capture could not be written to ";

    void Start();
    void OnRenderImage(ScriptRuntime::Ref<QuarnEngine::RenderTexture> source,
                       ScriptRuntime::Ref<QuarnEngine::RenderTexture> destination);
    // 0 selects material 3, 1 material 1, 2 material 2; another type keeps the selection.
    void SetFilterType(int32_t type);
    ScriptRuntime::Ref<QuarnEngine::Shader> get_Shader1();
    ScriptRuntime::Ref<QuarnEngine::Shader> get_Shader2();
    ScriptRuntime::Ref<QuarnEngine::Shader> get_Shader3();
    ScriptRuntime::Ref<QuarnEngine::Shader> get_Shader4();

    // The capture's file name: prefix, date, time and the height as a float text, the extension.
    static ScriptRuntime::Ref<System::String> CaptureFileName(ScriptRuntime::Ref<ScreenCaptureSettings> settings);
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> SelectedMaterial() const { return selected; }
    // The material this frame's image goes to the screen through: the selected filter while a filter is
    // on and the scale is not exactly 1, else the plain copy.
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> DrawMaterial() const;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> MaterialNumber(int32_t number) const;

    float renderScale = 1.0f;
    float sharpness = 0.0f;
    bool useShader = false;
    float sampleDistance = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::Camera> sourceCamera;
    ScriptRuntime::Ref<QuarnEngine::Camera> outputCamera;

private:
    ScriptRuntime::Ref<QuarnEngine::Shader> CachedShader(ScriptRuntime::Ref<QuarnEngine::Shader>& cache,
                                                         int32_t number);
    void WriteCapture();

    ScriptRuntime::Ref<QuarnEngine::Shader> shader1;
    ScriptRuntime::Ref<QuarnEngine::Shader> shader2;
    ScriptRuntime::Ref<QuarnEngine::Shader> shader3;
    ScriptRuntime::Ref<QuarnEngine::Shader> shader4;
    ScriptRuntime::Ref<QuarnEngine::Material> material1;
    ScriptRuntime::Ref<QuarnEngine::Material> material2;
    ScriptRuntime::Ref<QuarnEngine::Material> material3;
    ScriptRuntime::Ref<QuarnEngine::Material> material4;
    ScriptRuntime::Ref<QuarnEngine::Material> selected;
    ScriptRuntime::Ref<CameraRenderScaler> owner;
};
} // namespace OstrevanPlugins
