#pragma once
// CameraProjectionController: scales its camera's projection and turns points between screen and world
// through the scaled projection. Apply rebuilds the projection from the camera's own (reset) one with
// `scale` on the clip-space x and y, so a zoom enlarges the picture about the view centre without moving
// the camera; a scale of (1, 1) leaves the camera's own projection in place, which follows the screen's
// aspect by itself. The ray and the screen point read the camera's current matrices. Main thread only.
#include "ScriptAPI/Camera.h"
#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/Ray.h"
#include "ScriptAPI/Vector2.h"
#include "ScriptAPI/Vector3.h"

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

    Ref<QuarnEngine::Camera> targetCamera;
    QuarnEngine::Vector2 scale{1.0f, 1.0f};

private:
    Ref<QuarnEngine::Camera> TargetCamera();
};
} // namespace OstrevanAudio
