#pragma once
// Conversions between screen points and rect transforms. With a camera the screen point is the camera's
// ray; without one the canvas is a screen-space overlay: the point lies in the view plane and looks
// along +z. A rectangle is the plane through its position facing back along its rotation; a ray parallel
// to that plane, or pointing away from it, converts nothing. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UIModule/Canvas.h"

namespace QuarnEngine
{
class RectTransformUtility : public System::Object
{
    SCRIPT_CLASS(RectTransformUtility, System::Object)

public:
    // The screen point in the rectangle's local plane; false and (0, 0) when the ray misses the plane.
    static bool ScreenPointToLocalPointInRectangle(ScriptRuntime::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   ScriptRuntime::Ref<Camera> cam, Vector2& localPoint);
    static bool ScreenPointToWorldPointInRectangle(ScriptRuntime::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   ScriptRuntime::Ref<Camera> cam, Vector3& worldPoint);
    // Whether the screen point falls inside the rectangle (by the rectangle's own Contains test, whose
    // upper edges are outside: rectangles sharing an edge, or of no size, never both claim a point).
    static bool RectangleContainsScreenPoint(ScriptRuntime::Ref<RectTransform> rect, Vector2 screenPoint,
                                             ScriptRuntime::Ref<Camera> cam);
    // The canvas module's hit test: with a camera its ray meets the rectangle's triangles in the world;
    // without one the point lies inside the rectangle's screen quad or on its border. False without a
    // rectangle.
    static bool PointInRectangle(Vector2 screenPoint, ScriptRuntime::Ref<RectTransform> rect,
                                 ScriptRuntime::Ref<Camera> cam);
    // The camera's screen point; without a camera the world point's x and y.
    static Vector2 WorldToScreenPoint(ScriptRuntime::Ref<Camera> cam, Vector3 worldPoint);
    static Ray ScreenPointToRay(ScriptRuntime::Ref<Camera> cam, Vector2 screenPoint);

    // Mirrors the layout along one axis (0 x, 1 y; any other raises IndexOutOfRangeException): the
    // pivot, and unless keepPositioning the anchored position and the anchors too. Recursive flips the
    // rectangle-transform children first, always in full.
    static void FlipLayoutOnAxis(ScriptRuntime::Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive);
    // Swaps x and y of the pivot and the size delta, and unless keepPositioning of the anchored position
    // and the anchors; recursive as FlipLayoutOnAxis.
    static void FlipLayoutAxes(ScriptRuntime::Ref<RectTransform> rect, bool keepPositioning, bool recursive);
    static Vector2 GetTransposed(Vector2 input) { return Vector2{input.y, input.x}; }

    // The canvas module's pixel snapping (a build whose canvas module lacks its natives raises
    // MissingMethodException).
    static Vector2 PixelAdjustPoint(Vector2 point, ScriptRuntime::Ref<Transform> elementTransform,
                                    ScriptRuntime::Ref<Canvas> canvas);
    static Rect PixelAdjustRect(ScriptRuntime::Ref<RectTransform> rectTransform, ScriptRuntime::Ref<Canvas> canvas);
};
} // namespace QuarnEngine
