/*
 * Maps screen points onto a rectangle's plane by casting a ray and intersecting it with that
 * plane, and maps world points back to the screen. The tests build on one another: containment
 * asks for the local point, which asks for the world point, which asks for the ray. With a null
 * camera, screen x and y are taken as world x and y unchanged.
 */
#include "ScriptAPI/Core/UI/RectTransformUtility.h"

#include <cmath>

namespace QuarnEngine
{
namespace
{
// How far in front of the view plane an overlay ray starts.
constexpr float kOverlayRayBack = 100.0f;
}

Ray RectTransformUtility::ScreenPointToRay(ScriptRuntime::Ref<Camera> cam, Vector2 screenPoint)
{
    if (cam)
        return cam->ScreenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    // The ray starts 100 units back, so a plane facing it at z = 0 is hit at distance 100, and one
    // behind z = -100 is missed.
    Ray ray;
    ray.m_Origin = Vector3{screenPoint.x, screenPoint.y, -kOverlayRayBack};
    ray.m_Direction = Vector3::get_forward();
    return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(ScriptRuntime::Ref<RectTransform> rect, Vector2 screenPoint,
                                                              ScriptRuntime::Ref<Camera> cam, Vector3& worldPoint)
{
    // A false return leaves the output at zero, never at an earlier value.
    worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    Ray ray = ScreenPointToRay(cam, screenPoint);
    Vector3 normal = rect->get_rotation() * Vector3::get_back();
    Vector3 origin = rect->get_position();
    float facing = Vector3::Dot(ray.m_Direction, normal);
    // A ray almost parallel to the plane has no usable hit, and the division below would blow up.
    if (std::fabs(facing) < 1e-6f)
        return false;
    // The normal is in both dividend and divisor, so its sign cancels out: rectangles are hit from
    // either side. A negative distance means the plane lies behind the ray's start.
    float distance = Vector3::Dot(origin - ray.m_Origin, normal) / facing;
    if (distance < 0.0f)
        return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(ScriptRuntime::Ref<RectTransform> rect, Vector2 screenPoint,
                                                              ScriptRuntime::Ref<Camera> cam, Vector2& localPoint)
{
    localPoint = Vector2{0.0f, 0.0f};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world))
        return false;
    Vector3 local = rect->InverseTransformPoint(world);
    localPoint = Vector2{local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(ScriptRuntime::Ref<RectTransform> rect, Vector2 screenPoint,
                                                        ScriptRuntime::Ref<Camera> cam)
{
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local) && rect->get_rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(ScriptRuntime::Ref<Camera> cam, Vector3 worldPoint)
{
    if (!cam)
        return Vector2{worldPoint.x, worldPoint.y};
    Vector3 screen = cam->WorldToScreenPoint(worldPoint);
    return Vector2{screen.x, screen.y};
}
} // namespace QuarnEngine
