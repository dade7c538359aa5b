/*
 * Answers the UI's input queries by asking the engine's static input at the moment of each call,
 * so nothing is remembered between two reads. The setters write through to that same engine-wide
 * input, so a change made through one plain component is seen through the others. Mouse position
 * alone takes a different route, through the multiple display helper.
 */
#include "ScriptAPI/UI/EventSystems/BaseInput.h"

#include "ScriptAPI/UI/EventSystems/MultipleDisplayUtilities.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

Ref<System::String> BaseInput::get_compositionString()
{
    return Input::get_compositionString();
}

IMECompositionMode BaseInput::get_imeCompositionMode()
{
    return Input::get_imeCompositionMode();
}

void BaseInput::set_imeCompositionMode(IMECompositionMode value)
{
    Input::set_imeCompositionMode(value);
}

Vector2 BaseInput::get_compositionCursorPos()
{
    return Input::get_compositionCursorPos();
}

void BaseInput::set_compositionCursorPos(Vector2 value)
{
    Input::set_compositionCursorPos(value);
}

bool BaseInput::get_mousePresent()
{
    return Input::get_mousePresent();
}

bool BaseInput::GetMouseButtonDown(int32_t button)
{
    return Input::GetMouseButtonDown(button);
}

bool BaseInput::GetMouseButtonUp(int32_t button)
{
    return Input::GetMouseButtonUp(button);
}

bool BaseInput::GetMouseButton(int32_t button)
{
    return Input::GetMouseButton(button);
}

Vector2 BaseInput::get_mousePosition()
{
    // Touches returned by GetTouch get no such conversion in this class; only the mouse position
    // is moved to the main display's resolution.
    return MultipleDisplayUtilities::GetMousePositionRelativeToMainDisplayResolution();
}

Vector2 BaseInput::get_mouseScrollDelta()
{
    return Input::get_mouseScrollDelta();
}

bool BaseInput::get_touchSupported()
{
    return Input::get_touchSupported();
}

int32_t BaseInput::get_touchCount()
{
    return Input::get_touchCount();
}

Touch BaseInput::GetTouch(int32_t index)
{
    return Input::GetTouch(index);
}

float BaseInput::GetAxisRaw(Ref<System::String> axisName)
{
    return Input::GetAxisRaw(axisName);
}

bool BaseInput::GetButtonDown(Ref<System::String> buttonName)
{
    return Input::GetButtonDown(buttonName);
}
} // namespace QuarnEngine::UI
