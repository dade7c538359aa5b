/*
 * Turns fingers, mouse, pad and keys into one set of events: press, release, tap, double tap,
 * drag, pan, zoom and named gestures. OnActivated hooks up the finger events, recognizers and
 * actions, and SelectHandler attaches the handler that fits the current device. A press goes
 * through IsPointerBlocked to PointerDown, which stores where and when it began; PointerUp reads
 * that, and the blocked flag, to tell a tap from a plain release. Holds are kept as pending flags,
 * which movement, a change of level state or a rig event clears.
 */
#include "Game/Input/PointerInputController.h"
#include "Game/LevelState/LevelState.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/InteractionRig.h"
#include "Game/Input/Editing/SecondaryModeSource.h"
#include "Game/Input/IControllerCursor.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/PointerNames.h"
#include "Game/Input/UiHitTester.h"
#include "Game/Input/VirtualPointer.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/UiState/HoverHighlight.h"
#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Slider.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/FingerEvents.h"
#include "StandIns/GestureKit/PressRecognizer.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
using GestureKit::DragRecognizer;
using GestureKit::FingerEvents;
using GestureKit::PressRecognizer;
using QuarnEngine::Input;

namespace PointerInputControllerDetail
{
using enum Brenvik::LevelState;

// A release this soon after its press (or tap) is a tap (or double tap); a tap moves less than this.
constexpr float kTapTime = 0.3f;
constexpr float kTapDistance = 60.0f;
// A held primary mouse button fires the short press gesture after this time and the primary
// gesture after the longer one, so one long hold raises both.
constexpr float kShortHoldTime = 0.15f;
constexpr float kLongHoldTime = 0.3f;
// In pixels: the double tap tolerance does not go below this, however few dots the screen has.
constexpr float kMinimumTolerance = 15.0f;
// The pad button whose flag slows the sticks (the layer's button numbering).
constexpr int32_t kPrecisionButton = 4;
// Stick steps are written for a 1920 pixel wide screen.
constexpr float kReferenceWidth = 1920.0f;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// A null name matches nothing; otherwise the match is exact, upper and lower case included.
bool Named(const Ref<System::String>& name, const char* text)
{
    return name && name->ToUtf8() == text;
}

// Limited to length 1.
Vector2 ClampLength(Vector2 v)
{
    // A zero vector is not divided, as its length is not above 1. (1, 1) has length 1.414 and
    // becomes about (0.707, 0.707), while (0.3, 0.4) stays as it is.
    const float length = v.get_magnitude();
    return length > 1.0f ? v / length : v;
}

// The recognizer of that kind on the child object of that name.
template <class T> Ref<T> RecognizerNamed(PointerInputController& controller, const char* name)
{
    // Inactive children are searched too and the first match wins. Without a match the result is
    // null, which is why the recognizers are tested before each use.
    Ref<System::Array<T>> found = controller.get_gameObject()->template GetComponentsInChildren<T>(true);
    for (int32_t i = 0; found && i < found->Length(); ++i)
        if (Named((*found)[i]->get_name(), name))
            return (*found)[i];
    return Ref<T>();
}

template <class T> Ref<T> Find()
{
    return QuarnEngine::Object::FindObjectOfType<T>();
}
} // namespace PointerInputControllerDetail

namespace Detail = PointerInputControllerDetail;

void PointerInputController::Ctor()
{
    InputReceiver::Ctor();
}

// ---- events ----

// ---- reads ----

Vector2 PointerInputController::get_PointerPosition()
{
    // With the pad the cursor indicator says where the pointer is; for touch and mouse, or without
    // an indicator, it is the shared point.
    if (get_CurrentInputDevice() == InputDevice::Gamepad && cursorIndicator)
        return cursorIndicator->get_ScreenPosition();
    return get_SharedPointerPosition();
}

// OnLeftStick adds its step to this point and not to the cursor's position. It is (0, 0) while no
// VirtualPointer exists.
Vector2 PointerInputController::get_SharedPointerPosition()
{
    return VirtualPointer::DoesInstanceExist() ? VirtualPointer::get_Instance()->get_Point()
                                                      : Vector2{};
}

bool PointerInputController::get_IsTouching()
{
    // A mouse alone leaves the touch count at 0, so the recognizer callbacks use this to tell a
    // finger from the mouse.
    return (Input::get_touchSupported() || Input::get_mousePresent()) && Input::get_touchCount() > 0;
}

void PointerInputController::set_ShortHoldPending(bool value)
{
    // The hovered item is refreshed on a real change only, so callers may clear the flag as often
    // as they like.
    if (value == ShortHoldPending)
        return;
    ShortHoldPending = value;
    if (selection && selection->hovered)
        selection->hovered->Refresh();
}

bool PointerInputController::IsLongHoldPendingForPointer()
{
    return LongHoldPending && get_CurrentInputDevice() != InputDevice::Gamepad;
}

// This, MapPosition and GetHandlerDescription need a current handler, so SelectHandler must have
// chosen one before they are called.
bool PointerInputController::IsHandlerEngaged()
{
    return currentHandler->IsEngaged();
}

Vector2 PointerInputController::MapPosition(Vector2 position)
{
    return currentHandler->MapPosition(position);
}

Ref<System::Object> PointerInputController::GetHandlerDescription()
{
    return currentHandler->GetDescription();
}

LevelState PointerInputController::CurrentLevelState()
{
    // Without a broadcaster the state is kNone, which matches none of the states tested here:
    // nothing is blocked and no state button fires.
    return stateBroadcaster ? stateBroadcaster->get_State() : LevelState::kNone;
}

bool PointerInputController::IsJointMoving()
{
    return jointMover && jointMover->get_IsMoving();
}

// ---- life cycle ----

Ref<System::Object> PointerInputController::OnInitialize()
{
    using namespace PointerNames;
    // The drag and the long press recognizer are both looked up under the primary gesture's name;
    // only their type tells them apart.
    dragRecognizer = Detail::RecognizerNamed<DragRecognizer>(*this, kPrimaryGesture);
    panRecognizer = Detail::RecognizerNamed<DragRecognizer>(*this, kPanGesture);
    longPressRecognizer = Detail::RecognizerNamed<PressRecognizer>(*this, kPrimaryGesture);
    shortPressRecognizer = Detail::RecognizerNamed<PressRecognizer>(*this, kShortPressGesture);
    uiHitTester = Detail::Find<UiHitTester>();
    deviceTracker = Detail::Find<InputModeController>();
    cursorIndicator = ControllerCursorLookup::Find();
    selection = Detail::Find<Session::SelectionManager>();
    secondaryModeSource = Detail::Find<SecondaryModeSource>();
    jointMover = Detail::Find<JointMover>();
    // Scene data holds no setting of an interface type: unset handlers are the ones on this object, in
    // its order, the touch handler first.
    if (!touchHandler || !pointerHandler)
    {
        // The order of the components on the object decides which handler serves which device. A
        // single one fills the touch slot only, and a slot already set is kept.
        Ref<System::Array<IPointerHandler>> own = get_gameObject()->GetComponents<IPointerHandler>();
        const int32_t count = own ? own->Length() : 0;
        if (!touchHandler && count > 0)
            touchHandler = (*own)[0];
        if (!pointerHandler && count > 1)
            pointerHandler = (*own)[1];
    }
    if (!settings && GameSettings::DoesInstanceExist())
        settings = GameSettings::get_Instance();
    // From here on interactionRig is the new instance and not the object it was set to, so
    // OnActivate subscribes to the instance.
    if (interactionRig)
        interactionRig = QuarnEngine::Object::Instantiate(interactionRig);
    if (StateBroadcaster::DoesInstanceExist())
        stateBroadcaster = StateBroadcaster::get_Instance();
    return InputReceiver::OnInitialize();
}

void PointerInputController::OnActivate()
{
    InputReceiver::OnActivate();
    // Both subscriptions end in ResetGestureState, and OnDeactivate removes the same two.
    if (stateBroadcaster)
        stateBroadcaster->add_Event1(StateChange::Bind<&PointerInputController::OnStateEntered>(this));
    if (interactionRig)
        interactionRig->add_RigEvent(System::Action<>::Bind<&PointerInputController::OnRigEvent>(this));
}

void PointerInputController::OnDeactivate()
{
    InputReceiver::OnDeactivate();
    if (stateBroadcaster)
        stateBroadcaster->remove_Event1(StateChange::Bind<&PointerInputController::OnStateEntered>(this));
    if (interactionRig)
        interactionRig->remove_RigEvent(System::Action<>::Bind<&PointerInputController::OnRigEvent>(this));
}

void PointerInputController::OnActivated()
{
    InputReceiver::OnActivated();
    // Keeps a finger from also arriving as mouse input, which would take one press through both
    // the touch and the mouse path.
    Input::set_simulateMouseWithTouches(false);
    // A finger or button already down at this moment raises nothing when it is released. The next
    // press that IsPointerBlocked lets through clears the flag.
    blocked = true;
    SubscribeWhileActive(true);
    if (deviceTracker)
    {
        // Kept while inactive; removed first so that a second activation does not add it twice.
        Ref<System::Action<>> select = System::Action<>::Bind<&PointerInputController::SelectHandler>(this);
        deviceTracker->remove_ModeChanged(select);
        deviceTracker->add_ModeChanged(select);
    }
    // No device change has been reported yet on the first activation, so the handler is chosen
    // directly.
    SelectHandler();
}

void PointerInputController::OnDeactivated()
{
    InputReceiver::OnDeactivated();
    // PointerUp returns early from now on, so a press cut off by the deactivation does not end as
    // a tap.
    blocked = true;
    SubscribeWhileActive(false);
}

void PointerInputController::OnDestroy()
{
    SubscribeWhileActive(false);
    // A device change must not reach a destroyed controller.
    if (deviceTracker)
        deviceTracker->remove_ModeChanged(System::Action<>::Bind<&PointerInputController::SelectHandler>(this));
    InputReceiver::OnDestroy();
}

void PointerInputController::SubscribeWhileActive(bool subscribe)
{
    using GestureKit::DragHandler;
    using GestureKit::FingerDownHandler;
    using GestureKit::FingerUpHandler;
    using GestureKit::PinchMoveHandler;
    using GestureKit::PressHandler;
    // Each delegate is bound once and serves both the removal and the adding, so the two name the
    // same method on the same object.
    Ref<FingerDownHandler> down = FingerDownHandler::Bind<&PointerInputController::OnFingerDown>(this);
    Ref<FingerUpHandler> up = FingerUpHandler::Bind<&PointerInputController::OnFingerUp>(this);
    Ref<PinchMoveHandler> pinch = PinchMoveHandler::Bind<&PointerInputController::OnPinchMove>(this);
    Ref<DragHandler> drag = DragHandler::Bind<&PointerInputController::OnDrag>(this);
    Ref<DragHandler> pan = DragHandler::Bind<&PointerInputController::OnPan>(this);
    // Both press recognizers share this delegate; OnPress passes on the recognizer's name, which
    // is how listeners tell them apart.
    Ref<PressHandler> press = PressHandler::Bind<&PointerInputController::OnPress>(this);
    Ref<ActionHandler> action = ActionHandler::Bind<&PointerInputController::OnAction>(this);
    // Removing first keeps one subscription of each however often this runs.
    FingerEvents::remove_FingerDown(down);
    FingerEvents::remove_FingerUp(up);
    FingerEvents::remove_PinchMove(pinch);
    if (dragRecognizer)
        dragRecognizer->remove_Dragged(drag);
    if (panRecognizer)
        panRecognizer->remove_Dragged(pan);
    if (longPressRecognizer)
        longPressRecognizer->remove_Pressed(press);
    if (shortPressRecognizer)
        shortPressRecognizer->remove_Pressed(press);
    remove_ActionTriggered(action);
    // OnDeactivated and OnDestroy end here with everything removed.
    if (!subscribe)
        return;
    FingerEvents::add_FingerDown(down);
    FingerEvents::add_FingerUp(up);
    FingerEvents::add_PinchMove(pinch);
    if (dragRecognizer)
        dragRecognizer->add_Dragged(drag);
    if (panRecognizer)
        panRecognizer->add_Dragged(pan);
    if (longPressRecognizer)
        longPressRecognizer->add_Pressed(press);
    if (shortPressRecognizer)
        shortPressRecognizer->add_Pressed(press);
    add_ActionTriggered(action);
}

void PointerInputController::SelectHandler()
{
    // A device change drops the modifier. If its key is still down, the next Held phase in
    // OnButton sets it again.
    modifierHeld = false;
    // Stays null for any other device, or when the slot is unset; the current handler is then
    // detached and none takes its place.
    Ref<IPointerHandler> wanted;
    switch (get_CurrentInputDevice())
    {
    case InputDevice::Touch:
        wanted = touchHandler;
        break;
    case InputDevice::MouseKeyboard:
    case InputDevice::Gamepad:
        wanted = pointerHandler;
        break;
    }
    // Compared by object, so a change between mouse and pad, which share pointerHandler, detaches
    // nothing.
    if (wanted.GetObject() == currentHandler.GetObject())
        return;
    Ref<PointerInputController> self(this);
    if (currentHandler)
    {
        // The old handler loses its listener before the new one gets it, so notifications do not
        // arrive from both.
        currentHandler->Detach(self);
        currentHandler->RemoveNotifyListener(HandlerNotified);
    }
    currentHandler = wanted;
    if (currentHandler)
    {
        currentHandler->Attach(self);
        currentHandler->AddNotifyListener(HandlerNotified);
    }
}

void PointerInputController::OnStateEntered(LevelState, LevelState)
{
    // The two states do not matter: any change of level state ends a pending hold or secondary
    // press.
    ResetGestureState();
}

void PointerInputController::OnRigEvent()
{
    ResetGestureState();
}

// ---- the pointer ----

void PointerInputController::MovePointer(Vector2 position, float activity)
{
    // When the point could not be set, the stick's held time restarts, so its speed curve begins
    // again, and no change is announced.
    if (!VirtualPointer::DoesInstanceExist() || !VirtualPointer::get_Instance()->SetPoint(position.x, position.y))
    {
        pointerHeldTime = 0.0f;
        return;
    }
    // Presses and releases pass 0 and move the point silently; PointerDown and PointerUp update
    // the cursor themselves.
    if (activity > 0.0f)
    {
        NotifyChanged();
        if (cursorIndicator)
            cursorIndicator->UpdateCursor(false, activity);
    }
}

// More than a query: the answer is kept in blocked, which PointerUp and OnDrag read later. A press
// begun over the UI therefore also loses its release and its drag, even if the pointer has left
// the UI by then.
bool PointerInputController::IsPointerBlocked()
{
    if (CurrentLevelState() == Detail::kFinished)
        blocked = true;
    else if (uiHitTester)
    {
        const Vector2 at = get_PointerPosition();
        blocked = uiHitTester->IsOverUiSuspending(at.x, at.y);
    }
    else
        blocked = false;
    return blocked;
}

void PointerInputController::PointerDown(int32_t button, bool pulse)
{
    if (pulse && cursorIndicator)
        cursorIndicator->UpdateCursor(false, 1.0f);
    // Read once, so the listeners and the later tap test use the same point even if a listener
    // moves the pointer.
    const Vector2 at = get_PointerPosition();
    if (Ref<PointerHandler> handlers = PointerPressed)
        handlers->Invoke(button, at);
    // Written after the listeners have run: during the call pressPosition and pressTime still
    // belong to the previous press.
    pressPosition = at;
    pressTime = QuarnEngine::Time::get_time();
}

void PointerInputController::PointerUp(int32_t button)
{
    // The press raised no PointerPressed when it was blocked, so its release raises nothing
    // either.
    if (blocked)
        return;
    // Only the release is renamed; the press was announced under its plain number. The modifier is
    // tested last and so wins over the secondary mode.
    if (button == PointerButtons::kPrimary)
    {
        if (secondaryModeSource && secondaryModeSource->get_IsSecondaryMode())
            button = PointerButtons::kSpecial;
        if (modifierHeld)
            button = PointerButtons::kMiddle;
    }
    // Tested after the renaming, so a primary release with the modifier held becomes the middle
    // button and then, while a joint moves, a drop. Without a drop target it raises nothing.
    if (button == PointerButtons::kMiddle && IsJointMoving())
        button = PointerButtons::kDrop;
    if (button == PointerButtons::kDrop && !(jointMover && jointMover->get_HasDropTarget()))
        return;
    if (cursorIndicator)
        cursorIndicator->UpdateCursor(false, 1.0f);
    const float now = QuarnEngine::Time::get_time();
    const Vector2 at = get_PointerPosition();
    // Buttons are compared after renaming, and time runs from the first tap's release: after a tap
    // at 2.0 s a release at 2.25 s makes a double tap, one at 2.35 s does not.
    if (tapPending && now <= lastTapTime + Detail::kTapTime && button == lastTapButton &&
        IsWithinDoubleTapTolerance(at, lastTapPosition))
    {
        if (Ref<TapHandler> handlers = DoubleTapped)
            handlers->Invoke(button, lastTapPosition, at);
        // A third tap starts a new pair. The return also means that the second release raises
        // neither PointerReleased nor Tapped.
        tapPending = false;
        return;
    }
    tapPending = false;
    if (Ref<PointerHandler> handlers = PointerReleased)
        handlers->Invoke(button, at);
    // Pressed at 1.0 s and released at 1.25 s, 20 pixels away, this is a tap; from 60 pixels on it
    // is not. PointerReleased has been raised already, so a tap's listeners hear of the release
    // first.
    if (now <= pressTime + Detail::kTapTime && Vector2::Distance(pressPosition, at) < Detail::kTapDistance)
    {
        if (Ref<TapHandler> handlers = Tapped)
            handlers->Invoke(button, pressPosition, at);
        // The press point is kept, not the release point, so the second tap is measured from where
        // the first one landed.
        lastTapPosition = pressPosition;
        lastTapButton = button;
        lastTapTime = now;
        tapPending = true;
    }
    // A lifted finger hovers over nothing. This comes after the events, so their listeners still
    // find the hovered and selected items in place.
    const bool touch = get_CurrentInputDevice() == InputDevice::Touch;
    if (touch && selection)
        selection->ClearHovered();
    if (touch && selection && CurrentLevelState() == Detail::kAltBuilding)
        selection->ClearSelected();
}

bool PointerInputController::IsWithinDoubleTapTolerance(Vector2 a, Vector2 b)
{
    // The setting is in centimetres: 0.5 at 60 dots per centimetre gives 30 pixels, while 0.1
    // would give 6 and is raised to 15.
    const float tolerance =
        std::max(doubleTapTolerance * Ostrevan::ScreenUtility::DotsPerCentimeter(), Detail::kMinimumTolerance);
    return Vector2::Distance(a, b) <= tolerance;
}

void PointerInputController::CancelHoldsIfMoved()
{
    // Measured from where each press began, not from the last frame: slow movement adds up and
    // cancels, a small tremble does not. Zoom, RaisePanned and RaiseDragged call this before their
    // events, so listeners find the flags up to date.
    const Vector2 at = get_PointerPosition();
    if (!IsWithinDoubleTapTolerance(at, secondaryPressPosition))
        secondaryPending = false;
    if (!IsWithinDoubleTapTolerance(at, holdStartPosition))
    {
        set_ShortHoldPending(false);
        set_LongHoldPending(false);
    }
}

void PointerInputController::Zoom(float amount)
{
    CancelHoldsIfMoved();
    // The sign is turned here once for the pinch, the wheel, the triggers and the zoom axis.
    if (Ref<ZoomHandler> handlers = Zoomed)
        handlers->Invoke(-amount);
}

void PointerInputController::RaisePanned(Vector2 position, Vector2 delta)
{
    CancelHoldsIfMoved();
    if (Ref<PanHandler> handlers = Panned)
        handlers->Invoke(position, delta);
}

void PointerInputController::RaiseDragged(Vector2 from, Vector2 position, Vector2 delta)
{
    CancelHoldsIfMoved();
    if (Ref<DragHandler> handlers = Dragged)
        handlers->Invoke(from, position, delta);
}

void PointerInputController::ResetGestureState()
{
    // The pending flags decide whether the times are read at all; -1 only marks them as unset.
    secondaryPending = false;
    secondaryPressPosition = Vector2{};
    secondaryPressTime = -1.0f;
    set_LongHoldPending(false);
    holdStartPosition = Vector2{};
    holdStartTime = -1.0f;
    set_ShortHoldPending(false);
}

void PointerInputController::BeginHold()
{
    // Time and place are stored before the flags are raised, because set_ShortHoldPending
    // refreshes the hovered item at once.
    holdStartTime = QuarnEngine::Time::get_time();
    holdStartPosition = get_PointerPosition();
    set_ShortHoldPending(true);
    set_LongHoldPending(true);
}

// Mouse and pad holds pass the same names that the touch recognizers carry, so listeners can treat
// them alike.
void PointerInputController::RaiseGesture(Ref<System::String> name, Vector2 position)
{
    if (Ref<GestureHandler> handlers = GestureRecognized)
        handlers->Invoke(4, name.Get(), position);
}

void PointerInputController::FireShortHold()
{
    // Reported where the hold began, since the pointer may have moved a little within the
    // tolerance. Clearing the flag afterwards makes a hold fire once.
    RaiseGesture(Detail::Text(PointerNames::kShortPressGesture), holdStartPosition);
    set_ShortHoldPending(false);
}

void PointerInputController::FireLongHold()
{
    RaiseGesture(Detail::Text(PointerNames::kPrimaryGesture), holdStartPosition);
    set_LongHoldPending(false);
}

void PointerInputController::BeginSecondaryPress()
{
    // Nothing is raised yet. The press counts only if it is released within 0.3 s and
    // CancelHoldsIfMoved has not dropped it.
    secondaryPending = true;
    secondaryPressTime = QuarnEngine::Time::get_time();
    secondaryPressPosition = get_PointerPosition();
}

void PointerInputController::EndSecondaryPress()
{
    // One short press raises DoubleTapped for button 0, so the pad needs no second tap. A late or
    // cancelled press ends without an event.
    if (secondaryPending && QuarnEngine::Time::get_time() <= secondaryPressTime + Detail::kTapTime)
    {
        if (Ref<TapHandler> handlers = DoubleTapped)
            handlers->Invoke(0, secondaryPressPosition, get_PointerPosition());
    }
    secondaryPending = false;
}

// ---- touch, through the kit ----

void PointerInputController::OnFingerDown(int32_t, Vector2 position)
{
    if (!get_IsTouching())
        return;
    ReportInputDevice(InputDevice::Touch);
    // Further fingers belong to pinches and pans: they neither move the pointer nor replace the
    // first finger's press point.
    if (Input::get_touchCount() > 1)
        return;
    // Moved before the test, because IsPointerBlocked looks at the UI under the pointer's
    // position.
    MovePointer(position, 0.0f);
    if (!IsPointerBlocked())
        PointerDown(0, true);
}

void PointerInputController::OnFingerUp(int32_t, Vector2 position, float)
{
    // get_IsTouching would not do here, since the touch count may already be 0 when the last
    // finger lifts.
    if (get_CurrentInputDevice() != InputDevice::Touch || !(Input::get_touchSupported() || Input::get_mousePresent()))
        return;
    ReportInputDevice(InputDevice::Touch);
    if (Input::get_touchCount() >= 2)
        return;
    MovePointer(position, 0.0f);
    PointerUp(0);
}

void PointerInputController::OnPinchMove(Vector2, Vector2, float delta)
{
    if (!get_IsTouching())
        return;
    ReportInputDevice(InputDevice::Touch);
    if (uiHitTester)
    {
        const Vector2 at = get_PointerPosition();
        if (uiHitTester->IsOverUi(at.x, at.y))
        {
            // A pinch over the UI zooms nothing, and blocking the pointer also keeps the lifted
            // fingers from ending in a tap.
            blocked = true;
            return;
        }
    }
    Zoom(pinchZoomFactor * delta);
}

void PointerInputController::OnDrag(DragRecognizer* recognizer)
{
    const Vector2 position = recognizer->get_Position();
    const Vector2 delta = recognizer->get_MoveDelta();
    if (get_CurrentInputDevice() != InputDevice::Touch)
        MovePointer(position, 1.0f);
    if (blocked)
        return;
    if (get_IsTouching())
    {
        ReportInputDevice(InputDevice::Touch);
        RaiseDragged(pressPosition, position, delta);
        // A finger drag raises Dragged and Panned together, except while a joint moves, when the
        // view stays still under it.
        if (!IsJointMoving())
            RaisePanned(position, delta);
        return;
    }
    ReportInputDevice(InputDevice::MouseKeyboard);
    // Only Panned is raised for the mouse, since OnPointerMoved raises its Dragged. With the left
    // button down, a moving joint or panLocked keeps the view still; a drag with another button
    // alone still pans.
    if (OstrevanAudio::MouseEventHub::GetMouseButton(0) && (IsJointMoving() || panLocked))
        return;
    RaisePanned(position, delta);
}

void PointerInputController::OnPan(DragRecognizer* recognizer)
{
    ReportInputDevice(InputDevice::Touch);
    // This recognizer's drags pan the view without moving the pointer or raising Dragged.
    if (!blocked && !panLocked)
        RaisePanned(recognizer->get_Position(), recognizer->get_MoveDelta());
}

void PointerInputController::OnPress(PressRecognizer* recognizer)
{
    if (!get_IsTouching())
        return;
    ReportInputDevice(InputDevice::Touch);
    // The pointer moves first, so the position read back for the gesture is the recognizer's.
    MovePointer(recognizer->get_Position(), 1.0f);
    RaiseGesture(recognizer->get_name(), get_PointerPosition());
}

// ---- mouse ----

namespace PointerInputControllerDetail
{
// False while no InputSettings exists, so the mouse methods below do nothing until there is one.
bool MouseInputEnabled()
{
    return OstrevanAudio::InputSettings::DoesInstanceExist() &&
           OstrevanAudio::InputSettings::get_Instance()->get_MouseInputEnabled();
}
} // namespace PointerInputControllerDetail

void PointerInputController::OnPointerMoved(Vector2 position)
{
    if (!Detail::MouseInputEnabled())
        return;
    // Taken before MovePointer changes the position; afterwards the difference would be lost.
    const Vector2 delta = position - get_PointerPosition();
    MovePointer(position, 1.0f);
    // Raised on moves without a button down too, so listeners cannot take Dragged alone as proof
    // of a press.
    RaiseDragged(pressPosition, get_PointerPosition(), delta);
}

void PointerInputController::OnPrimaryMouseButton(InputPhase phase)
{
    if (!Detail::MouseInputEnabled())
        return;
    // The position comes from the mouse itself, so the press and its UI test use the right point
    // even if no move was reported before it.
    MovePointer(OstrevanAudio::MouseEventHub::GetMousePosition(), 0.0f);
    const float now = QuarnEngine::Time::get_time();
    switch (phase)
    {
    case InputPhase::Pressed:
        if (!IsPointerBlocked())
        {
            PointerDown(0, true);
            BeginHold();
        }
        break;
    case InputPhase::Held:
        // Pressed at 5.0 s, the short hold fires in the first Held call from 5.15 s on and the
        // long one from 5.3 s on. After a slow frame both may fire in one call, the short one
        // first.
        if (ShortHoldPending && now >= holdStartTime + Detail::kShortHoldTime)
            FireShortHold();
        if (LongHoldPending && now >= holdStartTime + Detail::kLongHoldTime)
            FireLongHold();
        break;
    case InputPhase::Released:
        PointerUp(0);
        // The holds end even if PointerUp returned early, so no hold outlives its button.
        set_ShortHoldPending(false);
        set_LongHoldPending(false);
        break;
    }
}

void PointerInputController::OnSecondaryMouseButton(InputPhase phase)
{
    if (!Detail::MouseInputEnabled())
        return;
    if (phase == InputPhase::Pressed && !IsPointerBlocked())
        PointerDown(1, true);
    else if (phase == InputPhase::Released)
        PointerUp(1);
}

void PointerInputController::OnMiddleMouseButton(InputPhase phase)
{
    if (!Detail::MouseInputEnabled())
        return;
    if (phase == InputPhase::Pressed && !IsPointerBlocked())
        PointerDown(2, true);
    else if (phase == InputPhase::Released)
        PointerUp(2);
}

void PointerInputController::OnScroll(float value)
{
    if (Detail::MouseInputEnabled())
        Zoom(scrollZoomFactor * value);
}

// ---- pad ----

float PointerInputController::StickSpeedFactor()
{
    // The two factors multiply: a precisionFactor of 0.5 and a scroll speed of 1.2 give 0.6. The
    // button is read from pad 0, and a missing settings record counts as 1.
    const bool precise = OstrevanAudio::GamepadEventHub::GetState(0).Buttons.Get(Detail::kPrecisionButton);
    const float k = precise ? precisionFactor : 1.0f;
    const float s = settings && settings->get_Record() ? settings->get_scrollSpeed() : 1.0f;
    return k * s;
}

void PointerInputController::OnLeftStick(int32_t, Vector2 value)
{
    if (value.x * value.x + value.y * value.y <= 0.0f)
    {
        // A centred stick restarts the held time, so the next push begins at the start of the
        // speed curve.
        pointerHeldTime = 0.0f;
        return;
    }
    const float frame = QuarnEngine::Time::get_deltaTime();
    pointerHeldTime += frame;
    // Scaling by frame time times 60 keeps the speed the same at any frame rate: the factor is 1
    // at 60 frames a second and 2 at 30.
    const float d = StickSpeedFactor() * (frame * 60.0f);
    const Vector2 step = value * pointerSpeedCurve->Evaluate(pointerHeldTime) * d;
    const float width = static_cast<float>(QuarnEngine::Screen::get_width());
    // A step of 10 moves the pointer 20 pixels on a screen 3840 wide. Both axes are scaled by the
    // width, so the direction does not bend.
    MovePointer(get_SharedPointerPosition() + step / Detail::kReferenceWidth * width, 1.0f);
    RaiseDragged(pressPosition, get_PointerPosition(), step);
}

void PointerInputController::OnRightStick(int32_t, Vector2 value)
{
    if (value.x == 0.0f && value.y == 0.0f)
    {
        panHeldTime = 0.0f;
        return;
    }
    const int32_t frameCount = QuarnEngine::Time::get_frameCount();
    // The two key axes may each call this in one frame with the same combined vector. Only the
    // first call pans, or a diagonal would go twice as far.
    if (lastPanFrame == frameCount)
        return;
    const float frame = QuarnEngine::Time::get_deltaTime();
    panHeldTime += frame;
    Vector2 delta = -value * panSpeedCurve->Evaluate(panHeldTime) * (frame * 60.0f * StickSpeedFactor());
    // Keys come in through OnAxis and pan 1.3 times as fast as the stick.
    if (get_CurrentInputDevice() == InputDevice::MouseKeyboard)
        delta = delta * 1.3f;
    // A stick pan belongs to no point on the screen, so listeners get (0, 0) as its position.
    RaisePanned(Vector2{}, delta);
    // The point itself has not moved, but the pan has changed what lies under it, so the change is
    // announced all the same.
    if (VirtualPointer::DoesInstanceExist())
        VirtualPointer::get_Instance()->NotifyChanged();
    lastPanFrame = frameCount;
}

void PointerInputController::OnFirstTrigger(int32_t, float value)
{
    ReportInputDevice(InputDevice::Gamepad);
    Zoom((-value - OstrevanAudio::GamepadEventHub::GetState(0).Triggers.Right) * triggerZoomFactor);
}

void PointerInputController::OnSecondTrigger(int32_t, float value)
{
    ReportInputDevice(InputDevice::Gamepad);
    Zoom((OstrevanAudio::GamepadEventHub::GetState(0).Triggers.Left + value) * triggerZoomFactor);
}

void PointerInputController::OnAction(int32_t, InputAction action, InputPhase phase)
{
    if (phase == InputPhase::Held)
        return;
    const bool pressed = phase == InputPhase::Pressed;
    switch (action)
    {
    case InputAction::Submit:
        if (!pressed)
            PointerUp(0);
        else if (!IsPointerBlocked())
            PointerDown(0, true);
        break;
    case InputAction::Secondary:
        // While no joint moves, press and release form one short press, judged by
        // EndSecondaryPress. While one moves, the press is ignored and the release does all the
        // work.
        if (pressed)
        {
            if (!IsJointMoving())
                BeginSecondaryPress();
        }
        else if (!IsJointMoving())
            EndSecondaryPress();
        else
        {
            // With no time between them, down and up count as a tap of button 1, unless the
            // pointer is still blocked.
            PointerDown(1, false);
            PointerUp(1);
        }
        break;
    case InputAction::Hold:
        if (!pressed)
            PointerUp(4);
        else if (!IsPointerBlocked())
        {
            // The pad's hold does not wait for 0.3 s: BeginHold sets the start point and the long
            // hold fires from it in the same call.
            BeginHold();
            FireLongHold();
        }
        break;
    case InputAction::Alternate:
        if (!pressed)
            PointerUp(99);
        else if (!IsPointerBlocked())
            PointerDown(99, false);
        break;
    default:
        break;
    }
}

// ---- keyboard ----

namespace PointerInputControllerKeys
{
// Keys belong to a selected text field or slider, which reads them itself.
bool SelectedControlTakesKeys()
{
    // Without an event system or a selected object the keys stay with the controller.
    Ref<QuarnEngine::UI::EventSystem> system = QuarnEngine::UI::EventSystem::get_current();
    Ref<QuarnEngine::GameObject> selected = system ? system->get_currentSelectedGameObject() : Ref<QuarnEngine::GameObject>();
    return selected && (selected->GetComponent<QuarnEngine::UI::InputField>() ||
                        selected->GetComponent<QuarnEngine::UI::Slider>());
}
} // namespace PointerInputControllerKeys

void PointerInputController::OnAxis(Ref<System::String> name, float value)
{
    using namespace PointerNames;
    if (PointerInputControllerKeys::SelectedControlTakesKeys())
        return;
    float other = 0.0f;
    if (Detail::Named(name, kHorizontalAxis))
    {
        // The event brings one axis and the other is looked up, so either event builds the same
        // vector. Two full axes (1, 1) are cut to length 1, and an axis that is not known counts
        // as 0.
        const bool known = OstrevanAudio::KeyboardEventHub::GetState().Keyboard.TryGetAxis(
            Detail::Text(kVerticalAxis), ScriptRuntime::Out<float>(other));
        OnRightStick(0, known ? Detail::ClampLength(Vector2{value, other}) : Vector2{value, 0.0f});
    }
    else if (Detail::Named(name, kVerticalAxis))
    {
        const bool known = OstrevanAudio::KeyboardEventHub::GetState().Keyboard.TryGetAxis(
            Detail::Text(kHorizontalAxis), ScriptRuntime::Out<float>(other));
        OnRightStick(0, known ? Detail::ClampLength(Vector2{other, value}) : Vector2{0.0f, value});
    }
    else if (Detail::Named(name, kZoomAxis))
        Zoom(value);
}

void PointerInputController::OnButton(Ref<System::String> name, InputPhase phase)
{
    using namespace PointerNames;
    // Leaving before the base class is called means that it does not see the key either.
    if (PointerInputControllerKeys::SelectedControlTakesKeys())
        return;
    InputReceiver::OnButton(name, phase);
    const bool released = phase == InputPhase::Released;
    const LevelState state = CurrentLevelState();
    if (Detail::Named(name, kModifierButton))
        modifierHeld = phase == InputPhase::Pressed || phase == InputPhase::Held;
    else if (Detail::Named(name, kModeToggleButton))
    {
        if (released && jointMover)
            jointMover->ToggleMode();
    }
    else if (Detail::Named(name, kModifiedActionButton))
    {
        // Works on release with the modifier still held, so letting go of the modifier first
        // cancels it.
        if (!released || !modifierHeld || !buttonMappings)
            return;
        for (int32_t i = 0; i < buttonMappings->Count(); ++i)
            if (Ref<ButtonMapping> mapping = (*buttonMappings)[i];
                mapping && System::String::Equals(mapping->buttonName.Get(), name.Get()))
            {
                // Sent as Pressed although the button has just been released. The first mapping
                // with this name wins.
                FireAction(1, mapping->action, InputPhase::Pressed);
                return;
            }
    }
    else if (!released)
        return;
    else if (Detail::Named(name, kStateButtonA))
    {
        // The action depends on the level state, and a state not listed, kNone included, fires
        // nothing. The buttons below follow the same pattern with fewer states.
        if (state == Detail::kSimulation || state == Detail::kSecondary || state == Detail::kStopped)
            FireAction(1, InputAction::Secondary, InputPhase::Pressed);
        else if (state == Detail::kPaused || state == Detail::kFinished)
            FireAction(1, InputAction::Submit, InputPhase::Pressed);
        else if (state == Detail::kBuilding || state == Detail::kAltBuilding)
            FireAction(1, InputAction::Action5, InputPhase::Pressed);
    }
    else if (Detail::Named(name, kStateButtonB))
    {
        if (state == Detail::kSimulation || state == Detail::kPaused || state == Detail::kFinished)
            FireAction(1, InputAction::Submit, InputPhase::Pressed);
    }
    else if (Detail::Named(name, kStateButtonC))
    {
        if (state == Detail::kSimulation || state == Detail::kPaused)
            FireAction(1, InputAction::Secondary, InputPhase::Pressed);
    }
}
} // namespace Brenvik
