#pragma once
// QuarnEngine.CameraRaycastHelper: the ray a camera casts for the mouse dispatch, into the 3D and the
// 2D physics scenes. The engine masks the layers itself (the camera's culling mask AND its event mask,
// without layer 2); the layer mask is passed on as given. A null or destroyed camera raises
// NullReferenceException. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Ray.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class CameraRaycastHelper : public System::Object
{
    SCRIPT_CLASS(CameraRaycastHelper, System::Object)

public:
    // The game object of the nearest 3D collider hit within the distance (its body's when it has
    // one), or null: also without the 3D physics module, below the least distance or for a direction
    // too short to normalise.
    static ScriptRuntime::Ref<GameObject> RaycastTry(ScriptRuntime::Ref<Camera> cam, Ray ray, float distance,
                                                     int32_t layerMask);
    // The same against the 2D physics scene of the camera's scene.
    static ScriptRuntime::Ref<GameObject> RaycastTry2D(ScriptRuntime::Ref<Camera> cam, Ray ray, float distance,
                                                       int32_t layerMask);
};
} // namespace QuarnEngine
