/*
 * Supplies the callbacks that turn script lines into engine input: touches go straight to the
 * view's touch callback, while mouse and key lines pass a desktop check first.
 */
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"

namespace ScriptedInputDeliveryCpp
{
void DeliverMouse(const ScriptedMouse& mouse)
{
    InputManager* input = GetInputManagerPtr();
    if (!IsMousePresent() || input == nullptr)
        return;
    // Read before the new position overwrites it, or the movement would come out as zero: from
    // (10, 10) to (30, 40) it is (20, 30).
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
        ReportKey(keyCode, down);
}
} // namespace ScriptedInputDeliveryCpp

TouchScriptDeliveries GetScriptedInputDeliveries()
{
    using namespace ScriptedInputDeliveryCpp;
    TouchScriptDeliveries deliveries;
    // The began callback serves touches of every phase, since the four view callbacks do the same
    // work.
    deliveries.touches = &QuarnTouchesBegan;
    deliveries.mouse = &DeliverMouse;
    deliveries.key = &DeliverKey;
    return deliveries;
}
