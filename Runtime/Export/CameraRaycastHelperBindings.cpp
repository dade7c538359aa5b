// The natives of the script class QuarnEngine.CameraRaycastHelper: the ray a camera casts for mouse
// events, into the 2D physics world of the camera's scene. The layers are the camera's culling mask
// AND its event mask without layer 2 (which never receives mouse events); the script's layer mask is
// not used. A null or destroyed camera raises NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <cmath>

namespace CameraScripting
{
constexpr float kMinimumDistance = 1.1920929e-7f;
constexpr float kMinimumDirectionLength = 1e-5f;
constexpr uint32_t kIgnoreRaycastLayerBit = 1u << 2;

// The game object of the first 2D collider the ray meets within the distance (its rigid body's
// when it has one); null below the least distance (a NaN one too), for a direction too short to
// normalise, or while the 2D physics module is not started.
GameObject* RaycastTry2D(Camera& camera, const CameraRay& ray, float distance)
{
    IPhysics2D* physics = GetPhysicsManager2DModule();
    GameObject* gameObject = camera.GetGameObjectPtr();
    if (!(distance >= kMinimumDistance) || physics == nullptr || gameObject == nullptr)
        return nullptr;
    const float length = std::sqrt(ray.direction.x * ray.direction.x + ray.direction.y * ray.direction.y +
                                   ray.direction.z * ray.direction.z);
    if (!(length > kMinimumDirectionLength))
        return nullptr;
    const Vector3f direction(ray.direction.x / length, ray.direction.y / length, ray.direction.z / length);
    const uint32_t mask = camera.GetCullingMask() & camera.GetEventMask() & ~kIgnoreRaycastLayerBit;
    const int32_t scene = physics->GetPhysicsSceneHandle(*gameObject);
    const int32_t collider =
        physics->GetRayIntersectionCollider(scene, ray.origin, direction, distance, static_cast<int32_t>(mask));
    return collider != 0 ? physics->GetColliderGameObject(collider) : nullptr;
}
} // namespace CameraScripting

namespace CameraRaycastHelperBindings
{
ScriptingObjectPtr RaycastTry2D_Injected(ScriptingObjectPtr cam, const CameraRay* ray, float distance, int32_t layerMask)
{
    Camera& camera = GetNativeOfScriptObject<Camera>(cam);
    return GetOrCreateScriptingWrapper(CameraScripting::RaycastTry2D(camera, *ray, distance));
}
} // namespace CameraRaycastHelperBindings
