#pragma once
// ZoomScaler: keeps a marker readable at every zoom: its object's scale runs from zoomedInScale (camera
// close) to zoomedOutScale (camera far) times the base scale its transform had at Awake, by the camera
// view's zoom fraction weighted by the view's maximum half-height against referenceSize. It follows the
// camera view's changes from enabling to disabling and announces every update. Main thread.
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class CameraViewController;

class ZoomScaler final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ZoomScaler, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    void Awake();
    void OnEnable();
    void OnDisable();
    // Nothing without a camera view; else the scale, then ScaleChanged.
    void Apply();
    // The scale factor at a zoom fraction and a maximum half-height.
    float ScaleFactor(float zoomFraction, float maxSize);

    SCRIPT_EVENT(ScaleChanged, System::Action<>)
    Ref<CameraViewController> cameraController;
    // "Scale to use if zoomed in, camera is close."
    float zoomedInScale = 1.0f;
    // "Scale to use if zoomed out, camera is far away."
    float zoomedOutScale = 2.5f;
    // The camera size at which the zoom fraction counts fully.
    float referenceSize = 80.0f;
    QuarnEngine::Vector3 baseScale{1.0f, 1.0f, 1.0f};

private:
    Ref<Ostrevan::ChangeCallback> m_OnChange;
};
} // namespace Brenvik
