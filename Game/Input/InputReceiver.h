#pragma once
// InputReceiver: the base of every component that takes input from the input-state layer. Enabled receivers form a
// stack; the one enabled last is the active receiver, the only one registered with the layer. Discrete input becomes
// numbered actions raised through ActionTriggered (pad buttons, mapped keyboard buttons, pad directions through a
// per-pad direction state machine that presses at once, reports Held every frame and, with repeatDirections, releases
// and presses again every repeatDelay seconds); continuous input goes to overridable hooks, and a derived receiver may
// take a pad button for itself through OnPadButton. Every handler first reports the kind of device to the input mode
// controller. The layer reaches the handlers through the receiver's link (InputReceiverLink), its listener of the
// layer's three hubs. Main thread.
#include "Game/Input/InputTypes.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using QuarnEngine::Vector2;
using ActionHandler = System::Action<int32_t, InputAction, InputPhase>;

class InputReceiverLink;

class InputReceiver : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(InputReceiver, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    bool get_IsActive() const { return IsActive; }
    void set_IsActive(bool value) { IsActive = value; }
    static InputDevice get_CurrentInputDevice();
    static void ReportInputDevice(InputDevice device);

    // Becoming (and ceasing to be) the active receiver: the flag, the hook, the input layer's
    // registration. (The behaviour base's Activate and Deactivate are its initialisation's.)
    void ActivateReceiver();
    void DeactivateReceiver();

    // The enable and disable hooks: the receiver stack.
    void OnActivate() override;
    void OnDeactivate() override;

    // Overridable hooks, empty in the base but OnButton.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnLeftStick(int32_t index, Vector2 value) {}
    virtual void OnRightStick(int32_t index, Vector2 value) {}
    virtual void OnDirectionalPad(int32_t index, Vector2 value) {}
    virtual void OnFirstTrigger(int32_t index, float value) {}
    virtual void OnSecondTrigger(int32_t index, float value) {}
    virtual void OnAxis(Ref<System::String> name, float value) {}
    virtual void OnButton(Ref<System::String> name, InputPhase phase);
    // Pad buttons 1 to 10; the base raises the button's action with the phase it receives.
    virtual void OnPadButton(int32_t button, int32_t index, InputPhase phase);
    virtual void OnPointerMoved(Vector2 position) {}
    virtual void OnPrimaryMouseButton(InputPhase phase) {}
    virtual void OnSecondaryMouseButton(InputPhase phase) {}
    virtual void OnMiddleMouseButton(InputPhase phase) {}
    virtual void OnScroll(float value) {}

    // The input layer's handlers; each reports its device first.
    void HandleLeftStick(int32_t index, Vector2 value);
    void HandleRightStick(int32_t index, Vector2 value);
    void HandleDirectionalPad(int32_t index, Vector2 value);
    // direction 0 left, 1 up, 2 right, 3 down.
    void HandleDirectionButton(int32_t index, int32_t direction, InputPhase phase);
    void HandleFirstTrigger(int32_t index, float value);
    void HandleSecondTrigger(int32_t index, float value);
    // Pad buttons 1 to 10: the layer's buttons 0 to 9.
    void HandlePadButton(int32_t button, int32_t index, InputPhase phase);
    void HandleAxis(Ref<System::String> name, float value);
    void HandleButton(Ref<System::String> name, InputPhase phase);
    void HandlePointerMoved(Vector2 position);
    void HandlePrimaryMouseButton(InputPhase phase);
    void HandleSecondaryMouseButton(InputPhase phase);
    void HandleMiddleMouseButton(InputPhase phase);
    void HandleScroll(float value);

    Ref<System::Collections::Generic::List<ButtonMapping>> buttonMappings;
    Ref<System::Collections::Generic::Dictionary<System::String, InputAction>> buttonActions;
    bool stickAsDirections = false;
    bool repeatDirections = false;
    SCRIPT_EVENT(ActionTriggered, ActionHandler)
    bool IsActive = false;
    float repeatDelay = 0.3f;
    SCRIPT_HIDDEN Vector2 lastDirections[4] = {};
    SCRIPT_HIDDEN float lastDirectionTimes[4] = {};
    SCRIPT_HIDDEN int32_t lastDirectionFrames[4] = {};

    // The receiver stack; its last element is the active receiver.
    static Ref<System::Collections::Generic::List<InputReceiver>> get_activeReceivers();
    static inline Ref<System::Collections::Generic::List<InputReceiver>> activeReceivers;
    // What the input layer calls while this receiver is registered.
    Ref<InputReceiverLink> link;

protected:
    void FireAction(int32_t index, InputAction action, InputPhase phase);
    // Right, left, up and down (exactly) raise their actions; any other vector nothing.
    void FireDirectionAction(int32_t index, InputPhase phase, Vector2 direction);
    void QuantizeDirection(int32_t index, Vector2 value);
    void ProcessDirection(int32_t index, Vector2 direction);
};
} // namespace Brenvik
