/*
 * Turns one GUI event into a slider's new value. Run reads the event type as this control sees it
 * and hands over to the press, drag, release or repaint step, which returns the value for the
 * caller to keep. A press takes the hot control and then either records a drag in SliderState or
 * makes a page step; later drags, and the page steps repeated on repaint, happen only while the
 * control is still hot. Drawing, hit tests and dragging share one scale, PixelsPerValue, so they
 * agree on where the thumb is.
 */
#include "ScriptAPI/IMGUI/SliderHandler.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "StandIns/ScriptRuntime/SystemType.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace SliderHandlerCpp
{
// A thumb smaller than this is caught over this size about its centre.
constexpr float kMinimumHitSize = 12.0f;
// The first repeat of a held trough press, and the repeats after it.
constexpr double kFirstRepeatMilliseconds = 250.0;
constexpr double kRepeatMilliseconds = 30.0;
// A page step moves by this share of the page, so that a little of the last page stays in view.
constexpr float kPageStepShare = 0.9f;

float AlongAxis(Vector2 point, bool horizontal)
{
    return horizontal ? point.x : point.y;
}
} // namespace SliderHandlerCpp

void SliderHandler::Ctor(Rect position, float currentValue, float size, float start, float end,
                         Ref<GUIStyle> sliderStyle, Ref<GUIStyle> thumb, bool isHorizontal, int32_t id)
{
    area = position;
    value = currentValue;
    pageSize = size;
    rangeStart = start;
    rangeEnd = end;
    slider = sliderStyle;
    thumbStyle = thumb;
    horizontal = isHorizontal;
    controlId = id;
}

float SliderHandler::Run()
{
    if (slider.IsNull() || thumbStyle.IsNull())
        return value;
    switch (Event::get_current()->GetTypeForControl(controlId))
    {
    case EventType::MouseDown:
        return OnMouseDown();
    case EventType::MouseDrag:
        return OnMouseDrag();
    case EventType::MouseUp:
        return OnMouseUp();
    case EventType::Repaint:
        return OnRepaint();
    default:
        return value;
    }
}

float SliderHandler::OnMouseDown()
{
    const Ref<Event> current = Event::get_current();
    // An empty range is turned away here because PixelsPerValue divides by the range.
    if (!area.Contains(current->get_mousePosition()) || RangeIsEmpty())
        return value;
    // Zero marks a press that does not page. TroughSideOfMouse gives only 1 or -1, so while this
    // stays 0 the side test in OnRepaint fails and a drag never turns into page steps.
    GUI::scrollBarTroughSide = 0;
    GUIUtility::set_hotControl(controlId);
    current->Use();
    if (ThumbHitArea().Contains(current->get_mousePosition()))
    {
        // The drag starts from the clamped value because ThumbArea draws the thumb there; the
        // value itself stays as it was until the mouse moves.
        BeginDrag(ClampedValue());
        return value;
    }
    GUI::set_changed(true);
    if (PagesOnTroughClick())
    {
        State()->dragging = false;
        GUI::nextStepTime = System::DateTime::get_Now().AddMilliseconds(SliderHandlerCpp::kFirstRepeatMilliseconds);
        GUI::scrollBarTroughSide = TroughSideOfMouse();
        return PageStep();
    }
    const float v = ValueUnderMouse();
    // The drag keeps the unclamped value so that the thumb waits for the mouse. With 10 pixels per
    // value and a 20 pixel thumb on a plain slider from 0, a press at 5 stores -0.5 and returns 0;
    // a drag to 15 then gives 0.5, not 1.
    BeginDrag(v);
    return ClampToRange(v);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != controlId)
        return value;
    const Ref<SliderState> state = State();
    if (!state->dragging)
        return value;
    GUI::set_changed(true);
    Event::get_current()->Use();
    // Measured from the press, not from the last event, so rounding does not add up and an
    // overshoot can be dragged back. At 10 pixels per value, a press at 60 with value 5 and the
    // mouse now at 75 give 6.5.
    return ClampToRange(state->pressValue + (MouseAlongAxis() - state->pressPosition) / PixelsPerValue());
}

float SliderHandler::OnMouseUp()
{
    if (GUIUtility::get_hotControl() == controlId)
    {
        Event::get_current()->Use();
        GUIUtility::set_hotControl(0);
    }
    return value;
}

float SliderHandler::OnRepaint()
{
    slider->Draw(area, GUIContent::get_none(), controlId);
    // A value outside the range hides the thumb. The upper test uses the end of the range, not
    // HighestValue, so a value within the last page still shows one, drawn at its clamped place.
    const bool thumbShown = !RangeIsEmpty() && LowestValue() <= value && value <= Mathf::Max(rangeStart, rangeEnd);
    if (thumbShown)
        thumbStyle->Draw(ThumbArea(), GUIContent::get_none(), controlId);
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    if (GUIUtility::get_hotControl() != controlId || !area.Contains(mouse) || RangeIsEmpty())
        return value;
    if (ThumbArea().Contains(mouse))
    {
        // The page steps have reached the mouse.
        if (GUI::scrollBarTroughSide != 0)
            GUIUtility::set_hotControl(0);
        return value;
    }
    // Page steps are made only during a repaint, so a held press must keep asking for the next
    // one.
    GUI::InternalRepaintEditorWindow();
    const System::DateTime now = System::DateTime::get_Now();
    // Besides the wait, the mouse must still be on the side that was pressed; crossing the thumb
    // does not reverse the paging.
    if (System::DateTime::op_LessThan(now, GUI::nextStepTime) || TroughSideOfMouse() != GUI::scrollBarTroughSide)
        return value;
    // Counted from now, so a late repaint makes one step and does not catch up on missed ones.
    GUI::nextStepTime = now.AddMilliseconds(SliderHandlerCpp::kRepeatMilliseconds);
    if (!PagesOnTroughClick())
        return ClampedValue();
    State()->dragging = false;
    GUI::set_changed(true);
    return PageStep();
}

// Moves one page towards the mouse, measured against the thumb's far edge. With a page of 20 the
// step is 18, so 30 becomes 48 beyond the thumb and 12 before it. A reversed slider flips the
// sign, since its values fall along the axis.
float SliderHandler::PageStep()
{
    const float sign = rangeStart > rangeEnd ? -1.0f : 1.0f;
    const float step = sign * pageSize * SliderHandlerCpp::kPageStepShare;
    const Rect thumb = ThumbArea();
    const float boundary = horizontal ? thumb.get_xMax() - area.get_x() : thumb.get_yMax() - area.get_y();
    return MouseAlongAxis() > boundary ? ClampToRange(value + step) : ClampToRange(value - step);
}

void SliderHandler::BeginDrag(float v)
{
    const Ref<SliderState> state = State();
    state->pressPosition = MouseAlongAxis();
    state->pressValue = v;
    state->dragging = true;
}

Ref<SliderState> SliderHandler::State()
{
    return ScriptRuntime::Cast<SliderState>(
        GUIUtility::GetControlState(ScriptRuntime::TypeOf<SliderState>(), controlId));
}

float SliderHandler::LowestValue() const
{
    return Mathf::Min(rangeStart, rangeEnd);
}

// The value marks the start of the page, so it stops one page short: a range of 0 to 100 with a
// page of 20 ends at 80.
float SliderHandler::HighestValue() const
{
    return Mathf::Max(rangeStart, rangeEnd) - pageSize;
}

float SliderHandler::ClampToRange(float v) const
{
    if (v < LowestValue())
        return LowestValue();
    if (v > HighestValue())
        return HighestValue();
    return v;
}

bool SliderHandler::PagesOnTroughClick() const
{
    return pageSize != 0.0f && GUI::get_usePageScrollbars();
}

float SliderHandler::MouseAlongAxis() const
{
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    return horizontal ? mouse.x - area.get_x() : mouse.y - area.get_y();
}

// The thumb's length before any page is added: the style's fixed size, or its padding when that is
// 0.
float SliderHandler::ThumbLength()
{
    const float fixed = horizontal ? thumbStyle->get_fixedWidth() : thumbStyle->get_fixedHeight();
    if (fixed != 0.0f)
        return fixed;
    const Ref<RectOffset> padding = thumbStyle->get_padding();
    return static_cast<float>(horizontal ? padding->get_horizontal() : padding->get_vertical());
}

// The thumb's own length is taken off because its start can travel only that far. A 220 pixel
// slider without padding, a 20 pixel thumb and a range of 0 to 100 give 2. The result is negative
// for a reversed slider, which ThumbArea and the drag rely on.
float SliderHandler::PixelsPerValue()
{
    const Ref<RectOffset> padding = slider->get_padding();
    const float length = horizontal ? area.get_width() - static_cast<float>(padding->get_horizontal())
                                    : area.get_height() - static_cast<float>(padding->get_vertical());
    return (length - ThumbLength()) / (rangeEnd - rangeStart);
}

Rect SliderHandler::ThumbArea()
{
    const Ref<RectOffset> p = slider->get_padding();
    const float k = PixelsPerValue();
    const float c = ClampedValue();
    const float left = static_cast<float>(p->get_left());
    const float top = static_cast<float>(p->get_top());
    const bool forward = rangeStart < rangeEnd;
    // A reversed slider's thumb starts at the far end of its page.
    const float along = (forward ? c - rangeStart : c + pageSize - rangeStart) * k;
    // At 2 pixels per value, a page of 20 and a 20 pixel thumb give 60. Reversed, k is -2, and the
    // subtraction gives the same 60.
    const float length = forward ? pageSize * k + ThumbLength() : ThumbLength() - pageSize * k;
    if (horizontal)
    {
        if (forward)
            return Rect{along + area.get_x() + left, area.get_y() + top, length,
                        area.get_height() - static_cast<float>(p->get_vertical())};
        return Rect{along + area.get_x() + left, area.get_y(), length, area.get_height()};
    }
    return Rect{area.get_x() + left, along + area.get_y() + top,
                area.get_width() - static_cast<float>(p->get_horizontal()), length};
}

Rect SliderHandler::ThumbHitArea()
{
    Rect thumb = ThumbArea();
    if (thumb.get_width() < SliderHandlerCpp::kMinimumHitSize)
    {
        thumb.m_XMin -= (SliderHandlerCpp::kMinimumHitSize - thumb.get_width()) * 0.5f;
        thumb.m_Width = SliderHandlerCpp::kMinimumHitSize;
    }
    if (thumb.get_height() < SliderHandlerCpp::kMinimumHitSize)
    {
        thumb.m_YMin -= (SliderHandlerCpp::kMinimumHitSize - thumb.get_height()) * 0.5f;
        thumb.m_Height = SliderHandlerCpp::kMinimumHitSize;
    }
    return thumb;
}

// Compares with the thumb's near edge, in the same coordinates as the mouse and not relative to
// the slider as MouseAlongAxis is.
int32_t SliderHandler::TroughSideOfMouse()
{
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    const Rect thumb = ThumbArea();
    return SliderHandlerCpp::AlongAxis(mouse, horizontal) > (horizontal ? thumb.get_x() : thumb.get_y()) ? 1 : -1;
}

// Works back from the mouse to a value, not yet clamped. On a plain slider from 0 with 10 pixels
// per value and a 20 pixel thumb, a mouse at 60 gives 5, which centres the thumb on it.
float SliderHandler::ValueUnderMouse()
{
    const Rect thumb = ThumbArea();
    const float thumbSize = horizontal ? thumb.get_width() : thumb.get_height();
    return (MouseAlongAxis() - thumbSize * 0.5f) / PixelsPerValue() + rangeStart - pageSize * 0.5f;
}
} // namespace QuarnEngine
