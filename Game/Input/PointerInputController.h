#pragma once
// PointerInputController: touch (through the gesture kit), mouse and keyboard (through the input-state
// layer) and the game pad become one pointer with press, release, tap, double-tap, drag, pan, zoom and
// named-gesture events. It keeps the shared pointer position, blocks presses over UI and in the
// finished level state, turns held presses into named gestures, remaps releases by the joint mover's
// state, and selects a pointer handler object by the current input device. It is an input receiver:
// mouse, keyboard and pad reach it only while it is the active receiver, and so do the kit's events,
// which it subscribes to while active; OnAxis and OnButton leave every key to a selected UI input
// field or slider. Main thread.
#include "Game/Input/InputReceiver.h"
#include "Game/Input/PointerTypes.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Settings/GameSettings.h"
#include "ScriptAPI/Core/NativeValueClasses.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

#include <cstdint>

namespace Brenvik
{
class IControllerCursor;
class InputModeController;
class InteractionRig;
class JointMover;
class SecondaryModeSource;
class StateBroadcaster;
class UiHitTester;
namespace Session
{
class SelectionManager;
}

class PointerInputController : public InputReceiver
{
    SCRIPT_CLASS(PointerInputController, InputReceiver)

public:
    void Ctor();
    // One a level: the camera input controller and the building interaction find it by type.
    bool IsSingletonObject() override { return true; }

    // The events; each add or remove replaces the delegate field by compare-exchange.

    // The pad's cursor while the pad is the device, else the shared pointer position.
    Vector2 get_PointerPosition();
    static Vector2 get_SharedPointerPosition();
    // (Touch support or a mouse) and at least one touch down.
    static bool get_IsTouching();
    bool get_ShortHoldPending() const { return ShortHoldPending; }
    // A real change refreshes the hovered object's highlight.
    void set_ShortHoldPending(bool value);
    bool get_LongHoldPending() const { return LongHoldPending; }
    void set_LongHoldPending(bool value) { LongHoldPending = value; }
    bool IsLongHoldPendingForPointer();
    bool IsHandlerEngaged();
    Vector2 MapPosition(Vector2 position);
    Ref<System::Object> GetHandlerDescription();

    // Life cycle: references resolved at initialisation; the state and rig subscriptions while
    // enabled; the kit, recognizer, action and device subscriptions while the active receiver.
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnActivated() override;
    void OnDeactivated() override;
    void OnDestroy();

    // Mouse, pad and keyboard hooks of the input receiver.
    void OnPointerMoved(Vector2 position) override;
    void OnPrimaryMouseButton(InputPhase phase) override;
    void OnSecondaryMouseButton(InputPhase phase) override;
    void OnMiddleMouseButton(InputPhase phase) override;
    void OnScroll(float value) override;
    void OnLeftStick(int32_t index, Vector2 value) override;
    void OnRightStick(int32_t index, Vector2 value) override;
    void OnFirstTrigger(int32_t index, float value) override;
    void OnSecondTrigger(int32_t index, float value) override;
    void OnAxis(Ref<System::String> name, float value) override;
    void OnButton(Ref<System::String> name, InputPhase phase) override;
    void OnAction(int32_t index, InputAction action, InputPhase phase);

    // The kit's events.
    void OnFingerDown(int32_t finger, Vector2 position);
    void OnFingerUp(int32_t finger, Vector2 position, float timeHeld);
    void OnPinchMove(Vector2 first, Vector2 second, float delta);
    void OnDrag(GestureKit::DragRecognizer* recognizer);
    void OnPan(GestureKit::DragRecognizer* recognizer);
    void OnPress(GestureKit::PressRecognizer* recognizer);

    // Handler selection by the current device (also the device-changed handler).
    void SelectHandler();
    // Both reset the gesture state.
    void OnStateEntered(LevelState previous, LevelState state);
    void OnRigEvent();

    SCRIPT_EVENT(HandlerNotified, System::Action<>)
    float pinchZoomFactor = 0.05f;
    float scrollZoomFactor = 1.5f;
    float triggerZoomFactor = 1.0f;
    float precisionFactor = 0.4f;
    Ref<QuarnEngine::AnimationCurve> panSpeedCurve;
    // The player's settings (their pointer speed scales the pad's pointer and pan), the scene's when none
    // is given; none, or one not initialised: a factor of 1.
    Ref<GameSettings> settings;
    Ref<QuarnEngine::AnimationCurve> pointerSpeedCurve;
    float doubleTapTolerance = 0.4f; // centimetres
    SCRIPT_EVENT(Tapped, TapHandler)
    SCRIPT_EVENT(PointerPressed, PointerHandler)
    SCRIPT_EVENT(PointerReleased, PointerHandler)
    SCRIPT_EVENT(DoubleTapped, TapHandler)
    SCRIPT_EVENT(Dragged, DragHandler)
    SCRIPT_EVENT(Panned, PanHandler)
    SCRIPT_EVENT(Zoomed, ZoomHandler)
    SCRIPT_EVENT(GestureRecognized, GestureHandler)
    Ref<UiHitTester> uiHitTester;
    Ref<GestureKit::DragRecognizer> dragRecognizer;
    Ref<GestureKit::DragRecognizer> panRecognizer;
    Ref<GestureKit::PressRecognizer> longPressRecognizer;
    Ref<GestureKit::PressRecognizer> shortPressRecognizer;
    Ref<InputModeController> deviceTracker;
    Ref<StateBroadcaster> stateBroadcaster;
    Ref<IControllerCursor> cursorIndicator;
    Ref<Session::SelectionManager> selection;
    Ref<InteractionRig> interactionRig;
    float pointerHeldTime = 0.0f;
    int32_t lastPanFrame = -1;
    float panHeldTime = 0.0f;
    Vector2 pressPosition{};
    float pressTime = 0.0f;
    Vector2 lastTapPosition{};
    float lastTapTime = 0.0f;
    int32_t lastTapButton = 0;
    bool tapPending = false;
    bool blocked = false;
    bool secondaryPending = false;
    Vector2 secondaryPressPosition{};
    float secondaryPressTime = -1.0f;
    bool ShortHoldPending = false;
    bool LongHoldPending = false;
    Vector2 holdStartPosition{};
    float holdStartTime = -1.0f;
    Ref<JointMover> jointMover;
    Ref<SecondaryModeSource> secondaryModeSource;
    Ref<IPointerHandler> currentHandler;
    Ref<IPointerHandler> touchHandler;
    Ref<IPointerHandler> pointerHandler;
    bool modifierHeld = false;
    bool panLocked = false;

private:
    void MovePointer(Vector2 position, float activity);
    bool IsPointerBlocked();
    void PointerDown(int32_t button, bool pulse);
    void PointerUp(int32_t button);
    bool IsWithinDoubleTapTolerance(Vector2 a, Vector2 b);
    void CancelHoldsIfMoved();
    void Zoom(float amount);
    void RaisePanned(Vector2 position, Vector2 delta);
    void RaiseDragged(Vector2 from, Vector2 position, Vector2 delta);
    void ResetGestureState();
    void BeginHold();
    void FireShortHold();
    void FireLongHold();
    void BeginSecondaryPress();
    void EndSecondaryPress();
    void RaiseGesture(Ref<System::String> name, Vector2 position);
    LevelState CurrentLevelState();
    bool IsJointMoving();
    float StickSpeedFactor();
    // Adds or removes the kit, recognizer and action subscriptions.
    void SubscribeWhileActive(bool subscribe);
};
} // namespace Brenvik
