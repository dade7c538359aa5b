// GUI's sliders, scroll bars and scroll areas: the slider logic is SliderHandler's; a scroll area keeps
// its ScrollViewState under its id and shows the bars its view needs.
#include "ScriptAPI/IMGUI/GUI.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/SliderHandler.h"
#include "StandIns/ScriptRuntime/SystemType.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace GUIScrollingCpp
{
// How far a step button moves its bar, in the bar's value units.
constexpr float kStepButtonStep = 10.0f;
// A held step button waits this long after its first step before it repeats, so that a short press
// moves the bar once.
constexpr double kFirstRepeatMilliseconds = 250.0;
// The least time between later steps; a step is taken only when an event is handled, so slow
// frames make the repeat slower.
constexpr double kRepeatMilliseconds = 30.0;
// Scroll-area units per unit of wheel delta.
constexpr float kWheelFactor = 20.0f;

// The skin styles that the overloads without style arguments fall back on; SkinStyle maps each to
// its getter.
enum class SkinPart
{
    HorizontalSlider,
    HorizontalSliderThumb,
    HorizontalScrollbar,
    VerticalScrollbar,
    ScrollView,
};

// Without a current skin this gives the shared empty style, which ShowBars recognises and leaves
// undrawn. PartStyle differs: there a missing skin gives the missing style.
Ref<GUIStyle> SkinStyle(SkinPart part)
{
    // Reading the current skin raises an error outside an OnGUI pass, so callers must be inside
    // one.
    const Ref<GUISkin> skin = GUI::get_currentSkin();
    if (skin.IsNull())
        return GUIStyle::get_emptyStyle();
    switch (part)
    {
    case SkinPart::HorizontalSlider:
        return skin->get_horizontalSlider();
    case SkinPart::HorizontalSliderThumb:
        return skin->get_horizontalSliderThumb();
    case SkinPart::HorizontalScrollbar:
        return skin->get_horizontalScrollbar();
    case SkinPart::VerticalScrollbar:
        return skin->get_verticalScrollbar();
    case SkinPart::ScrollView:
        return skin->get_scrollView();
    }
    return GUIStyle::get_emptyStyle();
}

// The skin's style named by the bar's name followed by the part suffix.
Ref<GUIStyle> PartStyle(const Ref<GUIStyle>& bar, const char* suffix)
{
    const Ref<GUISkin> skin = GUI::get_currentSkin();
    // Built-in styles carry their table key as name, so a bar named HScrollBar with the suffix
    // Thumb finds HScrollBarThumb. A custom bar style needs parts named after it in the same way,
    // or StyleOrMissing logs a warning and gives the missing style.
    const Ref<System::String> name =
        System::String::Concat(bar->get_name().Get(), System::String::FromUtf8(suffix).Get());
    if (skin.IsNull())
        return GUISkin::get_missingStyle();
    return skin->StyleOrMissing(name);
}

// Below the lower bound gives the lower bound, else above the upper the upper: an empty interval
// (a thumb larger than the range) gives the lower bound only for values below it.
float ClampBelowFirst(float value, float lower, float upper)
{
    if (value < lower)
        return lower;
    if (value > upper)
        return upper;
    return value;
}

// Compares identity, not content: a separate style that merely has no settings does not count as
// empty.
bool IsEmptyStyle(const Ref<GUIStyle>& style)
{
    return style.Get() == GUIStyle::get_emptyStyle().Get();
}

// Takes the ids one scroll bar would take, in the same order: the slider's, then one for each of
// its two step buttons. Controls are matched between events by the order of their ids, so a bar
// that is not shown must still use up its three, or the controls after it would change ids.
void ReserveBarIds()
{
    GUIUtility::GetControlID(GUI::sliderHint, FocusType::Passive);
    GUIUtility::GetControlID(GUI::holdButtonHint, FocusType::Passive);
    GUIUtility::GetControlID(GUI::holdButtonHint, FocusType::Passive);
}

// The stack of scroll areas begun and not yet ended, innermost on top; made on first use.
Ref<System::Collections::Generic::Stack<ScrollViewState>> States()
{
    if (GUI::scrollAreaStates.IsNull())
        GUI::scrollAreaStates = ScriptRuntime::New<System::Collections::Generic::Stack<ScrollViewState>>();
    return GUI::scrollAreaStates;
}
} // namespace GUIScrollingCpp

float GUI::HorizontalValueSlider(Rect position, float value, float leftValue, float rightValue)
{
    using GUIScrollingCpp::SkinPart;
    // A size of 0 lets the value run the whole way to either end, and an id of 0 makes ValueSlider
    // take one itself.
    return ValueSlider(position, value, 0.0f, leftValue, rightValue,
                       GUIScrollingCpp::SkinStyle(SkinPart::HorizontalSlider),
                       GUIScrollingCpp::SkinStyle(SkinPart::HorizontalSliderThumb), true, 0);
}

float GUI::ValueSlider(Rect position, float value, float size, float start, float end, Ref<GUIStyle> slider,
                       Ref<GUIStyle> thumb, bool horizontal, int32_t id)
{
    GUIUtility::RequireInsideOnGUI();
    // Only id 0 takes a new id. ScrollBarCore passes the one it already has, so a bar uses one
    // slider id and not two.
    if (id == 0)
        id = GUIUtility::GetControlID(sliderHint, FocusType::Passive, position);
    SliderHandler handler{};
    handler.Ctor(position, value, size, start, end, slider, thumb, horizontal, id);
    return handler.Run();
}

float GUI::HorizontalScrollBar(Rect position, float value, float size, float leftValue, float rightValue,
                               Ref<GUIStyle> style)
{
    // The parts are looked up in the current skin on every call, so a change of skin shows at the
    // next event.
    const Ref<GUIStyle> thumb = GUIScrollingCpp::PartStyle(style, GUISkin::kThumbSuffix);
    const Ref<GUIStyle> left = GUIScrollingCpp::PartStyle(style, GUISkin::kLeftButtonSuffix);
    const Ref<GUIStyle> right = GUIScrollingCpp::PartStyle(style, GUISkin::kRightButtonSuffix);
    return ScrollBarCore(position, value, size, leftValue, rightValue, style, thumb, left, right, true);
}

float GUI::VerticalScrollBar(Rect position, float value, float size, float topValue, float bottomValue,
                             Ref<GUIStyle> style)
{
    const Ref<GUIStyle> thumb = GUIScrollingCpp::PartStyle(style, GUISkin::kThumbSuffix);
    const Ref<GUIStyle> up = GUIScrollingCpp::PartStyle(style, GUISkin::kUpButtonSuffix);
    const Ref<GUIStyle> down = GUIScrollingCpp::PartStyle(style, GUISkin::kDownButtonSuffix);
    return ScrollBarCore(position, value, size, topValue, bottomValue, style, thumb, up, down, false);
}

// Lays out a step button at each end with the slider between them, then passes the value through
// the slider, the two buttons and a final clamp. The slider id also identifies the bar while one
// of its buttons is held.
float GUI::ScrollBarCore(Rect position, float value, float size, float leftValue, float rightValue,
                         Ref<GUIStyle> slider, Ref<GUIStyle> thumb, Ref<GUIStyle> minButton, Ref<GUIStyle> maxButton,
                         bool horizontal)
{
    GUIUtility::RequireInsideOnGUI();
    const int32_t id = GUIUtility::GetControlID(sliderHint, FocusType::Passive, position);
    const float x = position.get_x();
    const float y = position.get_y();
    const float w = position.get_width();
    const float h = position.get_height();
    Rect sliderRect;
    Rect minRect;
    Rect maxRect;
    // Only the buttons' fixed size along the bar counts. For a bar at x 0, 200 wide, with buttons
    // of 15, the slider covers 15 to 185 and the second button starts at 185; a button style of
    // fixed size 0 leaves its room to the slider.
    if (horizontal)
    {
        const float minWidth = minButton->get_fixedWidth();
        const float maxWidth = maxButton->get_fixedWidth();
        sliderRect = Rect{x + minWidth, y, w - minWidth - maxWidth, h};
        minRect = Rect{x, y, minWidth, h};
        maxRect = Rect{position.get_xMax() - maxWidth, y, maxWidth, h};
    }
    else
    {
        const float minHeight = minButton->get_fixedHeight();
        const float maxHeight = maxButton->get_fixedHeight();
        sliderRect = Rect{x, y + minHeight, w, h - minHeight - maxHeight};
        minRect = Rect{x, y, w, minHeight};
        maxRect = Rect{x, position.get_yMax() - maxHeight, w, maxHeight};
    }
    value = ValueSlider(sliderRect, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
    const Ref<Event> current = Event::get_current();
    // Read after the slider has run and before the buttons: a mouse up the slider used no longer
    // counts, so the test below sees only one that a button used.
    const bool sawMouseUp = current->get_type() == EventType::MouseUp;
    // Keeps the first button moving towards leftValue when the range runs downwards. From 100 to 0
    // the sign is -1, so the first button adds 10 and the second subtracts 10.
    const float sign = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollBarStepButton(id, minRect, minButton))
        value -= GUIScrollingCpp::kStepButtonStep * sign;
    if (ScrollBarStepButton(id, maxRect, maxButton))
        value += GUIScrollingCpp::kStepButtonStep * sign;
    // The release ends the hold. Forgetting the bar makes the next press count as a first one,
    // which steps at once.
    if (sawMouseUp && current->get_type() == EventType::Used)
        scrollControlId = 0;
    // The value is the near edge of the thumb, so it stops one size short of the end. With a range
    // of 0 to 300 and a size of 100, a step from 195 to 205 is cut back to 200.
    if (leftValue < rightValue)
        return GUIScrollingCpp::ClampBelowFirst(value, leftValue, rightValue - size);
    return GUIScrollingCpp::ClampBelowFirst(value, rightValue, leftValue - size);
}

// Answers whether the bar moves on this event: at once on the first event of a hold, after 250 ms
// for the second step, then at least 30 ms apart. Both buttons of a bar share its id and the one
// static next step time, as only one button is held at a time.
bool GUI::ScrollBarStepButton(int32_t scrollerId, Rect position, Ref<GUIStyle> style)
{
    if (!HoldButton(position, GUIContent::get_emptyContent(), style, FocusType::Passive))
        return false;
    const bool first = scrollControlId != scrollerId;
    scrollControlId = scrollerId;
    const System::DateTime now = System::DateTime::get_Now();
    bool step = false;
    if (first)
    {
        // The next time is counted from now and not from the time that was due, so a long frame
        // gives one step and no burst to catch up.
        step = true;
        nextStepTime = now.AddMilliseconds(GUIScrollingCpp::kFirstRepeatMilliseconds);
    }
    else if (System::DateTime::op_GreaterThanOrEqual(now, nextStepTime))
    {
        step = true;
        nextStepTime = now.AddMilliseconds(GUIScrollingCpp::kRepeatMilliseconds);
    }
    // Repaints must keep coming while the button is held.
    if (Event::get_current()->get_type() == EventType::Repaint)
        InternalRepaintEditorWindow();
    return step;
}

Vector2 GUI::BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect)
{
    using GUIScrollingCpp::SkinPart;
    GUIUtility::RequireInsideOnGUI();
    return BeginScrollArea(position, scrollPosition, viewRect, false, false,
                           GUIScrollingCpp::SkinStyle(SkinPart::HorizontalScrollbar),
                           GUIScrollingCpp::SkinStyle(SkinPart::VerticalScrollbar),
                           GUIScrollingCpp::SkinStyle(SkinPart::ScrollView));
}

namespace GUIScrollingCpp
{
// The room a bar takes from the area: its fixed size and its margin towards the view.
float HorizontalBarRoom(const Ref<GUIStyle>& bar)
{
    return bar->get_fixedHeight() + static_cast<float>(bar->get_margin()->get_top());
}

float VerticalBarRoom(const Ref<GUIStyle>& bar)
{
    return bar->get_fixedWidth() + static_cast<float>(bar->get_margin()->get_left());
}

// The bars on a non-layout event: which are needed, the background, and the bars' values.
void ShowBars(Rect position, Rect& screen, Vector2& scroll, const Ref<ScrollViewState>& state, bool needH, bool needV,
              const Ref<GUIStyle>& hBar, const Ref<GUIStyle>& vBar, const Ref<GUIStyle>& background)
{
    // The horizontal bar is decided first, and its room is taken off the height before the
    // vertical test. A vertical bar narrows the width in turn, so the horizontal test is then
    // repeated. With an area of 200 by 100, a view of 190 by 300 and bars taking 15, the width
    // fits at first; the vertical bar leaves 185, so the horizontal one is needed too and the
    // height drops to 85.
    const Rect view = state->viewRect;
    const auto showHorizontal = [&] {
        state->visibleRect.m_Height = position.get_height() - hBar->get_fixedHeight() +
                                      static_cast<float>(hBar->get_margin()->get_top());
        screen.m_Height -= HorizontalBarRoom(hBar);
        needH = true;
    };
    if (needH || view.get_width() > screen.get_width())
        showHorizontal();
    if (needV || view.get_height() > screen.get_height())
    {
        state->visibleRect.m_Width = position.get_width() - vBar->get_fixedWidth() +
                                     static_cast<float>(vBar->get_margin()->get_left());
        screen.m_Width -= VerticalBarRoom(vBar);
        needV = true;
        // The vertical bar may have made the view too wide.
        if (!needH && view.get_width() > screen.get_width())
            showHorizontal();
    }
    // The background is drawn before the bars so that they appear on top of it, and it covers the
    // whole area including their room.
    const Ref<Event> current = Event::get_current();
    if (current->get_type() == EventType::Repaint && !IsEmptyStyle(background))
        background->Draw(position, position.Contains(current->get_mousePosition()), false, needH && needV, false);
    // A bar that is not drawn still uses up its ids. With an empty style the script may scroll
    // without a bar, so its value is kept and clamped: a view 500 wide in an area of 200 allows 0
    // to 300. With a real style the bar is absent because the view fits, so the scroll returns to
    // 0.
    if (needH && !IsEmptyStyle(hBar))
        scroll.x = GUI::HorizontalScrollBar(
            Rect{position.get_x(), position.get_yMax() - hBar->get_fixedHeight(), screen.get_width(),
                 hBar->get_fixedHeight()},
            scroll.x, Mathf::Min(screen.get_width(), view.get_width()), 0.0f, view.get_width(), hBar);
    else
    {
        ReserveBarIds();
        scroll.x = IsEmptyStyle(hBar)
                       ? Mathf::Clamp(scroll.x, 0.0f, Mathf::Max(view.get_width() - position.get_width(), 0.0f))
                       : 0.0f;
    }
    // The same choice for the vertical axis. The bar stands beside the reduced screen, past its
    // margin, and is only as tall as that screen, which leaves the corner free when both bars
    // show.
    if (needV && !IsEmptyStyle(vBar))
        scroll.y = GUI::VerticalScrollBar(
            Rect{screen.get_xMax() + static_cast<float>(vBar->get_margin()->get_left()), screen.get_y(),
                 vBar->get_fixedWidth(), screen.get_height()},
            scroll.y, Mathf::Min(screen.get_height(), view.get_height()), 0.0f, view.get_height(), vBar);
    else
    {
        ReserveBarIds();
        scroll.y = IsEmptyStyle(vBar)
                       ? Mathf::Clamp(scroll.y, 0.0f, Mathf::Max(view.get_height() - position.get_height(), 0.0f))
                       : 0.0f;
    }
}
} // namespace GUIScrollingCpp

// Opens a scroll area: finds its state by id, shows the bars, then pushes a clip that shifts the
// content by the scroll. The returned position must be passed in again on the next event, and
// every call needs a matching EndScrollArea, which pops both the clip and the state.
Vector2 GUI::BeginScrollArea(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                             bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar,
                             Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background)
{
    GUIUtility::RequireInsideOnGUI();
    const int32_t id = GUIUtility::GetControlID(scrollAreaHint, FocusType::Passive);
    const Ref<ScrollViewState> state =
        ScriptRuntime::Cast<ScrollViewState>(GUIUtility::GetControlState(ScriptRuntime::TypeOf<ScrollViewState>(), id));
    // A wheel turn is handled in EndScrollArea, after the script has received its value, so the
    // new position waits in the state and replaces the script's value here, once.
    if (state->apply)
    {
        scrollPosition = state->scrollPosition;
        state->apply = false;
    }
    state->position = position;
    state->scrollPosition = scrollPosition;
    state->viewRect = viewRect;
    // Starts at the full size of the area; ShowBars shrinks it for the bars it shows, and the
    // wheel limits are computed from it.
    state->visibleRect = Rect{viewRect.get_x(), viewRect.get_y(), position.get_width(), position.get_height()};
    GUIScrollingCpp::States()->Push(state);
    Rect screen = position;
    const EventType type = Event::get_current()->get_type();
    // Layout draws no bars but takes six ids, three for each, so that the controls inside the area
    // get the same ids as on other events.
    if (type == EventType::Layout)
    {
        // The ids the two bars take on the other events.
        GUIScrollingCpp::ReserveBarIds();
        GUIScrollingCpp::ReserveBarIds();
    }
    else if (type != EventType::Used)
        GUIScrollingCpp::ShowBars(position, screen, scrollPosition, state, alwaysShowHorizontal, alwaysShowVertical,
                                  horizontalScrollbar, verticalScrollbar, background);
    // Scrolling down moves the content up: a scroll of 30.4 with a view starting at 0 gives an
    // offset of -30. Rounding keeps the content on whole units.
    const Vector2 offset{Mathf::Round(-scrollPosition.x - viewRect.get_x()),
                         Mathf::Round(-scrollPosition.y - viewRect.get_y())};
    // Clips to the area without the bars' room, so the content cannot cover them.
    GUIClip::PushClip(screen, offset, Vector2{0.0f, 0.0f}, false);
    return scrollPosition;
}

void GUI::EndScrollArea()
{
    EndScrollArea(true);
}

void GUI::EndScrollArea(bool handleScrollWheel)
{
    GUIUtility::RequireInsideOnGUI();
    // The state is taken before the pops because the wheel code below still needs it. The clip
    // goes first, since the area's position was given in the coordinates outside it.
    const Ref<ScrollViewState> state = GUIScrollingCpp::States()->Peek();
    GUIClip::Internal_Pop();
    GUIScrollingCpp::States()->Pop();
    const Ref<Event> current = Event::get_current();
    // Areas end from the inside out, and the inner one uses the event, so an outer area under the
    // same mouse does not scroll as well.
    if (!handleScrollWheel || current->get_type() != EventType::ScrollWheel ||
        !state->position.Contains(current->get_mousePosition()))
        return;
    const Vector2 delta = current->get_delta();
    const float x = Mathf::Clamp(state->scrollPosition.x + delta.x * GUIScrollingCpp::kWheelFactor, 0.0f,
                                 state->viewRect.get_width() - state->visibleRect.get_width());
    const float y = Mathf::Clamp(state->scrollPosition.y + delta.y * GUIScrollingCpp::kWheelFactor, 0.0f,
                                 state->viewRect.get_height() - state->visibleRect.get_height());
    // A view smaller than the visible part makes the upper limit negative; this brings the result
    // back to 0. Otherwise a delta of 3 moves 60 units, up to the limit.
    state->scrollPosition = Vector2{Mathf::Max(x, 0.0f), Mathf::Max(y, 0.0f)};
    // Hands the position to the next BeginScrollArea with this id.
    state->apply = true;
    current->Use();
}

// Drops the states of areas that were begun but never ended, which would otherwise be taken for
// the enclosing area later.
void GUI::ResetScrollAreas()
{
    if (!scrollAreaStates.IsNull())
        scrollAreaStates->Clear();
}
} // namespace QuarnEngine
