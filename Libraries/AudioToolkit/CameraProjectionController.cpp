#include "Libraries/AudioToolkit/CameraProjectionController.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cmath>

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

QuarnEngine::Matrix4x4 CameraProjectionController::FlatProjection(QuarnEngine::Camera& camera)
{
    const float cameraZ = camera.get_transform()->get_position().z;
    const float focusZ = focusTarget ? focusTarget->get_position().z : 0.0f;
    const float halfHeight = std::fabs(focusZ - cameraZ) * std::tan(camera.get_fieldOfView() * 0.5f * 0.017453292f);
    const float halfWidth = halfHeight * camera.get_aspect();
    return QuarnEngine::Matrix4x4::Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, camera.get_nearClipPlane(),
                                         camera.get_farClipPlane());
}

void CameraProjectionController::Apply()
{
    Ref<QuarnEngine::Camera> camera = TargetCamera();
    HasCameraChanged(); // what this projection is built from
    camera->ResetProjectionMatrix();
    if (scale.x == 1.0f && scale.y == 1.0f && lensShiftY == 0.0f && screenOffsetY == 0.0f && orthographicBlend == 0.0f)
        return;
    QuarnEngine::Matrix4x4 projection = camera->get_projectionMatrix();
    if (orthographicBlend != 0.0f && !camera->get_orthographic())
    {
        const QuarnEngine::Matrix4x4 flat = FlatProjection(*camera);
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t column = 0; column < 4; ++column)
                projection.set_Item(row, column, QuarnEngine::Mathf::LerpUnclamped(projection.get_Item(row, column),
                                                                                   flat.get_Item(row, column), orthographicBlend));
    }
    projection.set_Item(1, 2, projection.get_Item(1, 2) + lensShiftY);
    // Clip y plus offset times w moves every point by the offset after the divide.
    for (int32_t column = 0; column < 4; ++column)
        projection.set_Item(1, column, projection.get_Item(1, column) + screenOffsetY * projection.get_Item(3, column));
    // Scaling the clip-space x and y rows scales the picture about the view centre.
    for (int32_t column = 0; column < 4; ++column)
    {
        projection.set_Item(0, column, projection.get_Item(0, column) * scale.x);
        projection.set_Item(1, column, projection.get_Item(1, column) * scale.y);
    }
    camera->set_projectionMatrix(projection);
}
} // namespace OstrevanAudio
