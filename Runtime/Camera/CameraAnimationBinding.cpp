/*
 * Gives animation a get and a set function for two camera values, keyed by property name. Create
 * passes the s_Binding slot and the MakeBinding factory to the installer, and Destroy passes the
 * same slot and kind to undo it. CreateBinding builds the name table, whose functions receive a
 * plain Object and turn it into a Camera first.
 */
#include "Runtime/Camera/CameraAnimationBinding.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Camera.h"

#include <cmath>

namespace CameraAnimationBindingCpp
{
using CameraAnimationBinding::Binding;

// 2 x 180 / pi: the vertical field of view in degrees from its half-angle in radians.
constexpr float kTwiceRadiansToDegrees = 114.59156f;

IAnimationBinding* s_Binding = nullptr;

Camera& AsCamera(Object& target)
{
    // Unchecked cast, which relies on the binding being installed for the Camera type.
    return static_cast<Camera&>(target);
}

float GetFieldOfView(Object& target)
{
    Camera& camera = AsCamera(target);
    if (!camera.GetUsePhysicalProperties())
        return camera.GetFieldOfView();
    // A sensor 24 high with a focal length of 50 gives atan(12 / 50) = 0.2355 radians, so about 27
    // degrees.
    return std::atan(camera.GetSensorSize().y * 0.5f / camera.GetFocalLength()) * kTwiceRadiansToDegrees;
}
void SetFieldOfView(Object& target, float value)
{
    Camera& camera = AsCamera(target);
    if (!camera.GetUsePhysicalProperties())
        camera.SetFieldOfView(value);
}
float GetFocalLength(Object& target)
{
    return AsCamera(target).GetFocalLength();
}
void SetFocalLength(Object& target, float value)
{
    AsCamera(target).SetFocalLength(value);
}

IAnimationBinding* MakeBinding()
{
    return CameraAnimationBinding::CreateBinding();
}
} // namespace CameraAnimationBindingCpp

namespace CameraAnimationBinding
{
using namespace CameraAnimationBindingCpp;

Binding* CreateBinding()
{
    Binding* binding = QUARN_NEW(Binding, kMemAnimation);
    binding->Register("field of view", &GetFieldOfView, &SetFieldOfView);
    binding->Register("m_FocalLength", &GetFocalLength, &SetFocalLength);
    return binding;
}

void Create()
{
    InstallClassBinding(s_Binding, &MakeBinding, Camera::GetTypeStatic(), kBindingKind);
}

void Destroy()
{
    UninstallClassBinding(s_Binding, kBindingKind);
}
} // namespace CameraAnimationBinding
