#pragma once
// CameraProjectionController: turns screen points into rays of its camera. The point divided by the
// camera's pixel size is the viewport point, and the ray through it is the camera's screen ray of the
// point. Only the ray is here so far. Main thread only.
#include "ScriptAPI/Camera.h"
#include "ScriptAPI/MonoBehaviour.h"
#include "ScriptAPI/Ray.h"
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

    Ref<QuarnEngine::Camera> targetCamera;
};
} // namespace OstrevanAudio
