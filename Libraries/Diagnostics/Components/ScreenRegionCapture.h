#pragma once
// ScreenRegionCapture: grabs the part of the rendered screen inside four margins (fractions of the
// screen) into a new texture at the end of a frame, and can show it at once as a UI image's sprite. An
// object meant only for the capture is switched on while it is taken, another one on after it; the
// region's outline can be drawn in the GUI pass. Sharing has no back end here. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/Image.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
class ScreenRegionCapture final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ScreenRegionCapture, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kEmptyRegionError =
        "The capture region is empty: the margins leave no pixels";
    SCRIPT_HIDDEN static constexpr const char* kShareSubject = "A capture";
    SCRIPT_HIDDEN static constexpr const char* kShareMessage = "Taken in the game";
    SCRIPT_HIDDEN static constexpr float kPixelsPerUnit = 100.0f;

    void Ctor();
    void Start();
    void Capture();
    void CaptureAndShare();
    // Sharing has no back end on this platform.
    void Share() {}
    void OnGUI();

    // The region in screen pixels (origin bottom left) on a screen of that size.
    static QuarnEngine::RectInt Region(int32_t width, int32_t height, float left, float right, float top, float bottom);
    ScriptRuntime::Ref<System::Collections::IEnumerator> CaptureRoutine();

    ScriptRuntime::Ref<QuarnEngine::Texture2D> texture;
    bool share = false;
    ScriptRuntime::Ref<System::String> shareUrl;
    ScriptRuntime::Ref<System::String> shareSubject;
    ScriptRuntime::Ref<System::String> shareMessage;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::UI::Image> targetImage;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::GameObject> showAfter;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::GameObject> captureOnly;
    SCRIPT_ATTR(SerializeField) bool drawFrame = false;
    float marginTop = 0.1f;
    float marginBottom = 0.1f;
    float marginLeft = 0.1f;
    float marginRight = 0.1f;

private:
    void TakeRegion();
};
} // namespace OstrevanDiagnostics
