/*
 * Forwards ray casts to two engine functions, found by their full signature strings, one for the
 * 3D and one for the 2D physics scene. Both wrappers hand over the camera's raw pointer and the
 * ray's address, and cast the object that comes back to a GameObject.
 */
#include "ScriptAPI/InputLegacy/CameraRaycastHelper.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace CameraRaycastHelperNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

InternalCall<QuarnEngine_CameraRaycastHelper__RaycastTry_Injected> s_RaycastTry(
    "QuarnEngine.CameraRaycastHelper::RaycastTry_Injected(QuarnEngine.Camera,QuarnEngine.Ray&,System.Single,"
    "System.Int32)");
InternalCall<QuarnEngine_CameraRaycastHelper__RaycastTry2D_Injected> s_RaycastTry2D(
    "QuarnEngine.CameraRaycastHelper::RaycastTry2D_Injected(QuarnEngine.Camera,QuarnEngine.Ray&,System.Single,"
    "System.Int32)");

static_assert(sizeof(Ray) == 24, "the natives read the ray as origin and direction, three floats each");
} // namespace CameraRaycastHelperNatives

ScriptRuntime::Ref<GameObject> CameraRaycastHelper::RaycastTry(ScriptRuntime::Ref<Camera> cam, Ray ray,
                                                               float distance, int32_t layerMask)
{
    // The address is that of this call's own copy of the ray, valid until the call returns.
    // Reading it as a CameraRay depends on the layout whose size is asserted above.
    return ScriptRuntime::As<GameObject>(CameraRaycastHelperNatives::s_RaycastTry.Get()(
        cam.Get(), reinterpret_cast<const CameraRay*>(&ray), distance, layerMask));
}

ScriptRuntime::Ref<GameObject> CameraRaycastHelper::RaycastTry2D(ScriptRuntime::Ref<Camera> cam, Ray ray,
                                                                 float distance, int32_t layerMask)
{
    return ScriptRuntime::As<GameObject>(CameraRaycastHelperNatives::s_RaycastTry2D.Get()(
        cam.Get(), reinterpret_cast<const CameraRay*>(&ray), distance, layerMask));
}
} // namespace QuarnEngine
