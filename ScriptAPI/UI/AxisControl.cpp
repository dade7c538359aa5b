/*
 * Holds the geometry shared by controls that run along one axis, where axis 0 is horizontal and 1
 * vertical. It flips layouts when the direction changes, turns move directions into signed steps
 * or neighbours, and converts press and drag positions into a rectangle's local space.
 */
#include "ScriptAPI/UI/AxisControl.h"

#include "ScriptAPI/UI/EventSystems/MultipleDisplayUtilities.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

namespace QuarnEngine::UI::AxisControl
{
void FlipLayout(const ScriptRuntime::Ref<RectTransform>& rect, int32_t oldAxis, bool oldReversed, int32_t newAxis,
                bool newReversed)
{
    // The axis swap comes first, so that the reversal is then applied along the new axis. Changing
    // both axis and reversal performs both flips; changing neither leaves the rectangle alone.
    if (oldAxis != newAxis)
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (oldReversed != newReversed)
        RectTransformUtility::FlipLayoutOnAxis(rect, newAxis, true, true);
}

// Gives 0 for a move across the control's axis, which includes every move when the direction is
// None. Left on axis 0 gives -1, or 1 when the control is reversed.
int32_t MoveSign(MoveDirection direction, int32_t axis, bool reversed)
{
    int32_t sign = 0;
    switch (direction)
    {
    case MoveDirection::Left: sign = axis == 0 ? -1 : 0; break;
    case MoveDirection::Right: sign = axis == 0 ? 1 : 0; break;
    case MoveDirection::Up: sign = axis == 1 ? 1 : 0; break;
    case MoveDirection::Down: sign = axis == 1 ? -1 : 0; break;
    case MoveDirection::None: break;
    }
    return reversed ? -sign : sign;
}

ScriptRuntime::Ref<Selectable> Neighbour(Selectable& control, MoveDirection direction)
{
    switch (direction)
    {
    case MoveDirection::Left: return control.FindSelectableOnLeft();
    case MoveDirection::Right: return control.FindSelectableOnRight();
    case MoveDirection::Up: return control.FindSelectableOnUp();
    case MoveDirection::Down: return control.FindSelectableOnDown();
    case MoveDirection::None: break;
    }
    return {};
}

Vector2 PressPosition(const ScriptRuntime::Ref<PointerEventData>& eventData)
{
    return eventData->get_pointerPressRaycast().screenPosition;
}

bool PressInside(const ScriptRuntime::Ref<PointerEventData>& eventData, const ScriptRuntime::Ref<RectTransform>& rect,
                 Vector2& local)
{
    const Vector2 press = PressPosition(eventData);
    // The containment test uses the enter camera and the conversion the press camera. A press
    // outside the rectangle stops before the conversion, so local is not written.
    return RectTransformUtility::RectangleContainsScreenPoint(rect, press, eventData->get_enterEventCamera()) &&
           RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, press, eventData->get_pressEventCamera(), local);
}

bool DragPointIn(const ScriptRuntime::Ref<PointerEventData>& eventData, const ScriptRuntime::Ref<RectTransform>& rect,
                 Vector2& local)
{
    Vector2 position = eventData->get_position();
    // The call may replace position with one relative to a display; when it fails, local stays
    // untouched.
    if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
        return false;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, position, eventData->get_pressEventCamera(), local);
}

ScriptRuntime::Ref<RectTransform> ParentRect(const ScriptRuntime::Ref<Transform>& transform)
{
    ScriptRuntime::Ref<Transform> parent = transform->get_parent();
    // A root transform has no parent, so the result is an empty reference that callers must check.
    if (!parent)
        return {};
    return parent->GetComponent<RectTransform>();
}
} // namespace QuarnEngine::UI::AxisControl
