/*
 * Converts between screen points, world points and a rectangle's local plane, and mirrors or
 * transposes rectangle layouts. The screen conversions build on one another: a screen point
 * becomes a ray, the ray is cut with the rectangle's plane, the world hit is taken into local
 * space, and the local point is tested against the rect. The flip methods edit a RectTransform in
 * place, optionally after its children. PointInRectangle and the pixel snapping do no geometry
 * here and pass their arguments to natives of the canvas module.
 */
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <cmath>

namespace QuarnEngine
{
namespace
{
// How far in front of the view plane an overlay ray starts.
constexpr float kOverlayRayBack = 100.0f;

// The canvas module's natives, by the types their binding rows will give them.
using PixelAdjustPointCall = void(const Vector2* point, ScriptingObjectPtr elementTransform, ScriptingObjectPtr canvas,
                                  Vector2* result);
using PixelAdjustRectCall = void(ScriptingObjectPtr rectTransform, ScriptingObjectPtr canvas, Rect* result);
// The text is the key by which the native is found, so it has to match the bound signature
// exactly. constinit makes these objects constant-initialized, so they do not depend on the order
// in which static constructors run.
constinit ScriptRuntime::InternalCall<PixelAdjustPointCall> s_PixelAdjustPoint(
    "QuarnEngine.RectTransformUtility::PixelAdjustPoint_Injected(QuarnEngine.Vector2&,QuarnEngine.Transform,QuarnEngine.Canvas,QuarnEngine.Vector2&)");
constinit ScriptRuntime::InternalCall<PixelAdjustRectCall> s_PixelAdjustRect(
    "QuarnEngine.RectTransformUtility::PixelAdjustRect_Injected(QuarnEngine.RectTransform,QuarnEngine.Canvas,QuarnEngine.Rect&)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_RectTransformUtility__PointInRectangle_Injected>
    s_PointInRectangle("QuarnEngine.RectTransformUtility::PointInRectangle_Injected(QuarnEngine.Vector2&,QuarnEngine.RectTransform,QuarnEngine.Camera)");

Vector2 Flipped(Vector2 value, int32_t axis)
{
    value.set_Item(axis, -value.get_Item(axis));
    return value;
}
} // namespace

Ray RectTransformUtility::ScreenPointToRay(ScriptRuntime::Ref<Camera> cam, Vector2 screenPoint)
{
    if (cam)
        return cam->ScreenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    Ray ray;
    // Starting behind the view plane lets rectangles at z = 0 or slightly nearer be hit. A
    // rectangle at z = -150 lies behind the start and is missed.
    ray.m_Origin = Vector3{screenPoint.x, screenPoint.y, -kOverlayRayBack};
    ray.m_Direction = Vector3::get_forward();
    return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(ScriptRuntime::Ref<RectTransform> rect, Vector2 screenPoint,
                                                              ScriptRuntime::Ref<Camera> cam, Vector3& worldPoint)
{
    // Cleared first, so both failure returns leave a defined zero point.
    worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    Ray ray = ScreenPointToRay(cam, screenPoint);
    Vector3 normal = rect->get_rotation() * Vector3::get_back();
    Vector3 origin = rect->get_position();
    float facing = Vector3::Dot(ray.m_Direction, normal);
    // The ray runs almost parallel to the plane, and dividing by this value would give a huge or
    // infinite distance.
    if (std::fabs(facing) < 1e-6f)
        return false;
    // Ray and plane intersection. For an overlay point (300, 200) and an unrotated rectangle at z
    // = 0, the ray starts at z = -100, facing is -1 and the dot product is -100, so distance is
    // 100 and the hit is (300, 200, 0). The sign of the normal cancels out, so a rectangle seen
    // from behind is hit as well.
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
    // The hit and get_rect are both in the rectangle's local space, so rotation and scale need no
    // further handling. A missed plane ends the test before the zeroed local point could be
    // mistaken for a hit.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local) && rect->get_rect().Contains(local);
}

bool RectTransformUtility::PointInRectangle(Vector2 screenPoint, ScriptRuntime::Ref<RectTransform> rect,
                                            ScriptRuntime::Ref<Camera> cam)
{
    // The cast relies on Vector2 and Vector2f having the same layout. A null camera is passed on
    // as null, which selects the overlay test.
    return s_PointInRectangle(reinterpret_cast<const Vector2f*>(&screenPoint), rect.Get(), cam.Get());
}

Vector2 RectTransformUtility::WorldToScreenPoint(ScriptRuntime::Ref<Camera> cam, Vector3 worldPoint)
{
    if (!cam)
        return Vector2{worldPoint.x, worldPoint.y};
    Vector3 screen = cam->WorldToScreenPoint(worldPoint);
    // The z value is dropped, so the result alone does not tell whether the point was in front of
    // the camera.
    return Vector2{screen.x, screen.y};
}
void RectTransformUtility::FlipLayoutOnAxis(ScriptRuntime::Ref<RectTransform> rect, int32_t axis, bool keepPositioning,
                                            bool recursive)
{
    if (!rect)
        return;
    // Children get keepPositioning = false whatever the caller chose, since that flag protects
    // just the top rectangle's place. A child that is not a RectTransform is skipped together with
    // everything below it.
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (ScriptRuntime::Ref<RectTransform> child = ScriptRuntime::As<RectTransform>(rect->GetChild(i)))
                FlipLayoutOnAxis(child, axis, false, true);

    Vector2 pivot = rect->get_pivot();
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(Flipped(rect->get_anchoredPosition(), axis));
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // Mirroring swaps the roles of the two anchors, so the old minimum is saved before it is
    // overwritten. Anchors 0.1 and 0.4 become 0.6 and 0.9, which keeps the minimum below the
    // maximum.
    const float min = anchorMin.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - anchorMax.get_Item(axis));
    anchorMax.set_Item(axis, 1.0f - min);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(ScriptRuntime::Ref<RectTransform> rect, bool keepPositioning, bool recursive)
{
    if (!rect)
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (ScriptRuntime::Ref<RectTransform> child = ScriptRuntime::As<RectTransform>(rect->GetChild(i)))
                FlipLayoutAxes(child, false, true);

    rect->set_pivot(GetTransposed(rect->get_pivot()));
    // The size is transposed even with keepPositioning: a size delta of (200, 50) becomes (50,
    // 200).
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, ScriptRuntime::Ref<Transform> elementTransform,
                                               ScriptRuntime::Ref<Canvas> canvas)
{
    Vector2 result{};
    s_PixelAdjustPoint(&point, elementTransform.Get(), canvas.Get(), &result);
    return result;
}

Rect RectTransformUtility::PixelAdjustRect(ScriptRuntime::Ref<RectTransform> rectTransform, ScriptRuntime::Ref<Canvas> canvas)
{
    Rect result{};
    s_PixelAdjustRect(rectTransform.Get(), canvas.Get(), &result);
    return result;
}
} // namespace QuarnEngine
