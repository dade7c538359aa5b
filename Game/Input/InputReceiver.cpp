/*
 * Turns raw device calls into actions and keeps the top of a shared receiver stack listening.
 * OnActivate and OnDeactivate move receivers on and off that stack, handing the layer's
 * registration between the old top and the new one. A Handle method reports its device, then
 * passes the input to an On hook, to FireAction or, for directions, to ProcessDirection. That
 * method keeps the last direction, time and frame of each pad and from them chooses Pressed, Held
 * or Released. OnButton depends on the name table that OnActivate rebuilds.
 */
#include "Game/Input/InputReceiver.h"

#include "Game/Input/InputModeController.h"
#include "Game/Input/InputReceiverLink.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>

namespace Brenvik
{
using Receivers = System::Collections::Generic::List<InputReceiver>;
using Mappings = System::Collections::Generic::List<ButtonMapping>;
using Actions = System::Collections::Generic::Dictionary<System::String, InputAction>;

namespace InputReceiverDetail
{
const Vector2 kZero{0.0f, 0.0f};
// Direction buttons 0 to 3: left, up, right, down.
const Vector2 kDirections[] = {{-1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, -1.0f}};
// Runs parallel to kDirections: FireDirectionAction finds a vector there and uses its position
// here, so both must keep the same order.
constexpr InputAction kDirectionActions[] = {InputAction::Left, InputAction::Up, InputAction::Right, InputAction::Down};
// Pad buttons 1 to 10; button 2 raises nothing.
constexpr int32_t kNoAction = -1;
// Indexed by button - 1 and holding InputAction numbers: button 3 reads entry 2, which is 8,
// Submit.
constexpr int32_t kPadButtonActions[] = {5, kNoAction, 8, 9, 10, 1, 11, 12, 2, 7};

bool Same(Vector2 a, Vector2 b)
{
    return a.x == b.x && a.y == b.y;
}
float Dot(Vector2 a, Vector2 b)
{
    return a.x * b.x + a.y * b.y;
}
} // namespace InputReceiverDetail

using namespace InputReceiverDetail;

void InputReceiver::Ctor()
{
    buttonMappings = ScriptRuntime::New<Mappings>();
    buttonActions = ScriptRuntime::New<Actions>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<Receivers> InputReceiver::get_activeReceivers()
{
    if (!activeReceivers)
        activeReceivers = ScriptRuntime::New<Receivers>();
    return activeReceivers;
}

InputDevice InputReceiver::get_CurrentInputDevice()
{
    if (!InputModeController::DoesInstanceExist())
        return InputDevice::Touch;
    return InputModeController::get_Instance()->get_Mode();
}

void InputReceiver::ReportInputDevice(InputDevice device)
{
    if (InputModeController::DoesInstanceExist())
        InputModeController::get_Instance()->SetMode(device);
}

void InputReceiver::ActivateReceiver()
{
    IsActive = true;
    OnActivated();
    if (!link)
    {
        // The link is made once and kept, so UnregisterListener gets the same object that was
        // registered.
        link = ScriptRuntime::New<InputReceiverLink>();
        link->receiver = Ref<InputReceiver>(this);
    }
    OstrevanAudio::InputSettings::RegisterListener(link);
}

void InputReceiver::DeactivateReceiver()
{
    IsActive = false;
    OnDeactivated();
    if (link)
        OstrevanAudio::InputSettings::UnregisterListener(link);
}

void InputReceiver::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    // Rebuilt on each enable, so a change to buttonMappings reaches this lookup only at the next
    // one.
    buttonActions->Clear();
    if (buttonMappings)
    {
        // A name mapped twice raises (the dictionary's duplicate key): the receiver stays off the stack.
        for (const Ref<ButtonMapping>& mapping : *buttonMappings)
            buttonActions->Add(mapping->buttonName, mapping->action);
    }
    Ref<Receivers> stack = get_activeReceivers();
    if (stack->Count() > 0)
        (*stack)[stack->Count() - 1]->DeactivateReceiver();
    stack->Add(Ref<InputReceiver>(this));
    ActivateReceiver();
}

void InputReceiver::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    if (IsActive)
        DeactivateReceiver();
    Ref<Receivers> stack = get_activeReceivers();
    stack->Remove(Ref<InputReceiver>(this));
    // The top is still active when a lower receiver was removed, and must not be activated twice.
    // With A, B, C stacked, disabling B leaves C running, while disabling C hands over to B.
    if (stack->Count() > 0 && !(*stack)[stack->Count() - 1]->IsActive)
        (*stack)[stack->Count() - 1]->ActivateReceiver();
}

void InputReceiver::FireAction(int32_t index, InputAction action, InputPhase phase)
{
    if (Ref<ActionHandler> handlers = ActionTriggered)
        handlers->Invoke(index, action, phase);
}

void InputReceiver::FireDirectionAction(int32_t index, InputPhase phase, Vector2 direction)
{
    for (int32_t i = 0; i < 4; ++i)
    {
        if (Same(direction, kDirections[i]))
        {
            FireAction(index, kDirectionActions[i], phase);
            return;
        }
    }
}

void InputReceiver::QuantizeDirection(int32_t index, Vector2 value)
{
    Vector2 direction = kZero;
    // Zero is kept apart because its length would be a divisor of 0; it goes on as the released
    // state.
    if (!Same(value, kZero))
    {
        const float length = std::sqrt(Dot(value, value));
        const Vector2 n{value.x / length, value.y / length};
        const Vector2 right{1.0f, 0.0f};
        const Vector2 up{0.0f, 1.0f};
        // 0.707 is just under the cosine of 45 degrees, so each direction covers about a quarter
        // turn. For (0.3, 0.4) the length is 0.5 and n is (0.6, 0.8), which gives up. The order of
        // the tests settles ties: (1, 1) gives about 0.7071 on both axes and becomes right.
        if (Dot(right, n) > 0.707f)
            direction = right;
        else if (-Dot(right, n) > 0.707f)
            direction = Vector2{-1.0f, 0.0f};
        else if (Dot(up, n) > 0.707f)
            direction = up;
        else if (-Dot(up, n) > 0.707f)
            direction = Vector2{0.0f, -1.0f};
        else
            direction = n; // a diagonal: no action, but it still releases the previous direction
    }
    ProcessDirection(index, direction);
}

void InputReceiver::ProcessDirection(int32_t index, Vector2 direction)
{
    if (index < 0 || index > 3)
        ScriptRuntime::ThrowIndexOutOfRange();
    const int32_t frame = QuarnEngine::Time::get_frameCount();
    // The first call for a pad in a frame decides; later ones leave its state as it is.
    if (lastDirectionFrames[index] >= frame)
        return;
    lastDirectionFrames[index] = frame;
    const Vector2 previous = lastDirections[index];
    float time = lastDirectionTimes[index];
    const float now = QuarnEngine::Time::get_timeSinceLevelLoad();
    // Backdating a changed direction by repeatDelay makes the delay test below pass at once.
    // Without repeatDirections the time follows the clock, so an unchanged direction stays Held.
    if (!Same(direction, previous))
        time = now - repeatDelay;
    else if (!repeatDirections)
        time = now;
    if (Same(direction, kZero))
    {
        if (!Same(previous, kZero))
            FireDirectionAction(index, InputPhase::Released, previous);
    }
    else
    {
        if (!Same(previous, kZero) && !Same(previous, direction))
            FireDirectionAction(index, InputPhase::Released, previous);
        // With a delay of 0.3, a direction new at 2.0 gets time 1.7 and is pressed, which stores
        // 2.0. At 2.1 it is Held, and at 2.3, with repeatDirections on, it is released and pressed
        // again. The 0.001 absorbs float rounding in the subtraction.
        if (now - time >= repeatDelay - 0.001f)
        {
            time = now;
            // A changed direction had its predecessor released above; only a repeat needs a
            // release here.
            if (Same(previous, direction))
                FireDirectionAction(index, InputPhase::Released, direction);
            FireDirectionAction(index, InputPhase::Pressed, direction);
        }
        else
            FireDirectionAction(index, InputPhase::Held, direction);
    }
    lastDirectionTimes[index] = time;
    lastDirections[index] = direction;
}

void InputReceiver::OnButton(Ref<System::String> name, InputPhase phase)
{
    // Keyboard buttons act on release yet raise Pressed; the other phases raise nothing.
    if (!buttonMappings || phase != InputPhase::Released)
        return;
    for (const Ref<ButtonMapping>& mapping : *buttonMappings)
    {
        if (!mapping->requiresModifier && System::String::Equals(mapping->buttonName.Get(), name.Get()))
            FireAction(1, buttonActions->get_Item(name), InputPhase::Pressed);
    }
}

// --- the input layer's handlers ---
void InputReceiver::HandleLeftStick(int32_t index, Vector2 value)
{
    ReportInputDevice(InputDevice::Gamepad);
    // Zero values must come through here too, as they are what release a held direction.
    if (stickAsDirections)
        QuantizeDirection(index, value);
    else
        OnLeftStick(index, value);
}

void InputReceiver::HandleRightStick(int32_t index, Vector2 value)
{
    ReportInputDevice(InputDevice::Gamepad);
    OnRightStick(index, value);
}

void InputReceiver::HandleDirectionalPad(int32_t index, Vector2 value)
{
    ReportInputDevice(InputDevice::Gamepad);
    OnDirectionalPad(index, value);
}

void InputReceiver::HandleDirectionButton(int32_t index, int32_t direction, InputPhase phase)
{
    ReportInputDevice(InputDevice::Gamepad);
    if (direction < 0 || direction > 3)
        return;
    // With repeats, a phase other than Released only says that the direction is down, and
    // ProcessDirection works out its own phase; otherwise the layer's phase goes out unchanged and
    // the stored state is untouched.
    if (repeatDirections)
        ProcessDirection(index, phase == InputPhase::Released ? kZero : kDirections[direction]);
    else
        FireAction(index, kDirectionActions[direction], phase);
}

void InputReceiver::HandleFirstTrigger(int32_t index, float value)
{
    ReportInputDevice(InputDevice::Gamepad);
    OnFirstTrigger(index, value);
}

void InputReceiver::HandleSecondTrigger(int32_t index, float value)
{
    ReportInputDevice(InputDevice::Gamepad);
    OnSecondTrigger(index, value);
}

void InputReceiver::HandlePadButton(int32_t button, int32_t index, InputPhase phase)
{
    ReportInputDevice(InputDevice::Gamepad);
    if (button < 1 || button > 10)
        return;
    OnPadButton(button, index, phase);
}

void InputReceiver::OnPadButton(int32_t button, int32_t index, InputPhase phase)
{
    // Tested here as well as in HandlePadButton, because a derived class can call this directly
    // and button - 1 indexes the table.
    if (button < 1 || button > 10 || kPadButtonActions[button - 1] == kNoAction)
        return;
    FireAction(index, static_cast<InputAction>(kPadButtonActions[button - 1]), phase);
}

void InputReceiver::HandleAxis(Ref<System::String> name, float value)
{
    ReportInputDevice(InputDevice::MouseKeyboard);
    OnAxis(name, value);
}

void InputReceiver::HandleButton(Ref<System::String> name, InputPhase phase)
{
    // Reported first, so with a controller present a listener of the resulting action already
    // finds MouseKeyboard as the current device.
    ReportInputDevice(InputDevice::MouseKeyboard);
    OnButton(name, phase);
}

void InputReceiver::HandlePointerMoved(Vector2 position)
{
    ReportInputDevice(InputDevice::MouseKeyboard);
    OnPointerMoved(position);
}

void InputReceiver::HandlePrimaryMouseButton(InputPhase phase)
{
    ReportInputDevice(InputDevice::MouseKeyboard);
    OnPrimaryMouseButton(phase);
}

void InputReceiver::HandleSecondaryMouseButton(InputPhase phase)
{
    ReportInputDevice(InputDevice::MouseKeyboard);
    OnSecondaryMouseButton(phase);
}

void InputReceiver::HandleMiddleMouseButton(InputPhase phase)
{
    ReportInputDevice(InputDevice::MouseKeyboard);
    OnMiddleMouseButton(phase);
}

void InputReceiver::HandleScroll(float value)
{
    // Repeated reports do little: SetMode only sets the cursor again while the mode stays the
    // same.
    ReportInputDevice(InputDevice::MouseKeyboard);
    OnScroll(value);
}
} // namespace Brenvik
