/*
 * Moves and zooms the game camera and keeps its position inside clampArea. SetArea stores the
 * grown area, each variant's UpdateClampArea turns it into the rectangle the position may take,
 * and the clamp methods apply that to a point, a delta or the current position. Pan and Zoom
 * themselves do not clamp; Update corrects the position on the next frame while clampEnabled is
 * set.
 */
#include "Game/Camera/CameraBoundsController.h"

#include "Game/Camera/CameraCursor.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;

void CameraBoundsController::SetArea(Rect r)
{
    Rect grown;
    // An r spanning x 0 to 100 with marginLeft 5 and marginRight 10 becomes x -5 with width 115,
    // ending at 110.
    grown.Ctor(r.get_xMin() - marginLeft, r.get_yMin() - marginBottom, r.get_width() + marginLeft + marginRight,
               r.get_height() + marginBottom + marginTop);
    if (grown.get_x() == area.get_x() && grown.get_y() == area.get_y() && grown.get_width() == area.get_width() &&
        grown.get_height() == area.get_height())
        return;
    area = grown;
    UpdateClampArea();
}

void CameraBoundsController::Pan(Vector2 delta)
{
    const Vector2 p = gameCamera->Position();
    gameCamera->SetPosition(p.x + delta.x, p.y + delta.y);
    CameraCursor::PulseForCameraMove();
}

Vector2 CameraBoundsController::PanClamped(Vector2 delta)
{
    const Vector2 applied = ClampDelta(delta);
    Pan(applied);
    return applied;
}

void CameraBoundsController::ZoomAt(float delta, Vector2 screenPoint)
{
    Ref<QuarnEngine::Camera> camera = gameCamera->targetCamera;
    const Vector2 centre{static_cast<float>(camera->get_pixelWidth()) * 0.5f, static_cast<float>(camera->get_pixelHeight()) * 0.5f};
    // Taken before the zoom changes; afterwards the same pixel shows another world point.
    const QuarnEngine::Vector3 held = gameCamera->ScreenToWorld(screenPoint);
    const Vector2 offset = screenPoint - centre;
    zoom->SetZoom(zoom->get_Zoom() + delta);
    const Vector2 shown = gameCamera->WorldToScreen(held);
    // Finds the pixel that must become the view centre. With the centre at x 960 and the pointer
    // at 1160, the offset is 200; if the held point now shows at 1360, pixel 1160 becomes the
    // centre.
    const QuarnEngine::Vector3 n = gameCamera->ScreenToWorld(shown - offset);
    const Vector2 clamped = ClampPosition(Vector2{n.x, n.y});
    gameCamera->SetPosition(clamped.x, clamped.y);
    CameraCursor::PulseForCameraMove();
}

void CameraBoundsController::Zoom(float delta)
{
    zoom->SetZoom(zoom->get_Zoom() + delta);
    CameraCursor::PulseForCameraMove();
}

Vector2 CameraBoundsController::ClampDelta(Vector2 delta)
{
    if (!clampEnabled)
        return delta;
    const Vector2 p = gameCamera->Position();
    // From x 90 with a limit of 100, a delta of 25 becomes 10. A camera already outside gets a
    // delta leading back in, even for a zero input.
    return ClampPosition(p + delta) - p;
}

Vector2 CameraBoundsController::ClampPosition(Vector2 p)
{
    if (!clampEnabled)
        return p;
    return Vector2{QuarnEngine::Mathf::Clamp(p.x, clampArea.get_xMin(), clampArea.get_xMax()),
                   QuarnEngine::Mathf::Clamp(p.y, clampArea.get_yMin(), clampArea.get_yMax())};
}

void CameraBoundsController::ClampCurrentPosition()
{
    const Vector2 p = ClampPosition(gameCamera->Position());
    gameCamera->SetPosition(p.x, p.y);
}

void CameraBoundsController::UpdateCamera()
{
    UpdateClampArea();
    if (clampEnabled)
        ClampCurrentPosition();
    Ref<QuarnEngine::Transform> transform = gameCamera->get_transform();
    // Measured in the camera's own space, so the clamp comes first. An unrotated, unscaled camera
    // at z -60 gets near 10 and far 160 by default; at z -40 near would be -10 and is raised to
    // 0.01.
    gameCamera->set_FarClipPlane(transform->InverseTransformPoint(QuarnEngine::Vector3{0.0f, 0.0f, farPlaneZ}).z);
    const float near = transform->InverseTransformPoint(QuarnEngine::Vector3{0.0f, 0.0f, nearPlaneZ}).z;
    gameCamera->set_NearClipPlane(near < 0.01f ? 0.01f : near);
}

void CameraBoundsController::Update()
{
    // Nothing to keep in bounds before the camera is resolved.
    if (gameCamera && zoom)
        UpdateCamera();
}

Ref<System::Object> CameraBoundsController::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(WaitForStateBroadcaster(), ResolveComponent<Brenvik::GameCamera>(this, gameCamera),
                                     ResolveComponent<CameraViewController>(this, zoom));
}

Rect CameraBoundsController::CentredRect(Vector2 centre, Vector2 size)
{
    Rect r;
    r.Ctor(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f, size.x, size.y);
    return r;
}
} // namespace Brenvik
