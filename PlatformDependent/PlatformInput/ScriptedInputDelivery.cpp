#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/LogSink/Format.h"
#include "StandIns/UIKit/DeviceProfile.h"

const PadControlInput kPadControlInputs[kPadControlCount] = {
    {0, -1}, {1, -1}, {2, -1}, {3, -1}, // left stick x, y; right stick x, y
    {4, -1}, {5, -1},                   // left trigger, right trigger
    {6, -1}, {7, -1},                   // d-pad x, y
    {-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}, {-1, 6}, {-1, 7}, {-1, 8}, {-1, 9},
};

namespace ScriptedInputDeliveryCpp
{
void DeliverMouse(const ScriptedMouse& mouse)
{
    InputManager* input = GetInputManagerPtr();
    if (!IsMousePresent() || input == nullptr)
        return;
    const Vector2f previous = input->GetMousePosition();
    input->SetMousePosition(Vector2f(mouse.x, mouse.y));
    input->SetMouseDelta(Vector2f(mouse.x - previous.x, mouse.y - previous.y));
    input->SetMouseScrollDelta(Vector2f(0.0f, mouse.scroll));
    for (int32_t button = 0; button < 3; ++button)
        input->SetKeyState(kMouseButtonKeyCode + button, mouse.buttons[button]);
}

void DeliverKey(int32_t keyCode, bool down)
{
    if (IsMousePresent())
        SetKeyState(keyCode, down);
}

void DeliverPad(int32_t pad, PadControl control, float value)
{
    InputManager* manager = GetInputManagerPtr();
    if (!IsMousePresent() || manager == nullptr)
        return;
    AppendPadAxes(*manager);
    const core::string name = Format("Scripted pad %d", pad + 1);
    JoystickNameRegistry& names = GetJoystickNameRegistry();
    const int32_t joystick = names.GetJoystickIndex(name.c_str()) + 1;
    names.SetConnected(name.c_str(), true); // again, when a test disconnected it
    const PadControlInput& input = kPadControlInputs[static_cast<int32_t>(control)];
    if (input.axis >= 0)
        SetJoystickPosition(joystick, input.axis, value);
    else
        SetKeyState(GetJoystickButtonKey(joystick, input.button), value > 0.0f);
}
} // namespace ScriptedInputDeliveryCpp

TouchScriptDeliveries GetScriptedInputDeliveries()
{
    using namespace ScriptedInputDeliveryCpp;
    TouchScriptDeliveries deliveries;
    deliveries.touches = &QuarnTouchesBegan;
    deliveries.mouse = &DeliverMouse;
    deliveries.key = &DeliverKey;
    deliveries.pad = &DeliverPad;
    return deliveries;
}
