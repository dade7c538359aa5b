// The natives of the script class QuarnEngine.RectTransformUtility: the hit test of a screen point
// against a rect transform's rectangle. With a live camera the point is the camera's screen ray against
// the rectangle's two triangles in the world; without one the canvas is an overlay and the point is
// tested in the screen plane against the rectangle's world corners (its border inside). The pixel
// snapping of a point and of a rectangle on pixel-perfect screen-space canvases; an object that is not an
// engine canvas counts as no canvas. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/UI/Canvas.h"
#include "Modules/UI/ScriptBindings/UIBindingObjects.h"
#include "Modules/UI/PixelAdjust.h"
#include "Modules/UI/UIGeometry.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace RectTransformUtilityBindingsCpp
{
// The native object when it is of the class (or derives from it), else null.
template <class T> T* NativeOfClass(ScriptingObjectPtr wrapper)
{
    Object* object = NativeOrNull<Object>(wrapper);
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}
} // namespace RectTransformUtilityBindingsCpp

namespace RectTransformUtilityBindings
{
using namespace RectTransformUtilityBindingsCpp;

bool PointInRectangle_Injected(const Vector2f* screenPoint, ScriptingObjectPtr rectTransform, ScriptingObjectPtr cam)
{
    RectTransform* rect = NativeOrNull<RectTransform>(rectTransform);
    if (rect == nullptr)
        return false;
    const Rectf r = rect->GetRect();
    Vector3f corners[4] = {Vector3f(r.x, r.y, 0.0f), Vector3f(r.x, r.y + r.height, 0.0f),
                           Vector3f(r.x + r.width, r.y + r.height, 0.0f), Vector3f(r.x + r.width, r.y, 0.0f)};
    for (Vector3f& corner : corners)
        corner = rect->TransformPoint(corner);

    if (Camera* camera = NativeOrNull<Camera>(cam))
    {
        const CameraRay ray = camera->ScreenPointToRay(*screenPoint);
        return Geometry::IntersectRayTriangle(Geometry::Ray{ray.origin, ray.direction}, corners[0], corners[1], corners[2]) ||
               Geometry::IntersectRayTriangle(Geometry::Ray{ray.origin, ray.direction}, corners[0], corners[2], corners[3]);
    }
    const Vector2f quad[4] = {Vector2f(corners[0].x, corners[0].y), Vector2f(corners[1].x, corners[1].y),
                              Vector2f(corners[2].x, corners[2].y), Vector2f(corners[3].x, corners[3].y)};
    return UIGeometry::SignedDistanceToQuad(quad, *screenPoint) == 0.0f;
}

void PixelAdjustPoint_Injected(const Vector2f* point, ScriptingObjectPtr elementTransform, ScriptingObjectPtr canvas,
                               Vector2f* ret)
{
    *ret = PixelAdjustPoint(*point, NativeOfClass<Transform>(elementTransform), NativeOfClass<Canvas>(canvas));
}

void PixelAdjustRect_Injected(ScriptingObjectPtr rectTransform, ScriptingObjectPtr canvas, Rectf* ret)
{
    *ret = PixelAdjustRect(NativeOfClass<RectTransform>(rectTransform), NativeOfClass<Canvas>(canvas));
}
} // namespace RectTransformUtilityBindings
