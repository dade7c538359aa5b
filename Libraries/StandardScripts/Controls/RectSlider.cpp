/*
 * Turns handle drags and setter calls into one rectangle value, shows it through the selection
 * rectangle's anchors and rotation, and notifies listeners. A press picks the handle and remembers
 * where it was grabbed; UpdateDrag then converts the pointer position into value units and passes
 * it to a component setter or to the value setter. Both routes end in Set, which clamps, stores,
 * redraws and reports. The dragged handle and grab offset live from press to release, so
 * UpdateDrag does nothing before a press has found a handle.
 */
#include "Libraries/StandardScripts/Controls/RectSlider.h"

#include "Libraries/StandardScripts/Utilities/MathExtensions.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

namespace Ostrevan
{
namespace
{
using QuarnEngine::Mathf;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

constexpr int kXMin = 0, kXMax = 1, kYMin = 2, kYMax = 3, kAngle = 4;
// The anchor minimum and maximum on both axes.
constexpr int32_t kDrivenAnchors = (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11);

// Low when x is below it, else high when x is above it: low wins when both apply.
float ClampLowFirst(float x, float low, float high)
{
    return x < low ? low : (x > high ? high : x);
}

float& ComponentOf(RectSliderValue& value, int component)
{
    switch (component)
    {
    case kXMin: return value.xMin;
    case kXMax: return value.xMax;
    case kYMin: return value.yMin;
    case kYMax: return value.yMax;
    default: return value.angle;
    }
}
} // namespace

RectSlider::RectSlider() : m_OnValueChanged(ScriptRuntime::New<RectSliderEvent>())
{
}

// A null area is replaced at once by the slider's own RectTransform, through
// UpdateCachedReferences.
void RectSlider::set_dragArea(Ref<RectTransform> value)
{
    if (m_DragArea == value)
        return;
    m_DragArea = value;
    UpdateCachedReferences();
    UpdateVisuals();
}

void RectSlider::set_selectionRect(Ref<RectTransform> value)
{
    if (m_SelectionRect == value)
        return;
    m_SelectionRect = value;
    UpdateCachedReferences();
    UpdateVisuals();
}

// The limit is stored first so that Set clamps against it. The visuals are refreshed even when the
// value survives, because the anchors depend on the limits: with xMax at 1, raising the maximum
// from 1 to 2 moves the right anchor from 1 to 0.5.
void RectSlider::SetLimit(float& field, float value)
{
    if (field == value)
        return;
    field = value;
    Set(m_Value, true);
    UpdateVisuals();
}

void RectSlider::set_minWidth(float value) { SetLimit(m_MinWidth, value); }
void RectSlider::set_minHeight(float value) { SetLimit(m_MinHeight, value); }
void RectSlider::set_minX(float value) { SetLimit(m_MinX, value); }
void RectSlider::set_maxX(float value) { SetLimit(m_MaxX, value); }
void RectSlider::set_minY(float value) { SetLimit(m_MinY, value); }
void RectSlider::set_maxY(float value) { SetLimit(m_MaxY, value); }

void RectSlider::set_wholeNumbers(bool value)
{
    if (m_WholeNumbers == value)
        return;
    m_WholeNumbers = value;
    Set(m_Value, true);
    UpdateVisuals();
}

void RectSlider::set_xMin(float value) { SetComponent(kXMin, value); }
void RectSlider::set_xMax(float value) { SetComponent(kXMax, value); }
void RectSlider::set_yMin(float value) { SetComponent(kYMin, value); }
void RectSlider::set_yMax(float value) { SetComponent(kYMax, value); }
void RectSlider::set_angle(float value) { SetComponent(kAngle, value); }

RectSliderValue RectSlider::get_normalizedValue()
{
    auto unlerp = [](float low, float high, float v) { return (v - low) / (high - low); };
    return RectSliderValue{unlerp(m_MinX, m_MaxX, m_Value.xMin), unlerp(m_MinX, m_MaxX, m_Value.xMax),
                           unlerp(m_MinY, m_MaxY, m_Value.yMin), unlerp(m_MinY, m_MaxY, m_Value.yMax), m_Value.angle};
}

// The inverse of get_normalizedValue, but the result still passes through Set and may be clamped.
void RectSlider::set_normalizedValue(RectSliderValue value)
{
    set_value(RectSliderValue{Mathf::LerpUnclamped(m_MinX, m_MaxX, value.xMin), Mathf::LerpUnclamped(m_MinX, m_MaxX, value.xMax),
                              Mathf::LerpUnclamped(m_MinY, m_MaxY, value.yMin), Mathf::LerpUnclamped(m_MinY, m_MaxY, value.yMax),
                              value.angle});
}

// Clamping comes before the comparison, so a candidate that clamps back to the current value
// reports nothing. The value is stored before the redraw and the event because UpdateVisuals and
// listeners read it from the slider.
void RectSlider::Set(RectSliderValue candidate, bool send)
{
    if (m_ClampToLimits)
        candidate = ClampValue(candidate);
    if (candidate.Equals(m_Value))
        return;
    m_Value = candidate;
    UpdateVisuals();
    if (send)
        m_OnValueChanged->Invoke(m_Value);
}

RectSliderValue RectSlider::ClampValue(RectSliderValue v)
{
    RectSliderValue r = v;
    r.xMin = ClampLowFirst(v.xMin, m_MinX, std::min(v.xMax, m_MaxX) - m_MinWidth);
    r.yMin = ClampLowFirst(v.yMin, m_MinY, std::min(v.yMax, m_MaxY) - m_MinHeight);
    r.xMax = ClampLowFirst(v.xMax, r.xMin + m_MinWidth, m_MaxX);
    r.yMax = ClampLowFirst(v.yMax, r.yMin + m_MinHeight, m_MaxY);
    return r;
}

void RectSlider::SetComponent(int component, float input)
{
    // Rounding precedes bounding, so a bound is stored exactly even when it is no multiple of a
    // hundredth.
    float r = MathExtensions::Round2(input);
    const bool horizontal = component == kXMin || component == kXMax;
    const float minSize = horizontal ? m_MinWidth : m_MinHeight;
    const float low = horizontal ? m_MinX : m_MinY;
    const float high = horizontal ? m_MaxX : m_MaxY;
    // An edge is stopped by its opposite edge and never pushes it: with xMax 0.8 and minimum width
    // 0.3, setting xMin to 0.7 gives 0.5. Without clamping the outer limit falls away, but the
    // minimum size still holds. The angle is only rounded.
    switch (component)
    {
    case kXMin:
    case kYMin: {
        float bound = (component == kXMin ? m_Value.xMax : m_Value.yMax) - minSize;
        r = m_ClampToLimits ? ClampLowFirst(r, low, bound) : std::min(r, bound);
        break;
    }
    case kXMax:
    case kYMax: {
        float bound = (component == kXMax ? m_Value.xMin : m_Value.yMin) + minSize;
        r = m_ClampToLimits ? ClampLowFirst(r, bound, high) : std::max(r, bound);
        break;
    }
    default: break;
    }
    float& stored = ComponentOf(m_Value, component);
    if (r == stored)
        return;
    // This writes straight into m_Value, so Set finds no difference unless clamping alters the
    // rectangle. The redraw and the event after it are what make an ordinary change known.
    stored = r;
    Set(m_Value, true);
    UpdateVisuals();
    m_OnValueChanged->Invoke(m_Value);
}

void RectSlider::UpdateVisuals()
{
    // Releases the driven anchors even when one of the early returns follows.
    m_Tracker.Clear();
    if (!m_SelectionRect)
        return;
    RectSliderValue n = get_normalizedValue();
    if (!std::isfinite(n.xMin) || !std::isfinite(n.xMax) || !std::isfinite(n.yMin) || !std::isfinite(n.yMax))
        return; // an empty range: keep the last visuals rather than non-finite anchors
    m_Tracker.Add(Ref<QuarnEngine::Object>(this), m_SelectionRect, kDrivenAnchors);
    m_SelectionRect->set_anchorMin(Vector2{n.xMin, n.yMin});
    m_SelectionRect->set_anchorMax(Vector2{n.xMax, n.yMax});
    // With zero offsets the edges lie exactly on the anchors: 0.25 and 0.75 in a parent 300 wide
    // give a width of 150.
    m_SelectionRect->set_offsetMin(Vector2{0.0f, 0.0f});
    m_SelectionRect->set_offsetMax(Vector2{0.0f, 0.0f});
    m_SelectionRect->set_localRotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, m_Value.angle));
}

void RectSlider::UpdateCachedReferences()
{
    if (!m_DragArea)
        m_DragArea = GetComponent<RectTransform>();
}

// Asked on the press and on each drag event, so a slider made non-interactable in mid-drag stops
// following the pointer.
bool RectSlider::MayDrag(const Ref<PointerEventData>& eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left;
}

void RectSlider::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    m_GrabOffset = Vector2{0.0f, 0.0f};
    // The first handle containing the pointer wins, so an edge handle takes precedence over the
    // move and rotate handles where they overlap.
    for (const Ref<RectTransform>& handle : {xMinHandle, xMaxHandle, yMaxHandle, yMinHandle, moveHandle, rotateHandle})
    {
        if (!handle || !QuarnEngine::RectTransformUtility::RectangleContainsScreenPoint(
                           handle, eventData->get_position(), eventData->get_enterEventCamera()))
            continue;
        m_DraggedHandle = handle;
        // The grab point in the handle's own space; UpdateDrag subtracts it so that the handle
        // does not jump to centre itself on the pointer.
        QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
            handle, eventData->get_position(), eventData->get_pressEventCamera(), m_GrabOffset);
        // Raised before the first UpdateDrag, so listeners still see the value from before the
        // move.
        if (handle == moveHandle && m_MoveStarted)
            m_MoveStarted->Invoke();
        break;
    }
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

void RectSlider::OnDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        UpdateDrag(eventData, eventData->get_pressEventCamera());
}

// Lets a drag begin with the first movement instead of after the threshold distance.
void RectSlider::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    eventData->set_useDragThreshold(false);
}

void RectSlider::OnPointerUp(Ref<PointerEventData> eventData)
{
    // Chosen and invoked before the handle is cleared, so a listener can still read which handle
    // was dragged.
    Ref<SimpleCallback> ended = m_DraggedHandle == rotateHandle ? m_RotateEnded
                                : m_DraggedHandle == moveHandle ? m_MoveEnded
                                                                : m_ResizeEnded;
    if (ended)
        ended->Invoke();
    m_DraggedHandle = Ref<RectTransform>();
    Selectable::OnPointerUp(eventData);
}

void RectSlider::UpdateDrag(const Ref<PointerEventData>& eventData, const Ref<QuarnEngine::Camera>& camera)
{
    if (!m_DraggedHandle || !m_DragArea)
        return;
    Vector2 p;
    if (!QuarnEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(m_DragArea, eventData->get_position(),
                                                                               camera, p))
        return;
    Vector2 a = m_DraggedHandle->get_anchoredPosition();
    QuarnEngine::Rect r = m_DragArea->get_rect();
    const float rxMin = r.get_xMin(), ryMin = r.get_yMin(), rxMax = r.get_xMax(), ryMax = r.get_yMax();
    if (m_DraggedHandle == xMinHandle || m_DraggedHandle == xMaxHandle)
    {
        // Removing the handle's own offset and the grab point leaves the position of the edge. In
        // an area from -150 to 150, pointer -60, offset 10 and grab 5 give -75, a quarter of the
        // way along. This clamp applies even with clamping to limits off.
        float x = Mathf::Clamp(p.x - a.x - m_GrabOffset.x, rxMin, rxMax);
        float v = Mathf::Lerp(m_MinX, m_MaxX, (x - rxMin) / r.get_width());
        m_DraggedHandle == xMinHandle ? set_xMin(v) : set_xMax(v);
    }
    else if (m_DraggedHandle == yMinHandle || m_DraggedHandle == yMaxHandle)
    {
        float y = Mathf::Clamp(p.y - a.y - m_GrabOffset.y, ryMin, ryMax);
        float v = Mathf::Lerp(m_MinY, m_MaxY, (y - ryMin) / r.get_height());
        m_DraggedHandle == yMinHandle ? set_yMin(v) : set_yMax(v);
    }
    else if (m_DraggedHandle == moveHandle)
    {
        float x = p.x - a.x - m_GrabOffset.x;
        float y = p.y - a.y - m_GrabOffset.y;
        if (m_ClampToLimits)
        {
            x = Mathf::Clamp(x, rxMin, rxMax);
            y = Mathf::Clamp(y, ryMin, ryMax);
        }
        // The centre as a fraction of the area; hw and hh are half the current size in the same
        // units.
        Vector2 t{(x - rxMin) / r.get_width(), (y - ryMin) / r.get_height()};
        float hw = (m_Value.xMax - m_Value.xMin) / (m_MaxX - m_MinX) * 0.5f;
        float hh = (m_Value.yMax - m_Value.yMin) / (m_MaxY - m_MinY) * 0.5f;
        if (m_ClampToLimits)
        {
            // Bounding the centre keeps the size. With limits 0 to 10 and edges 2 and 6, hw is
            // 0.2, so a centre at 0.95 is held at 0.8 and the edges become 6 and 10. Left to
            // ClampValue, edges 7.5 and 11.5 would shrink to 7.5 and 10.
            t.x = Mathf::Clamp(t.x, hw, 1.0f - hw);
            t.y = Mathf::Clamp(t.y, hh, 1.0f - hh);
        }
        set_value(RectSliderValue{Mathf::LerpUnclamped(m_MinX, m_MaxX, t.x - hw), Mathf::LerpUnclamped(m_MinX, m_MaxX, t.x + hw),
                                  Mathf::LerpUnclamped(m_MinY, m_MaxY, t.y - hh), Mathf::LerpUnclamped(m_MinY, m_MaxY, t.y + hh),
                                  m_Value.angle});
    }
    else if (m_DraggedHandle == rotateHandle && m_SelectionRect)
    {
        Vector3 c = m_SelectionRect->get_localPosition();
        // The grab point was taken in the handle's space, so it is turned by the current rotation
        // before it is subtracted from the pointer.
        Vector3 o = m_SelectionRect->get_localRotation() * Vector3{m_GrabOffset.x, m_GrabOffset.y, 0.0f};
        Vector2 k = Vector2{p.x - c.x - o.x, p.y - c.y - o.y}.get_normalized();
        Vector3 h = rotateHandle->get_localPosition().get_normalized();
        // Angle is unsigned, so the side is found separately. For h pointing up and right at 45
        // degrees, k straight up gives +45 and k straight right gives -45.
        float alpha = Vector2::Angle(Vector2{h.x, h.y}, k);
        // h turned a quarter counter-clockwise is exactly (-h.y, h.x).
        float sign = k.x * -h.y + k.y * h.x >= 0.0f ? 1.0f : -1.0f;
        // Goes through the value setter, so a dragged angle is not rounded to hundredths.
        RectSliderValue turned = m_Value;
        turned.angle = alpha * sign;
        set_value(turned);
    }
}

void RectSlider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Clamps the value held at enabling without notifying listeners. Set returns early when
    // nothing changes, hence the separate redraw, which also registers the anchors again after a
    // disable.
    Set(m_Value, false);
    UpdateVisuals();
}

void RectSlider::OnDisable()
{
    m_Tracker.Clear();
    Selectable::OnDisable();
}

// An inactive slider can skip this because OnEnable redraws.
void RectSlider::OnRectTransformDimensionsChange()
{
    if (IsActive())
        UpdateVisuals();
}

// Animation writes fields without the setters, so the anchors are recomputed here; the value is
// neither clamped nor reported.
void RectSlider::OnDidApplyAnimationProperties()
{
    UpdateVisuals();
}

// Reports the current value in the prelayout step whether or not it changed.
void RectSlider::Rebuild(QuarnEngine::UI::CanvasUpdate executing)
{
    if (executing == QuarnEngine::UI::CanvasUpdate::Prelayout)
        m_OnValueChanged->Invoke(m_Value);
}
} // namespace Ostrevan
