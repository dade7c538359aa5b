/*
 * Keeps the camera's x and y, pushes them to the transform and converts between screen pixels and
 * world points. SetPosition stores and applies at once, while the per-frame Apply writes the
 * stored position again and passes on the zoom scale. Both conversions refresh the projection
 * before reading the target camera's matrices, since a stale matrix would shift the result.
 * OnInitialize has to find the camera before the conversions and clip plane calls can be used.
 */
#include "Game/Camera/GameCamera.h"

#include "Game/Camera/PlaneMatrix.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
namespace GameCameraTexts
{
constexpr const char* kNonFinitePosition = "GameCamera: a non-finite camera position was refused";
} // namespace GameCameraTexts

float GameCamera::FieldOfView()
{
    return targetCamera->get_fieldOfView();
}

float GameCamera::Size()
{
    return zoom->get_VisibleHalfHeight();
}

QuarnEngine::Rect GameCamera::PixelRect()
{
    return targetCamera->get_pixelRect();
}

float GameCamera::get_FarClipPlane()
{
    return targetCamera->get_farClipPlane();
}

void GameCamera::set_FarClipPlane(float value)
{
    if (targetCamera->get_farClipPlane() != value)
        targetCamera->set_farClipPlane(value);
}

float GameCamera::get_NearClipPlane()
{
    return targetCamera->get_nearClipPlane();
}

void GameCamera::set_NearClipPlane(float value)
{
    if (targetCamera->get_nearClipPlane() != value)
        targetCamera->set_nearClipPlane(value);
}

void GameCamera::SetPosition(float x, float y)
{
    // Both coordinates are checked before either is stored, so one bad value cannot leave a
    // half-updated position.
    if (!std::isfinite(x) || !std::isfinite(y))
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8(GameCameraTexts::kNonFinitePosition), Ref<QuarnEngine::Object>(this));
        return;
    }
    position = QuarnEngine::Vector2{x, y};
    ApplyPosition();
}

// Apply runs this every frame, so an x or y written to the transform elsewhere lasts only until
// the next update.
void GameCamera::ApplyPosition()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    const QuarnEngine::Vector3 current = transform->get_position();
    transform->set_position(QuarnEngine::Vector3{position.x, position.y, current.z});
}

void GameCamera::Apply()
{
    ApplyPosition();
    // The position is applied even while the zoom or the projection controller is absent; only the
    // scale is left out.
    if (!zoom || !projectionAdjuster)
        return;
    // Halving the visible half-height doubles the scale: base 20 over visible 10 gives 2.
    const float scale = zoom->get_BaseHalfHeight() / zoom->get_VisibleHalfHeight();
    projectionAdjuster->scale = QuarnEngine::Vector2{scale, scale};
}

QuarnEngine::Vector3 GameCamera::ScreenToWorld(float x, float y)
{
    RefreshProjection();
    const PlaneMatrix projection(targetCamera->get_projectionMatrix());
    const QuarnEngine::Vector3 c = get_transform()->get_position();
    // The normalised depth of the plane z = 0: camera space looks along its own -z, so the point at
    // camera-space depth c.z is the plane for an untilted camera at z = c.z < 0.
    const PlaneVector q = projection.Times(PlaneVector{0.0, 0.0, c.z, 1.0});
    const double depth = q[2] / q[3];
    const PlaneMatrix inverse = projection.Times(PlaneMatrix(targetCamera->get_worldToCameraMatrix())).Inverse();
    // Pixels become the range -1 to 1 across the camera: x 480 of width 1920 gives -0.5.
    const double u = 2.0 * x / targetCamera->get_pixelWidth() - 1.0;
    const double v = 2.0 * y / targetCamera->get_pixelHeight() - 1.0;
    // The inverse yields homogeneous coordinates, which become a world point only after division
    // by the fourth one.
    const PlaneVector r = inverse.Times(PlaneVector{u, v, depth, 1.0});
    return QuarnEngine::Vector3{static_cast<float>(r[0] / r[3]), static_cast<float>(r[1] / r[3]), static_cast<float>(r[2] / r[3])};
}

QuarnEngine::Vector2 GameCamera::WorldToScreen(QuarnEngine::Vector3 point)
{
    RefreshProjection();
    const PlaneMatrix m = PlaneMatrix(targetCamera->get_projectionMatrix()).Times(PlaneMatrix(targetCamera->get_worldToCameraMatrix()));
    const PlaneVector h = m.Times(PlaneVector{point.x, point.y, point.z, 1.0});
    // Reverses the pixel step of ScreenToWorld: -0.5 across a width of 1920 gives 480.
    return QuarnEngine::Vector2{static_cast<float>((h[0] / h[3] + 1.0) * targetCamera->get_pixelWidth() * 0.5),
                                static_cast<float>((h[1] / h[3] + 1.0) * targetCamera->get_pixelHeight() * 0.5)};
}

void GameCamera::RefreshProjection()
{
    if (projectionAdjuster)
        projectionAdjuster->Refresh();
}

void GameCamera::FindOwnCamera()
{
    targetCamera = get_gameObject()->GetComponent<QuarnEngine::Camera>();
    projectionAdjuster = get_gameObject()->GetComponent<OstrevanAudio::CameraProjectionController>();
}

Ref<System::Object> GameCamera::OnInitialize()
{
    FindOwnCamera();
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(), ResolveComponent<CameraViewController>(this, zoom));
}
} // namespace Brenvik
