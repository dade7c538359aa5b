/*
 * Turns drags, held presses, move events and script calls into one stored value, and that value
 * into the handle's anchors inside its parent. Value changes go through Set, which stores the raw
 * input, redraws and notifies; readers get the stepped form through Stepped. UpdateVisuals and the
 * drag path both depend on m_ContainerRect, so UpdateCachedReferences has to run first whenever
 * the handle changes or the bar is enabled. Press, selection and navigation behaviour comes from
 * Selectable, whose handlers are called alongside the bar's own.
 */
#include "ScriptAPI/UI/Scrollbar.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/UI/AxisControl.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void Scrollbar::Ctor()
{
    m_OnValueChanged = ScriptRuntime::New<Events::QuarnEventOf<float>>();
}

int32_t Scrollbar::AxisIndex() const
{
    return AxisControl::AxisOf(m_Direction);
}

bool Scrollbar::Reversed() const
{
    return AxisControl::IsReversed(m_Direction);
}

void Scrollbar::set_handleRect(Ref<RectTransform> value)
{
    if (!SetIfChanged(m_HandleRect, value))
        return;
    // The track has to be found before the redraw, because UpdateVisuals does nothing without a
    // container.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Scrollbar::set_direction(Direction value)
{
    if (SetIfChanged(m_Direction, value))
        UpdateVisuals();
}

float Scrollbar::Stepped() const
{
    if (m_NumberOfSteps <= 1)
        return m_Value;
    // N steps span N - 1 intervals. With 5 steps a stored 0.3 becomes 0.3 * 4 = 1.2, rounds to 1
    // and reads as 0.25. One step or fewer returned above, so the divisor is at least 1.
    const float steps = static_cast<float>(m_NumberOfSteps - 1);
    return Mathf::Round(m_Value * steps) / steps;
}

float Scrollbar::get_value()
{
    return Stepped();
}

void Scrollbar::set_value(float value)
{
    Set(value, true);
}

void Scrollbar::SetValueWithoutNotify(float value)
{
    Set(value, false);
}

void Scrollbar::set_size(float value)
{
    if (SetIfChanged(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (!SetIfChanged(m_NumberOfSteps, value))
        return;
    Set(m_Value, true);
    // Needed even after Set, which returns early when the raw value already lies on the new grid.
    // Going from 5 steps to none with 0.3 stored, Set sees 0.3 equal to 0.3, yet the handle still
    // stands at 0.25 and must move.
    UpdateVisuals();
}

float Scrollbar::get_stepSize()
{
    return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f;
}

void Scrollbar::Set(float input, bool sendCallback)
{
    const float old = m_Value;
    m_Value = input;
    // The old stored value against the new stepped one: an off-grid input set twice reports twice.
    if (old == Stepped())
        return;
    UpdateVisuals();
    if (!sendCallback)
        return;
    UISystemProfilerApi::AddMarker(System::String::FromUtf8("Scrollbar.value"), Ref<QuarnEngine::Object>(this));
    if (m_OnValueChanged)
        m_OnValueChanged->Invoke(Stepped());
}

void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both are read before set_direction overwrites m_Direction, since FlipLayout needs the old
    // and the new orientation.
    const int32_t oldAxis = AxisIndex();
    const bool oldReversed = Reversed();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    AxisControl::FlipLayout(get_gameObject()->GetComponent<RectTransform>(), oldAxis, oldReversed, AxisIndex(), Reversed());
}

// A handle without a parent leaves the container null, which turns UpdateVisuals, OnBeginDrag and
// UpdateDrag into no-ops.
void Scrollbar::UpdateCachedReferences()
{
    if (m_HandleRect && m_HandleRect->get_transform()->get_parent())
        m_ContainerRect = AxisControl::ParentRect(m_HandleRect->get_transform());
    else
        m_ContainerRect.Reset();
}

void Scrollbar::UpdateVisuals()
{
    if (!m_ContainerRect || !m_HandleRect)
        return;
    const int32_t axis = AxisIndex();
    // The axis across the bar keeps anchors 0 to 1, so the handle spans the track's full
    // thickness.
    Vector2 anchorMin{0.0f, 0.0f};
    Vector2 anchorMax{1.0f, 1.0f};
    // The handle can travel only the part of the track it does not cover. Value 0.25 with size 0.2
    // gives 0.25 * 0.8 = 0.2, so the anchors run from 0.2 to 0.4, or from 0.6 to 0.8 when
    // reversed. The clamp keeps the handle on the track when paging has pushed the stored value
    // outside 0..1.
    const float movement = Mathf::Clamp01(get_value()) * (1.0f - m_Size);
    if (Reversed())
    {
        anchorMin.set_Item(axis, 1.0f - movement - m_Size);
        anchorMax.set_Item(axis, 1.0f - movement);
    }
    else
    {
        anchorMin.set_Item(axis, movement);
        anchorMax.set_Item(axis, movement + m_Size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

bool Scrollbar::MayDrag(const Ref<PointerEventData>& eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left;
}

void Scrollbar::UpdateDrag(const Ref<PointerEventData>& eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !m_ContainerRect || !m_HandleRect)
        return;
    Vector2 local{};
    if (!AxisControl::DragPointIn(eventData, m_ContainerRect, local))
        return;
    const Rect track = m_ContainerRect->get_rect();
    // Where the handle's centre should be, measured from the track's minimum corner; m_Offset
    // takes out the distance between the grab point and that centre.
    const Vector2 centre = local - m_Offset - track.get_position();
    // Size minus sizeDelta is the part of the handle that its anchors span. Half of it leads from
    // the centre to the low edge, the point that UpdateVisuals places.
    const Vector2 corner = centre - (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
    // The free travel in local units. On a track 200 wide with size 0.2 and a zero sizeDelta, the
    // handle is 40 and the travel 160; a centre at 60 gives a corner at 40 and so 0.25, or 0.75
    // from right to left.
    const float remaining = (AxisIndex() == 0 ? track.get_size().x : track.get_size().y) * (1.0f - m_Size);
    // A handle of size 1 fills the track: there is no travel to divide by, and the value stays as
    // it is.
    if (remaining <= 0.0f)
        return;
    float fraction = 0.0f;
    switch (m_Direction)
    {
    case Direction::LeftToRight: fraction = corner.x / remaining; break;
    case Direction::RightToLeft: fraction = 1.0f - corner.x / remaining; break;
    case Direction::BottomToTop: fraction = corner.y / remaining; break;
    case Direction::TopToBottom: fraction = 1.0f - corner.y / remaining; break;
    }
    Set(Mathf::Clamp01(fraction), true);
}

void Scrollbar::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Set before the coroutine starts, because ClickRepeat loops only while this flag holds;
    // OnPointerUp and OnBeginDrag end it by clearing the flag.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
}

void Scrollbar::OnPointerUp(Ref<PointerEventData> eventData)
{
    Selectable::OnPointerUp(eventData);
    isPointerDownAndNotDragging = false;
}

Ref<System::Collections::IEnumerator> Scrollbar::ClickRepeat(Ref<PointerEventData> eventData)
{
    while (isPointerDownAndNotDragging)
    {
        const Vector2 press = AxisControl::PressPosition(eventData);
        Vector2 local{};
        // Tested anew on each pass, since the previous set_value may have moved the handle under
        // the press.
        if (m_HandleRect &&
            !RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, press, eventData->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, press, eventData->get_pressEventCamera(), local))
        {
            // The sign of the local coordinate tells which side of the handle's pivot was pressed.
            // At value 0.5 and size 0.2, a press on the low side gives 0.3 and one on the high
            // side 0.7; a reversed bar swaps the two.
            const float change = local.get_Item(AxisIndex()) < 0.0f ? m_Size : -m_Size;
            set_value(Reversed() ? get_value() + change : get_value() - change);
        }
        co_yield ScriptRuntime::New<WaitForEndOfFrame>();
    }
    if (m_PointerDownRepeat)
        StopCoroutine(m_PointerDownRepeat);
    m_PointerDownRepeat.Reset();
}

void Scrollbar::OnBeginDrag(Ref<PointerEventData> eventData)
{
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !m_ContainerRect)
        return;
    // Stays zero when the press missed the handle, so the handle's centre then goes to the
    // pointer.
    m_Offset = Vector2{};
    Vector2 local{};
    if (m_HandleRect && AxisControl::PressInside(eventData, m_HandleRect, local))
        m_Offset = local - m_HandleRect->get_rect().get_center();
}

void Scrollbar::OnDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData) && m_ContainerRect)
        UpdateDrag(eventData);
}

void Scrollbar::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    eventData->set_useDragThreshold(false);
}

void Scrollbar::OnMove(Ref<AxisEventData> eventData)
{
    const MoveDirection direction = eventData->get_moveDir();
    const int32_t sign = AxisControl::MoveSign(direction, AxisIndex(), Reversed());
    // A neighbour in the move's direction takes precedence over stepping, and the base class then
    // does the navigation. The clamp stops at the ends: 0.95 plus a tenth gives 1.
    if (IsActive() && IsInteractable() && sign != 0 && !AxisControl::Neighbour(*this, direction))
        Set(Mathf::Clamp01(get_value() + static_cast<float>(sign) * get_stepSize()), true);
    else
        Selectable::OnMove(eventData);
}

Ref<Selectable> Scrollbar::FindSelectableOnLeft()
{
    // A null result makes Selectable::OnMove select nothing, which is how the bar keeps a move
    // along its own axis.
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 0) ? Ref<Selectable>() : Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Scrollbar::FindSelectableOnRight()
{
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 0) ? Ref<Selectable>() : Selectable::FindSelectableOnRight();
}

Ref<Selectable> Scrollbar::FindSelectableOnUp()
{
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 1) ? Ref<Selectable>() : Selectable::FindSelectableOnUp();
}

Ref<Selectable> Scrollbar::FindSelectableOnDown()
{
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 1) ? Ref<Selectable>() : Selectable::FindSelectableOnDown();
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Passes the stored value through Set without raising the event. Set skips the redraw for a
    // value already on the grid, hence the explicit UpdateVisuals after it.
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnDisable()
{
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive bar can skip this, as OnEnable redraws the handle.
    if (IsActive())
        UpdateVisuals();
}
} // namespace QuarnEngine::UI
