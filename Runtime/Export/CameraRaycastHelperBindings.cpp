// The natives of the script class QuarnEngine.CameraRaycastHelper: the ray a camera casts for mouse
// events, into the 3D physics scene or the 2D physics world of the camera's scene. The layers are the camera's culling mask
// AND its event mask without layer 2 (which never receives mouse events); the script's layer mask is
// not used. A null or destroyed camera raises NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cmath>

namespace CameraScripting
{
constexpr float kMinimumDistance = 1.1920929e-7f;
constexpr float kMinimumDirectionLength = 1e-5f;
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

// The direction normalised, or false for one too short to normalise.
bool NormalisedDirection(const CameraRay& ray, Vector3f& direction)
{
    const float length = std::sqrt(ray.direction.x * ray.direction.x + ray.direction.y * ray.direction.y +
                                   ray.direction.z * ray.direction.z);
    if (!(length > kMinimumDirectionLength))
        return false;
    direction = Vector3f(ray.direction.x / length, ray.direction.y / length, ray.direction.z / length);
    return true;
}

int32_t MouseEventLayers(const Camera& camera)
{
    return static_cast<int32_t>(camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit);
}

// The game object of the nearest 3D collider the ray meets within the distance (its rigid body's when
// it has one), triggers as the project's setting says; null below the least distance, for a direction
// too short to normalise, or while the 3D physics module is not started.
GameObject* RaycastTry(Camera& camera, const CameraRay& ray, float distance)
{
    IRaycast* raycast = GetPhysXRaycast();
    IPhysics* physics = GetPhysicsModule();
    GameObject* gameObject = camera.GetGameObjectPtr();
    Vector3f direction;
    if (!(distance >= kMinimumDistance) || raycast == nullptr || physics == nullptr || gameObject == nullptr ||
        !NormalisedDirection(ray, direction))
        return nullptr;
    constexpr int32_t kProjectTriggerSetting = 0;
    RaycastHit hit{};
    if (!raycast->Raycast(physics->GetPhysicsSceneHandle(*gameObject), ray.origin, direction,
                          MouseEventLayers(camera), kProjectTriggerSetting, hit, distance))
        return nullptr;
    return raycast->GetHitGameObject(hit);
}

// The game object of the first 2D collider the ray meets within the distance (its rigid body's
// when it has one); null below the least distance (a NaN one too), for a direction too short to
// normalise, or while the 2D physics module is not started.
GameObject* RaycastTry2D(Camera& camera, const CameraRay& ray, float distance)
{
    IPhysics2D* physics = GetPhysicsManager2DModule();
    GameObject* gameObject = camera.GetGameObjectPtr();
    Vector3f direction;
    if (!(distance >= kMinimumDistance) || physics == nullptr || gameObject == nullptr ||
        !NormalisedDirection(ray, direction))
        return nullptr;
    const int32_t scene = physics->GetPhysicsSceneHandle(*gameObject);
    const int32_t collider =
        physics->GetRayIntersectionCollider(scene, ray.origin, direction, distance, MouseEventLayers(camera));
    return collider != 0 ? physics->GetColliderGameObject(collider) : nullptr;
}
} // namespace CameraScripting

namespace CameraRaycastHelperBindings
{
ScriptingObjectPtr RaycastTry_Injected(ScriptingObjectPtr cam, const CameraRay* ray, float distance, int32_t layerMask)
{
    Camera& camera = GetNativeOfScriptObject<Camera>(cam);
    return GetOrCreateScriptingWrapper(CameraScripting::RaycastTry(camera, *ray, distance));
}

ScriptingObjectPtr RaycastTry2D_Injected(ScriptingObjectPtr cam, const CameraRay* ray, float distance, int32_t layerMask)
{
    Camera& camera = GetNativeOfScriptObject<Camera>(cam);
    return GetOrCreateScriptingWrapper(CameraScripting::RaycastTry2D(camera, *ray, distance));
}
} // namespace CameraRaycastHelperBindings
