/*
 * Turns polled input into UI events through the pointer helpers inherited from PointerInputModule.
 * UpdateModule samples the pointer position that ShouldActivateModule compares, and Process does
 * the event work. In the standalone module Process runs selection update, then touch or mouse,
 * then navigation, and an event used at one navigation stage stops the later ones. Both modules
 * keep the last pressed or released pointer in m_InputPointerEvent, so that UpdateModule can end
 * its drag when the application loses focus.
 */
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/EventSystems/EventExecution.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// The dead zone of a navigation move.
constexpr float kMoveDeadZone = 0.6f;

bool IsZero(float value)
{
    return Mathf::Approximately(value, 0.0f);
}

// There is no threshold: any nonzero difference counts as movement. The squared length is enough
// for this test and needs no square root.
bool MouseMoved(Vector2 now, Vector2 before)
{
    return (now - before).get_sqrMagnitude() > 0.0f;
}

// A pointer whose drag is under way: a lost focus ends it.
bool IsDragging(const Ref<PointerEventData>& pointerEvent)
{
    return pointerEvent && pointerEvent->get_pointerDrag() && pointerEvent->get_dragging();
}
} // namespace

void StandaloneInputModule::Ctor()
{
    PointerInputModule::Ctor();
    m_HorizontalAxis = System::String::FromUtf8(DefaultInputNames::kHorizontalAxis);
    m_VerticalAxis = System::String::FromUtf8(DefaultInputNames::kVerticalAxis);
    m_SubmitButton = System::String::FromUtf8(DefaultInputNames::kSubmitButton);
    m_CancelButton = System::String::FromUtf8(DefaultInputNames::kCancelButton);
}

// On families other than these three the module keeps processing input without focus.
bool StandaloneInputModule::ShouldIgnoreEventsOnNoFocus()
{
    const OperatingSystemFamily family = SystemInfo::get_operatingSystemFamily();
    return family == OperatingSystemFamily::MacOSX || family == OperatingSystemFamily::Windows ||
           family == OperatingSystemFamily::Linux;
}

void StandaloneInputModule::UpdateModule()
{
    // Returning here leaves both stored positions untouched, so the first update after focus
    // returns compares the new position with the one from before the loss.
    if (!get_eventSystem()->get_isFocused() && ShouldIgnoreEventsOnNoFocus())
    {
        // The release must come before the reference is dropped, as the pointer holds the drag
        // target and the object it is over.
        if (IsDragging(m_InputPointerEvent))
            ReleaseMouse(m_InputPointerEvent, m_InputPointerEvent->get_pointerCurrentRaycast().gameObject);
        m_InputPointerEvent = nullptr;
        return;
    }
    // The old sample is shifted before the new one is read; in the other order the two would
    // always match and mouse movement could never activate the module.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = get_input()->get_mousePosition();
}

bool StandaloneInputModule::IsModuleSupported()
{
    return m_ForceModuleActive || get_input()->get_mousePresent() || get_input()->get_touchSupported();
}

bool StandaloneInputModule::ShouldActivateModule()
{
    // A refusal by the base class wins even over m_ForceModuleActive.
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    bool shouldActivate = m_ForceModuleActive;
    shouldActivate |= get_input()->GetButtonDown(m_SubmitButton);
    shouldActivate |= get_input()->GetButtonDown(m_CancelButton);
    shouldActivate |= !IsZero(get_input()->GetAxisRaw(m_HorizontalAxis));
    shouldActivate |= !IsZero(get_input()->GetAxisRaw(m_VerticalAxis));
    // Relies on UpdateModule having run, as that is what refreshes the two positions.
    shouldActivate |= MouseMoved(m_MousePosition, m_LastMousePosition);
    shouldActivate |= get_input()->GetMouseButtonDown(0);
    shouldActivate |= get_input()->get_touchCount() > 0;
    return shouldActivate;
}

void StandaloneInputModule::ActivateModule()
{
    if (!get_eventSystem()->get_isFocused() && ShouldIgnoreEventsOnNoFocus())
        return;
    BaseInputModule::ActivateModule();
    // Both positions start equal, so activation itself does not register as mouse movement.
    m_MousePosition = get_input()->get_mousePosition();
    m_LastMousePosition = m_MousePosition;
    Ref<GameObject> toSelect = get_eventSystem()->get_currentSelectedGameObject();
    // An existing selection is kept; the event system's first selected object is only the
    // fallback.
    if (!toSelect)
        toSelect = get_eventSystem()->get_firstSelectedGameObject();
    get_eventSystem()->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    if (!get_eventSystem()->get_isFocused() && ShouldIgnoreEventsOnNoFocus())
        return;
    // If the selected object uses the update event, for instance a text field taking keys, move
    // and submit are skipped this frame. Pointer input is still processed.
    bool usedEvent = SendUpdateEventToSelectedObject();
    // Touches replace the mouse for the whole frame.
    if (!ProcessTouchEvents() && get_input()->get_mousePresent())
        ProcessMouseEvent(0);
    if (get_eventSystem()->get_sendNavigationEvents())
    {
        // The selection is read again inside each send, so navigation acts on whatever the pointer
        // events above left selected. A used move also holds back submit and cancel.
        if (!usedEvent)
            usedEvent |= SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
}

bool StandaloneInputModule::ProcessTouchEvents()
{
    TouchSteps(m_InputPointerEvent);
    // The result tells whether touches exist, not whether an event was handled.
    return get_input()->get_touchCount() > 0;
}

void StandaloneInputModule::ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released)
{
    TouchPressSteps(pointerEvent, pressed, released);
    // Remembered only on the press and release frames; a touch that is merely held does not
    // replace the stored pointer.
    if (pressed || released)
        m_InputPointerEvent = pointerEvent;
}

void StandaloneInputModule::ReleaseMouse(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo)
{
    ReleasePointer(pointerEvent, currentOverGo);
    // When the object under the pointer differs from the one recorded as entered, hover is updated
    // in two passes, first with no target and then with the object now under the pointer.
    if (!EngineEquals(currentOverGo, pointerEvent->get_pointerEnter()))
    {
        HandlePointerExitAndEnter(pointerEvent, nullptr);
        HandlePointerExitAndEnter(pointerEvent, currentOverGo);
    }
    m_InputPointerEvent = pointerEvent;
}

// Without a selection the result is false, which lets navigation go on in Process.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    if (!selected)
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    EventExecution::Execute<IUpdateSelectedHandler>(selected, data);
    return data->get_used();
}

Vector2 StandaloneInputModule::GetRawMoveVector()
{
    Vector2 move{get_input()->GetAxisRaw(m_HorizontalAxis), get_input()->GetAxisRaw(m_VerticalAxis)};
    // On the frame a direction is pressed its axis snaps to full strength, so a smoothed axis
    // still near its start passes the dead zone. For example, a raw 0.2 becomes 1 on that frame,
    // while the same 0.2 a frame later stays 0.2. An axis at exactly 0 stays 0.
    if (get_input()->GetButtonDown(m_HorizontalAxis))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (get_input()->GetButtonDown(m_VerticalAxis))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float now = Time::get_unscaledTime();
    const Vector2 move = GetRawMoveVector();
    // Letting go resets the count but keeps the last direction and time, so a new press in the
    // same direction waits only for the rate limit, not the repeat delay.
    if (IsZero(move.x) && IsZero(move.y))
    {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    // Directions less than 90 degrees apart count as the same. Right (1, 0) followed by up (0, 1)
    // gives 0 and so starts a new direction.
    const bool similarDir = Vector2::Dot(move, m_LastMoveVector) > 0.0f;
    // With the defaults of 0.5 s delay and 10 actions per second, a direction held from 2.0 s
    // moves at 2.0, next once past 2.5, then at intervals of just over 0.1 s. The long delay
    // applies only while the count is 1; a changed direction takes the short wait below.
    if (similarDir && m_ConsecutiveMoveCount == 1)
    {
        if (now <= m_PrevActionTime + m_RepeatDelay)
            return false;
    }
    else if (now <= m_PrevActionTime + 1.0f / m_InputActionsPerSecond)
    {
        return false;
    }
    Ref<AxisEventData> axisEventData = GetAxisEventData(move.x, move.y, kMoveDeadZone);
    // A move inside the dead zone sends nothing and leaves the time and direction of the last real
    // move unchanged.
    if (axisEventData->get_moveDir() != MoveDirection::None)
    {
        EventExecution::Execute<IMoveHandler>(get_eventSystem()->get_currentSelectedGameObject(), axisEventData);
        // After a turn the count becomes 1 again, so the new direction also gets the long delay
        // before it repeats.
        if (!similarDir)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        m_PrevActionTime = now;
        m_LastMoveVector = move;
    }
    else
    {
        m_ConsecutiveMoveCount = 0;
    }
    return axisEventData->get_used();
}

bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    if (!get_eventSystem()->get_currentSelectedGameObject())
        return false;
    Ref<BaseEventData> data = GetBaseEventData();
    if (get_input()->GetButtonDown(m_SubmitButton))
        EventExecution::Execute<ISubmitHandler>(get_eventSystem()->get_currentSelectedGameObject(), data);
    // Submit and cancel can both fire in one frame and share one event object. The selection is
    // fetched again because a submit handler may have changed it.
    if (get_input()->GetButtonDown(m_CancelButton))
        EventExecution::Execute<ICancelHandler>(get_eventSystem()->get_currentSelectedGameObject(), data);
    return data->get_used();
}

void StandaloneInputModule::ProcessMouseEvent()
{
    ProcessMouseEvent(0);
}

// Hover follows the left button's pointer data alone; right and middle get press and drag handling
// but no ProcessMove. Within a button the press comes before the drag, so a drag starts from
// up-to-date press state.
void StandaloneInputModule::ProcessMouseEvent(int32_t id)
{
    Ref<MouseState> mouseData = GetMousePointerEventData(id);
    Ref<MouseButtonEventData> left = mouseData->GetButtonState(PointerEventData::InputButton::Left)->get_eventData();
    m_CurrentFocusedGameObject = left->buttonData->get_pointerCurrentRaycast().gameObject;
    ProcessMousePress(left);
    ProcessMove(left->buttonData);
    ProcessDrag(left->buttonData);
    Ref<MouseButtonEventData> right = mouseData->GetButtonState(PointerEventData::InputButton::Right)->get_eventData();
    ProcessMousePress(right);
    ProcessDrag(right->buttonData);
    Ref<MouseButtonEventData> middle = mouseData->GetButtonState(PointerEventData::InputButton::Middle)->get_eventData();
    ProcessMousePress(middle);
    ProcessDrag(middle->buttonData);
    if (!IsZero(left->buttonData->get_scrollDelta().get_sqrMagnitude()))
    {
        // The scroll goes to a handler found from the object under the pointer, not to the
        // selected object.
        Ref<GameObject> scrollHandler =
            EventExecution::FindHandlerObject<IScrollHandler>(left->buttonData->get_pointerCurrentRaycast().gameObject);
        EventExecution::ExecuteUpwards<IScrollHandler>(scrollHandler, left->buttonData);
    }
}

void StandaloneInputModule::ProcessMousePress(Ref<MouseButtonEventData> data)
{
    Ref<PointerEventData> pointerEvent = data->buttonData;
    Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().gameObject;
    if (data->PressedThisFrame())
    {
        PressPointer(pointerEvent, currentOverGo, false);
        m_InputPointerEvent = pointerEvent;
    }
    // A separate test rather than an else, so a button pressed and released within one frame gets
    // both steps, press first.
    if (data->ReleasedThisFrame())
        ReleaseMouse(pointerEvent, currentOverGo);
}

bool TouchInputModule::UseFakeInput()
{
    return !get_input()->get_touchSupported();
}

void TouchInputModule::UpdateModule()
{
    // Here focus loss counts on every platform, the drag target receives only the end-drag event,
    // and position sampling carries on below.
    if (!get_eventSystem()->get_isFocused())
    {
        if (IsDragging(m_InputPointerEvent))
            EventExecution::Execute<IEndDragHandler>(m_InputPointerEvent->get_pointerDrag(), m_InputPointerEvent);
        m_InputPointerEvent = nullptr;
    }
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = get_input()->get_mousePosition();
}

bool TouchInputModule::IsModuleSupported()
{
    // A mouse alone does not make this module supported; it must be forced for the faked touch to
    // be used.
    return m_ForceModuleActive || get_input()->get_touchSupported();
}

bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    if (m_ForceModuleActive)
        return true;
    if (UseFakeInput())
    {
        const bool wantsEnable = get_input()->GetMouseButtonDown(0);
        // With faked input, moving the mouse is enough to activate, even with no button down.
        return MouseMoved(m_MousePosition, m_LastMousePosition) || wantsEnable;
    }
    return get_input()->get_touchCount() > 0;
}

void TouchInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        TouchSteps(m_InputPointerEvent);
}

void TouchInputModule::FakeTouches()
{
    Ref<MouseButtonEventData> left =
        GetMousePointerEventData(0)->GetButtonState(PointerEventData::InputButton::Left)->get_eventData();
    Ref<PointerEventData> pointer = left->buttonData;
    // Cleared before the press is processed, so mouse travel from before the press is not taken as
    // movement of the new touch.
    if (left->PressedThisFrame())
        pointer->set_delta(Vector2{});
    ProcessTouchPress(pointer, left->PressedThisFrame(), left->ReleasedThisFrame());
    // Move and drag run only while the button is held, since a touch has no hover between
    // contacts.
    if (get_input()->GetMouseButton(0))
    {
        ProcessMove(pointer);
        ProcessDrag(pointer);
    }
}

void TouchInputModule::ProcessTouchPress(const Ref<PointerEventData>& pointerEvent, bool pressed, bool released)
{
    TouchPressSteps(pointerEvent, pressed, released);
    if (pressed || released)
        m_InputPointerEvent = pointerEvent;
}

Ref<System::String> TouchInputModule::ToString()
{
    std::string text = UseFakeInput() ? "Input: Faked" : "Input: Touch";
    if (UseFakeInput())
    {
        // The pointer may not exist yet; the text then holds only the heading.
        if (Ref<PointerEventData> pointer = GetLastPointerEventData(kMouseLeftId))
            text += "\n" + pointer->ToString()->ToUtf8();
    }
    else
    {
        for (const auto& entry : *m_PointerData)
            if (entry.get_Value())
                text += "\n" + entry.get_Value()->ToString()->ToUtf8();
    }
    return System::String::FromUtf8(text);
}
} // namespace QuarnEngine::UI
