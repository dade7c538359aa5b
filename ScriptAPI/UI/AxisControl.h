#pragma once
// What the slider and the scroll bar share as controls laid along one axis of their rectangle: their
// four directions (left to right, right to left, bottom to top, top to bottom) name the axis and
// whether the value runs reversed; a change of direction may mirror the control's rectangles to match;
// and a move event along the control's own axis steps its value instead of navigating. Main thread.
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/Selectable.h"

#include <cstdint>

namespace QuarnEngine::UI::AxisControl
{
// 0 for x, 1 for y.
template <class Direction> int32_t AxisOf(Direction direction)
{
    return static_cast<int32_t>(direction) >= 2 ? 1 : 0;
}
template <class Direction> bool IsReversed(Direction direction)
{
    const int32_t value = static_cast<int32_t>(direction);
    return value == 1 || value == 3;
}

// Mirrors the rectangle (and its children, keeping their places) from the old direction's layout to
// the new one's.
void FlipLayout(const ScriptRuntime::Ref<RectTransform>& rect, int32_t oldAxis, bool oldReversed, int32_t newAxis,
                bool newReversed);

// Whether a move event in that direction lies along the axis: when it does, +1 or -1 for the way it
// moves the value, else 0. Left and down lower the value, right and up raise it, reversed the other way.
int32_t MoveSign(MoveDirection direction, int32_t axis, bool reversed);

// The neighbour the control's own query finds in that direction (none for None).
ScriptRuntime::Ref<Selectable> Neighbour(Selectable& control, MoveDirection direction);
// Automatic navigation keeps moves along the control's axis for the control itself: its query along
// that axis answers none.
inline bool KeepsMovesAlong(Selectable& control, int32_t controlAxis, int32_t queryAxis)
{
    return control.get_navigationMode() == Selectable::NavigationMode::Automatic && controlAxis == queryAxis;
}

// The point the pointer was pressed at (its press ray-cast's screen position).
Vector2 PressPosition(const ScriptRuntime::Ref<PointerEventData>& eventData);
// The press lies inside the rectangle and converts into its local plane (given in `local`).
bool PressInside(const ScriptRuntime::Ref<PointerEventData>& eventData, const ScriptRuntime::Ref<RectTransform>& rect,
                 Vector2& local);
// The drag position on the display of the press, converted into the rectangle's local plane with the
// press camera; false when it is on another display or does not convert.
bool DragPointIn(const ScriptRuntime::Ref<PointerEventData>& eventData, const ScriptRuntime::Ref<RectTransform>& rect,
                 Vector2& local);
// The rectangle transform of the transform's parent, or none.
ScriptRuntime::Ref<RectTransform> ParentRect(const ScriptRuntime::Ref<Transform>& transform);
} // namespace QuarnEngine::UI::AxisControl
