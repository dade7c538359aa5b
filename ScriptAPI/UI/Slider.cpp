/*
 * Turns presses, drags, moves and direct assignments into a number within a range and shows it by
 * moving the anchors of a fill and a handle inside their parents. Input goes through Set, which
 * clamps, stores, redraws and then notifies. Drawing and dragging work on the value's fraction of
 * the range and need the containers cached by UpdateCachedReferences, so that must run first.
 * Animation writes the stored value directly and is reconciled afterwards by comparing it with
 * what is on screen.
 */
#include "ScriptAPI/UI/Slider.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UI/AxisControl.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void Slider::Ctor()
{
    onValueChanged = ScriptRuntime::New<Events::QuarnEventOf<float>>();
}

int32_t Slider::AxisIndex() const
{
    return AxisControl::AxisOf(m_Direction);
}

bool Slider::Reversed() const
{
    return AxisControl::IsReversed(m_Direction);
}

void Slider::set_fillRect(Ref<RectTransform> value)
{
    if (!SetIfChanged(m_FillRect, value))
        return;
    // The cached container and image must match the new rect before UpdateVisuals uses them.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_handleRect(Ref<RectTransform> value)
{
    if (!SetIfChanged(m_HandleRect, value))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_direction(Direction value)
{
    if (SetIfChanged(m_Direction, value))
        UpdateVisuals();
}

void Slider::set_minValue(float value)
{
    if (!SetIfChanged(m_MinValue, value))
        return;
    // Set returns early when the value still fits, yet its fraction of the range has moved, so the
    // redraw below is needed. With value 5 in 0 to 10, raising the maximum to 20 keeps 5 but moves
    // the fraction from 0.5 to 0.25.
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::set_maxValue(float value)
{
    if (!SetIfChanged(m_MaxValue, value))
        return;
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool value)
{
    if (!SetIfChanged(m_WholeNumbers, value))
        return;
    Set(m_Value, true);
    UpdateVisuals();
}

float Slider::get_value()
{
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

void Slider::set_value(float value)
{
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value)
{
    Set(value, false);
}

float Slider::get_normalizedValue()
{
    // A range without width has no meaningful fraction; it shows as the start of the track.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

void Slider::set_normalizedValue(float value)
{
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

float Slider::get_stepSize()
{
    // A tenth of the range when fractions are allowed: 0.5 for a range of 0 to 5.
    return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f;
}

float Slider::ClampValue(float input)
{
    // The minimum is tested first, so a range whose minimum exceeds its maximum gives the maximum for
    // every value not below the minimum.
    const float clamped = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
    // Rounding follows clamping: in a whole-number range of 0 to 10, 12.3 gives 10 and 3.7 gives
    // 4.
    return m_WholeNumbers ? Mathf::Round(clamped) : clamped;
}

void Slider::Notify()
{
    // The marker is recorded even when there is no event to invoke.
    UISystemProfilerApi::AddMarker(System::String::FromUtf8("Slider.value"), Ref<QuarnEngine::Object>(this));
    if (onValueChanged)
        onValueChanged->Invoke(m_Value);
}

void Slider::Set(float input, bool sendCallback)
{
    const float newValue = ClampValue(input);
    // An unchanged value neither redraws nor notifies, so a listener that writes the same value
    // back does not loop.
    if (m_Value == newValue)
        return;
    // Stored and drawn before the callback, so listeners see the slider in its new state.
    m_Value = newValue;
    UpdateVisuals();
    if (sendCallback)
        Notify();
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Read before the direction changes, because FlipLayout needs both the old and the new
    // orientation.
    const int32_t oldAxis = AxisIndex();
    const bool oldReversed = Reversed();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    AxisControl::FlipLayout(get_gameObject()->GetComponent<RectTransform>(), oldAxis, oldReversed, AxisIndex(), Reversed());
}

void Slider::UpdateCachedReferences()
{
    Ref<RectTransform> own = get_gameObject()->GetComponent<RectTransform>();
    // The slider's own rect is refused and the reference cleared; otherwise drawing the value
    // would move the slider's own anchors.
    if (m_FillRect && m_FillRect != own)
    {
        m_FillTransform = m_FillRect->get_transform();
        m_FillImage = m_FillRect->GetComponent<Image>();
        // Anchors are fractions of the parent's rect, so the parent serves as the track.
        if (m_FillTransform->get_parent())
            m_FillContainerRect = AxisControl::ParentRect(m_FillTransform);
    }
    else
    {
        m_FillRect.Reset();
        m_FillContainerRect.Reset();
        m_FillImage.Reset();
    }
    if (m_HandleRect && m_HandleRect != own)
    {
        m_HandleTransform = m_HandleRect->get_transform();
        if (m_HandleTransform->get_parent())
            m_HandleContainerRect = AxisControl::ParentRect(m_HandleTransform);
    }
    else
    {
        m_HandleRect.Reset();
        m_HandleContainerRect.Reset();
    }
}

bool Slider::FillsByAmount()
{
    return m_FillImage && m_FillImage->get_type() == Image::Type::Filled;
}

void Slider::UpdateVisuals()
{
    const float n = get_normalizedValue();
    const int32_t axis = AxisIndex();
    if (m_FillContainerRect && m_FillRect)
    {
        Vector2 anchorMin{0.0f, 0.0f};
        Vector2 anchorMax{1.0f, 1.0f};
        // A filled image shows the value by its own cut and keeps covering the whole track.
        if (FillsByAmount())
            m_FillImage->set_fillAmount(n);
        else if (Reversed())
            anchorMin.set_Item(axis, 1.0f - n);
        else
            anchorMax.set_Item(axis, n);
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (m_HandleContainerRect && m_HandleRect)
    {
        Vector2 anchorMin{0.0f, 0.0f};
        Vector2 anchorMax{1.0f, 1.0f};
        // Both anchors get the same position on the axis, pinning the handle to a point while it
        // spans the track crosswise. A fraction of 0.25 puts it at 0.25, or at 0.75 when reversed.
        const float at = Reversed() ? 1.0f - n : n;
        anchorMin.set_Item(axis, at);
        anchorMax.set_Item(axis, at);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

bool Slider::MayDrag(const Ref<PointerEventData>& eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const Ref<PointerEventData>& eventData)
{
    // The handle's track is preferred, with the fill's as fallback. The size test below also
    // prevents a division by zero.
    const Ref<RectTransform> clickArea = m_HandleContainerRect ? m_HandleContainerRect : m_FillContainerRect;
    const int32_t axis = AxisIndex();
    if (!clickArea || clickArea->get_rect().get_size().get_Item(axis) <= 0.0f)
        return;
    Vector2 local{};
    if (!AxisControl::DragPointIn(eventData, clickArea, local))
        return;
    // Measures from the rect's lower corner. With a rect starting at -50 and 100 wide, a local
    // point of 25 becomes 75; a grab offset of 5 leaves 70, so the fraction is 0.7, or 0.3 when
    // reversed.
    local = local - clickArea->get_rect().get_position();
    const float fraction = Mathf::Clamp01((local - m_Offset).get_Item(axis) / clickArea->get_rect().get_size().get_Item(axis));
    set_normalizedValue(Reversed() ? 1.0f - fraction : fraction);
}

void Slider::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Cleared so that an offset from an earlier grab cannot shift this press.
    m_Offset = Vector2{};
    Vector2 local{};
    if (m_HandleContainerRect && m_HandleRect &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, AxisControl::PressPosition(eventData),
                                                           eventData->get_enterEventCamera()))
    {
        // Remembers where the handle was grabbed, so it does not jump under the pointer. The press
        // itself leaves the value alone; only a press outside the handle moves it at once.
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, AxisControl::PressPosition(eventData),
                                                                     eventData->get_pressEventCamera(), local))
            m_Offset = local;
        return;
    }
    UpdateDrag(eventData);
}

void Slider::OnDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    // Lets even a tiny movement start the drag.
    eventData->set_useDragThreshold(false);
}

void Slider::OnMove(Ref<AxisEventData> eventData)
{
    const MoveDirection direction = eventData->get_moveDir();
    const int32_t sign = AxisControl::MoveSign(direction, AxisIndex(), Reversed());
    // Steps only when the move lies on the slider's axis and no neighbour takes it; otherwise the
    // base handles it as navigation. At 4 in a range of 0 to 10, a sign of -1 gives 3.
    if (IsActive() && IsInteractable() && sign != 0 && !AxisControl::Neighbour(*this, direction))
        Set(get_value() + static_cast<float>(sign) * get_stepSize(), true);
    else
        Selectable::OnMove(eventData);
}

Ref<Selectable> Slider::FindSelectableOnLeft()
{
    // Offers no neighbour when the slider keeps horizontal moves for itself; axis 0 is horizontal,
    // 1 vertical.
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 0) ? Ref<Selectable>() : Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Slider::FindSelectableOnRight()
{
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 0) ? Ref<Selectable>() : Selectable::FindSelectableOnRight();
}

Ref<Selectable> Slider::FindSelectableOnUp()
{
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 1) ? Ref<Selectable>() : Selectable::FindSelectableOnUp();
}

Ref<Selectable> Slider::FindSelectableOnDown()
{
    return AxisControl::KeepsMovesAlong(*this, AxisIndex(), 1) ? Ref<Selectable>() : Selectable::FindSelectableOnDown();
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    // References come first because Set may already draw. The stored value is clamped without
    // notifying, and the final redraw covers a value that was already in range.
    UpdateCachedReferences();
    Set(m_Value, false);
    UpdateVisuals();
}

void Slider::OnDisable()
{
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive slider is skipped, as OnEnable redraws it.
    if (IsActive())
        UpdateVisuals();
}

void Slider::OnDidApplyAnimationProperties()
{
    m_Value = ClampValue(m_Value);
    const int32_t axis = AxisIndex();
    // The starting value equals the new fraction, so a slider with neither fill nor handle does
    // not notify.
    float oldNormalized = get_normalizedValue();
    if (m_FillContainerRect && m_FillRect && FillsByAmount())
        oldNormalized = m_FillImage->get_fillAmount();
    else if (m_FillContainerRect && m_FillRect)
        oldNormalized = Reversed() ? 1.0f - m_FillRect->get_anchorMin().get_Item(axis) : m_FillRect->get_anchorMax().get_Item(axis);
    else if (m_HandleContainerRect && m_HandleRect)
        oldNormalized = Reversed() ? 1.0f - m_HandleRect->get_anchorMin().get_Item(axis) : m_HandleRect->get_anchorMin().get_Item(axis);
    UpdateVisuals();
    if (oldNormalized != get_normalizedValue())
        Notify();
}
} // namespace QuarnEngine::UI
