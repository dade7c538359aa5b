#pragma once
// CameraProjectionController: replaces its camera's projection by an edited copy of the camera's own one
// (lens shift, projective tilt, screen offset, shear, scale, depth skew, and a blend from perspective
// towards a parallel view that keeps the focus plane's size), and turns points between screen and world
// through the edited matrix. The copy is taken again only when the camera's pixel size, lens, clip planes
// or projection mode changed since they were last seen; between such changes Apply edits the same working
// matrix. The game zooms by writing `scale` and calling Apply; the conversions and each drawn frame of the
// camera on this object bring the projection up to date first (Refresh), so a resized screen reaches both
// at once. Disabled, the camera draws with its own projection. Main thread only.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

namespace CameraProjectionDetail
{
// Stores the value; whether it differed.
template <class T> bool See(T& seen, T value)
{
    const bool changed = value != seen;
    seen = value;
    return changed;
}
} // namespace CameraProjectionDetail

class CameraProjectionController final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraProjectionController, QuarnEngine::MonoBehaviour)

public:
    // Engine messages: the focus distance set when none is; the projection brought up to date before the
    // camera draws; the camera's own projection while disabled (rebuilt once enabled again).
    void Start();
    void OnPreCull();
    void OnDisable();

    // Rebuilds the working projection (from the camera's own one when the camera changed) and sets it
    // as the camera's projection.
    void Apply();
    // Apply when the camera changed since it was last seen; the conversions call it first.
    void Refresh();
    // Pixel coordinates over the camera's pixel size (z ignored) to a viewport ray.
    QuarnEngine::Ray ScreenPointToRay(QuarnEngine::Vector3 screenPoint);
    // The ray from the near plane towards the far plane through the viewport point.
    QuarnEngine::Ray ViewportPointToRay(float x, float y);
    // Viewport coordinates (0..1 across the view) of the world point; z is 0, not its depth.
    QuarnEngine::Vector3 WorldToViewportPoint(QuarnEngine::Vector3 worldPoint);
    // WorldToViewportPoint in pixels of the camera; z is 0.
    QuarnEngine::Vector3 WorldToScreenPoint(QuarnEngine::Vector3 worldPoint);
    // The screen pixel at which the world point is shown.
    QuarnEngine::Vector2 WorldToScreen(QuarnEngine::Vector3 worldPoint);
    // A negative focus distance becomes half the camera's clip range.
    void InitFocusDistance();
    // The camera's current projection as the working matrix, with its horizontal and vertical scale.
    void CaptureProjection();
    // The camera back on its own projection.
    void ResetProjection();
    // Compares the camera's pixel height, pixel width, field of view, orthographic size, near and far
    // clip planes and projection mode with those last seen, storing each that differs; whether any did.
    bool HasCameraChanged();

    // The values last seen: each setter stores its value and marks a change when it differs.
    void set_SeenPixelHeight(int32_t value) { m_Changed |= CameraProjectionDetail::See(m_Seen.pixelHeight, value); }
    void set_SeenPixelWidth(int32_t value) { m_Changed |= CameraProjectionDetail::See(m_Seen.pixelWidth, value); }
    void set_SeenFieldOfView(float value) { m_Changed |= CameraProjectionDetail::See(m_Seen.fieldOfView, value); }
    void set_SeenOrthographicSize(float value)
    {
        m_Changed |= CameraProjectionDetail::See(m_Seen.orthographicSize, value);
    }
    void set_SeenNearClipPlane(float value) { m_Changed |= CameraProjectionDetail::See(m_Seen.nearClipPlane, value); }
    void set_SeenFarClipPlane(float value) { m_Changed |= CameraProjectionDetail::See(m_Seen.farClipPlane, value); }
    void set_SeenOrthographic(bool value) { m_Changed |= CameraProjectionDetail::See(m_Seen.orthographic, value); }
    float get_SeenNearClipPlane() const { return m_Seen.nearClipPlane; }
    float get_SeenFarClipPlane() const { return m_Seen.farClipPlane; }

    // The camera this controls: the one on this object unless set; looked up again while it is gone.
    Ref<QuarnEngine::Camera> targetCamera;
    // Image shift in proportion to depth. Perspective: 2 x shift (x over the aspect unless
    // shiftIgnoresAspect); orthographic: shift over the orthographic size (x also over the aspect).
    QuarnEngine::Vector2 lensShift{0.0f, 0.0f};
    bool shiftIgnoresAspect = false;
    // Projective tilt: clip w gains tilt.x times x and tilt.y times y.
    QuarnEngine::Vector2 tilt{0.0f, 0.0f};
    // Clip x and y gain 2 x offset.
    QuarnEngine::Vector2 offset{0.0f, 0.0f};
    // Clip x gains 2 x shear.x times y, clip y 2 x shear.y times x.
    QuarnEngine::Vector2 shear{0.0f, 0.0f};
    // Multiplies the camera's own horizontal and vertical scale.
    QuarnEngine::Vector2 scale{1.0f, 1.0f};
    // Clip depth gains 2 x skew times x and y.
    QuarnEngine::Vector2 depthSkew{0.0f, 0.0f};
    // Perspective cameras: 0 their own projection, 1 a parallel one keeping the focus plane's size;
    // clamped to 0..1 by Apply.
    float orthographicBlend = 0.0f;
    // Distance of the focus plane in front of the camera, kept within the clip planes by Apply; negative
    // means not set.
    float focusDistance = -1.0f;
    // When set, the focus distance follows this object's depth at every Apply.
    Ref<QuarnEngine::Transform> focusTarget;

private:
    Ref<QuarnEngine::Camera> TargetCamera();
    // The camera when there is one, else null (the engine messages do nothing without it).
    SCRIPT_HIDDEN Ref<QuarnEngine::Camera> FindCamera();
    // The camera's own projection as the working matrix.
    SCRIPT_HIDDEN void Recapture(QuarnEngine::Camera& camera);
    // The settings written into the working matrix, which the camera then projects with.
    SCRIPT_HIDDEN void Compose(QuarnEngine::Camera& camera);
    SCRIPT_HIDDEN void ComposeBlend(QuarnEngine::Camera& camera);
    // Camera-to-world times the inverse of the working projection, kept until the next ray.
    SCRIPT_HIDDEN const QuarnEngine::Matrix4x4& Unprojection(QuarnEngine::Camera& camera);

    // The camera state last seen; all zero at first, so the first check always counts as a change.
    struct CameraState
    {
        int32_t pixelHeight = 0;
        int32_t pixelWidth = 0;
        float fieldOfView = 0.0f;
        float orthographicSize = 0.0f;
        float nearClipPlane = 0.0f;
        float farClipPlane = 0.0f;
        bool orthographic = false;
    };
    SCRIPT_HIDDEN CameraState m_Seen;
    SCRIPT_HIDDEN bool m_Changed = false;
    SCRIPT_HIDDEN QuarnEngine::Matrix4x4 m_Projection{};
    SCRIPT_HIDDEN float m_BaseScaleX = 0.0f;
    SCRIPT_HIDDEN float m_BaseScaleY = 0.0f;
    // Of the last blend: far minus near, and where the focus plane lies from the far plane (1 at near).
    SCRIPT_HIDDEN float m_DepthRange = 0.0f;
    SCRIPT_HIDDEN float m_FocusFactor = 0.0f;
    SCRIPT_HIDDEN QuarnEngine::Matrix4x4 m_Unprojection{};
};
} // namespace OstrevanAudio
