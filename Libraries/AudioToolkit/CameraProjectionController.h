#pragma once
// CameraProjectionController: scales its camera's projection and turns points between screen and world through the
// scaled projection. Apply rebuilds the projection from the camera's own (reset) one with `scale` on the clip-space x
// and y, so a zoom enlarges the picture about the view centre without moving the camera; a scale of (1, 1) leaves the
// camera's own projection in place, which follows the screen's aspect by itself. A scaled projection is a fixed matrix
// the camera no longer rebuilds, so the controller remembers the camera state it was built from (pixel size, lens, clip
// planes, projection mode) and rebuilds it when that changed before a conversion reads it (Refresh): a resized screen
// or moved clip plane reaches the conversions at once. The ray and the screen point read the camera's current matrices.
// The view values (all zero: the camera's own matrix) move the picture towards a flat view. Main thread only.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

class CameraProjectionController final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraProjectionController, QuarnEngine::MonoBehaviour)

public:
    // The ray through the screen point (z ignored); the camera on this object when none is set, and a
    // null-reference failure without one.
    QuarnEngine::Ray ScreenPointToRay(QuarnEngine::Vector3 screenPoint);
    // The screen pixel at which the world point is shown.
    QuarnEngine::Vector2 WorldToScreen(QuarnEngine::Vector3 worldPoint);
    // Rebuilds the camera's projection with the current scale.
    void Apply();
    // Apply when the camera changed since the projection was last built; the game camera's mappings
    // call it before reading the camera's matrices.
    void Refresh();
    // Whether the camera's pixel size, field of view, orthographic size, clip planes or projection mode
    // differ from those last seen; the new ones are remembered.
    bool HasCameraChanged();

    Ref<QuarnEngine::Camera> targetCamera;
    QuarnEngine::Vector2 scale{1.0f, 1.0f};
    // Slants the frustum vertically: clip y grows with depth.
    float lensShiftY = 0.0f;
    // Moves the whole picture vertically, in clip space.
    float screenOffsetY = 0.0f;
    // Blends towards an orthographic matrix showing the same half-height on the focus plane (the focus
    // target's depth, the plane z = 0 without one).
    float orthographicBlend = 0.0f;
    Ref<QuarnEngine::Transform> focusTarget;

private:
    Ref<QuarnEngine::Camera> TargetCamera();
    // The orthographic matrix showing the perspective's half-height at the focus plane.
    SCRIPT_HIDDEN QuarnEngine::Matrix4x4 FlatProjection(QuarnEngine::Camera& camera);

    // The camera state the projection was last built from; all zero at first, so the first check
    // always counts as a change.
    struct CameraState
    {
        int32_t pixelHeight = 0;
        int32_t pixelWidth = 0;
        float fieldOfView = 0.0f;
        float orthographicSize = 0.0f;
        float nearClipPlane = 0.0f;
        float farClipPlane = 0.0f;
        bool orthographic = false;

        bool operator==(const CameraState&) const = default;
    };
    SCRIPT_HIDDEN CameraState m_Seen;
};
} // namespace OstrevanAudio
