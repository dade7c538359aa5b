/*
 * Turns the frame's touches and mouse state into pointer records, then drives hover, press, click,
 * drag and drop events from them. The records live in m_PointerData and carry state between
 * frames, so a delta is measured against the position the last call left. Touches run through
 * TouchSteps, which fetches a record, applies press and release, then moves the pointer or forgets
 * it. For the mouse, GetMousePointerEventData fills three records and m_MouseState and leaves the
 * press and release steps to its caller. Both paths borrow m_RaycastResultCache and empty it after
 * picking a hit.
 */
#include "ScriptAPI/UI/EventSystems/PointerInputModule.h"

#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/EventSystems/EventExecution.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;
using InputButton = PointerEventData::InputButton;

namespace
{
// Presses of one object closer together than this count up.
constexpr float kDoubleClickSeconds = 0.3f;

// Only the Locked state counts; any other lock state leaves the pointer working as usual. The
// mouse position, hover and drag steps all ask here, so they agree within a frame.
bool CursorLocked()
{
    return Cursor::get_lockState() == CursorLockMode::Locked;
}

// A null string becomes an empty one, so ToString can append the result without a test.
std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}
} // namespace

// A button that went down and up within one frame answers true here and in ReleasedThisFrame, so a
// quick tap loses neither step.
bool PointerInputModule::MouseButtonEventData::PressedThisFrame()
{
    return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased;
}

bool PointerInputModule::MouseButtonEventData::ReleasedThisFrame()
{
    return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased;
}

// The data object is made up front because SetButtonState writes through it without a null test.
void PointerInputModule::ButtonState::Ctor()
{
    m_EventData = ScriptRuntime::New<MouseButtonEventData>();
}

void PointerInputModule::MouseState::Ctor()
{
    m_TrackedButtons = ScriptRuntime::New<System::Collections::Generic::List<ButtonState>>();
}

bool PointerInputModule::MouseState::AnyPressesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->get_eventData()->PressedThisFrame())
            return true;
    return false;
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->get_eventData()->ReleasedThisFrame())
            return true;
    return false;
}

// Linear search by button; a miss appends a new entry, so the result is never null and a button is
// tracked once.
Ref<PointerInputModule::ButtonState> PointerInputModule::MouseState::GetButtonState(InputButton button)
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->get_button() == button)
            return (*m_TrackedButtons)[i];
    Ref<ButtonState> tracked = ScriptRuntime::New<ButtonState>();
    tracked->set_button(button);
    m_TrackedButtons->Add(tracked);
    return tracked;
}

// Overwrites the entry's data object in place, so anyone holding it from an earlier frame sees the
// new state.
void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton,
                                                    Ref<PointerEventData> data)
{
    Ref<MouseButtonEventData> eventData = GetButtonState(button)->get_eventData();
    eventData->buttonState = stateForMouseButton;
    eventData->buttonData = data;
}

void PointerInputModule::Ctor()
{
    BaseInputModule::Ctor();
    m_PointerData = ScriptRuntime::New<PointerDataMap>();
    // One MouseState serves the module for good: GetMousePointerEventData refills and returns this
    // same object, so a caller must not keep it as a snapshot of a past frame.
    m_MouseState = ScriptRuntime::New<MouseState>();
}

// The result tells whether a record was made, not whether one was found. For id 5 with create set,
// the first call returns true and the next returns false with the same record. Without create a
// miss gives false and a null record, so the caller has to test data.
bool PointerInputModule::GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create)
{
    if (Ref<PointerEventData>* found = m_PointerData->Find(id))
    {
        data = *found;
        return false;
    }
    if (!create)
    {
        data = nullptr;
        return false;
    }
    data = ScriptRuntime::New<PointerEventData>(get_eventSystem());
    // The id must be on the record as well as in the map key, since RemovePointerData finds the
    // entry through the record's own id.
    data->set_pointerId(id);
    m_PointerData->Add(id, data);
    return true;
}

void PointerInputModule::RemovePointerData(Ref<PointerEventData> data)
{
    m_PointerData->Remove(data->get_pointerId());
}

Ref<PointerEventData> PointerInputModule::GetTouchPointerEventData(Touch input, bool& pressed, bool& released)
{
    Ref<PointerEventData> data;
    const bool created = GetPointerData(input.get_fingerId(), data, true);
    data->Reset();
    const TouchPhase phase = input.get_phase();
    // A new record counts as a press even if the Began phase was never seen, so the finger still
    // gets its press steps.
    pressed = created || phase == TouchPhase::Began;
    released = phase == TouchPhase::Canceled || phase == TouchPhase::Ended;
    if (created)
        data->set_position(input.get_position());
    // The delta has to be taken before the position is overwritten. A finger going from (100, 200)
    // to (103, 204) gets (3, 4); on a press the delta is zero, as there is no earlier point to
    // measure from.
    data->set_delta(pressed ? Vector2{} : input.get_position() - data->get_position());
    data->set_position(input.get_position());
    data->set_button(InputButton::Left);
    if (phase == TouchPhase::Canceled)
    {
        // The old hit is replaced by an empty one, so the release that follows does not act on the
        // object under the finger last frame.
        data->set_pointerCurrentRaycast(RaycastResult{});
        return data;
    }
    get_eventSystem()->RaycastAll(data, m_RaycastResultCache);
    data->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    // The cache is shared by all pointers of the module; emptying it drops the references and
    // keeps these hits out of the next cast.
    m_RaycastResultCache->Clear();
    return data;
}

// Copies where the pointer is and what it is over, but not its button, press, click or drag state.
// Those stay with the target record, so each mouse button can hold its own press.
void PointerInputModule::CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to)
{
    to->set_position(from->get_position());
    to->set_delta(from->get_delta());
    to->set_scrollDelta(from->get_scrollDelta());
    to->set_pointerCurrentRaycast(from->get_pointerCurrentRaycast());
    to->set_pointerEnter(from->get_pointerEnter());
}

// Both edges are read before either is judged, since a press and release can fall in the same
// frame. NotChanged covers a button held down as well as one left alone.
FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    const bool pressed = get_input()->GetMouseButtonDown(buttonId);
    const bool released = get_input()->GetMouseButtonUp(buttonId);
    if (pressed && released)
        return FramePressState::PressedAndReleased;
    if (pressed)
        return FramePressState::Pressed;
    if (released)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventData()
{
    return GetMousePointerEventData(0);
}

// The id is ignored here; it exists for overrides. The left record does the work of reading the
// mouse and casting once, and the right and middle ones copy it.
Ref<PointerInputModule::MouseState> PointerInputModule::GetMousePointerEventData(int32_t)
{
    Ref<PointerEventData> left;
    const bool created = GetPointerData(kMouseLeftId, left, true);
    left->Reset();
    const Vector2 mouse = get_input()->get_mousePosition();
    // A new record starts at the mouse position, so its first delta below is zero instead of a
    // jump from the default position.
    if (created)
        left->set_position(mouse);
    if (CursorLocked())
    {
        // A locked cursor is put outside the screen with no movement, so the cast below is made
        // from a point off every pixel.
        left->set_position(Vector2{-1.0f, -1.0f});
        left->set_delta(Vector2{});
    }
    else
    {
        left->set_delta(mouse - left->get_position());
        left->set_position(mouse);
    }
    left->set_scrollDelta(get_input()->get_mouseScrollDelta());
    left->set_button(InputButton::Left);
    get_eventSystem()->RaycastAll(left, m_RaycastResultCache);
    left->set_pointerCurrentRaycast(FindFirstRaycast(m_RaycastResultCache));
    m_RaycastResultCache->Clear();

    Ref<PointerEventData> right;
    GetPointerData(kMouseRightId, right, true);
    // The copy comes after the cast so that it carries the hit, and the button is set afterwards
    // for each record.
    CopyFromTo(left, right);
    right->set_button(InputButton::Right);
    Ref<PointerEventData> middle;
    GetPointerData(kMouseMiddleId, middle, true);
    CopyFromTo(left, middle);
    middle->set_button(InputButton::Middle);

    m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), left);
    m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), right);
    m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middle);
    return m_MouseState;
}

Ref<PointerEventData> PointerInputModule::GetLastPointerEventData(int32_t id)
{
    Ref<PointerEventData> data;
    GetPointerData(id, data, false);
    return data;
}

// Answers from the hover state of the last processed frame, without a new cast. An id with no
// record gives false.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    Ref<PointerEventData> data = GetLastPointerEventData(pointerId);
    return data && static_cast<bool>(data->get_pointerEnter());
}

bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    const Vector2 travelled = pressPos - currentPos;
    // Squares are compared to avoid a square root, and reaching the threshold exactly is enough.
    // With threshold 10, a move of (6, 8) gives 36 + 64 = 100 against 100, so the drag starts.
    return travelled.x * travelled.x + travelled.y * travelled.y >= threshold * threshold;
}

void PointerInputModule::ProcessMove(Ref<PointerEventData> pointerEvent)
{
    // While the cursor is locked the target is null, so the pointer leaves whatever it hovered.
    Ref<GameObject> target = CursorLocked() ? Ref<GameObject>() : pointerEvent->get_pointerCurrentRaycast().gameObject;
    HandlePointerExitAndEnter(pointerEvent, target);
}

// Order within one call: begin drag, then the up event for a pressed object that is not the
// dragged one, then the drag itself. The move that crosses the threshold therefore sends both
// begin and drag. A pointer that did not move sends nothing.
void PointerInputModule::ProcessDrag(Ref<PointerEventData> pointerEvent)
{
    if (!pointerEvent->IsPointerMoving() || CursorLocked() || !pointerEvent->get_pointerDrag())
        return;
    if (!pointerEvent->get_dragging() &&
        ShouldStartDrag(pointerEvent->get_pressPosition(), pointerEvent->get_position(),
                        static_cast<float>(get_eventSystem()->get_pixelDragThreshold()), pointerEvent->get_useDragThreshold()))
    {
        EventExecution::Execute<IBeginDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent);
        pointerEvent->set_dragging(true);
    }
    if (!pointerEvent->get_dragging())
        return;
    Ref<GameObject> press = pointerEvent->get_pointerPress();
    Ref<GameObject> drag = pointerEvent->get_pointerDrag();
    if (!press || press.Get() != drag.Get())
    {
        EventExecution::Execute<IPointerUpHandler>(press, pointerEvent);
        // With eligibility gone and the pressed object forgotten, ReleasePointer cannot click the
        // object this drag left behind.
        pointerEvent->set_eligibleForClick(false);
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->set_rawPointerPress(nullptr);
    }
    EventExecution::Execute<IDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent);
}

void PointerInputModule::ClearSelection()
{
    Ref<BaseEventData> baseEventData = GetBaseEventData();
    // The exits need the hover state held in the records, so they must go out before the map is
    // cleared.
    for (const auto& entry : *m_PointerData)
        HandlePointerExitAndEnter(entry.get_Value(), nullptr);
    m_PointerData->Clear();
    get_eventSystem()->SetSelectedGameObject(nullptr, baseEventData);
}

void PointerInputModule::DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<BaseEventData> pointerEvent)
{
    Ref<GameObject> selectable = EventExecution::FindHandlerObject<ISelectHandler>(currentOverGo);
    Ref<GameObject> selected = get_eventSystem()->get_currentSelectedGameObject();
    // Two nulls count as the same: a press on nothing selectable with nothing selected leaves the
    // event system alone. A null on one side only is a change.
    const bool same = selectable ? selected && selected.Get() == selectable.Get() : !selected;
    if (!same)
        get_eventSystem()->SetSelectedGameObject(nullptr, pointerEvent);
}

void PointerInputModule::PressPointer(const Ref<PointerEventData>& pointerEvent, const Ref<GameObject>& currentOverGo,
                                      bool enterOnPress)
{
    pointerEvent->set_eligibleForClick(true);
    pointerEvent->set_delta(Vector2{});
    pointerEvent->set_dragging(false);
    // Switched back on at each press, before the potential-drag event at the end, so a drag
    // handler can turn the threshold off there for this drag alone.
    pointerEvent->set_useDragThreshold(true);
    // ProcessDrag measures the travel from this point.
    pointerEvent->set_pressPosition(pointerEvent->get_position());
    pointerEvent->set_pointerPressRaycast(pointerEvent->get_pointerCurrentRaycast());
    DeselectIfSelectionChanged(currentOverGo, pointerEvent);
    // A finger has no hover before it lands, so the enter events must precede the down event. An
    // object already entered is not entered twice.
    if (enterOnPress && !EngineEquals(pointerEvent->get_pointerEnter(), currentOverGo))
    {
        HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        pointerEvent->set_pointerEnter(currentOverGo);
    }
    Ref<GameObject> newPressed = EventExecution::ExecuteUpwards<IPointerDownHandler>(currentOverGo, pointerEvent);
    // An object that handles clicks but not presses still becomes the pressed object; otherwise
    // ReleasePointer would have nothing to match the click against.
    if (!newPressed)
        newPressed = EventExecution::FindHandlerObject<IPointerClickHandler>(currentOverGo);
    const float now = Time::get_unscaledTime();
    if (EngineEquals(newPressed, pointerEvent->get_lastPress()))
    {
        // The old click time must be read before it is replaced below. Presses of one object at
        // 1.0, 1.2 and 1.6 s count 1, 2 and 1, as the last gap of 0.4 s is too long.
        const float sinceLast = now - pointerEvent->get_clickTime();
        pointerEvent->set_clickCount(sinceLast < kDoubleClickSeconds ? pointerEvent->get_clickCount() + 1 : 1);
    }
    else
    {
        pointerEvent->set_clickCount(1);
    }
    pointerEvent->set_pointerPress(newPressed);
    pointerEvent->set_rawPointerPress(currentOverGo);
    pointerEvent->set_clickTime(now);
    pointerEvent->set_pointerDrag(EventExecution::FindHandlerObject<IDragHandler>(currentOverGo));
    if (pointerEvent->get_pointerDrag())
        EventExecution::Execute<IInitializePotentialDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent);
}

// The up event comes first, while the pressed object is still known. Click and drop exclude each
// other: an object that is both pressed and dragged keeps its eligibility, so a release over it is
// a click and no drop is sent.
void PointerInputModule::ReleasePointer(const Ref<PointerEventData>& pointerEvent, const Ref<GameObject>& currentOverGo)
{
    EventExecution::Execute<IPointerUpHandler>(pointerEvent->get_pointerPress(), pointerEvent);
    Ref<GameObject> clickHandler = EventExecution::FindHandlerObject<IPointerClickHandler>(currentOverGo);
    const bool dragging = pointerEvent->get_pointerDrag() && pointerEvent->get_dragging();
    if (EngineEquals(pointerEvent->get_pointerPress(), clickHandler) && pointerEvent->get_eligibleForClick())
        EventExecution::Execute<IPointerClickHandler>(pointerEvent->get_pointerPress(), pointerEvent);
    else if (dragging)
        EventExecution::ExecuteUpwards<IDropHandler>(currentOverGo, pointerEvent);
    pointerEvent->set_eligibleForClick(false);
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->set_rawPointerPress(nullptr);
    // The drag state is read again after the handlers above have run. The end event must precede
    // the two resets below, which forget its target.
    if (pointerEvent->get_pointerDrag() && pointerEvent->get_dragging())
        EventExecution::Execute<IEndDragHandler>(pointerEvent->get_pointerDrag(), pointerEvent);
    pointerEvent->set_dragging(false);
    pointerEvent->set_pointerDrag(nullptr);
}

// The two tests are independent, and press runs first: a finger first seen in its Ended phase gets
// both steps in one frame.
void PointerInputModule::TouchPressSteps(const Ref<PointerEventData>& pointerEvent, bool pressed, bool released)
{
    Ref<GameObject> currentOverGo = pointerEvent->get_pointerCurrentRaycast().gameObject;
    if (pressed)
        PressPointer(pointerEvent, currentOverGo, true);
    if (released)
    {
        ReleasePointer(pointerEvent, currentOverGo);
        // Only the first exit handler up the chain hears a lifted finger; hovered stays as it is.
        EventExecution::ExecuteUpwards<IPointerExitHandler>(pointerEvent->get_pointerEnter(), pointerEvent);
        pointerEvent->set_pointerEnter(nullptr);
    }
}

// When no touch was pressed or released, inputPointerEvent keeps what the caller passed in.
void PointerInputModule::TouchSteps(Ref<PointerEventData>& inputPointerEvent)
{
    for (int32_t i = 0; i < get_input()->get_touchCount(); ++i)
    {
        const Touch touch = get_input()->GetTouch(i);
        if (touch.get_type() == TouchType::Indirect)
            continue;
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = GetTouchPointerEventData(touch, pressed, released);
        TouchPressSteps(pointer, pressed, released);
        if (pressed || released)
            inputPointerEvent = pointer;
        if (!released)
        {
            ProcessMove(pointer);
            ProcessDrag(pointer);
        }
        else
        {
            // Must come last, as the release steps still use the record. A finger id seen again
            // later then gets a new record, which counts as a press.
            RemovePointerData(pointer);
        }
    }
}

Ref<System::String> PointerInputModule::ToString()
{
    std::string text = "<b>Pointer Input Module of type: </b>" + Utf8(GetType()->get_Name()) + "\n";
    for (const auto& entry : *m_PointerData)
    {
        if (!entry.get_Value())
            continue;
        text += "<B>Pointer:</b> " + std::to_string(entry.get_Key()) + "\n" + Utf8(entry.get_Value()->ToString()) + "\n";
    }
    return System::String::FromUtf8(text);
}
} // namespace QuarnEngine::UI
