/*
 * Edits a working copy of the camera's projection matrix and sets the result back on the camera.
 * HasCameraChanged compares the camera with the state last seen; a difference makes Recapture take
 * a fresh copy, and Compose then overwrites the edited entries in it. Apply composes on every
 * call, Refresh just after a difference, so a setting written on its own waits for Apply or the
 * next camera change. The conversions run Refresh first and then go through the same working
 * matrix.
 */
#include "Libraries/AudioToolkit/CameraProjectionController.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace OstrevanAudio
{
using QuarnEngine::Camera;
using QuarnEngine::Matrix4x4;
using QuarnEngine::Vector3;

Ref<Camera> CameraProjectionController::FindCamera()
{
    // A destroyed camera tests false too.
    if (!targetCamera)
        targetCamera = get_gameObject()->GetComponent<Camera>();
    return targetCamera ? targetCamera : Ref<Camera>();
}

// For callers that cannot go on without a camera: throws a null reference where FindCamera would
// return null.
Ref<Camera> CameraProjectionController::TargetCamera()
{
    Ref<Camera> camera = FindCamera();
    if (!camera)
        ScriptRuntime::ThrowNullReference();
    return camera;
}

void CameraProjectionController::Start()
{
    if (FindCamera())
        InitFocusDistance();
}

void CameraProjectionController::OnPreCull()
{
    if (FindCamera())
        Refresh();
}

void CameraProjectionController::OnDisable()
{
    if (!FindCamera())
        return;
    ResetProjection();
    // Seen afresh once enabled: the next Refresh sets the working projection again.
    m_Seen = CameraState{};
}

// --- the camera state last seen ---
bool CameraProjectionController::HasCameraChanged()
{
    // Answering also stores the new state, so a second call straight after returns false. Whoever
    // gets true must recapture, or the change is lost.
    Ref<Camera> camera = TargetCamera();
    m_Changed = false;
    set_SeenPixelHeight(camera->get_pixelHeight());
    set_SeenPixelWidth(camera->get_pixelWidth());
    set_SeenFieldOfView(camera->get_fieldOfView());
    set_SeenOrthographicSize(camera->get_orthographicSize());
    set_SeenNearClipPlane(camera->get_nearClipPlane());
    set_SeenFarClipPlane(camera->get_farClipPlane());
    set_SeenOrthographic(camera->get_orthographic());
    return m_Changed;
}

// --- the projection ---
void CameraProjectionController::InitFocusDistance()
{
    Ref<Camera> camera = TargetCamera();
    // Near 1 and far 101 give 50, a distance from the camera, not the midpoint between the planes
    // (51).
    if (focusDistance < 0.0f)
        focusDistance = (camera->get_farClipPlane() - camera->get_nearClipPlane()) * 0.5f;
}

void CameraProjectionController::CaptureProjection()
{
    m_Projection = TargetCamera()->get_projectionMatrix();
    m_BaseScaleX = m_Projection.get_Item(0, 0);
    m_BaseScaleY = m_Projection.get_Item(1, 1);
}

void CameraProjectionController::ResetProjection()
{
    TargetCamera()->ResetProjectionMatrix();
}

void CameraProjectionController::Recapture(Camera& camera)
{
    // The reset must come first: the camera still carries the last composed matrix, and capturing
    // that would apply the settings twice (a scale of 2 would become 4).
    camera.ResetProjectionMatrix();
    CaptureProjection();
}

void CameraProjectionController::Apply()
{
    Ref<Camera> camera = TargetCamera();
    if (HasCameraChanged())
        Recapture(*camera);
    Compose(*camera);
}

void CameraProjectionController::Refresh()
{
    Ref<Camera> camera = TargetCamera();
    if (!HasCameraChanged())
        return;
    // Apply is not called here because its own HasCameraChanged would now return false and skip
    // the recapture.
    Recapture(*camera);
    Compose(*camera);
}

void CameraProjectionController::Compose(Camera& camera)
{
    Matrix4x4& p = m_Projection;
    if (m_Seen.orthographic)
    {
        // Shift 1, size 5 and aspect 2 give 0.1.
        p.set_Item(0, 2, lensShift.x / m_Seen.orthographicSize / camera.get_aspect());
        p.set_Item(1, 2, lensShift.y / m_Seen.orthographicSize);
    }
    else
    {
        p.set_Item(0, 2, shiftIgnoresAspect ? 2.0f * lensShift.x : 2.0f * lensShift.x / camera.get_aspect());
        // The perspective divide by -z cancels the depth, so without tilt or blend a shift of 0.25
        // moves the whole image by 0.5 in -1..1, a quarter of the view height.
        p.set_Item(1, 2, 2.0f * lensShift.y);
    }
    p.set_Item(0, 3, 2.0f * offset.x);
    p.set_Item(1, 3, 2.0f * offset.y);
    p.set_Item(0, 1, 2.0f * shear.x);
    p.set_Item(1, 0, 2.0f * shear.y);
    // Starts from the captured base, not from the present entry, so repeated Apply calls do not
    // compound the scale.
    p.set_Item(0, 0, m_BaseScaleX * scale.x);
    p.set_Item(1, 1, m_BaseScaleY * scale.y);
    p.set_Item(3, 0, tilt.x);
    p.set_Item(3, 1, tilt.y);
    p.set_Item(2, 0, 2.0f * depthSkew.x);
    p.set_Item(2, 1, 2.0f * depthSkew.y);
    // An orthographic camera keeps its own depth and w rows.
    if (!m_Seen.orthographic)
        ComposeBlend(camera);
    camera.set_projectionMatrix(p);
}

// Lerps w from the perspective's -z towards the focus distance, with the depth row chosen so that the
// near and far planes still reach normalised depth -1 and +1: at 1 every point at the focus plane keeps
// its size on screen and depth no longer shrinks anything.
void CameraProjectionController::ComposeBlend(Camera& camera)
{
    const float t = QuarnEngine::Mathf::Clamp(orthographicBlend, 0.0f, 1.0f);
    orthographicBlend = t;
    const float n = m_Seen.nearClipPlane;
    const float f = m_Seen.farClipPlane;
    const float d = focusTarget ? camera.WorldToViewportPoint(focusTarget->get_position()).z : focusDistance;
    // The clamped value is stored, so the last distance stays in use once focusTarget is cleared.
    // The planes must differ, as f - n divides below.
    focusDistance = QuarnEngine::Mathf::Clamp(d, n, f);
    Matrix4x4& p = m_Projection;
    // With the next entry, w = (1 - t) * depth + t * focusDistance. For t 0.5 and focus 10, depth
    // 10 keeps w at 10 while depth 20 gets 15 instead of 20.
    p.set_Item(3, 2, t - 1.0f);
    p.set_Item(3, 3, t * focusDistance);
    const float c = 1.0f - (focusDistance - n) / (f - n);
    p.set_Item(2, 2, -(f + n) / (f - n) - t + 2.0f * t * c);
    p.set_Item(2, 3, -(2.0f * f * n) / (f - n) - f * t + t * (f + n) * c);
    m_DepthRange = f - n;
    m_FocusFactor = c;
}

// --- conversions ---
const Matrix4x4& CameraProjectionController::Unprojection(Camera& camera)
{
    // Recomputed for each ray because the camera may have moved, which HasCameraChanged does not
    // watch. The returned reference is to a member that the next call overwrites.
    m_Unprojection = camera.get_cameraToWorldMatrix() * m_Projection.get_inverse();
    return m_Unprojection;
}

QuarnEngine::Ray CameraProjectionController::ViewportPointToRay(float x, float y)
{
    Refresh();
    const float nx = 2.0f * x - 1.0f;
    const float ny = 2.0f * y - 1.0f;
    const Matrix4x4& u = Unprojection(*TargetCamera());
    const Vector3 nearPoint = u.MultiplyPoint(Vector3{nx, ny, -1.0f});
    const Vector3 farPoint = u.MultiplyPoint(Vector3{nx, ny, 1.0f});
    QuarnEngine::Ray ray{};
    ray.Ctor(nearPoint, farPoint - nearPoint);
    return ray;
}

QuarnEngine::Ray CameraProjectionController::ScreenPointToRay(Vector3 screenPoint)
{
    Ref<Camera> camera = TargetCamera();
    // On an 800 x 600 camera, pixel (400, 150) becomes viewport (0.5, 0.25), which
    // ViewportPointToRay maps to (0, -0.5).
    return ViewportPointToRay(screenPoint.x / static_cast<float>(camera->get_pixelWidth()),
                              screenPoint.y / static_cast<float>(camera->get_pixelHeight()));
}

Vector3 CameraProjectionController::WorldToViewportPoint(Vector3 worldPoint)
{
    Refresh();
    Ref<Camera> camera = TargetCamera();
    // The inverse of the unprojection, taken from its factors rather than inverted back.
    const Vector3 q = (m_Projection * camera->get_worldToCameraMatrix()).MultiplyPoint(worldPoint);
    // Maps -1..1 to 0..1, so 0.5 becomes 0.75. With z fixed at 0, the result does not tell whether
    // the point lies behind the camera.
    return Vector3{(q.x + 1.0f) * 0.5f, (q.y + 1.0f) * 0.5f, 0.0f};
}

Vector3 CameraProjectionController::WorldToScreenPoint(Vector3 worldPoint)
{
    const Vector3 viewport = WorldToViewportPoint(worldPoint);
    Ref<Camera> camera = TargetCamera();
    return Vector3{viewport.x * static_cast<float>(camera->get_pixelWidth()),
                   viewport.y * static_cast<float>(camera->get_pixelHeight()), 0.0f};
}

QuarnEngine::Vector2 CameraProjectionController::WorldToScreen(Vector3 worldPoint)
{
    const Vector3 screen = WorldToScreenPoint(worldPoint);
    return QuarnEngine::Vector2{screen.x, screen.y};
}
} // namespace OstrevanAudio
