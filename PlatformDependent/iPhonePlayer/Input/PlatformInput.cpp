#include "PlatformDependent/iPhonePlayer/Input/PlatformInput.h"

#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

void ProcessTouchesForFrame()
{
    BuildTouchSnapshot();
    if (InputManager* input = GetInputManagerPtr())
        input->SimulateMouseWithTouches(0);
}

void SetKeyState(int32_t keyCode, bool pressed)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr || keyCode < 0 || keyCode >= kKeyCodeCount)
        return;
    input->SetKeyState(keyCode, pressed);
    // Codes 1 to 127 are the ASCII characters the key types.
    const bool typesCharacter = keyCode >= 1 && keyCode <= 127;
    InputEvent event(0);
    event.type = pressed ? InputEventType::KeyDown : InputEventType::KeyUp;
    event.keyCode = keyCode;
    event.character = typesCharacter ? static_cast<uint16_t>(keyCode) : 0;
    GetGUIEventManager().QueueEvent(event);
    if (pressed && typesCharacter)
        input->AppendInputCharacter(static_cast<char>(keyCode));
}

void ReportKey(int32_t keyCode, bool pressed)
{
    SetKeyState(keyCode, pressed);
}

void SetJoystickPosition(int32_t joystickNumber, int32_t axis, float value)
{
    // Row 0 is the manager's combination of all joysticks, not a controller of its own.
    if (joystickNumber < 1)
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystickNumber, axis, value);
}
