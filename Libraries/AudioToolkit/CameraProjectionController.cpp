#include "Libraries/AudioToolkit/CameraProjectionController.h"

#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace OstrevanAudio
{
Ref<QuarnEngine::Camera> CameraProjectionController::TargetCamera()
{
    if (!targetCamera)
        targetCamera = get_gameObject()->GetComponent<QuarnEngine::Camera>();
    if (!targetCamera)
        ScriptRuntime::ThrowNullReference();
    return targetCamera;
}

QuarnEngine::Ray CameraProjectionController::ScreenPointToRay(QuarnEngine::Vector3 screenPoint)
{
    Refresh();
    // The viewport point (screen point over the pixel size) maps back onto the same pixel, so the screen ray
    // of the point is the viewport ray.
    return TargetCamera()->ScreenPointToRay(QuarnEngine::Vector3{screenPoint.x, screenPoint.y, 0.0f});
}

QuarnEngine::Vector2 CameraProjectionController::WorldToScreen(QuarnEngine::Vector3 worldPoint)
{
    Refresh();
    QuarnEngine::Vector3 screen = TargetCamera()->WorldToScreenPoint(worldPoint);
    return QuarnEngine::Vector2{screen.x, screen.y};
}

bool CameraProjectionController::HasCameraChanged()
{
    Ref<QuarnEngine::Camera> camera = TargetCamera();
    CameraState now;
    now.pixelHeight = camera->get_pixelHeight();
    now.pixelWidth = camera->get_pixelWidth();
    now.fieldOfView = camera->get_fieldOfView();
    now.orthographicSize = camera->get_orthographicSize();
    now.nearClipPlane = camera->get_nearClipPlane();
    now.farClipPlane = camera->get_farClipPlane();
    now.orthographic = camera->get_orthographic();
    if (now == m_Seen)
        return false;
    m_Seen = now;
    return true;
}

void CameraProjectionController::Refresh()
{
    if (HasCameraChanged())
        Apply();
}

void CameraProjectionController::Apply()
{
    Ref<QuarnEngine::Camera> camera = TargetCamera();
    HasCameraChanged(); // what this projection is built from
    camera->ResetProjectionMatrix();
    if (scale.x == 1.0f && scale.y == 1.0f)
        return;
    // Scaling the clip-space x and y rows scales the picture about the view centre.
    QuarnEngine::Matrix4x4 projection = camera->get_projectionMatrix();
    for (int32_t column = 0; column < 4; ++column)
    {
        projection.set_Item(0, column, projection.get_Item(0, column) * scale.x);
        projection.set_Item(1, column, projection.get_Item(1, column) * scale.y);
    }
    camera->set_projectionMatrix(projection);
}
} // namespace OstrevanAudio
