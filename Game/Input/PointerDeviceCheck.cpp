/*
 * Answers from the engine's input state, read anew on each call, whether a touch or mouse pointer
 * exists and whether the mouse is in use.
 */
#include "Game/Input/PointerDeviceCheck.h"

#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace Brenvik
{
using QuarnEngine::Input;
using namespace QuarnEngine::UI;

bool PointerDeviceCheck::HasPointerDevice()
{
    return Input::get_touchSupported() || Input::get_mousePresent();
}

bool PointerDeviceCheck::IsMouseActive()
{
    return Input::get_touchCount() == 0 && OstrevanAudio::MouseEventHub::HasMouseActivity();
}

bool PointerDeviceCheck::IsUsingMouse()
{
    if (!Input::get_touchSupported() && !Input::get_mousePresent())
        return false;
    // Tested before IsMouseActive, so the held key gives true even while a finger is down.
    if (Input::GetKey(QuarnEngine::KeyCode::Delete))
        return true;
    return IsMouseActive();
}
} // namespace Brenvik
